/*
 * Builds the menu behind the menu bar icon and keeps the icon and the two dock shortcuts in step
 * with the settings. A click on the icon makes StatusItemController ask StatusMenu::build() for a
 * new menu, whose marks and enabled rows are read from the manager and from the Neighbours
 * functions at that moment. A chosen row reaches the manager again through a weak reference or one
 * of those functions. The controller is made by make(), given its shortcut actions by
 * setShortcutActions(), and then started. From start() to stop(), changes of the settings or of
 * the pending update refresh the icon and the shortcuts on the main loop.
 */
#include "Moorlane/shell/StatusMenu.h"

#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/shell/BrandMark.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "foundation/Url.h"
#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/AppBundle.h"
#include "updates/UpdateChecker.h"

#include <algorithm>
#include <stdexcept>

namespace moorlane {

namespace {

using platform::Menu;
using platform::MenuItem;
using platform::MenuItemState;

std::shared_ptr<Menu> newMenu() {
    auto menu = std::make_shared<Menu>();
    // With automatic enabling on, a macOS menu decides by itself which rows can be chosen and
    // would override the enabled values set below.
    menu->autoenablesItems = false;
    return menu;
}

void addMenuSeparator(Menu &menu) {
    auto item = std::make_shared<MenuItem>();
    item->separator = true;
    item->enabled = false;
    menu.items.push_back(std::move(item));
}

std::shared_ptr<ActionMenuItem> addAction(Menu &menu, std::string title, MenuItemState state,
                                          bool enabled, std::function<void()> handler) {
    // An entry without anything to do is offered disabled.
    const bool usable = enabled && handler != nullptr;
    // `usable` is worked out before this line because the handler is moved away here and could no
    // longer be tested afterwards.
    auto item = ActionMenuItem::make(std::move(title), state, usable, nullptr, std::move(handler));
    menu.items.push_back(item);
    return item;
}

std::shared_ptr<MenuItem> addSubmenu(Menu &menu, std::string title, std::shared_ptr<Menu> sub) {
    auto item = std::make_shared<MenuItem>();
    item->title = std::move(title);
    // Copied from the item, since `title` has already been moved from. It must also come before
    // `sub` is moved into the item. `sub` must not be null.
    sub->title = item->title;
    item->submenu = std::move(sub);
    menu.items.push_back(item);
    return item;
}

std::string presetTitle(const DockPreset &preset) {
    if (!preset.name.empty()) {
        return preset.name;
    }
    // An unnamed preset goes by its slot number: slot 3 becomes "Preset 3", the same text an empty
    // slot gets in presetsMenu().
    return formatText("Preset %d", {static_cast<long long>(preset.slot)});
}

// A settings edit from the menu: through the funnel, a refusal reported by the manager.
std::function<void()> settingsEdit(const std::shared_ptr<DockManager> &manager,
                                   std::function<void(DockSettings &)> change) {
    // The weak reference keeps a menu that is still around from holding the manager alive; once
    // the manager is gone the click does nothing. `change` runs at the click, not when the menu is
    // built, so it must not capture references to locals of build().
    return [weak = std::weak_ptr<DockManager>(manager), change = std::move(change)] {
        if (const auto alive = weak.lock()) {
            alive->edit(change);
        }
    };
}

// Joins the names of one display set, for example "Built-in + Studio" for a set that lists Studio
// first. An empty set gives an empty text.
std::string displayNames(const DockManager &manager, const std::vector<std::string> &set) {
    std::vector<std::string> names;
    for (const std::string &uuid : set) {
        const auto &displays = manager.displays.value();
        const auto found = std::find_if(displays.begin(), displays.end(),
                                        [&](const DisplayInfo &d) { return d.uuid == uuid; });
        // A display that is not in the manager's list, or has no name there, is shown by its
        // identifier, so the set never looks smaller than it is.
        names.push_back(found != displays.end() && !found->name.empty() ? found->name : uuid);
    }
    // Sorting makes the text independent of the order in which the set stores its displays.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names) {
        joined += (joined.empty() ? "" : " + ") + name;
    }
    return joined;
}

// Lays out one load row and one save row for each slot, then the undo row. Empty slots keep their
// rows, so a slot stays at the same place whether or not it is filled.
std::shared_ptr<Menu> presetsMenu(const std::shared_ptr<DockManager> &manager,
                                  const StatusMenu::Neighbours &neighbours,
                                  const std::optional<StatusMenu::OnScreen> &onScreen) {
    auto menu = newMenu();
    const DockSettings &settings = manager->settings.value();
    // The neighbour functions may be left empty, and calling an empty std::function throws, so
    // each is tested before it is called.
    const bool switching = neighbours.presetSwitchingActive && neighbours.presetSwitchingActive();
    std::vector<std::optional<DockPreset>> presets;
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        presets.push_back(settings.preset(slot));
    }
    const auto slotName = [&](std::int64_t slot) {
        // Slots count from 1 and the vector from 0: slot 1 is at index 0. The vector holds exactly
        // maxPresets entries, so `slot` must stay within 1 to maxPresets.
        const auto &preset = presets[static_cast<std::size_t>(slot - 1)];
        return preset ? presetTitle(*preset)
                      : formatText("Preset %d", {static_cast<long long>(slot)});
    };
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        const auto &preset = presets[static_cast<std::size_t>(slot - 1)];
        MenuItemState state = MenuItemState::off;
        // A check mark means the preset on screen is as loaded, a dash that it has been changed
        // since. Without a known preset on screen no row is marked.
        if (onScreen && onScreen->slot == slot) {
            state = onScreen->changed ? MenuItemState::mixed : MenuItemState::on;
        }
        std::function<void()> load;
        // Wrapped only when there is something to call. A lambda around an empty function would
        // itself count as a handler, so addAction() would enable the row and the click would
        // throw.
        if (neighbours.loadPreset) {
            load = [load = neighbours.loadPreset, slot] { static_cast<void>(load(slot)); };
        }
        auto item = addAction(*menu, formatText("Load “%@”", {slotName(slot)}), state,
                              preset.has_value(), std::move(load));
        // The display sets are shown only while switching by displays is active; otherwise they
        // would promise a load that does not happen. Two sets, one of A and B and one of C, read
        // "A + B; C".
        if (switching && preset && !preset->displaySets.empty()) {
            std::string sets;
            for (const auto &set : preset->displaySets) {
                sets += (sets.empty() ? "" : "; ") + displayNames(*manager, set);
            }
            item->subtitle = StringTables::lookup("Loads with:") + " " + sets;
        }
    }
    addMenuSeparator(*menu);
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        const bool occupied = presets[static_cast<std::size_t>(slot - 1)].has_value();
        // Only the changed preset is marked here, as the slot whose saved state differs from the
        // screen. An unchanged one has its mark in the load rows alone.
        const MenuItemState state = onScreen && onScreen->slot == slot && onScreen->changed
                                        ? MenuItemState::mixed
                                        : MenuItemState::off;
        std::function<void()> save;
        if (neighbours.savePreset) {
            save = [save = neighbours.savePreset, adopt = neighbours.adoptConnectedDisplays, slot] {
                // The connected displays are adopted only after a save that succeeded, so a
                // refused or failed save leaves the slot's display sets alone.
                if (save(slot) && adopt) {
                    adopt(slot);
                }
            };
        }
        addAction(*menu, formatText(occupied ? "Save as “%@”…" : "Save as “%@”", {slotName(slot)}),
                  state, true, std::move(save));
    }
    addMenuSeparator(*menu);
    // Whether an undo is possible is asked once, while the menu is built. If either function is
    // empty the row stays disabled.
    addAction(*menu, StringTables::lookup("Undo Preset Load"), MenuItemState::off,
              neighbours.canUndoPresetLoad && neighbours.canUndoPresetLoad(),
              neighbours.undoPresetLoad);
    return menu;
}

