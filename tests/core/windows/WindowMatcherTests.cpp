/*
 * Checks how listed windows are paired with candidate windows and how those pairs become an
 * ordered plan of preview entries. Pairing runs in passes: title and frame together, then frame
 * alone, then title alone, and windows paired in one pass are out of the running in the next. A
 * pair is made only if it is unambiguous; otherwise the window stays without a partner. Fixed
 * cases cover the passes, random lists check that no candidate is used twice, and the last test
 * builds plans on top of the pairing.
 */
#include "core/windows/WindowMatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Matches = std::vector<std::optional<std::int64_t>>;

// Size is fixed and y defaults to 100, so windows made here differ by title and x alone unless a
// test passes y.
WindowDescriptor window(std::string title, double x, double y = 100) {
    return {std::move(title), {{x, y}, {800, 600}}};
}

TEST(WindowMatcher, PairsOnlyWhereThePairingIsUnambiguous) {
    struct Case {
        const char *name;
        std::vector<WindowDescriptor> listed;
        std::vector<WindowDescriptor> candidates;
        Matches expected;
    };
    // Each expected entry belongs to the listed window at the same position and holds a candidate
    // index: {1, 0} pairs listed 0 with candidate 1 and listed 1 with candidate 0. An absent value
    // means no pair. In the untitled case, listed 0 finds "Other" by frame, while "Notes" has
    // moved from 500 to 900 and is found by title.
    const Case cases[] = {
        {"equal frames: the titles decide",
         {window("A", 0), window("B", 0)},
         {window("B", 0), window("A", 0)},
         {1, 0}},
        {"equal titles: the frames decide",
         {window("T", 0), window("T", 300)},
         {window("T", 300), window("T", 0)},
         {1, 0}},
        {"nothing tells two twins apart",
         {window("T", 0), window("T", 0)},
         {window("T", 0), window("T", 0)},
         {std::nullopt, std::nullopt}},
        {"two points off in every measure is the same frame",
         {window("", 0)},
         {{"other", {{2, 102}, {802, 598}}}},
         {0}},
        {"two and a half points off is not, nor does an empty title match",
         {window("", 0)},
         {{"", {{2.5, 100}, {800, 600}}}},
         {std::nullopt}},
        {"by title alone when the frame moved",
         {window("Mail", 0)},
         {{"Mail", {{2.5, 100}, {800, 600}}}},
         {0}},
        {"an untitled window matches by frame",
         {window("", 0), window("Notes", 500)},
         {window("Notes", 900), window("Other", 0)},
         {1, 0}},
        {"a window matched earlier no longer competes for a candidate",
         // Both listed windows share candidate 0's frame; listed 0 takes its own candidate in
         // the first pass, which leaves candidate 0 to listed 1 in the second.
         {window("A", 0), window("B", 1)},
         {window("C", 0), window("A", 0)},
         {1, 0}},
        {"two fitting candidates leave a window for a later pass",
         // Two candidates share listed 0's frame; the title pass pairs it with a third.
         {window("A", 0)},
         {window("X", 0), window("Y", 1), window("A", 50)},
         {2}},
        {"no candidates", {window("A", 0)}, {}, {std::nullopt}},
        {"no listed windows", {}, {window("A", 0)}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WindowMatcher::match(c.listed, c.candidates), c.expected) << c.name;
    }
}

// Lists hold 2 to 5 windows with x at 0, 1.5, 3 or 4.5. Neighbouring positions are within two
// points but those 3 apart are not, so one window can fit two others that do not fit each other.
// Few titles and positions make such clashes frequent.
TEST(WindowMatcher, NeverUsesACandidateTwice) {
    std::mt19937 random(115);
    std::uniform_int_distribution<int> small(0, 3);
    const char *titles[] = {"", "A", "B", "C"};
    for (int run = 0; run < 500; ++run) {
        std::vector<WindowDescriptor> listed;
        std::vector<WindowDescriptor> candidates;
        for (int i = small(random) + 2; i > 0; --i) {
            listed.push_back(window(titles[small(random)], small(random) * 1.5));
        }
        for (int i = small(random) + 2; i > 0; --i) {
            candidates.push_back(window(titles[small(random)], small(random) * 1.5));
        }
        const Matches matched = WindowMatcher::match(listed, candidates);
        ASSERT_EQ(matched.size(), listed.size());
        std::set<std::int64_t> used;
        for (const auto &m : matched) {
            if (m) {
                ASSERT_LT(*m, static_cast<std::int64_t>(candidates.size()));
                // The insertion reports false when the index is already in the set, which means
                // two listed windows received the same candidate.
                ASSERT_TRUE(used.insert(*m).second) << "run " << run;
            }
        }
    }
}

TEST(WindowMatcher, PlansTheListedWindowsThenTheOffScreenOnesNotYetShown) {
    const std::vector<CaptureWindow> capture = {
        {window("A", 0), true},     // 0: A's picture
        {window("B", 900), false},  // 1: titled like the unmatched B: already in the panel
        {window("C", 1200), false}, // 2: off screen, a title of its own: appended
        {window("D", 1500), true},  // 3: on screen and unmatched: not appended
        {window("", 1800), false},  // 4: untitled: not appended
        {window("E", 2100), false}, // 5: appended after C
    };
    // B's twin candidates make it ambiguous, so B stays without a picture.
    std::vector<CaptureWindow> withTwin = capture;
    // The added window has index 6. Listed B at x 300 is far from both B candidates at 900, so
    // only its title could pair it, and two candidates share that title.
    withTwin.push_back({window("B", 900), false});
    const std::vector<WindowDescriptor> listed = {window("A", 0), window("B", 300)};
    using Plan = PreviewEntryPlan;
    // Each entry holds a listed index, then a capture index. Captures 1 and 6 are off screen and
    // titled, yet are left out because listed B already has an entry.
    EXPECT_EQ(WindowMatcher::plan(listed, withTwin),
              (std::vector<Plan>{{0, 0}, {1, std::nullopt}, {std::nullopt, 2}, {std::nullopt, 5}}));
    // An absent list differs from an empty one. With no list at all, every capture window is
    // planned in order, including the untitled and on-screen ones.
    EXPECT_EQ(WindowMatcher::plan(std::nullopt, capture), (std::vector<Plan>{{std::nullopt, 0},
                                                                             {std::nullopt, 1},
                                                                             {std::nullopt, 2},
                                                                             {std::nullopt, 3},
                                                                             {std::nullopt, 4},
                                                                             {std::nullopt, 5}}));
    // The list is known to be empty, so the off-screen rules apply again. Capture 1 now gets an
    // entry, as no listed window is titled B.
    EXPECT_EQ(WindowMatcher::plan(std::vector<WindowDescriptor>{}, capture),
              (std::vector<Plan>{{std::nullopt, 1}, {std::nullopt, 2}, {std::nullopt, 5}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
