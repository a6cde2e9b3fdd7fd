/*
 * Checks how the drop of a file or folder is planned as a move, a copy or nothing. The planner
 * gets a drop, with its paths, modifier keys, allowed operations and volume flags, and file facts
 * that turn a path into an identity. The earlier tests use a fixed in-memory disk, so path rules
 * and key rules can be varied apart. The later ones use a real folder tree with links, where the
 * text of a path and the place it names can differ.
 */
#include "core/stacks/FileDropPlanner.h"

#include "foundation/Url.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Planner = FileDropPlanner;
using Action = Planner::Action;
using Allowed = Planner::Allowed;
using Modifiers = Planner::Modifiers;

const Allowed everything{Allowed::copy, Allowed::link, Allowed::generic, Allowed::move};

// A disk of known folders and files without links: a path names what its standardised form
// names, and a file has no "..".
Planner::FileFacts fakeDisk(std::map<std::string, bool> isFolder) {
    Planner::FileFacts facts;
    facts.identity = [isFolder = std::move(isFolder)](
                         const std::string &path) -> std::optional<Planner::FileIdentity> {
        std::string walked;
        std::uint64_t inode = 0;
        // Visits each prefix of the raw path, so ".." is taken only after the folder before it has
        // been found. /data/docs/../projects looks up /data, /data/docs, /data and /data/projects
        // in turn, while /data/missing/.. fails at its second step although its standardised form
        // exists.
        for (std::size_t at = 0; at != std::string::npos;) {
            const std::size_t next = path.find('/', at + 1);
            const std::string prefix = standardizedPath(path.substr(0, next), "/");
            const auto found = isFolder.find(prefix);
            // A file may only be the last part: /data/docs/report.pdf/.. gives no identity,
            // because more of the path follows the file.
            if (found == isFolder.end() || (next != std::string::npos && !found->second)) {
                return std::nullopt;
            }
            // The position in the sorted map serves as the inode, so in the disk below / is 1,
            // /data is 2 and /data/docs is 3. Each step overwrites it and the last one counts,
            // which gives different spellings of one folder the same identity.
            inode = static_cast<std::uint64_t>(std::distance(isFolder.begin(), found)) + 1;
            at = next;
        }
        return Planner::FileIdentity{1, inode};
    };
    return facts;
}

// /data/projects-old begins with the text of /data/projects without lying inside it, which catches
// a containment test that compares bare strings.
const Planner::FileFacts disk = fakeDisk({
    {"/", true},
    {"/data", true},
    {"/data/docs", true},
    {"/data/docs/report.pdf", false},
    {"/data/projects", true},
    {"/data/projects/archive", true},
    {"/data/projects-old", true},
    {"/other", true},
});

Planner::Drop plain(std::string source, std::string destination) {
    // With no keys held, one volume and everything allowed, this baseline plans a move between
    // valid places, so a changed field shows its effect alone.
    return {.source = std::move(source),
            .destination = std::move(destination),
            .sameVolume = true,
            .allowed = everything};
}

TEST(FileDropPlanner, FlagSetsHoldThePlatformBits) {
    // The numbers pin the bits: copy, move and generic make 21, link adds 2 for 23, and 6 is link
    // with generic, so masking copy and move with 6 leaves nothing. contains() wants all the given
    // flags, containsAny() just one of them.
    EXPECT_EQ(everything.rawValue, 23u);
    EXPECT_EQ((Modifiers{Modifiers::option, Modifiers::command, Modifiers::control}).rawValue, 7u);
    const Allowed some{Allowed::copy, Allowed::move};
    EXPECT_TRUE(some.contains(Allowed::move));
    EXPECT_FALSE(some.contains({Allowed::move, Allowed::link}));
    EXPECT_TRUE(some.containsAny({Allowed::move, Allowed::link}));
    EXPECT_EQ(some & Allowed(6), Allowed{});
    EXPECT_TRUE((some & Allowed(6)).isEmpty());
    EXPECT_EQ(some | Allowed::generic, Allowed(21));
}

