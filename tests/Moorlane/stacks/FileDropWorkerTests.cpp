// The file drop worker on real folders: clashes, links, special files, names that are no single
// item, items changed since the drag, and EXDEV, EACCES and ENOSPC made inside the real calls;
// the completion on the main thread; the drag snapshot and its cache.
#include "Moorlane/stacks/FileDropWorker.h"

#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Action = FileDropPlanner::Action;
using Job = FileDropWorker::Job;
using Outcome = FileDropWorker::Outcome;
using platform::sim::FileOp;
using platform::sim::SystemCall;

std::string contentsOf(const Path &file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DropWork : public ::testing::Test {
  protected:
    void SetUp() override {
        from = app.temp.folder("From");
        into = app.temp.folder("Into");
    }
    Path file(const std::string &name, const std::string &text = "x") {
        return app.temp.write("From/" + name, text);
    }
    Outcome run(const std::vector<Job> &jobs) {
        return FileDropWorker::run(jobs, into, std::nullopt, files);
    }
    std::optional<platform::FileIdentity> identityOf(const Path &path) {
        const auto facts = files.facts(path, false);
        return facts && facts->exists ? std::optional(facts->identity) : std::nullopt;
    }

    SimulatedApplication app;
    platform::sim::FaultyFiles files; // over its own real files
    Path from;
    Path into;
};

TEST_F(DropWork, ATakenNameIsAClashAndNothingIsReplaced) {
    app.temp.write("Into/a", "kept");
    app.temp.write("Into/   ", "kept");
    const Outcome outcome = run({{file("a", "new"), Action::move},
                                 {file("b"), Action::move},
                                 {file("   "), Action::copy},
                                 {file("c"), Action::none}});
    EXPECT_EQ(outcome,
              (Outcome{.moved = 1, .movedCollisions = {"a"}, .copiedCollisions = {"Untitled"}}));
    EXPECT_EQ(contentsOf(into / "a"), "kept");
    EXPECT_EQ(contentsOf(from / "a"), "new");
    EXPECT_TRUE(std::filesystem::exists(into / "b"));
    EXPECT_FALSE(std::filesystem::exists(from / "b"));
    EXPECT_TRUE(std::filesystem::exists(from / "c")); // no action, no trace
    EXPECT_FALSE(std::filesystem::exists(into / "c"));
}

TEST_F(DropWork, CopiesKeepLinksAsLinksFoldersWholeAndRefuseAPipe) {
    file("target", "t");
    app.temp.link("From/link", "target");
    app.temp.write("From/Folder/inner/deep.txt", "d");
    const Path pipe = from / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Outcome outcome =
        run({{from / "link", Action::copy}, {from / "Folder", Action::copy}, {pipe, Action::copy}});
    EXPECT_EQ(outcome.copied, 2);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(into / "link"));
    EXPECT_EQ(std::filesystem::read_symlink(into / "link"), "target");
    EXPECT_EQ(contentsOf(into / "Folder/inner/deep.txt"), "d");
    EXPECT_FALSE(std::filesystem::exists(into / "pipe"));
    EXPECT_TRUE(std::filesystem::exists(from / "Folder")); // a copy leaves the original
}

// Failures made inside the real calls: a move across file systems copies and removes, a refused
// copy is denied with the system's words, a full disk leaves nothing under the name.
TEST_F(DropWork, ErrorsFromTheSystemLandWhereTheyBelong) {
    const Path across = file("across", "moved");
    files.failNext(SystemCall::rename, "*/From/across", EXDEV);
    const Path refused = file("refused");
    files.failNext(FileOp::copyNoReplace, "*/From/refused", EACCES);
    const Path full = file("full", std::string(4096, 'x'));
    files.failAlways(SystemCall::write, "*/Into/.full.*", ENOSPC);
    const Path readOnly = file("read-only");
    files.failNext(FileOp::moveNoReplace, "*/From/read-only", EROFS);

    const Outcome outcome = run({{across, Action::move},
                                 {refused, Action::copy},
                                 {full, Action::copy},
                                 {readOnly, Action::move}});
    EXPECT_EQ(outcome.moved, 1);
    EXPECT_EQ(contentsOf(into / "across"), "moved");
    EXPECT_FALSE(std::filesystem::exists(across));
    EXPECT_EQ(outcome.denied, std::vector<std::string>{"refused"});
    EXPECT_EQ(outcome.deniedReasons, std::vector<std::string>{"Permission denied"});
    EXPECT_EQ(outcome.failures,
              (std::vector<std::string>{"No space left on device", "Read-only file system"}));
    EXPECT_FALSE(std::filesystem::exists(into / "full"));
    for (const auto &entry : std::filesystem::directory_iterator(into)) {
        EXPECT_EQ(entry.path().filename().native().find(".full"), std::string::npos);
    }
}

