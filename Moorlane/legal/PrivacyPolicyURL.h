// The privacy policy's web address, a value of the build's information, and the one strict test
// that every outside web address from configuration or a legal document must pass.
//
//     PrivacyPolicyURL::configured(bundle);                      // the build's address, or none
//     PrivacyPolicyURL::validated("https://example.org/privacy") // the URL
//     PrivacyPolicyURL::validated("https://Example.org")         // none: capital in the host
//
// An address that fails is absent: nothing is repaired or rewritten. Pure functions.
#pragma once

#include "foundation/Url.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace moorlane::platform {
class AppBundle;
}

namespace moorlane {

class PrivacyPolicyURL {
  public:
    PrivacyPolicyURL() = delete;

    static constexpr std::string_view infoKey = "QuilletPrivacyPolicyURL";
    // Read only when infoKey is absent.
    static constexpr std::string_view legacyInfoKey = "DockPrivacyPolicyURL";
    static constexpr std::size_t maxBytes = 2048;
    static constexpr std::size_t maxHostBytes = 253;

    // The validated value of infoKey when the bundle has that key (an invalid one is not
    // replaced by the legacy key's), else of legacyInfoKey.
    static std::optional<Url> configured(const platform::AppBundle &bundle);
    // A text that starts with "https://", of at most maxBytes, without "#", "\", white space,
    // control characters or stray "%", with a lower-case ASCII host of at least two labels and
    // no user, password or port.
    static std::optional<Url> validated(std::string_view text);
    // The same for a value of the bundle's information: any other value than a text (a number,
    // a dictionary) gives none.
    static std::optional<Url> validatedValue(const nlohmann::json &value);
};

} // namespace moorlane
