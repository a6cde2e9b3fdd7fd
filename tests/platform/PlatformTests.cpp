#include "platform/Platform.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace moorlane::platform {
namespace {

TEST(Platform, ScopesInstallAndRestoreTheCurrentRecord) {
    EXPECT_THROW(Platform::current(), std::logic_error);
    auto live = makeLinuxPlatform();
    ASSERT_NE(live->files, nullptr);
    Platform other;
    {
        ScopedPlatform outer(*live);
        EXPECT_EQ(&Platform::current(), live.get());
        {
            ScopedPlatform inner(other);
            EXPECT_EQ(&Platform::current(), &other);
        }
        EXPECT_EQ(&Platform::current(), live.get());
        // The live record reaches the real file system.
        const auto root = Platform::current().files->facts("/");
        ASSERT_TRUE(root.ok());
        EXPECT_TRUE(root->isDirectory);
    }
    EXPECT_THROW(Platform::current(), std::logic_error);
}

} // namespace
} // namespace moorlane::platform
