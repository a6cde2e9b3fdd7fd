// The folder lister: its scheduling on virtual time with a scripted reader (shared reads, at most
// four counting, the time-out, cancellation and the restart of an abandoned read, the bounded
// counts), and its reading of real folders (what is listed and how, the limit, the failures).
#include "Moorlane/stacks/FolderLister.h"

#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/system/FileKinds.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = FolderListing::Kind;

// How a scripted read behaves: it checks for cancellation every half second while it lasts,
// and may then wait at a gate before it answers.
struct Script {
    // Virtual seconds, measured from the moment the reader starts. Zero skips the waiting loop, so
    // such a read does not look at cancellation at all.
    double seconds = 0;
    // Left empty, the read answers as soon as its time is up. The wait comes after the timed part,
    // so a gate opened earlier does not lengthen the read.
    std::shared_ptr<platform::sim::Gate> gate{};
};

// Replaces the lister's reader with one that sleeps on the simulated clock, so a test decides by
// path how long a read lasts and what it answers. Tests fill `scripts` before listing, move
// `app.time`, then compare `started` (reads that really began) with `heard` (what callers were
// told).
class ListerScheduling : public ::testing::Test {
  protected:
    void SetUp() override {
        lister.reader = [this](const FolderLister::Request &request,
                               const std::function<bool()> &isCancelled) {
            Script script;
            {
                // Held only while the start is recorded and the script copied. The sleep below
                // happens outside it, so several reads can be under way at once and startedReads()
                // can look in between.
                std::lock_guard guard(mutex);
                started.push_back(request.url.native());
                if (const auto found = scripts.find(request.url.native()); found != scripts.end()) {
                    // A copy: changing `scripts` later affects only reads that start afterwards.
                    // The restart test relies on this.
                    script = found->second;
                }
            }
            // Nothing signals this semaphore. Its timed wait serves as a sleep that ends when
            // virtual time reaches the deadline.
            const auto sleeper = app.time.queues().semaphore();
            const double end = app.time.now() + script.seconds;
            bool cancelled = false;
            while (!cancelled && app.time.now() < end) {
                // The deadline is absolute. A 1.2 s script started at 0 wakes at 0.5, 1.0 and 1.2,
                // and cancellation is looked at only at those moments; one withdrawn and wanted
                // again between two wakes goes unnoticed.
                sleeper->wait(std::min(end, app.time.now() + 0.5));
                cancelled = isCancelled();
            }
            if (script.gate) {
                // A cancelled read waits here as well, which lets a test hold a read that has
                // given up but not yet returned. Cancellation during this wait is not looked at
                // again.
                script.gate->wait();
            }
            if (cancelled) {
                // The same kind a real cancelled read returns, so a caller wrongly given an
                // abandoned answer would show up in `heard` as an extra timedOut.
                return FolderListing{.kind = Kind::timedOut};
            }
            return listingOf(request);
        };
    }
    // Reads still running end before the fixture does: they reach into it. A read asleep in
    // virtual time is no pending work to runUntilIdle, so time is moved past the longest one.
    void TearDown() override { app.time.advance(120); }

    static FolderListing listingOf(const FolderLister::Request &request) {
        // Path and limit are both written into the entry, so listings of different requests
        // compare unequal: "/f" with limit 10 gives path "/f/a" and name "10". `wantsKind` leaves
        // no trace here.
        return FolderListing{.entries = {StackEntry{.path = request.url.native() + "/a",
                                                    .name = std::to_string(request.limit)}}};
    }
    FolderLister::Request request(const std::string &path, std::size_t limit = 10) {
        return {.url = Path(path), .limit = limit};
    }
    // Lists and keeps what the caller hears under `name`.
    FolderLister::Token list(const FolderLister::Request &asked, const std::string &name) {
        // Calls under the same name append to one vector, in the order they are told. The token is
        // needed only by tests that cancel.
        return lister.list(
            asked, [this, name](const FolderListing &listing) { heard[name].push_back(listing); });
    }
    std::vector<std::string> startedReads() {
        std::lock_guard guard(mutex);
        return started;
    }

    SimulatedApplication app;
    FolderLister lister;
    std::mutex mutex;
    std::vector<std::string> started;
    std::map<std::string, Script> scripts;
    std::map<std::string, std::vector<FolderListing>> heard;
};

