/*
 * Answers accessibility requests from two sources: elements registered here with a map of
 * attributes, and elements whose ids are computed from the desktop's world, such as windows, close
 * buttons and the dock's items. A request normally passes through begin(), which applies the
 * permission, the script, the timeouts and the existence check; registered attributes are then
 * tried before the model, and the outcome is logged. Changes to model windows go through the
 * desktop's editWindow(), and post() carries notifications to observers on the main loop. One
 * mutex guards the registered elements, timeouts, recorded actions and observers. It is released
 * before the script, the dock's source, the model or a callback runs, since several of these come
 * back to code that takes it.
 */
#include "platform/sim/SimulatedAXClient.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Semaphore.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moorlane::platform::sim {

namespace {

// %g keeps six significant digits and drops trailing zeros: 100.0 becomes "100" and 1234567
// becomes "1.23457e+06". The text is only for the log, so the lost digits affect no value.
std::string axNumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char *errorName(AXError error) {
    switch (error) {
    case AXError::success:
        return "ok";
    case AXError::failure:
        return "failure";
    case AXError::illegalArgument:
        return "illegalArgument";
    case AXError::invalidUIElement:
        return "invalidUIElement";
    case AXError::cannotComplete:
        return "cannotComplete";
    case AXError::attributeUnsupported:
        return "attributeUnsupported";
    case AXError::actionUnsupported:
        return "actionUnsupported";
    case AXError::noValue:
        return "noValue";
    case AXError::apiDisabled:
        return "apiDisabled";
    case AXError::notificationAlreadyRegistered:
        return "notificationAlreadyRegistered";
    }
    return "failure";
}

std::string describe(const AXElement &element) {
    return std::to_string(element.pid) + ":" + std::to_string(element.id);
}

// The text of a value for the log: a point reads "10,20.5" and a size "800x600". Kinds without a
// branch here, such as a number or a list of elements, read "?".
std::string describe(const AXValue &value) {
    if (const bool *flag = std::get_if<bool>(&value)) {
        return *flag ? "true" : "false";
    }
    if (const Point *point = std::get_if<Point>(&value)) {
        return axNumberText(point->x) + "," + axNumberText(point->y);
    }
    if (const Size *size = std::get_if<Size>(&value)) {
        return axNumberText(size->width) + "x" + axNumberText(size->height);
    }
    if (const std::string *text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const AXElement *element = std::get_if<AXElement>(&value)) {
        return describe(*element);
    }
    return "?";
}

// Elements of the world's model: windows and their close buttons by window number, the system
// dock's item list and its items by place. The test's own elements count up from 1.
constexpr std::uint64_t axWindowBase = std::uint64_t{1} << 40;
constexpr std::uint64_t axCloseButtonBase = std::uint64_t{2} << 40;
constexpr std::uint64_t axDockListID = std::uint64_t{3} << 40;
// The exclusive end of the dock's ids: its items take the places after axDockListID and must stay
// below this.
constexpr std::uint64_t axModelEnd = std::uint64_t{4} << 40;

bool axIsWindowID(std::uint64_t id) { return id >= axWindowBase && id < axCloseButtonBase; }
bool axIsCloseButtonID(std::uint64_t id) { return id >= axCloseButtonBase && id < axDockListID; }
// Both bases are multiples of 2^40, so one mask recovers the number from either kind of id: (1 <<
// 40) + 42 and (2 << 40) + 42 both give 42.
std::uint32_t axWindowNumber(std::uint64_t id) {
    return static_cast<std::uint32_t>(id & (axWindowBase - 1));
}

// A dock whose pid is 0 counts as having no process, so an element with pid 0 is not taken for one
// of its own.
bool axIsDockProcess(const Desktop &desktop, std::int32_t pid) {
    const auto world = desktop.world();
    return world->systemDock && world->systemDock->pid != 0 && world->systemDock->pid == pid;
}

// Both number and pid must match, so a handle that pairs a window's number with another
// application's pid finds nothing. The pointer reaches into the given world: the caller must hold
// that world for as long as it uses the result.
const SimulatedWindow *axWindowOf(const DesktopWorld &world, std::int32_t pid,
                                  std::uint32_t number) {
    for (const SimulatedWindow &window : world.windows) {
        if (window.number == number && window.pid == pid) {
            return &window;
        }
    }
    return nullptr;
}

} // namespace

SimulatedAXClient::SimulatedAXClient(std::shared_ptr<Desktop> desktop, Queues &queues)
    : desktop_(std::move(desktop)), queues_(queues) {}

void SimulatedAXClient::log(const AXElement &element, std::string_view call, std::string_view name,
                            std::string_view result) {
    std::vector<std::string> arguments{describe(element)};
    // A call without a name, such as processIdentifier, logs the element as its only argument.
    if (!name.empty()) {
        arguments.emplace_back(name);
    }
    desktop_->log().record({"ax", std::string(call), std::move(arguments), std::string(result)});
}

