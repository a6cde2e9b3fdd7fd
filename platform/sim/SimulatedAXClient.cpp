#include "platform/sim/SimulatedAXClient.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Semaphore.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cmath>

namespace moorlane::platform::sim {

namespace {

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

} // namespace

SimulatedAXClient::SimulatedAXClient(std::shared_ptr<Desktop> desktop, Queues &queues)
    : desktop_(std::move(desktop)), queues_(queues) {}

void SimulatedAXClient::log(const AXElement &element, std::string_view call, std::string_view name,
                            std::string_view result) {
    std::vector<std::string> arguments{describe(element)};
    if (!name.empty()) {
        arguments.emplace_back(name);
    }
    desktop_->log().record({"ax", std::string(call), std::move(arguments), std::string(result)});
}

AXError SimulatedAXClient::begin(const AXElement &element, std::string_view name, bool &wrongKind) {
    wrongKind = false;
    if (!desktop_->world()->accessibilityTrusted) {
        return AXError::apiDisabled;
    }
    // A hang waits inside consult until its gate opens.
    const ScriptEffect effect = desktop_->script().consult("ax", name, element.pid);
    double timeout = defaultMessagingTimeout;
    {
        std::lock_guard lock(mutex_);
        if (auto own = timeouts_.find({element.pid, element.id}); own != timeouts_.end()) {
            timeout = own->second;
        } else if (auto app = timeouts_.find({element.pid, 0}); app != timeouts_.end()) {
            timeout = app->second;
        }
    }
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
    if (effect.result == "noValue") {
        return AXError::noValue;
    }
    wrongKind = effect.result == "wrongKind";
    const auto &apps = desktop_->world()->allApplications();
    const bool runs = std::any_of(apps.begin(), apps.end(), [&](const auto &application) {
        return application.pid == element.pid;
    });
    if (!runs) {
        return AXError::invalidUIElement;
    }
    std::lock_guard lock(mutex_);
    if (element.id != 0 && !elements_.contains({element.pid, element.id})) {
        return AXError::invalidUIElement;
    }
    return AXError::success;
}

AXElement SimulatedAXClient::application(std::int32_t pid) { return AXElement{pid, 0}; }

std::variant<AXValue, AXError> SimulatedAXClient::copyAttribute(const AXElement &element,
                                                                std::string_view name) {
    bool wrongKind = false;
    AXError error = begin(element, name, wrongKind);
    AXValue value;
    if (error == AXError::success) {
        std::lock_guard lock(mutex_);
        const auto &attributes = elements_[{element.pid, element.id}];
        const auto attribute = attributes.find(std::string(name));
        if (attribute == attributes.end()) {
            error = AXError::attributeUnsupported;
        } else if (wrongKind) {
            // A kind no reader of these attributes expects.
            if (std::holds_alternative<double>(attribute->second)) {
                value = std::string("?");
            } else {
                value = 0.5;
            }
        } else {
            value = attribute->second;
        }
    }
    log(element, "copyAttribute", name, errorName(error));
    if (error != AXError::success) {
        return error;
    }
    return value;
}

AXError SimulatedAXClient::performAction(const AXElement &element, std::string_view action) {
    bool wrongKind = false;
    AXError error = begin(element, action, wrongKind);
    if (error == AXError::success) {
        if (action == "AXPress" || action == "AXRaise") {
            std::lock_guard lock(mutex_);
            pressed_.push_back(element);
        } else {
            error = AXError::actionUnsupported;
        }
    }
    log(element, "performAction", action, errorName(error));
    return error;
}

AXError SimulatedAXClient::setMessagingTimeout(const AXElement &element, double seconds) {
    AXError error = AXError::success;
    if (!std::isfinite(seconds) || seconds < 0) {
        error = AXError::illegalArgument;
    } else {
        bool wrongKind = false;
        error = begin(element, "setMessagingTimeout", wrongKind);
    }
    if (error == AXError::success) {
        std::lock_guard lock(mutex_);
        if (seconds == 0) {
            timeouts_.erase({element.pid, element.id});
        } else {
            timeouts_[{element.pid, element.id}] = seconds;
        }
    }
    log(element, "setMessagingTimeout", std::to_string(seconds), errorName(error));
    return error;
}

AXElement SimulatedAXClient::addElement(std::int32_t pid,
                                        std::map<std::string, AXValue> attributes) {
    std::lock_guard lock(mutex_);
    const AXElement element{pid, nextID_++};
    elements_[{pid, element.id}] = std::move(attributes);
    return element;
}

void SimulatedAXClient::setAttribute(const AXElement &element, const std::string &name,
                                     AXValue value) {
    std::lock_guard lock(mutex_);
    elements_[{element.pid, element.id}][name] = std::move(value);
}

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
        attributes["AXChildren"] = std::vector<AXElement>{};
    }
    return addElement(pid, std::move(attributes));
}

std::vector<AXElement> SimulatedAXClient::setMenuBar(std::int32_t pid,
                                                     const std::vector<MenuItem> &menus) {
    std::vector<AXElement> items;
    for (const MenuItem &menu : menus) {
        items.push_back(addItem(pid, menu));
    }
    const AXElement bar = addElement(pid, {{"AXChildren", items}});
    setAttribute(AXElement{pid, 0}, "AXMenuBar", bar);
    return items;
}

std::vector<AXElement> SimulatedAXClient::setWindows(std::int32_t pid,
                                                     const std::vector<Window> &windows) {
    std::vector<AXElement> elements;
    for (const Window &window : windows) {
        elements.push_back(
            addElement(pid, {{"AXTitle", window.title}, {"AXMinimized", window.minimized}}));
    }
    setAttribute(AXElement{pid, 0}, "AXWindows", elements);
    return elements;
}

std::vector<AXElement> SimulatedAXClient::pressed() const {
    std::lock_guard lock(mutex_);
    return pressed_;
}

} // namespace moorlane::platform::sim
