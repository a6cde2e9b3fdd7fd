// Items made from the words of a control call, and the checks every item operation shares.
//
//     ItemConstruction make(environment, CallStyle::tool);
//     DockItem safari = make.makeItem("Safari", std::nullopt, "target");
//     std::vector<DockItem> list = make.items({"Finder", "separator", "~/Downloads"}, current);
//     make.checkListLimit(301, "shared list");           // throws limit_reached
//     make.risk(item);                                   // why the item deserves a note, if it
//     does
//
// Facts about the machine (applications, what lies at a path, the home folder, the sandbox) come
// from the environment; nothing here reads a file or changes a setting. Every failure is a
// ControlError worded for the call style.
#pragma once

#include "control/foundation/Arguments.h"
#include "control/foundation/CallStyle.h"
#include "control/store/ControlEnvironment.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockSettings;
class ReferenceResolver;
struct ListHandle;

// Why an item deserves a note to the user.
enum class ItemRisk {
    outsideApplicationFolders, // an application bundle outside the application folders
    runsWhenOpened,            // a file that runs a script or program when it is opened
};

// The presentation fields a call gives for a folder or group; each absent when not given.
struct StackFields {
    std::optional<StackStyle> style{};
    std::optional<StackSortKey> sort{};
    // "default", "ascending" or "descending".
    std::optional<std::string> order{};
    std::optional<StackTileIcon> icon{};

    bool operator==(const StackFields &) const = default;
};

class ItemConstruction {
  public:
    // The environment must outlive this value.
    ItemConstruction(ControlEnvironment &environment, CallStyle style);

    // A new app, folder or file item for a path ("/…", "~", "~/…") or an application name or
    // bundle identifier, with a fresh ID. `kind` is the kind the caller demands; `parameter`
    // names the argument in error details.
    DockItem makeItem(std::string_view target, std::optional<DockItemKind> kind,
                      std::string_view parameter) const;

    // The items an items list names, in word order. A word that names an app, folder or file
    // already in `current` (by name, bundle identifier or path as the resolver reads item
    // references, even when the application is no longer installed) gives back that item with
    // its ID, as does a word whose target the list holds; separators and spacers of the list
    // are reused in order.
    std::vector<DockItem> items(const std::vector<std::string> &words, const DockLayout &current,
                                const ReferenceResolver &resolver) const;

    // A group's members from member words (paths and application names only); a member the
    // group holds now is kept as it is.
    std::vector<DockItem> groupMembers(const std::vector<std::string> &words,
                                       const std::vector<DockItem> &current,
                                       std::string_view groupName) const;

    // Throws limit_reached when a group of `count` members passes 64, or the groups of the
    // list together pass 600 (`replacing` members of that group are in `layout` now).
    void checkMemberLimits(std::int64_t count, const DockLayout &layout, std::int64_t replacing,
                           std::string_view groupName) const;
    // Throws limit_reached above 300 items.
    void checkListLimit(std::int64_t count, std::string_view listName) const;

    // "style", "sort", "order" and "icon"; throws the first argument error.
    static StackFields stackFields(const Arguments &arguments);
    // A new sort key drops the old direction unless an order is given too; the item comes out
    // canonical.
    static void apply(const StackFields &fields, DockItem &item);

    std::optional<ItemRisk> risk(const DockItem &item) const;
    // The note that names the item's path, for an item with a risk.
    std::optional<std::string> riskWarning(const DockItem &item) const;

    // Throws unavailable while widgets are not offered in this process (inside a sandbox).
    void refuseUnprobedWidget() const;

    // Throws invalid_argument when the call named an Action Pad's list (its own, or the shared
    // list through it) and an item is of a kind an Action Pad does not hold.
    static void requireActionPadFit(const std::vector<DockItem> &items, const ListHandle &handle,
                                    const DockSettings &settings);

  private:
    bool itemsByPathAvailable() const;
    std::string appNotFoundHint(const std::string &target) const;

    ControlEnvironment &environment_;
    CallStyle style_;
};

} // namespace moorlane
