// A page of the maker's web site, in German or English: the build's "MoorlaneWebSite" value
// (Info.json), taken only as a plain https address (a host, no user, path, query or fragment),
// followed by the language folder and the page.
//
//     makerWebPage("de-CH", "moorlane-help.html");   // https://<site>/de/moorlane-help.html
//     makerWebPage("fr", "moorlane-helper.html");    // https://<site>/en/moorlane-helper.html
//
// Nothing when the build names no site or a malformed one: no page is opened then.
#pragma once

#include "foundation/Url.h"

#include <optional>
#include <string_view>

namespace moorlane {

std::optional<Url> makerWebPage(std::string_view language, std::string_view page);

} // namespace moorlane
