// The shortcut recorder's capture view lives with the recorder; the settings window routes keys
// to it.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutCapture.h"
