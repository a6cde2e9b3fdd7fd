// A control's binding to one document field: the writes of one drag merge into one step, the
// magnified size is remembered as chosen, and a binding outliving its model does nothing.
#include "Moorlane/settings/model/SettingsBinding.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

TEST(SettingsBinding, OneFieldsQuickWritesAreOneStep) {
    SettingsStateRig rig;
    rig.start();
    auto owner = std::make_shared<int>(0);
    ui::Binding<double> size = settingsBinding(owner, rig.state, rig.history,
                                               SettingsFields::iconSize);
    const double start = size.get();
    for (int i = 1; i <= 5; ++i) {
        size.set(start + i);
        rig.backend.clock += 0.1;
    }
    EXPECT_EQ(size.get(), start + 5);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(size.get(), start);

    ui::Binding<double> magnified = settingsBinding(owner, rig.state, rig.history,
                                                    SettingsFields::magnifiedSize);
    magnified.set(size.get() + 50);
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), size.get() + 50);
    EXPECT_EQ(magnified.get(), size.get() + 50);

    owner.reset();
    const std::size_t steps = rig.history.undoStepCount();
    size.set(start + 20);
    EXPECT_EQ(rig.history.undoStepCount(), steps);
    EXPECT_EQ(rig.backend.document->iconSize, start);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
