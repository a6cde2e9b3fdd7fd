// The catalogue's bound read of one application over scripted tables (one row per way it can go
// wrong), the in-process readers against simulated Accessibility, and the helper's table.
#include "Moorlane/catalog/CatalogWindowReads.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "foundation/Uuid.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace SystemDockWindows;
using platform::AXElement;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;

// The pid 42 is shared with windowID() below and with the application the CatalogReaders fixture
// launches, so one process value serves both halves of the file. The instance identifier is random
// on each run, so tests compare against atlas.instance and never against a literal.
const CatalogProcess atlas{ProcessInstanceID(Uuid::random()), 42, "Atlas", false};

// Builds the element under pid 42 and leaves the other three fields zero. Two calls with one id
// give the same identity, which is what lets a test name the focused window by calling this again.
WindowIdentity windowID(std::uint64_t id) { return {AXElement{42, id}, 0, 0, 0}; }

// Reads asked.element without a check, so the identity must carry an element, as those of
// windowID() do. The title is built from the id, so a record shows which window it came from.
// Window 2 is also flagged main, yet the bound read must not take that flag alone as focus.
AppWindow windowFor(const WindowIdentity &asked) {
    return {.title = "Window " + std::to_string(asked.element->id),
            .frame = {{0, 0}, {400, 300}},
            .isMain = asked.element->id == 2,
            .element = asked.element};
}

// A table of `count` windows on a clock that stands still unless a row moves it.
struct ScriptedTable {
    std::vector<WindowIdentity> identities;
    // Seconds, moved only by a row's read script. While it stands still no time budget can run
    // out, so rows about other failures never meet the deadline.
    double clock = 50;
    int lists = 0;
    int reads = 0;
    // Set, this makes the whole listing fail before any window is read. The focusFailure below
    // costs only the focused token: the "no focused window" row still expects both of its records.
    std::optional<CatalogIssue> listFailure;
    std::optional<CatalogIssue> focusFailure;
    std::optional<WindowIdentity> focused;
    std::function<CatalogOutcome<AppWindow>(const WindowIdentity &)> read = [](const auto &asked) {
        return CatalogOutcome<AppWindow>(windowFor(asked));
    };
    // Asked with the number of reads begun so far, so a row can withdraw permission at a chosen
    // window. With reads < 1 the answer is yes before the first window and no once it has been
    // read.
    std::function<bool(int reads)> allowed = [](int) { return true; };

    explicit ScriptedTable(std::uint64_t count) {
        for (std::uint64_t id = 1; id <= count; ++id) {
            identities.push_back(windowID(id));
        }
    }
    // The functions made here hold a pointer to this table, so the table must stay alive and in
    // place while they are in use. Each call builds a new set over the same state, so the counters
    // run on from one read to the next.
    CatalogAXReadIO io() {
        CatalogAXReadIO made;
        made.list = [this]() -> CatalogOutcome<std::vector<WindowIdentity>> {
            ++lists;
            if (listFailure) {
                return *listFailure;
            }
            return identities;
        };
        made.read = [this](const WindowIdentity &asked) {
            // Counted before the script runs, so a read that ends in an issue counts as well, and
            // allowed() sees it at its next question.
            ++reads;
            return read(asked);
        };
        made.now = [this] { return clock; };
        made.focus = [this]() -> CatalogOutcome<std::optional<WindowIdentity>> {
            if (focusFailure) {
                return *focusFailure;
            }
            return focused;
        };
        made.isAllowed = [this] { return allowed(reads); };
        return made;
    }
    CatalogAXRead run() { return readCatalogAXBound(atlas, {}, io()); }
};

std::vector<std::string> titlesOf(const AXQueryResult &result) {
    std::vector<std::string> titles;
    for (const AXWindowRecord &record : result.records) {
        titles.push_back(record.title);
    }
    return titles;
}