std::shared_ptr<Menu> helpMenu(const std::shared_ptr<DockManager> &manager,
                               const StatusMenu::Neighbours &neighbours) {
    auto menu = newMenu();
    const std::optional<std::string> language = StatusMenu::helpLanguage();
    // Without a help language no address is formed, `openHelp` stays empty and addAction() shows
    // the help row disabled.
    const std::optional<Url> help = language ? QuilletContact::helpURL(*language) : std::nullopt;
    std::function<void()> openHelp;
    if (help) {
        openHelp = [help = *help] {
            // The platform is looked up at the click, not captured, and without a workspace the
            // click does nothing.
            if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
                workspace->open(help);
            }
        };
    }
    auto helpItem = addAction(*menu, StringTables::lookup("Moorlane Help"), MenuItemState::off,
                              true, std::move(openHelp));
    helpItem->keyEquivalent = "?";
    helpItem->keyModifiers = platform::HotKeyModifiers::command;
    addMenuSeparator(*menu);
    addAction(*menu, StringTables::lookup("Report a Problem…"), MenuItemState::off, true,
              neighbours.reportProblem);
    addAction(*menu, StringTables::lookup("Create a Report for Support…"), MenuItemState::off, true,
              neighbours.createSupportReport);
    addAction(*menu, StringTables::lookup("Reveal Settings File in Finder"), MenuItemState::off,
              true, [weak = std::weak_ptr<DockManager>(manager)] {
                  const auto alive = weak.lock();
                  platform::Platform &live = platform::Platform::current();
                  if (!alive || !live.workspace) {
                      return;
                  }
                  const Path file = alive->settingsURL();
                  // The file is selected in its folder only if it can be found. If it does not
                  // exist, or there is no file service to ask, the folder that would contain it is
                  // opened instead.
                  if (live.files && live.files->facts(file)) {
                      live.workspace->revealInFileViewer({file});
                  } else {
                      live.workspace->open(Url::fileURL(file.parent_path().native()));
                  }
              });
    return menu;
}

} // namespace

