// A dock's own appearance values over the fake backend: inherited and own states and the only
// ways between them, the ranges kept by field, the undo steps of quick writes, the dock's older
// fields kept in step, an unknown dock, refused writes and the announcements of a change of state.
#include "Moorlane/settings/model/AppearanceField.h"

#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;
namespace F = AppearanceFields;

struct OverrideRig : SettingsStateRig {
    Uuid dock;
    Uuid other;
    OverrideRig() {
        start();
        history.mutate(std::nullopt, [&](DockSettings &s) {
            dock = *s.addDock("A", DockEdge::left);
            other = *s.addDock("A", DockEdge::right);
        });
        history.sealLastStep();
    }
    template <class T>
    void write(std::optional<T> value, const AppearanceField<T> &field,
               const std::optional<std::string> &title = std::nullopt, const Uuid *at = nullptr) {
        setAppearanceOverride(state, history, backend, value, at ? *at : dock, field, title);
    }
    template <class T> bool inherited(const AppearanceField<T> &field, const Uuid *at = nullptr) {
        return isAppearanceInherited(state.settings(), at ? *at : dock, field);
    }
    EffectiveDockAppearance effective() const { return state.settings().effectiveAppearance(dock); }
    DockConfig config() const { return *state.settings().dock(dock); }
    const DockAppearanceOverrides &own() const { return *config().appearanceOverrides; }
};

// Every field of the table, as the four value types see it.
template <class Visit> void eachField(Visit visit) {
    visit(F::iconSize);
    visit(F::magnification);
    visit(F::magnifiedSize);
    visit(F::spacing);
    visit(F::edgeMargin);
    visit(F::appearance);
    visit(F::backgroundOpacity);
    visit(F::backgroundTint);
    visit(F::fadeWhenOverlapped);
    visit(F::roundness);
    visit(F::showIndicators);
    visit(F::showLabels);
    visit(F::showBadges);
}

TEST(AppearanceOverride, AnyWriteMakesAFieldOwnAndOnlyAResetMakesItInheritedAgain) {
    OverrideRig rig;
    // Nothing own yet: every field follows the global option and reads it.
    eachField([&](const auto &field) {
        EXPECT_TRUE(rig.inherited(field)) << field.name;
        EXPECT_EQ(rig.effective().*field.effective, rig.state.settings().*field.global)
            << field.name;
    });
    ASSERT_EQ(rig.state.settings().iconSize, 52);

    // Even the global value itself makes the field own, and that is said once.
    rig.write(std::optional(52.0), F::iconSize, "Icon size");
    EXPECT_FALSE(rig.inherited(F::iconSize));
    EXPECT_EQ(DockAppearanceCopy::state(false, "52 pt"), "Own value: 52 pt");
    EXPECT_EQ(rig.backend.spoken, std::vector<std::string>{"Icon size: Own value"});
    rig.history.sealLastStep();
    rig.write(std::optional(60.0), F::iconSize, "Icon size");
    EXPECT_EQ(rig.backend.spoken.size(), 1u);
    // The global option no longer reaches it.
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 70; });
    EXPECT_EQ(rig.effective().iconSize, 60);

    rig.write(std::optional<double>(), F::iconSize, "Icon size");
    EXPECT_TRUE(rig.inherited(F::iconSize));
    EXPECT_EQ(rig.effective().iconSize, 70);
    EXPECT_EQ(rig.backend.spoken.back(), "Icon size: As Default");
    EXPECT_EQ(DockAppearanceCopy::state(true, "70 pt"), "As Default (70 pt)");

    // Resetting what is inherited changes nothing, records nothing and says nothing.
    const std::size_t steps = rig.history.undoStepCount();
    const std::vector<DockConfig> docks = rig.state.settings().docks;
    rig.write(std::optional<double>(), F::iconSize, "Icon size");
    EXPECT_EQ(rig.history.undoStepCount(), steps);
    EXPECT_EQ(rig.state.settings().docks, docks);
    EXPECT_EQ(rig.backend.spoken.size(), 2u);
}

TEST(AppearanceOverride, EachTypeOfFieldIsWrittenAndResetAlike) {
    OverrideRig rig;
    rig.write(std::optional(false), F::showLabels, "Show names on hover");
    rig.write(std::optional(DockAppearance::dark), F::appearance, "Background");
    rig.write(std::optional(DockBackgroundTint::none), F::backgroundTint, "Tint");
    EXPECT_EQ(rig.own().showLabels, false);
    EXPECT_EQ(rig.own().appearance, DockAppearance::dark);
    // "No Color" is a value of its own, not the absence of one.
    EXPECT_EQ(rig.own().backgroundTint, DockBackgroundTint::none);
    EXPECT_FALSE(rig.inherited(F::backgroundTint));
    EXPECT_EQ(rig.backend.spoken,
              (std::vector<std::string>{"Show names on hover: Own value", "Background: Own value",
                                        "Tint: Own value"}));
    rig.write(std::optional<DockBackgroundTint>(), F::backgroundTint, "Tint");
    EXPECT_TRUE(rig.inherited(F::backgroundTint));
    EXPECT_EQ(rig.backend.spoken.back(), "Tint: As Default");
}

