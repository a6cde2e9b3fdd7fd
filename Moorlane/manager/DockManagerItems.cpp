// Adding and removing tiles: every drop, pin and removal edits the layout of the tab the dock
// shows, bound to the address the caller saw, through the settings funnel.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/InsertionTargets.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"

#include <algorithm>

namespace moorlane {

// A dock set to show windows stays editable while window tracking is unavailable. The refusal
// itself is silent, here and in the callers.
bool DockManager::refusesEditing(const Uuid &dockID) {
    const auto dock = settings->dock(dockID);
    // A dock that shows windows shows none of its items, so there is nothing of them to edit.
    if (dock && dock->viewMode == DockViewMode::windows &&
        environment().usable(Capability::windowTracking).isAvailable()) {
        return true;
    }
    return settings->isMirroringSystemDock(dockID);
}

// Throws when the address no longer fits the document; failures of the funnel are reported by
// applyEdited() and come back as false. So change() catches only errors of the address and of the
// edit itself.
bool DockManager::updateLayout(const ContentContext &context,
                               const DockSettings::LayoutEdit &edit) {
    validate(context);
    const DockLayout before = settings->layout(context);
    DockSettings copy = settings.value();
    DockLayout produced = before;
    copy.updateLayout(context, [&](DockLayout &layout) {
        edit(layout);
        // Taken right after the edit, so that the comparison below judges what the edit did and
        // nothing else.
        produced = layout;
    });
    // What was asked for already holds, so this counts as success and the funnel is not entered.
    if (produced == before) {
        return true;
    }
    if (didShutDown_) {
        return false;
    }
    return applyEdited(std::move(copy));
}

bool DockManager::change(const std::optional<ContentContext> &context, const Uuid &dockID,
                         const DockSettings::LayoutEdit &edit) {
    if (refusesEditing(dockID)) {
        return false;
    }
    // A caller without an address is told so rather than having the edit land in whatever tab the
    // dock shows now.
    if (!context) {
        reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                           dockID);
        return false;
    }
    try {
        return updateLayout(*context, edit);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return false;
    }
}

bool DockManager::insert(const std::vector<DockItem> &items,
                         const std::optional<ContentContext> &context,
                         std::optional<std::int64_t> index, const Uuid &dockID) {
    // The limit covers the tabs together, so the items of the others are counted first and taken
    // off the room for this one.
    std::int64_t otherTabs = 0;
    if (context) {
        try {
            otherTabs = settings->usageOfOtherTabs(*context).items;
        } catch (const std::exception &) {
            // The frame below reports the address's error.
        }
    }
    return change(context, dockID, [&](DockLayout &layout) {
        // Filled with the items already there and then with each one accepted, so duplicates
        // within the drop are caught as well: with A in the tab, dropping A, B and B keeps a
        // single B.
        InsertionTargets targets;
        for (const DockItem &item : layout.items) {
            targets.remember(item);
        }
        std::vector<DockItem> kept;
        for (const DockItem &item : items) {
            if (!targets.isDuplicate(item)) {
                targets.remember(item);
                kept.push_back(item);
            }
        }
        // Room for this tab in total, including what it already holds. If the limit were 100 with
        // 30 items in other tabs, the room would be 70; a tab of 68 could take 2 more, and a drop
        // of 3 would be refused whole.
        const std::int64_t room =
            std::max<std::int64_t>(DockLayout::maxItemsPerList - otherTabs, 0);
        const auto count = static_cast<std::int64_t>(kept.size());
        if (room - static_cast<std::int64_t>(layout.items.size()) < count) {
            // All or nothing: half a drop would leave the user guessing which items made it.
            throw ListInsertionRefusal(count);
        }
        // Without an index the items go to the end of the apps part, not to the end of the whole
        // list.
        const std::int64_t at = index ? *index : static_cast<std::int64_t>(layout.appsEnd());
        layout.insert(kept, at, room);
    });
}

bool DockManager::addItems(const std::vector<Path> &urls,
                           const std::optional<ContentContext> &context,
                           std::optional<std::int64_t> index, const Uuid &dockID) {
    std::vector<DockItem> items;
    items.reserve(urls.size());
    for (const Path &url : urls) {
        items.push_back(ItemFactory::item(url));
    }
    return insert(items, context, index, dockID);
}

