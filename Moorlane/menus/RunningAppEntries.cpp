#include "Moorlane/menus/RunningAppEntries.h"

#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"
#include "platform/input/HotKeys.h"

#include <vector>

namespace moorlane {

namespace {

// Without spaces and tabs at either end; line breaks stay.
std::string_view trimmedPart(std::string_view part) { return unicode::trimSpacesAndTabs(part); }

std::string shortened(const std::vector<std::string_view> &characters, std::size_t kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    std::string headText;
    for (std::size_t i = 0; i < head; ++i) {
        headText += characters[i];
    }
    std::string tailText;
    for (std::size_t i = characters.size() - tail; i < characters.size(); ++i) {
        tailText += characters[i];
    }
    std::string result(trimmedPart(headText));
    result += "\u2026";
    result += trimmedPart(tailText);
    return result;
}

} // namespace

std::string windowMenuTitle(std::string_view title, double maxWidth,
                            const std::function<double(std::string_view)> &measure) {
    // Cleaned and clipped first: a title of megabytes would otherwise be measured at every
    // step of the search on the main thread.
    const std::string cleaned = AppNewWindowCommand::cleanedTitle(title);
    if (measure(cleaned) <= maxWidth) {
        return cleaned;
    }
    const std::vector<std::string_view> characters = unicode::graphemes(cleaned);
    if (characters.size() < 2) {
        return shortened(characters, 0);
    }
    std::size_t low = 0;
    std::size_t high = characters.size() - 1;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (measure(shortened(characters, mid)) <= maxWidth) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return shortened(characters, low);
}

std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app, QuitRoute route,
        QuitServices services) {
    if (route == QuitRoute::none || !app) {
        return std::nullopt;
    }
    const std::int32_t pid = app->pid();
    const std::optional<double> launched = app->launchDate();
    // The menu may stay open while the application quits and its pid goes to another
    // process: check, when chosen, that the pid still names the application that was shown.
    return [app, pid, launched, route, services = std::move(services)](bool force) {
        const auto now = services.running ? services.running(pid) : nullptr;
        if (app->isTerminated() || !now || now->pid() != pid || now->launchDate() != launched) {
            services.beep();
            return;
        }
        if (route == QuitRoute::helper) {
            services.helperQuit(pid, force, [beep = services.beep](bool succeeded) {
                if (!succeeded) {
                    beep();
                }
            });
            return;
        }
        if (force) {
            app->forceTerminate();
        } else {
            app->terminate();
        }
    };
}

} // namespace moorlane