TEST(FileDropPlanner, PathsAndFlagsThatRefuse) {
    auto with = [](Planner::Drop drop, auto change) {
        change(drop);
        return drop;
    };
    // Keys and allowed operations would permit a move in each case, so a refusal comes from the
    // paths or the changed flag. A folder may not go into itself, below itself or into the folder
    // that already holds it, however the paths are spelled. A folder further up is accepted, as
    // with /data/projects/archive into /data.
    const struct {
        const char *what;
        Planner::Drop drop;
        Action expected;
    } cases[] = {
        {"a plain move", plain("/data/docs/report.pdf", "/other"), Action::move},
        {"an application",
         with(plain("/data/docs/report.pdf", "/other"), [](auto &d) { d.isApplication = true; }),
         Action::none},
        {"a read-only destination",
         with(plain("/data/docs/report.pdf", "/other"),
              [](auto &d) { d.destinationReadOnly = true; }),
         Action::none},
        {"already there by identity",
         with(plain("/data/docs/report.pdf", "/other"), [](auto &d) { d.alreadyThere = true; }),
         Action::none},
        {"onto its own folder", plain("/data/docs/report.pdf", "/data/docs"), Action::none},
        {"onto itself", plain("/data/projects", "/data/projects"), Action::none},
        {"into its own subfolder", plain("/data/projects", "/data/projects/archive"), Action::none},
        {"beside a name it prefixes", plain("/data/projects", "/data/projects-old"), Action::move},
        {"into its subfolder, trailing slash", plain("/data/projects/", "/data/projects/archive"),
         Action::none},
        {"into its subfolder, with '.'", plain("/data/./projects", "/data/projects/archive"),
         Action::none},
        {"into its subfolder, with '..'", plain("/data/docs/../projects", "/data/projects/archive"),
         Action::none},
        {"into its subfolder, destination spelled round",
         plain("/data/projects", "/data/docs/../projects/./archive/"), Action::none},
        {"into its parent, spelled round", plain("/data/projects/archive", "/data/docs/../"),
         Action::move},
        {"a source that is not there", plain("/data/missing", "/other"), Action::none},
        {"a destination that is not there", plain("/data/docs/report.pdf", "/missing"),
         Action::none},
        {"a destination that is a file", plain("/data/projects", "/data/docs/report.pdf"),
         Action::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Planner::action(c.drop, disk), c.expected);
    }
}

TEST(FileDropPlanner, ModifiersVolumesAndAllowedOperations) {
    const Modifiers none;
    const Modifiers option = Modifiers::option;
    const Modifiers command = Modifiers::command;
    const Modifiers control = Modifiers::control;
    const Modifiers optionCommand{Modifiers::option, Modifiers::command};
    const Allowed copy = Allowed::copy;
    const Allowed generic = Allowed::generic;
    const Allowed move = Allowed::move;
    // Option asks for a copy and needs copy or generic. Command asks for a move, across volumes
    // too, and needs move or generic and a writable source. With no key, a writable source on the
    // same volume is moved and others are copied; if that operation is not allowed the answer is
    // none, without falling back to the other. Control, or option with command, gives none even
    // when everything is allowed.
    const struct {
        Modifiers modifiers;
        Allowed allowed;
        bool sameVolume;
        bool sourceReadOnly;
        Action expected;
    } cases[] = {
        {option, generic, true, false, Action::copy},
        {option, copy, true, true, Action::copy},
        {option, move, true, false, Action::none},
        {optionCommand, everything, true, false, Action::none},
        {control, everything, true, false, Action::none},
        {Modifiers{Modifiers::option, Modifiers::control}, everything, true, false, Action::none},
        {command, everything, true, true, Action::none},
        {command, move, false, false, Action::move},
        {command, generic, true, false, Action::move},
        {command, copy, true, false, Action::none},
        {none, everything, false, false, Action::copy},
        {none, everything, true, false, Action::move},
        {none, everything, true, true, Action::copy},
        {none, copy, true, false, Action::none},
        {none, move, false, false, Action::none},
        {none, generic, false, true, Action::copy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "modifiers " << c.modifiers.rawValue << " allowed " << c.allowed.rawValue
                     << " same volume " << c.sameVolume << " read-only " << c.sourceReadOnly);
        auto drop = plain("/data/docs/report.pdf", "/other");
        drop.modifiers = c.modifiers;
        drop.allowed = c.allowed;
        drop.sameVolume = c.sameVolume;
        drop.sourceReadOnly = c.sourceReadOnly;
        EXPECT_EQ(Planner::action(drop, disk), c.expected);
    }
}

