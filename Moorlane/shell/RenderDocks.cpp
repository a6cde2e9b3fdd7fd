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
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/StatusMenu.h"
#include "Moorlane/support/ManagerSeams.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "Moorlane/updates/MoorlaneUpdateTexts.h"
#include "Moorlane/updates/MoorlaneUpdates.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/input/KeyboardLayout.h"
#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"
#include "platform/windows/Window.h"
#include "updates/UpdateChecker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

constexpr std::string_view renderFlag = "--render-docks";
constexpr std::string_view pressShortcutFlag = "--press-shortcut";
constexpr std::string_view statusMenuFlag = "--status-menu";
constexpr std::string_view dragFlag = "--drag";
constexpr std::string_view scrollFlag = "--scroll";
constexpr std::string_view keyFlag = "--key";
constexpr std::string_view shortcutFlag = "--shortcut";
constexpr std::string_view chooseFlag = "--choose";
constexpr std::string_view fileFlag = "--file";

// The steps of one point, and how a refusal names the point.
struct PointFlag {
    RenderDocks::Step::Kind kind;
    std::string_view name;
};
const std::map<std::string_view, PointFlag> pointFlags = {
    {"--pointer", {RenderDocks::Step::Kind::pointer, "pointer"}},
    {"--click", {RenderDocks::Step::Kind::click, "click"}},
    {"--right-click", {RenderDocks::Step::Kind::secondaryClick, "right click"}},
    {"--control-click", {RenderDocks::Step::Kind::controlClick, "Control-click"}},
};

// The global shortcuts by the names of their settings.
constexpr std::string_view switcherShortcutName = "windowSwitcherShortcut";
constexpr std::string_view shortcutNames[] = {"toggleShortcut", "focusShortcut",
                                              switcherShortcutName};

// Keys a person names that type no text.
constexpr std::pair<std::string_view, std::uint16_t> namedKeys[] = {
    {"return", platform::KeyCode::returnKey},
    {"enter", platform::KeyCode::keypadEnter},
    {"tab", platform::KeyCode::tab},
    {"space", platform::KeyCode::space},
    {"delete", platform::KeyCode::deleteKey},
    {"escape", platform::KeyCode::escape},
    {"left", platform::KeyCode::leftArrow},
    {"right", platform::KeyCode::rightArrow},
    {"up", platform::KeyCode::upArrow},
    {"down", platform::KeyCode::downArrow},
    {"home", platform::KeyCode::home},
    {"end", platform::KeyCode::end},
    {"pageup", platform::KeyCode::pageUp},
    {"pagedown", platform::KeyCode::pageDown},
    {"forwarddelete", platform::KeyCode::forwardDelete},
};

