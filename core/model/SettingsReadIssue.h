// One thing met while reading settings: a value repaired in place or entries left out. The
// decoders of the settings document, the reader, the export document and the import report
// all record their findings in this one shape.
#pragma once

#include "foundation/Coding.h"
#include "foundation/HashCombine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace moorlane {

struct SettingsReadIssue {
    std::string path;   // where in the document; empty for the document itself
    std::string reason; // a short lower-case phrase fixed by whoever records the issue
    std::int64_t droppedItems = 0;

    // The text of a coding path: names joined by ".", positions as "[n]"
    // ("docks[2].items[0]"); empty for the document itself.
    static std::string renderPath(const CodingPath &codingPath) {
        return renderCodingPath(codingPath);
    }

    bool operator==(const SettingsReadIssue &) const = default;
};

} // namespace moorlane

template <> struct std::hash<moorlane::SettingsReadIssue> {
    std::size_t operator()(const moorlane::SettingsReadIssue &issue) const noexcept {
        return moorlane::hashFields(issue.path, issue.reason, issue.droppedItems);
    }
};
