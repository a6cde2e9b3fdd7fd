// The application's bundle: its information, its folders and its text tables.
//
//     bundle.info("CFBundleShortVersionString");              // "0.1.0"
//     bundle.localizedString("Quit", "\x01", "Localizable");  // "Beenden" in a German session
//     bundle.preferredLocalizations();                         // {"de"}
//
// The build assembles the bundle as a folder:
//
//     Moorlane.app/Contents/MacOS/moorlane                     the executable
//     Moorlane.app/Contents/Info.json                          the information (a JSON object)
//     Moorlane.app/Contents/Resources/<lang>.lproj/<Table>.json   key -> text, one per table
//
// A bundle may also be a language folder itself ("…/de.lproj"), whose tables are its own files
// (<Table>.json) and whose one localisation is its name. An executable outside any bundle has its
// own folder as bundle, without information or tables.
//
// The real bundle is LinuxAppBundle (platform/linux), which also reads a language folder; the
// simulated one (sim::SimulatedAppBundle) takes its information, tables and localisations from the
// test. Safe on any thread.
#pragma once

#include "foundation/Path.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class AppBundle {
  public:
    virtual ~AppBundle() = default;

    // A member of the information; none when it has no such key.
    virtual std::optional<nlohmann::json> info(std::string_view key) const = 0;
    virtual Path bundlePath() const = 0;
    virtual Path executablePath() const = 0;
    virtual Path resourcesPath() const = 0;
    // The shipped languages that the user's language settings ask for, best first; when none of
    // them is asked for, "en" when shipped, else the first shipped one; empty when the bundle
    // ships no tables (an English-only build).
    virtual std::vector<std::string> preferredLocalizations() const = 0;
    // The text of `key` in `table`, taken from the first preferred localisation whose table has
    // it; `valueIfMissing` when none has.
    virtual std::string localizedString(std::string_view key, std::string_view valueIfMissing,
                                        std::string_view table) const = 0;
    // A number that stays the same while every text localizedString gives stays the same, and
    // that no other bundle's texts ever had: a lookup may keep the texts it found while it holds.
    // None: no such promise, each text is asked for.
    virtual std::optional<std::uint64_t> textsRevision() const { return std::nullopt; }
    // A textsRevision that no bundle in this process has had before.
    static std::uint64_t freshTextsRevision();
    virtual std::int32_t pid() const = 0;
    // Wall seconds taken once when the process started: whoever writes the time and whoever
    // compares it see the same double.
    virtual double launchDate() const = 0;
};

} // namespace moorlane::platform
