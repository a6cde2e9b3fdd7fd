// Files dropped onto folders through the stacks feature, over a recording host and real folders:
// the plan's table, the busy mark, the report's messages in their order, and the denied text.
#include "Moorlane/stacks/StacksFeature.h"

#include "core/settings/DockSettings.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::DragOperation;

// The manager's side as the feature sees it, written down.
class RecordingHost final : public StacksHost {
  public:
    // Points at the host's own settings, so a test switches a setting by writing to current
    // between two calls.
    const DockSettings *settings() override { return &current; }
    std::unordered_set<ContentContext> visibleTabContexts() override { return {}; }
    void rebuildPanels() override {}
    void removeBitmaps(std::string_view) override {}
    ImageRef stackIcon(const std::vector<ImageRef> &) override { return nullptr; }
    std::optional<Path> resolvedURL(const DockItem &) override { return std::nullopt; }
    double largestBackingScale() override { return 2; }
    // Two separate conditions: what the application can do at all, and what the user has set.
    // Either one being false refuses the drop.
    bool dropsIntoFoldersAvailable() override { return available && current.dropIntoFolders; }
    void setBusy(const Uuid &, const std::string &identity, bool busy) override {
        events.push_back((busy ? "busy " : "idle ") + identity);
    }
    // Compared over the length of a drop. The pair stays the same until a test replaces it, which
    // stands for the user changing tabs.
    std::optional<std::pair<Uuid, Uuid>> shownTab(const Uuid &) override { return tab; }
    void flash(const std::string &text, const std::optional<Uuid> &) override {
        events.push_back("flash " + text);
    }
    void announce(const std::string &text) override { events.push_back("speak " + text); }
    // Writes to the same list as flash, announce and setBusy, so the tests can check the order
    // between the different kinds of event. The sound flag decides between beep and notice.
    void report(const std::string &text, const std::optional<Uuid> &, bool sound) override {
        events.push_back((sound ? "beep " : "notice ") + text);
    }
    bool isProtectedFolder(const Path &) override { return protectedFolder; }

    DockSettings current;
    bool available = true;
    bool protectedFolder = false;
    std::optional<std::pair<Uuid, Uuid>> tab = std::pair(Uuid::random(), Uuid::random());
    std::vector<std::string> events;
};

// Connects the feature to the recording host and gives it real folders to work on. The host is
// returned by a callback that reads the member, so tests and feature share one object.
class FolderDrops : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_shared<RecordingHost>();
        stacks = std::make_unique<StacksFeature>([this](const auto &) { return host; });
        stacks->start(nullptr);
        from = app.temp.folder("From");
        into = app.temp.folder("Into");
    }
    void TearDown() override { stacks->shutdown(); }
    std::vector<Path> files(std::initializer_list<const char *> names) {
        std::vector<Path> made;
        for (const char *name : names) {
            made.push_back(app.temp.write(std::string("From/") + name, "x"));
        }
        return made;
    }
    // The result says whether the drop was accepted, not whether it has finished: the files are
    // handled when the queue runs. The board is the same for each drop, so a test that changes
    // what the folders allow must clear it first.
    bool drop(const std::vector<Path> &dropped, unsigned mask = DragOperation::every) {
        return stacks->dropFiles(dropped, into, "Into", dock, "tile", mask, board);
    }

    SimulatedApplication app;
    platform::sim::SimulatedPasteboard board{app.desktop->log(), 400};
    std::shared_ptr<RecordingHost> host;
    // Declared after app and host, so it is destroyed before both of them.
    std::unique_ptr<StacksFeature> stacks;
    Uuid dock = Uuid::random();
    Path from;
    Path into;
};