// "control+shift+d": modifiers, then one key by its name or by the text it types.
std::optional<std::pair<std::uint16_t, platform::ModifierFlags>> keyOf(std::string_view text) {
    using platform::Modifier;
    platform::ModifierFlags modifiers;
    while (true) {
        const std::size_t plus = text.find('+');
        if (plus == std::string_view::npos || plus + 1 == text.size()) {
            break;
        }
        const std::string_view name = text.substr(0, plus);
        if (name == "control" || name == "ctrl") {
            modifiers |= Modifier::control;
        } else if (name == "shift") {
            modifiers |= Modifier::shift;
        } else if (name == "option" || name == "alt") {
            modifiers |= Modifier::option;
        } else if (name == "command" || name == "cmd") {
            modifiers |= Modifier::command;
        } else {
            return std::nullopt;
        }
        text.remove_prefix(plus + 1);
    }
    for (const auto &[name, code] : namedKeys) {
        if (name == text) {
            return std::pair{code, modifiers};
        }
    }
    for (std::uint16_t code = 0; code < 128; ++code) {
        if (platform::KeyboardLayout::displayText(code) == std::optional<std::string>(text)) {
            return std::pair{code, modifiers};
        }
    }
    return std::nullopt;
}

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
    using Kind = Step::Kind;
    std::optional<Path> folder;
    std::vector<Step> steps;
    // The files the next drag carries.
    std::vector<Path> files;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == pressShortcutFlag || word == statusMenuFlag) {
            Step step;
            step.kind = word == statusMenuFlag ? Kind::statusMenu : Kind::shortcut;
            step.text = word == statusMenuFlag ? "" : std::string(switcherShortcutName);
            steps.push_back(std::move(step));
            continue;
        }
        const auto point = pointFlags.find(word);
        const bool takesValue = word == renderFlag || point != pointFlags.end() ||
                                word == dragFlag || word == scrollFlag || word == keyFlag ||
                                word == shortcutFlag || word == chooseFlag || word == fileFlag;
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
        } else if (point != pointFlags.end()) {
            const auto at = pointOf(value);
            if (!at) {
                return "the " + std::string(point->second.name) + " \"" + value +
                       "\" is not two finite numbers X,Y";
            }
            steps.push_back({.kind = point->second.kind, .at = *at});
        } else if (word == dragFlag || word == scrollFlag) {
            const std::size_t colon = value.find(':');
            const auto from = pointOf(std::string_view(value).substr(0, colon));
            const auto to = colon == std::string::npos
                                ? std::nullopt
                                : pointOf(std::string_view(value).substr(colon + 1));
            if (!from || !to) {
                return word == dragFlag
                           ? "the drag \"" + value + "\" is not two points X,Y:X,Y"
                           : "the scroll \"" + value + "\" is not a point and lines X,Y:DX,DY";
            }
            steps.push_back(
                {.kind = word == dragFlag ? Kind::drag : Kind::scroll,
                 .at = *from,
                 .to = *to,
                 .files = word == dragFlag ? std::exchange(files, {}) : std::vector<Path>{}});
        } else if (word == keyFlag) {
            const auto key = keyOf(value);
            if (!key) {
                return "the key \"" + value + "\" is not a key with modifiers (\"control+d\")";
            }
            steps.push_back({.kind = Kind::key, .keyCode = key->first, .modifiers = key->second});
        } else if (word == shortcutFlag) {
            if (std::find(std::begin(shortcutNames), std::end(shortcutNames), value) ==
                std::end(shortcutNames)) {
                return "there is no shortcut \"" + value +
                       "\" (toggleShortcut, focusShortcut, windowSwitcherShortcut)";
            }
            steps.push_back({.kind = Kind::shortcut, .text = value});
        } else if (word == chooseFlag) {
            if (value.empty()) {
                return "the menu item's title is empty";
            }
            steps.push_back({.kind = Kind::choose, .text = value});
        } else {
            if (value.empty()) {
                return "the file is empty";
            }
            files.push_back(Path(value));
        }
    }
    if (!folder) {
        return "the output folder is missing";
    }
    if (!files.empty()) {
        return "--file is given without a --drag after it";
    }
    return Request{*folder, std::move(steps)};
}

std::variant<Path, std::string>
RenderDocks::droppedFile(const Path &typed, const std::function<Result<Path>()> &workingFolder) {
    if (typed.is_absolute()) {
        return Path(standardizedPath(typed.native(), "/"));
    }
    const Result<Path> folder =
        workingFolder ? workingFolder() : Result<Path>(SystemError::fromErrno(ENOENT));
    if (!folder) {
        return "the file “" + typed.native() +
               "” cannot be found: the working folder cannot be read (" + folder.error().text + ")";
    }
    return Path(standardizedPath(typed.native(), folder->native()));
}

namespace {

// One line per row: a separator as "-", else the title, "[on]" or "[mixed]" before it, its
// shortcut after a tab, " >" for a submenu, " (disabled)", and "*" first for the highlighted row.
std::string menuText(const platform::MenuLayout &menu) {
    std::string out;
    for (const platform::MenuLayout::Row &row : menu.rows) {
        const platform::MenuItem &item = *menu.menu->items[row.item];
        if (row.separator) {
            out += "-\n";
            continue;
        }
        out += menu.highlighted == row.item ? "*" : "";
        out += item.state == platform::MenuItemState::on      ? "[on] "
               : item.state == platform::MenuItemState::mixed ? "[mixed] "
                                                              : "";
        out += item.title;
        if (const std::string shortcut = platform::MenuLayout::shortcutText(item);
            !shortcut.empty()) {
            out += "\t" + shortcut;
        }
        out += item.submenu ? " >" : "";
        out += item.enabled ? "" : " (disabled)";
        out += "\n";
    }
    return out;
}

// One render's run over the started manager: the steps in order, each settled, then the settling
// of the whole and the pictures. A step that opens a menu returns only once the menu has closed,
// so the steps after it run inside the menu (the host's `opened` call), and so does the end of
// the render while a menu is still open: its pictures are written with the menu open.
struct Run {
    const RenderDocks::Request &request;
    const RenderDocks::Services &services;
    platform::Platform &live;
    std::shared_ptr<DockManager> manager;
    std::shared_ptr<StatusItemController> statusItem;
    std::size_t next = 0;
    // Open menus the steps run inside.
    int menuDepth = 0;
    bool finished = false;
    int status = 0;