TEST(CatalogBoundRead, EveryWayItCanGoWrongBecomesAnIssue) {
    using Status = CatalogSourceStatus;
    // Each row changes a fresh table through its script and states how many records survive, the
    // status and the exact list of issues. The limit is tested on both sides: 63 windows are
    // complete, while 64 are already partial although all 64 are recorded.
    const struct Row {
        const char *name;
        std::uint64_t count;
        std::function<void(ScriptedTable &)> script;
        std::size_t records;
        Status status;
        std::vector<CatalogIssue> issues;
    } rows[] = {
        {"63 windows", 63, [](ScriptedTable &) {}, 63, Status::complete, {}},
        {"exactly 64",
         64,
         [](ScriptedTable &) {},
         64,
         Status::partial,
         {CatalogIssue::perAppWindowLimit}},
        {"65 listed",
         65,
         [](ScriptedTable &) {},
         64,
         Status::partial,
         {CatalogIssue::perAppWindowLimit}},
        {"not allowed to begin",
         3,
         [](ScriptedTable &table) { table.allowed = [](int) { return false; }; },
         0,
         Status::unavailable,
         {CatalogIssue::generationEnded}},
        {"no list",
         3,
         [](ScriptedTable &table) { table.listFailure = CatalogIssue::systemRefused; },
         0,
         Status::unavailable,
         {CatalogIssue::systemRefused}},
        {"withdrawn after the first window",
         3,
         [](ScriptedTable &table) { table.allowed = [](int reads) { return reads < 1; }; },
         1,
         Status::partial,
         {CatalogIssue::generationEnded}},
        {"listed twice",
         3,
         [](ScriptedTable &table) { table.identities[2] = table.identities[0]; },
         2,
         Status::partial,
         {CatalogIssue::invalidElement}},
        {"reads as another window",
         3,
         [](ScriptedTable &table) {
             table.read = [](const WindowIdentity &asked) {
                 AppWindow window = windowFor(asked);
                 // Window 2 answers as element 12 while keeping the title "Window 2", so only
                 // comparing the returned element with the asked one can show the mismatch.
                 // Windows 1 and 3 remain, hence two records.
                 window.element->id += asked.element->id == 2 ? 10 : 0;
                 return CatalogOutcome<AppWindow>(window);
             };
         },
         2,
         Status::partial,
         {CatalogIssue::invalidElement}},
        {"a read fails, the next goes on",
         3,
         [](ScriptedTable &table) {
             table.read = [](const WindowIdentity &asked) -> CatalogOutcome<AppWindow> {
                 // Only the first window fails. Windows 2 and 3 must still be recorded, which
                 // shows that a failed read costs one window and does not end the loop.
                 if (asked.element->id == 1) {
                     return CatalogIssue::cannotComplete;
                 }
                 return windowFor(asked);
             };
         },
         2,
         Status::partial,
         {CatalogIssue::cannotComplete}},
        {"zero size kept",
         2,
         [](ScriptedTable &table) {
             table.read = [](const WindowIdentity &asked) {
                 AppWindow window = windowFor(asked);
                 // Both windows get a width of 0 and both stay in the result, yet the row expects
                 // invalidFrame once: an issue is listed by kind, not once per window.
                 window.frame.size = {0, 300};
                 return CatalogOutcome<AppWindow>(window);
             };
         },
         2,
         Status::partial,
         {CatalogIssue::invalidFrame}},
        {"the budget runs out at the third window",
         5,
         [](ScriptedTable &table) {
             table.read = [&table](const WindowIdentity &asked) {
                 // Every read costs half a second. From 50 the clock stands at 51 after two reads
                 // and would be at 51.5 after a third, and the row expects just the first two
                 // windows to be kept.
                 table.clock += 0.5;
                 return CatalogOutcome<AppWindow>(windowFor(asked));
             };
         },
         2,
         Status::partial,
         {CatalogIssue::appDeadline}},
        {"a clock that is no number",
         2,
         [](ScriptedTable &table) {
             table.read = [&table](const WindowIdentity &asked) {
                 // Every ordered comparison with NaN is false, so a plain "later than the
                 // deadline" test would never end the read. The row asks for the opposite: the
                 // window already read is kept and the rest counts as out of time.
                 table.clock = std::nan("");
                 return CatalogOutcome<AppWindow>(windowFor(asked));
             };
         },
         1,
         Status::partial,
         {CatalogIssue::appDeadline}},
        {"no focused window",
         2,
         [](ScriptedTable &table) { table.focusFailure = CatalogIssue::unavailable; },
         2,
         Status::partial,
         {CatalogIssue::unavailable}},
    };
    for (const Row &row : rows) {
        ScriptedTable table(row.count);
        row.script(table);
        const CatalogAXRead read = table.run();
        EXPECT_EQ(read.result.records.size(), row.records) << row.name;
        EXPECT_EQ(read.result.status, row.status) << row.name;
        // Compares whole vectors, so an extra, repeated or reordered issue fails the row just as a
        // missing one does.
        EXPECT_EQ(read.result.issues, row.issues) << row.name;
        EXPECT_EQ(read.windows.size(), row.records) << row.name;
        EXPECT_EQ(read.result.process, atlas.instance) << row.name;
        // No row scripts a focused window, so no token may be named, even in the rows where window
        // 2 is read and flagged main.
        EXPECT_FALSE(read.result.focusedToken) << row.name;
        for (const AXWindowRecord &record : read.result.records) {
            // The map is keyed by the record's token, and at() throws for a token it lacks, so
            // this also proves that every record leads back to its window. The titles here hold
            // nothing to clean, so both sides are equal.
            EXPECT_EQ(read.windows.at(record.token).title, record.title) << row.name;
        }
        // The status is tested first because issues[0] exists only for rows that expect an issue;
        // the complete row has an empty list. Without permission the list must not even be asked
        // for, whereas a refused list has been asked once.
        if (row.status == Status::unavailable && row.issues[0] == CatalogIssue::generationEnded) {
            EXPECT_EQ(table.lists, 0) << row.name;
        }
    }
}

