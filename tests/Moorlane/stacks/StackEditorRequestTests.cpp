// The pending request to edit a group: a newer request replaces one nobody took, only the
// request's own dock takes it, and observers hear the group set and cleared, seeing the dock
// and context of a new request already.
#include "Moorlane/stacks/StackEditorRequest.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(StackEditorRequest, ANewerRequestReplacesAndOnlyItsDockTakesIt) {
    StackEditorRequest &pending = StackEditorRequest::shared();
    const Uuid dock = Uuid::random();
    const Uuid other = Uuid::random();
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    const ContentContext context{.store = {Uuid::random(), StoreIdentity::unboundSource()},
                                 .arrangement = ArrangementScope::current(),
                                 .setID = Uuid::random(),
                                 .tabID = Uuid::random(),
                                 .contentRevision = 3,
                                 .arrangementGeneration = 0};
    std::vector<std::optional<Uuid>> heard;
    const auto observation = pending.observe([&] {
        heard.push_back(pending.groupID());
        EXPECT_TRUE(!pending.groupID() || pending.dockID() == dock);
    });

    pending.request(first, dock, std::nullopt);
    pending.request(second, dock, context);
    EXPECT_FALSE(pending.take(other));
    EXPECT_EQ(pending.groupID(), second);
    const auto taken = pending.take(dock);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->first, second);
    EXPECT_EQ(taken->second, context);
    EXPECT_FALSE(pending.take(dock));
    EXPECT_EQ(heard, (std::vector<std::optional<Uuid>>{first, second, std::nullopt}));

    pending.stopObserving(observation);
    pending.request(first, dock, std::nullopt);
    EXPECT_EQ(heard.size(), 3u);
    ASSERT_TRUE(pending.take(dock)); // leaves nothing pending for other tests
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
