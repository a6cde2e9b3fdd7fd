// The application's bundle read from its folder (AppBundle.h describes the layout).
//
//     LinuxAppBundle bundle(files, {.executable = "/opt/Moorlane.app/Contents/MacOS/moorlane",
//                                   .pid = getpid(), .launchDate = clock.wall(),
//                                   .userLanguages = LinuxAppBundle::userLanguages(environment)});
//     LinuxAppBundle texts(files, {.bundle = folder / "de.lproj"});     // a bundle of texts only
//
// The information is read once, at the first question; each table once per language, at its
// first lookup. A table is a JSON object of texts; members that are not texts are ignored, and a
// table that is missing or refused (larger than maxTableBytes, not an object) knows no key.
// The user's languages ("de_DE.UTF-8", "pt_BR", "de") are matched against the shipped language
// folders: exactly first (with "_" and "-" taken as equal), then by the language alone.
#pragma once

#include "platform/system/AppBundle.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace moorlane::platform {

class Files;

class LinuxAppBundle final : public AppBundle {
  public:
    static constexpr std::size_t maxTableBytes = 8 << 20;

    struct Options {
        // The bundle folder; when empty, the one serving `executable` (BundleInfo::bundleServing).
        Path bundle{};
        Path executable{};
        std::int32_t pid = 0;
        double launchDate = 0;
        // The user's languages, best first (userLanguages()).
        std::vector<std::string> userLanguages{};
    };

    LinuxAppBundle(Files &files, Options options);
    ~LinuxAppBundle() override;

    // The languages the environment asks for, best first: the entries of LANGUAGE, then the
    // first of LC_ALL, LC_MESSAGES and LANG that is set, each without its encoding and
    // modifier ("de_DE.UTF-8@euro" gives "de_DE"); "C" and "POSIX" ask for none.
    static std::vector<std::string> userLanguages(const std::map<std::string, std::string> &env);

    std::optional<nlohmann::json> info(std::string_view key) const override;
    Path bundlePath() const override { return bundle_; }
    Path executablePath() const override { return options_.executable; }
    Path resourcesPath() const override;
    std::vector<std::string> preferredLocalizations() const override;
    std::string localizedString(std::string_view key, std::string_view valueIfMissing,
                                std::string_view table) const override;
    // Each table is read once, and the localisations are worked out once: the texts never change.
    std::optional<std::uint64_t> textsRevision() const override { return textsRevision_; }
    std::int32_t pid() const override { return options_.pid; }
    double launchDate() const override { return options_.launchDate; }

  private:
    struct Cache;
    bool isLanguageFolder() const;
    // With mutex_ held.
    const std::vector<std::string> &localizationsLocked() const;
    Path tableFile(const std::string &language, std::string_view table) const;

    Files &files_;
    Options options_;
    Path bundle_;
    mutable std::mutex mutex_;
    std::unique_ptr<Cache> cache_;
    const std::uint64_t textsRevision_ = freshTextsRevision();
};

} // namespace moorlane::platform
