// The context of one read of a settings document of an older form. The decoders find it in
// the decoder's context, ask it for identifiers of entries that have none and report repairs
// into it; the reader turns what it collected into the read's issues.
#pragma once

#include "core/foundation/Coding.h"
#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"
#include "core/model/DockTab.h"
#include "core/store/SettingsReadIssue.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class DockSettings;

class LegacyIdentityContext {
  public:
    struct Supplied {
        std::string path; // the place of the supplied "id"
        Uuid id;
        bool operator==(const Supplied &) const = default;
    };

    LegacyIdentityContext(Url sourceURL, std::string defaultTabName)
        : sourceURL_(std::move(sourceURL)), defaultTabName_(std::move(defaultTabName)) {}

    const Url &sourceURL() const { return sourceURL_; }
    const std::string &defaultTabName() const { return defaultTabName_; }

    // Temporary identifiers of tab sets and tabs made for older lists, replaced later.
    std::set<Uuid> placeholders;
    std::vector<Supplied> supplied;
    std::vector<SettingsReadIssue> repairs;
    std::vector<SettingsReadIssue> capacity; // over-limit places; nothing is cut
    std::vector<std::int64_t> presetSourceIndices;

    static LegacyIdentityContext *of(const Decoder &decoder) { return decoder.legacyIdentity(); }

    // Whether the place lies inside a tab set of the current form, where every stored entry must
    // carry its ID: some member name on the path is "sharedTabs" or "ownTabs".
    static bool isCanonical(const CodingPath &path);

    // The identifier for an entry at `path` (a rendered coding path) that has none, derived from
    // the source and "decode:" + path; recorded with the place of its "id".
    Uuid missingID(std::string_view path);

    // A derived identifier for `key` that is not in `avoiding`: first from key + "#repeated-id",
    // then key + "#repeated-id#1", "#2", ... Records nothing.
    Uuid replacementID(std::string_view key, const std::set<Uuid> &avoiding) const;

    // A new tab set with one tab holding `layout`, named `defaultTabName`, which is also the
    // set's primary tab; both fresh IDs become placeholders that the repair later replaces.
    DockTabSet legacySet(DockLayout layout);

    // The read's issues from this context: one per supplied identifier that the finished
    // document uses (docks, preset docks, items and members of every layout), in the order
    // supplied, followed by the repairs.
    std::vector<SettingsReadIssue> audit(const DockSettings &settings) const;

  private:
    Url sourceURL_;
    std::string defaultTabName_;
};

} // namespace moorlane
