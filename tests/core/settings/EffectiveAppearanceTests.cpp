#include "core/settings/DockSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A dock as an older document holds it: without an overrides record.
DockConfig dock(DockConfig::Init init) {
    init.id = Uuid::random();
    init.displayUUID = "D";
    DockConfig made(init);
    made.appearanceOverrides.reset();
    return made;
}

TEST(EffectiveAppearance, CombinesOverridesDockValuesAndGlobals) {
    DockSettings settings;
    settings.iconSize = 52;
    settings.magnifiedSize = 40;
    settings.magnification = true;
    settings.showLabels = false;

    const DockConfig plain = dock({});
    const DockConfig ownSize = dock({.usesOwnIconSize = true, .iconSize = 70});
    const DockConfig zoned = dock({.zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}})});
    DockConfig recorded = dock({.usesOwnIconSize = true, .iconSize = 70});
    DockAppearanceOverrides record;
    record.showLabels = true;
    record.magnification = false;
    recorded.appearanceOverrides = record;
    settings.docks = {plain, ownSize, zoned, recorded};

    const struct {
        std::optional<Uuid> id;
        double iconSize;
        bool magnification;
        double magnifiedSize;
        bool showLabels;
    } cases[] = {
        {std::nullopt, 52, true, 52, false},   // globals, magnified size raised to the icon size
        {Uuid::random(), 52, true, 52, false}, // no such dock
        {plain.id, 52, true, 52, false},
        {ownSize.id, 70, true, 70, false},
        {zoned.id, 52, false, 52, false},
        // A record decides alone: its absent icon size gives the global size.
        {recorded.id, 52, false, 52, true},
    };
    for (const auto &c : cases) {
        const EffectiveDockAppearance effective = settings.effectiveAppearance(c.id);
        EXPECT_EQ(effective.iconSize, c.iconSize);
        EXPECT_EQ(effective.magnification, c.magnification);
        EXPECT_EQ(effective.magnifiedSize, c.magnifiedSize);
        EXPECT_EQ(effective.showLabels, c.showLabels);
    }
    settings.magnifiedSize = std::nan("");
    EXPECT_EQ(settings.effectiveAppearance().magnifiedSize, 52);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
