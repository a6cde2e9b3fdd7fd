#include "core/settings/DocumentParts.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Parts = std::vector<std::string>;

TEST(DocumentPartsTests, EqualValuesDifferInNoPart) {
    const DockSettings settings = testing::everythingSet();
    EXPECT_EQ(differingParts(settings, settings), Parts{});
    // Texts compare by canonical equivalence, as the document's equality does.
    DockSettings decomposed = settings;
    decomposed.knownDisplays["DISPLAY-1"] = "Cafe\u0301";
    DockSettings composed = settings;
    composed.knownDisplays["DISPLAY-1"] = "Caf\u00e9";
    EXPECT_EQ(differingParts(decomposed, composed), Parts{});
}

TEST(DocumentPartsTests, FieldsAreNamedByTheirKeysInFieldOrder) {
    const DockSettings settings = testing::everythingSet();
    DockSettings other = settings;
    other.didOnboard = !other.didOnboard;
    other.iconSize = 30;
    other.presets.clear();
    other.sharedTabs = testing::tabSet({testing::tab("Other")});
    EXPECT_EQ(differingParts(settings, other),
              (Parts{"sharedTabs", "iconSize", "presets", "didOnboard"}));
    EXPECT_EQ(differingParts(other, settings),
              (Parts{"sharedTabs", "iconSize", "presets", "didOnboard"}));
}

TEST(DocumentPartsTests, DocksAreComparedOneByOneByTheirIDs) {
    DockSettings settings;
    for (const char *display : {"A", "B", "C"}) {
        settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = display});
    }
    const auto part = [&](std::size_t i) { return "docks/" + settings.docks[i].id.text(); };

    DockSettings changed = settings;
    changed.docks[1].edge = DockEdge::top;
    EXPECT_EQ(differingParts(settings, changed), Parts{part(1)});

    // A new order is a change of "docks" itself; the docks that stayed as they were are not.
    DockSettings moved = settings;
    std::swap(moved.docks[0], moved.docks[2]);
    EXPECT_EQ(differingParts(settings, moved), Parts{"docks"});
    moved.docks[0].enabled = false; // the dock of index 2 before
    EXPECT_EQ(differingParts(settings, moved), (Parts{"docks", part(2)}));

    // A dock one side lacks differs, on either side.
    DockSettings fewer = settings;
    fewer.docks.erase(fewer.docks.begin());
    EXPECT_EQ(differingParts(settings, fewer), (Parts{"docks", part(0)}));
    EXPECT_EQ(differingParts(fewer, settings), (Parts{"docks", part(0)}));

    // Repeated IDs pair up by occurrence.
    DockSettings twins = settings;
    twins.docks[2].id = twins.docks[0].id;
    DockSettings twinsChanged = twins;
    twinsChanged.docks[2].enabled = false;
    EXPECT_EQ(differingParts(twins, twinsChanged), Parts{part(0)});
    std::swap(twinsChanged.docks[1], twinsChanged.docks[2]);
    EXPECT_EQ(differingParts(twins, twinsChanged), (Parts{"docks", part(0)}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
