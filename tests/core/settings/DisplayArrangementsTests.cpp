/*
 * Checks how sets of display names are brought into a standard form and how dock positions are
 * remembered and validated for each set. The DisplaySet test covers cleaning, ordering and
 * limiting the names. The DisplayArrangements tests store positions under the active set, send the
 * result through the encoded document and back, and make sure that validation reports the right
 * path for each fault.
 */
#include "core/model/DockConfig.h"
#include "core/model/TabError.h"
#include "core/settings/DisplayArrangements.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Strings = std::vector<std::string>;

// Pads to two digits so that text order equals number order: D02 sorts before D10, while D2 would
// come after it. This holds for counts up to 100.
Strings numbered(int count) {
    Strings out;
    for (int i = 0; i < count; ++i) {
        out.push_back("D" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    return out;
}

TEST(DisplaySet, CanonicalFormAndFingerprints) {
    EXPECT_EQ(DisplaySet::canonical({"B", "A", "", "A", "\n"}), (Strings{"A", "B"}));
    Strings twenty = numbered(20);
    // Reversing the input shows that names are sorted before the limit is applied. Cutting first
    // would keep D19 to D04 instead of D00 to D15.
    std::reverse(twenty.begin(), twenty.end());
    const Strings smallest(numbered(16));
    EXPECT_EQ(DisplaySet::canonical(twenty), smallest);

    using Print = DisplaySet::Fingerprint;
    // A display without a usable name is left out and makes the result unstable. Two displays with
    // the same name stay stable, because the second is told apart as "A#2".
    const struct {
        std::vector<std::optional<std::string>> displays;
        Print print;
    } cases[] = {
        {{"A", "B"}, {{"A", "B"}, true}},
        {{"A", std::nullopt}, {{"A"}, false}},
        {{"A", "A"}, {{"A", "A#2"}, true}},
        {{"A", "\x1b"}, {{"A"}, false}},
        {{}, {{}, true}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DisplaySet::fingerprint(c.displays), c.print);
    }
    std::vector<std::optional<std::string>> seventeen;
    for (const auto &name : numbered(17)) {
        seventeen.push_back(name);
    }
    // All 17 names are usable and different, so it is the dropped display alone that makes this
    // fingerprint unstable.
    const Print capped = DisplaySet::fingerprint(seventeen);
    EXPECT_EQ(capped.set.size(), 16u);
    EXPECT_FALSE(capped.stable);
}

DockConfig dockOn(std::string display) {
    return DockConfig({.id = Uuid::random(), .displayUUID = std::move(display)});
}

TEST(DisplayArrangements, RememberReplacesTheActiveEntryInPlace) {
    DisplayArrangements arrangements;
    const std::vector<DockConfig> docks{dockOn("A"), dockOn("B")};
    arrangements.remember(docks);
    EXPECT_TRUE(arrangements.saved.empty()) << "nothing without an active set";

    // The active set is the middle entry, so a version that removed and appended it would change
    // the order and fail the checks on index 1.
    arrangements.saved = {{{"A"}, {}}, {{"B"}, {}}, {{"C"}, {}}};
    arrangements.active = Strings{"B"};
    arrangements.remember(docks);
    ASSERT_EQ(arrangements.saved.size(), 3u);
    ASSERT_EQ(arrangements.saved[1].positions.size(), 2u);
    EXPECT_EQ(arrangements.saved[1].positions[1].dockID, docks[1].id);
    EXPECT_EQ(arrangements.saved[1].positions[1].displayUUID, "B");
    // No saved entry has this set, so remember adds one at the end.
    arrangements.active = Strings{"D"};
    arrangements.remember(docks);
    EXPECT_EQ(arrangements.saved.back().displays, Strings{"D"});

    const auto back =
        decodeValue<DisplayArrangements>(parseDocument(writeDocument(encodeValue(arrangements))));
    EXPECT_EQ(back, arrangements);
    // An absent active set is left out of the encoded object altogether.
    EXPECT_FALSE(encodeValue(DisplayArrangements{}).contains("active"));
}

TEST(DisplayArrangements, ValidationNamesTheFirstFault) {
    const auto position = [](std::string display) {
        return DisplayArrangements::Position{.dockID = Uuid::random(),
                                             .displayUUID = std::move(display),
                                             .floating = std::nullopt,
                                             .zone = std::nullopt};
    };
    DisplayArrangements tooMany;
    // The names run from D100 to D132, all different and of equal length, so the number of entries
    // is the only fault.
    for (int i = 0; i < 33; ++i) {
        tooMany.saved.push_back({{"D" + std::to_string(100 + i)}, {}});
    }
    try {
        tooMany.validate();
        FAIL();
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::capacityExceeded("displayArrangements", 32, 33));
    }

    // One position is used twice in a row below, which repeats its dock ID. The 65 positions each
    // get an ID of their own, so that row fails for their number and not for a repeated dock.
    const auto shared = position("A");
    std::vector<DisplayArrangements::Position> sixtyFive;
    for (int i = 0; i < 65; ++i) {
        sixtyFive.push_back(position("A"));
    }
    // Each value lists the active set first, then the saved entries as displays and positions. The
    // faults include unsorted, repeated and empty sets, unusable display names, and an active set
    // that has no saved entry.
    const struct {
        DisplayArrangements value;
        std::string path;
    } faults[] = {
        {{std::nullopt, {{{"B", "A"}, {}}}}, "displayArrangements"},
        {{std::nullopt, {{{"A"}, {}}, {{"A"}, {}}}}, "displayArrangements"},
        {{std::nullopt, {{{}, {}}}}, "displayArrangements"},
        {{std::nullopt, {{{"A"}, sixtyFive}}}, "displayArrangements"},
        {{std::nullopt, {{{"A"}, {shared, shared}}}}, "displayArrangements"},
        {{std::nullopt, {{{"A"}, {position("")}}}}, "displayArrangements.positions"},
        {{std::nullopt, {{{"A"}, {position("A\n")}}}}, "displayArrangements.positions"},
        {{Strings{"B"}, {{{"A"}, {}}}}, "displayArrangements.active"},
        {{Strings{"A"}, {}}, "displayArrangements.active"},
    };
    for (const auto &fault : faults) {
        try {
            fault.value.validate();
            FAIL() << fault.path;
        } catch (const TabError &error) {
            EXPECT_EQ(error, TabError::invalidStructure(fault.path));
        }
    }
    EXPECT_NO_THROW((DisplayArrangements{Strings{"A"}, {{{"A"}, {position("A")}}}}.validate()));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
