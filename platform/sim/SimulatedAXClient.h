// Other applications' Accessibility on the simulated desktop: the test gives each application
// its elements (a menu bar with menus and items, windows), and every call is checked against
// the desktop's trust and running applications, shaped by the script and logged under "ax".
//
//     sim::SimulatedAXClient ax(desktop, time.queues());
//     ax.setMenuBar(42, {{.title = "File", .children = {{.title = "New", .commandChar = "N",
//                                                         .modifiers = 0}}}});
//     desktop->script().add({.seam = "ax", .name = "AXChildren", .pid = 42, .latency = 0.05});
//
// The desktop's own model is served too, where the test set no attribute of its own:
// - an application's "AXWindows" are its windows of the world, front first, each one element
//   for its life ("AXRole", "AXSubrole", "AXTitle", "AXMinimized", "AXMain", "AXFocused",
//   "AXFullScreen", "AXPosition", "AXSize", "AXCloseButton"); writing "AXMinimized", "AXMain",
//   "AXFocused", "AXPosition", "AXSize" and "AXFullScreen", "AXRaise" and pressing the close
//   button change the world, so the window list shows it. Leaving full screen gives the window
//   back the frame it had before (windowedBounds; none: its display's visible frame), entering
//   fills its display; either way it shows on the Space its display shows. The application answers
//   "AXFrontmost", "AXFocusedWindow" and "AXMainWindow"; writing "AXFrontmost" true activates it on
//   a later turn.
// - the system dock's process: its first child is its item list, one item per entry of its
//   domain's "persistent-apps" ("AXApplicationDockItem") and "persistent-others"
//   ("AXFolderDockItem"), with "AXTitle", "AXURL" and the world's "AXStatusLabel"; the
//   actions "AXPress" and "AXShowExpose" are recorded.
// - the system-wide element: "AXFocusedApplication"; its messaging time-out is every
//   element's without one of its own.
//
// Observers hear what post() announces, and what the client itself changes
// ("AXWindowMiniaturized", "AXWindowDeminiaturized", "AXUIElementDestroyed"), on the desktop's
// loop while scheduled. A registration on the application element hears its windows'
// notifications too, except "AXUIElementDestroyed" and "AXTitleChanged", which are heard only
// where they were registered. The script may refuse a registration (by the notification's
// name) or answer it "alreadyRegistered".
//
// Without Accessibility trust every call answers apiDisabled; a call for an application that
// does not run (or quit meanwhile) answers invalidUIElement. A scripted latency is waited on
// the virtual clock; a latency beyond the application's messaging time-out costs exactly the
// time-out and answers cannotComplete. A refused call answers failure; a script result of
// "noValue" answers noValue and "wrongKind" a value of an unexpected kind. A call held at a
// gate waits until it opens, whatever the time-out: the application hangs. Each call is logged
// with its element, its name and its result (the error's name, or "ok"). Safe on any thread.
#pragma once

#include "foundation/RawValue.h"
#include "platform/desktop/AXClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace moorlane::platform {
class Queues;
}

namespace moorlane::platform::sim {

class Desktop;

class SimulatedAXClient final : public AXClient {
  public:
    // One item of a simulated menu; children form its submenu.
    struct MenuItem {
        std::string title;
        bool enabled = true;
        std::optional<std::string> commandChar{};
        std::optional<std::int64_t> modifiers{};
        std::vector<MenuItem> children{};
    };
    struct Window {
        std::string title;
        bool minimized = false;
        std::string role = "AXWindow";
        std::string subrole = "AXStandardWindow";
    };

    // Both must outlive the client.
    SimulatedAXClient(std::shared_ptr<Desktop> desktop, Queues &queues);

