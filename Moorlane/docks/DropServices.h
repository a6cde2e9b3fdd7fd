// What a drop on a dock bar asks of the layers above the bar: the stacks feature (the item a
// payload designates, folder plans, groups), the stack panel, the shelf store, the Trash and the
// dock manager's guarded edits and notices. The bar reaches them only through this interface,
// which its panel's host hands it; the manager implements it over the real services, and tests
// over recording doubles.
//
//     DropServices &drops = *host.dropServices;
//     const FolderDropPlan plan = drops.planFolderDrop(files, folder, mask, pasteboard);
//     if (plan.operation != DragOperation::none) ... // "Move to “%@”" when plan.movesAll
//
// Every member runs on the main thread. Refusals that the callee reports itself (a full group, a
// rejected tab edit) come back as false or GroupOutcome::refused, with nothing said again here.
#pragma once

#include "Moorlane/docks/DragPayload.h"
#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "platform/input/Drags.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

class DockSettings;
struct Tile;
namespace platform {
class Pasteboard;
}

// The operations of a drag as bits of its source's mask.
using DragOperation = platform::DragOperation;

// How the stacks feature would file dropped files into a folder: the operation (none: it
// would not) and whether every job moves its file.
struct FolderDropPlan {
    unsigned operation = DragOperation::none;
    bool movesAll = false;
    bool operator==(const FolderDropPlan &) const = default;
};

// What putting files on a shelf did: how many were added, how many the full shelf refused, and
// whether the store holds no unsaved change afterwards.
struct ShelfAddition {
    std::int64_t added = 0;
    std::int64_t refused = 0;
    bool saved = true;
    bool operator==(const ShelfAddition &) const = default;
};

// The tile a new group grows from: an application item of the list, or a running application
// that is not in it, with its list position and the applications of the unlisted tiles shown
// before it.
struct GroupSeed {
    struct Item {
        Uuid itemID;
        bool operator==(const Item &) const = default;
    };
    struct Running {
        DockItem item;
        std::int64_t position = 0;
        std::vector<DockItem> keeping;
        bool operator==(const Running &) const = default;
    };
    std::variant<Item, Running> value;
    bool operator==(const GroupSeed &) const = default;
};

// What goes into a new group: a dragged tile (with the copy flag), or dropped applications.
struct GroupIncoming {
    struct Payload {
        DragPayload payload;
        bool copy = false;
        bool operator==(const Payload &) const = default;
    };
    struct Apps {
        std::vector<DockItem> apps;
        bool operator==(const Apps &) const = default;
    };
    std::variant<Payload, Apps> value;
    bool operator==(const GroupIncoming &) const = default;
};

// How making a group ended: made (its ID), the seed is no longer an application of the list
// (nothing made, nothing said), or refused (nothing made, the reason already told).
struct GroupOutcome {
    enum class Kind { created, gone, refused };
    Kind kind = Kind::refused;
    std::optional<Uuid> groupID{};
    static GroupOutcome created(Uuid id) { return {Kind::created, id}; }
    static GroupOutcome gone() { return {Kind::gone, std::nullopt}; }
    static GroupOutcome refused() { return {Kind::refused, std::nullopt}; }
    bool operator==(const GroupOutcome &) const = default;
};

class DropServices {
  public:
    virtual ~DropServices() = default;

    // ---- Stacks and the stack panel ----
    // The item the payload designates in the manager's current settings, or nothing.
    virtual std::optional<DockItem> draggedItem(const DragPayload &payload) = 0;
    // Option held copies, Command held moves.
    virtual FolderDropPlan planFolderDrop(const std::vector<Path> &files, const Path &folder,
                                          unsigned mask, const platform::Pasteboard &pasteboard,
                                          platform::ModifierFlags modifiers) = 0;
    // A folder item whose stack is not shown as a menu.
    virtual bool opensOnSpringLoading(const DockItem &item) = 0;
    virtual GroupOutcome makeGroup(const GroupSeed &seed, const GroupIncoming &incoming,
                                   const Uuid &dockID,
                                   const std::optional<ContentContext> &context) = 0;
    // Adds the dragged tile to the group, moving it out of its list unless it is a copy.
    virtual bool addToGroup(const DragPayload &payload, const DockItem &group, const Uuid &dockID,
                            std::optional<std::int64_t> position,
                            const std::optional<ContentContext> &context, bool copy) = 0;
    // Adds an item for each file to the group.
    virtual bool addFilesToGroup(const std::vector<Path> &files, const DockItem &group,
                                 const Uuid &dockID, std::optional<std::int64_t> position,
                                 const std::optional<ContentContext> &context) = 0;
    // Copies or moves the files into the folder in the background, the tile busy meanwhile;
    // false when there is nothing to do.
    virtual bool dropFiles(const std::vector<Path> &files, const Path &folder,
                           const std::string &name, const Uuid &dockID,
                           const std::string &tileIdentity, unsigned mask,
                           const platform::Pasteboard &pasteboard,
                           platform::ModifierFlags modifiers) = 0;
    // Closes the stack panel when a drag holds its focus.
    virtual void closeDragStackPanel() = 0;

    // ---- Shelf and Trash ----
    virtual ShelfAddition addToShelf(const std::vector<Path> &files, const Uuid &itemID) = 0;
    // The Trash capability is usable now.
    virtual bool trashUsable() = 0;
    // One description per file that could not be moved, in order.
    virtual std::vector<std::string> moveToTrash(const std::vector<Url> &files) = 0;

    // ---- The dock manager ----
    // Opens the files with the application of the tile, after the checks a launch makes (a
    // missing application, another application at its path), which report their refusal;
    // false then.
    virtual bool openWith(const std::vector<Path> &files, const Tile &application,
                          const Uuid &dockID) = 0;
    virtual bool addItems(const std::vector<Path> &files,
                          const std::optional<ContentContext> &context,
                          std::optional<std::int64_t> index, const Uuid &dockID) = 0;
    virtual bool insert(const std::vector<DockItem> &items,
                        const std::optional<ContentContext> &context,
                        std::optional<std::int64_t> index, const Uuid &dockID) = 0;
    // A notice next to the dock, with the alert sound.
    virtual void report(const std::string &text, const Uuid &dockID) = 0;
    virtual void reportFullList(std::int64_t rejected, const Uuid &dockID) = 0;
    virtual void reportApplyFailure(std::exception_ptr error) = 0;
    // Throws the TabError of an address that no longer denotes content of the current document.
    virtual void validate(const ContentContext &context) = 0;
    // The content the dock shows now, or nothing.
    virtual std::optional<ContentContext> shownContent(const Uuid &dockID) = 0;
    // Applies normalised settings as a persisted layout edit; throws what the funnel throws.
    virtual void applyLayoutEdit(DockSettings settings) = 0;
};

} // namespace moorlane