TEST(CatalogBoundRead, RecordsCarryFreshTokensCleanTitlesAndTheFocusedOne) {
    ScriptedTable table(3);
    table.focused = windowID(2);
    table.read = [](const WindowIdentity &asked) {
        AppWindow window = windowFor(asked);
        if (asked.element->id == 3) {
            // Holds a tab, a zero-width space and 300 more letters. Both special characters must
            // vanish without leaving a blank, giving a title that starts with "Tabbed", and the
            // result must then fit into 200 bytes.
            window.title = "Tab\tbed\u200b" + std::string(300, 'x');
        }
        return CatalogOutcome<AppWindow>(window);
    };
    const CatalogAXRead first = table.run();
    ASSERT_EQ(first.result.records.size(), 3u);
    // Records keep the order of the list, so window 2 is at index 1. The token is the record's
    // own, so a caller can find the focused window among the records without knowing its element.
    EXPECT_EQ(first.result.focusedToken, first.result.records[1].token);
    EXPECT_EQ(first.result.records[2].title.rfind("Tabbed", 0), 0u);
    EXPECT_LE(first.result.records[2].title.size(), 200u);
    EXPECT_EQ(first.result.records[1].capturedAt, 50);
    EXPECT_EQ(first.windows.at(first.result.records[1].token).element, (AXElement{42, 2}));
    // The same windows again: other tokens.
    const CatalogAXRead second = table.run();
    // The table has not changed between the two runs, so equal tokens could come only from reuse.
    // A token belongs to one reading, not to a window.
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_FALSE(second.result.records[index].token == first.result.records[index].token);
    }
}

TEST(CatalogBoundRead, TheHelpersTableFocusesTheMainWindowOfAnActiveApplication) {
    // Seventy windows exceed both the record limit and the list limit, and the main one is third,
    // well inside the part that is kept, so its token can be looked for at index 2.
    std::vector<HelperWindow> windows;
    for (std::uint32_t id = 1; id <= 70; ++id) {
        windows.push_back({.id = id, .title = "W", .frame = {{0, 0}, {10, 10}}, .main = id == 3});
    }
    const auto clock = [] { return 7.0; };
    const CatalogAXRead active =
        readCatalogAXBound(atlas, {}, helperCatalogIO(windows, 42, true, clock));
    ASSERT_EQ(active.result.records.size(), 64u);
    EXPECT_EQ(active.result.issues, std::vector<CatalogIssue>{CatalogIssue::perAppWindowLimit});
    EXPECT_EQ(active.result.focusedToken, active.result.records[2].token);
    const AppWindow &third = active.windows.at(active.result.records[2].token);
    // A window from the helper is known by its identifier and pid and has no Accessibility
    // element, so code that acts on it has to choose its way by which of these is present.
    EXPECT_EQ(third.helperID, 3u);
    EXPECT_EQ(third.pid, 42);
    EXPECT_FALSE(third.element);
    // The list is cut before any window is read, so no more than catalogListLimit identities ever
    // reach the bound read. std::get throws if the outcome holds an issue, which fails the test.
    const auto listed =
        std::get<std::vector<WindowIdentity>>(helperCatalogIO(windows, 42, false, clock).list());
    EXPECT_EQ(listed.size(), catalogListLimit);
    // The same windows with the active flag off: window 3 is still main, but the main window of an
    // application in the background does not have the focus.
    const CatalogAXRead inactive =
        readCatalogAXBound(atlas, {}, helperCatalogIO(windows, 42, false, clock));
    EXPECT_FALSE(inactive.result.focusedToken);
    // An identity the helper did not list cannot be read.
    EXPECT_EQ(std::get<CatalogIssue>(helperCatalogIO(windows, 42, true, clock)
                                         .read(WindowIdentity{std::nullopt, 0, 99, 42})),
              CatalogIssue::invalidElement);
}

