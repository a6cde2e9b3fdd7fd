/*
 * Runs a journal of dock events against a real temporary folder and checks both what it reports
 * and the exact bytes, modes and file names it leaves behind. The folder holds `writer.lock` and
 * `events.jsonl`: one header line, then one numbered JSON line per event. The helpers build the
 * expected lines and turn a thrown failure into a word, so each test can arrange files, call the
 * journal and compare. Time is passed in by the tests, which lets them move the clock without
 * waiting. A journal holds its folder until it is destroyed, so a test resets the old one before
 * it opens another.
 */
#include "core/transfer/DockDiagnosticsJournal.h"

#include "platform/sim/FaultyFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::modeOf;
using platform::namesIn;
using platform::TemporaryFolder;
using platform::sim::FaultyFiles;
using platform::sim::FileOp;
using platform::sim::SystemCall;
using Failure = DockDiagnosticsJournal::Failure;
using diagnostics::Event;
using nlohmann::json;

constexpr double start = 1767225600.0;
constexpr const char *someSession = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// `dock` can be set so that tests can pass numbers the journal refuses, such as 257 or -1. The
// other fields stay valid, so a refusal can only come from the dock or the time.
Event eventAt(double time, std::int64_t dock = 1) {
    return Event{.time = time,
                 .elapsedMS = 5,
                 .session = *Uuid::parse(someSession),
                 .kind = diagnostics::Kind::panelCreated,
                 .before = diagnostics::State::absent,
                 .after = diagnostics::State::hidden,
                 .reason = diagnostics::Reason::configuration,
                 .dock = dock,
                 .display = 2};
}

// Must match the journal's own output byte for byte. `json` sorts object keys and `dump()` adds no
// spaces, so "event" comes before "sequence" whatever the order written here.
std::string recordText(std::uint64_t sequence, double time) {
    return json{{"event", diagnostics::encode(eventAt(time))}, {"sequence", sequence}}.dump() +
           "\n";
}

std::string headerText(std::uint64_t sequence, double highWater) {
    return json{{"format", "dock-diagnostics-1"}, {"highWater", highWater}, {"sequence", sequence}}
               .dump() +
           "\n";
}

std::vector<std::string> linesOf(const Path &file) {
    std::vector<std::string> lines;
    const std::string text = contentsOf(file);
    // This local hides the constant `start`; here it is an offset into the text.
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // Without a final line feed `end` is npos. The count is then huge and `substr` stops at
        // the end of the text, so a torn last line is returned as a line too.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Catches only the journal's own failures. Any other exception passes through and fails the test
// instead of being taken for an outcome.
std::string outcomeOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const Failure &failure) {
        switch (failure.kind()) {
        case Failure::Kind::unsafePath:
            return "unsafePath";
        case Failure::Kind::busy:
            return "busy";
        case Failure::Kind::corrupt:
            return "corrupt";
        case Failure::Kind::io:
            return "io";
        case Failure::Kind::capacity:
            return "capacity";
        }
    }
    return "done";
}

class JournalTest : public ::testing::Test {
  protected:
    // The retention is fixed at 14400 seconds, four hours, and the expiry tests count from it. The
    // result owns the folder's lock: dropping it at once, as `open();` does, frees the folder
    // again.
    std::unique_ptr<DockDiagnosticsJournal> open(double now = start,
                                                 std::int64_t budget = 20971520) {
        return std::make_unique<DockDiagnosticsJournal>(files, folder, now, 14400, budget);
    }
    // Writes an events file (and the folder) by hand, with the modes the journal asks for.
    void writeEvents(const std::string &text) {
        std::filesystem::create_directories(folder);
        // The mode given by `create_directories` depends on the process's umask, and a folder with
        // mode 0755 is refused, so the mode is set outright.
        chmod(folder.c_str(), 0700);
        temp.write("diagnostics/events.jsonl", text, 0600);
    }

    TemporaryFolder temp;
    FaultyFiles files;
    // Built from `temp`, so it has to be declared after it.
    Path folder = temp / "diagnostics";
};

