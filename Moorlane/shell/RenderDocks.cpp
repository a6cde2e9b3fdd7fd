#include "Moorlane/shell/RenderDocks.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/placement/WindowPlacement.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/support/ManagerSeams.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/windows/Window.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace moorlane {

namespace {

constexpr std::string_view renderFlag = "--render-docks";
constexpr std::string_view pointerFlag = "--pointer";
constexpr std::string_view clickFlag = "--click";
constexpr std::string_view pressShortcutFlag = "--press-shortcut";

std::string statusName(const WindowShortcutStatus &status) {
    switch (status.kind) {
    case WindowShortcutStatus::Kind::registrationFailed:
        return "registrationFailed(" + std::to_string(status.status) + ")";
    case WindowShortcutStatus::Kind::unassigned:
        return "unassigned";
    case WindowShortcutStatus::Kind::active:
        return "active";
    case WindowShortcutStatus::Kind::savedInactive:
        return "savedInactive";
    case WindowShortcutStatus::Kind::storageFailed:
        return "storageFailed";
    }
    return "unknown";
}

std::string tooLarge(double pixels) {
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", pixels);
    return "moorlane: the pictures would hold " + std::string(count) + " pixels, more than the " +
           std::to_string(RenderDocks::maxPixels) + " a render may write; nothing was drawn";
}

// One finite number, the whole text, read the same way in every locale.
std::optional<double> finiteNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<Point> pointOf(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = finiteNumber(text.substr(0, comma));
    const auto y = finiteNumber(text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return Point{*x, *y};
}

// A frame step of the display link: animations are stepped by the tick, so the clock moves
// frame by frame while they run.
constexpr double frame = 1.0 / 60;
// Longer than any fade or hover delay of a bar.
constexpr double fadesSettle = 1;
// After a preview's last picture arrived: its panel's and its pictures' fades (0.12 s each).
constexpr double previewFadesSettle = 0.25;

// A panel open beside the docks, written as a picture of its own: the tile popover (a stack
// panel, a window preview or a widget's popover) and the window switcher.
struct OpenPanel {
    const platform::Window *window = nullptr;
    // The index of the display that shows the most of it.
    std::size_t screen = 0;
    std::string kind;
    // "-<dock UUID>" for a tile's popover.
    std::string suffix;
};

std::optional<std::size_t> screenOf(const platform::Window &window,
                                    const std::vector<platform::ScreenRecord> &screens) {
    std::optional<std::size_t> best;
    double most = 0;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const Rect shared = window.frame().standardized().intersection(screens[index].frame);
        const double area = shared.isEmpty() ? 0 : shared.width() * shared.height();
        if (area > most) {
            most = area;
            best = index;
        }
    }
    return best;
}

std::vector<OpenPanel> openPanels(DockManager &manager,
                                  const std::vector<platform::ScreenRecord> &screens) {
    std::vector<OpenPanel> open;
    const auto add = [&](const platform::Window &window, std::string kind, std::string suffix) {
        if (!window.isVisible() || !(window.alpha() > 0)) {
            return;
        }
        if (const auto screen = screenOf(window, screens)) {
            open.push_back({&window, *screen, std::move(kind), std::move(suffix)});
        }
    };
    PopoverCoordinator &popovers = manager.popovers();
    if (popovers.current() && popovers.anchor()) {
        add(popovers.current()->panel().window(), "popover",
            "-" + popovers.anchor()->dockID.text());
    }
    if (const WindowSwitcherPanelController *switcher = manager.windowSwitcherPanel();
        switcher && switcher->isOpen()) {
        add(switcher->panel(), "switcher", "");
    }
    return open;
}

} // namespace

