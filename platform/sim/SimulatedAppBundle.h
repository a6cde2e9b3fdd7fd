// An application bundle whose information, tables and localisations the test gives.
//
//     sim::SimulatedAppBundle bundle(400, 1'700'000'000.0);
//     bundle.setInfo("CFBundleShortVersionString", "1.2.3");
//     bundle.setTable("de", "Pin", {{"Pin", "Anheften"}});
//     bundle.setPreferredLocalizations({"de"});
//     bundle.localizedString("Pin", "\x01", "Pin");     // "Anheften"
//
// Paths are those of an installed bundle ("/Applications/Moorlane.app" and below) until the
// test sets others. Nothing is read from files. Safe on any thread.
#pragma once

#include "platform/system/AppBundle.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace moorlane::platform::sim {

class SimulatedAppBundle final : public AppBundle {
  public:
    SimulatedAppBundle(std::int32_t pid, double launchDate);
    ~SimulatedAppBundle() override;

    void setInfo(std::string_view key, nlohmann::json value);
    void setTable(std::string language, std::string table,
                  std::map<std::string, std::string> texts);
    void setPreferredLocalizations(std::vector<std::string> languages);
    // The resources are <bundle>/Contents/Resources, the executable
    // <bundle>/Contents/MacOS/moorlane.
    void setBundlePath(Path bundle);

    std::optional<nlohmann::json> info(std::string_view key) const override;
    Path bundlePath() const override;
    Path executablePath() const override;
    Path resourcesPath() const override;
    std::vector<std::string> preferredLocalizations() const override;
    std::string localizedString(std::string_view key, std::string_view valueIfMissing,
                                std::string_view table) const override;
    // A fresh one after each change of the tables or the localisations.
    std::optional<std::uint64_t> textsRevision() const override;
    std::int32_t pid() const override { return pid_; }
    double launchDate() const override { return launchDate_; }

  private:
    struct Info;
    const std::int32_t pid_;
    const double launchDate_;
    mutable std::mutex mutex_;
    std::unique_ptr<Info> info_;
    // language -> table -> key -> text
    std::map<std::string,
             std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>>
        tables_;
    std::vector<std::string> languages_;
    std::uint64_t textsRevision_ = freshTextsRevision();
    Path bundle_ = "/Applications/Moorlane.app";
};

} // namespace moorlane::platform::sim
