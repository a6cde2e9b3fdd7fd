/*
 * Checks the text by which the settings model shows a display. A connected display goes by its own
 * name, with a number when several share it; one that is not connected goes by its remembered
 * name, and otherwise by a fallback text.
 */
#include "Moorlane/manager/SettingsModel.h"
#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DisplayInfo display(std::string uuid, std::string name, Rect frame) {
    DisplayInfo info;
    info.uuid = std::move(uuid);
    info.name = std::move(name);
    info.screen.frame = frame;
    return info;
}

TEST(SettingsModelNames, DisplaysAreNamedConnectedNumberedRememberedOrUnknown) {
    // The bundle is static state of QuilletText, so it is cleared again at the end and does not
    // reach later tests.
    QuilletText::setBundle(std::make_shared<platform::sim::SimulatedAppBundle>(400, 0));
    // Three of one name: two stacked at x 0 (the upper one first), one to the right.
    const std::vector<DisplayInfo> displays = {
        display("LOW", "Studio", {{0, 0}, {100, 100}}),
        display("RIGHT", "Studio", {{100, 0}, {100, 100}}),
        display("HIGH", "Studio", {{0, 100}, {100, 100}}),
        display("OWN", "Side", {{-100, 0}, {100, 100}}),
    };
    const TextMap remembered = {{"OWN", "Old side"}, {"GONE", "Office"}, {"BLANK", ""}};
    struct Case {
        std::string uuid;
        std::string name;
    };
    // Numbers go by position, not by list order: LOW comes first in the list but gets 2, since
    // HIGH has the same x and lies higher, and RIGHT at x 100 gets 3. OWN is both connected and
    // remembered, and the connected name wins.
    for (const Case &c : {Case{"HIGH", "Studio (1)"}, Case{"LOW", "Studio (2)"},
                          Case{"RIGHT", "Studio (3)"}, Case{"OWN", "Side"}, Case{"GONE", "Office"},
                          Case{"BLANK", "Unknown display"}, Case{"NEVER", "Unknown display"}}) {
        EXPECT_EQ(SettingsModel::displayName(c.uuid, displays, remembered), c.name) << c.uuid;
    }
    // A model built without arguments has no displays to look in, so the identifier that gave Side
    // above ends at the fallback.
    EXPECT_EQ(SettingsModel().displayName("OWN"), "Unknown display");
    QuilletText::setBundle(nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
