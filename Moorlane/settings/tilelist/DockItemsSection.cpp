/*
 * Builds the settings section that shows the items of one dock and lets the user change them. The
 * body draws either a read-only list, for a dock that mirrors the macOS Dock, or a component that
 * holds the group being edited and draws the editable list from the model's current entries. The
 * list gets closures that find the options, menu entries and icon actions of a row; what they and
 * the add bar's buttons change goes back through the model's state. Group editing runs through one
 * optional value: the More menu, a row or a pending editor request sets it, and the add bar's
 * sheet shows the editor while it is set.
 */
#include "Moorlane/settings/tilelist/DockItemsSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/items/ReorderableItemList.h"
#include "Moorlane/settings/tilelist/FolderOptionsView.h"
#include "Moorlane/settings/tilelist/GroupEditor.h"
#include "Moorlane/settings/tilelist/SpacerOptionsView.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/CustomAppIcons.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/environment/RuntimeEnvironment.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

using Weak = std::weak_ptr<SettingsModel>;

bool hasKind(const std::vector<DockEntry> &entries, DockItemKind kind) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const DockEntry &entry) { return entry.kind == kind; });
}

// Tests the size alone, not the kind of the entry, so it relies on other kinds of entry not
// carrying the flexible size.
bool hasFlexibleSpacer(const std::vector<DockEntry> &entries) {
    return std::any_of(entries.begin(), entries.end(), [](const DockEntry &entry) {
        return entry.spacerSize == SpacerSize::flexible;
    });
}

// The English wording is itself the lookup key, so changing a literal in this code also changes
// which table entry is asked for.
std::string itemsText(std::string_view key) { return StringTables::lookup(key); }

// Takes a key, not finished text. Notes that join or format several pieces build their InfoNote
// directly instead.
ui::Node note(std::string_view key) { return InfoNote{itemsText(key), InfoNote::Kind::info}; }

// The rows of a list that cannot be edited here: every move or removal asks about the mirror.
ui::Node mirrorBody(const std::shared_ptr<SettingsModel> &model, const Uuid &dockID) {
    // The closures below stay in the nodes after this function returns. Holding the model weakly
    // keeps them from prolonging its life; once it is gone, a click does nothing.
    const Weak weak = model;
    std::vector<ui::Node> rows;
    rows.push_back(InfoNote{itemsText("This dock shows your macOS Dock.") + " " +
                                itemsText("Change it there – or turn it into an own list."),
                            InfoNote::Kind::info});
    std::vector<DockEntry> entries = model->state().entries(dockID);
    // With no entries the list is left out, while the note and the button for making an own list
    // remain.
    if (!entries.empty()) {
        const auto explain = [weak, dockID] {
            if (const auto live = weak.lock()) {
                live->state().explainSystemDockMirror(dockID);
            }
        };
        // The rows get no options, extras or icon actions, unlike those in listBody. Dragging and
        // removing stay wired up so that an attempt leads to the explanation instead of being
        // ignored.
        rows.push_back(ReorderableItemList{.entries = std::move(entries),
                                           .move =
                                               [explain](const Uuid &, std::int64_t) {
                                                   explain();
                                                   // Reports to the list that the move did not happen,
                                                   // since the order belongs to the macOS Dock.
                                                   return false;
                                               },
                                           .remove = [explain](const DockEntry &) { explain(); },
                                           .announce =
                                               [weak](const std::string &said) {
                                                   if (const auto live = weak.lock()) {
                                                       live->announce(said);
                                                   }
                                               }});
    }
    rows.push_back(ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                              {ui::button(itemsText("Make Own List"),
                                          [weak, dockID] {
                                              if (const auto live = weak.lock()) {
                                                  live->state().makeOwnList(dockID);
                                              }
                                          })
                                   .fixedSize(),
                               ui::spacer()})
                       .environment(ui::controlSizeKey(), ui::ControlSize::small));
    // The probe name and anchor are the same as in listBody. The body shows one of the two
    // sections, never both, so whatever looks for "inspector.list" finds the list in either case.
    return probeFrame(SettingsSection{itemsText("Items of your macOS Dock"), std::nullopt,
                                      std::move(rows)},
                      "inspector.list")
        .anchor("inspector.list");
}