TEST_F(JournalTest, ANewJournalStartsAsAHeaderThatOpensAgain) {
    {
        auto journal = open();
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(contentsOf(folder / "writer.lock"), "dock-diagnostics-lock-1\n");
        EXPECT_EQ(modeOf(folder / "events.jsonl"), 0600u);
        EXPECT_EQ(contentsOf(folder / "events.jsonl"), headerText(0, start));
    }
    // A journal that holds only its header opens and records.
    auto journal = open(start + 10);
    const Event event = eventAt(start + 5);
    journal->append(std::span(&event, 1), start + 10);
    // The header still says sequence 0 after record 1 is written: an append adds a line at the end
    // and leaves the header alone. `linesOf` drops line feeds, hence the cut of the last byte.
    EXPECT_EQ(linesOf(folder / "events.jsonl"),
              (std::vector<std::string>{
                  headerText(0, start).substr(0, headerText(0, start).size() - 1),
                  json{{"event", diagnostics::encode(event)}, {"sequence", 1}}.dump()}));
    EXPECT_EQ(journal->appendWrites(), 1);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"events.jsonl", "writer.lock"}));
}

// The lock belongs to the living journal, not to the existence of `writer.lock`, which stays in
// the folder after closing. A second open is refused even within one process.
TEST_F(JournalTest, OneWriterAtATime) {
    auto first = open();
    EXPECT_EQ(outcomeOf([&] { open(); }), "busy");
    first.reset();
    EXPECT_EQ(outcomeOf([&] { open(); }), "done");
}

TEST_F(JournalTest, UnsafeFoldersAndFilesAreRefusedWithoutFollowingLinks) {
    struct Case {
        const char *name;
        std::function<void(TemporaryFolder &, const Path &)> arrange;
    };
    const Case cases[] = {
        {"folder is a link",
         [](TemporaryFolder &t, const Path &f) {
             t.folder("elsewhere");
             // Gives the linked folder the accepted mode, so that the link is the only thing left
             // to refuse.
             chmod((t / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(t / "elsewhere", f);
         }},
        {"link on the way",
         [](TemporaryFolder &t, const Path &f) {
             t.folder("real");
             std::filesystem::rename(t / "real", t / "moved");
             std::filesystem::create_directory_symlink(t / "moved", t / "real");
             (void)f;
         }},
        {"folder mode 0755",
         [](TemporaryFolder &, const Path &f) {
             std::filesystem::create_directory(f);
             chmod(f.c_str(), 0755);
         }},
        {"events file with two links",
         [](TemporaryFolder &t, const Path &f) {
             std::filesystem::create_directory(f);
             chmod(f.c_str(), 0700);
             t.write("diagnostics/events.jsonl", "", 0600);
             // A second hard link to an otherwise acceptable file. It can't be seen from the path,
             // only from the file's link count.
             link((f / "events.jsonl").c_str(), (t / "second").c_str());
         }},
        {"events file is a link",
         [](TemporaryFolder &t, const Path &f) {
             std::filesystem::create_directory(f);
             chmod(f.c_str(), 0700);
             // The text is no valid header, so following the link would give "corrupt" instead of
             // "unsafePath".
             t.write("target", "kept", 0600);
             std::filesystem::create_symlink(t / "target", f / "events.jsonl");
         }},
        {"lock file mode 0644",
         [](TemporaryFolder &t, const Path &f) {
             std::filesystem::create_directory(f);
             chmod(f.c_str(), 0700);
             t.write("diagnostics/writer.lock", "", 0644);
         }},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case, since the links and modes of one would spoil the next.
        TemporaryFolder own;
        Path target = own / "diagnostics";
        c.arrange(own, target);
        if (std::string(c.name) == "link on the way") {
            // The last component doesn't exist here and its parent `real` is the link, so checking
            // the last component alone would miss it.
            target = own / "real" / "diagnostics";
        }
        EXPECT_EQ(outcomeOf([&] {
                      DockDiagnosticsJournal journal(files, target, start, 14400, 20971520);
                  }),
                  "unsafePath")
            << c.name;
    }
    // Nothing was written through a link.
    TemporaryFolder own;
    own.write("target", "kept", 0600);
    std::filesystem::create_directory(own / "diagnostics");
    chmod((own / "diagnostics").c_str(), 0700);
    std::filesystem::create_symlink(own / "target", own / "diagnostics/events.jsonl");
    EXPECT_EQ(outcomeOf([&] {
                  DockDiagnosticsJournal journal(files, own / "diagnostics", start, 14400,
                                                 20971520);
              }),
              "unsafePath");
    EXPECT_EQ(contentsOf(own / "target"), "kept");
    EXPECT_EQ(outcomeOf([&] {
                  DockDiagnosticsJournal journal(files, "relative/diagnostics", start, 14400,
                                                 20971520);
              }),
              "unsafePath");
}

TEST_F(JournalTest, DamagedFilesAreRefusedAndLeftAlone) {
    // The header's sequence is 4, so records start at 5. Numbers must rise but may skip: 5, 7, 9
    // opens, while 5, 5 doesn't.
    const std::string header = headerText(4, start);
    struct Case {
        const char *name;
        std::string text;
        const char *outcome;
    };
    const Case cases[] = {
        {"rising sequence numbers",
         header + recordText(5, start) + recordText(7, start) + recordText(9, start), "done"},
        {"repeated sequence number", header + recordText(5, start) + recordText(5, start),
         "corrupt"},
        {"header with an extra key",
         json{{"format", "dock-diagnostics-1"}, {"highWater", start}, {"sequence", 0}, {"x", 1}}
                 .dump() +
             "\n",
         "corrupt"},
        {"other format",
         json{{"format", "dock-diagnostics-2"}, {"highWater", start}, {"sequence", 0}}.dump() +
             "\n",
         "corrupt"},
        {"negative high water", headerText(0, -1), "corrupt"},
        {"empty line", header + "\n" + recordText(5, start), "corrupt"},
        {"no line feed at all", header.substr(0, header.size() - 1), "corrupt"},
        {"unknown kind",
         header +
             std::string(
                 R"({"event":{"after":"hidden","before":"absent","display":0,"dock":0,"elapsedMS":0,"kind":"nope","reason":"unknown","session":")") +
             someSession + R"(","time":1767225600.0},"sequence":5})" + "\n",
         "corrupt"},
        {"dock above 256",
         header +
             json{{"event", diagnostics::encode(eventAt(start, 257))}, {"sequence", 5}}.dump() +
             "\n",
         "corrupt"},
        {"not JSON", header + "{\n", "corrupt"},
    };
    for (const Case &c : cases) {
        writeEvents(c.text);
        EXPECT_EQ(outcomeOf([&] { open(start + 1); }), c.outcome) << c.name;
        if (std::string(c.outcome) == "corrupt") {
            // A refused file keeps its bytes, so opening must neither repair nor replace it.
            EXPECT_EQ(contentsOf(folder / "events.jsonl"), c.text) << c.name;
        }
    }
}

