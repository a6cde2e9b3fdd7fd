// What the windows feature asks of its hover previews: the pointer's hovers, "Show Windows",
// closing, settings, and whether and of what a preview is on screen. WindowPreviewController is
// the one the application uses; a test or a benchmark may put its own in its place
// (WindowsFeature::makePreviews).
//
//     previews->hover(tile, bar);            // every reported pointer move over a bar
//     if (previews->isVisible()) previews->dismiss();
//
// Main thread only.
#pragma once

#include "Moorlane/previews/WindowBackend.h"

#include <memory>
#include <optional>

namespace moorlane {

class DockPanelController;
class DockSettings;
struct Tile;

class WindowPreviews {
  public:
    virtual ~WindowPreviews() = default;

    virtual bool canPreview(const Tile &tile) const = 0;
    // The tile under the pointer on this bar (none: no previewable tile); true when it became
    // the candidate.
    virtual bool hover(const std::optional<Tile> &tile,
                       const std::shared_ptr<DockPanelController> &bar) = 0;
    // Opens the tile's preview at once, with the keyboard, until dismissed.
    virtual void showPinned(const Tile &tile, const std::shared_ptr<DockPanelController> &bar) = 0;
    virtual void dismiss() = 0;
    virtual void settingsChanged(const DockSettings &settings) = 0;
    // A preview's panel is on screen.
    virtual bool isVisible() const = 0;
    // The application of the preview shown; nullptr when none is.
    virtual WindowBackend::App shownApp() const = 0;
    // Lets pictures of closed previews go once they are old enough.
    virtual void expirePictures() = 0;
};

} // namespace moorlane
