#include "helperkit/WindowAccess.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "helperkit/WindowReadBudget.h"

#include <cmath>
#include <memory>

namespace moorlane {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;

// Actions on a button and the application's frontmost flag may not wait longer than this.
constexpr double actionTimeout = 0.25;

template <class T> std::optional<T> valueAs(const std::optional<AXValue> &value) {
    if (value) {
        if (const T *typed = std::get_if<T>(&*value)) {
            return *typed;
        }
    }
    return std::nullopt;
}

} // namespace

std::string WindowAccess::displayTitle(std::string_view title) {
    const std::string valid = unicode::repairUtf8(title);
    std::string spaced;
    spaced.reserve(valid.size());
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(valid, pos, scalar)) {
        const bool dropped = unicode::isWhiteSpace(scalar) && TextHygiene::isUnwanted(scalar);
        unicode::appendUtf8(spaced, dropped ? U' ' : scalar);
    }
    return TextHygiene::display(std::move(spaced));
}

namespace {

// Registers one notification on the element; true unless refused (already registered counts
// as registered).
AXError registerNotification(AXClient &ax, const platform::AXObserver &observer,
                             const AXElement &element, std::string_view name, void *context) {
    const AXError error = ax.addNotification(observer, element, name, context);
    return error == AXError::notificationAlreadyRegistered ? AXError::success : error;
}

// What an observation holds while it lasts; its end removes the observer.
struct Observation {
    AXClient &ax;
    platform::AXObserver observer;
    std::unique_ptr<WindowAccess::Signal> signal;
    Observation(AXClient &client, platform::AXObserver made,
                std::unique_ptr<WindowAccess::Signal> context)
        : ax(client), observer(made), signal(std::move(context)) {}
    Observation(const Observation &) = delete;
    Observation &operator=(const Observation &) = delete;
    ~Observation() { ax.removeObserver(observer); }
};

} // namespace