TEST_F(JournalTest, WhatACrashOrAFailedAppendLeavesOpensAndKeepsRecording) {
    // Three whole lines. The torn tail in the first case has to go before the next append, or the
    // new record would be joined to it.
    const std::string kept = headerText(4, start) + recordText(5, start) + recordText(6, start);
    struct Case {
        const char *name;
        std::string events;
        const char *leftover;
        std::string leftoverText;
    };
    const Case cases[] = {
        {"torn last line", kept + R"({"event":{"after":"hid)", nullptr, ""},
        {"empty leftover rewrite", kept, "events.tmp", ""},
        {"leftover rewrite without a header", kept, "events.tmp", "garbage\n"},
        {"leftover rewrite with a header", kept, "events.tmp", headerText(9, start)},
        {"staged rewrite of a crashed run", kept, ".events.jsonl.77-ABC.tmp", headerText(9, start)},
    };
    for (const Case &c : cases) {
        writeEvents(c.events);
        if (c.leftover) {
            temp.write(Path("diagnostics") / c.leftover, c.leftoverText, 0600);
        }
        std::unique_ptr<DockDiagnosticsJournal> journal;
        ASSERT_EQ(outcomeOf([&] { journal = open(start + 1); }), "done") << c.name;
        EXPECT_EQ(journal->recordCount(), 2u) << c.name;
        const Event event = eventAt(start + 1);
        journal->append(std::span(&event, 1), start + 1);
        journal.reset();
        // Leftover rewrites are gone by now, while the lock file stays after closing.
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"events.jsonl", "writer.lock"}))
            << c.name;
        // Whole lines only, the old records and the new one.
        const auto lines = linesOf(folder / "events.jsonl");
        ASSERT_EQ(lines.size(), 4u) << c.name;
        EXPECT_EQ(lines[1] + "\n", recordText(5, start)) << c.name;
        // One more than the last record in `events.jsonl`, 6. The leftovers whose header says 9
        // don't count, or this would be 10.
        EXPECT_EQ(json::parse(lines[3])["sequence"], 7) << c.name;
        EXPECT_EQ(outcomeOf([&] { open(start + 2); }), "done") << c.name;
    }
}