std::variant<RenderDocks::Request, std::string>
RenderDocks::parse(std::span<const std::string> words) {
    std::optional<Path> folder;
    std::optional<Point> pointer;
    std::vector<Point> clicks;
    bool pressShortcut = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == pressShortcutFlag) {
            if (pressShortcut) {
                return "--press-shortcut is given twice";
            }
            pressShortcut = true;
            continue;
        }
        const bool takesValue = word == renderFlag || word == pointerFlag || word == clickFlag;
        if (!takesValue) {
            return "unexpected argument \"" + word + "\"";
        }
        if (i + 1 >= words.size()) {
            return std::string(word) + " needs a value";
        }
        const std::string &value = words[++i];
        if (word == renderFlag) {
            if (folder) {
                return "--render-docks is given twice";
            }
            if (value.empty()) {
                return "the output folder is empty";
            }
            folder = Path(value);
        } else if (word == clickFlag) {
            const auto at = pointOf(value);
            if (!at) {
                return "the click \"" + value + "\" is not two finite numbers X,Y";
            }
            clicks.push_back(*at);
        } else {
            if (pointer) {
                return "--pointer is given twice";
            }
            pointer = pointOf(value);
            if (!pointer) {
                return "the pointer \"" + value + "\" is not two finite numbers X,Y";
            }
        }
    }
    if (!folder) {
        return "the output folder is missing";
    }
    return Request{*folder, pointer, std::move(clicks), pressShortcut};
}