TEST(FileDropPlanner, LinkAloneIsNeverEnough) {
    // Five key sets and two volume settings give ten drops. Link covers neither a copy nor a move,
    // so no key can make it sufficient.
    const Modifiers sets[] = {{},
                              Modifiers::option,
                              Modifiers::command,
                              Modifiers::control,
                              Modifiers{Modifiers::option, Modifiers::command, Modifiers::control}};
    for (const Modifiers &modifiers : sets) {
        for (const bool sameVolume : {false, true}) {
            auto drop = plain("/data/docs/report.pdf", "/other");
            drop.allowed = Allowed::link;
            drop.modifiers = modifiers;
            drop.sameVolume = sameVolume;
            EXPECT_EQ(Planner::action(drop, disk), Action::none);
        }
    }
}

// A real folder tree, with a link to the dragged folder and a link inside it that leads out,
// examined through the live platform.
class FileDropPlannerOnDisk : public ::testing::Test {
  protected:
    std::unique_ptr<platform::Platform> live = platform::makeLinuxPlatform();
    // Declared after live, which it refers to, so it is destroyed first and the platform outlives
    // its installation.
    platform::ScopedPlatform installed{*live};

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "drops-XXXXXX").string();
        // mkdtemp writes the chosen name into pattern itself, so root is taken from it afterwards.
        // On failure the assertion leaves SetUp before any folder is created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "projects" / "archive" / "deep");
        std::filesystem::create_directories(root / "elsewhere");
        std::filesystem::create_directory_symlink(root / "projects", root / "shortcut");
        std::filesystem::create_directory_symlink(root / "elsewhere",
                                                  root / "projects" / "archive" / "out");
    }
    // remove_all deletes links without following them, so the links in the tree lead it nowhere
    // else.
    void TearDown() override { std::filesystem::remove_all(root); }

    // Joining does not normalise: ".", ".." and trailing slashes reach the planner as written,
    // which the spelling cases rely on.
    std::string at(const std::string &relative) const { return (root / relative).string(); }

    std::filesystem::path root;
};

TEST_F(FileDropPlannerOnDisk, AFolderIsNeverPlannedIntoItself) {
    const auto files = Planner::FileFacts::system();
    // Eight names for the one folder projects; with six destinations and two key sets they make 96
    // drops.
    const std::string sources[] = {
        at("projects"),
        at("projects/"),
        at("./projects"),
        at("projects/."),
        at("elsewhere/../projects"),
        at("shortcut"),
        at("shortcut/"),
        at("projects/archive/.."),
    };
    // Each one resolves to projects or a folder below it. Shortened as text, the last would become
    // projects/archive/projects/archive, which does not exist, so links have to be followed before
    // ".." is applied.
    const std::string destinations[] = {
        at("projects"),
        at("projects/archive"),
        at("projects/archive/deep/"),
        at("shortcut/archive"),
        at("elsewhere/../projects/archive/./deep"),
        // Through the link "out" to the temporary folder, then back down into the source.
        at("projects/archive/out/../projects/archive"),
    };
    for (const auto &source : sources) {
        for (const auto &destination : destinations) {
            SCOPED_TRACE(source + " into " + destination);
            // Option asks for a copy, which must be refused here just as a move is.
            for (const Modifiers &modifiers : {Modifiers{}, Modifiers::option}) {
                auto drop = plain(source, destination);
                drop.modifiers = modifiers;
                EXPECT_EQ(Planner::action(drop, files), Action::none);
            }
        }
    }
}

TEST_F(FileDropPlannerOnDisk, FoldersOutsideTheSourceStillTakeIt) {
    const auto files = Planner::FileFacts::system();
    // "out" is a link inside the source that leads to a folder outside it.
    const std::string destinations[] = {at("elsewhere"), at("elsewhere/"),
                                        at("projects/archive/out")};
    for (const auto &destination : destinations) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(Planner::action(plain(at("shortcut"), destination), files), Action::move);
    }
    // The folder holding deep is archive, not projects, so this is a real move upwards and not a
    // drop onto its own folder.
    EXPECT_EQ(Planner::action(plain(at("projects/archive/deep"), at("projects")), files),
              Action::move);
    // C file calls stop at the first NUL and would see the existing folder projects, so the path
    // has to be refused before it is cut short that way.
    auto withNul = plain(at("projects"), at("elsewhere"));
    withNul.source.push_back('\0');
    EXPECT_EQ(Planner::action(withNul, files), Action::none);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
