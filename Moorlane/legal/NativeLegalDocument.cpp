/*
 * Builds text by appending only, which keeps the runs in order, without gaps and covering the
 * whole string. The lookup by offset depends on that.
 */
#include "Moorlane/legal/NativeLegalDocument.h"

#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {

void StyledText::append(std::string_view text, const LegalTextAttributes &attributes) {
    // An empty run would share its location with the next one.
    if (text.empty()) {
        return;
    }
    const std::size_t units = unicode::utf16Length(text);
    if (!runs_.empty() && runs_.back().attributes == attributes) {
        runs_.back().length += units;
        runs_.back().byteLength += text.size();
    } else {
        // Reads the old ends of the text, so string_ and length_ grow afterwards. After "é" alone,
        // the next run has location 1 but byteOffset 2.
        runs_.push_back({.location = length_,
                         .length = units,
                         .byteOffset = string_.size(),
                         .byteLength = text.size(),
                         .attributes = attributes});
    }
    string_.append(text);
    length_ += units;
}

const LegalTextAttributes *StyledText::attributesAt(std::size_t offset) const {
    if (offset >= length_) {
        return nullptr;
    }
    // With runs at 0 and 5, offset 4 finds the run at 5 and steps back to the one at 0. The first
    // run starts at 0, so there is a run to step back to.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), offset,
                         [](std::size_t at, const Run &run) { return at < run.location; });
    return &std::prev(after)->attributes;
}

} // namespace moorlane