// What the drag saw must still be there: another file under the name, a vanished one, a name
// that is no single item, or another folder than the planned one refuse the item.
TEST_F(DropWork, ItemsChangedSinceTheDragOrNamingNoItemAreRefused) {
    const Path replaced = file("replaced");
    const auto dragged = identityOf(replaced);
    // Made while the first still exists, so that it cannot take the same inode.
    std::filesystem::rename(file("another", "another file"), replaced);
    const Path gone = file("gone");
    const auto goneIdentity = identityOf(gone);
    std::filesystem::remove(gone);

    const Outcome outcome = run({{replaced, Action::move, dragged},
                                 {gone, Action::move, goneIdentity},
                                 {Path("/"), Action::copy},
                                 {Path(""), Action::copy},
                                 {Path("/srv/.."), Action::move}});
    EXPECT_EQ(outcome.failures, (std::vector<std::string>{
                                    "Stale file handle", "No such file or directory",
                                    "Invalid argument", "Invalid argument", "Invalid argument"}));
    EXPECT_EQ(outcome.moved, 0);
    EXPECT_TRUE(std::filesystem::exists(replaced));

    // A move meant for another folder than the one the path names now touches nothing.
    const Path other = app.temp.folder("Other");
    const Path item = file("item");
    const Outcome misplaced =
        FileDropWorker::run({{item, Action::move}}, into, identityOf(other), files);
    EXPECT_EQ(misplaced.moved, 0);
    EXPECT_EQ(misplaced.failures.size() + misplaced.denied.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(item));
}

TEST_F(DropWork, TheCompletionComesOnTheMainThreadAfterTheQueue) {
    const Path item = file("item");
    std::vector<Outcome> heard;
    FileDropWorker::perform({{item, Action::move}}, into, identityOf(into),
                            [&](const Outcome &outcome) { heard.push_back(outcome); });
    EXPECT_TRUE(heard.empty());
    app.time.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].moved, 1);
    EXPECT_TRUE(std::filesystem::exists(into / "item"));
}

TEST_F(DropWork, TheSnapshotIsReadOncePerDragAndKnowsApplications) {
    platform::sim::SimulatedPasteboard board(app.desktop->log(), 400);
    const std::vector<Path> paths{file("a"), file("b")};
    const auto first = DragSnapshot::current(&board, paths);
    EXPECT_EQ(DragSnapshot::current(&board, paths), first);
    EXPECT_NE(DragSnapshot::current(nullptr, paths), first);
    EXPECT_EQ(DragSnapshot::current(&board, paths), first); // left in place
    const auto fewer = DragSnapshot::current(&board, {paths[0]});
    EXPECT_NE(fewer, first);
    EXPECT_EQ(DragSnapshot::current(&board, {paths[0]}), fewer);
    board.clear();
    EXPECT_NE(DragSnapshot::current(&board, {paths[0]}), fewer);

    ASSERT_EQ(first->sources().size(), 2u);
    const DragSnapshot::Source &a = first->sources()[0];
    EXPECT_EQ(a.identity, identityOf(paths[0]));
    EXPECT_EQ(a.parentIdentity, identityOf(from));
    EXPECT_FALSE(first->containsApplication());
    EXPECT_EQ(first->destination(into).identity, identityOf(into));
    EXPECT_EQ(&first->destination(into), &first->destination(into));

    app.temp.folder("Apps/Atlas.app/Contents");
    const Path link = app.temp.link("From/atlas", (app.temp.path() / "Apps/Atlas.app").native());
    EXPECT_TRUE(DragSnapshot(std::vector<Path>{paths[0], link}).containsApplication());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
