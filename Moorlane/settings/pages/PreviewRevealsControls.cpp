/*
 * Hands out one shared environment key, built on the first call, whose default value is false.
 */
#include "Moorlane/settings/pages/PreviewRevealsControls.h"

namespace moorlane {

const ui::EnvironmentKey<bool> &previewRevealsControlsKey() {
    static const ui::EnvironmentKey<bool> key{"previewRevealsControls", false};
    return key;
}

} // namespace moorlane