// The common gate of the requests. Permission comes first, so a call without it consults no script
// rule and advances no rule's count. Scripted failures come before the existence check, so a
// refusal is reported even for an element that is gone. On success `result` holds the rule's text,
// or nothing, for the caller to interpret.
AXError SimulatedAXClient::begin(const AXElement &element, std::string_view name,
                                 std::string &result) {
    result.clear();
    if (!desktop_->world()->accessibilityTrusted) {
        return AXError::apiDisabled;
    }
    // A hang waits inside consult until its gate opens.
    const ScriptEffect effect = desktop_->script().consult("ax", name, element.pid);
    double timeout = defaultMessagingTimeout;
    {
        std::lock_guard lock(mutex_);
        // The narrowest timeout wins: the element's own, then its application's (id 0), then the
        // system-wide element's, then the default. An element with no entry of its own therefore
        // follows later changes to its application's.
        if (auto own = timeouts_.find({element.pid, element.id}); own != timeouts_.end()) {
            timeout = own->second;
        } else if (auto app = timeouts_.find({element.pid, 0}); app != timeouts_.end()) {
            timeout = app->second;
        } else if (auto all = timeouts_.find({axSystemWidePID, 0}); all != timeouts_.end()) {
            timeout = all->second;
        }
    }
    // With a timeout of 2, a latency of 5 waits 2 seconds and ends in cannotComplete, while a
    // latency of 1.5 waits 1.5 and goes on. A latency equal to the timeout is still answered.
    // Without a clock nothing waits, but the same outcome is reported.
    const bool timesOut = effect.latency > timeout;
    const double wait = timesOut ? timeout : effect.latency;
    if (wait > 0) {
        // Nobody signals it: the wait is the application's answer time, on the virtual clock.
        const Clock *clock = desktop_->clock();
        if (clock != nullptr) {
            queues_.semaphore()->wait(clock->monotonic() + wait);
        }
    }
    if (timesOut) {
        return AXError::cannotComplete;
    }
    if (effect.refuse) {
        return AXError::failure;
    }
    // This text becomes an error for whatever call the rule matched. Other texts are handed back,
    // and only some callers act on them: copyAttribute on "wrongKind", addNotification on
    // "alreadyRegistered".
    if (effect.result == "noValue") {
        return AXError::noValue;
    }
    result = effect.result.value_or("");
    // The system-wide element belongs to no running application, so it is settled before the
    // search for its pid. Only id 0 is valid under that pid.
    if (element.pid == axSystemWidePID) {
        return element.id == 0 ? AXError::success : AXError::invalidUIElement;
    }
    const auto &apps = desktop_->world()->allApplications();
    const bool runs = std::any_of(apps.begin(), apps.end(), [&](const auto &application) {
        return application.pid == element.pid;
    });
    if (!runs) {
        return AXError::invalidUIElement;
    }
    {
        // The lock ends with this block because modelElementExists() can reach dockItems(), which
        // takes the same mutex.
        std::lock_guard lock(mutex_);
        if (element.id == 0 || elements_.contains({element.pid, element.id})) {
            return AXError::success;
        }
    }
    return modelElementExists(element) ? AXError::success : AXError::invalidUIElement;
}

// Id 0 stands for the application itself. Nothing is checked here: a pid that does not run yields
// a handle too, and the first request on it reports invalidUIElement.
AXElement SimulatedAXClient::application(std::int32_t pid) { return AXElement{pid, 0}; }

// A registered attribute hides the model's attribute of the same name, and names that are not
// registered fall through to the model. One attribute of a simulated window can thus be replaced
// while its others still follow the desktop.
std::variant<AXValue, AXError> SimulatedAXClient::copyAttribute(const AXElement &element,
                                                                std::string_view name) {
    std::string result;
    AXError error = begin(element, name, result);
    AXValue value;
    if (error == AXError::success) {
        std::optional<AXValue> own;
        {
            // The value is copied out so that the lock is free again when modelAttribute() runs,
            // which may take it through dockItems().
            std::lock_guard lock(mutex_);
            const auto found = elements_.find({element.pid, element.id});
            if (found != elements_.end()) {
                if (const auto attribute = found->second.find(std::string(name));
                    attribute != found->second.end()) {
                    own = attribute->second;
                }
            }
        }
        auto read = own ? std::variant<AXValue, AXError>(*own) : modelAttribute(element, name);
        if (const AXError *failed = std::get_if<AXError>(&read)) {
            // The kind is swapped only after a successful read, so an attribute that is missing or
            // has no value still reports its own error.
            error = *failed;
        } else if (result == "wrongKind") {
            // A kind no reader of these attributes expects.
            if (std::holds_alternative<double>(std::get<AXValue>(read))) {
                value = std::string("?");
            } else {
                value = 0.5;
            }
        } else {
            value = std::get<AXValue>(std::move(read));
        }
    }
    log(element, "copyAttribute", name, errorName(error));
    if (error != AXError::success) {
        return error;
    }
    return value;
}

