// The rules of a drop that need no bar: which operation each situation takes from the source's
// mask, which content changes refuse a list edit, and what an Action Pad accepts.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/docks/DropServices.h"
#include "Moorlane/docks/DropTargeting.h"
#include "core/model/ContentContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using DO = DragOperation;

TEST(DropTargeting, EachSituationTakesTheFirstOperationTheMaskAllows) {
    using namespace DropTargeting;
    struct Case {
        const char *what;
        const Preferences &list;
        unsigned mask;
        unsigned expected;
    };
    const unsigned every = DO::copy | DO::link | DO::generic | DO::move | DO::remove;
    const std::vector<Case> cases = {
        {"gap, everything", filesAtGap, every, DO::link},
        {"gap, no link", filesAtGap, DO::copy | DO::generic, DO::copy},
        {"gap, generic only", filesAtGap, DO::generic | DO::move, DO::generic},
        {"gap, move only", filesAtGap, DO::move, DO::none},
        {"shelf, everything", filesOntoShelf, every, DO::link},
        {"application, everything", filesOntoApplication, every, DO::copy},
        {"application, link only", filesOntoApplication, DO::link, DO::link},
        {"group, no copy", filesOntoGroup, DO::generic | DO::link, DO::generic},
        {"trash, everything", filesOntoTrash, every, DO::move},
        {"trash, no move", filesOntoTrash, DO::generic | DO::remove, DO::generic},
        {"trash, delete only", filesOntoTrash, DO::remove, DO::remove},
        {"trash, copy and link", filesOntoTrash, DO::copy | DO::link, DO::none},
        {"tile, both", draggedTile, DO::copy | DO::move, DO::move},
        {"tile, copy", draggedTile, DO::copy, DO::copy},
        {"tile, neither", draggedTile, DO::generic | DO::link, DO::none},
        {"tile, nothing", draggedTile, DO::none, DO::none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(operation(c.list, c.mask), c.expected) << c.what;
    }
    // Copy only when the source offers copy without move.
    EXPECT_TRUE(copies(DO::copy));
    EXPECT_TRUE(copies(DO::copy | DO::link));
    EXPECT_FALSE(copies(DO::copy | DO::move));
    EXPECT_FALSE(copies(DO::move));
    EXPECT_FALSE(copies(DO::none));
}

TEST(DropTargeting, TheGuardNamesWhatChangedSinceTheDragEntered) {
    const ContentContext entered{.store = {Uuid::random(), StoreIdentity::unboundSource()},
                                 .arrangement = ArrangementScope::current(),
                                 .setID = Uuid::random(),
                                 .tabID = Uuid::random(),
                                 .contentRevision = 4,
                                 .arrangementGeneration = 2};
    struct Case {
        const char *what;
        std::function<void(ContentContext &)> change;
        std::optional<TabError::Kind> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](ContentContext &) {}, std::nullopt},
        {"document", [](ContentContext &c) { c.store.documentID = Uuid::random(); },
         TabError::Kind::replacedArrangement},
        {"file", [](ContentContext &c) { c.store.effectiveURL = Url::fileURL("/tmp/other.json"); },
         TabError::Kind::replacedArrangement},
        {"arrangement", [](ContentContext &c) { c.arrangement = ArrangementScope::preset(1); },
         TabError::Kind::replacedArrangement},
        {"generation", [](ContentContext &c) { ++c.arrangementGeneration; },
         TabError::Kind::replacedArrangement},
        // The arrangement outranks the tab: both changed reads as a replaced arrangement.
        {"generation and tab",
         [](ContentContext &c) {
             ++c.arrangementGeneration;
             c.tabID = Uuid::random();
         },
         TabError::Kind::replacedArrangement},
        {"set", [](ContentContext &c) { c.setID = Uuid::random(); }, TabError::Kind::staleContent},
        {"tab", [](ContentContext &c) { c.tabID = Uuid::random(); }, TabError::Kind::staleContent},
        {"revision", [](ContentContext &c) { ++c.contentRevision; }, TabError::Kind::staleContent},
    };
    for (const Case &c : cases) {
        ContentContext shown = entered;
        c.change(shown);
        EXPECT_EQ(DropTargeting::guardError(entered, shown), c.expected) << c.what;
    }
    EXPECT_EQ(DropTargeting::guardError(entered, std::nullopt), TabError::Kind::missingSet);
    // Without captured content there is nothing to guard.
    EXPECT_EQ(DropTargeting::guardError(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(DropTargeting::guardError(std::nullopt, entered), std::nullopt);
}

TEST(DropTargeting, AnActionPadTakesShelfFilesAndItsOwnTilesOnly) {
    const Uuid pad = Uuid::random();
    const DragPayload own{.dockID = pad, .itemID = Uuid::random()};
    const DragPayload member{.dockID = pad, .itemID = Uuid::random(), .groupID = Uuid::random()};
    const DragPayload foreign{.dockID = Uuid::random(), .itemID = Uuid::random()};
    EXPECT_TRUE(DropTargeting::actionPadAccepts(nullptr, pad, true));
    EXPECT_FALSE(DropTargeting::actionPadAccepts(nullptr, pad, false));
    EXPECT_TRUE(DropTargeting::actionPadAccepts(&own, pad, false));
    EXPECT_TRUE(DropTargeting::actionPadAccepts(&own, pad, true));
    EXPECT_FALSE(DropTargeting::actionPadAccepts(&member, pad, false));
    EXPECT_FALSE(DropTargeting::actionPadAccepts(&foreign, pad, true));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