TEST_F(ListerScheduling, EqualRequestsShareOneReadAndOtherFieldsMakeOthers) {
    list(request("/f"), "first");
    list(request("/f"), "second");
    list(request("/f", 11), "other limit");
    auto withKind = request("/f");
    withKind.wantsKind = true;
    list(withKind, "with kind");
    app.time.runUntilIdle();
    // Four calls, three reads: the two plain "/f" requests share one, while limit 11 and
    // `wantsKind` each need their own.
    EXPECT_EQ(startedReads().size(), 3u);
    EXPECT_EQ(lister.readsStarted(), 3u);
    const std::vector<FolderListing> expected{listingOf(request("/f"))};
    EXPECT_EQ(heard["first"], expected);
    EXPECT_EQ(heard["second"], expected);
    EXPECT_EQ(heard["other limit"], std::vector<FolderListing>{listingOf(request("/f", 11))});
    // Only the number is checked, because the scripted listing looks the same with and without
    // `wantsKind`.
    EXPECT_EQ(heard["with kind"].size(), 1u);
}

TEST_F(ListerScheduling, AtMostFourRunAndTheNextStartsWhenOneEnds) {
    for (int i = 0; i < 5; ++i) {
        // The reads last 1.0, 1.5, 2.0, 2.5 and 3.0 s, so exactly one slot is free when the time
        // reaches 1.1 s below.
        scripts["/f" + std::to_string(i)] = {.seconds = 1.0 + i * 0.5};
        list(request("/f" + std::to_string(i)), std::to_string(i));
    }
    app.time.advance(0.1);
    EXPECT_EQ(startedReads(), (std::vector<std::string>{"/f0", "/f1", "/f2", "/f3"}));
    EXPECT_EQ(lister.running(), 4);
    app.time.advance(1.0); // the first ends at 1 s
    EXPECT_EQ(startedReads().size(), 5u);
    EXPECT_EQ(heard["0"].size(), 1u);
    app.time.advance(5);
    EXPECT_EQ(lister.running(), 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(heard[std::to_string(i)].empty()) << i;
        // Only the last listing counts. "/f4" is asked for at 0 but runs from 1 s to 4 s, so its
        // caller is first told timedOut at 3 s.
        EXPECT_EQ(heard[std::to_string(i)].back().kind, Kind::entries) << i;
    }
}

// Four reads that hang far past their time no longer hold back a fifth.
TEST_F(ListerScheduling, ReadsPastTheirTimeStopCountingAgainstTheLimit) {
    for (int i = 0; i < 4; ++i) {
        scripts["/stuck" + std::to_string(i)] = {.seconds = 60};
        list(request("/stuck" + std::to_string(i)), "stuck");
    }
    list(request("/fresh"), "fresh");
    // Just short of the 3 s limit: the four stuck reads still fill all slots and "/fresh" has to
    // wait.
    app.time.advance(2.9);
    EXPECT_EQ(startedReads().size(), 4u);
    // At 3.6 s the stuck reads are still asleep, with more than 56 s to go, yet they have given up
    // their slots. The fifth start shows that a slot is freed by the time-out and not only by a
    // read's end.
    app.time.advance(0.7);
    EXPECT_EQ(startedReads().size(), 5u);
    EXPECT_EQ(heard["fresh"].size(), 2u); // not responding at 3 s, then the listing
    EXPECT_EQ(heard["fresh"].back().kind, Kind::entries);
    EXPECT_LE(lister.running(), FolderLister::maxRunning);
}

TEST_F(ListerScheduling, ASlowReadIsNotRespondingAtThreeSecondsThenTheListing) {
    scripts["/slow"] = {.seconds = 5};
    list(request("/slow"), "caller");
    app.time.advance(2.9);
    EXPECT_TRUE(heard["caller"].empty());
    app.time.advance(0.2);
    // Exactly one listing at 3.1 s: the time-out is told once and does not end the read behind it.
    EXPECT_EQ(heard["caller"], std::vector<FolderListing>{{.kind = Kind::timedOut}});
    app.time.advance(2.0);
    ASSERT_EQ(heard["caller"].size(), 2u);
    // The read was started once and left running, so its answer at 5 s still reaches the caller
    // who had been told timedOut.
    EXPECT_EQ(heard["caller"][1], listingOf(request("/slow")));
}

