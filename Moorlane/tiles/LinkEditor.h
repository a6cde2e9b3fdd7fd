// The dialog that adds a web link or edits one: an address field, first to type in, and an
// optional name; asked again, with what the user typed, until the address is a web address.
//
//     if (auto link = LinkEditor::run(true, std::nullopt, std::nullopt)) {
//         layout.insert(DockItem::link(link->url, link->name), position);
//     }
//
// Main thread; returns once the user answered.
#pragma once

#include "foundation/Url.h"

#include <optional>
#include <string>

namespace moorlane::LinkEditor {

struct Link {
    Url url;
    // Cleaned, at most 200 bytes, trimmed; nothing when that left nothing.
    std::optional<std::string> name;
    bool operator==(const Link &) const = default;
};

// Adding (true) or editing (false) the link with the current URL and name. Nothing when the
// user cancelled.
std::optional<Link> run(bool adding, const std::optional<Url> &url,
                        const std::optional<std::string> &name);

// The name as a link stores it: cleaned, clipped to 200 bytes between characters, trimmed of
// white space and line breaks; nothing when empty.
std::optional<std::string> cleanedName(std::string text);

} // namespace moorlane::LinkEditor
