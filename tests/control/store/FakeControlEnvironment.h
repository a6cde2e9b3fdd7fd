// A control environment with settable answers and a count of the questions asked, for the tests
// of the control layer. Applications are looked up by path, bundle identifier or name (both in
// any case); paths are known through `items` and every installed application's path.
//
//     auto fake = std::make_shared<FakeControlEnvironment>();
//     fake->displays_ = {FakeControlEnvironment::display("AAAA-...", "Studio", true)};
//     fake->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
//     fake->applications.push_back({"/Applications/Mail.app", "com.apple.mail", "Mail"});
#pragma once

#include "control/store/ControlEnvironment.h"
#include "foundation/Unicode.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class FakeControlEnvironment : public ControlEnvironment {
  public:
    std::vector<ControlDisplay> displays_{};
    std::vector<ResolvedApplication> applications{};
    std::map<std::string, ItemInfo, std::less<>> items{};
    RuntimeFacts facts{};
    std::optional<bool> running{};
    std::optional<std::string> dockDisplay{};
    std::optional<bool> hiddenByUs{};
    std::optional<DockEdge> orientation{};
    bool spaces = true;
    std::optional<bool> spacesReading{};
    std::optional<DockLayout> dockItems{};
    std::string home = "/home/tester";
    // Names offered for a text an application lookup did not find, by that text.
    std::map<std::string, std::vector<std::string>, std::less<>> suggestions{};
    // Paths that run when opened besides those with a launching extension (executable files).
    std::set<std::string, std::less<>> executables{};
    // How often each member was asked, by member name.
    std::map<std::string, int, std::less<>> asked{};

    static ControlDisplay display(std::string uuid, std::string name, bool isMain = false,
                                  ControlDisplay::Frame frame = {0, 0, 1920, 1080}) {
        return ControlDisplay{
            .uuid = std::move(uuid), .name = std::move(name), .frame = frame, .isMain = isMain};
    }

    int count(std::string_view member) const {
        const auto found = asked.find(member);
        return found == asked.end() ? 0 : found->second;
    }

    std::vector<ControlDisplay> displays() override {
        ++asked["displays"];
        return displays_;
    }
    std::optional<ResolvedApplication> resolveApplication(std::string_view text) override {
        ++asked["resolveApplication"];
        const std::string lowered = unicode::lowercased(text);
        for (const ResolvedApplication &app : applications) {
            if (app.path == text || unicode::lowercased(app.name) == lowered ||
                (app.bundleID && unicode::lowercased(*app.bundleID) == lowered)) {
                return app;
            }
        }
        return std::nullopt;
    }
    std::optional<ItemInfo> itemInfo(std::string_view path) override {
        ++asked["itemInfo"];
        if (const auto found = items.find(path); found != items.end()) {
            return found->second;
        }
        for (const ResolvedApplication &app : applications) {
            if (app.path == path) {
                return ItemInfo{DockItemKind::app, app.name, app.bundleID};
            }
        }
        return std::nullopt;
    }
    RuntimeEnvironment runtime() override {
        ++asked["runtime"];
        return RuntimeEnvironment(facts);
    }
    std::optional<bool> appIsRunning() override {
        ++asked["appIsRunning"];
        return running;
    }
    std::optional<std::string> systemDockDisplayUUID() override {
        ++asked["systemDockDisplayUUID"];
        return dockDisplay;
    }
    std::optional<bool> systemDockHiddenByUs() override {
        ++asked["systemDockHiddenByUs"];
        return hiddenByUs;
    }
    std::optional<DockEdge> systemDockOrientation() override {
        ++asked["systemDockOrientation"];
        return orientation;
    }
    bool separateSpaces() override {
        ++asked["separateSpaces"];
        return spaces;
    }
    std::optional<bool> separateSpacesReading() override {
        ++asked["separateSpacesReading"];
        return spacesReading;
    }
    std::optional<DockLayout> systemDockItems() override {
        ++asked["systemDockItems"];
        return dockItems;
    }
    std::optional<DisplaySet::Fingerprint> connectedDisplaySet() override {
        ++asked["connectedDisplaySet"];
        return ControlEnvironment::connectedDisplaySet();
    }
    std::string homeDirectory() override {
        ++asked["homeDirectory"];
        return home;
    }
    std::vector<std::string> applicationSuggestions(std::string_view text) override {
        ++asked["applicationSuggestions"];
        const auto found = suggestions.find(text);
        return found == suggestions.end() ? std::vector<std::string>{} : found->second;
    }
    bool runsWhenOpened(std::string_view path) override {
        ++asked["runsWhenOpened"];
        return executables.contains(path) || ControlEnvironment::runsWhenOpened(path);
    }
    PresetTargets::Failures openPresetTargets(const std::vector<DockItem> &targets) override {
        ++asked["openPresetTargets"];
        opened.insert(opened.end(), targets.begin(), targets.end());
        return {};
    }
    std::vector<DockItem> opened{};
};

} // namespace moorlane
