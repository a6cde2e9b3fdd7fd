// The one pending request to edit a group in the settings window: the stacks feature records it
// (from the tile menu, the group menu or the stack panel), and the settings window's tile list
// of that dock takes it when it shows and opens its group editor.
//
//     StackEditorRequest::shared().request(groupID, dockID, context);
//     if (auto pending = StackEditorRequest::shared().take(dockID)) edit(pending->first, ...);
//
// A newer request replaces one nobody took; a request for another dock stays. Observers hear
// every change of the pending group. Main thread only.
#pragma once

#include "core/model/ContentContext.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace moorlane {

class StackEditorRequest {
  public:
    static StackEditorRequest &shared();

    // Sets the dock and context first and the group last, so that observers see all three.
    void request(const Uuid &groupID, const Uuid &dockID, std::optional<ContentContext> context);
    // Hands over and clears the request when it is for this dock; none otherwise.
    std::optional<std::pair<Uuid, std::optional<ContentContext>>> take(const Uuid &dockID);
    const std::optional<Uuid> &groupID() const { return groupID_; }
    const std::optional<Uuid> &dockID() const { return dockID_; }

    // Told each time the pending group is set or cleared; the number ends the observation.
    std::uint64_t observe(std::function<void()> changed);
    void stopObserving(std::uint64_t observation);

  private:
    void setGroup(std::optional<Uuid> group);

    std::optional<Uuid> groupID_;
    std::optional<Uuid> dockID_;
    std::optional<ContentContext> context_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObservation_ = 0;
};

} // namespace moorlane
