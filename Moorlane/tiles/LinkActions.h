// Web links read from a pasteboard (links dragged onto a dock) and a link copied for the user.
//
//     for (const auto &link : LinkActions::webLinks(info.pasteboard)) ...
//     LinkActions::copy(url);     // the general pasteboard: the URL and its text
//
// Main thread.
#pragma once

#include "foundation/Url.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class Pasteboard;
}

namespace moorlane::LinkActions {

struct WebLink {
    Url url;
    std::optional<std::string> title;
    bool operator==(const WebLink &) const = default;
};

// The web addresses among the pasteboard's URLs, in order, file URLs left out. The title a
// browser attached goes with the link only when there is exactly one.
std::vector<WebLink> webLinks(const platform::Pasteboard &pasteboard);

// Replaces the general pasteboard's content with the URL, as a URL and as plain text.
void copy(const Url &url);

} // namespace moorlane::LinkActions