TEST_F(ListerScheduling, CancellingWithdrawsOnlyThatCaller) {
    scripts["/running"] = {.seconds = 2};
    const auto first = list(request("/running"), "first");
    list(request("/running"), "second");
    app.time.advance(0.1);
    // The read goes on because the second caller still wants it. Were it cancelled along with the
    // first, the scripted reader would notice at 0.5 s and answer timedOut.
    lister.cancel(first);
    lister.cancel(first); // twice is nothing
    app.time.advance(3);
    EXPECT_TRUE(heard["first"].empty());
    EXPECT_EQ(heard["second"], std::vector<FolderListing>{listingOf(request("/running"))});

    // The only caller of a waiting read withdraws: it never runs.
    for (int i = 0; i < 4; ++i) {
        // Four one-second reads take all the slots, which keeps "/waiting" in the queue when it is
        // withdrawn at 0.1 s.
        scripts["/busy" + std::to_string(i)] = {.seconds = 1};
        list(request("/busy" + std::to_string(i)), "busy");
    }
    const auto waiting = list(request("/waiting"), "waiting");
    app.time.advance(0.1);
    lister.cancel(waiting);
    // Well past the end of the busy reads, so slots are free and only the withdrawal can keep
    // "/waiting" from starting.
    app.time.advance(3);
    EXPECT_TRUE(heard["waiting"].empty());
    for (const std::string &path : startedReads()) {
        EXPECT_NE(path, "/waiting");
    }
}

// A read whose only caller left gives up; wanted again in time it runs on, or starts over when
// it had already given up, and the new caller never hears the abandoned answer.
TEST_F(ListerScheduling, AnAbandonedReadWantedAgainGivesTheFullListing) {
    struct Case {
        const char *name;
        bool gaveUp; // the read noticed the cancellation before it was wanted again
    };
    for (const Case &row : {Case{"runs on", false}, Case{"starts over", true}}) {
        const std::string path = std::string("/") + row.name;
        auto gate = app.time.gate(row.name);
        // The gate holds the run after its timed part, so in the second case the read that gave up
        // is still unfinished when the new caller arrives.
        scripts[path] = {.seconds = 2, .gate = gate};
        const auto token = list(request(path), "left");
        app.time.advance(0.1);
        lister.cancel(token);
        // Counted from the read's start, the path is wanted again at 0.3 s, before the first look,
        // or at 0.6 s, after it. The first read can carry on as if nothing happened; the second is
        // already bound to answer timedOut.
        app.time.advance(row.gaveUp ? 0.5 : 0.2); // the read looks at 0.5 s
        list(request(path), row.name);
        if (row.gaveUp) {
            // The first run holds its own copy of the old script, so this reaches only the
            // restart, which takes 0.2 s and has no gate.
            scripts[path] = {.seconds = 0.2}; // the second run
        }
        gate->open();
        // Long enough for the first case, which ends 2 s after its start, and still under 3 s from
        // the new request, so no time-out listing mixes with the expected one.
        app.time.advance(2.5);
        EXPECT_TRUE(heard["left"].empty()) << row.name;
        EXPECT_EQ(heard[row.name], std::vector<FolderListing>{listingOf(request(path))})
            << row.name;
    }
    // One read for the case that runs on and two for the one that starts over.
    EXPECT_EQ(lister.readsStarted(), 3u);
}

// A caller told of a listing may withdraw another caller of the same read, which then never
// hears it.
TEST_F(ListerScheduling, ACancelDuringDeliveryHolds) {
    // Captured by reference and filled in only after the second list() call. This works because
    // the callbacks run later, inside runUntilIdle().
    FolderLister::Token other;
    int told = 0;
    const auto one = [&](const FolderListing &) {
        ++told;
        lister.cancel(other);
    };
    lister.list(request("/f"), one);
    other = lister.list(request("/f"), one);
    app.time.runUntilIdle();
    // Both callers share one finished read. The first one told withdraws the other in the middle
    // of the delivery; a delivery that did not check again would make this 2.
    EXPECT_EQ(told, 1);
}

TEST_F(ListerScheduling, KnownCountsComeFromCompleteListingsAndStayBounded) {
    list(request("/f"), "x");
    app.time.runUntilIdle();
    EXPECT_EQ(lister.knownCounts().at("/f"), 1u);
    // A truncated listing leaves the count as it was.
    lister.reader = [](const FolderLister::Request &, const std::function<bool()> &) {
        // It has no entries, so recording its size would turn the known count of "/f" from 1 into
        // 0.
        return FolderListing{.truncated = true};
    };
    list(request("/f"), "x");
    app.time.runUntilIdle();
    EXPECT_EQ(lister.knownCounts().at("/f"), 1u);

    lister.reader = [](const FolderLister::Request &, const std::function<bool()> &) {
        return FolderListing{};
    };
    // Starts at 1 because "/f" already takes one place, so the loop fills the map to exactly
    // `maxKnownCounts`.
    for (std::size_t i = 1; i < FolderLister::maxKnownCounts; ++i) {
        list(request("/g" + std::to_string(i)), "x");
    }
    app.time.runUntilIdle();
    EXPECT_EQ(lister.knownCounts().size(), FolderLister::maxKnownCounts);
    list(request("/last"), "x");
    app.time.runUntilIdle();
    // One path beyond the bound empties the map instead of pushing out a single entry. Only the
    // newcomer is left, with 0 for its empty listing.
    EXPECT_EQ(lister.knownCounts(), (std::map<std::string, std::size_t>{{"/last", 0}}));
}

