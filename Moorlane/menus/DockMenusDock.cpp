// The dock's own entries of a context menu. The dock is read once, when the entries are built:
// that copy decides what is offered and marked, and the toggles and the position entries keep it,
// so a menu left open across a change still does what it showed.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/RawEnum.h"

#include <algorithm>

namespace moorlane {

namespace {

// What every entry of the dock block captures.
struct DockEntryContext {
    std::weak_ptr<DockManager> manager;
    Uuid dockID;

    // One option change on the dock as it is when chosen, committed once; nothing once the
    // manager is gone or shut down (the funnel's edit refuses then).
    void changeDock(const DockSettings::DockChange &change) const {
        if (const auto owner = manager.lock()) {
            owner->edit([&](DockSettings &copy) { copy.updateDock(dockID, change); });
        }
    }

    void openSettingsWindow() const {
        const auto owner = manager.lock();
        if (owner && owner->settingsWindowPresenter) {
            owner->settingsWindowPresenter(dockID);
        }
    }

    std::shared_ptr<ActionMenuItem> item(std::string title, bool marked,
                                         ActionMenuItem::Handler handler,
                                         bool enabled = true) const {
        return ActionMenuItem::make(std::move(title), MenuParts::checked(marked), enabled, nullptr,
                                    std::move(handler));
    }
};

// Where a dock starts floating from the menu, as fractions of its display's visible frame.
DockFloat floatingStart(DockEdge edge) {
    return DockFloat::startingAt(edge);
}

void addSourceMenu(platform::Menu &menu, const DockEntryContext &context, const DockConfig &dock) {
    platform::Menu &sources =
        MenuParts::addSubmenu(menu, StringTables::lookup("What does this dock show?"));
    const DockContentSource current = dock.contentSource();
    for (const auto &[source, raw] : RawEnumTable<DockContentSource>::entries) {
        sources.items.push_back(
            context.item(title(source), source == current, [context, source = source] {
                const auto owner = context.manager.lock();
                if (!owner || owner->didShutDown()) {
                    return;
                }
                // A source that cannot be set at once is finished in the settings window.
                if (!owner->chooseContent(source, context.dockID)) {
                    context.openSettingsWindow();
                }
            }));
    }
}

void addPositionMenu(platform::Menu &menu, const DockEntryContext &context,
                     const DockConfig &dock) {
    platform::Menu &edges =
        MenuParts::addSubmenu(menu, StringTables::lookup("Position on This Display"));
    for (const auto &[edge, raw] : RawEnumTable<DockEdge>::entries) {
        edges.items.push_back(context.item(title(edge), edge == dock.edge,
                                           [context, display = dock.displayUUID, edge = edge] {
                                               if (const auto owner = context.manager.lock()) {
                                                   owner->edit([&](DockSettings &copy) {
                                                       copy.moveDock(context.dockID, display, edge);
                                                   });
                                               }
                                           }));
    }
}

void addFullScreenMenu(platform::Menu &menu, const DockEntryContext &context,
                       const DockConfig &dock, const DockSettings &settings) {
    platform::Menu &behaviors = MenuParts::addSubmenu(menu, StringTables::lookup("In Full Screen"));
    behaviors.items.push_back(context.item(
        formatText("As set for all docks (%@)", {title(settings.fullScreenBehavior)}),
        !dock.fullScreenBehavior, [context] {
            context.changeDock([](DockConfig &edited) { edited.fullScreenBehavior.reset(); });
        }));
    MenuParts::addSeparator(behaviors);
    // Needing a permission still offers it: only an edition without it disables the entry.
    const bool makeRoomAvailable =
        AppEnvironment::current().availability(Capability::fullScreenMakeRoom).kind() !=
        Availability::Kind::unavailable;
    for (const auto &[behavior, raw] : RawEnumTable<FullScreenBehavior>::entries) {
        const bool offered = behavior != FullScreenBehavior::makeRoom || makeRoomAvailable;
        std::string name =
            offered ? title(behavior)
                    : formatText("%@ (not available in this edition)", {title(behavior)});
        behaviors.items.push_back(context.item(
            std::move(name), dock.fullScreenBehavior == behavior,
            [context, behavior = behavior] {
                context.changeDock(
                    [behavior](DockConfig &edited) { edited.fullScreenBehavior = behavior; });
            },
            offered));
    }
}

void addHidingMenu(platform::Menu &menu, const DockEntryContext &context, const DockConfig &dock,
                   const DockSettings &settings) {
    platform::Menu &hiding = MenuParts::addSubmenu(menu, StringTables::lookup("Automatic Hiding"));
    hiding.items.push_back(context.item(
        formatText(
            "As set for all docks (%@)",
            {StringTables::lookup(settings.autohide ? "Hide automatically" : "Always visible")}),
        !dock.autohide,
        [context] { context.changeDock([](DockConfig &edited) { edited.autohide.reset(); }); }));
    MenuParts::addSeparator(hiding);
    for (const bool hides : {false, true}) {
        hiding.items.push_back(context.item(
            StringTables::lookup(hides ? "Hide automatically" : "Always visible"),
            dock.autohide == hides, [context, hides] {
                context.changeDock([hides](DockConfig &edited) { edited.autohide = hides; });
            }));
    }
}

void addRowsMenu(platform::Menu &menu, const DockEntryContext &context, const DockConfig &dock) {
    platform::Menu &rows = MenuParts::addSubmenu(menu, StringTables::lookup("Rows"));
    const std::int64_t marked = std::clamp<std::int64_t>(dock.rows.value_or(1), 1, 4);
    for (std::int64_t count = 1; count <= 4; ++count) {
        rows.items.push_back(context.item(std::to_string(count), count == marked, [context, count] {
            context.changeDock([count](DockConfig &edited) {
                // One row is the default and is stored as no value.
                edited.rows = count == 1 ? std::nullopt : std::optional(count);
            });
        }));
    }
}

} // namespace

void DockMenus::addDockItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                             const Uuid &dockID) {
    const DockSettings &settings = manager->settings.value();
    const std::optional<DockConfig> found = settings.dock(dockID);
    if (!found) {
        return;
    }
    const DockConfig &dock = *found;
    const DockEntryContext context{.manager = manager, .dockID = dockID};
    const RuntimeEnvironment &environment = manager->environment();
    const bool sandboxed = environment.sandboxed();
    const bool actionPad = dock.isActionPad();

    addTabItems(menu, manager, dock);
    if (!actionPad) {
        addSourceMenu(menu, context, dock);
    }
    if (!dock.zone) {
        addPositionMenu(menu, context, dock);
    }
    addFullScreenMenu(menu, context, dock, settings);
    addHidingMenu(menu, context, dock, settings);
    // A setting already in force stays offered where the environment would not offer it, so
    // that it can be switched off.
    if (!dock.zone && (!sandboxed || dock.floating)) {
        menu.items.push_back(
            context.item(StringTables::lookup("Free-Floating"), dock.floating.has_value(),
                         [context, floats = dock.floating.has_value(), edge = dock.edge] {
                             context.changeDock([floats, edge](DockConfig &edited) {
                                 if (floats) {
                                     edited.floating.reset();
                                 } else {
                                     edited.floating = floatingStart(edge);
                                 }
                             });
                         }));
    }
    if (!sandboxed || actionPad || dock.rows.value_or(1) >= 2) {
        addRowsMenu(menu, context, dock);
    }
    const bool captions = dock.captions == true;
    if (!sandboxed || actionPad || captions) {
        menu.items.push_back(context.item(
            StringTables::lookup("Captions under the buttons"), captions, [context, captions] {
                context.changeDock([captions](DockConfig &edited) {
                    edited.captions = captions ? std::nullopt : std::optional(true);
                });
            }));
    }
    if (!actionPad && dock.mirrorsSystemDock != true) {
        const bool windows = dock.viewMode == DockViewMode::windows;
        // Needing a permission still leaves it to the user to switch on.
        const bool trackable = environment.usable(Capability::windowTracking).kind() !=
                               Availability::Kind::unavailable;
        menu.items.push_back(context.item(
            StringTables::lookup("Show Windows Instead of Items"), windows,
            [context, windows] {
                context.changeDock([windows](DockConfig &edited) {
                    edited.viewMode = windows ? std::nullopt : std::optional(DockViewMode::windows);
                });
            },
            trackable));
    }
    menu.items.push_back(context.item(StringTables::lookup("Remove This Dock…"), false, [context] {
        // Asked after shutdown the answer could not be carried out, so nothing is asked.
        const auto owner = context.manager.lock();
        if (owner && !owner->didShutDown()) {
            owner->removeDockAfterConfirmation(context.dockID);
        }
    }));
}

} // namespace moorlane
