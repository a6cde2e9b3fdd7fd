/*
 * Lists the keys of the fields in which two settings values differ by walking both field lists
 * with one comparison macro. Docks take their own path: paired by position while their IDs line
 * up, otherwise through an index of ID and occurrence.
 */
#include "core/settings/DocumentParts.h"

#include "core/settings/DocumentFields.h"

#include <cstddef>
#include <map>
#include <utility>

namespace moorlane {
namespace {

// The docks of one side by (ID, occurrence of that ID).
using DockIndex = std::map<std::pair<Uuid, std::size_t>, const DockConfig *>;

// For IDs A, B, A the keys are (A, 0), (B, 0) and (A, 1). The index points into the given list,
// which must stay unchanged while it is used.
DockIndex indexed(const std::vector<DockConfig> &docks) {
    DockIndex index;
    std::map<Uuid, std::size_t> seen;
    for (const DockConfig &dock : docks) {
        index.emplace(std::pair(dock.id, seen[dock.id]++), &dock);
    }
    return index;
}

void addDockParts(const std::vector<DockConfig> &a, const std::vector<DockConfig> &b,
                  std::vector<std::string> &parts) {
    bool sameOrder = a.size() == b.size();
    for (std::size_t i = 0; sameOrder && i < a.size(); ++i) {
        sameOrder = a[i].id == b[i].id;
    }
    if (sameOrder) {
        // The usual case: no dock added, removed or moved, so the sides pair up by position.
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) {
                parts.push_back("docks/" + a[i].id.text());
            }
        }
        return;
    }
    parts.emplace_back("docks");
    const DockIndex left = indexed(a);
    const DockIndex right = indexed(b);
    // Gathers all occurrences of an ID under one name. From A, B to B, C with B unchanged, the
    // parts are "docks", "docks/A" and "docks/C", with the IDs in map order.
    std::map<Uuid, bool> differs;
    for (const auto &[key, dock] : left) {
        const auto other = right.find(key);
        differs[key.first] |= other == right.end() || !(*dock == *other->second);
    }
    for (const auto &[key, dock] : right) {
        differs[key.first] |= !left.contains(key);
    }
    for (const auto &[id, different] : differs) {
        if (different) {
            parts.push_back("docks/" + id.text());
        }
    }
}

} // namespace

std::vector<std::string> differingParts(const DockSettings &a, const DockSettings &b) {
    std::vector<std::string> parts;
// The test on the name is an ordinary if, so both branches must compile for every field, docks
// included.
#define MOORLANE_COMPARE_PART(field)                                                               \
    if (std::string_view(#field) == "docks") {                                                     \
        addDockParts(a.docks, b.docks, parts);                                                     \
    } else if (!internal::fieldEquals(a.field, b.field)) {                                         \
        parts.emplace_back(#field);                                                                \
    }
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_COMPARE_PART)
    MOORLANE_GLOBAL_SETTINGS_FIELDS(MOORLANE_COMPARE_PART)
#undef MOORLANE_COMPARE_PART
    return parts;
}

} // namespace moorlane