TEST_F(FolderDrops, ThePlanIsAllOrNothing) {
    const auto three = files({"a", "b", "c"});
    // An empty folder without an Info.plist, which is still enough to count as an application.
    const Path atlas = app.temp.folder("Apps/Atlas.app");
    struct Case {
        const char *name;
        std::vector<Path> dropped;
        Path onto;
        unsigned mask;
        FolderDropPlan expected;
    };
    // One unsuitable item refuses the whole drop: the plain file beside Atlas is not planned on
    // its own. In the generic row the operation is the one the source allows, while the second
    // value stays true as for a move.
    const std::vector<Case> cases{
        {"same volume", three, into, DragOperation::every, {DragOperation::move, true}},
        {"only generic allowed",
         three,
         into,
         DragOperation::generic,
         {DragOperation::generic, true}},
        {"nothing", {}, into, DragOperation::every, {}},
        {"an application among them", {three[0], atlas}, into, DragOperation::every, {}},
        {"onto its own folder", three, from, DragOperation::every, {}},
        {"into itself", {from}, from / "inner", DragOperation::every, {}},
    };
    // The board is not cleared between rows. The drag snapshot depends on the paths as well as the
    // board, so a row with other paths does not get the facts of the row before.
    for (const Case &row : cases) {
        EXPECT_EQ(stacks->plan(row.dropped, row.onto, row.mask, board), row.expected) << row.name;
    }
    // Option copies what would move; Option with Command, or Control, does nothing.
    using Keys = FileDropPlanner::Modifiers;
    EXPECT_EQ(stacks->plan(three, into, DragOperation::every, board, Keys::option),
              (FolderDropPlan{DragOperation::copy, false}));
    EXPECT_EQ(stacks->plan(three, into, DragOperation::every, board, Keys::option | Keys::command),
              FolderDropPlan{});
    EXPECT_EQ(stacks->plan(three, into, DragOperation::every, board, Keys::control),
              FolderDropPlan{});
    // Shift has no meaning for the planner and is dropped in the translation; Option and Control
    // come through.
    EXPECT_EQ(StacksFeature::plannerModifiers(platform::ModifierFlags(platform::Modifier::shift) |
                                              platform::Modifier::option |
                                              platform::Modifier::control),
              Keys::option | Keys::control);
    host->current.dropIntoFolders = false;
    EXPECT_EQ(stacks->plan(three, into, DragOperation::every, board), FolderDropPlan{});
    // Switched back on, so the next refusal can come only from available.
    host->current.dropIntoFolders = true;
    host->available = false; // sandboxed
    EXPECT_EQ(stacks->plan(three, into, DragOperation::every, board), FolderDropPlan{});
    EXPECT_FALSE(drop(three));
    // The refused drop leaves no event at all, neither a busy mark nor a message.
    EXPECT_TRUE(host->events.empty());
}

// The files arrive, the tile is busy meanwhile, and the result is flashed and spoken.
TEST_F(FolderDrops, MovedFilesAreToldAndTheBusyMarkComesAndGoes) {
    ASSERT_TRUE(drop(files({"a", "b"})));
    // The mark is set before dropFiles returns, while the file work is still waiting in the queue.
    EXPECT_EQ(host->events, std::vector<std::string>{"busy tile"});
    app.time.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(into / "a"));
    EXPECT_TRUE(std::filesystem::exists(into / "b"));
    // The mark goes before the result is told, and the flash comes before the spoken text.
    EXPECT_EQ(host->events,
              (std::vector<std::string>{"busy tile", "idle tile", "flash 2 items moved to “Into”.",
                                        "speak 2 items moved to “Into”."}));
    EXPECT_EQ(stacks->lastInformation(), "2 items moved to “Into”.");

    // Another tab shown by the time it ends: the mark stays for that bar to drop.
    host->events.clear();
    ASSERT_TRUE(drop(files({"c"})));
    // Replaced after the drop was accepted and before it ends, so the tab shown at the end differs
    // from the one at the start.
    host->tab = std::pair(Uuid::random(), Uuid::random());
    app.time.runUntilIdle();
    EXPECT_EQ(host->events[0], "busy tile");
    // The flash follows the busy mark directly, with no idle event between them. One file also
    // gives the singular, where two gave “2 items”.
    EXPECT_EQ(host->events[1], "flash 1 item moved to “Into”.");
}

