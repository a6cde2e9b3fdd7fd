// The live picture of one dock in its inspector (and in the Action Pad editor): its bar and
// tiles placed as the running dock places them, magnified under the pointer, reordered by
// dragging a tile, by Command or Option with an arrow key, or through the tiles' accessibility
// actions. Every move goes through SettingsModel::reorderPreviewItem, one undo step each; a dock
// that mirrors the macOS Dock is shown read-only.
//
//     ui::Node preview = SelectedDockPreview{model, dock};
//
// A drag is bound to the content the dock showed when it began: a change meanwhile makes the
// model refuse the drop. Main thread only.
#pragma once

#include "Moorlane/settings/items/SelectedDockPreviewLayout.h"
#include "core/model/ContentContext.h"
#include "core/model/DockConfig.h"
#include "core/model/DockEditing.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class SettingsModel;

// A drag of one list item in the preview.
struct SelectedDockPreviewDrag {
    Uuid itemID;
    // What the dock showed when the drag began; none when it showed no list.
    std::optional<ContentContext> context;
    Size translation{};
    // The target position among the snapshot's entries.
    std::int64_t gap = 0;
    // Escape: the release changes nothing.
    bool cancelled = false;

    bool operator==(const SelectedDockPreviewDrag &) const = default;

    // The release at a canvas point: the target turned into a list position (running
    // applications that are no list items skipped) and handed to the model with the context the
    // drag began with. Whether the model applied the move.
    bool finish(Point point, const SelectedDockPreviewLayout &layout, SettingsModel &model,
                const Uuid &dockID) const;
};

struct SelectedDockPreview {
    std::shared_ptr<SettingsModel> model;
    DockConfig dock;

    static constexpr double canvasHeight = 190;
    // The coordinate space the canvas measures drags in.
    static std::string spaceName(const Uuid &dockID);

    // An arrow key with Command or Option (`moving`) moves the cursor's item, else moves the
    // cursor; false when the key is left to others (a mirrored or empty dock, no step).
    static bool arrow(SettingsModel &model, const DockConfig &dock, DockEditKey key, bool moving,
                      std::optional<Uuid> &cursor);
    // Moves the item `delta` places within the list the dock shows, the cursor following it.
    static void shift(SettingsModel &model, const DockConfig &dock, const Uuid &item,
                      std::int64_t delta, std::optional<Uuid> &cursor);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
    // The Action Pad editor's spelling.
    static ui::Node view(const std::shared_ptr<SettingsModel> &model, const DockConfig &dock) {
        return SelectedDockPreview{model, dock};
    }
};

} // namespace moorlane
