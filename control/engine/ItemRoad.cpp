/*
 * Takes an item operation from its arguments to its outcome, with the operation itself supplying a
 * plan and a report as callbacks. run() resolves the list and applies the checks for the route,
 * then passes on to runBound(), which binds the tab, reads it, asks the plan for a change, applies
 * it and calls the report. The resolver, the handle and the two layouts are filled in along the
 * way, so the accessors that dereference them are meant for the plan and the report.
 */
#include "control/engine/ItemRoad.h"

namespace moorlane {

// reports_ keeps a reference to construction_, which is declared before it and therefore destroyed
// after it.
ItemRoad::ItemRoad(ControlEngine &engine, OperationCall &call)
    : call_(call), style_(engine.style()), binding_(engine.environment(), engine.style()),
      guards_(engine.environment(), engine.style()),
      construction_(engine.environment(), engine.style()), reports_(construction_) {}

OperationOutcome ItemRoad::run(const Route &route, const Plan &plan) {
    resolve();
    // The text has to stay in this local, because the resolver is given only a view of it. Without
    // a "dock" argument the route's default is used, or an empty reference if the route has none.
    const std::optional<std::string> named = arguments().string("dock");
    const ListTarget target = resolver_->list(
        named ? std::string_view(*named) : route.defaultList.value_or(std::string_view()), "dock");
    if (route.changes) {
        guards_.requireChangeable(target, *resolver_, route.operation);
    } else if (target.kind == ListTarget::Kind::dock) {
        const std::optional<DockConfig> dock = call_.settings().dock(target.dockID);
        // A read of a dock that shows the macOS Dock is answered here, so the plan is not called
        // and no handle is bound.
        if (dock && dock->mirrorsSystemDock == true) {
            return guards_.listMirror(*dock, arguments(), *resolver_, call_.settings());
        }
    }
    return runBound(binding_.listBase(target, *resolver_), arguments().string("tab"), "tab", route,
                    plan);
}

const ReferenceResolver &ItemRoad::resolve() {
    if (!resolver_) {
        // The settings the call began with equal those of the operation until it changes them,
        // and stay as they are while it runs: read in place, they need no copy.
        if (const DockSettings *start = call_.untouchedStart()) {
            resolver_.emplace(binding_.resolverOver(*start));
        } else {
            resolver_.emplace(binding_.resolver(call_.settings()));
        }
    }
    return *resolver_;
}

OperationOutcome ItemRoad::runBound(const ListBase &base, const std::optional<std::string> &tab,
                                    std::string_view tabParameter, const Route &route,
                                    const Plan &plan) {
    // An operation may enter here without run(), and the code below dereferences the resolver.
    // After run() this call returns the resolver already made.
    resolve();
    handle_.emplace(binding_.bind(base, call_.settings(), tab, tabParameter, call_.context()));
    if (route.namedList) {
        guards_.requireNamedList(*handle_, call_.settings(), route.operation);
    }
    before_ = binding_.layout(*handle_, call_.settings());

    // The plan decides but does not apply, so an exception thrown in it leaves before any of the
    // mutations below.
    const ItemChange change = plan(*this);
    tab_ = ListBinding::tabPayload(*handle_, *resolver_);
    // The changeable settings are requested only in the branches that write; a change of kind none
    // leaves them alone.
    switch (change.kind) {
    case ItemChange::Kind::none:
        break;
    case ItemChange::Kind::edit:
        binding_.mutate(*handle_, call_.changeable(), change.edit);
        break;
    case ItemChange::Kind::setItems:
        binding_.mutateSetItems(*handle_, call_.changeable(), change.items);
        break;
    case ItemChange::Kind::copyItems:
        binding_.mutateCopyItems(*handle_, call_.changeable(), change.items);
        break;
    }
    // The mutation has moved the handle on to the new revision, so the same handle reads the tab
    // again.
    after_ = change.kind == ItemChange::Kind::none ? before_
                                                   : binding_.layout(*handle_, call_.settings());
    // Even a change of kind none needs a report: calling an empty std::function throws
    // std::bad_function_call.
    return change.report(*this);
}

// Empty when the list was bound without a dock, as for the shared list named directly, or when the
// settings no longer hold that dock.
std::string ItemRoad::dockReference() const {
    if (handle_ && handle_->dockID) {
        if (const std::optional<DockConfig> dock = call_.settings().dock(*handle_->dockID)) {
            return resolver_->reference(*dock);
        }
    }
    return "";
}

std::string ItemRoad::sharedNote() const {
    return ListGuards::sharedNote(*handle_, call_.settings());
}

std::vector<std::string> ItemRoad::listWarnings() const {
    return guards_.listWarnings(*handle_, call_.settings(), *resolver_);
}

// after_ is filled just before the report runs; a plan that calls this gets an empty array.
JSONValue ItemRoad::namesAfter() const {
    std::vector<std::string> names;
    names.reserve(after_.items.size());
    for (const DockItem &item : after_.items) {
        names.push_back(ReferenceResolver::name(item));
    }
    return JSONValue::strings(names);
}

} // namespace moorlane
