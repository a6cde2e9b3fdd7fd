// Whether the controls a page hides behind disclosures are shown open, as a page's preview
// shows them; false unless a preview sets it.
#pragma once

#include "platform/ui/State.h"

namespace moorlane {

const ui::EnvironmentKey<bool> &previewRevealsControlsKey();

} // namespace moorlane