// ---- Real folders ----

class ListerReading : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fault-injecting wrapper refers to the real files without owning them, so `real` must
        // stay alive as long as the wrapper is installed.
        real = std::move(app.record->files);
        app.record->files = std::make_unique<platform::sim::FaultyFiles>(*real);
        // Expected paths are compared as plain strings, so links in the temporary folder's own
        // path are resolved first.
        folder = std::filesystem::canonical(app.temp.folder("Stuff"));
    }
    void TearDown() override {
        // Must happen here: `real` is declared after `app` and is destroyed before it, which would
        // leave the wrapper in the record referring to freed files.
        app.record->files = std::move(real);
        // Loader and module are static state shared by the whole process. Clearing them keeps a
        // later test from finding kinds it did not set up.
        platform::FileKinds::setLoader(nullptr);
        platform::FileKinds::install(nullptr);
    }
    platform::sim::FaultyFiles &files() {
        // Valid only between SetUp and TearDown, while the record holds the wrapper.
        return static_cast<platform::sim::FaultyFiles &>(*app.record->files);
    }
    FolderListing read(const Path &at, std::size_t limit = 100,
                       StackSortKey key = StackSortKey::name) {
        // Calls the static read directly, with no scheduling, time-out or sharing, and with a
        // cancellation check that always says no.
        return FolderLister::read({.url = at, .sortKey = key, .limit = limit},
                                  [] { return false; });
    }
    std::string in(const std::string &name) const { return folder.native() + "/" + name; }

    SimulatedApplication app;
    std::unique_ptr<platform::Files> real;
    Path folder;
};

TEST_F(ListerReading, WhatAFolderShowsAndHow) {
    app.temp.write("Stuff/.hidden", "x");
    app.temp.write("Stuff/Sub/inner.txt", "x");
    // Covers three rules at once: the extension counts in capitals too, the display name wins over
    // the bundle name, and the zero-width space is dropped, giving "Atlas Shown".
    app.temp.write("Stuff/Atlas.APP/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                   "<key>CFBundleName</key><string>Atlas Name</string>"
                   "<key>CFBundleDisplayName</key><string>Atlas\u200B Shown</string>"
                   "</dict></plist>");
    // An application without an Info.plist is still an application and shows its file name,
    // extension included.
    app.temp.folder("Stuff/Bare.app/Contents");
    app.temp.write("Stuff/note.txt", "x");
    app.temp.link("Stuff/to-note", "note.txt");
    app.temp.link("Stuff/to-sub", "Sub");
    app.temp.link("Stuff/dangling", "gone");
    // A lone \xe9 byte is not valid UTF-8. The shown name gets U+FFFD in its place while the path
    // keeps the raw byte, so the file can still be found.
    app.temp.write(std::string("Stuff/caf\xe9"), "x");
    app.temp.write("Stuff/ \t", "x");
    app.temp.write("Stuff/\u200B\u200D", "x");

    const FolderListing listing = read(folder);
    ASSERT_EQ(listing.kind, Kind::entries);
    EXPECT_FALSE(listing.truncated);
    // Keyed by path because shown names can repeat: two entries here are both "Untitled".
    std::map<std::string, StackEntry> byPath;
    for (const StackEntry &entry : listing.entries) {
        byPath[entry.path] = entry;
    }
    // Eleven items are made directly in the folder, and only ".hidden" is left out.
    EXPECT_EQ(byPath.size(), 10u);
    EXPECT_FALSE(byPath.count(in(".hidden")));
    EXPECT_FALSE(byPath.count(in("Sub/inner.txt")));
    EXPECT_FALSE(byPath.count(in("Atlas.APP/Contents")));

    struct Expected {
        std::string name;
        std::string shown;
        // An application is not also reported as a folder, and a link is only an alias even when
        // it leads to one, as "to-sub" does.
        bool isFolder, isApplication, isAlias;
    };
    const std::vector<Expected> table{
        {"Sub", "Sub", true, false, false},
        {"Atlas.APP", "Atlas Shown", false, true, false},
        {"Bare.app", "Bare.app", false, true, false},
        {"note.txt", "note.txt", false, false, false},
        {"to-note", "to-note", false, false, true},
        {"to-sub", "to-sub", false, false, true},
        {"dangling", "dangling", false, false, true},
        {std::string("caf\xe9"), "caf\uFFFD", false, false, false},
        {" \t", "Untitled", false, false, false},
        {"\u200B\u200D", "Untitled", false, false, false},
    };
    for (const Expected &row : table) {
        const auto found = byPath.find(in(row.name));
        ASSERT_NE(found, byPath.end()) << row.shown;
        const StackEntry &entry = found->second;
        EXPECT_EQ(entry.name, row.shown);
        EXPECT_EQ(entry.isFolder, row.isFolder) << row.shown;
        EXPECT_EQ(entry.isApplication, row.isApplication) << row.shown;
        EXPECT_EQ(entry.isAlias, row.isAlias) << row.shown;
        EXPECT_TRUE(entry.dateModified.has_value()) << row.shown;
        EXPECT_FALSE(entry.dateAdded.has_value()) << row.shown;
    }
    // Holds full paths, and only links whose target does not exist; "to-note" and "to-sub" are
    // aliases but not broken.
    EXPECT_EQ(listing.broken, std::set<std::string>{in("dangling")});
    // Sorted by name, naturally.
    EXPECT_EQ(listing.entries.front().name, "Atlas Shown");
}

