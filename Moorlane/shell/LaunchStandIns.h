// What the launch asks of parts this copy does not have yet, each recording that it was asked:
// the start-up questions and their open alerts, the link to the privileged helper, and the
// relaunch fallback of the process entry, which is never requested here (no update installer
// restarts the application).
//
//     HelperLink::shared().start([] { ... });   // the handler runs when the link changes
//     StartupQuestions::begin();             // last step of the launch
//
// Main thread.
#pragma once

#include "platform/runtime/Published.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace moorlane {

namespace platform {
class Window;
}

class StartupQuestions {
  public:
    StartupQuestions() = delete;
    static void begin() { ++begun(); }
    static int &begun() {
        static int count = 0;
        return count;
    }
};

// An alert of the start-up questions while it is open.
struct OnboardingAlert {
    std::shared_ptr<platform::Window> window;
    // The welcome alert's answer, while it waits for one: the modal response.
    std::function<void(int response)> completion;
};

// The open alerts of the start-up questions; none in this copy unless a test opens one.
class Onboarding {
  public:
    Onboarding() = delete;
    // The modal response of an alert ended by the application quitting.
    static constexpr int abortResponse = -1001;
    static std::optional<OnboardingAlert> &presentation() {
        static std::optional<OnboardingAlert> alert;
        return alert;
    }
    static std::optional<OnboardingAlert> &permissionPresentation() {
        static std::optional<OnboardingAlert> alert;
        return alert;
    }
};

// The link to the privileged helper, which this copy has not: starting it keeps the change
// handler, which nothing calls but a test.
class HelperLink {
  public:
    static HelperLink &shared() {
        static HelperLink link;
        return link;
    }
    void start(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    bool isStarted() const { return static_cast<bool>(onChange_); }
    // The helper's state changed.
    void changed() const {
        if (onChange_) {
            onChange_();
        }
    }
    void stop() { onChange_ = nullptr; }

  private:
    std::function<void()> onChange_;
};

class RelaunchFallback {
  public:
    RelaunchFallback() = delete;
    // Sent by the update installer right before it restarts the application; nothing sends it
    // in this copy.
    static platform::Subject &willRelaunch() {
        static platform::Subject subject;
        return subject;
    }
    // The exit status when the process was started as the relaunch fallback; this copy never
    // starts one, so always nothing.
    static std::optional<std::int32_t> runIfRequested(std::span<const std::string> /*arguments*/) {
        return std::nullopt;
    }
    // Starts the fallback process for a relaunch; this copy has none, so the quitting
    // application restores the macOS Dock itself.
    static bool start() { return false; }
};

} // namespace moorlane