int RenderDocks::run(std::span<const std::string> arguments, const Services &services) {
    const auto parsed = parse(arguments.empty() ? arguments : arguments.subspan(1));
    if (const auto *refusal = std::get_if<std::string>(&parsed)) {
        services.err("moorlane: " + *refusal);
        services.err(usage);
        return 2;
    }
    const Request &request = std::get<Request>(parsed);
    if (const Result<void> made = services.makeFolder(request.folder); !made.ok()) {
        services.err("moorlane: cannot make the folder " + request.folder.string() + ": " +
                     made.error().text);
        return 1;
    }

    platform::Platform &live = platform::Platform::current();
    // The displays alone may be too large already: then not even the start is run.
    double pixels = 0;
    for (const platform::ScreenRecord &screen : live.screens->screens()) {
        pixels += static_cast<double>(screen.pixelWidth) * screen.pixelHeight;
    }
    if (pixels > static_cast<double>(maxPixels)) {
        services.err(tooLarge(pixels));
        return 1;
    }
    const std::shared_ptr<DockManager> manager = DockManager::make();
    // The manager's log is the running application's; a render reports only what it wrote and
    // the notices a start would show.
    manager->seams.log = [](const std::string &) {};
    manager->persists = false;
    manager->start(ManagerSeams::defaultSettingsURL());
    // The render controls no macOS Dock, but shows windows kept clear of the docks.
    manager->startWindowAvoidanceAlone();
    services.advance(startSettles);
    if (services.afterStart) {
        services.afterStart(manager);
    }
    if (request.pressShortcut) {
        const WindowShortcutStatus status = manager->windowSwitcherShortcutStatus();
        const std::optional<WindowSwitcherShortcut> &saved =
            manager->settings->windowSwitcherShortcut;
        if (status.kind != WindowShortcutStatus::Kind::active || !saved) {
            services.err("moorlane: the window-switcher shortcut is not active: " +
                         statusName(status));
            return 1;
        }
        if (!manager->windowSwitcherOpen) {
            // No shell here: the press opens the switcher directly.
            manager->windowSwitcherOpen =
                [weak = std::weak_ptr<DockManager>(manager)](std::optional<Uuid> dockID) {
                    if (const auto held = weak.lock()) {
                        held->openWindowSwitcher(dockID);
                    }
                };
        }
        if (!services.pressHotKey ||
            !services.pressHotKey(saved->keyCode,
                                  HotKeyRegistry::platformModifiers(saved->modifiers))) {
            services.err("moorlane: the window-switcher shortcut is not registered here");
            return 1;
        }
        // Until the switcher's first reading has ended.
        const auto reading = [&manager] {
            const WindowSwitcherPanelController *panel = manager->windowSwitcherPanel();
            return !panel || !panel->isOpen() ||
                   panel->emptyState() == WindowPanelEmptyState::reading;
        };
        for (double waited = 0; reading() && waited < longestSettling; waited += frame) {
            services.advance(frame);
        }
        const WindowSwitcherPanelController *panel = manager->windowSwitcherPanel();
        if (!panel || !panel->isOpen()) {
            services.err("moorlane: the window switcher did not open");
            return 1;
        }
    }
    if (request.pointer) {
        services.movePointer(*request.pointer);
        services.advance(frame);
    }
    for (const Point &at : request.clicks) {
        services.click(at);
        services.advance(clickSettles);
    }
    // A bar under the pointer keeps its frame clock running to follow it: once every bar has
    // settled (and fades and delays have had their time) the picture no longer changes.
    const auto barsSettled = [&manager] {
        for (const auto &[dockID, controller] : manager->controllers()) {
            if (!controller->barView().animationSettled()) {
                return false;
            }
        }
        return true;
    };
    // Windows still being placed, searched for or sized change the picture too.
    const auto placing = [&manager] {
        return manager->makeRoom().pending() || WindowAvoider::sweepPending() ||
               WindowPlacement::runningPlacements() > 0;
    };
    // A hover preview waits for its delay, its window list and its pictures, then fades in.
    const auto previewing = [&manager] {
        const auto windows = manager->windows();
        const auto previews =
            windows ? std::dynamic_pointer_cast<WindowPreviewController>(windows->previews())
                    : nullptr;
        return previews && previews->isSettling();
    };
    // The information tiles' first readings (a CPU figure needs two), and a window switch under
    // way until it has ended, change the picture too; each gets a frame to be drawn after it.
    const auto updating = [&manager] {
        const std::shared_ptr<WidgetTicker> &ticker = manager->widgetTicker();
        const WindowSwitcherPanelController *switcher = manager->windowSwitcherPanel();
        return (ticker && ticker->awaitingFirstReadings()) ||
               (switcher && switcher->isOpen() && switcher->isSwitchInFlight());
    };
    double lastPreviewing = -previewFadesSettle;
    double lastUpdating = -frame;
    for (double waited = 0; waited < longestSettling; waited += frame) {
        if (previewing()) {
            lastPreviewing = waited;
        }
        if (updating()) {
            lastUpdating = waited;
        }
        const bool previewsSettled = waited - lastPreviewing >= previewFadesSettle;
        if (previewsSettled && waited - lastUpdating >= frame && !placing() &&
            (!services.animating() || (waited >= fadesSettle && barsSettled()))) {
            break;
        }
        services.advance(frame);
    }
    for (const DockManager::Notice &notice : manager->noticeLog.value()) {
        services.err("moorlane: " + notice.text);
    }

    const std::vector<platform::ScreenRecord> screens = live.screens->screens();
    const std::vector<OpenPanel> open = openPanels(*manager, screens);
    const auto pixelsOf = [](const platform::Window &window) {
        const Rect frame = window.frame();
        return std::ceil(frame.size.width * window.backingScale()) *
               std::ceil(frame.size.height * window.backingScale());
    };
    pixels = 0;
    for (const platform::ScreenRecord &screen : screens) {
        pixels += static_cast<double>(screen.pixelWidth) * screen.pixelHeight;
        for (const auto &[dockID, controller] : manager->controllers()) {
            const auto &panel = controller->panel();
            if (panel && panel->isVisible() && controller->screen() &&
                controller->screen()->displayID == screen.displayID) {
                pixels += pixelsOf(*panel);
            }
        }
    }
    for (const OpenPanel &panel : open) {
        pixels += pixelsOf(*panel.window);
    }
    if (pixels > static_cast<double>(maxPixels)) {
        services.err(tooLarge(pixels));
        return 1;
    }

    int status = 0;
    const auto write = [&](const Result<platform::Bitmap> &picture, const Path &file) {
        if (!picture.ok()) {
            services.err("moorlane: cannot render " + file.string() + ": " + picture.error().text);
            status = 1;
            return;
        }
        if (const Result<void> written = services.writePng(*picture, file); !written.ok()) {
            services.err("moorlane: " + written.error().text);
            status = 1;
            return;
        }
        services.out(file.string());
    };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const std::string n = std::to_string(index + 1);
        const platform::ScreenRecord &screen = screens[index];
        write(services.renderDisplay(screen.displayID), request.folder / ("display-" + n + ".png"));
        for (const auto &[dockID, controller] : manager->controllers()) {
            const auto &panel = controller->panel();
            if (!panel || !panel->isVisible() || !controller->screen() ||
                controller->screen()->displayID != screen.displayID) {
                continue;
            }
            write(services.renderWindow(*panel),
                  request.folder / ("dock-" + n + "-" + dockID.text() + ".png"));
        }
        for (const OpenPanel &panel : open) {
            if (panel.screen == index) {
                write(services.renderWindow(*panel.window),
                      request.folder / (panel.kind + "-" + n + panel.suffix + ".png"));
            }
        }
    }
    return status;
}

} // namespace moorlane
