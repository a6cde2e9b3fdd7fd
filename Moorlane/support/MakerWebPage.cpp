/*
 * Reduces the bundle's site value to a bare https origin, then joins the language folder and page
 * to it and parses the result again.
 */
#include "Moorlane/support/MakerWebPage.h"

#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <string>

namespace moorlane {

std::optional<Url> makerWebPage(std::string_view language, std::string_view page) {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    if (!bundle) {
        return std::nullopt;
    }
    const auto value = bundle->info("MoorlaneWebSite");
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    std::string site(unicode::trimWhitespaceAndNewlines(value->get_ref<const std::string &>()));
    // Every trailing slash goes, so a value ending in "//" still passes the empty-path test below
    // and the join adds exactly one.
    while (!site.empty() && site.back() == '/') {
        site.pop_back();
    }
    // Only a plain web address of the maker: https, a host, nothing after it.
    const std::optional<Url> base = Url::parse(site);
    // The search for "?" and "#" runs on the text itself, so even a bare mark at the end is
    // refused.
    if (!base || !base->hasScheme("https") || !base->host() || base->host()->empty() ||
        base->hasUserInfo() || !base->path().empty() ||
        site.find_first_of("?#") != std::string::npos) {
        return std::nullopt;
    }
    const std::string code = unicode::lowercased(language);
    const std::string_view chosen = code.starts_with("de") ? "de" : "en";
    return Url::parse(site + "/" + std::string(chosen) + "/" + std::string(page));
}

} // namespace moorlane