TEST_F(JournalTest, AppendsKeepOnlyEventsWithinTheRetention) {
    auto journal = open();
    // At `start + 10`, the first lies 90 seconds ahead and the second is 14410 seconds old, over
    // the 14400 kept. The other two stay, though they are not in time order.
    const Event events[] = {eventAt(start + 100), eventAt(start - 14400), eventAt(start + 5),
                            eventAt(start - 100)};
    journal->append(events, start + 10);
    EXPECT_EQ(journal->recordCount(), 2u); // the future and the expired are skipped
    const Event bad = eventAt(start, 257);
    EXPECT_EQ(outcomeOf([&] { journal->append(std::span(&bad, 1), start + 10); }), "corrupt");
    const Event negative = eventAt(start, -1);
    auto again = [&] {
        // The old journal must go first. `open` runs before the assignment replaces the pointer,
        // so the lock would still be held and the result would be "busy".
        journal.reset();
        journal = open(start + 10);
    };
    again();
    EXPECT_EQ(outcomeOf([&] { journal->append(std::span(&negative, 1), start + 10); }), "corrupt");
    again();
    // Each event is valid by itself; it is the batch that is refused.
    const std::vector<Event> many(514, eventAt(start));
    EXPECT_EQ(outcomeOf([&] { journal->append(many, start + 10); }), "capacity");
}

TEST_F(JournalTest, ExpiryRemovesRecordsDueWithinAMinuteInOneRewrite) {
    auto journal = open();
    const Event events[] = {eventAt(start), eventAt(start + 30), eventAt(start + 120)};
    journal->append(events, start + 120);
    ASSERT_EQ(journal->nextExpiry(), start + 14400);
    const auto rewrites = journal->compactions();
    // An append without events still does the work that is due. The first record expires now and
    // the second in 30 seconds, so both go; the third has 120 seconds left and stays.
    journal->append({}, start + 14400);
    EXPECT_EQ(journal->recordCount(), 1u);
    EXPECT_EQ(journal->compactions(), rewrites + 1);
    EXPECT_EQ(journal->nextExpiry(), start + 120 + 14400);
    EXPECT_EQ(linesOf(folder / "events.jsonl").size(), 2u);
}

