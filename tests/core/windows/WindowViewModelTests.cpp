/*
 * Exercises the window list from fetch to display. A model asks its source for records, merges
 * each answer into the list it holds and calls onChange when the list differs. Entries are then
 * derived from that list by filtering, grouping and cleaning texts. Most model tests hold fetches
 * back and answer them by hand, which makes the order of refresh, answer and reset explicit. The
 * remaining tests cover the length of entries, their wide form and the conditions under which a
 * dock shows windows.
 */
#include "core/windows/WindowViewModel.h"

#include "core/environment/RuntimeEnvironment.h"
#include "core/layout/DockMetrics.h"
#include "core/model/DockConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Records = std::vector<WindowViewRecord>;
using Completion = std::function<void(Records)>;

// Without a display the record belongs to no particular one, and entries() then lets it through
// whichever display is asked for.
WindowViewRecord record(std::string id, std::int32_t pid = 1, std::string title = "t",
                        std::optional<std::string> display = std::nullopt) {
    return {.id = std::move(id),
            .pid = pid,
            .appName = "App",
            .title = std::move(title),
            .displayUUID = std::move(display)};
}

// Keeps the order of the records, so comparing the result checks positions as well as membership.
std::vector<std::string> ids(const Records &records) {
    std::vector<std::string> out;
    for (const WindowViewRecord &r : records) {
        out.push_back(r.id);
    }
    return out;
}

// A source whose fetches wait until the test answers them, and which counts what it was asked.
struct FetchesByHand {
    // Completions not yet answered, oldest first. More than one can wait when a reset lets a new
    // fetch start while the old one is still out.
    std::vector<Completion> waiting;
    std::vector<std::string> activated;
    // What the source replies to an activation; the id is noted in activated either way.
    bool activates = true;
    int changes = 0;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    std::shared_ptr<WindowViewModel> model;

    // The callbacks capture this, so a source must stay where it was built: a copy or a moved
    // object would leave them pointing at the old one.
    FetchesByHand() {
        model = WindowViewModel::create(
            {.fetch = [this](Completion done) { waiting.push_back(std::move(done)); },
             .activate =
                 [this](const std::string &id) {
                     activated.push_back(id);
                     return activates;
                 }});
        model->onChange = [this] { ++changes; };
    }

    // Answers the oldest fetch.
    void answer(Records records) {
        // A failed assertion returns from this function only; the calling test goes on.
        ASSERT_FALSE(waiting.empty());
        // Taken out of the list before it is called, because the completion may start the next
        // fetch at once and append to waiting while it runs.
        Completion done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(std::move(records));
    }
    // Expects no fetch to be out already. Otherwise refresh() would start none, and the records
    // would answer the older fetch.
    void fetchNow(Records records) {
        model->refresh();
        answer(std::move(records));
    }
};

