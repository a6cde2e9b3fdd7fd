// Where the live preview was included from before it had its own folder; the inspector's
// preview section still includes it until it names Moorlane/settings/items/ directly.
#pragma once

#include "Moorlane/settings/items/SelectedDockPreview.h"
