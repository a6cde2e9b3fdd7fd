// The one way every item operation goes: resolve the list argument, refuse a list shown from
// the macOS Dock for a change, bind the list to one tab at its content revision, read the tab,
// let the operation decide its change, take the tab report, apply the change through the
// guarded content path, read the tab again, and let the operation report.
//
//     ItemRoad road(engine, call);
//     return road.run({.operation = "remove_item", .changes = true, .namedList = true},
//                     [](ItemRoad &road) {
//                         const DockItem item = road.before().items[...];
//                         return ItemChange::edit([id = item.id](DockLayout &l) { l.remove(id); },
//                                                 [=](ItemRoad &road) { ... the outcome ... });
//                     });
//
// Everything the operation refuses, it refuses in its plan, before anything changes; a failed
// call leaves the settings as they were.
#pragma once

#include "control/engine/ControlEngine.h"
#include "control/engine/ItemConstruction.h"
#include "control/engine/ItemReports.h"
#include "control/engine/ListBinding.h"
#include "control/engine/ListGuards.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ItemRoad;

// The change an item operation decides on once its list is bound and read.
struct ItemChange {
    enum class Kind {
        none,      // the tab stays as it is
        edit,      // `edit` applied to the tab's items
        setItems,  // the tab's items become `items`
        copyItems, // the tab's items become a copy of `items` with fresh IDs
    };
    using Report = std::function<OperationOutcome(ItemRoad &road)>;

    Kind kind = Kind::none;
    ListBinding::Edit edit{};
    DockLayout items{};
    // Called after the change with the road, which then knows the items after it.
    Report report{};

    static ItemChange nothing(Report report) { return {Kind::none, {}, {}, std::move(report)}; }
    static ItemChange change(ListBinding::Edit edit, Report report) {
        return {Kind::edit, std::move(edit), {}, std::move(report)};
    }
    static ItemChange replace(DockLayout items, Report report) {
        return {Kind::setItems, {}, std::move(items), std::move(report)};
    }
    static ItemChange copy(DockLayout source, Report report) {
        return {Kind::copyItems, {}, std::move(source), std::move(report)};
    }
};

class ItemRoad {
  public:
    struct Route {
        std::string_view operation;
        // Operations that change the list are refused for a dock showing the macOS Dock; one
        // that only reads answers with the macOS Dock's items there.
        bool changes = false;
        // Refuse the shared list named through one of several docks that show it.
        bool namedList = false;
        // The list when the call names none; "dock" is required otherwise.
        std::optional<std::string_view> defaultList{};
    };
    using Plan = std::function<ItemChange(ItemRoad &road)>;

    ItemRoad(ControlEngine &engine, OperationCall &call);

    OperationOutcome run(const Route &route, const Plan &plan);
    // The same road for a list the operation has resolved and guarded itself, bound to the tab
    // `tab` names (`tabParameter` in error details); the route's `changes` and `defaultList`
    // are not looked at.
    OperationOutcome runBound(const ListBase &base, const std::optional<std::string> &tab,
                              std::string_view tabParameter, const Route &route, const Plan &plan);
    // The resolver of the call's settings as they were at the start; made once.
    const ReferenceResolver &resolve();

    // ---- For the plan and the report ----

    const Arguments &arguments() const { return call_.arguments(); }
    CallStyle style() const { return style_; }
    // The settings: after the change once it is made.
    const DockSettings &settings() const { return call_.settings(); }
    const ReferenceResolver &resolver() const { return *resolver_; }
    const ListHandle &handle() const { return *handle_; }
    // The tab's items as bound, and after the change.
    const DockLayout &before() const { return before_; }
    const DockLayout &after() const { return after_; }
    // "tab" and "tab_shown_by", taken before the change.
    const JSONObject &tabPayload() const { return tab_; }

    const ListBinding &binding() const { return binding_; }
    const ListGuards &guards() const { return guards_; }
    const ItemConstruction &construction() const { return construction_; }
    const ItemReports &reports() const { return reports_; }

    // The reference of the dock the call named.
    std::string dockReference() const;
    // sharedNote and listWarnings of the handle in the settings after the change.
    std::string sharedNote() const;
    std::vector<std::string> listWarnings() const;
    // The shown names of the items after the change.
    JSONValue namesAfter() const;

  private:
    OperationCall &call_;
    CallStyle style_;
    ListBinding binding_;
    ListGuards guards_;
    ItemConstruction construction_;
    ItemReports reports_;
    std::optional<ReferenceResolver> resolver_;
    std::optional<ListHandle> handle_;
    DockLayout before_;
    DockLayout after_;
    JSONObject tab_;
};

} // namespace moorlane
