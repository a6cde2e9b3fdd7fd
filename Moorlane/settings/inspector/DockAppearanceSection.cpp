/*
 * Returns an empty node without reading the model or dock id.
 */
#include "Moorlane/settings/inspector/DockAppearanceSection.h"

namespace moorlane {

ui::Node DockAppearanceSection::body() const { return ui::empty(); }

} // namespace moorlane