// A tile without a URL cannot become an item and is passed over quietly. The result is dropped
// because a failed insertion has been reported by then.
void DockManager::pin(const Tile &tile, const Uuid &dockID,
                      const std::optional<ContentContext> &context) {
    if (refusesEditing(dockID) || !tile.url) {
        return;
    }
    insert({ItemFactory::item(*tile.url)}, context, std::nullopt, dockID);
}

// An id found neither in the list nor in a group leaves the layout as it was, which updateLayout()
// counts as success.
bool DockManager::remove(const Uuid &itemID, const std::optional<ContentContext> &context,
                         const Uuid &dockID) {
    return change(context, dockID, [&](DockLayout &layout) {
        if (layout.remove(itemID)) {
            return;
        }
        // A tile dragged out of an open group is one of its members: removing it from the group
        // is what the drag asks for, and what a true result promises.
        if (const auto position = layout.groupContaining(itemID)) {
            // Copied, because removeMember() changes the very list this id is stored in.
            const Uuid groupID = layout.items[position->groupIndex].id;
            layout.removeMember(itemID, groupID);
        }
    });
}

void DockManager::presentAddPanel(const Uuid &dockID, std::optional<std::int64_t> index,
                                  const std::optional<ContentContext> &context) {
    if (refusesEditing(dockID)) {
        return;
    }
    if (!context) {
        reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                           dockID);
        return;
    }
    // Checked before the panel opens, so that nobody chooses files for a tab that changed.
    try {
        validate(*context);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return;
    }
    const auto chosen = chooseItemsToAdd();
    if (!chosen || chosen->empty()) {
        return;
    }
    // The address is the one from before the panel opened. updateLayout() validates it again, so a
    // tab that changed while the user was choosing is still caught.
    addItems(*chosen, context, index, dockID);
}

// Without a dialog service the answer is empty, which presentAddPanel() treats like a cancelled
// choice. Packages count as files, so an application is picked as one item rather than opened as a
// folder.
std::optional<std::vector<Path>> DockManager::chooseItemsToAdd() {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return std::nullopt;
    }
    return dialogs->chooseFiles({.title = StringTables::lookup("Add to Dock"),
                                 .prompt = StringTables::lookup("Add"),
                                 .allowsFiles = true,
                                 .allowsFolders = true,
                                 .allowsMultiple = true,
                                 .directory = Path("/Applications"),
                                 .treatsPackagesAsDirectories = false});
}

// No value means cancelled, while an empty string is a valid answer that asks for the automatic
// name; callers must keep the two apart.
std::optional<std::string> DockManager::askTabName(const std::string &current) {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return std::nullopt;
    }
    const platform::AlertAnswer answer = dialogs->runModal(
        {.message = StringTables::lookup("Rename tab"),
         .informative = StringTables::lookup("An empty name gives the tab its automatic name."),
         .buttons = {{StringTables::lookup("Rename")}, {StringTables::lookup("Cancel")}},
         .fields = {{.initialText = current}},
         .initialFirstResponder = 0});
    if (answer.response != platform::Alert::firstButton || answer.fieldTexts.empty()) {
        return std::nullopt;
    }
    return answer.fieldTexts.front();
}

// The number is that of the whole insertion, since nothing of a refused drop is added.
void DockManager::reportFullList(std::int64_t rejected, std::optional<Uuid> dockID) {
    report(formatText("A dock list holds at most %d items. Not added, because the list is full: "
                      "%d. Remove items you no longer need first.",
                      {DockLayout::maxItemsPerList, rejected}),
           dockID, true);
}

bool DockManager::isInsideAnyDock(Point point, double slack) const {
    for (const auto &[dockID, controller] : controllers_) {
        if (!controller) {
            continue;
        }
        Rect frame = controller->barFrame;
        if (controller->tabStripFrame) {
            // One rectangle around bar and tab strip, so a point in a gap between them counts as
            // inside too.
            frame = frame.unionWith(*controller->tabStripFrame);
        }
        // A negative inset enlarges the frame: with a slack of 10, a bar from x 100 to 200 also
        // accepts a point at x 95.
        if (frame.insetBy(-slack, -slack).contains(point)) {
            return true;
        }
    }
    return false;
}

} // namespace moorlane