std::optional<std::string> StatusMenu::helpLanguage() {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    // Without a bundle there is nothing to read a language from, so English is taken. With one,
    // the result may be empty, which helpMenu() handles.
    return bundle ? StringTables::language(*bundle) : std::string("en");
}

// Wires the menu to a live manager and to the shared update checker. The closures hold the manager
// weakly, so copies of them never prolong its life. Once it is gone, questions about presets
// answer false or nothing and the actions do nothing.
StatusMenu::Neighbours
StatusMenu::Neighbours::forManager(const std::shared_ptr<DockManager> &manager) {
    const std::weak_ptr<DockManager> weak = manager;
    return {
        .updateTitle = []() -> std::optional<std::string> {
            // No title means that build() leaves the update row out altogether instead of
            // disabling it.
            const UpdateChecker &checker = UpdateChecker::shared();
            return checker.isAvailableInThisCopy() ? std::optional(checker.menuTitle())
                                                   : std::nullopt;
        },
        .updateAction =
            [] {
                // Asked again at the click, because the answer used for the title dates from the
                // building of the menu.
                if (UpdateChecker::shared().isAvailableInThisCopy()) {
                    UpdateChecker::shared().menuAction();
                }
            },
        .loadPreset =
            [weak](std::int64_t slot) {
                const auto alive = weak.lock();
                return alive && alive->loadPreset(slot, DockManager::PresetLoadOrigin::user);
            },
        .savePreset =
            [weak](std::int64_t slot) {
                const auto alive = weak.lock();
                return alive && alive->savePreset(slot, std::nullopt, true);
            },
        .adoptConnectedDisplays =
            [weak](std::int64_t slot) {
                if (const auto alive = weak.lock()) {
                    alive->adoptConnectedDisplays(slot);
                }
            },
        .canUndoPresetLoad =
            [weak] {
                const auto alive = weak.lock();
                return alive && alive->canUndoPresetLoad();
            },
        .undoPresetLoad =
            [weak] {
                if (const auto alive = weak.lock()) {
                    alive->undoPresetLoad();
                }
            },
        .presetSwitchingActive =
            [weak] {
                const auto alive = weak.lock();
                // The manager may have no preset switcher; that counts as switching being off, and
                // presetsMenu() then shows no display sets.
                const auto switcher = alive ? alive->presetSwitcher() : nullptr;
                return switcher && switcher->isActive(alive->settings.value());
            },
        .presetOnScreen = [weak]() -> std::optional<OnScreen> {
            const auto alive = weak.lock();
            if (!alive) {
                return std::nullopt;
            }
            if (const auto slot = alive->settings->loadedPresetSlot()) {
                return OnScreen{.slot = *slot, .changed = false};
            }
            return std::nullopt;
        },
        .openDesktopAndDockSettings =
            [weak] {
                if (const auto alive = weak.lock()) {
                    alive->openDesktopAndDockSettings();
                }
            },
        // Without a support address there is nobody to write to: the entry stays disabled.
        .reportProblem = DockManager::canReportProblem() ? std::function<void()>([weak] {
            if (const auto alive = weak.lock()) {
                alive->reportProblem();
            }
        })
                                                         : std::function<void()>(),
        .createSupportReport =
            [weak] {
                if (const auto alive = weak.lock()) {
                    alive->createSupportReport();
                }
            },
    };
}