namespace moorlane::DockMenus {

namespace {

using platform::MenuItemState;

std::shared_ptr<ActionMenuItem> appEntry(std::string title, bool enabled,
                                         std::function<void()> handler,
                                         MenuItemState state = MenuItemState::off) {
    // A disabled entry does nothing, whatever it was given.
    return ActionMenuItem::make(std::move(title), state, enabled, nullptr,
                                enabled ? std::move(handler) : std::function<void()>([] {}));
}

void appendSeparatorItem(platform::Menu &menu) {
    auto separator = std::make_shared<platform::MenuItem>();
    separator->separator = true;
    menu.items.push_back(std::move(separator));
}

std::string needsAccessibility(std::string_view what) {
    return formatText("%@ (needs the Accessibility permission)", {StringTables::lookup(what)});
}

bool needsAccessibilityPermission(const Availability &availability) {
    return availability.kind() == Availability::Kind::needsPermission &&
           availability.permission() == Permission::accessibility;
}

// Every "Moorlane" named as the bundle names itself, when that is a longer name beginning with
// the product's ("Moorlane Pro").
std::string namingBundle(std::string text, const std::string &productName) {
    constexpr std::string_view product = "Moorlane";
    if (!productName.starts_with(product) || productName == product) {
        return text;
    }
    for (std::size_t at = text.find(product); at != std::string::npos;
         at = text.find(product, at + productName.size())) {
        text.replace(at, product.size(), productName);
    }
    return text;
}

void addAccessibilityBlock(platform::Menu &menu) {
    const RunningAppServices &services = RunningAppServices::shared();
    menu.items.push_back(appEntry(needsAccessibility("Close All Windows"), false, {}));
    const auto ask = services.askOrOpenSettings;
    menu.items.push_back(appEntry(StringTables::lookup("Grant…"), true, [ask] {
        if (ask) {
            ask(Permission::accessibility);
        }
    }));
    const std::string permission = services.permissionTitle
                                       ? services.permissionTitle(Permission::accessibility)
                                       : StringTables::lookup("Accessibility");
    const std::string note = formatText(
        "If Moorlane is already turned on under “%@”: remove the entry there with “–”, then "
        "choose “%@” here.",
        {permission, StringTables::lookup("Grant…")});
    addNote(menu, namingBundle(note, services.productName ? services.productName() : ""), 46);
    menu.items.push_back(appEntry(StringTables::lookup("Open System Settings"), true,
                                  [] { openAccessibilitySettings(); }));
    appendSeparatorItem(menu);
}

// Closes every window the application has when chosen, listed afresh: windows opened after the
// menu was built go too.
void closeAllWindows(const std::shared_ptr<platform::RunningApplication> &app) {
    SystemDockWindows::windows(app, [](const std::vector<SystemDockWindows::AppWindow> &windows) {
        for (const auto &window : windows) {
            SystemDockWindows::close(window);
        }
    });
}

std::shared_ptr<platform::RunningApplication> runningWithPID(std::int32_t pid) {
    for (auto &app : platform::Platform::current().workspace->runningApplications()) {
        if (app->pid() == pid && !app->isTerminated()) {
            return app;
        }
    }
    return nullptr;
}

void systemBeep() {
    if (auto *dialogs = platform::Platform::current().dialogs.get()) {
        dialogs->beep();
    }
}

} // namespace

std::string windowMenuTitle(std::string_view title, double maxWidth) {
    const platform::Fonts &fonts = *platform::Platform::current().fonts;
    return moorlane::windowMenuTitle(title, maxWidth, [&fonts](std::string_view text) {
        return fonts.measure(text, platform::Font::menu()).width;
    });
}

void addRunningAppWindows(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app,
                          const AppReads &reads) {
    const std::vector<SystemDockWindows::AppWindow> windows =
        reads.windows ? reads.windows() : std::vector<SystemDockWindows::AppWindow>{};
    for (const SystemDockWindows::AppWindow &window : windows) {
        const std::string shown = windowMenuTitle(window.title, windowTitleWidth);
        auto raise = appEntry(
            shown, true, [window, app] { SystemDockWindows::bringToFront(window, app); },
            window.isMinimized ? MenuItemState::mixed : MenuItemState::off);
        auto close = appEntry(formatText("Close “%@”", {shown}), true,
                              [window] { SystemDockWindows::close(window); });
        close->alternateModifiers = platform::HotKeyModifiers::option;
        if (shown != window.title) {
            raise->toolTip = window.title;
            close->toolTip = window.title;
        }
        menu.items.push_back(std::move(raise));
        menu.items.push_back(std::move(close));
    }
    if (needsAccessibilityPermission(reads.availability)) {
        addAccessibilityBlock(menu);
    } else if (!windows.empty()) {
        if (reads.availability.isAvailable()) {
            menu.items.push_back(appEntry(StringTables::lookup("Close All Windows"), true,
                                          [app] { closeAllWindows(app); }));
        }
        appendSeparatorItem(menu);
    }
}

void addAppDockEntries(platform::Menu &menu, const AppNewWindowCommand::DockEntries &entries) {
    if (entries.isNone()) {
        return;
    }
    if (entries.newWindow) {
        menu.items.push_back(appEntry(entries.newWindow->title, true, entries.newWindow->action));
    }
    if (entries.choices) {
        auto holder = std::make_shared<platform::MenuItem>();
        holder->title = entries.choices->title;
        holder->submenu = std::make_shared<platform::Menu>();
        holder->submenu->title = entries.choices->title;
        holder->submenu->autoenablesItems = false;
        for (const auto &command : entries.choices->commands) {
            holder->submenu->items.push_back(appEntry(command.title, true, command.action));
        }
        menu.items.push_back(std::move(holder));
    }
    for (const auto &command : entries.others) {
        menu.items.push_back(appEntry(command.title, true, command.action));
    }
    appendSeparatorItem(menu);
}

std::optional<std::function<void(bool force)>>
quitter(const std::shared_ptr<platform::RunningApplication> &app) {
    const RuntimeEnvironment &environment = AppEnvironment::current();
    QuitRoute route = QuitRoute::none;
    if (environment.source(Capability::quitOtherApps) == CapabilitySource::helper) {
        route = QuitRoute::helper;
    } else if (environment.availability(Capability::quitOtherApps).isAvailable()) {
        route = QuitRoute::direct;
    }
    const auto helperQuit = RunningAppServices::shared().helperQuit;
    return moorlane::quitter(
        app, route,
        {[helperQuit](std::int32_t pid, bool force, std::function<void(bool)> reply) {
             if (helperQuit) {
                 helperQuit(pid, force, std::move(reply));
             } else {
                 // No helper is connected: nothing could be sent.
                 reply(false);
             }
         },
         runningWithPID, systemBeep});
}

void addRunningAppActions(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app) {
    if (!app) {
        return;
    }
    const RuntimeEnvironment &environment = AppEnvironment::current();
    const Availability windowList = environment.usable(Capability::windowList);
    if (needsAccessibilityPermission(windowList)) {
        menu.items.push_back(appEntry(needsAccessibility("Show All Windows"), false, {}));
    } else if (windowList.isAvailable() &&
               environment.source(Capability::windowList) != CapabilitySource::helper) {
        menu.items.push_back(appEntry(StringTables::lookup("Show All Windows"), true,
                                      [app] { SystemDockWindows::showAllWindows(app); }));
    }
    menu.items.push_back(
        appEntry(StringTables::lookup(app->isHidden() ? "Show" : "Hide"), true, [app] {
            // As it is when chosen, not when the menu was built.
            if (app->isHidden()) {
                app->unhide();
            } else {
                app->hide();
            }
        }));
    if (app->bundleID() == "com.apple.finder") {
        return;
    }
    if (const auto quit = quitter(app)) {
        menu.items.push_back(
            appEntry(StringTables::lookup("Quit"), true, [quit = *quit] { quit(false); }));
        auto force =
            appEntry(StringTables::lookup("Force Quit"), true, [quit = *quit] { quit(true); });
        force->alternateModifiers = platform::HotKeyModifiers::option;
        menu.items.push_back(std::move(force));
    }
}

void addShowInFinder(platform::Menu &menu, const std::optional<Path> &file) {
    menu.items.push_back(appEntry(StringTables::lookup("Show in Finder"), file.has_value(), [file] {
        platform::Platform::current().workspace->revealInFileViewer({*file});
    }));
}

void openAccessibilitySettings() {
    platform::Workspace &workspace = *platform::Platform::current().workspace;
    constexpr std::string_view pane = "Privacy_Accessibility";
    const auto legacy =
        Url::parse(std::string("x-apple.systempreferences:com.apple.preference.security?") +
                   std::string(pane));
    if (legacy && workspace.open(*legacy)) {
        return;
    }
    if (const auto current = Url::parse(
            std::string("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?") +
            std::string(pane))) {
        workspace.open(*current);
    }
}

} // namespace moorlane::DockMenus
