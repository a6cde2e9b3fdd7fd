// The automatic preset switch: when the connected displays change to a set that a preset is
// bound to, and the document's preset switching is `ask` or `automatic`, it loads that preset,
// asking first when the option says so or when the arrangement on screen is saved nowhere. It
// waits for quiet after display changes and wakes, postpones while the user is busy, keeps newly
// connected displays empty while a switch is pending, and remembers the set it decided on last
// (per machine), so the same displays are never switched twice.
//
//     feature->questionHandler = [](const PresetsFeature::Question &) { return true; };
//     manager->featuresDisplaysChanged();   // an evaluation 2 s later, on the main loop
//
// Main thread only. The manager owns the feature; the feature holds it weakly.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "core/settings/DisplayArrangements.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
struct Alert;
} // namespace platform

class PresetsFeature final : public DockFeature,
                             public std::enable_shared_from_this<PresetsFeature> {
  public:
    static constexpr std::string_view featureName = "presets";

    // What the user is asked: load the preset of the slot?
    struct Question {
        std::int64_t slot = 0;
        std::string title;
        // The arrangement on screen is saved in no preset.
        bool unsaved = false;

        bool operator==(const Question &) const = default;
    };

    // What the feature did; nothing decides by them.
    struct Counters {
        int evaluations = 0;
        int loads = 0;
        int questions = 0;
        int postponements = 0;

        bool operator==(const Counters &) const = default;
    };

    // The UUIDs of the connected displays; nothing for one whose UUID cannot be read.
    std::function<std::vector<std::optional<std::string>>()> displaySetProvider =
        &PresetsFeature::onlineDisplayUUIDs;
    double quietPeriod = 2.0;
    double wakeQuietPeriod = 5.0;
    double busyRetry = 1.0;
    // Answers the question in place of the alert.
    std::function<bool(const Question &)> questionHandler;
    // An open modal window postpones switching.
    std::function<bool()> modalIsOpen = &PresetsFeature::applicationHasModalWindow;

    // Adds the Presets page's section for automatic loading to the settings extensions; the
    // application installs it (the section's view sits above the manager). Run at every start:
    // registering again adds nothing.
    static std::function<void()> &registerSettingsSection();

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    void displaysChanged(const std::vector<DisplayInfo> &displays) override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    void contribute(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                    const DockSettings &settings) override;

    // Switching is on: the manager exists and the document's switching is not manual.
    bool isActive(const DockSettings &settings) const;
    // The displays connected now count as decided on: no switch follows from them.
    void takeCurrentStateAsChoice();
    // The decision run; started by the scheduler.
    void evaluate();
    bool ask(const Question &question);
    void load(std::int64_t slot, const std::string &title, bool asked);
    static platform::Alert alert(const Question &question, bool menuBarIcon);

    // The online displays less those that mirror another, else the screens.
    static std::vector<std::optional<std::string>> onlineDisplayUUIDs();
    static std::vector<std::optional<std::string>> screenUUIDs();
    static bool applicationHasModalWindow();

    const Counters &counters() const { return counters_; }
    bool isPending() const { return pending_.pending(); }
    bool isAsking() const { return asking_; }
    const std::optional<DisplaySet::Fingerprint> &fingerprint() const { return fingerprint_; }

  private:
    void schedule(double delay);
    void cancelPending();
    void woke();
    void releaseWaitingDisplays();
    DisplaySet::Fingerprint takeFingerprint() const;
    static void record(const DisplaySet::Fingerprint &fingerprint);
    static std::optional<std::vector<std::string>> lastEvaluated();
    static double now();

    std::weak_ptr<DockManager> manager_;
    Counters counters_;
    platform::WorkItem pending_;
    std::uint64_t generation_ = 0;
    double quietUntil_ = 0;
    bool asking_ = false;
    bool dueAfterQuestion_ = false;
    std::optional<DisplaySet::Fingerprint> fingerprint_;
    bool contributedWaiting_ = false;
    std::vector<platform::Subscription> observers_;
};

} // namespace moorlane
