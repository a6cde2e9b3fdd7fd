/*
 * Drives the dock diagnostics recorder on virtual time and on files that can be made to fail, then
 * reads the journal back from disk to see what was kept. Recorded events wait in memory until the
 * recorder's queue drains them, so a test has to advance time by a second or call flush before it
 * can look for them. Opening and erasing the journal also happen on that queue, which is why
 * runUntilIdle stands between steps. The fixture owns the clock, the files and the temporary
 * folder that its recorders work with.
 */
#include "core/transfer/DockDiagnostics.h"

#include "core/transfer/DockDiagnosticsJournal.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::TemporaryFolder;
using platform::sim::FaultyFiles;
using platform::sim::SystemCall;
using platform::sim::VirtualTime;
using Kind = DockDiagnostics::Kind;
using State = DockDiagnostics::State;
using Reason = DockDiagnostics::Reason;
using nlohmann::json;

class RecorderTest : public ::testing::Test {
  protected:
    // The default capacity goes through the two-argument factory, so tests that pass none cover
    // the queue and limit which that factory picks. Another capacity needs the overload that also
    // takes a serial queue, fetched here from the virtual time under queueLabel.
    std::shared_ptr<DockDiagnostics> make(int capacity = DockDiagnostics::defaultCapacity) {
        if (capacity == DockDiagnostics::defaultCapacity) {
            return DockDiagnostics::make(folder, services());
        }
        return DockDiagnostics::make(folder, services(),
                                     time.queues().serial(DockDiagnostics::queueLabel), capacity);
    }
    DockDiagnostics::Services services() { return {files, time.queues(), time.clock()}; }
    void recordDock(DockDiagnostics &recorder, std::optional<std::string_view> dock,
                    std::optional<std::string_view> display = std::nullopt) {
        recorder.record(Kind::panelCreated, State::absent, State::hidden, Reason::configuration,
                        dock, display);
    }
    // The event objects of the journal file, oldest first.
    std::vector<json> recorded() const {
        std::vector<json> events;
        const std::string text = contentsOf(folder / "events.jsonl");
        // The first line of the journal is not an event and is skipped. For an empty text find
        // gives npos, npos + 1 wraps to 0, and the loop ends before it parses anything.
        std::size_t start = text.find('\n') + 1;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            events.push_back(json::parse(text.substr(start, end - start))["event"]);
            start = end + 1;
        }
        return events;
    }

    VirtualTime time;
    TemporaryFolder temp;
    FaultyFiles files;
    // Must stay below temp: members are initialised in declaration order, and this one is built
    // from it.
    Path folder = temp / "diagnostics";
};

TEST_F(RecorderTest, ABurstKeepsTheFirstEventsAndOneOverflowMarker) {
    auto recorder = make();
    time.runUntilIdle();
    // Moves the uptime on by a quarter of a second after the recorder was made; this is the 250
    // expected in elapsedMS below.
    time.setUptimeOffset(0.25);
    for (int i = 0; i < 300; ++i) {
        recorder->record(Kind::focus, State::unknown, State::active, Reason::lifecycle);
    }
    time.advance(0.999);
    EXPECT_TRUE(recorded().empty()); // one drain, a second after the first event
    time.advance(0.001);
    const auto events = recorded();
    // 300 events against a capacity of 256 leave the first 256 and one marker, however many events
    // did not fit.
    ASSERT_EQ(events.size(), 257u);
    EXPECT_EQ(events[0]["kind"], "focus");
    EXPECT_EQ(events[0]["elapsedMS"], 250);
    EXPECT_EQ(events[0]["session"], recorder->session().text());
    // An event keeps the wall time at which it was recorded, one second before the drain that
    // wrote it.
    EXPECT_EQ(events[0]["time"], time.clock().wall() - 1.0);
    const json &marker = events.back();
    EXPECT_EQ(marker["kind"], "queueOverflow");
    EXPECT_EQ(marker["reason"], "capacity");
    EXPECT_EQ(marker["before"], "unknown");
    EXPECT_EQ(marker["after"], "unknown");
    EXPECT_EQ(marker["elapsedMS"], 0);
    EXPECT_EQ(marker["dock"], 0);
    EXPECT_EQ(marker["display"], 0);
}

TEST_F(RecorderTest, CapacityIsClampedToOneThroughFiveHundredTwelve) {
    EXPECT_EQ(make(0)->capacity(), 1u);
    EXPECT_EQ(make(1000)->capacity(), 512u);
    // Time is not advanced here, so nothing drains. The second event finds the single place taken,
    // and the overflow does not show in the pending count.
    auto one = make(0);
    one->record(Kind::space, State::unknown, State::unknown, Reason::lifecycle);
    one->record(Kind::space, State::unknown, State::unknown, Reason::lifecycle);
    EXPECT_EQ(one->pendingCount(), 1u);
}

