// What the edit bar shows of edit mode's history: whether a step can be undone and whether one
// can be redone. Edit mode owns the one model for its life and sets both when it presents the bar
// and after every recorded step, undo and redo; the bar's views follow each change.
//
//     auto model = std::make_shared<DockEditBarModel>();
//     auto watch = model->didChange.subscribe([&] { redraw(model->canUndo()); });
//     model->setCanUndo(true);        // objectWillChange, the value, then didChange
//
// Main thread only.
#pragma once

#include "platform/runtime/Published.h"

namespace moorlane {

class DockEditBarModel {
  public:
    // Told before every set of either value, while the old value is still stored.
    platform::Subject objectWillChange;
    // Told after every set of either value.
    platform::Subject didChange;

    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    // Every set is published, also one that keeps the value.
    void setCanUndo(bool value) { set(canUndo_, value); }
    void setCanRedo(bool value) { set(canRedo_, value); }

  private:
    void set(bool &field, bool value) {
        objectWillChange.send();
        field = value;
        didChange.send();
    }

    bool canUndo_ = false;
    bool canRedo_ = false;
};

} // namespace moorlane