TEST_F(ListerReading, TheLimitCountsInReadOrderBeforeSorting) {
    for (int i = 0; i < 5; ++i) {
        app.temp.write("Stuff/" + std::to_string(i), "x");
    }
    app.temp.write("Stuff/.hidden", "x"); // never counted
    struct Case {
        std::size_t limit;
        std::size_t count;
        bool truncated;
    };
    // With five visible files, a limit of 5 is met exactly and nothing is cut off, 4 drops one,
    // and 0 gives an empty listing that is still marked truncated.
    for (const Case &row : {Case{5, 5, false}, Case{4, 4, true}, Case{0, 0, true}}) {
        const FolderListing listing = read(folder, row.limit);
        EXPECT_EQ(listing.entries.size(), row.count) << row.limit;
        EXPECT_EQ(listing.truncated, row.truncated) << row.limit;
    }
    // The first entries the file system gives, sorted among themselves.
    std::vector<std::string> firstTwo;
    // Walks the folder in the file system's own order and stops by returning false once two
    // visible names are found, which is the choice the lister should make with limit 2.
    ASSERT_TRUE(real->forEachEntry(folder,
                                   [&](const platform::DirEntry &entry) {
                                       if (entry.rawName.front() != '.') {
                                           firstTwo.push_back(in(entry.rawName));
                                       }
                                       return firstTwo.size() < 2;
                                   })
                    .ok());
    // The names are single digits, so plain byte order agrees with the lister's natural order.
    std::sort(firstTwo.begin(), firstTwo.end());
    const FolderListing two = read(folder, 2);
    ASSERT_EQ(two.entries.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{two.entries[0].path, two.entries[1].path}), firstTwo);
}

TEST_F(ListerReading, FailuresBecomeTheirListings) {
    app.temp.write("Stuff/file", "x");
    EXPECT_EQ(read(folder / "gone").kind, Kind::missing);
    struct Case {
        int code;
        FolderListing expected;
    };
    const std::vector<Case> cases{
        {EACCES, {.kind = Kind::denied}},
        {EPERM, {.kind = Kind::denied}},
        {ENOENT, {.kind = Kind::missing}},
        {EIO, {.kind = Kind::unreadable, .text = "Input/output error"}},
    };
    for (const Case &row : cases) {
        // Arms one failure for the next walk of this folder, so it has to be set again before each
        // read.
        files().failNext(platform::sim::FileOp::forEachEntry, folder.native(), row.code);
        // Compares the whole listing, so the denied and missing cases must also come without text;
        // only the unreadable one carries the system's message.
        EXPECT_EQ(read(folder), row.expected) << row.code;
    }
    // No injected fault here: walking a regular file fails by itself, and an error without a kind
    // of its own ends up as unreadable with its message.
    const FolderListing notAFolder = read(folder / "file");
    EXPECT_EQ(notAFolder.kind, Kind::unreadable);
    EXPECT_EQ(notAFolder.text, "Not a directory");
    // A cancelled read gives up.
    EXPECT_EQ(FolderLister::read({.url = folder}, [] { return true; }).kind, Kind::timedOut);
}