using EditedBinding = ui::Binding<std::optional<EditedGroup>>;

// Builds the entries of the More menu. The flag for the Trash is as old as the last drawing, so
// the action behind that entry checks the list again itself.
std::vector<ui::MenuItem> moreEntries(const std::shared_ptr<SettingsModel> &model,
                                      const Uuid &dockID, bool hasTrash,
                                      const EditedBinding &edited) {
    const Weak weak = model;
    // Turns a function that needs a live model and a dock into a menu action without arguments.
    // The model is locked when the entry is chosen, not when the menu is built, and the returned
    // closure owns copies of all it uses.
    const auto run = [weak, dockID](std::function<void(SettingsModel &, const Uuid &)> body) {
        return [weak, dockID, body] {
            if (const auto live = weak.lock()) {
                body(*live, dockID);
            }
        };
    };
    // This helper captures by reference, which is fine because it is called only within this
    // function. The action it stores comes from run and keeps its own copy of the size.
    const auto spacer = [&](std::string_view title, SpacerSize size) {
        return ui::MenuItem{.title = itemsText(title),
                            .action = run([size](SettingsModel &m, const Uuid &id) {
                                StackListActions::addSpacer(size, id, m);
                            })};
    };
    std::vector<ui::MenuItem> items;
    items.push_back(
        {.title = itemsText("Add Separator"), .action = run(&DockItemsSection::addSeparator)});
    items.push_back(spacer("Add Small Spacer", SpacerSize::small));
    items.push_back(spacer("Add Large Spacer", SpacerSize::large));
    items.push_back(spacer("Add Flexible Spacer", SpacerSize::flexible));
    items.push_back(ui::menuDivider());
    // The editor opens on the new group, in the list it was added to.
    items.push_back({.title = itemsText("New Group…"),
                     .action = run([edited](SettingsModel &m, const Uuid &id) {
                         // When no group could be added there is no value, and no editor opens.
                         // Otherwise the context returned with the new id is passed on, so the
                         // editor works on the list that received the group.
                         if (const auto added = StackListActions::addGroup(id, m)) {
                             edited.set(EditedGroup{added->id, added->context});
                         }
                     })});
    // Without a usable Trash both the divider and the entry are left out. With one, the entry
    // stays visible but is disabled while the list already holds a Trash.
    if (model->state().environment().usable(Capability::trash).isAvailable()) {
        items.push_back(ui::menuDivider());
        items.push_back({.title = itemsText("Add Trash"),
                         .action = run(&DockItemsSection::addTrash),
                         .enabled = !hasTrash});
    }
    return items;
}

// Hears the pending group editor request change for as long as the add bar is shown.
struct EditorRequestObservation {
    // Held as a plain pointer and used again in the destructor, so the request must outlive this
    // observation.
    StackEditorRequest *request = nullptr;
    std::uint64_t number = 0;
    // The number returned by observe identifies this registration and is what the destructor needs
    // to end it.
    EditorRequestObservation(StackEditorRequest &observed, std::function<void()> changed)
        : request(&observed), number(observed.observe(std::move(changed))) {}
    ~EditorRequestObservation() { request->stopObserving(number); }
    // A copy would carry the same number, and whichever of the two was destroyed first would end
    // the observation for both.
    EditorRequestObservation(const EditorRequestObservation &) = delete;
    EditorRequestObservation &operator=(const EditorRequestObservation &) = delete;
};

