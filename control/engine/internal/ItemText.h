// Wording shared by the item operations: how names are compared with what a caller typed, and
// how items and lists of words appear in messages.
#pragma once

#include "control/engine/ControlEngine.h"
#include "control/engine/ReferenceResolver.h"
#include "control/foundation/TextFold.h"
#include "foundation/Unicode.h"

#include <string>
#include <string_view>

namespace moorlane::internal {

// Longest echo of a name or a word of the call in a message, in characters.
inline constexpr std::size_t itemEchoLimit = 80;

// A group's or tab's name as it is compared with a caller's text: invisible characters removed,
// white space and line ends trimmed, lower-cased, and in its canonical (NFC) form, so that two
// spellings of one name match.
inline std::string foldedName(std::string_view name) {
    return unicode::nfc(unicode::lowercased(
        unicode::trimWhitespaceAndNewlines(TextFold::clean(std::string(name)))));
}

// "1 item", "3 items".
inline std::string countItems(std::size_t count) {
    return ControlEngine::plural(static_cast<std::int64_t>(count), "item");
}

// An item's shown name as messages quote it.
inline std::string shownName(const DockItem &item) {
    return TextFold::shown(ReferenceResolver::name(item), itemEchoLimit);
}

} // namespace moorlane::internal