// Kinds only when asked for, from the module beside the tests loaded through the plug-in loader as
// the application loads it; without the module, none.
TEST_F(ListerReading, KindsAreReadOnlyWhenAskedForAndOnlyWithTheModule) {
    app.temp.write("Stuff/shot.png", "no picture inside: the name alone decides");
    app.temp.write("Stuff/notes.txt", "x");
    app.temp.folder("Stuff/Sub");
    app.temp.link("Stuff/to-notes", "notes.txt");
    // A pipe is neither document, folder nor link, so it is listed but has no kind even when the
    // module is loaded.
    ASSERT_EQ(mkfifo(in("pipe").c_str(), 0600), 0);
    const auto kindsOf = [this](bool wantsKind) {
        std::map<std::string, std::optional<std::string>> kinds;
        const FolderListing listing =
            FolderLister::read({.url = folder, .wantsKind = wantsKind}, [] { return false; });
        for (const StackEntry &entry : listing.entries) {
            // Copies the optional as it is, so "no kind" stays distinct from an empty text. The
            // shown names are unique here and can serve as keys.
            kinds[entry.name] = entry.kindDescription;
        }
        return kinds;
    };
    const std::map<std::string, std::optional<std::string>> none{{"Sub", std::nullopt},
                                                                 {"notes.txt", std::nullopt},
                                                                 {"pipe", std::nullopt},
                                                                 {"shot.png", std::nullopt},
                                                                 {"to-notes", std::nullopt}};

    platform::FileKinds::install(nullptr);
    platform::FileKinds::setLoader(&platform::FileKinds::loadBesideExecutable);
    // The simulated record's plug-in loader has no module there: as a process without it.
    EXPECT_EQ(kindsOf(true), none);

    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    // Set again only after the record has the Linux plug-in loader and processes, and before
    // current() asks for the module.
    platform::FileKinds::setLoader(&platform::FileKinds::loadBesideExecutable);
    const platform::FileKindEntryPoints *module = platform::FileKinds::current();
    ASSERT_NE(module, nullptr);
    // The expected texts come from the module itself, so the test checks which name and shape the
    // lister passes on, not the module's wording.
    const auto said = [module](std::string_view name, platform::FileShape shape) {
        return module->describe(name, shape);
    };
    const auto kinds = kindsOf(true);
    EXPECT_EQ(kinds, (std::map<std::string, std::optional<std::string>>{
                         {"Sub", said("Sub", platform::FileShape::folder)},
                         {"notes.txt", said("notes.txt", platform::FileShape::document)},
                         {"pipe", std::nullopt},
                         {"shot.png", said("shot.png", platform::FileShape::document)},
                         {"to-notes", said("to-notes", platform::FileShape::link)}}));
    // Guards the dereferences below, which would be undefined on an empty optional.
    ASSERT_TRUE(kinds.at("shot.png") && kinds.at("notes.txt") && kinds.at("Sub"));
    // Without these, a module that gave the same text for everything would pass the comparison
    // above.
    EXPECT_NE(*kinds.at("shot.png"), *kinds.at("notes.txt"));
    EXPECT_NE(*kinds.at("notes.txt"), *kinds.at("Sub"));
    // The module is still loaded at this point, so it is the request alone that leaves the kinds
    // out.
    EXPECT_EQ(kindsOf(false), none);
}

// Through a link: entries inside the target, the count under the path as asked.
TEST_F(ListerReading, AFolderThroughALinkListsItsTarget) {
    app.temp.write("Stuff/a", "x");
    const Path link = app.temp.link("Shortcut", folder.native());
    // Keeps its default reader, so this goes the whole way from list() through the scheduling to
    // the real folder, unlike the tests that call read() directly.
    FolderLister lister;
    std::vector<FolderListing> heard;
    lister.list({.url = link}, [&](const FolderListing &listing) { heard.push_back(listing); });
    app.time.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].entries.size(), 1u);
    // The path lies in the resolved folder, not under "Shortcut", whereas the count below is
    // looked up by the link's path, the one the caller knows.
    EXPECT_EQ(heard[0].entries[0].path, in("a"));
    EXPECT_EQ(lister.knownCounts().at(link.native()), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