// Sums up all docks for one mode row: off when none matches, on when all do, mixed in between.
// With three docks of which two show the shared items, the shared row is mixed, and so is the
// own-items row if the third has its own items.
MenuItemState StatusMenu::state(DockMode mode, const std::vector<DockConfig> &docks) {
    std::size_t matching = 0;
    for (const DockConfig &dock : docks) {
        DockContentSource source = DockContentSource::shared;
        // Mirroring the macOS Dock takes precedence over own items. Such a dock matches neither
        // mode, so a single one keeps both rows from being fully on.
        if (dock.mirrorsSystemDock.value_or(false)) {
            source = DockContentSource::macOSDock;
        } else if (dock.usesOwnItems) {
            source = DockContentSource::own;
        }
        const DockContentSource wanted =
            mode == DockMode::mirrored ? DockContentSource::shared : DockContentSource::own;
        matching += source == wanted ? 1 : 0;
    }
    // This test also covers an empty list. Without it, 0 matches of 0 docks would pass the
    // comparison below and mark both modes as on.
    if (matching == 0) {
        return MenuItemState::off;
    }
    return matching == docks.size() ? MenuItemState::on : MenuItemState::mixed;
}

// Reads everything at once and keeps nothing up to date afterwards, so the menu has to be built
// anew for each opening. The handlers capture the weak reference instead of `manager`, because
// they may run after this call has returned.
std::shared_ptr<Menu> StatusMenu::build(DockManager &manager, const Actions &actions,
                                        const Neighbours &neighbours) {
    // The manager must already be owned by a shared_ptr; otherwise this throws std::bad_weak_ptr.
    const std::shared_ptr<DockManager> shared = manager.shared_from_this();
    const std::weak_ptr<DockManager> weak = shared;
    const DockSettings &settings = manager.settings.value();
    const RuntimeEnvironment &environment = manager.environment();
    auto menu = newMenu();

    addAction(*menu, StringTables::lookup("Settings…"), MenuItemState::off, true,
              actions.showSettings);
    addAction(*menu, StringTables::lookup("Switch windows…"), MenuItemState::off,
              manager.windowSwitcherCanOpen(), [weak] {
                  if (const auto alive = weak.lock()) {
                      alive->openWindowSwitcher(std::nullopt);
                  }
              });
    // In the sandbox the launcher row is missing entirely, while outside it a launcher that cannot
    // open right now only disables the row.
    if (!environment.sandboxed()) {
        addAction(*menu, StringTables::lookup("Open Launcher…"), MenuItemState::off,
                  manager.launcherCanOpen(), [weak] {
                      if (const auto alive = weak.lock()) {
                          alive->openLauncher();
                      }
                  });
    }
    if (neighbours.updateTitle) {
        if (const auto title = neighbours.updateTitle()) {
            addAction(*menu, *title, MenuItemState::off, true, neighbours.updateAction);
        }
    }
    addMenuSeparator(*menu);

    // A plain disabled item serves as the heading of the two mode rows: it can be read but not
    // chosen.
    auto heading = std::make_shared<MenuItem>();
    heading->title = StringTables::lookup("All Docks");
    heading->enabled = false;
    menu->items.push_back(heading);
    for (const DockMode mode : {DockMode::mirrored, DockMode::individual}) {
        // The namespace is needed: the new variable `title` is already in scope in its own
        // initializer and would hide the function of the same name.
        const std::string title = moorlane::title(
            mode == DockMode::mirrored ? DockContentSource::shared : DockContentSource::own);
        // Choosing a row sets the mode even if it is already marked. For a mixed mark this is how
        // the docks are brought to one mode.
        addAction(*menu, title, state(mode, settings.docks), true,
                  settingsEdit(shared, [mode](DockSettings &s) { s.setMode(mode); }));
    }
    addMenuSeparator(*menu);

    // Asked once and handed on, so that the marks inside the submenu and the subtitle of its entry
    // cannot disagree.
    const std::optional<OnScreen> onScreen =
        neighbours.presetOnScreen ? neighbours.presetOnScreen() : std::nullopt;
    auto presets = addSubmenu(*menu, StringTables::lookup("Presets"),
                              presetsMenu(shared, neighbours, onScreen));
    if (onScreen) {
        // The slot on screen may hold no preset any more; the subtitle is then left out.
        if (const auto preset = settings.preset(onScreen->slot)) {
            const std::string name = presetTitle(*preset);
            presets->subtitle = onScreen->changed ? formatText("%@ – changed", {name}) : name;
        }
    }
    addMenuSeparator(*menu);

    // Where the macOS Dock cannot be controlled, a switch would have no effect, so the row leads
    // to the system's own settings instead.
    if (environment.usable(Capability::systemDockControl).isAvailable()) {
        addAction(
            *menu, StringTables::lookup("Hide macOS Dock"),
            settings.hideSystemDock ? MenuItemState::on : MenuItemState::off, true,
            settingsEdit(shared, [](DockSettings &s) { s.hideSystemDock = !s.hideSystemDock; }));
    } else {
        addAction(*menu, StringTables::lookup("macOS Dock: Desktop & Dock Settings…"),
                  MenuItemState::off, true, neighbours.openDesktopAndDockSettings);
    }
    addAction(*menu, StringTables::lookup("Automatically Hide and Show the Docks"),
              settings.autohide ? MenuItemState::on : MenuItemState::off, true,
              settingsEdit(shared, [](DockSettings &s) { s.autohide = !s.autohide; }));
    // This mark comes from the manager's own state and not from the saved settings. The click
    // takes the same path as the toggle shortcut, so both ways of hiding the docks share one
    // state.
    auto hideAll =
        addAction(*menu, StringTables::lookup("Hide All Docks"),
                  manager.docksHiddenByShortcut.value() ? MenuItemState::on : MenuItemState::off,
                  true, [weak] {
                      if (const auto alive = weak.lock()) {
                          alive->toggleDocksByShortcut();
                      }
                  });
    // The key combination is shown only while the shortcut is switched on, so the menu does not
    // advertise keys that are not registered.
    if (settings.toggleShortcut) {
        hideAll->keyEquivalent = "d";
        hideAll->keyModifiers = platform::HotKeyModifiers::control |
                                platform::HotKeyModifiers::shift |
                                platform::HotKeyModifiers::command;
    }
    addMenuSeparator(*menu);

    addSubmenu(*menu, StringTables::lookup("Help"), helpMenu(shared, neighbours));
    addAction(*menu, StringTables::lookup("About Moorlane"), MenuItemState::off, true,
              actions.showAbout);
    addAction(*menu, StringTables::lookup("Quit Moorlane"), MenuItemState::off, true, actions.quit);
    return menu;
}