TEST(WindowViewModel, KeepsEachWindowInItsPlaceAndAppendsNewOnes) {
    FetchesByHand source;
    source.fetchNow({record("A"), record("B")});
    EXPECT_EQ(ids(source.model->records()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(source.changes, 1);
    // A and B keep their places although the answer lists them in another order, and C goes to the
    // end. The order of the source matters only among windows that are new.
    source.fetchNow({record("C"), record("B"), record("A")});
    EXPECT_EQ(ids(source.model->records()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(source.changes, 2);
    source.fetchNow({record("B"), record("C"), record("A")}); // only reordered: nothing
    EXPECT_EQ(source.changes, 2);
    // One answer that both drops B and renames A is reported as a single change.
    source.fetchNow({record("C"), record("A", 1, "renamed")}); // B closed, A renamed
    EXPECT_EQ(source.model->records(), (Records{record("A", 1, "renamed"), record("C")}));
    EXPECT_EQ(source.changes, 3);
    // C was already known and stays ahead of the new D, although the answer lists it last. A is
    // missing from the answer and goes.
    source.fetchNow({record("D"), record("D", 2, "second"), record("C")}); // first of an id wins
    EXPECT_EQ(source.model->records(), (Records{record("C"), record("D")}));
    EXPECT_EQ(source.changes, 4);
    // An empty answer is a valid one: it clears the list and counts as a change.
    source.fetchNow({});
    EXPECT_TRUE(source.model->records().empty());
    EXPECT_EQ(source.changes, 5);
}

TEST(WindowViewModel, CoalescesRefreshesAndDropsAnswersFromBeforeAReset) {
    FetchesByHand source;
    // The first call starts a fetch; the other three find it running and together leave one
    // refresh owed.
    source.model->refresh();
    source.model->refresh();
    source.model->refresh();
    source.model->refresh();
    ASSERT_EQ(source.waiting.size(), 1u);
    // The owed fetch starts inside this answer, which is why one is waiting again right
    // afterwards.
    source.answer({record("A")});
    ASSERT_EQ(source.waiting.size(), 1u); // exactly one more for the three asked meanwhile
    source.answer({record("A")});
    EXPECT_TRUE(source.waiting.empty());
    EXPECT_FALSE(source.model->isFetching());

    // A reset during a fetch: the late answer changes nothing; the next refresh fetches at once.
    source.model->refresh();
    // Leaves a refresh owed when the reset comes, so that the end of this test can show that the
    // reset cancels it.
    source.model->refresh();
    const int changes = source.changes;
    // The list held A, so emptying it is a change. The generation goes up by one, and the fetch
    // still out belongs to the earlier one.
    source.model->reset();
    EXPECT_TRUE(source.model->records().empty());
    EXPECT_EQ(source.changes, changes + 1);
    EXPECT_EQ(source.model->generation(), 1u);
    source.model->refresh();
    ASSERT_EQ(source.waiting.size(), 2u);
    // Answers the fetch from before the reset, since the oldest is taken first.
    source.answer({record("stale")});
    EXPECT_TRUE(source.model->records().empty());
    EXPECT_TRUE(source.model->isFetching()); // the fetch after the reset is still out
    source.answer({record("B")});
    EXPECT_EQ(ids(source.model->records()), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(source.waiting.empty()); // the refresh owed before the reset was forgotten
    // A reset of an empty model tells no one.
    source.model->reset();
    const int afterReset = source.changes;
    source.model->reset();
    EXPECT_EQ(source.changes, afterReset);
}

TEST(WindowViewModel, HandlesAnswersWithinTheCallAndAfterRelease) {
    // A source that answers at once, and an onChange that asks again.
    int fetches = 0;
    std::shared_ptr<WindowViewModel> model = WindowViewModel::create(
        {.fetch =
             [&](const Completion &done) {
                 ++fetches;
                 // The title goes "fetch 1", "fetch 2", "fetch 2": capping the number at 2 makes
                 // the third answer equal to the second, which ends the chain of refreshes.
                 done({record("A", 1, "fetch " + std::to_string(std::min(fetches, 2)))});
             },
         .activate = [](const std::string &) { return true; }});
    int changes = 0;
    // Captures by reference: a copy of the shared_ptr stored in the model's own callback would
    // keep the model alive for good.
    model->onChange = [&] {
        ++changes;
        // Runs while an answer is still being handled, so the model must accept a refresh from
        // inside its own notification.
        model->refresh();
    };
    model->refresh();
    EXPECT_EQ(fetches, 3); // the third brought nothing new, so it asked no further
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(model->isFetching());

    // An answer after the model is gone is ignored.
    Completion late;
    auto released =
        WindowViewModel::create({.fetch = [&](Completion done) { late = std::move(done); },
                                 .activate = [](const std::string &) { return true; }});
    released->refresh();
    // This is the reset of the shared_ptr, which lets go of the model, not the model's own
    // reset(). The completion in late outlives it.
    released.reset();
    late({record("A")});
}

TEST(WindowViewModel, ActivatesOnlyKnownWindowsAndRefreshesAfterwards) {
    FetchesByHand source;
    source.fetchNow({record("A")});
    // An unknown id is turned down by the model itself: the source is not asked and no refresh
    // follows.
    EXPECT_FALSE(source.model->activate("Z"));
    EXPECT_TRUE(source.activated.empty());
    EXPECT_TRUE(source.waiting.empty());
    source.activates = false;
    EXPECT_FALSE(source.model->activate("A"));
    EXPECT_EQ(source.activated, (std::vector<std::string>{"A"}));
    EXPECT_EQ(source.waiting.size(), 1u); // refreshed whatever the answer
    source.activates = true;
    EXPECT_TRUE(source.model->activate("A"));
}

TEST(WindowViewModel, EntriesFilterByDisplayGroupByProcessAndCleanTexts) {
    FetchesByHand source;
    // Processes 7 and 9 have two windows each, not next to each other, and windows 3 and 5 have no
    // display. Grouping and filtering therefore give visibly different orders.
    source.fetchNow({record("1", 7, "a", "X"), record("2", 9, "b", "Y"), record("3", 7, "c"),
                     record("4", 3, "d", "X"), record("5", 9, "e")});
    const auto entryIDs = [&](WindowViewGrouping grouping, std::optional<std::string> display) {
        std::vector<std::string> out;
        for (const WindowViewEntry &entry : source.model->entries(grouping, display)) {
            out.push_back(entry.id);
        }
        return out;
    };
    using Grouping = WindowViewGrouping;
    EXPECT_EQ(entryIDs(Grouping::none, std::nullopt),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Windows 3 and 5 name no display and pass along with 1 and 4; only 2, on Y, is left out. With
    // the unknown display Z just those two remain.
    EXPECT_EQ(entryIDs(Grouping::none, "X"), (std::vector<std::string>{"1", "3", "4", "5"}));
    EXPECT_EQ(entryIDs(Grouping::none, "Z"), (std::vector<std::string>{"3", "5"}));
    // Groups follow the first window of each process, and windows keep their order within a group:
    // 7 gives 1 and 3, 9 gives 2 and 5, 3 gives 4.
    EXPECT_EQ(entryIDs(Grouping::app, std::nullopt),
              (std::vector<std::string>{"1", "3", "2", "5", "4"}));
    // The filter comes before the grouping. It leaves 2, 3 and 5, so process 9 now leads; grouping
    // the full list first would have put 3 in front.
    EXPECT_EQ(entryIDs(Grouping::app, "Y"), (std::vector<std::string>{"2", "5", "3"}));

    struct Case {
        const char *name;
        std::string appName;
        std::string title;
        std::string shownName;
        std::string shownTitle;
    };
    // The two-byte letter takes bytes 200 and 201, so a limit of 200 bytes has to leave it out
    // whole and keep 199.
    const std::string longTitle = std::string(199, 'x') + "\u00E9" + std::string(100, 'y');
    // The order of the steps shows in these cases: characters are removed, then the ends trimmed,
    // then the text clipped and trimmed again. In the last case clipping leaves 150 letters and 50
    // spaces, and the second trim removes the spaces. A title that ends up empty takes the
    // cleaned, clipped name.
    const Case cases[] = {
        {"plain", "Mail", "Inbox", "Mail", "Inbox"},
        {"only spaces: the application's name", "Mail", "   ", "Mail", "Mail"},
        {"controls and format characters go", "Ma\u200Bil\n", "In\tbox\u200D", "Mail", "Inbox"},
        {"trimmed after cleaning", "Mail", " \u00A0Inbox \u2003", "Mail", "Inbox"},
        {"a next-line control removed, then trimmed", "Mail", " \u0085 Inbox", "Mail", "Inbox"},
        {"clipped without splitting a character", "Mail", longTitle, "Mail", std::string(199, 'x')},
        {"a long name clipped, then standing in for an empty title", std::string(300, 'n'), "",
         std::string(200, 'n'), std::string(200, 'n')},
        {"a clipped title ending in spaces is trimmed", "Mail",
         std::string(150, 'x') + std::string(100, ' ') + "z", "Mail", std::string(150, 'x')},
    };
    for (const Case &c : cases) {
        FetchesByHand one;
        WindowViewRecord r = record("w", 5, c.title);
        r.appName = c.appName;
        // Set so that the comparison shows the flag being carried from the record to the entry.
        r.isMinimized = true;
        one.fetchNow({r});
        const std::vector<WindowViewEntry> entries =
            one.model->entries(WindowViewGrouping::none, std::nullopt);
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0], (WindowViewEntry{.id = "w",
                                               .pid = 5,
                                               .appName = c.shownName,
                                               .title = c.shownTitle,
                                               .isMinimized = true}))
            << c.name;
    }
}

TEST(WindowViewLayout, FitsEntriesBetweenTwoAndFourIconLengths) {
    // Varies only the icon size, layout scale and spacing; the other arguments stay the same for
    // all cases.
    const auto metrics = [](double iconSize, double scale, double spacing) {
        DockMetrics m(iconSize, 4, spacing, 0.3, 1, std::nullopt, false);
        m.layoutScale = scale;
        return m;
    };
    struct Case {
        const char *name;
        std::int64_t count;
        DockMetrics metrics;
        double available;
        // The expected length of an entry as a multiple of the icon size.
        double factor;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The room left after two margins and the gaps between entries is divided by count times icon
    // size, then held between 2 and 4. The scaled case doubles each length, margin 14 and gap 10
    // included: (1000 - 28 - 20) / 288, the same factor as unscaled. A result that is not a number
    // gives 2, while infinite room gives 4.
    const Case cases[] = {
        {"nothing to fit", 0, metrics(48, 1, 0.1), 500, 4},
        {"negative count", -2, metrics(48, 1, 0.1), 500, 4},
        {"no icon size", 3, metrics(0, 1, 0.1), 500, 4},
        {"very long bar", 3, metrics(48, 1, 0.1), 1e6, 4},
        {"very short bar", 3, metrics(48, 1, 0.1), 10, 2},
        // Margin max(6, 7) = 7, gap max(1, 5) = 5: (500 - 14 - 10) / 144.
        {"in between", 3, metrics(48, 1, 0.1), 500, 476.0 / 144},
        // At scale 2 the margin and gap are taken in layout units and scaled back.
        {"scaled", 3, metrics(96, 2, 0.1), 1000, 952.0 / 288},
        {"scale 0: not a number", 3, metrics(48, 0, 0.1), 500, 2},
        {"available infinite", 3, metrics(48, 1, 0.1), inf, 4},
        {"available not a number", 3, metrics(48, 1, 0.1), std::nan(""), 2},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(WindowViewLayout::entryLengthFactor(c.count, c.metrics, c.available),
                         c.factor)
            << c.name;
    }
    // The margin of at least 6 points: one entry of 20 points in 92 points takes 80 / 20.
    EXPECT_DOUBLE_EQ(WindowViewLayout::entryLengthFactor(1, metrics(20, 1, 0), 92), 4);
    // (72 - 12) / 20 is 3, inside the range, so this result shows the margin itself; the 4 above
    // is also the upper bound.
    EXPECT_DOUBLE_EQ(WindowViewLayout::entryLengthFactor(1, metrics(20, 1, 0), 72), 3);
}

TEST(WindowViewLayout, DrawsWideEntriesOnlyOnOneRowAtTheBottomOrTop) {
    struct Case {
        DockEdge edge;
        std::int64_t rows;
        bool wide;
    };
    // Both conditions are needed: a single row at the left fails on the edge, and two rows at the
    // bottom fail on the count.
    const Case cases[] = {{DockEdge::bottom, 1, true},  {DockEdge::top, 1, true},
                          {DockEdge::left, 1, false},   {DockEdge::right, 1, false},
                          {DockEdge::bottom, 2, false}, {DockEdge::top, 4, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(WindowViewLayout::usesWideEntries(c.edge, c.rows), c.wide)
            << rawValue(c.edge) << " " << c.rows;
    }
}

TEST(WindowViewModel, ShowsWindowsOnlyWhenWantedAndWindowsCanBeRead) {
    RuntimeFacts trusted;
    trusted.accessibilityTrusted = true;
    const RuntimeEnvironment readable(trusted);
    // Default facts do not grant accessibility trust, which is what makes windows unreadable here.
    const RuntimeEnvironment unreadable{RuntimeFacts{}};
    DockConfig windows(DockConfig::Init{});
    windows.viewMode = DockViewMode::windows;
    // Copied from the dock that does show windows, so the one flag set next is the sole reason for
    // the different result.
    DockConfig pad = windows;
    pad.actionPad = true;
    DockConfig mirror = windows;
    mirror.mirrorsSystemDock = true;
    const DockConfig plain(DockConfig::Init{});
    EXPECT_TRUE(showsWindowView(windows, readable));
    EXPECT_FALSE(showsWindowView(windows, unreadable));
    EXPECT_TRUE(windows.wantsWindowView()); // whatever the environment
    // The action pad and the mirror of the system dock rule out the window view even in windows
    // mode; plain keeps its default view mode, which does not show windows either.
    const DockConfig *others[] = {&pad, &mirror, &plain};
    for (const DockConfig *dock : others) {
        EXPECT_FALSE(showsWindowView(*dock, readable));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
