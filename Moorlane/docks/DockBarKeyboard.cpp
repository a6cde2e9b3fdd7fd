// What keyboard navigation asks of the bar beyond its selection: telling assistive clients where
// the keyboard is once the bar has it.
#include "Moorlane/docks/DockBarView.h"
#include "platform/access/AccessibleElement.h"
#include "platform/windows/Window.h"

namespace moorlane {

bool DockBarView::postKeyboardFocus() {
    const platform::Window *shown = window();
    if (!keyboardSelection_ || shown == nullptr || !shown->isKey() ||
        shown->firstResponder() != this) {
        return false;
    }
    platform::AccessibleElement *element = tileElement(*keyboardSelection_);
    if (element == nullptr) {
        return false;
    }
    postAccessibility(*element, platform::AccessibleNotification::focusedElementChanged);
    return true;
}

} // namespace moorlane
