// The login item's failure text: the explanation, a blank, and the system's words filled in
// (never read as a format).
#include "Moorlane/settings/general/GeneralFailureCopy.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(GeneralFailureCopy, TheLoginItemTextEndsWithTheSystemsWords) {
    platform::Platform bare;
    platform::ScopedPlatform installed(bare);
    EXPECT_EQ(GeneralFailureCopy::loginItem("100% refused"),
              "The login item could not be changed. Check under System Settings › General › Login "
              "Items whether Moorlane is listed and allowed there, then use this switch again. "
              "macOS says: 100% refused");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
