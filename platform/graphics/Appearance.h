// The two looks an image, view or colour is drawn for.
#pragma once

namespace moorlane::platform {

enum class Appearance { light, dark };

} // namespace moorlane::platform
