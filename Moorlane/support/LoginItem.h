// Opening at login: registers this application with the system's login-item service, removes
// it, and tells whether it is registered. Only the release build may: the one whose Info names
// the release identifier and the "live" channel. Every other build is refused in a fixed
// sentence and reads as off, even when the system still lists it.
//
//     if (auto why = LoginItem::setEnabled(true)) show(*why);   // nothing: done
//     LoginItem::isEnabled();                                     // read back afterwards
//
// Keeps no state; main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace moorlane {

class LoginItem {
  public:
    LoginItem() = delete;

    static constexpr const char *releaseIdentifier = "com.halvardsen.Moorlane";
    static constexpr const char *releaseChannel = "live";
    // Returned as it stands: it is not looked up in the text tables.
    static constexpr const char *refusal =
        "Nur Moorlane Live kann als Anmeldeobjekt eingerichtet werden.";

    // Registered, and this build may be.
    static bool isEnabled();
    // Nothing on success, else why it failed (the refusal, or the service's own words).
    static std::optional<std::string> setEnabled(bool enabled);
    // Shows where the system lists what starts at login; false where it cannot.
    static bool openSystemSettings();

    // Whether a build with this Info (an object; anything else counts as empty) may register:
    // not a development build, and both keys exactly the release values.
    static bool canRegister(const nlohmann::json &info, bool developmentBuild);
    // The two keys of the installed bundle's Info that decide it; an empty object without a
    // bundle.
    static nlohmann::json bundleInfo();
};

} // namespace moorlane