// Opens the editor for a request of this dock; a request for another dock stays pending. A
// request without a context edits the list the dock shows then.
void takeEditorRequest(StackEditorRequest *request, const Uuid &dockID,
                       const EditedBinding &edited) {
    // The add bar may be built without a request object; then there is nothing to take.
    if (!request) {
        return;
    }
    // The pair holds the group's id and the optional context of its list. Setting the binding is
    // what opens the sheet in the add bar.
    if (auto taken = request->take(dockID)) {
        edited.set(EditedGroup{taken->first, std::move(taken->second)});
    }
}

ui::Node addBar(const std::shared_ptr<SettingsModel> &model, const Uuid &dockID, bool hasTrash,
                const EditedBinding &edited, StackEditorRequest *request) {
    return ui::component("DockItemsAddBar", [model, dockID, hasTrash, edited,
                                             request](ui::Context &ctx) {
        if (request) {
            // Made once and kept in the component's state, so redrawing does not register again.
            // The shared pointer is needed because the observation cannot be copied. When the
            // state lets go of it, its destructor ends the registration.
            ctx.stateOnce<std::shared_ptr<EditorRequestObservation>>("editorRequest", [&] {
                return std::make_shared<EditorRequestObservation>(*request, ctx.invalidator());
            });
        }
        const Weak weak = model;
        // A function rather than a finished vector, because the row and the stack below each need
        // their own set of nodes and move them away.
        const auto controls = [&] {
            std::vector<ui::Node> out;
            out.push_back(
                probeFrame(
                    settingsAnchor(ui::button(ui::label(itemsText("Add App or Folder…"), "plus"),
                                              [weak, dockID] {
                                                  if (const auto live = weak.lock()) {
                                                      live->state().presentAddPanel(dockID);
                                                  }
                                              }),
                                   itemsText("Add App or Folder…")),
                    "inspector.button")
                    .anchor("inspector.button"));
            out.push_back(ui::Node(SettingsMenu{SettingsMenu::Kind::button, itemsText("More"),
                                                moreEntries(model, dockID, hasTrash, edited)})
                              .fixedSize());
            return out;
        };
        ui::Node stacked = ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, controls())
                               .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        ui::Node bar = ui::empty();
        // Above the threshold the controls are stacked without measuring. At or below it, the
        // first layout that fits the width wins: the row if there is room, else the stack. The
        // stacked node is moved in just one of the two branches.
        if (ctx.environment().get(settingsTextScaleKey()) > DockItemsSection::stackedAboveScale) {
            bar = std::move(stacked);
        } else {
            std::vector<ui::Node> wide = controls();
            // The spacer takes up the rest of the row, so the controls stay at the leading edge.
            // The stack gets the same effect from its leading frame.
            wide.push_back(ui::spacer());
            bar = ui::viewThatFits(
                ui::Axis::horizontal,
                {ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(wide)),
                 std::move(stacked)});
        }
        // The sheet is identified by the group's id; the context is not part of that identity. The
        // editor closes by clearing the binding, which also makes room for the next request.
        ui::Node sheet = ui::sheet<EditedGroup>(
            edited, [](const EditedGroup &group) { return group.id.text(); },
            [model, dockID, edited](const EditedGroup &group) {
                return ui::Node(GroupEditorView{model, dockID, group.id, group.context,
                                                [edited] { edited.set(std::nullopt); }});
            });
        // The request's dock is watched with its group: the same group of a shared list asked
        // for in another dock is a new request too.
        using Requested = std::pair<std::optional<Uuid>, std::optional<Uuid>>;
        // A request that changes calls the invalidator, this body runs again, and the new pair
        // differs from the previous one, which triggers onChange below. Without a request object
        // the pair stays empty on both sides and never changes.
        const Requested requested =
            request ? Requested{request->groupID(), request->dockID()} : Requested{};
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 0},
                          {std::move(bar).environment(ui::controlSizeKey(), ui::ControlSize::small),
                           std::move(sheet)})
            .onAppear([request, dockID, edited] { takeEditorRequest(request, dockID, edited); })
            .onChange(requested, [request, dockID, edited](const Requested &, const Requested &) {
                takeEditorRequest(request, dockID, edited);
            });
    });
}