// Any element that passes begin() accepts AXPress and AXRaise; AXShowExpose is accepted only on an
// item of the dock, not on the list that holds the items. Accepted actions are recorded first, and
// then two of them change the world: raising a model window and pressing a model close button.
AXError SimulatedAXClient::performAction(const AXElement &element, std::string_view action) {
    std::string result;
    AXError error = begin(element, action, result);
    const bool dockItem = element.id > axDockListID && axIsDockProcess(*desktop_, element.pid);
    if (error == AXError::success) {
        if (action == "AXPress" || action == "AXRaise") {
            std::lock_guard lock(mutex_);
            // Raised elements are kept here as well as pressed ones, so pressed() returns both in
            // the order they were accepted.
            pressed_.push_back(element);
        } else if (!(dockItem && action == "AXShowExpose")) {
            error = AXError::actionUnsupported;
        }
    }
    if (error == AXError::success) {
        {
            std::lock_guard lock(mutex_);
            actions_.emplace_back(element, std::string(action));
        }
        // Actions on a registered element are recorded but leave the desktop as it is, even when
        // its id lies in the model's ranges. The lambda runs at once and gives up the lock before
        // editWindow() and post(), the latter of which takes it again.
        const bool ownElement = [&] {
            std::lock_guard lock(mutex_);
            return elements_.contains({element.pid, element.id});
        }();
        if (!ownElement && action == "AXRaise" && axIsWindowID(element.id)) {
            desktop_->editWindow(
                axWindowNumber(element.id), [](DesktopWorld &world, std::size_t at) {
                    // In front of every window of its level, and its application's main and
                    // focused window, as a window server makes the window it raises.
                    SimulatedWindow window = world.windows[at];
                    for (SimulatedWindow &other : world.windows) {
                        if (other.pid == window.pid) {
                            other.main = false;
                            other.focused = false;
                        }
                    }
                    window.main = true;
                    window.focused = true;
                    // The window was copied before this erase, which invalidates references into
                    // the list. The list runs from the highest layer down, so the first window of
                    // the same or a lower layer marks the new place. Raising the last of layers
                    // 25, 0, 0 leaves 25, 0, and the copy goes in at index 1, behind the 25 and
                    // ahead of the other 0.
                    world.windows.erase(world.windows.begin() + static_cast<std::ptrdiff_t>(at));
                    const auto front = std::find_if(
                        world.windows.begin(), world.windows.end(),
                        [&](const SimulatedWindow &other) { return other.layer <= window.layer; });
                    world.windows.insert(front, window);
                });
        } else if (!ownElement && action == "AXPress" && axIsCloseButtonID(element.id)) {
            const std::uint32_t number = axWindowNumber(element.id);
            desktop_->editWindow(number, [](DesktopWorld &world, std::size_t at) {
                world.windows.erase(world.windows.begin() + static_cast<std::ptrdiff_t>(at));
            });
            // The notification names the window, not the button that was pressed. It is posted
            // after the erase, so an observer that reads the desktop in its callback finds the
            // window already gone.
            post(windowElement(element.pid, number), "AXUIElementDestroyed");
        }
    }
    log(element, "performAction", action, errorName(error));
    return error;
}

// Registered attributes are written here and the rest go to the model. An unregistered name on a
// registered element is unsupported, except on the application element: that one falls through, so
// AXFrontmost can still be set after setMenuBar() or setWindows() has registered other attributes
// on it.
AXError SimulatedAXClient::setAttribute(const AXElement &element, std::string_view name,
                                        const AXValue &value) {
    std::string result;
    AXError error = begin(element, name, result);
    if (error == AXError::success) {
        bool handled = false;
        {
            std::lock_guard lock(mutex_);
            const auto found = elements_.find({element.pid, element.id});
            if (found != elements_.end()) {
                const auto attribute = found->second.find(std::string(name));
                if (attribute != found->second.end()) {
                    handled = true;
                    // The stored value fixes the kind: an attribute registered as a bool takes
                    // only a bool, and a text given for it leaves the old value in place.
                    if (attribute->second.index() != value.index()) {
                        error = AXError::illegalArgument;
                    } else {
                        attribute->second = value;
                    }
                } else if (element.id != 0) {
                    handled = true;
                    error = AXError::attributeUnsupported;
                }
            }
        }
        // Runs without the lock, because a change of AXMinimized reaches post(), which takes it.
        if (!handled) {
            error = setModelAttribute(element, name, value);
        }
    }
    std::vector<std::string> arguments{describe(element), std::string(name), describe(value)};
    desktop_->log().record({"ax", "setAttribute", std::move(arguments), errorName(error)});
    return error;
}