// ---- The in-process readers ----

struct CatalogReaders : ::testing::Test {
    // Declared first because the desktop and the client are built on its loop, clock and queues.
    // Members are destroyed in reverse order, so it also outlives the fixture's hold on both.
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<SimulatedAXClient> ax;
    std::shared_ptr<CatalogReadPermit> permit = std::make_shared<CatalogReadPermit>();
    std::uint32_t report = 0;

    // Opens "Notes" with the focus and then "Report", which lands in front of it. Focus and list
    // order therefore differ, and a test can tell the focused window from the first one listed.
    CatalogReaders() {
        DesktopWorld world = DesktopWorld::standard();
        world.accessibilityTrusted = true;
        desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
        ax = std::make_unique<SimulatedAXClient>(desktop, time.queues());
        desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        desktop->openWindow({.pid = 42,
                             .bounds = {{50, 60}, {200, 100}},
                             .title = std::string("Notes"),
                             .focused = true});
        report = desktop->openWindow(
            {.pid = 42, .bounds = {{5, 6}, {300, 200}}, .title = std::string("Report")});
    }
    // Forms the element from the pid and window number alone, without asking the desktop. That is
    // why a test can still ask for the report after its window has been removed.
    AXElement window() const { return SimulatedAXClient::windowElement(42, report); }
    CatalogOutcome<AppWindow> readReport() { return catalogReadWindow(*ax, window(), *permit); }
};

TEST_F(CatalogReaders, TheDesktopsWindowsReadWithTheirFocusedOne) {
    // These functions are used for two reads, before and after the permit is revoked. The second
    // one shows that the permit is looked at during each read and not just when the functions are
    // made.
    const auto io = inProcessCatalogIO(*ax, 42, permit, [this] { return time.now(); });
    const CatalogAXRead read = readCatalogAXBound(atlas, {}, io);
    EXPECT_EQ(titlesOf(read.result), (std::vector<std::string>{"Report", "Notes"}));
    EXPECT_EQ(read.result.status, CatalogSourceStatus::complete);
    EXPECT_EQ(read.result.focusedToken, read.result.records[1].token);
    EXPECT_EQ(read.result.records[0].frame, (Rect{{5, 6}, {300, 200}}));
    // Every call was bounded by the catalogue's time-out.
    std::size_t limits = 0;
    for (const auto &call : desktop->log().calls("ax")) {
        if (call.name == "setMessagingTimeout") {
            EXPECT_EQ(call.arguments.at(1), std::to_string(catalogCallTimeout));
            ++limits;
        }
    }
    EXPECT_EQ(limits, 3u) << "the application and each window once";
    // A withdrawn permit ends the read before any call.
    permit->revoke();
    // Counted after the revocation and before the second read; an equal count afterwards proves
    // that Accessibility was not asked anything at all.
    const std::size_t calls = desktop->log().calls("ax").size();
    const CatalogAXRead ended = readCatalogAXBound(atlas, {}, io);
    EXPECT_EQ(ended.result.issues, std::vector<CatalogIssue>{CatalogIssue::generationEnded});
    EXPECT_EQ(desktop->log().calls("ax").size(), calls);
}