namespace WindowAccess {

std::optional<AXValue> read(AXClient &ax, const AXElement &element, std::string_view attribute,
                            double timeout) {
    if (ax.setMessagingTimeout(element, timeout) != AXError::success) {
        return std::nullopt;
    }
    auto value = ax.copyAttribute(element, attribute);
    if (AXValue *read = std::get_if<AXValue>(&value)) {
        return std::move(*read);
    }
    return std::nullopt;
}

bool perform(AXClient &ax, const AXElement &element, std::string_view action, double timeout) {
    return ax.setMessagingTimeout(element, timeout) == AXError::success &&
           ax.performAction(element, action) == AXError::success;
}

ActionPerformer performer(AXClient &ax) {
    return [&ax](const AXElement &element, std::string_view action, double timeout) {
        return perform(ax, element, action, timeout);
    };
}

AttributeReader reader(AXClient &ax) {
    return [&ax](const AXElement &element, std::string_view attribute, double timeout) {
        return read(ax, element, attribute, timeout);
    };
}

std::vector<WindowReading> readWindows(const AXElement &application, bool includeUntitled,
                                       const WindowReadBudget &budget, std::size_t maxWindows,
                                       const AttributeReader &read) {
    std::vector<WindowReading> readings;
    auto timeout = budget.timeout();
    if (!timeout) {
        return readings;
    }
    const auto elements = valueAs<std::vector<AXElement>>(read(application, "AXWindows", *timeout));
    if (!elements) {
        return readings;
    }
    const std::size_t count = std::min(maxWindows, elements->size());
    for (std::size_t index = 0; index < count; ++index) {
        const AXElement &element = (*elements)[index];
        if (!(timeout = budget.timeout())) {
            break;
        }
        bool skipped = valueAs<std::string>(read(element, "AXRole", *timeout)) != "AXWindow";
        std::optional<std::string> subrole;
        if (!skipped) {
            if (!(timeout = budget.timeout())) {
                break;
            }
            subrole = valueAs<std::string>(read(element, "AXSubrole", *timeout));
            skipped = !subrole;
        }
        // Read for skipped elements too, as the walk's cost does not depend on what it finds.
        if (!(timeout = budget.timeout())) {
            break;
        }
        const std::string title =
            valueAs<std::string>(read(element, "AXTitle", *timeout)).value_or("");
        if (skipped || (*subrole != "AXStandardWindow" && *subrole != "AXDialog") ||
            (!includeUntitled && title.empty())) {
            continue;
        }
        std::optional<AXValue> values[4];
        const char *names[4] = {"AXMinimized", "AXMain", "AXPosition", "AXSize"};
        bool spent = false;
        for (int which = 0; which < 4 && !spent; ++which) {
            if (!(timeout = budget.timeout())) {
                spent = true;
            } else {
                values[which] = read(element, names[which], *timeout);
            }
        }
        if (spent) {
            break;
        }
        const auto position = valueAs<Point>(values[2]);
        const auto size = valueAs<Size>(values[3]);
        readings.push_back({displayTitle(title), valueAs<bool>(values[0]).value_or(false),
                            position && size ? Rect{*position, *size} : Rect{},
                            valueAs<bool>(values[1]).value_or(false), element});
    }
    return readings;
}

void raise(AXClient &ax, const AXElement &window, bool unminimize) {
    if (unminimize) {
        ax.setAttribute(window, "AXMinimized", AXValue(false));
    }
    ax.setAttribute(window, "AXMain", AXValue(true));
    ax.performAction(window, "AXRaise");
}

void makeFrontmost(AXClient &ax, std::int32_t pid) {
    const AXElement application = ax.application(pid);
    ax.setMessagingTimeout(application, actionTimeout);
    ax.setAttribute(application, "AXFrontmost", AXValue(true));
}

void setMinimized(AXClient &ax, const AXElement &window, bool minimized) {
    ax.setAttribute(window, "AXMinimized", AXValue(minimized));
}

void close(AXClient &ax, const AXElement &window) {
    const auto button = axAttribute<AXElement>(ax, window, "AXCloseButton");
    if (!button) {
        return;
    }
    ax.setMessagingTimeout(*button, actionTimeout);
    ax.performAction(*button, "AXPress");
}

void callback(AXClient &ax, const platform::AXObserver &observer, const AXElement &element,
              std::string_view notification, void *context) {
    if (context == nullptr) {
        return;
    }
    if (notification == "AXWindowCreated") {
        // Windows made later are closed and retitled unheard unless registered one by one.
        ax.addNotification(observer, element, "AXUIElementDestroyed", context);
        ax.addNotification(observer, element, "AXTitleChanged", context);
    }
    const auto &fired = static_cast<Signal *>(context)->fired;
    if (fired) {
        fired();
    }
}

std::optional<std::function<void()>> observeWindows(AXClient &ax, std::int32_t pid,
                                                    const std::vector<std::string> &notifications,
                                                    std::function<void()> fired) {
    auto made =
        ax.observe(pid, [&ax](const platform::AXObserver &observer, const AXElement &element,
                              std::string_view notification, void *context) {
            callback(ax, observer, element, notification, context);
        });
    const auto *observer = std::get_if<platform::AXObserver>(&made);
    if (observer == nullptr) {
        return std::nullopt;
    }
    auto observation = std::make_shared<Observation>(
        ax, *observer, std::make_unique<Signal>(Signal{std::move(fired)}));
    const AXElement application = ax.application(pid);
    ax.setMessagingTimeout(application, actionTimeout);
    for (const std::string &name : notifications) {
        const AXError error =
            registerNotification(ax, *observer, application, name, observation->signal.get());
        if (name == "AXWindowCreated" && error != AXError::success) {
            // Releasing the observation removes the observer.
            return std::nullopt;
        }
    }
    ax.scheduleObserver(*observer);
    return [observation] { observation->ax.removeObserver(observation->observer); };
}

} // namespace WindowAccess

namespace WindowFrameWriter {

std::optional<Rect> frame(AXClient &ax, const AXElement &window) {
    const auto position = axAttribute<Point>(ax, window, "AXPosition");
    const auto size = axAttribute<Size>(ax, window, "AXSize");
    if (!position || !size) {
        return std::nullopt;
    }
    return Rect{*position, *size};
}

Outcome write(AXClient &ax, const AXElement &window, const Rect &frame, const Rect &current,
              const Rect &within) {
    // A value of no number cannot be made into an Accessibility value.
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) ||
        !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height)) {
        return Outcome::unchanged;
    }
    const AXValue origin(frame.origin);
    const bool moved = ax.setAttribute(window, "AXPosition", origin) == AXError::success;
    if (frame.size.width != current.size.width || frame.size.height != current.size.height) {
        ax.setAttribute(window, "AXSize", AXValue(frame.size));
    }
    // Again: an application may move a window it was asked to grow.
    ax.setAttribute(window, "AXPosition", origin);
    if (!moved) {
        return Outcome::unchanged;
    }
    const auto now = WindowFrameWriter::frame(ax, window);
    const Rect allowed = within.insetBy(-4, -4);
    if (!now || (now->minX() >= allowed.minX() && now->maxX() <= allowed.maxX() &&
                 now->minY() >= allowed.minY() && now->maxY() <= allowed.maxY())) {
        return Outcome::moved;
    }
    ax.setAttribute(window, "AXPosition", AXValue(current.origin));
    return Outcome::doesNotFit;
}

} // namespace WindowFrameWriter

} // namespace moorlane