// Folders the user may not change, through write checks made to fail (the tests run as root, who
// may change any folder): a read-only source is copied, a read-only destination takes nothing.
TEST_F(FolderDrops, AReadOnlySourceIsCopiedAndAReadOnlyDestinationTakesNothing) {
    const auto two = files({"a", "b"});
    // Kept alive for the whole test, because the faulty files work on top of this object by
    // reference.
    std::unique_ptr<platform::Files> real = std::move(app.record->files);
    auto checked = std::make_unique<platform::sim::FaultyFiles>(*real);
    // Taken before the pointer is moved into the record. Moving a unique_ptr leaves the object
    // where it is, so the reference stays valid until the record gets its old files back.
    platform::sim::FaultyFiles &checks = *checked;
    app.record->files = std::move(checked);
    using platform::sim::FileOp;

    // Moving a file out means removing its entry from the source folder. When that is not allowed
    // the plan falls back to a copy instead of refusing.
    checks.failAlways(FileOp::mayChangeEntries, from.native(), EACCES);
    EXPECT_EQ(stacks->plan(two, into, DragOperation::every, board),
              (FolderDropPlan{DragOperation::copy, false}));
    EXPECT_TRUE(drop(two));
    app.time.runUntilIdle();
    for (const Path &file : two) {
        // Both places are checked: the original must remain and the copy must have arrived.
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_TRUE(std::filesystem::exists(into / file.filename())) << file;
    }

    checks.clear();
    checks.failAlways(FileOp::mayChangeEntries, into.native(), EROFS);
    board.clear(); // a new drag: the snapshot is read again
    const auto others = files({"c"});
    // A destination that cannot be changed has no such fallback, since a copy would need a new
    // entry there too.
    EXPECT_EQ(stacks->plan(others, into, DragOperation::every, board), FolderDropPlan{});
    checks.clear();
    // The snapshot still holds the failed check of the destination, so lifting the failure has no
    // effect on the plan until the board is cleared. The move planned next shows that the refusal
    // came from that check alone.
    board.clear();
    EXPECT_EQ(stacks->plan(others, into, DragOperation::every, board),
              (FolderDropPlan{DragOperation::move, true}));
    // Destroys the faulty files, and with them the object behind checks. The checks above do not
    // end the test when they fail, so this line is reached either way.
    app.record->files = std::move(real);
}

// Every message of one drop in the order the user reads them; only the summary without a beep.
TEST_F(FolderDrops, TheReportSaysEverythingInItsOrder) {
    // Filled in by hand, so no file is touched. Both counts and both kinds of clash are set, to
    // bring out each message in one report.
    FileDropWorker::Outcome outcome{.moved = 2,
                                    .copied = 1,
                                    .movedCollisions = {"a", "b"},
                                    .copiedCollisions = {"c"},
                                    .failures = {"Input/output error"},
                                    .denied = {"d"},
                                    .deniedReasons = {"Permission denied"}};
    // The folder is not protected here, so the failure and the denied item share the last message,
    // with their reasons joined: “Input/output error Permission denied”. The name d does not
    // appear in it.
    stacks->report(outcome, "Into", into, dock);
    const std::vector<std::string> expected{
        "flash 2 items moved to “Into”. 1 item copied to “Into”.",
        "speak 2 items moved to “Into”. 1 item copied to “Into”.",
        "beep Not moved, because “Into” already contains an item with that name: a, b. Rename it "
        "in Finder, then drag it again.",
        "beep Not copied, because “Into” already contains an item with that name: c. Rename it in "
        "Finder, then drag it again.",
        "beep Not everything could be moved to “Into”. Check in Finder whether you may change both "
        "folders. (macOS says: Input/output error Permission denied)",
    };
    EXPECT_EQ(host->events, expected);

    host->events.clear();
    host->protectedFolder = true;
    // For a protected folder the denied items get a text of their own, which lists the names d and
    // e but not the reasons x and y. Nothing was moved or copied, so there is no summary to flash
    // or speak.
    stacks->report({.denied = {"d", "e"}, .deniedReasons = {"x", "y"}}, "Documents", into, dock);
    EXPECT_EQ(host->events, std::vector<std::string>{
                                "beep " + StacksFeature::deniedText("Documents", {"d", "e"})});
    // Spells the text out, because the expectation above is built with deniedText itself and would
    // hold for any wording.
    EXPECT_EQ(StacksFeature::deniedText("Documents", {"d", "e"}),
              "Moorlane may not put files into “Documents”: d, e. 1. Open System Settings › "
              "Privacy & Security › Files & Folders. 2. Allow Moorlane access to this folder "
              "there. 3. Drag the files onto the folder again.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