// The pid is already in the handle. The call goes through begin() all the same, so it hangs, times
// out or fails for a vanished element as the other requests do.
std::variant<std::int32_t, AXError> SimulatedAXClient::processIdentifier(const AXElement &element) {
    std::string result;
    const AXError error = begin(element, "processIdentifier", result);
    log(element, "processIdentifier", "", errorName(error));
    if (error != AXError::success) {
        return error;
    }
    return element.pid;
}

// A negative or non-finite time is rejected before begin(), so it uses up no scripted call. The
// request itself still runs under the old timeout, since the new one is stored only once it
// succeeds.
AXError SimulatedAXClient::setMessagingTimeout(const AXElement &element, double seconds) {
    AXError error = AXError::success;
    if (!std::isfinite(seconds) || seconds < 0) {
        error = AXError::illegalArgument;
    } else {
        std::string result;
        error = begin(element, "setMessagingTimeout", result);
    }
    if (error == AXError::success) {
        std::lock_guard lock(mutex_);
        // Zero removes the entry instead of storing a timeout of 0, so the lookup in begin() falls
        // back to the next wider one.
        if (seconds == 0) {
            timeouts_.erase({element.pid, element.id});
        } else {
            timeouts_[{element.pid, element.id}] = seconds;
        }
    }
    log(element, "setMessagingTimeout", std::to_string(seconds), errorName(error));
    return error;
}

// One counter serves all pids, so two added elements do not share an id even across applications.
AXElement SimulatedAXClient::addElement(std::int32_t pid,
                                        std::map<std::string, AXValue> attributes) {
    std::lock_guard lock(mutex_);
    const AXElement element{pid, nextID_++};
    elements_[{pid, element.id}] = std::move(attributes);
    return element;
}

// Creates the entry if the element has none, which makes the element a registered one. From then
// on begin() accepts it without asking the model, and raising or pressing it no longer changes the
// desktop.
void SimulatedAXClient::putAttribute(const AXElement &element, const std::string &name,
                                     AXValue value) {
    std::lock_guard lock(mutex_);
    elements_[{element.pid, element.id}][name] = std::move(value);
}

// Builds the tree from the leaves up, because a parent's attributes hold the handles of its
// children. For a first menu with two plain items, the items get ids 1 and 2, the menu that lists
// them 3, and the titled item 4. A missing shortcut leaves its attribute out, so that reading it
// gives attributeUnsupported.
AXElement SimulatedAXClient::addItem(std::int32_t pid, const MenuItem &item) {
    std::map<std::string, AXValue> attributes{{"AXTitle", item.title}, {"AXEnabled", item.enabled}};
    if (item.commandChar) {
        attributes["AXMenuItemCmdChar"] = *item.commandChar;
    }
    if (item.modifiers) {
        attributes["AXMenuItemCmdModifiers"] = *item.modifiers;
    }
    std::vector<AXElement> children;
    for (const MenuItem &child : item.children) {
        children.push_back(addItem(pid, child));
    }
    if (!children.empty()) {
        // The item's one child is its menu, which lists the items.
        const AXElement menu = addElement(pid, {{"AXChildren", std::move(children)}});
        attributes["AXChildren"] = std::vector<AXElement>{menu};
    } else {
        // An item without a submenu answers with an empty list, not with an error.
        attributes["AXChildren"] = std::vector<AXElement>{};
    }
    return addElement(pid, std::move(attributes));
}

// Returns the top-level items in the order given; the bar itself is reached through the
// application's AXMenuBar. A second call points that attribute at a new bar, while the elements of
// the earlier one stay registered and still answer.
std::vector<AXElement> SimulatedAXClient::setMenuBar(std::int32_t pid,
                                                     const std::vector<MenuItem> &menus) {
    std::vector<AXElement> items;
    for (const MenuItem &menu : menus) {
        items.push_back(addItem(pid, menu));
    }
    const AXElement bar = addElement(pid, {{"AXChildren", items}});
    putAttribute(AXElement{pid, 0}, "AXMenuBar", bar);
    return items;
}

// These windows exist only as registered elements: the desktop's world gains none. The stored
// AXWindows hides the list the model would give for this pid, while AXMainWindow and
// AXFocusedWindow still come from the world unless they are registered too.
std::vector<AXElement> SimulatedAXClient::setWindows(std::int32_t pid,
                                                     const std::vector<Window> &windows) {
    std::vector<AXElement> elements;
    for (const Window &window : windows) {
        elements.push_back(addElement(pid, {{"AXTitle", window.title},
                                            {"AXMinimized", window.minimized},
                                            {"AXRole", window.role},
                                            {"AXSubrole", window.subrole}}));
    }
    putAttribute(AXElement{pid, 0}, "AXWindows", elements);
    return elements;
}

std::vector<AXElement> SimulatedAXClient::pressed() const {
    std::lock_guard lock(mutex_);
    return pressed_;
}

} // namespace moorlane::platform::sim