    void fail(std::string line) {
        services.err("moorlane: " + line);
        status = 1;
        finished = true;
    }

    // What one step does; false when it failed (the line is written).
    bool perform(const RenderDocks::Step &step);
    bool pressShortcut(const std::string &name);
    // Runs the steps from the next one, then the end of the render; inside a menu, it returns
    // as soon as a step closed the menu, so that its choice is made before the next step.
    void proceed();
    void settle();
    void write();
};

bool Run::pressShortcut(const std::string &name) {
    if (name != switcherShortcutName) {
        const DockShortcut shortcut =
            name == "toggleShortcut" ? DockShortcut::toggleDocks : DockShortcut::focusDocks;
        if (!services.pressHotKey ||
            !services.pressHotKey(keyCode(shortcut), carbonModifiers(shortcut))) {
            fail("the shortcut " + name + " is not registered here (is it turned on?)");
            return false;
        }
        services.advance(RenderDocks::clickSettles);
        return true;
    }
    const WindowShortcutStatus shortcutStatus = manager->windowSwitcherShortcutStatus();
    const std::optional<WindowSwitcherShortcut> &saved = manager->settings->windowSwitcherShortcut;
    if (shortcutStatus.kind != WindowShortcutStatus::Kind::active || !saved) {
        fail("the window-switcher shortcut is not active: " + statusName(shortcutStatus));
        return false;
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
        fail("the window-switcher shortcut is not registered here");
        return false;
    }
    // Until the switcher's first reading has ended.
    const auto reading = [this] {
        const WindowSwitcherPanelController *panel = manager->windowSwitcherPanel();
        return !panel || !panel->isOpen() || panel->emptyState() == WindowPanelEmptyState::reading;
    };
    for (double waited = 0; reading() && waited < RenderDocks::longestSettling; waited += frame) {
        services.advance(frame);
    }
    const WindowSwitcherPanelController *panel = manager->windowSwitcherPanel();
    if (!panel || !panel->isOpen()) {
        fail("the window switcher did not open");
        return false;
    }
    return true;
}

bool Run::perform(const RenderDocks::Step &step) {
    using Kind = RenderDocks::Step::Kind;
    switch (step.kind) {
    case Kind::pointer:
        services.movePointer(step.at);
        services.advance(frame);
        return true;
    case Kind::click:
        services.click(step.at);
        break;
    case Kind::secondaryClick:
        services.clickWith(step.at, true, {});
        break;
    case Kind::controlClick:
        services.clickWith(step.at, false, platform::Modifier::control);
        break;
    case Kind::drag: {
        services.movePointer(step.at);
        services.advance(frame);
        if (step.files.empty()) {
            services.button(true);
        } else {
            services.dragFiles(step.files);
        }
        services.advance(frame);
        for (int i = 1; i <= RenderDocks::dragSteps; ++i) {
            const double t = static_cast<double>(i) / RenderDocks::dragSteps;
            services.movePointer(
                {step.at.x + (step.to.x - step.at.x) * t, step.at.y + (step.to.y - step.at.y) * t});
            services.advance(frame);
        }
        services.advance(RenderDocks::dragRests);
        services.button(false);
        break;
    }
    case Kind::scroll:
        services.movePointer(step.at);
        services.advance(frame);
        services.scroll(step.to.x, step.to.y);
        break;
    case Kind::key:
        services.key(step.keyCode, step.modifiers);
        break;
    case Kind::shortcut:
        return pressShortcut(step.text);
    case Kind::statusMenu:
        if (!statusItem || !statusItem->statusItem()) {
            fail("the status item is not shown (its setting hides it)");
            return false;
        }
        statusItem->statusItem()->performClick();
        break;
    case Kind::choose:
        if (!services.chooseMenuItem(step.text)) {
            fail("no open menu has an enabled item \"" + step.text + "\"");
            return false;
        }
        return true;
    }
    return true;
}

void Run::proceed() {
    const int depth = menuDepth;
    const auto &steps = request.steps;
    while (!finished && next < steps.size()) {
        const RenderDocks::Step &step = steps[next++];
        if (!perform(step)) {
            return;
        }
        if (finished) {
            // The steps after it, and the pictures, ran inside the menu this step opened.
            return;
        }
        if (depth > 0 && services.openMenus().empty()) {
            // The step closed the menu this run is inside: its choice runs once the menu has
            // returned, and the next step and the settling follow there.
            return;
        }
        services.advance(RenderDocks::clickSettles);
    }
    if (finished) {
        return;
    }
    settle();
    write();
    finished = true;
}

void Run::settle() {
    // A bar under the pointer keeps its frame clock running to follow it: once every bar has
    // settled (and fades and delays have had their time) the picture no longer changes.
    const auto barsSettled = [this] {
        for (const auto &[dockID, controller] : manager->controllers()) {
            if (!controller->barView().animationSettled()) {
                return false;
            }
        }
        return true;
    };
    // Windows still being placed, searched for or sized change the picture too.
    const auto placing = [this] {
        return manager->makeRoom().pending() || WindowAvoider::sweepPending() ||
               WindowPlacement::runningPlacements() > 0;
    };
    // A hover preview waits for its delay, its window list and its pictures, then fades in.
    const auto previewing = [this] {
        const auto windows = manager->windows();
        const auto previews =
            windows ? std::dynamic_pointer_cast<WindowPreviewController>(windows->previews())
                    : nullptr;
        return previews && previews->isSettling();
    };
    // The information tiles' first readings (a CPU figure needs two), and a window switch under
    // way until it has ended, change the picture too; each gets a frame to be drawn after it.
    const auto updating = [this] {
        const std::shared_ptr<WidgetTicker> &ticker = manager->widgetTicker();
        const WindowSwitcherPanelController *switcher = manager->windowSwitcherPanel();
        return (ticker && ticker->awaitingFirstReadings()) ||
               (switcher && switcher->isOpen() && switcher->isSwitchInFlight());
    };
    double lastPreviewing = -previewFadesSettle;
    double lastUpdating = -frame;
    for (double waited = 0; waited < RenderDocks::longestSettling; waited += frame) {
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
}

void Run::write() {
    const std::vector<platform::ScreenRecord> screens = live.screens->screens();
    const std::vector<platform::MenuLayout> menus =
        services.openMenus ? services.openMenus() : std::vector<platform::MenuLayout>{};
    // The display a menu opens on gives its scale.
    const auto menuScale = [&screens](const platform::MenuLayout &menu) {
        const Point corner{menu.frame.minX(), menu.frame.maxY() - 1};
        for (const platform::ScreenRecord &screen : screens) {
            if (screen.frame.contains(corner)) {
                return screen.backingScale;
            }
        }
        return screens.empty() ? 1.0 : screens.front().backingScale;
    };
    const std::vector<OpenPanel> open = openPanels(*manager, screens);
    const auto pixelsOf = [](const platform::Window &window) {
        const Rect frame = window.frame();
        return std::ceil(frame.size.width * window.backingScale()) *
               std::ceil(frame.size.height * window.backingScale());
    };
    double pixels = 0;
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
    for (const platform::MenuLayout &menu : menus) {
        const double scale = menuScale(menu);
        pixels += std::ceil(menu.frame.width() * scale) * std::ceil(menu.frame.height() * scale);
    }
    if (pixels > static_cast<double>(RenderDocks::maxPixels)) {
        services.err(tooLarge(pixels));
        status = 1;
        return;
    }

    const auto picture = [&](const Result<platform::Bitmap> &drawn, const Path &file) {
        if (!drawn.ok()) {
            services.err("moorlane: cannot render " + file.string() + ": " + drawn.error().text);
            status = 1;
            return;
        }
        if (const Result<void> written = services.writePng(*drawn, file); !written.ok()) {
            services.err("moorlane: " + written.error().text);
            status = 1;
            return;
        }
        services.out(file.string());
    };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const std::string n = std::to_string(index + 1);
        const platform::ScreenRecord &screen = screens[index];
        picture(services.renderDisplay(screen.displayID),
                request.folder / ("display-" + n + ".png"));
        for (const auto &[dockID, controller] : manager->controllers()) {
            const auto &panel = controller->panel();
            if (!panel || !panel->isVisible() || !controller->screen() ||
                controller->screen()->displayID != screen.displayID) {
                continue;
            }
            picture(services.renderWindow(*panel),
                    request.folder / ("dock-" + n + "-" + dockID.text() + ".png"));
        }
        for (const OpenPanel &panel : open) {
            if (panel.screen == index) {
                picture(services.renderWindow(*panel.window),
                        request.folder / (panel.kind + "-" + n + panel.suffix + ".png"));
            }
        }
    }
    for (std::size_t index = 0; index < menus.size(); ++index) {
        const std::string name = "menu-" + std::to_string(index + 1);
        picture(services.renderMenu(menus[index], menuScale(menus[index])),
                request.folder / (name + ".png"));
        // What the picture shows, as text: a person's screen reader reads the same.
        const Path text = request.folder / (name + ".txt");
        const std::string lines = menuText(menus[index]);
        if (const Result<void> written = services.writeText(lines, text); !written.ok()) {
            services.err("moorlane: " + written.error().text);
            status = 1;
        } else {
            services.out(text.string());
        }
    }
}

} // namespace