// ---- The status item and the fixed shortcuts ----

std::shared_ptr<StatusItemController>
StatusItemController::make(std::shared_ptr<DockManager> manager, UpdateChecker &updateChecker,
                           StatusMenu::Actions actions, StatusMenu::Neighbours neighbours) {
    // Creating the object through make_shared gives it the shared owner that weak_from_this() in
    // start() and updateStatusItem() depends on.
    return std::make_shared<StatusItemController>(Token{}, std::move(manager), updateChecker,
                                                  std::move(actions), std::move(neighbours));
}

// Only stores its parts. The icon, the shortcuts and the subscriptions wait for start(), because
// weak_from_this() yields nothing while the constructor is still running.
StatusItemController::StatusItemController(Token, std::shared_ptr<DockManager> manager,
                                           UpdateChecker &updateChecker,
                                           StatusMenu::Actions actions,
                                           StatusMenu::Neighbours neighbours)
    : badgeOutlined([] {
          // Asked at each drawing, so a changed setting shows at the next one.
          const platform::Platform *live = platform::installedPlatform();
          // The platform may not be installed when an icon is drawn, hence the null tests; the
          // contrast setting is asked first and is enough by itself.
          return QuilletAccessibility::increaseContrast() ||
                 (live && live->accessibility && live->accessibility->differentiateWithoutColor());
      }),
      manager_(std::move(manager)), updateChecker_(updateChecker), menuActions_(std::move(actions)),
      neighbours_(std::move(neighbours)) {}

