/*
 * Checks the exact sentences that the read errors and the store's size error give through what(),
 * so a changed word or number fails here.
 */
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SettingsReadError, DescriptionsAreTheUsersTexts) {
    const struct {
        SettingsReadError error;
        std::string text;
    } cases[] = {
        {SettingsReadError::unsupportedSchema(6),
         "The settings use tabs schema 6 of a later version of Moorlane; they are left as they "
         "are."},
        {SettingsReadError::capacityExceeded(5000000),
         "The settings would be 5000000 bytes; at most 4194304 can be written."},
        {SettingsReadError::recoveryRequired("No readable settings."), "No readable settings."},
        {SettingsReadError::unclassifiedFile(Url::fileURL("/tmp/notes.txt")),
         "/tmp/notes.txt cannot name a settings file."},
    };
    // The expected text is a std::string, so this compares characters. Two char pointers would be
    // compared by address, which is why the check after the loop uses EXPECT_STREQ.
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.what(), c.text);
    }
    EXPECT_STREQ(SettingsStoreError::tooLarge(5000000).what(),
                 "The settings would be 5000000 bytes; at most 4194304 can be written.");
    EXPECT_EQ(SettingsStoreError::tooLarge(7).bytes(), 7);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
