/*
 * Carries a preset's arrangement between a settings document and its stored form, and works out
 * which dock items may be opened when a preset loads. One field list macro drives the keys,
 * capture, apply and comparison, so a field added to that list reaches all four together.
 * Capturing reads a document into a content and apply writes it back, each in a copying and a
 * moving form. The open-on-load path is separate: each item is checked and rebuilt with a key, and
 * the keys then weed out repeats.
 */
#include "core/settings/DockPreset.h"

#include "foundation/TextHygiene.h"
#include "core/model/DockLink.h"
#include "core/settings/DockSettings.h"
#include "core/settings/DocumentFields.h"

#include <unordered_set>
#include <utility>

namespace moorlane {

PresetContent::PresetContent(const PresetContent &other) = default;
PresetContent::PresetContent(PresetContent &&other) noexcept = default;
PresetContent &PresetContent::operator=(const PresetContent &other) = default;
PresetContent &PresetContent::operator=(PresetContent &&other) noexcept = default;
PresetContent::~PresetContent() = default;

namespace {

// One dock written with its arrangement's legacy defaults, without copying the dock.
struct ProjectedDock {
    // Borrowed, not copied, so the dock list being encoded has to outlive this wrapper.
    const DockConfig &dock;
    DockConfig::LegacyDefaults defaults;
};

// The preset target an item stands for, rebuilt with only what opening it needs, and the key
// that tells equal targets apart; nothing when the item cannot be opened safely.
std::optional<std::pair<DockItem, std::string>> target(const DockItem &item) {
    // Starts from the ID and kind alone, so whatever is not copied below, such as an icon asset
    // ID, does not reach the preset.
    DockItem rebuilt{.id = item.id, .kind = item.kind};
    std::string key;
    switch (item.kind) {
    case DockItemKind::app:
    case DockItemKind::folder:
    case DockItemKind::file: {
        if (!item.path || item.path->empty()) {
            return std::nullopt;
        }
        rebuilt.path = item.path;
        if (item.kind == DockItemKind::app) {
            // Neither the bundle ID nor the bookmark enters the key. Two application items with
            // the same path but different bundle IDs therefore count as one target, and the
            // earlier one is kept.
            rebuilt.bundleID = item.bundleID;
        } else {
            rebuilt.bookmark = item.bookmark;
        }
        // A relative path would open whatever lies at that name in the working folder, and
        // these targets may be opened without asking when a preset loads automatically.
        if (!DockLayout::cleanTarget(rebuilt)) {
            return std::nullopt;
        }
        // The exact bytes, unlike the canonical comparison of tiles in a list: targets are
        // opened, and two canonically equal spellings name two files on this system. Stored
        // documents may hold both, and the validation compares against this cleaning.
        key = std::string(rawValue(item.kind)) + "|" + *item.path;
        break;
    }
    case DockItemKind::link:
        // The optional is handed over whole, and the dereference below relies on this check
        // refusing an item without an address.
        if (!DockLink::isValid(item.url)) {
            return std::nullopt;
        }
        rebuilt.url = item.url;
        key = "link|" + *item.url;
        break;
    default:
        // Other kinds, groups among them, have nothing to open here and are refused as a whole.
        return std::nullopt;
    }
    if (item.name) {
        // A name that is empty after cleaning is left out; the target itself stays valid without
        // one.
        std::string name = TextHygiene::limited(*item.name);
        if (!name.empty()) {
            rebuilt.name = std::move(name);
        }
    }
    return std::pair{std::move(rebuilt), std::move(key)};
}

} // namespace

template <> struct Coder<ProjectedDock> {
    static void encode(Encoder &encoder, const ProjectedDock &value) {
        value.dock.encode(encoder, value.defaults);
    }
};

void Coder<internal::ProjectedDocks>::encode(Encoder &encoder,
                                             const internal::ProjectedDocks &value) {
    encoder.beginArray();
    for (const DockConfig &dock : value.docks) {
        // append takes a single value and picks the Coder by its type, while a dock's encode also
        // needs the legacy defaults. The wrapper carries both, and each dock in the list gets the
        // same defaults.
        encoder.append(ProjectedDock{dock, value.defaults});
    }
}

// ---- PresetContent ----

#define MOORLANE_FIELD_NAME(field) #field,
// Each key is the member's own spelling, so renaming a member renames its key. More names than
// fieldCount would not compile, but fewer would leave empty keys at the end of the array.
const std::array<std::string_view, PresetContent::fieldCount> PresetContent::keys = {
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_FIELD_NAME)};
#undef MOORLANE_FIELD_NAME

PresetContent PresetContent::capturing(const DockSettings &settings) {
    // The defaulted constructor leaves the numbers, flags and enums without a value, so the field
    // list has to name every member before the content is read.
    PresetContent content;
#define MOORLANE_COPY_FIELD(field) content.field = settings.field;
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_COPY_FIELD)
#undef MOORLANE_COPY_FIELD
    return content;
}

