// The context of one read of a settings document of an older form. The decoders find it in
// the decoder's context, ask it for identifiers of entries that have none and report repairs
// into it; the reader turns what it collected into the read's issues (with
// DockSettings::legacyIdentityAudit, which knows where a finished document uses identifiers).
#pragma once

#include "foundation/Coding.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "core/model/DockTab.h"
#include "core/model/SettingsReadIssue.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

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

    // A name-based (version 8) UUID over the fixed namespace "moorlane-tabs-v4", the source and
    // the text, so that converting the same older file again gives the same identifiers. A file
    // URL counts by its standardized absolute path ("." and ".." resolved by name, against the
    // working directory when relative); any other URL by its text.
    static Uuid deterministicID(const Url &sourceURL, std::string_view path);

  private:
    Url sourceURL_;
    std::string defaultTabName_;
};

} // namespace moorlane