TEST_F(JournalTest, AClockSetBackLeavesOneRollbackRecord) {
    auto journal = open();
    const Event events[] = {eventAt(start + 1), eventAt(start + 2)};
    journal->append(events, start + 10);
    // The clock goes from `start + 10` to `start - 3590`. Both records are replaced by a single
    // one that takes the next number, 3, the new time and another session.
    journal->append({}, start + 10 - 3600);
    const auto lines = linesOf(folder / "events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    const json record = json::parse(lines[1]);
    EXPECT_EQ(record["sequence"], 3);
    EXPECT_EQ(record["event"]["kind"], "clockRollback");
    EXPECT_EQ(record["event"]["reason"], "clockRollback");
    EXPECT_EQ(record["event"]["time"], start + 10 - 3600);
    EXPECT_NE(record["event"]["session"], someSession);
}

TEST_F(JournalTest, AFullFileIsTrimmedAndAppendsGoOnAtTheEnd) {
    constexpr std::int64_t budget = 4096;
    // (4096 - 24) / 2 = 2036 bytes, where 24 is the length of the lock file's text. Halving the
    // rest leaves room for the old file and its rewrite side by side.
    constexpr std::int64_t fileLimit = (budget - 24) / 2;
    auto journal = open(start, budget);
    for (int i = 0; i < 20; ++i) {
        const Event event = eventAt(start + i);
        journal->append(std::span(&event, 1), start + 20);
        const auto size = static_cast<std::int64_t>(contentsOf(folder / "events.jsonl").size());
        EXPECT_LE(size, fileLimit);
    }
    EXPECT_GE(journal->compactions(), 2); // the first header and at least one trim
    EXPECT_LE(journal->peakBytes(), budget);
    const auto writesBefore = journal->appendWrites();
    const Event event = eventAt(start + 20);
    journal->append(std::span(&event, 1), start + 20);
    // After trimming there is room again, so this event is added at the end and needs no rewrite.
    EXPECT_EQ(journal->appendWrites(), writesBefore + 1);
    // What is on disk is what the journal holds.
    EXPECT_EQ(linesOf(folder / "events.jsonl").size(), journal->recordCount() + 1);
}

TEST_F(JournalTest, ExcerptsTakeTheNewestLinesWithinTheBudget) {
    auto journal = open();
    auto empty = journal->snapshot(3600, start, 16384);
    EXPECT_EQ(empty.text, "Dock diagnostics v1; local excerpt; seconds=3600; omitted=0\n");
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.available);
    // A day is asked for, but the period is cut to the retention of 14400 seconds. The text
    // compared is 51 bytes long and stops before the omitted count.
    EXPECT_EQ(journal->snapshot(86400, start, 16384).text.substr(0, 51),
              "Dock diagnostics v1; local excerpt; seconds=14400; ");
    const Event events[] = {eventAt(start - 7200), eventAt(start - 10), eventAt(start - 5)};
    journal->append(events, start);
    const auto recent = journal->snapshot(3600, start, 16384);
    EXPECT_EQ(recent.count, 2);
    // The record 7200 seconds old lies outside the period asked for and isn't counted as omitted.
    // Only records within the period that don't fit are.
    EXPECT_EQ(recent.omitted, 0);
    EXPECT_EQ(recent.text, "Dock diagnostics v1; local excerpt; seconds=3600; omitted=0\n" +
                               recordText(2, start - 10) + recordText(3, start - 5));
    // A budget of 256 - 160 bytes holds no record line.
    const auto tight = journal->snapshot(3600, start, 100);
    EXPECT_EQ(tight.count, 0);
    EXPECT_EQ(tight.omitted, 2);
    // Opened again, the records read back from the file give the same lines.
    journal.reset();
    journal = open();
    EXPECT_EQ(journal->snapshot(3600, start, 16384).text, recent.text);
}

TEST_F(JournalTest, FailedWritesAreReportedAndLeaveTheFileWhole) {
    auto journal = open();
    const Event first = eventAt(start + 1);
    journal->append(std::span(&first, 1), start + 1);
    const std::string before = contentsOf(folder / "events.jsonl");

    files.failNext(SystemCall::write, "*/diagnostics/events.jsonl", ENOSPC);
    EXPECT_EQ(outcomeOf([&] { journal->append(std::span(&first, 1), start + 2); }), "io");
    EXPECT_EQ(contentsOf(folder / "events.jsonl"), before);

    // A rewrite whose rename fails leaves the events file as it was.
    journal.reset();
    journal = open(start + 2);
    files.failNext(SystemCall::rename, "*/diagnostics/events.jsonl", EIO);
    // Going back 100 seconds forces a rewrite even without events, which is how this reaches the
    // rename.
    EXPECT_EQ(outcomeOf([&] { journal->append({}, start + 2 - 100); }), "io");
    EXPECT_EQ(contentsOf(folder / "events.jsonl"), before);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"events.jsonl", "writer.lock"}));

    // Releases the lock, so that the next open gets as far as the injected fault instead of
    // stopping at "busy".
    journal.reset();
    files.failNext(SystemCall::open, "*/diagnostics/events.jsonl", EACCES);
    EXPECT_EQ(outcomeOf([&] { open(start + 3); }), "unsafePath");
    // With the folder gone, opening has to create it, which is the step that fails next.
    std::filesystem::remove_all(folder);
    files.failNext(FileOp::makeFolder, "*/diagnostics", EROFS);
    EXPECT_EQ(outcomeOf([&] { open(start + 3); }), "io");
    // One byte under the 4096 that the trimming test opens with.
    EXPECT_EQ(outcomeOf([&] { open(start, 4095); }), "capacity");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
