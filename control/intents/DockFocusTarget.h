// What Shortcuts and Focus filters may ask of the running docks: whether they take changes now,
// loading a preset, and hiding or showing every dock. The dock manager answers it; the intents
// are planned against this protocol alone, so they run without the application.
//
//     if (target.acceptsIntentChanges() && target.loadPreset(2)) ...
#pragma once

namespace moorlane {

class DockFocusTarget {
  public:
    virtual ~DockFocusTarget() = default;

    // The docks run: started and not shut down.
    virtual bool acceptsIntentChanges() const = 0;
    // Loads the preset of that slot; false when it was not loaded.
    virtual bool loadPreset(int slot) = 0;
    // Hides (true) or shows (false) every dock; false when that was refused.
    virtual bool setDocksHiddenByShortcut(bool hidden) = 0;
};

} // namespace moorlane