namespace moorlane::platform::sim {

// Only computes the handle. Whether the desktop has such a window is checked at each request, so a
// handle kept past the window's end turns invalid by itself.
AXElement SimulatedAXClient::windowElement(std::int32_t pid, std::uint32_t number) {
    return AXElement{pid, axWindowBase + number};
}

std::vector<std::pair<AXElement, std::string>> SimulatedAXClient::actions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

// An empty function brings back the preferences held in the desktop's world. A given one is called
// anew at each dockItems(), on whichever thread asks.
void SimulatedAXClient::setSystemDockDomain(std::function<std::optional<RawValue>()> domain) {
    std::lock_guard lock(mutex_);
    dockDomain_ = std::move(domain);
}

// Reads the dock's items afresh on each call, so ids based on their places follow the current
// preferences. When a source is set and it returns nothing, there are no items: the world's
// preferences are not tried in its stead.
std::vector<SimulatedAXClient::DockItem> SimulatedAXClient::dockItems() const {
    std::function<std::optional<RawValue>()> source;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the source is called without the lock held and may itself use this
        // client.
        source = dockDomain_;
    }
    std::optional<RawValue> domain;
    if (source) {
        domain = source();
    } else if (const auto world = desktop_->world(); world->systemDock) {
        domain = world->systemDock->preferences;
    }
    std::vector<DockItem> items;
    if (!domain) {
        return items;
    }
    // A list that is absent or is not an array adds nothing. An entry without a label or an
    // address still adds an item with those fields empty, because dropping it would shift the
    // places, and so the ids, of the items after it.
    const auto add = [&](const char *list, const char *subrole) {
        const RawValue *entries = domain->find(list);
        if (entries == nullptr || entries->array() == nullptr) {
            return;
        }
        for (const RawValue &entry : *entries->array()) {
            DockItem item{subrole, std::nullopt, std::nullopt};
            if (const RawValue *tile = entry.find("tile-data")) {
                if (const RawValue *label = tile->find("file-label"); label && label->string()) {
                    item.title = *label->string();
                }
                if (const RawValue *file = tile->find("file-data")) {
                    if (const RawValue *url = file->find("_CFURLString"); url && url->string()) {
                        item.url = Url::parse(*url->string());
                    }
                }
            }
            items.push_back(std::move(item));
        }
    };
    // This order fixes the ids. With three applications and two others, the applications are
    // axDockListID + 1 to + 3 and the others + 4 and + 5.
    add("persistent-apps", "AXApplicationDockItem");
    add("persistent-others", "AXFolderDockItem");
    return items;
}

bool SimulatedAXClient::modelElementExists(const AXElement &element) {
    const auto world = desktop_->world();
    if (axIsWindowID(element.id)) {
        return axWindowOf(*world, element.pid, axWindowNumber(element.id)) != nullptr;
    }
    if (axIsCloseButtonID(element.id)) {
        const SimulatedWindow *window = axWindowOf(*world, element.pid, axWindowNumber(element.id));
        // A window without a close button has no such element, so a request on the computed id
        // gives invalidUIElement.
        return window != nullptr && window->closeButton;
    }
    if (element.id >= axDockListID && element.id < axModelEnd &&
        axIsDockProcess(*desktop_, element.pid)) {
        // The offset is the item's place counted from 1: with five items, axDockListID + 5 exists
        // and + 6 does not.
        return element.id == axDockListID || element.id - axDockListID <= dockItems().size();
    }
    return false;
}