    AXElement application(std::int32_t pid) override;
    std::variant<AXValue, AXError> copyAttribute(const AXElement &element,
                                                 std::string_view name) override;
    AXError performAction(const AXElement &element, std::string_view action) override;
    AXError setMessagingTimeout(const AXElement &element, double seconds) override;
    AXError setAttribute(const AXElement &element, std::string_view name,
                         const AXValue &value) override;
    std::variant<std::int32_t, AXError> processIdentifier(const AXElement &element) override;
    std::variant<AXObserver, AXError> observe(std::int32_t pid,
                                              AXObserverCallback callback) override;
    AXError addNotification(const AXObserver &observer, const AXElement &element,
                            std::string_view notification, void *context) override;
    void scheduleObserver(const AXObserver &observer) override;
    void removeObserver(const AXObserver &observer) override;

    // ---- The test's world ----
    // A new element of the application with these attributes.
    AXElement addElement(std::int32_t pid, std::map<std::string, AXValue> attributes = {});
    // Sets or replaces one attribute of an element (any value, malformed ones included).
    void putAttribute(const AXElement &element, const std::string &name, AXValue value);
    // The application's menu bar: "AXMenuBar" of the application lists one bar item per menu;
    // a bar item's "AXChildren" is its menu, whose "AXChildren" are the items; an item with
    // children holds its submenu the same way. The bar's items in order.
    std::vector<AXElement> setMenuBar(std::int32_t pid, const std::vector<MenuItem> &menus);
    // The application's "AXWindows", front first, as elements of the test's own (not windows
    // of the world).
    std::vector<AXElement> setWindows(std::int32_t pid, const std::vector<Window> &windows);
    // The elements pressed so far, in order.
    std::vector<AXElement> pressed() const;
    // Every action performed so far, in order.
    std::vector<std::pair<AXElement, std::string>> actions() const;
    // The element of a window of the world.
    static AXElement windowElement(std::int32_t pid, std::uint32_t number);
    // Announces the notification about the element to the observers that hear it.
    void post(const AXElement &element, const std::string &notification);
    // Where the system dock's domain is read (a record's SystemDockHost); by default the world's.
    void setSystemDockDomain(std::function<std::optional<RawValue>()> domain);

    // A call with no time-out set waits this long at most, as the system's default.
    static constexpr double defaultMessagingTimeout = 6.0;

  private:
    struct Registration {
        std::int32_t pid;
        std::uint64_t id;
        std::string notification;
        bool operator<(const Registration &other) const {
            return std::tie(pid, id, notification) <
                   std::tie(other.pid, other.id, other.notification);
        }
    };
    struct Observer {
        std::int32_t pid = 0;
        AXObserverCallback callback;
        bool scheduled = false;
        std::map<Registration, void *> registrations;
    };
    struct DockItem {
        std::string subrole;
        std::optional<std::string> title;
        std::optional<Url> url;
    };

    // Checks trust, the script (waiting its latency) and the application; success to go on.
    // `result` is the script's other result ("" for none).
    AXError begin(const AXElement &element, std::string_view name, std::string &result);
    // The world's answer for an attribute the test did not set.
    std::variant<AXValue, AXError> modelAttribute(const AXElement &element, std::string_view name);
    AXError setModelAttribute(const AXElement &element, std::string_view name,
                              const AXValue &value);
    bool modelElementExists(const AXElement &element);
    std::vector<DockItem> dockItems() const;
    AXElement addItem(std::int32_t pid, const MenuItem &item);
    void log(const AXElement &element, std::string_view call, std::string_view name,
             std::string_view result);

    std::shared_ptr<Desktop> desktop_;
    Queues &queues_;
    mutable std::mutex mutex_;
    std::uint64_t nextID_ = 1;
    std::map<std::pair<std::int32_t, std::uint64_t>, std::map<std::string, AXValue>> elements_;
    std::map<std::pair<std::int32_t, std::uint64_t>, double> timeouts_;
    std::vector<AXElement> pressed_;
    std::vector<std::pair<AXElement, std::string>> actions_;
    std::uint64_t nextObserver_ = 1;
    std::map<std::uint64_t, Observer> observers_;
    std::function<std::optional<RawValue>()> dockDomain_;
    // Posted deliveries find the client gone through this.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace moorlane::platform::sim
