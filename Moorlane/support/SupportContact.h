// Reaching the maker: a draft in the user's mail application per contact topic, with the topic's
// recipient and a subject that names the product, or, when no draft can be opened, an alert that
// offers to copy the address; the help page in the user's language; and the product's display
// name for texts that name it.
//
//     QuilletContact::compose(QuilletContact::Topic::billing);   // on the user's click only
//     QuilletContact::helpURL("de-CH");                          // <web
//     site>/de/moorlane-help.html bundleProductName(&info);                                  //
//     "Moorlane Pro", else ...
//
// The recipients and the web site are values of the build, read from the bundle's information
// (infoKey()); a value that is missing, empty or malformed counts as not configured, and whatever
// needs it is not offered: no draft, no alert, no help page. Only these fixed addresses are
// opened, and only when the user asks. Main thread.
#pragma once

#include "foundation/Url.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class QuilletContact {
  public:
    QuilletContact() = delete;

    enum class Topic { support, billing, general };

    // The bundle's information key of the topic's recipient.
    static std::string_view infoKey(Topic topic);
    // The bundle's information key of the maker's web site ("https://host", no path).
    static constexpr std::string_view webSiteKey = "MoorlaneWebSite";
    // Subjects longer than this many bytes of UTF-8 make no draft.
    static constexpr std::size_t maxSubjectBytes = 200;

    // The topic's recipient; nothing while the build does not configure a usable one.
    static std::optional<std::string> address(Topic topic);
    // The topic's subject naming the application, or the product when there is no name.
    static std::string subject(Topic topic, std::optional<std::string_view> appName = {});
    // "mailto:<address>?subject=<subject>"; nothing without an address, for a blank subject,
    // one longer than maxSubjectBytes, or one holding control, format or line-break characters
    // (or bytes that are not UTF-8).
    static std::optional<Url> draftURL(Topic topic, std::string_view subject);
    // Opens a draft through the workspace; when none can be opened, asks whether to copy the
    // address to the general pasteboard instead. Nothing is ever sent. Without an address
    // nothing happens and false is returned.
    static bool compose(Topic topic, std::optional<std::string> subject = {},
                        std::optional<std::string> appName = {});
    // The help page: German for a code that starts with "de" in any case, else English; nothing
    // while the build does not configure the web site.
    static std::optional<Url> helpURL(std::string_view language);
};

// Everything but the unreserved characters of RFC 3986 percent-encoded, so a query value of a
// draft comes back byte for byte and cannot add query items of its own.
std::string encodedQueryValue(std::string_view value);

// The display name of the Info dictionary ("CFBundleDisplayName", else "CFBundleName", trimmed
// and not blank); else the name of the running process. `info` may be null.
std::string bundleProductName(const nlohmann::json *info);

} // namespace moorlane