// Used for a dock with its own list that is no Action Pad; listBody makes that choice. The
// commands act on that whole list rather than on single items.
ui::Node listCommands(const std::shared_ptr<SettingsModel> &model, const Uuid &dockID) {
    const Weak weak = model;
    // Builds a row whose button calls one member function of the model's state with the dock's id.
    // The function pointer is copied into the button's closure, so new commands of the same
    // signature need just one more call here.
    const auto command = [&](std::string_view title, std::string_view subtitle,
                             std::string_view button,
                             void (SettingsModelState::*act)(const Uuid &)) {
        return ui::Node(SettingsRow{itemsText(title), itemsText(subtitle),
                                    ui::button(itemsText(button), [weak, dockID, act] {
                                        if (const auto live = weak.lock()) {
                                            (live->state().*act)(dockID);
                                        }
                                    })});
    };
    std::vector<ui::Node> rows;
    rows.push_back(command("Make this list the shared list",
                           "Every dock that shows the shared list then shows this list.", "Use…",
                           &SettingsModelState::requestAdoptAsShared));
    rows.push_back(command("Reset to the shared list",
                           "Replaces this list with a copy of the shared list.", "Reset…",
                           &SettingsModelState::requestResetToShared));
    // Asked at each drawing: where the macOS Dock cannot be read, the row is absent rather than
    // disabled.
    if (model->state().canReadSystemDock()) {
        rows.push_back(ui::Node(SettingsRow{
            itemsText("Import from the macOS Dock"),
            itemsText("Replaces the list of this dock with the items of the macOS Dock."),
            ui::button(itemsText("Import…"), [weak, dockID] {
                if (const auto live = weak.lock()) {
                    live->state().importFromSystemDock(dockID);
                }
            })}));
    }
    return probeFrame(SettingsSection{std::nullopt, std::nullopt, std::move(rows)},
                      "inspector.listCommands")
        .anchor("inspector.listCommands");
}

// One entry of a choice menu: the current value carries the check mark. Choosing the current
// value runs its edit too (for the sort key that still clears a stored direction).
ui::MenuItem choiceEntry(std::string title, bool current, std::function<void()> action) {
    return ui::MenuItem{.title = std::move(title), .action = std::move(action), .checked = current};
}

// Builds the folder submenus. The check marks come from the item as it was when the menu was
// built, while each edit receives the stored tile at the time of choosing.
std::vector<ui::MenuItem>
folderExtras(const DockItem &item,
             const std::function<void(std::function<void(DockItem &)>)> &change) {
    std::vector<ui::MenuItem> styles;
    // A folder without a stored style shows the check mark at automatic. Choosing automatic stores
    // it explicitly.
    const StackStyle style = item.stackStyle.value_or(StackStyle::automatic);
    for (const StackStyle each : {StackStyle::automatic, StackStyle::fan, StackStyle::grid,
                                  StackStyle::list, StackStyle::menu}) {
        styles.push_back(choiceEntry(title(each), each == style, [change, each] {
            change([each](DockItem &tile) { tile.stackStyle = each; });
        }));
    }
    std::vector<ui::MenuItem> keys;
    const StackSortKey key = item.effectiveSortKey();
    for (const StackSortKey each :
         {StackSortKey::name, StackSortKey::dateAdded, StackSortKey::dateModified,
          StackSortKey::dateCreated, StackSortKey::kind}) {
        keys.push_back(choiceEntry(title(each), each == key, [change, each] {
            change([each](DockItem &tile) {
                tile.sortKey = each;
                // Drops a direction chosen for the previous key, so a reversal made while sorting
                // by name does not carry over when the user switches to a date.
                tile.sortAscending = std::nullopt;
            });
        }));
    }
    keys.push_back(ui::menuDivider());
    // Checked when the direction in force differs from the natural one of the key. If a key is
    // naturally ascending and the folder sorts descending, false differs from true and the mark
    // shows; choosing the entry stores true, the two agree, and the mark goes.
    keys.push_back(choiceEntry(itemsText("Reverse Order"),
                               item.effectiveSortAscending() != naturallyAscending(key), [change] {
                                   change([](DockItem &tile) {
                                       // Flips the direction the tile has at that moment, not the
                                       // one seen when the menu was built, and stores the result
                                       // explicitly even if it equals the natural direction.
                                       tile.sortAscending = !tile.effectiveSortAscending();
                                   });
                               }));
    std::vector<ui::MenuItem> icons;
    const StackTileIcon icon = item.effectiveTileIcon();
    for (const auto &[each, name] :
         {std::pair{StackTileIcon::standard, "Folder"}, std::pair{StackTileIcon::stack, "Stack"}}) {
        // A plain copy for the closures to capture by value, since the pairs exist only for the
        // duration of the loop.
        const StackTileIcon chosen = each;
        icons.push_back(choiceEntry(itemsText(name), chosen == icon, [change, chosen] {
            change([chosen](DockItem &tile) { tile.tileIcon = chosen; });
        }));
    }
    // The divider at the end separates these submenus from entries placed after them in the same
    // menu.
    return {ui::submenu(itemsText("View content as"), std::move(styles)),
            ui::submenu(itemsText("Sort by"), std::move(keys)),
            ui::submenu(itemsText("Display as"), std::move(icons)), ui::menuDivider()};
}

