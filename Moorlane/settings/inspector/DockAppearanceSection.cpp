#include "Moorlane/settings/inspector/DockAppearanceSection.h"

namespace moorlane {

ui::Node DockAppearanceSection::body() const { return ui::empty(); }

std::optional<std::string> DockWindowFilterCopy::reason(const DockSettings & /*settings*/,
                                                        const DockConfig & /*dock*/,
                                                        const RuntimeEnvironment & /*environment*/,
                                                        bool /*connected*/) {
    return std::nullopt;
}

} // namespace moorlane