TEST_F(RecorderTest, DocksAndDisplaysGetPerRunNumbers) {
    // 5 + 256 + 1 = 262 events wait for the same drain, which the default capacity of 256 could
    // not hold.
    auto recorder = make(512);
    time.runUntilIdle();
    recordDock(*recorder, "DOCK-A", "DISPLAY-A");
    recordDock(*recorder, "DOCK-B");
    recordDock(*recorder, "DOCK-A");
    recordDock(*recorder, std::nullopt);
    // An identifier of 257 characters is too long: it is written as 0, like a missing one, and
    // uses up no number, so D0 still gets 3.
    recordDock(*recorder, std::string(257, 'x'));
    for (int i = 0; i < 256; ++i) {
        recordDock(*recorder, "D" + std::to_string(i));
    }
    recordDock(*recorder, "DOCK-B");
    time.advance(1);
    const auto events = recorded();
    ASSERT_EQ(events.size(), 262u);
    EXPECT_EQ(events[0]["dock"], 1);
    EXPECT_EQ(events[0]["display"], 1); // numbered on their own
    EXPECT_EQ(events[1]["dock"], 2);
    EXPECT_EQ(events[1]["display"], 0);
    EXPECT_EQ(events[2]["dock"], 1);
    EXPECT_EQ(events[3]["dock"], 0);
    EXPECT_EQ(events[4]["dock"], 0);
    EXPECT_EQ(events[5]["dock"], 3);
    // D0 is event 5 with number 3, so D253 is event 258 with number 256, the last one given out.
    // D254 then gets 0.
    EXPECT_EQ(events[258]["dock"], 256);
    EXPECT_EQ(events[259]["dock"], 0); // the 257th identifier
    EXPECT_EQ(events[261]["dock"], 2); // the first ones keep theirs
    // Nothing that names a dock or display reaches the disk.
    EXPECT_EQ(contentsOf(folder / "events.jsonl").find("DOCK-A"), std::string::npos);
}

TEST_F(RecorderTest, ErasingStopsRecordingAndReportsOnItsQueue) {
    auto recorder = make();
    recorder->record(Kind::application, State::absent, State::active, Reason::lifecycle);
    time.advance(1);
    ASSERT_EQ(recorded().size(), 1u);
    // Left empty until the callback runs, so a callback that never came is told apart from one
    // that reported false.
    std::optional<bool> deleted;
    std::string ranOn;
    recorder->stopAndErase([&](bool result) {
        deleted = result;
        ranOn = time.currentLabel();
    });
    // Recorded after the stop, so it must be dropped. A drain of this event would bring the folder
    // back, which is why the test looks again two seconds later.
    recorder->record(Kind::application, State::active, State::inactive, Reason::lifecycle);
    recorder.reset(); // the erase holds the recorder
    time.runUntilIdle();
    EXPECT_EQ(deleted, true);
    EXPECT_EQ(ranOn, "Moorlane.diagnostics");
    EXPECT_FALSE(std::filesystem::exists(folder));
    time.advance(2);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(RecorderTest, AFolderThatCannotBeRemovedIsReported) {
    auto recorder = make();
    time.runUntilIdle();
    // The pattern names the folder itself, so it is the folder's removal that fails, and the
    // callback must still come, with false.
    files.failAlways(platform::sim::FileOp::remove, "*/diagnostics", EBUSY);
    std::optional<bool> deleted;
    recorder->stopAndErase([&](bool result) { deleted = result; });
    time.runUntilIdle();
    EXPECT_EQ(deleted, false);
}

TEST_F(RecorderTest, AJournalThatCannotOpenTurnsTheRecorderOff) {
    // Holds the journal of the same folder for the whole test, so the recorder's own attempt to
    // open it fails once the queue runs.
    DockDiagnosticsJournal holder(files, folder, time.clock().wall(), 14400, 20971520);
    auto recorder = make();
    time.runUntilIdle();
    recorder->record(Kind::space, State::unknown, State::unknown, Reason::lifecycle);
    EXPECT_EQ(recorder->pendingCount(), 0u);
    std::optional<DockDiagnostics::Snapshot> excerpt;
    recorder->snapshot(3600, [&](DockDiagnostics::Snapshot s) { excerpt = std::move(s); });
    time.runUntilIdle();
    // A recorder that is off still answers a snapshot request, with a default snapshot that has no
    // text to include.
    ASSERT_TRUE(excerpt);
    EXPECT_EQ(*excerpt, DockDiagnostics::Snapshot{});
    EXPECT_FALSE(excerpt->includedText(true));
}

TEST_F(RecorderTest, AFailedAppendTurnsTheRecorderOff) {
    auto recorder = make();
    time.runUntilIdle();
    // Set after the journal was opened, and for one write only. Later writes would succeed, so a
    // journal that is still empty at the end shows that the recorder stays off and does not retry.
    files.failNext(SystemCall::write, "*/events.jsonl", ENOSPC);
    recorder->record(Kind::space, State::unknown, State::unknown, Reason::lifecycle);
    time.advance(1);
    recorder->record(Kind::space, State::unknown, State::unknown, Reason::lifecycle);
    EXPECT_EQ(recorder->pendingCount(), 0u);
    time.advance(2);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(RecorderTest, FlushWritesBeforeItReturns) {
    auto recorder = make();
    recorder->record(Kind::application, State::active, State::inactive, Reason::lifecycle);
    recorder->flush();
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0]["after"], "inactive");
    std::optional<DockDiagnostics::Snapshot> excerpt;
    recorder->snapshot(60, [&](DockDiagnostics::Snapshot s) { excerpt = std::move(s); });
    time.runUntilIdle();
    ASSERT_TRUE(excerpt);
    EXPECT_EQ(excerpt->count, 1);
    // The flag decides alone here: the same excerpt gives its text for true and nothing for false.
    EXPECT_EQ(excerpt->includedText(true), excerpt->text);
    EXPECT_FALSE(excerpt->includedText(false));
}

TEST_F(RecorderTest, AnIdleRecorderStillEmptiesItsJournal) {
    auto recorder = make();
    recorder->record(Kind::application, State::absent, State::active, Reason::lifecycle);
    time.advance(1);
    ASSERT_EQ(recorded().size(), 1u);
    // The event was recorded at 0 and written at 1. This step leads to 14399.5, just inside the
    // 14400 seconds, and the next one to 14400.5. Nothing is recorded in between, so the emptying
    // cannot depend on a new event.
    time.advance(14400 - 1.5);
    EXPECT_EQ(recorded().size(), 1u);
    time.advance(1);
    EXPECT_TRUE(recorded().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
