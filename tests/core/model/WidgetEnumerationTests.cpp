/*
 * Fixes the stored texts of three enumerations and checks that each text leads back to its value.
 */
#include "core/model/ActiveAppClickAction.h"
#include "core/model/DockWidget.h"
#include "core/model/IconScrollAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The caller must name E, as nothing in the arguments reveals it. The check inside uses EXPECT
// because ASSERT returns without a value and would not compile in a function that returns a
// vector.
template <class E> std::vector<std::string> rawTexts() {
    std::vector<std::string> texts;
    for (const auto &entry : rawEnumEntries<E>()) {
        texts.emplace_back(entry.raw);
        EXPECT_EQ(fromRaw<E>(entry.raw), entry.value);
    }
    return texts;
}

// The stored texts are a document format: their spelling and order must not drift.
TEST(WidgetEnumerations, StoredTextsInDeclarationOrder) {
    EXPECT_EQ(rawTexts<DockWidget>(),
              (std::vector<std::string>{"clock", "date", "calendar", "weather", "battery", "cpu",
                                        "memory", "codex", "claude", "bluetoothBattery", "gpu",
                                        "timer", "ipAddress", "shelf"}));
    EXPECT_EQ(rawTexts<IconScrollAction>(),
              (std::vector<std::string>{"none", "cycleWindows", "showHide"}));
    EXPECT_EQ(rawTexts<ActiveAppClickAction>(),
              (std::vector<std::string>{"activate", "hide", "minimize", "cycleWindows"}));
    // The match is exact: a capital letter or an empty text gives no value rather than a default.
    EXPECT_EQ(fromRaw<DockWidget>("Clock"), std::nullopt);
    EXPECT_EQ(fromRaw<IconScrollAction>(""), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