TEST(AppearanceOverride, RealValuesAreKeptInTheirFieldsRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const AppearanceField<double> *field;
        double written, stored;
    };
    for (const Case c :
         {Case{&F::iconSize, 200, 128}, Case{&F::iconSize, 10, 24}, Case{&F::iconSize, nan, 24},
          Case{&F::magnifiedSize, 300, 256}, Case{&F::magnifiedSize, inf, 32},
          Case{&F::spacing, 0.5, 0.4}, Case{&F::spacing, nan, 0.02}, Case{&F::edgeMargin, -3, 0},
          Case{&F::edgeMargin, nan, 0}, Case{&F::backgroundOpacity, 0.1, 0.2},
          Case{&F::backgroundOpacity, -inf, 0.2}, Case{&F::roundness, 0.7, 0.5},
          Case{&F::roundness, nan, 0}}) {
        OverrideRig rig;
        rig.write(std::optional(c.written), *c.field);
        EXPECT_EQ(rig.own().*c.field->own, c.stored) << c.field->name << " " << c.written;
    }
    // An own magnified size below the icon size stays as written; the dock uses the icon size.
    OverrideRig rig;
    rig.write(std::optional(100.0), F::iconSize);
    rig.write(std::optional(40.0), F::magnifiedSize);
    EXPECT_EQ(rig.own().magnifiedSize, 40);
    EXPECT_EQ(rig.effective().magnifiedSize, 100);
}

TEST(AppearanceOverride, TheDocksOwnSizeAndMagnificationFieldsFollow) {
    OverrideRig rig;
    rig.write(std::optional(64.0), F::iconSize);
    EXPECT_TRUE(rig.config().usesOwnIconSize());
    EXPECT_EQ(rig.config().iconSize(), 64);
    rig.write(std::optional<double>(), F::iconSize);
    EXPECT_FALSE(rig.config().usesOwnIconSize());
    EXPECT_EQ(rig.config().iconSize(), 64);
    rig.write(std::optional(false), F::magnification);
    EXPECT_EQ(rig.config().magnification(), false);
    rig.write(std::optional(true), F::magnification);
    EXPECT_EQ(rig.config().magnification(), true);
}

// Twenty quick writes of one field of one dock are one step back to before the first; another
// field, another dock and a reset each start a step, and so does the global option.
TEST(AppearanceOverride, QuickWritesOfOneFieldOfOneDockAreOneUndoStep) {
    OverrideRig rig;
    const DockSettings start = rig.state.settings();
    const std::size_t steps = rig.history.undoStepCount();
    for (int i = 0; i < 20; ++i) {
        rig.backend.clock += 1.1;
        rig.write(std::optional(40.0 + i), F::iconSize, "Icon size");
    }
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    EXPECT_EQ(rig.own().iconSize, 59);

    rig.backend.clock += 0.1;
    rig.write(std::optional(0.1), F::spacing);
    rig.backend.clock += 0.1;
    rig.write(std::optional(50.0), F::iconSize, std::nullopt, &rig.other);
    rig.backend.clock += 0.1;
    rig.write(std::optional<double>(), F::iconSize, std::nullopt, &rig.other);
    rig.backend.clock += 0.1;
    rig.history.mutate(MergeKey::text(SettingsFieldKeys::iconSize),
                       [](DockSettings &s) { s.iconSize = 60; });
    EXPECT_EQ(rig.history.undoStepCount(), steps + 5);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rig.history.undo());
    }
    EXPECT_EQ(rig.own().iconSize, 59);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_TRUE(rig.inherited(F::iconSize));
    EXPECT_EQ(rig.state.settings().docks, start.docks);
}

TEST(AppearanceOverride, AnUnknownDockReadsTheGlobalValuesAndTakesNoWrite) {
    OverrideRig rig;
    const Uuid gone = Uuid::random();
    const std::vector<DockConfig> docks = rig.state.settings().docks;
    const std::size_t steps = rig.history.undoStepCount();
    eachField([&](const auto &field) { EXPECT_TRUE(rig.inherited(field, &gone)) << field.name; });
    EXPECT_EQ(rig.state.settings().effectiveAppearance(gone).iconSize, 52);
    rig.write(std::optional(90.0), F::iconSize, "Icon size", &gone);
    rig.write(std::optional(true), F::showBadges, "Show notification badges", &gone);
    EXPECT_EQ(rig.state.settings().docks, docks);
    EXPECT_EQ(rig.history.undoStepCount(), steps);
    EXPECT_TRUE(rig.backend.spoken.empty());
}

// A refused change keeps the settings and says nothing; without a title the change is the same
// and nothing is said either.
TEST(AppearanceOverride, RefusedOrUntitledWritesAnnounceNothing) {
    OverrideRig rig;
    rig.backend.refuses = true;
    rig.write(std::optional(80.0), F::iconSize, "Icon size");
    EXPECT_TRUE(rig.inherited(F::iconSize));
    EXPECT_EQ(rig.backend.failures, 1);
    EXPECT_TRUE(rig.backend.spoken.empty());

    rig.backend.refuses = false;
    const std::size_t steps = rig.history.undoStepCount();
    rig.write(std::optional(80.0), F::iconSize);
    EXPECT_FALSE(rig.inherited(F::iconSize));
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    rig.write(std::optional<double>(), F::iconSize);
    EXPECT_TRUE(rig.inherited(F::iconSize));
    EXPECT_TRUE(rig.backend.spoken.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