// Lists and texts are taken out of the document, which should afterwards only be assigned to or
// destroyed; plain numbers and flags are simply copied.
PresetContent PresetContent::capturing(DockSettings &&settings) {
    PresetContent content;
#define MOORLANE_MOVE_FIELD(field) content.field = std::move(settings.field);
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_MOVE_FIELD)
#undef MOORLANE_MOVE_FIELD
    return content;
}

void PresetContent::apply(DockSettings &settings) const & {
#define MOORLANE_COPY_FIELD(field) settings.field = field;
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_COPY_FIELD)
#undef MOORLANE_COPY_FIELD
}

// Chosen for an expiring content, as in std::move(content).apply(settings), and leaves that
// content spent. A named content picks the copying form and can be applied again.
void PresetContent::apply(DockSettings &settings) && {
#define MOORLANE_MOVE_FIELD(field) settings.field = std::move(field);
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_MOVE_FIELD)
#undef MOORLANE_MOVE_FIELD
}

std::set<std::string> PresetContent::displayUUIDs() const {
    // A set lists a shared display once: two docks on "A" and window placement on "B" give A and
    // B. Entries are told apart by their bytes.
    std::set<std::string> uuids;
    for (const DockConfig &dock : docks) {
        uuids.insert(dock.displayUUID);
    }
    if (windowPlacementDisplayUUID) {
        uuids.insert(*windowPlacementDisplayUUID);
    }
    return uuids;
}

std::vector<DockLayout> PresetContent::layouts() const {
    std::vector<DockLayout> all;
    for (const DockTab &tab : sharedTabs.tabs) {
        all.push_back(tab.layout);
    }
    for (const DockConfig &dock : docks) {
        // Whether the dock currently uses its own items is not asked, so an own set that is
        // initialised but not shown is included too.
        if (const DockTabSet *set = dock.ownTabs.set()) {
            for (const DockTab &tab : set->tabs) {
                all.push_back(tab.layout);
            }
        }
    }
    return all;
}

DockLayout PresetContent::sharedLayout() const {
    if (const auto primary = DockConfig::primaryIndex(sharedTabs)) {
        return sharedTabs.tabs[*primary].layout;
    }
    return DockLayout();
}

void PresetContent::setSharedLayout(DockLayout layout) {
    if (const auto primary = DockConfig::primaryIndex(sharedTabs)) {
        sharedTabs.tabs[*primary].layout = std::move(layout);
    }
}

namespace {

// The 36 fields of a preset content and of a document, or of two contents, compared.
template <class A, class B> bool sameContentFields(const A &a, const B &b) {
// Works for a content against a document because both name these members alike. The first
// difference ends the comparison, so the order of the list decides how soon that happens.
#define MOORLANE_COMPARE_FIELD(field)                                                              \
    if (!internal::fieldEquals(a.field, b.field)) {                                                \
        return false;                                                                              \
    }
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_COMPARE_FIELD)
#undef MOORLANE_COMPARE_FIELD
    return true;
}

} // namespace

bool PresetContent::matches(const DockSettings &settings) const {
    return sameContentFields(*this, settings);
}

bool operator==(const PresetContent &a, const PresetContent &b) { return sameContentFields(a, b); }

void PresetContent::encode(Encoder &encoder) const {
    // The settings document writes its own arrangement through the same function, which keeps both
    // forms alike.
    internal::encodeArrangementFields(encoder, *this);
}

// ---- DockPreset ----

std::vector<DockItem> DockPreset::cleanedTargets(const std::vector<DockItem> &items) {
    std::vector<DockItem> targets;
    std::unordered_set<std::string> seen;
    for (const DockItem &item : items) {
        // The limit counts accepted targets, not items read. Of 15 items with 4 refused or
        // repeated, 11 are returned; once 12 are accepted, the rest are not examined.
        if (static_cast<std::int64_t>(targets.size()) >= maxOpenOnLoad) {
            break;
        }
        auto found = target(item);
        // The key is moved only when a target was found, and insert reports false for a key
        // already seen. The item half of the pair is untouched by that move and can still be taken
        // below.
        if (found && seen.insert(std::move(found->second)).second) {
            targets.push_back(std::move(found->first));
        }
    }
    return targets;
}

// The targets are compared in order, so the same targets listed differently make two presets
// unequal.
bool operator==(const DockPreset &a, const DockPreset &b) {
    return a.slot == b.slot && internal::fieldEquals(a.name, b.name) &&
           internal::fieldEquals(a.displaySets, b.displaySets) && a.content == b.content &&
           a.openOnLoad == b.openOnLoad;
}

void DockPreset::encode(Encoder &encoder) const {
    encoder.encode("slot", slot);
    encoder.encode("name", name);
    encoder.encode("displaySets", displaySets);
    encoder.encode("content", content);
    if (!openOnLoad.empty()) {
        encoder.encode("openOnLoad", openOnLoad);
    }
}

} // namespace moorlane