StatusItemController::~StatusItemController() { stop(); }

// Applies the present state directly, then follows changes. It has no guard against a second call,
// which would add another pair of subscriptions, so call it once before a stop().
void StatusItemController::start() {
    updateStatusItem();
    updateShortcut();
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    // Without a main loop there is nowhere to deliver changes: the icon and shortcuts stay as they
    // were just set.
    if (!loop) {
        return;
    }
    // Later turns of the main loop: never inside a settings change.
    const auto later = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->updateStatusItem();
            self->updateShortcut();
        }
    };
    subscriptions_.push_back(
        manager_->settings.onChange([later](const DockSettings &) { later(); }, loop));
    subscriptions_.push_back(updateChecker_.pendingVersion.onChange(
        [later](const std::optional<std::string> &) { later(); }, loop));
}

void StatusItemController::stop() {
    // The subscriptions go first, so that no new settings change is followed while the shortcuts
    // are being released.
    subscriptions_.clear();
    for (const DockShortcut shortcut : {DockShortcut::toggleDocks, DockShortcut::focusDocks}) {
        HotKey::unregisterShortcut(shortcut);
    }
}

// Brings the icon in line with the settings and the pending update. It can be called repeatedly:
// an icon that is already right is neither created again nor redrawn.
void StatusItemController::updateStatusItem() {
    platform::MenuHost *host = platform::Platform::current().menus.get();
    if (!host) {
        return;
    }
    const DockSettings &settings = manager_->settings.value();
    // With no docks the icon appears even when it is switched off in the settings, so that the
    // menu can still be reached.
    const bool shown = settings.showMenuBarIcon || settings.docks.empty();
    bool created = false;
    if (shown && !statusItem_) {
        statusItem_ = host->addStatusItem(autosaveName);
        // The host may return no item. `created` then stays false and the next call tries again.
        if (statusItem_) {
            statusItem_->toolTip = "Moorlane";
            statusItem_->accessibilityLabel = "Moorlane";
            statusItem_->image = BrandMark::menuBarTemplate("Moorlane");
            statusItem_->imageIsTemplate = true;
            statusItem_->action = [weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->statusItemClicked();
                }
            };
            created = true;
        }
    } else if (!shown && statusItem_) {
        host->removeStatusItem(statusItem_);
        statusItem_.reset();
    }
    const std::optional<std::string> pending = updateChecker_.pendingVersion.value();
    // `created` is needed besides the comparison. If version 2.1 was drawn, the icon hidden and
    // then shown again, `pending` still equals `shownUpdate_`, and the new item would otherwise
    // never get its update image.
    if (statusItem_ && (created || pending != shownUpdate_)) {
        statusItem_->image = StatusItemIcon::image(pending, badgeOutlined);
        // macOS draws a template image in the menu bar's own colour, so the icon is a template
        // only while no update is pending.
        statusItem_->imageIsTemplate = !pending.has_value();
        statusItem_->toolTip = StatusItemIcon::label(pending);
        statusItem_->accessibilityLabel = statusItem_->toolTip;
        shownUpdate_ = pending;
    }
}