// The branches go from the system-wide element to the application, its windows and close buttons,
// and the dock. A known attribute that is empty gives noValue and an unknown name
// attributeUnsupported, two answers a caller can tell apart. Must be called without the mutex
// held, as dockItems() takes it.
std::variant<AXValue, AXError> SimulatedAXClient::modelAttribute(const AXElement &element,
                                                                 std::string_view name) {
    const auto world = desktop_->world();
    const auto text =
        [](const std::optional<std::string> &value) -> std::variant<AXValue, AXError> {
        if (!value) {
            return AXError::noValue;
        }
        return AXValue(*value);
    };
    if (element.pid == axSystemWidePID) {
        if (name == "AXFocusedApplication" && world->input.activeApplication) {
            return AXValue(application(*world->input.activeApplication));
        }
        return AXError::attributeUnsupported;
    }
    const bool dock = axIsDockProcess(*desktop_, element.pid);
    if (element.id == 0) {
        if (dock && name == "AXChildren") {
            return AXValue(std::vector<AXElement>{{element.pid, axDockListID}});
        }
        if (name == "AXFrontmost") {
            return AXValue(world->input.activeApplication == element.pid);
        }
        // One pass collects the handles in the world's order, the one that raising a window
        // changes. If several windows of the application are flagged main or focused, the first in
        // that order is reported.
        std::vector<AXElement> windows;
        std::optional<AXElement> mainWindow;
        std::optional<AXElement> focusedWindow;
        for (const SimulatedWindow &window : world->windows) {
            if (window.pid != element.pid) {
                continue;
            }
            const AXElement handle = windowElement(window.pid, window.number);
            windows.push_back(handle);
            if (window.main && !mainWindow) {
                mainWindow = handle;
            }
            if (window.focused && !focusedWindow) {
                focusedWindow = handle;
            }
        }
        if (name == "AXWindows") {
            return AXValue(std::move(windows));
        }
        if (name == "AXMainWindow" || name == "AXFocusedWindow") {
            const auto &found = name == "AXMainWindow" ? mainWindow : focusedWindow;
            if (!found) {
                return AXError::noValue;
            }
            return AXValue(*found);
        }
        return AXError::attributeUnsupported;
    }
    if (axIsWindowID(element.id) || axIsCloseButtonID(element.id)) {
        const SimulatedWindow *window = axWindowOf(*world, element.pid, axWindowNumber(element.id));
        if (window == nullptr) {
            return AXError::invalidUIElement;
        }
        if (axIsCloseButtonID(element.id)) {
            if (name == "AXRole") {
                return AXValue(std::string("AXButton"));
            }
            if (name == "AXSubrole") {
                return AXValue(std::string("AXCloseButton"));
            }
            return AXError::attributeUnsupported;
        }
        if (name == "AXRole") {
            return text(window->role);
        }
        if (name == "AXSubrole") {
            return text(window->subrole);
        }
        if (name == "AXTitle") {
            return text(window->title);
        }
        if (name == "AXMinimized") {
            return AXValue(window->minimized);
        }
        if (name == "AXMain") {
            return AXValue(window->main);
        }
        if (name == "AXFocused") {
            return AXValue(window->focused);
        }
        if (name == "AXFullScreen") {
            return AXValue(window->fullScreen);
        }
        if (name == "AXPosition") {
            return AXValue(window->bounds.origin);
        }
        if (name == "AXSize") {
            return AXValue(window->bounds.size);
        }
        if (name == "AXCloseButton") {
            if (!window->closeButton) {
                return AXError::noValue;
            }
            // The button's id carries its window's number: window 42 has the button (2 << 40) +
            // 42.
            return AXValue(AXElement{element.pid, axCloseButtonBase + window->number});
        }
        return AXError::attributeUnsupported;
    }
    if (dock && element.id == axDockListID) {
        if (name == "AXRole") {
            return AXValue(std::string("AXList"));
        }
        if (name == "AXChildren") {
            std::vector<AXElement> children;
            const std::size_t count = dockItems().size();
            for (std::size_t index = 0; index < count; ++index) {
                children.push_back({element.pid, axDockListID + 1 + index});
            }
            return AXValue(std::move(children));
        }
        return AXError::attributeUnsupported;
    }
    if (dock && element.id > axDockListID && element.id < axModelEnd) {
        const auto items = dockItems();
        // Undoes the numbering of AXChildren: axDockListID + 3 gives index 2. A handle names a
        // place, not an item, so after the preferences change it may stand for another item, or
        // for none when the list has become shorter.
        const std::size_t index = element.id - axDockListID - 1;
        if (index >= items.size()) {
            return AXError::invalidUIElement;
        }
        const DockItem &item = items[index];
        if (name == "AXRole") {
            return AXValue(std::string("AXDockItem"));
        }
        if (name == "AXSubrole") {
            return AXValue(item.subrole);
        }
        if (name == "AXTitle") {
            return text(item.title);
        }
        if (name == "AXURL") {
            if (!item.url) {
                return AXError::noValue;
            }
            return AXValue(*item.url);
        }
        if (name == "AXStatusLabel") {
            if (!item.url || !item.url->isFileURL()) {
                return AXError::noValue;
            }
            const auto &labels = world->systemDock->statusLabels;
            std::string path = item.url->filePath();
            // The labels are looked up by path without a trailing slash, while a folder's address
            // may end in one: "/Applications/Example.app/" is looked up as
            // "/Applications/Example.app". The size check keeps the root "/" from becoming empty.
            if (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            const auto label = labels.find(path);
            if (label == labels.end()) {
                return AXError::noValue;
            }
            return AXValue(label->second);
        }
        return AXError::attributeUnsupported;
    }
    return AXError::attributeUnsupported;
}

// Checks the name and the kind of the value first and only prepares the edit; a single
// editWindow() at the end applies it. A rejected value therefore leaves the window untouched and
// posts nothing. The caller has already run begin(), which matched the window's number with its
// pid.
AXError SimulatedAXClient::setModelAttribute(const AXElement &element, std::string_view name,
                                             const AXValue &value) {
    if (element.pid == axSystemWidePID) {
        return AXError::attributeUnsupported;
    }
    if (element.id == 0) {
        if (name != "AXFrontmost") {
            return AXError::attributeUnsupported;
        }
        const bool *front = std::get_if<bool>(&value);
        if (front == nullptr) {
            return AXError::illegalArgument;
        }
        // Asking for false succeeds without any effect, and so does asking for true on a desktop
        // without a loop.
        if (*front && desktop_->loop() != nullptr) {
            // The application comes forward when it handles the request, on a later turn.
            std::weak_ptr<Desktop> desktop = desktop_;
            const std::int32_t pid = element.pid;
            // The task holds the desktop weakly: it does not prolong its life, and does nothing if
            // the desktop is gone by then.
            desktop_->loop()->post([desktop, pid] {
                if (auto live = desktop.lock()) {
                    live->activate(pid);
                }
            });
        }
        return AXError::success;
    }
    if (!axIsWindowID(element.id)) {
        return AXError::attributeUnsupported;
    }
    const std::uint32_t number = axWindowNumber(element.id);
    const bool *flag = std::get_if<bool>(&value);
    const Point *point = std::get_if<Point>(&value);
    const Size *size = std::get_if<Size>(&value);
    std::function<void(DesktopWorld &, std::size_t)> edit;
    std::optional<std::string> notification;
    if (name == "AXMinimized" || name == "AXMain" || name == "AXFocused") {
        if (flag == nullptr) {
            return AXError::illegalArgument;
        }
        const bool on = *flag;
        if (name == "AXMinimized") {
            const auto world = desktop_->world();
            const SimulatedWindow *window = axWindowOf(*world, element.pid, number);
            // Compared before the edit, while the old state can still be seen. Only a real change
            // is announced: minimizing a window twice posts one notification.
            if (window != nullptr && window->minimized != on) {
                notification = on ? "AXWindowMiniaturized" : "AXWindowDeminiaturized";
            }
            edit = [on](DesktopWorld &world, std::size_t at) { world.windows[at].minimized = on; };
        } else {
            const bool main = name == "AXMain";
            edit = [on, main](DesktopWorld &world, std::size_t at) {
                // One main and one focused window per application.
                for (SimulatedWindow &other : world.windows) {
                    // Only switching on clears the flag across the application, the target
                    // included, which then gets it back below. Switching off touches the target
                    // alone and may leave the application without a main or focused window.
                    if (on && other.pid == world.windows[at].pid) {
                        (main ? other.main : other.focused) = false;
                    }
                }
                (main ? world.windows[at].main : world.windows[at].focused) = on;
            };
        }
    } else if (name == "AXFullScreen") {
        if (flag == nullptr) {
            return AXError::illegalArgument;
        }
        const bool on = *flag;
        edit = [on](DesktopWorld &world, std::size_t at) {
            SimulatedWindow &window = world.windows[at];
            // A repeated request must stop here: entering full screen again would save the
            // display's frame as windowedBounds and lose the size to return to.
            if (window.fullScreen == on) {
                return;
            }
            // Looked up before the bounds change, so the window fills the display it is on now.
            const SimulatedDisplay *display = world.displayOf(window.bounds);
            if (on) {
                window.windowedBounds = window.bounds;
                if (display != nullptr) {
                    window.bounds = display->frame;
                }
            } else if (window.windowedBounds) {
                // The exchange empties the saved bounds as it restores them, so that an old size
                // cannot be used for a later exit.
                window.bounds = *std::exchange(window.windowedBounds, std::nullopt);
            } else if (display != nullptr) {
                // A window that was full screen from the start has no saved bounds and takes the
                // visible frame of its display.
                window.bounds = world.visibleFrame(*display);
            }
            window.fullScreen = on;
            window.onScreen = true;
            // A window whose space is 0 keeps it. Any other moves to the space its display shows,
            // both on entering and on leaving full screen.
            if (display != nullptr && window.space != 0) {
                window.space = world.spaceShown(*display);
            }
        };
    } else if (name == "AXPosition") {
        if (point == nullptr || !std::isfinite(point->x) || !std::isfinite(point->y)) {
            return AXError::illegalArgument;
        }
        const Point origin = *point;
        edit = [origin](DesktopWorld &world, std::size_t at) {
            world.windows[at].bounds.origin = origin;
        };
    } else if (name == "AXSize") {
        // The negated comparisons also reject NaN, for which every comparison with >= is false. A
        // size of zero is accepted.
        if (size == nullptr || !(size->width >= 0) || !(size->height >= 0) ||
            !std::isfinite(size->width) || !std::isfinite(size->height)) {
            return AXError::illegalArgument;
        }
        const Size extent = *size;
        edit = [extent](DesktopWorld &world, std::size_t at) {
            world.windows[at].bounds.size = extent;
        };
    } else {
        return AXError::attributeUnsupported;
    }
    // The window may have closed since begin() found it; the edit then finds no such number and
    // the notification is not posted.
    if (!desktop_->editWindow(number, edit)) {
        return AXError::invalidUIElement;
    }
    if (notification) {
        post(element, *notification);
    }
    return AXError::success;
}

// Without a callback the request fails before begin(), so no script rule counts it. A new observer
// is not yet scheduled and hears nothing until scheduleObserver() is called.
std::variant<AXObserver, AXError> SimulatedAXClient::observe(std::int32_t pid,
                                                             AXObserverCallback callback) {
    std::string result;
    AXError error =
        callback ? begin(application(pid), "observe", result) : AXError::illegalArgument;
    AXObserver observer{pid, 0};
    if (error == AXError::success) {
        std::lock_guard lock(mutex_);
        observer.id = nextObserver_++;
        observers_[observer.id] = Observer{pid, std::move(callback), false, {}};
    }
    log(application(pid), "observe", "", errorName(error));
    if (error != AXError::success) {
        return error;
    }
    return observer;
}

// The observer is checked before begin(), so an unknown one, or one made for another pid, uses up
// no scripted call. The context is only stored and handed back to the callback: it must stay valid
// for as long as the callback may use it.
AXError SimulatedAXClient::addNotification(const AXObserver &observer, const AXElement &element,
                                           std::string_view notification, void *context) {
    AXError error = AXError::success;
    {
        std::lock_guard lock(mutex_);
        const auto found = observers_.find(observer.id);
        if (found == observers_.end() || found->second.pid != element.pid) {
            error = AXError::illegalArgument;
        }
    }
    std::string result;
    if (error == AXError::success) {
        error = begin(element, notification, result);
    }
    if (error == AXError::success && result == "alreadyRegistered") {
        error = AXError::notificationAlreadyRegistered;
    }
    if (error == AXError::success) {
        std::lock_guard lock(mutex_);
        // Looked up a second time because begin() ran without the lock and may have waited, during
        // which the observer could have been removed.
        const auto found = observers_.find(observer.id);
        if (found == observers_.end()) {
            error = AXError::illegalArgument;
        } else {
            // Emplacing does not overwrite: a second registration of the same element and
            // notification reports notificationAlreadyRegistered, and the first context stays.
            const auto added = found->second.registrations.emplace(
                Registration{element.pid, element.id, std::string(notification)}, context);
            if (!added.second) {
                error = AXError::notificationAlreadyRegistered;
            }
        }
    }
    log(element, "addNotification", notification, errorName(error));
    return error;
}

// Registrations may be added before or after this call, but post() passes over an observer until
// it has been made. An unknown observer is ignored.
void SimulatedAXClient::scheduleObserver(const AXObserver &observer) {
    std::lock_guard lock(mutex_);
    if (const auto found = observers_.find(observer.id); found != observers_.end()) {
        found->second.scheduled = true;
    }
}

// Takes the observer's registrations with it. Deliveries already queued on the loop look the
// observer up again and find nothing, so its callback is not started after this unless it had
// already been fetched.
void SimulatedAXClient::removeObserver(const AXObserver &observer) {
    std::lock_guard lock(mutex_);
    observers_.erase(observer.id);
}

// Picks the hearers under the lock and gives each its own task on the loop, so callbacks run on a
// later turn and not inside the request that caused them. A desktop without a loop delivers
// nothing.
void SimulatedAXClient::post(const AXElement &element, const std::string &notification) {
    MainLoop *loop = desktop_->loop();
    if (loop == nullptr) {
        return;
    }
    // Heard only where registered: a window's end and its new title.
    const bool ownOnly = notification == "AXUIElementDestroyed" || notification == "AXTitleChanged";
    std::vector<std::pair<std::uint64_t, void *>> hearers;
    {
        std::lock_guard lock(mutex_);
        for (const auto &entry : observers_) {
            const Observer &observer = entry.second;
            if (!observer.scheduled || observer.pid != element.pid) {
                continue;
            }
            auto found =
                observer.registrations.find(Registration{element.pid, element.id, notification});
            // A registration on the application element hears the notification for all its
            // elements, unless it is one of the two above. The element's own registration is tried
            // first, so an observer with both is called once, with that one's context.
            if (found == observer.registrations.end() && !ownOnly) {
                found = observer.registrations.find(Registration{element.pid, 0, notification});
            }
            if (found != observer.registrations.end()) {
                hearers.emplace_back(entry.first, found->second);
            }
        }
    }
    for (const auto &hearer : hearers) {
        // The token expires with the client, so a task that is still queued then returns before it
        // touches any member.
        const std::weak_ptr<int> alive = alive_;
        const std::uint64_t id = hearer.first;
        void *context = hearer.second;
        loop->post([this, alive, id, context, element, notification] {
            if (alive.expired()) {
                return;
            }
            AXObserverCallback callback;
            std::int32_t pid = 0;
            {
                std::lock_guard lock(mutex_);
                const auto found = observers_.find(id);
                if (found == observers_.end() || !found->second.scheduled) {
                    return;
                }
                // Copied out so that the callback runs without the lock and may call this client,
                // even to remove its own observer.
                callback = found->second.callback;
                pid = found->second.pid;
            }
            callback(AXObserver{pid, id}, element, notification, context);
        });
    }
}

} // namespace moorlane::platform::sim