std::vector<std::string_view> RenderDocks::keyNames() {
    std::vector<std::string_view> names;
    for (const auto &[name, code] : namedKeys) {
        names.push_back(name);
    }
    return names;
}

int RenderDocks::run(std::span<const std::string> arguments, const Services &services) {
    auto parsed = parse(arguments.empty() ? arguments : arguments.subspan(1));
    if (const auto *refusal = std::get_if<std::string>(&parsed)) {
        services.err("moorlane: " + *refusal);
        services.err(usage);
        return 2;
    }
    Request &request = std::get<Request>(parsed);
    std::vector<Path> carried;
    for (Step &step : request.steps) {
        for (Path &file : step.files) {
            auto named = droppedFile(file, services.workingFolder);
            if (const auto *refusal = std::get_if<std::string>(&named)) {
                services.err("moorlane: " + *refusal);
                return 1;
            }
            file = std::get<Path>(std::move(named));
            carried.push_back(file);
        }
    }
    if (services.letMove) {
        services.letMove(carried);
    }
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
    AppDelegate::installMenus(manager);
    manager->start(ManagerSeams::defaultSettingsURL());
    // The render controls no macOS Dock, but shows windows kept clear of the docks.
    manager->startWindowAvoidanceAlone();
    // The status item and its fixed shortcuts, as the application runs them; its menu's
    // settings, About and Quit open nothing here.
    UpdateChecker updates(MoorlaneUpdates::preferences(), moorlaneUpdateTexts, {});
    StatusItemController::setShortcutActions(manager);
    const auto statusItem =
        StatusItemController::make(manager, updates, StatusMenu::Actions{[] {}, [] {}, [] {}},
                                   StatusMenu::Neighbours::forManager(manager));
    statusItem->start();
    services.advance(startSettles);
    if (services.afterStart) {
        services.afterStart(manager);
    }
    Run render{request, services, live, manager, statusItem};
    if (services.holdMenus) {
        services.holdMenus([&render, &services] {
            ++render.menuDepth;
            render.proceed();
            --render.menuDepth;
            // Written with the menu open, or failed: the menu closes and the steps under it
            // end at once.
            if (render.finished && !services.openMenus().empty()) {
                services.closeMenu();
            }
        });
    }
    render.proceed();
    statusItem->stop();
    return render.status;
}

} // namespace moorlane
