// The make-room controller's hands on the live desktop: the full-screen window of a display
// from the window list and Accessibility, taking it out of full screen and back, its frame, and
// whether it is gone. In process only; without the capability nothing is found.
#include "Moorlane/placement/MakeRoomController.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/Displays.h"
#include "core/coexistence/FullScreenDetector.h"
#include "platform/Platform.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/Processes.h"

namespace moorlane {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;

platform::Platform &livePlatform() { return platform::Platform::current(); }

// A holder that is empty or carries another type, as a test's may, yields null here instead of
// throwing, so callers test the pointer before they use it.
const AXElement *elementOf(const MakeRoomController::Window &window) {
    return std::any_cast<AXElement>(&window);
}

// Reads one attribute and folds two outcomes into an empty result: the read failed, or the value
// holds another type than T. Callers that must tell a dead element from a slow one read
// copyAttribute themselves, as liveIsGone does.
template <typename T>
std::optional<T> attribute(AXClient &ax, const AXElement &element, std::string_view name) {
    auto value = ax.copyAttribute(element, name);
    if (auto *read = std::get_if<AXValue>(&value)) {
        if (auto *typed = std::get_if<T>(read)) {
            return std::move(*typed);
        }
    }
    return std::nullopt;
}

std::optional<Rect> axFrame(AXClient &ax, const AXElement &window) {
    const auto position = attribute<Point>(ax, window, "AXPosition");
    // The size is asked for only once the position came, so the one test below covers both reads
    // and a silent application costs one wait, not two.
    const auto size = position ? attribute<Size>(ax, window, "AXSize") : std::nullopt;
    if (!size) {
        return std::nullopt;
    }
    return Rect{*position, *size};
}

// True means that the application took the request, not that the window has finished its change
// into or out of full screen.
bool setFullScreen(const MakeRoomController::Window &window, bool on) {
    const AXElement *element = elementOf(window);
    AXClient *ax = livePlatform().ax.get();
    if (element == nullptr || ax == nullptr) {
        return false;
    }
    return ax->setAttribute(*element, "AXFullScreen", AXValue(on)) == AXError::success;
}

// Finds the window in two steps: the window list names the process whose window fills the display,
// then Accessibility finds that process's full-screen window. Every failure on the way gives an
// empty result.
std::optional<MakeRoomController::Window> liveFullScreenWindow(const DisplayInfo &display) {
    if (!AppEnvironment::current().availability(Capability::fullScreenMakeRoom).isAvailable()) {
        return std::nullopt;
    }
    platform::Platform &live = livePlatform();
    AXClient *ax = live.ax.get();
    if (ax == nullptr || !live.windowServer) {
        return std::nullopt;
    }
    const std::vector<WindowInfo> windows = Displays::onScreenWindows();
    const auto bounds = live.windowServer->displayBounds(display.displayID);
    if (!bounds) {
        return std::nullopt;
    }
    // This process is ignored, so one of its own windows covering the display isn't taken for a
    // full-screen application.
    std::set<std::int32_t> ignoring;
    if (live.processes) {
        ignoring.insert(live.processes->currentProcessID());
    }
    const auto owner =
        FullScreenDetector::fullScreenOwner(*bounds, windows, Displays::fullScreenApplicationPIDs(),
                                            ignoring, Displays::popUpMenuLevel);
    if (!owner) {
        return std::nullopt;
    }
    const AXElement application = ax->application(*owner);
    // Bounds each wait on an application that doesn't answer to 0.3 seconds; the calls run on the
    // main thread. The windows below get the same limit, as each is an element of its own.
    ax->setMessagingTimeout(application, MakeRoomController::messagingTimeout);
    const auto listed = attribute<std::vector<AXElement>>(*ax, application, "AXWindows");
    if (!listed || listed->empty()) {
        return std::nullopt;
    }
    for (const AXElement &window : *listed) {
        ax->setMessagingTimeout(window, MakeRoomController::messagingTimeout);
        // An attribute that can't be read is empty, which also differs from true, so such a window
        // is passed over.
        if (attribute<bool>(*ax, window, "AXFullScreen") != true) {
            continue;
        }
        const auto frame = axFrame(*ax, window);
        // An application may have full-screen windows on several displays, so the centre decides.
        // With bounds at (1440, 0) sized 1920 by 1080, a window filling them has its centre at
        // (2400, 540) and matches; one filling a 1440 by 900 display at the origin has it at (720,
        // 450) and doesn't.
        if (frame && bounds->contains(Point{frame->midX(), frame->midY()})) {
            return MakeRoomController::Window(window);
        }
    }
    return std::nullopt;
}

// Answers true on firm evidence: an invalid element or a process that no longer runs. Other
// errors, such as a timeout, leave the window counted as present. Without an element or a client
// nothing could be done with the window, so it counts as gone too.
bool liveIsGone(const MakeRoomController::Window &window) {
    const AXElement *element = elementOf(window);
    platform::Platform &live = livePlatform();
    if (element == nullptr || live.ax == nullptr) {
        return true;
    }
    const auto pid = live.ax->processIdentifier(*element);
    if (const AXError *failed = std::get_if<AXError>(&pid)) {
        if (*failed == AXError::invalidUIElement) {
            return true;
        }
    } else if (live.workspace) {
        // An element can still give its process identifier after the process ended, so the
        // identifier is looked up among the running applications.
        bool runs = false;
        for (const auto &application : live.workspace->runningApplications()) {
            if (application && application->pid() == std::get<std::int32_t>(pid) &&
                !application->isTerminated()) {
                runs = true;
                break;
            }
        }
        if (!runs) {
            return true;
        }
    }
    // The role itself is of no interest; reading it makes the application say whether the element
    // still exists.
    const auto role = live.ax->copyAttribute(*element, "AXRole");
    const AXError *failed = std::get_if<AXError>(&role);
    return failed != nullptr && *failed == AXError::invalidUIElement;
}

} // namespace

