/*
 * Pins the raw texts of the helper enumerations and the permission that each helper operation asks
 * for. A shared template walks an enumeration in declaration order and reads its texts both ways,
 * so a renamed, added or reordered case fails here. A second test compares requiredPermission()
 * with a list kept by hand, then maps the helper's two permissions onto the app's own.
 */
#include "core/environment/Capability.h"
#include "core/environment/HelperOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Every case's raw text reads back as the case, and a text one letter off reads as none.
template <class E> void expectRawRoundTrip(const std::vector<std::string> &names) {
    const auto cases = allCases<E>();
    // A count mismatch must stop here, because the loop uses one index for both lists and would
    // read past the end of names if the enumeration had more cases.
    ASSERT_EQ(cases.size(), names.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(rawValue(cases[i]), names[i]);
        EXPECT_EQ(fromRaw<E>(names[i]), cases[i]);
        EXPECT_EQ(fromRaw<E>(names[i] + "s"), std::nullopt);
        std::string upper = names[i];
        // Shifts the first letter to upper case by ASCII distance, badges becoming Badges, so a
        // name must be non-empty and start with a lower-case letter.
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        EXPECT_EQ(fromRaw<E>(upper), std::nullopt);
    }
}

TEST(HelperOperation, RawTextsOfTheFiveEnumerationsRoundTripInDeclarationOrder) {
    expectRawRoundTrip<HelperOperation>(
        {"systemDockRead", "systemDockHide", "systemDockRestore", "systemDockEdgeClamp",
         "windowList", "windowAction", "windowPlace", "windowAvoid", "fullScreenMakeRoom",
         "windowPicture", "mediaControl", "badges", "quitApp", "trashShow", "trashEmpty",
         "keyCommand", "displayBrightness", "windowEvents"});
    expectRawRoundTrip<HelperPermission>({"accessibility", "screenRecording"});
    expectRawRoundTrip<HelperWindowAction>({"raise", "minimize", "unminimize", "close"});
    expectRawRoundTrip<HelperKeyCommand>({"copy", "paste", "undo", "redo"});
    expectRawRoundTrip<HelperMediaCommand>({"playPause", "next", "previous"});
    EXPECT_EQ(fromRaw<HelperOperation>("teleportWindow"), std::nullopt);
    EXPECT_EQ(fromRaw<HelperOperation>(""), std::nullopt);
}

TEST(HelperOperation, PermissionsFollowTheOperationTable) {
    // Ten operations are listed and windowPicture is handled apart, so the other seven of the
    // eighteen, such as mediaControl and quitApp, must need no permission. A new operation left
    // out of the list is expected to need none.
    const std::vector<HelperOperation> needAccessibility{
        HelperOperation::systemDockHide,     HelperOperation::systemDockEdgeClamp,
        HelperOperation::windowList,         HelperOperation::windowAction,
        HelperOperation::windowPlace,        HelperOperation::windowAvoid,
        HelperOperation::fullScreenMakeRoom, HelperOperation::badges,
        HelperOperation::keyCommand,         HelperOperation::windowEvents};
    for (HelperOperation operation : allCases<HelperOperation>()) {
        SCOPED_TRACE(std::string(rawValue(operation)));
        std::optional<HelperPermission> expected;
        if (operation == HelperOperation::windowPicture) {
            expected = HelperPermission::screenRecording;
        } else if (std::find(needAccessibility.begin(), needAccessibility.end(), operation) !=
                   needAccessibility.end()) {
            expected = HelperPermission::accessibility;
        }
        EXPECT_EQ(requiredPermission(operation), expected);
    }
    EXPECT_EQ(permission(HelperPermission::accessibility), Permission::accessibility);
    EXPECT_EQ(permission(HelperPermission::screenRecording), Permission::screenRecording);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