std::vector<ui::MenuItem>
spacerExtras(const DockItem &item,
             const std::function<void(std::function<void(DockItem &)>)> &change) {
    std::vector<ui::MenuItem> sizes;
    // A spacer without a stored size counts as small, so Small carries the check mark.
    const SpacerSize size = item.spacerSize.value_or(SpacerSize::small);
    for (const SpacerSize each : {SpacerSize::small, SpacerSize::large, SpacerSize::flexible}) {
        sizes.push_back(choiceEntry(title(each), each == size, [change, each] {
            change([each](DockItem &tile) { tile.spacerSize = each; });
        }));
    }
    return {ui::submenu(itemsText("Size"), std::move(sizes)), ui::menuDivider()};
}

} // namespace

// One slot for the whole program, created on first use and returned by reference so that other
// code can fill it. While it is empty, options offers nothing for action tiles.
DockItemsSection::SequenceEditor &DockItemsSection::sequenceEditor() {
    static SequenceEditor editor;
    return editor;
}

// Decides how a row opens its options: in a popover, by running an action, or not at all when the
// result is empty. The kind is taken from the entry; only action tiles need a look into the
// settings here.
std::optional<ItemOptions> DockItemsSection::options(const DockEntry &entry) const {
    // The popover views need a shared pointer, so these closures keep the model alive as long as
    // the options exist. The group case below holds it weakly.
    const std::shared_ptr<SettingsModel> shared = model;
    const Uuid dockID = dock.id;
    const Uuid itemID = entry.id;
    switch (entry.kind) {
    case DockItemKind::folder:
        return ItemOptions::inPopover([shared, dockID, itemID] {
            return ui::Node(FolderOptionsView{shared, dockID, itemID});
        });
    case DockItemKind::spacer:
        return ItemOptions::inPopover([shared, dockID, itemID] {
            return ui::Node(SpacerOptionsView{shared, dockID, itemID});
        });
    case DockItemKind::group: {
        // An Action Pad has no add bar, so no editor sheet to open.
        if (dock.actionPad == true || !openGroupEditor) {
            return std::nullopt;
        }
        const Weak weak = model;
        const auto open = openGroupEditor;
        return ItemOptions::run([weak, dockID, itemID, open] {
            if (const auto live = weak.lock()) {
                // The context is read when the editor is opened, so it names the list the dock
                // shows then, even if the dock has switched since the row was drawn.
                open(itemID, live->state().shownContent(dockID));
            }
        });
    }
    case DockItemKind::action: {
        // Copied so that the popover keeps a working function even if the slot is filled anew
        // later.
        const SequenceEditor editor = sequenceEditor();
        const std::optional<DockItem> item =
            FolderOptionsView::item(model->state().settings(), dockID, itemID);
        // Just a sequence has options. The tests run from left to right, so the item and its
        // action are known to exist before the kind is read.
        if (!editor || !item || !item->action || item->action->kind != DockActionKind::sequence) {
            return std::nullopt;
        }
        return ItemOptions::inPopover(
            [editor, shared, dockID, itemID] { return editor(shared, dockID, itemID); });
    }
    default:
        return std::nullopt;
    }
}