TEST_F(CatalogReaders, AccessibilityAnswersMapToIssuesAndAbsentValues) {
    using platform::sim::ScriptRule;
    // A row without an issue expects the window to be read all the same. A missing title or
    // position is tolerated, while a missing role, or any value of the wrong kind, costs the
    // window.
    const struct {
        const char *name;
        ScriptRule rule;
        std::optional<CatalogIssue> issue;
    } rows[] = {
        {"no title value", {.seam = "ax", .name = "AXTitle", .result = "noValue"}, std::nullopt},
        {"no position", {.seam = "ax", .name = "AXPosition", .result = "noValue"}, std::nullopt},
        {"no role value",
         {.seam = "ax", .name = "AXRole", .result = "noValue"},
         CatalogIssue::unavailable},
        {"a flag of another kind",
         {.seam = "ax", .name = "AXMain", .result = "wrongKind"},
         CatalogIssue::invalidElement},
        {"a title of another kind",
         {.seam = "ax", .name = "AXTitle", .result = "wrongKind"},
         CatalogIssue::invalidElement},
        {"a size of another kind",
         {.seam = "ax", .name = "AXSize", .result = "wrongKind"},
         CatalogIssue::invalidElement},
        {"refused", {.seam = "ax", .name = "AXSubrole", .refuse = true}, CatalogIssue::unavailable},
        {"too slow",
         {.seam = "ax", .name = "AXMinimized", .latency = 1},
         CatalogIssue::cannotComplete},
    };
    for (const auto &row : rows) {
        platform::sim::ScriptRule once = row.rule;
        // Limits the rule to the first matching call after it is added, so one row's fault is used
        // up by its own read and cannot spoil the next. The rows are const, hence the copy.
        once.nthCall = 1;
        desktop->script().add(once);
        const auto read = readReport();
        if (row.issue) {
            ASSERT_TRUE(std::holds_alternative<CatalogIssue>(read)) << row.name;
            EXPECT_EQ(std::get<CatalogIssue>(read), *row.issue) << row.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<AppWindow>(read)) << row.name;
        }
    }
    desktop->script().add({.seam = "ax", .name = "AXTitle", .nthCall = 1, .result = "noValue"});
    EXPECT_EQ(std::get<AppWindow>(readReport()).title, "");
    desktop->script().add({.seam = "ax", .name = "AXPosition", .nthCall = 1, .result = "noValue"});
    // The report's size could still be read as 300 by 200, but without a position the whole frame
    // is empty rather than a size at a made-up origin.
    EXPECT_EQ(std::get<AppWindow>(readReport()).frame, Rect{});

    // A palette is no window of the catalogue; a window gone is an invalid element.
    desktop->change(
        [](DesktopWorld &world) { world.windows.front().subrole = "AXFloatingWindow"; });
    EXPECT_EQ(std::get<CatalogIssue>(readReport()), CatalogIssue::invalidElement);
    desktop->change([](DesktopWorld &world) { world.windows.clear(); });
    EXPECT_EQ(std::get<CatalogIssue>(readReport()), CatalogIssue::invalidElement);
    // Without trust the system refuses.
    desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = false; });
    EXPECT_EQ(std::get<CatalogIssue>(catalogList(*ax, ax->application(42), *permit)),
              CatalogIssue::systemRefused);
}

TEST_F(CatalogReaders, AWindowListOfTheWrongShapeIsAnInvalidElement) {
    ax->putAttribute(ax->application(42), "AXWindows", std::string("windows"));
    EXPECT_EQ(std::get<CatalogIssue>(catalogList(*ax, ax->application(42), *permit)),
              CatalogIssue::invalidElement);
    // The same window 80 times. The list is only cut to its limit and keeps duplicates; finding
    // them is left to the bound read, as the "listed twice" row shows.
    std::vector<AXElement> many(80, window());
    ax->putAttribute(ax->application(42), "AXWindows", many);
    EXPECT_EQ(std::get<std::vector<WindowIdentity>>(catalogList(*ax, ax->application(42), *permit))
                  .size(),
              catalogListLimit);
    EXPECT_EQ(catalogIssue(platform::AXError::actionUnsupported), CatalogIssue::unsupportedAction);
    EXPECT_EQ(catalogIssue(platform::AXError::illegalArgument), CatalogIssue::invalidElement);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
