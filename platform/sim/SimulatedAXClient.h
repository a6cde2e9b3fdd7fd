// Other applications' Accessibility on the simulated desktop: the test gives each application
// its elements (a menu bar with menus and items, windows), and every call is checked against
// the desktop's trust and running applications, shaped by the script and logged under "ax".
//
//     sim::SimulatedAXClient ax(desktop, time.queues());
//     ax.setMenuBar(42, {{.title = "File", .children = {{.title = "New", .commandChar = "N",
//                                                         .modifiers = 0}}}});
//     desktop->script().add({.seam = "ax", .name = "AXChildren", .pid = 42, .latency = 0.05});
//
// Without Accessibility trust every call answers apiDisabled; a call for an application that
// does not run (or quit meanwhile) answers invalidUIElement. A scripted latency is waited on
// the virtual clock; a latency beyond the application's messaging time-out costs exactly the
// time-out and answers cannotComplete. A refused call answers failure; a script result of
// "noValue" answers noValue and "wrongKind" a value of an unexpected kind. A call held at a
// gate waits until it opens, whatever the time-out: the application hangs. Each call is logged
// with its element, its name and its result (the error's name, or "ok"). Safe on any thread.
#pragma once

#include "platform/desktop/AXClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    };

    // Both must outlive the client.
    SimulatedAXClient(std::shared_ptr<Desktop> desktop, Queues &queues);

    AXElement application(std::int32_t pid) override;
    std::variant<AXValue, AXError> copyAttribute(const AXElement &element,
                                                 std::string_view name) override;
    AXError performAction(const AXElement &element, std::string_view action) override;
    AXError setMessagingTimeout(const AXElement &element, double seconds) override;

    // ---- The test's world ----
    // A new element of the application with these attributes.
    AXElement addElement(std::int32_t pid, std::map<std::string, AXValue> attributes = {});
    // Sets or replaces one attribute of an element (any value, malformed ones included).
    void setAttribute(const AXElement &element, const std::string &name, AXValue value);
    // The application's menu bar: "AXMenuBar" of the application lists one bar item per menu;
    // a bar item's "AXChildren" is its menu, whose "AXChildren" are the items; an item with
    // children holds its submenu the same way. The bar's items in order.
    std::vector<AXElement> setMenuBar(std::int32_t pid, const std::vector<MenuItem> &menus);
    // The application's "AXWindows", front first.
    std::vector<AXElement> setWindows(std::int32_t pid, const std::vector<Window> &windows);
    // The elements pressed so far, in order.
    std::vector<AXElement> pressed() const;

    // A call with no time-out set waits this long at most, as the system's default.
    static constexpr double defaultMessagingTimeout = 6.0;

  private:
    // Checks trust, the script (waiting its latency) and the application; success to go on.
    AXError begin(const AXElement &element, std::string_view name, bool &wrongKind);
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
};

} // namespace moorlane::platform::sim