std::vector<ui::MenuItem> DockItemsSection::contextExtras(const DockEntry &entry) const {
    // The entry lacks details the menus need, such as a folder's sort key, so the stored item is
    // looked up. If it has gone in the meantime, the row gets no extras.
    const std::optional<DockItem> item =
        FolderOptionsView::item(model->state().settings(), dock.id, entry.id);
    if (!item) {
        return {};
    }
    const Weak weak = model;
    const Uuid dockID = dock.id;
    const Uuid itemID = entry.id;
    // Each choice edits the tile in the list the dock shows when it is chosen, one step each.
    const auto change = [weak, dockID, itemID](std::function<void(DockItem &)> edit) {
        if (const auto live = weak.lock()) {
            StackListActions::update(itemID, dockID, *live, std::nullopt, std::nullopt, edit);
        }
    };
    switch (item->kind) {
    case DockItemKind::folder:
        return folderExtras(*item, change);
    case DockItemKind::spacer:
        return spacerExtras(*item, change);
    case DockItemKind::group: {
        std::vector<ui::MenuItem> extras;
        // Reuses the row's own options, so menu and row open the editor the same way, and the
        // entry is missing wherever options offers none, as in an Action Pad. Ungroup does not
        // depend on this.
        if (const std::optional<ItemOptions> editor = options(entry)) {
            extras.push_back({.title = itemsText("Edit Group…"), .action = editor->action});
        }
        extras.push_back({.title = itemsText("Ungroup"), .action = [weak, dockID, itemID] {
                              if (const auto live = weak.lock()) {
                                  live->state().updateShownTab(
                                      dockID, std::nullopt,
                                      [&](DockLayout &layout) { layout.ungroup(itemID); });
                              }
                          }});
        extras.push_back(ui::menuDivider());
        return extras;
    }
    default:
        return {};
    }
}

std::string DockItemsSection::groupCreationHint() { return GroupCreationHint::text(); }

// Inserts at the end index that StackListActions gives for the layout, whereas addTrash goes by
// the plain number of items.
void DockItemsSection::addSeparator(SettingsModel &model, const Uuid &dockID) {
    model.state().updateShownTab(dockID, std::nullopt, [](DockLayout &layout) {
        layout.insert(DockItem::separator(), StackListActions::endIndex(layout));
    });
}

void DockItemsSection::addTrash(SettingsModel &model, const Uuid &dockID) {
    model.state().updateShownTab(dockID, std::nullopt, [](DockLayout &layout) {
        // Checked inside the edit, on the very layout about to change, so calling this twice does
        // not add a second Trash.
        const bool listed =
            std::any_of(layout.items.begin(), layout.items.end(),
                        [](const DockItem &item) { return item.kind == DockItemKind::trash; });
        if (!listed) {
            // The index equals the number of items, which is the place after the last one: with
            // three items, 0 to 2 are taken and the Trash goes to 3.
            layout.insert(DockItem::trash(), static_cast<std::int64_t>(layout.items.size()));
        }
    });
}

