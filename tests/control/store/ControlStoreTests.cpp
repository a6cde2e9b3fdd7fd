#include "control/store/ControlStore.h"

#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace moorlane {
namespace {

template <class E> ControlError converted(E error) {
    return ControlStore::controlError(std::make_exception_ptr(std::move(error)));
}

TEST(ControlStoreTests, FailuresOfTheModelReadAsControlErrors) {
    const ControlError given(ControlErrorCode::conflict, "Changed.", "Again.");
    EXPECT_EQ(converted(given), given);

    const ControlError size = converted(SettingsStoreError::tooLarge(4194305));
    EXPECT_EQ(size.code, ControlErrorCode::limitReached);
    EXPECT_EQ(size.message, "The settings would be 4194305 bytes; the app reads at most 4194304.");
    EXPECT_EQ(size.hint, "Nothing was written. Remove items or docks you no longer need.");

    const ControlError capacity =
        converted(TabError::capacityExceeded("sharedTabs.tabs[1].layout.items", 300, 301));
    EXPECT_EQ(capacity.code, ControlErrorCode::limitReached);
    EXPECT_EQ(capacity.message, "The settings would hold 301 where the app allows at most 300 "
                                "(sharedTabs.tabs[1].layout.items). All tabs of one list count "
                                "together.");
    EXPECT_EQ(capacity.hint,
              "Nothing was changed. Remove items, tabs or docks you no longer need.");
    EXPECT_EQ(capacity.details, (JSONObject{{"allowed", JSONObject{{"max", 300}}},
                                            {"path", "sharedTabs.tabs[1].layout.items"}}));

    const ControlError revision = converted(TabError::of(TabError::Kind::revisionOverflow));
    EXPECT_EQ(revision.code, ControlErrorCode::limitReached);
    EXPECT_EQ(revision.message, "The tab has reached the highest content revision and cannot be "
                                "changed any more.");
    EXPECT_EQ(revision.hint, "Nothing was changed. Copy its items to another tab (copy_items) and "
                             "change them there.");

    const ControlError structure = converted(TabError::invalidStructure("docks[0].zone"));
    EXPECT_EQ(structure.code, ControlErrorCode::internalError);
    EXPECT_EQ(
        structure.message,
        "The result would not be a valid settings document (docks[0].zone); nothing was saved.");
    EXPECT_EQ(structure.hint, "Nothing was changed. Report this.");

    const ControlError other = converted(std::runtime_error("odd"));
    EXPECT_EQ(other.code, ControlErrorCode::internalError);
    EXPECT_EQ(other.message, "The result cannot be encoded (odd).");
    EXPECT_EQ(other.hint, "Nothing was changed.");
    EXPECT_EQ(converted(TabError::of(TabError::Kind::staleContent)).code,
              ControlErrorCode::internalError);
}

} // namespace
} // namespace moorlane