// The functions look the platform up on every call and hold none of it, so they follow a change of
// the current platform.
MakeRoomController::Performer MakeRoomController::Performer::system() {
    Performer performer;
    performer.fullScreenWindow = liveFullScreenWindow;
    performer.leaveFullScreen = [](const Window &window) { return setFullScreen(window, false); };
    performer.enterFullScreen = [](const Window &window) { return setFullScreen(window, true); };
    performer.setFrame = [](const Window &window, const Rect &rect) {
        const AXElement *element = elementOf(window);
        AXClient *ax = livePlatform().ax.get();
        if (element == nullptr || ax == nullptr) {
            return false;
        }
        // The window is moved first so that it is resized where there is room for it, and moved
        // again afterwards because a resize can shift it. Only the size's outcome is reported, as
        // the performer's contract says.
        ax->setAttribute(*element, "AXPosition", AXValue(rect.origin));
        const bool sized =
            ax->setAttribute(*element, "AXSize", AXValue(rect.size)) == AXError::success;
        ax->setAttribute(*element, "AXPosition", AXValue(rect.origin));
        return sized;
    };
    performer.readFrame = [](const Window &window) -> std::optional<Rect> {
        const AXElement *element = elementOf(window);
        AXClient *ax = livePlatform().ax.get();
        if (element == nullptr || ax == nullptr) {
            return std::nullopt;
        }
        return axFrame(*ax, *element);
    };
    performer.isGone = liveIsGone;
    performer.pressedMouseButtons = []() -> std::uint32_t {
        const platform::Screens *screens = livePlatform().screens.get();
        // Without screens no button counts as pressed.
        return screens != nullptr ? screens->pressedMouseButtons() : 0;
    };
    performer.isSameWindow = [](const Window &a, const Window &b) {
        const AXElement *first = elementOf(a);
        const AXElement *second = elementOf(b);
        // Two holders without an element are not the same window, even when both are empty.
        return first != nullptr && second != nullptr && *first == *second;
    };
    return performer;
}

} // namespace moorlane