void StatusItemController::statusItemClicked() {
    if (!statusItem_) {
        return;
    }
    // The local copy keeps the item alive until the end of the click, even if `statusItem_` is
    // reset in the meantime.
    const auto item = statusItem_;
    item->menu = StatusMenu::build(*manager_, menuActions_, neighbours_);
    item->performClick();
    // Detached after each use: every click builds a fresh menu.
    item->menu.reset();
}

// Tells whether the settings ask for a shortcut; updateShortcut() additionally requires that it
// has an action.
bool StatusItemController::wanted(DockShortcut shortcut) const {
    const DockSettings &settings = manager_->settings.value();
    switch (shortcut) {
    case DockShortcut::toggleDocks:
        return settings.toggleShortcut;
    case DockShortcut::focusDocks:
        // Moving the focus to the docks also needs keyboard navigation to be available here; the
        // setting alone is not enough.
        return settings.focusShortcut &&
               manager_->environment().availability(Capability::keyboardNavigation).isAvailable();
    }
    // Reached only by a value that is none of the cases above.
    return false;
}

// Stores what the two shortcuts do without registering any keys; that is left to updateShortcut().
// The actions hold the manager weakly and do nothing once it is gone.
void StatusItemController::setShortcutActions(const std::shared_ptr<DockManager> &manager) {
    const std::weak_ptr<DockManager> weakManager = manager;
    HotKey::setAction(DockShortcut::toggleDocks, [weakManager] {
        if (const auto held = weakManager.lock()) {
            held->toggleDocksByShortcut();
        }
    });
    HotKey::setAction(DockShortcut::focusDocks, [weakManager] {
        const auto held = weakManager.lock();
        if (!held) {
            return;
        }
        // The keyboard feature is searched for at each key press, so the action holds no reference
        // to it. The first one found is toggled; if there is none, the key press has no effect.
        for (const auto &feature : held->features()) {
            if (const auto keyboard = std::dynamic_pointer_cast<KeyboardFeature>(feature)) {
                keyboard->toggle();
                return;
            }
        }
    });
}

bool StatusItemController::isRegistered(DockShortcut shortcut) {
    return HotKey::isRegistered(shortcut);
}

// Tells the user about a shortcut that could not be set up. Both shortcuts share one flag, so if
// both fail only the first is reported.
void StatusItemController::reportFailure(DockShortcut shortcut) {
    if (reportedShortcutFailure_) {
        return;
    }
    // Set before reporting. updateShortcut() runs again after each settings change, and without
    // the flag the same message would come back every time.
    reportedShortcutFailure_ = true;
    manager_->report(formatText("The keyboard shortcut %@ could not be set up; another app may be "
                                "using it. The docks work without it. Free the shortcut in the "
                                "other app, or turn it off in the settings of Moorlane.",
                                {symbols(shortcut)}),
                     std::nullopt, true);
}

void StatusItemController::updateShortcut() {
    // The window switcher's shortcut belongs to the manager, which is asked to bring it in line on
    // the same occasions as the two below.
    manager_->reconcileWindowSwitcherShortcut();
    for (const DockShortcut shortcut : {DockShortcut::toggleDocks, DockShortcut::focusDocks}) {
        // A shortcut without an action is not registered, as it would claim the keys and then do
        // nothing. This is why setShortcutActions() has to come before start(); actions set later
        // take effect only at the next change.
        if (wanted(shortcut) && HotKey::hasAction(shortcut)) {
            if (HotKey::registerShortcut(shortcut)) {
                reportFailure(shortcut);
            }
        } else {
            // Also reached when the user switches a shortcut off or keyboard navigation becomes
            // unavailable, which gives the keys back to other applications.
            HotKey::unregisterShortcut(shortcut);
        }
    }
}

} // namespace moorlane