// Offers a custom icon for app tiles of a list that can be edited here; other kinds, and a dock
// that mirrors the macOS Dock, get nothing.
std::optional<ItemIconActions> DockItemsSection::iconActions(const DockEntry &entry) const {
    // A local copy: the layout and the item found below are read from it until the function
    // returns. The closures therefore capture ids and the title, never the item itself.
    const DockSettings settings = model->state().settings();
    if (entry.kind != DockItemKind::app || settings.isMirroringSystemDock(dock.id)) {
        return std::nullopt;
    }
    const DockLayout &layout = settings.layout(dock.id);
    const auto item = std::find_if(layout.items.begin(), layout.items.end(),
                                   [&](const DockItem &each) { return each.id == entry.id; });
    if (item == layout.items.end()) {
        return std::nullopt;
    }
    const Weak weak = model;
    const Uuid dockID = dock.id;
    const Uuid itemID = entry.id;
    const std::string title = ItemRow::title(entry);
    ItemIconActions actions;
    actions.choose = [weak, itemID, title, dockID] {
        if (const auto live = weak.lock()) {
            live->state().chooseAppIcon(itemID, title, dockID);
        }
    };
    // Resetting makes sense only for a tile with a stored icon. Without one, reset stays unset and
    // the readability check is skipped.
    if (item->iconAssetID) {
        actions.reset = [weak, itemID, title, dockID] {
            if (const auto live = weak.lock()) {
                // An empty asset id removes the custom icon. The list to change is read at the
                // time of the click.
                live->state().setAppIcon(std::nullopt, itemID, title,
                                         live->state().shownContent(dockID), dockID);
            }
        };
        // An asset id that resolves to no icon marks the icon as unreadable. The resolver's
        // messages are dropped here, because this runs to draw a row.
        actions.isUnreadable =
            !CustomAppIcons::resolved(*item, settings, [](std::string_view) {}).has_value();
    }
    return actions;
}

ui::Node DockItemsSection::body() const {
    // A mirrored dock needs no editor state, so it is handled before the component is created.
    if (dock.mirrorsSystemDock == true) {
        return mirrorBody(model, dock.id);
    }
    // The edited group is the section's own state, one per dock: another dock's section never
    // shows this one's sheet.
    const DockItemsSection self = *this;
    return ui::component("DockItemsSection",
                         [self](ui::Context &ctx) {
                             // The editedGroup field supplies just the initial value; from then on
                             // the state kept under this key counts across redraws.
                             ui::State<std::optional<EditedGroup>> edited =
                                 ctx.state<std::optional<EditedGroup>>("editedGroup",
                                                                       self.editedGroup);
                             DockItemsSection bound = self;
                             // Set on the copy before listBody runs, because listBody copies the
                             // section once more for its row closures, and options needs the
                             // opener there.
                             bound.openGroupEditor =
                                 [edited](const Uuid &groupID,
                                          const std::optional<ContentContext> &context) mutable {
                                     edited.set(EditedGroup{groupID, context});
                                 };
                             return bound.listBody(edited.binding());
                         })
        .id("items " + dock.id.text());
}

