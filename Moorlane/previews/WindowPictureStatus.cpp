/*
 * Builds the one status object on the first call and returns that same object afterwards.
 */
#include "Moorlane/previews/WindowPictureStatus.h"

namespace moorlane {

WindowPictureStatus &WindowPictureStatus::shared() {
    static WindowPictureStatus status;
    return status;
}

} // namespace moorlane
