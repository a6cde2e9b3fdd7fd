/*
 * Holds a single edit request until the dock it names takes it, and tells observers whenever the
 * group is set or cleared. Both request() and take() go through setGroup(), which does the
 * telling.
 */
#include "Moorlane/stacks/StackEditorRequest.h"

#include <vector>

namespace moorlane {

StackEditorRequest &StackEditorRequest::shared() {
    static StackEditorRequest request;
    return request;
}

void StackEditorRequest::request(const Uuid &groupID, const Uuid &dockID,
                                 std::optional<ContentContext> context) {
    dockID_ = dockID;
    context_ = std::move(context);
    setGroup(groupID);
}

std::optional<std::pair<Uuid, std::optional<ContentContext>>>
StackEditorRequest::take(const Uuid &dockID) {
    if (!groupID_ || dockID_ != dockID) {
        return std::nullopt;
    }
    std::pair<Uuid, std::optional<ContentContext>> taken{*groupID_, std::move(context_)};
    setGroup(std::nullopt);
    dockID_.reset();
    context_.reset();
    return taken;
}

std::uint64_t StackEditorRequest::observe(std::function<void()> changed) {
    // Numbers start at 1 and are not reused, so a stale number cannot end a newer observation.
    observers_[++nextObservation_] = std::move(changed);
    return nextObservation_;
}

void StackEditorRequest::stopObserving(std::uint64_t observation) { observers_.erase(observation); }

void StackEditorRequest::setGroup(std::optional<Uuid> group) {
    groupID_ = group;
    // A copy: an observer may stop observing while it is told.
    std::vector<std::function<void()>> told;
    for (const auto &[number, observer] : observers_) {
        told.push_back(observer);
    }
    // An observer added during this round is not in the copy and first hears the next change.
    for (const auto &observer : told) {
        observer();
    }
}

} // namespace moorlane
