/*
 * Pins down how TabError values compare, what text they give and which of them isFullList() picks
 * out.
 */
#include "core/model/TabError.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(TabError, EqualityIsCaseAndPayload) {
    const auto twelve = TabError::capacityExceeded("sharedTabs.tabs", 12, 13);
    EXPECT_EQ(twelve, TabError::capacityExceeded("sharedTabs.tabs", 12, 13));
    // The errors differ only in the last number, so each part of the payload counts.
    EXPECT_FALSE(twelve == TabError::capacityExceeded("sharedTabs.tabs", 12, 14));
    EXPECT_FALSE(TabError::invalidStructure("a") == TabError::invalidStructure("b"));
    EXPECT_FALSE(TabError::of(TabError::Kind::missingSet) ==
                 TabError::of(TabError::Kind::missingTab));
    // The factory takes the limit before the actual count, while the text names them the other way
    // round.
    EXPECT_STREQ(twelve.what(), "capacityExceeded at sharedTabs.tabs: 13 where at most 12 fit");
    EXPECT_STREQ(TabError::invalidStructure("tab.id").what(), "invalidStructure at tab.id");
    EXPECT_STREQ(TabError::of(TabError::Kind::lastTab).what(), "lastTab");
}

TEST(TabError, AFullListIsTooManyItemsOfTheListEditedOrOfANamedOne) {
    struct Case {
        TabError error;
        bool fullList;
    };
    // Both kind and path matter. The path must be "items" itself or end in it as a whole
    // component: "layout.groupitems" ends in the same letters but has no dot before them.
    const Case cases[] = {
        {TabError::capacityExceeded("items", 300, 301), true},
        {TabError::capacityExceeded("sharedTabs.tabs[0].layout.items", 300, 301), true},
        {TabError::capacityExceeded("tabs", 12, 13), false},
        {TabError::capacityExceeded("layout.groupitems", 300, 301), false},
        {TabError::invalidStructure("items"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.isFullList(), c.fullList) << c.error.what();
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
