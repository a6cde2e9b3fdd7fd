// Making room beside the docks for a full-screen window: on a display whose docks ask for it,
// the full-screen window is taken out of full screen and, a second later, fitted into the
// visible frame less the docks' strips; when the docks no longer want room it goes back into
// full screen. Per display there is at most a search for the window or a room that holds it.
//
//     controller.reconcile(displays, fullScreenDisplays, settings, footprints, environment);
//     controller.retainDisplays(connected);   // after the displays changed
//     controller.restoreAll();                // on quitting: the windows go back
//
// Every read and write of another application's window goes through performer(), which tests
// replace. Main thread only; the searches and sizings are work items on the main loop that hold
// the controller weakly. Staleness is told by identities: after every performer call the room
// or request is looked up again.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "core/layout/DockGeometry.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/runtime/WorkItem.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;
class RuntimeEnvironment;

class MakeRoomController {
  public:
    // An Accessibility window element (platform::AXElement) for the system performer; anything
    // for a test's.
    using Window = std::any;
    using Footprints = std::map<std::string, std::vector<DockGeometry::Footprint>>;

    struct Performer {
        std::function<std::optional<Window>(const DisplayInfo &)> fullScreenWindow;
        std::function<bool(const Window &)> leaveFullScreen;
        std::function<bool(const Window &)> enterFullScreen;
        // Window-server coordinates; whether the size was applied.
        std::function<bool(const Window &, const Rect &)> setFrame;
        std::function<std::optional<Rect>(const Window &)> readFrame;
        std::function<bool(const Window &)> isGone;
        std::function<std::uint32_t()> pressedMouseButtons;
        std::function<bool(const Window &, const Window &)> isSameWindow;

        // The live desktop through Accessibility and the window list, in process.
        static Performer system();
    };
    static Performer &performer();

    inline static constexpr int searchAttempts = 11;
    inline static constexpr double searchInterval = 0.25;
    inline static constexpr double sizingDelay = 1.0;
    inline static constexpr int sizingRetries = 10;
    inline static constexpr double messagingTimeout = 0.3;
    // restoreAll() waits at most this long on windows; the rooms left are forgotten.
    inline static constexpr double restoreBudget = 1.0;

    struct Room {
        Uuid id;
        Window window;
        std::string displayUUID;
        // Window-server coordinates, once sized.
        std::optional<Rect> frame{};
        std::optional<int> pausedFrameRetries{};
        double leftAt = 0;
        // Screen coordinates.
        std::optional<Rect> target{};
        double mainHeight = 0;
    };

    MakeRoomController();
    ~MakeRoomController();
    MakeRoomController(const MakeRoomController &) = delete;
    MakeRoomController &operator=(const MakeRoomController &) = delete;

    void reconcile(const std::vector<DisplayInfo> &displays,
                   const std::set<std::string> &fullScreenDisplays, const DockSettings &settings,
                   const Footprints &visibleBars, const RuntimeEnvironment &environment);
    void retainDisplays(const std::set<std::string> &connected);
    void restoreAll();
    void discardAll();

    const std::map<std::string, Room> &rooms() const { return rooms_; }
    // A search retry or a sizing is scheduled.
    bool pending() const;

  private:
    struct WindowSearch {
        Uuid id;
        DisplayInfo display;
        Rect target{};
        double mainHeight = 0;
        int attemptsLeft = searchAttempts;
        std::optional<platform::WorkItem> retry{};
    };
    struct FrameRequest {
        Uuid id;
        Uuid roomID;
        int retriesLeft = 0;
        platform::WorkItem work;
    };

    void findWindow(const std::string &display, const Uuid &searchID);
    void scheduleFrame(const std::string &display, const Uuid &roomID,
                       const std::optional<Rect> &target, double mainHeight, int retriesLeft);
    void runFrameRequest(const std::string &display, const Uuid &roomID, const Uuid &requestID,
                         int retriesLeft, const Rect &target, double mainHeight);
    void refit(const std::string &display, const Uuid &roomID, const DisplayInfo &info,
               const std::vector<DockGeometry::Footprint> &bars);
    bool isCurrent(const std::string &display, const Uuid &roomID, const Uuid &requestID) const;
    void discardRoom(const std::string &display, const std::optional<Uuid> &id);
    bool isRoom(const std::string &display, const Uuid &roomID) const;
    void removeSearch(const std::string &display);
    void removeFrameRequest(const std::string &display);
    // Steps 11 to 13 of a display that holds no room.
    void reconcileFree(const DisplayInfo &display, bool inFullScreen, bool wants,
                       const std::vector<DockGeometry::Footprint> &bars);

    std::map<std::string, Room> rooms_;
    std::set<std::string> served_;
    std::map<std::string, WindowSearch> windowSearches_;
    std::map<std::string, FrameRequest> frameRequests_;
    // The work items' weak hold on the controller.
    std::shared_ptr<MakeRoomController *> self_;
};

} // namespace moorlane