ui::Node DockItemsSection::listBody(const ui::Binding<std::optional<EditedGroup>> &edited) const {
    const bool actionPad = dock.actionPad == true;
    SettingsModelState &state = model->state();
    std::vector<DockEntry> entries = state.entries(dock.id);
    // Both flags must be worked out before the entries are moved into the list further down;
    // afterwards the vector can no longer be relied on.
    const bool trash = hasKind(entries, DockItemKind::trash);
    const bool flexible = hasFlexibleSpacer(entries);
    const Weak weak = model;
    const Uuid dockID = dock.id;

    std::vector<ui::Node> rows;
    // The caption appears only with two or more tabs, as a single tab leaves no doubt about which
    // list is shown. If the shown id matches no tab, the caption is left out.
    if (const auto tabs = state.shownTabs(dockID); tabs && tabs->tabs.size() > 1) {
        const auto shown =
            std::find_if(tabs->tabs.begin(), tabs->tabs.end(),
                         [&](const DockTab &tab) { return tab.id == tabs->shownTabID; });
        if (shown != tabs->tabs.end()) {
            rows.push_back(settingsCaptionStyle(
                ui::text(formatText("Tab “%@”", {shown->name})).fixedSize(false, true)));
        }
    }
    if (!dock.usesOwnItems) {
        rows.push_back(
            note("This is the shared list. A change appears in every dock that shows it."));
    }
    // Tests whether there is a count, not how large it is: an empty result means no note, while a
    // count of 0 would still show one.
    if (const auto kept = state.restingOwnTabCount(dockID)) {
        rows.push_back(InfoNote{
            formatText("This dock keeps its own list while it shows another one. Tabs in it: %d.",
                       {*kept}),
            InfoNote::Kind::info});
    }
    if (entries.empty()) {
        // A component of its own because the secondary text colour has to be resolved from the
        // environment, which is available through the context.
        rows.push_back(ui::component("DockItemsEmpty", [actionPad](ui::Context &ctx) {
            return ui::text(itemsText(actionPad ? "This Action Pad is empty. Add a tile above."
                                                : "This list is empty. Add an app or a folder."))
                .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::center})
                .padding(ui::Insets{.top = 12, .bottom = 12});
        }));
    } else {
        // The rows ask for options and menus later, so their closures share the work on a copy of
        // the section, including the group opener set in body.
        const DockItemsSection self = *this;
        rows.push_back(ReorderableItemList{
            .entries = std::move(entries),
            .move =
                [weak, dockID](const Uuid &id, std::int64_t to) {
                    const auto live = weak.lock();
                    // The result tells the list whether the move took effect. It is false when the
                    // model is gone, without touching the layout.
                    return live && live->state().updateShownTab(
                                       dockID, std::nullopt,
                                       [&](DockLayout &layout) { layout.move(id, to); });
                },
            .remove =
                [weak, dockID](const DockEntry &entry) {
                    if (const auto live = weak.lock()) {
                        live->state().removeItem(entry.id, ItemRow::title(entry), dockID);
                    }
                },
            .announce =
                [weak](const std::string &said) {
                    if (const auto live = weak.lock()) {
                        live->announce(said);
                    }
                },
            .options = [self](const DockEntry &entry) { return self.options(entry); },
            .contextExtras = [self](const DockEntry &entry) { return self.contextExtras(entry); },
            .iconActions = [self](const DockEntry &entry) { return self.iconActions(entry); }});
    }
    if (flexible) {
        rows.push_back(note("A flexible spacer makes this dock as long as its screen edge and "
                            "pushes the items apart. The alignment setting then has no effect."));
    }
    // The add bar also carries the group editor's sheet. An Action Pad gets neither, which is why
    // options offers no group editor there.
    if (!actionPad) {
        rows.push_back(addBar(model, dockID, trash, edited, stackEditor));
    }

    std::string title;
    std::string footer;
    if (actionPad) {
        title = itemsText("Tiles");
        footer =
            itemsText("Drag tiles to reorder them, or click one and press ⌥↑ or ⌥↓. To remove a "
                      "tile, point at its row and click the minus on the right – or select it "
                      "and press the Delete key.");
    } else {
        title = itemsText(dock.usesOwnItems ? "Own list" : "Shared list");
        footer =
            itemsText("Drag items to reorder them, or click one and press ⌥↑ or ⌥↓. To remove an "
                      "item, point at its row and click the minus on the right – or select it and "
                      "press the Delete key. You can also drag apps, files and folders straight "
                      "into a dock.") +
            "\n" + groupCreationHint();
    }
    ui::Node list =
        probeFrame(SettingsSection{std::move(title), std::move(footer), std::move(rows)},
                   "inspector.list")
            .anchor("inspector.list");
    // The list commands concern a dock's own list, so an Action Pad or a dock showing the shared
    // list ends with the item section.
    if (actionPad || !dock.usesOwnItems) {
        return list;
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 20},
                      {std::move(list), listCommands(model, dockID)});
}

} // namespace moorlane
