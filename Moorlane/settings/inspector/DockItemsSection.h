// The tile list of the selected dock, as the inspector places it: made with the model, the dock,
// the group being edited (none here) and the shared request to edit a group. For now it names
// the list's items in order; the reorderable list with its rows and commands takes its place.
//
//     ui::Node list = DockItemsSection{model, dock, std::nullopt, &StackEditorRequest::shared()};
//
// Main thread.
#pragma once

#include "core/model/DockConfig.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>

namespace moorlane {

class SettingsModel;
class StackEditorRequest;

struct DockItemsSection {
    std::shared_ptr<SettingsModel> model;
    DockConfig dock;
    std::optional<Uuid> editingGroup{};
    StackEditorRequest *stackEditor = nullptr;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
