/*
 * Runs the JSON-file store of defaults against a real temporary folder and checks both what its
 * accessors return and what is left on disk: names, mode and contents. Stores come from the
 * fixture, often several over the same file, so a change made through one can reach another only
 * by way of that file. Between calls the tests also rewrite, replace or remove the file behind a
 * store's back, once from a forked child, to show that a later read takes the change in. Files the
 * store refuses must stay byte for byte as they were.
 */
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "tests/platform/ForkedChild.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/time.h>

#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Stores made in a test body are destroyed before these members, so the files, clock and queues
// handed to them outlive them.
class LinuxUserDefaultsTest : public ::testing::Test {
  protected:
    // Two calls give two separate stores that meet in the file; the tests use this to play several
    // writers.
    LinuxUserDefaults make(std::string suite = {}) {
        return LinuxUserDefaults(files, clock, queues, folder.path() / "Moorlane",
                                 std::move(suite));
    }
    Path file(const char *name = "defaults.json") const { return folder / "Moorlane" / name; }
    // Rewrites the file in place (same inode), as an editor that saves in place does.
    void writeInPlace(std::string_view text, double modified) const {
        folder.write("Moorlane/defaults.json", text, 0600);
        // The casts drop fractions of a second, so two edits have to be given times at least a
        // whole second apart to differ.
        const timeval times[2] = {{static_cast<time_t>(modified), 0},
                                  {static_cast<time_t>(modified), 0}};
        // A failed ASSERT leaves this helper but not the test that called it, which would go on
        // with the wrong file time.
        ASSERT_EQ(::utimes(file().c_str(), times), 0);
    }

    TemporaryFolder folder;
    LinuxFiles files;
    LinuxClock clock;
    LinuxQueues queues;
};

TEST_F(LinuxUserDefaultsTest, ValuesGoToAPrivateJSONFileUnderALock) {
    LinuxUserDefaults defaults = make();
    EXPECT_FALSE(defaults.value("lastSystemDockEdge"));
    EXPECT_FALSE(std::filesystem::exists(file())); // a read never creates the file

    defaults.set("lastSystemDockEdge", "left");
    defaults.set("hideSystemDockConfirmed", true);
    defaults.set("lastEvaluatedDisplaySet", nlohmann::json::array({"A", "B"}));
    // The bytes 1, 2, 3 are stored as the base64 text AQID under "$data", which the parsed file is
    // compared with below.
    defaults.set("systemDockFileBookmark", UserDefaults::dataValue({1, 2, 3}));
    EXPECT_EQ(defaults.value("lastSystemDockEdge"), nlohmann::json("left"));
    EXPECT_EQ(UserDefaults::bytesOf(*defaults.value("systemDockFileBookmark")), (Bytes{1, 2, 3}));

    struct stat facts {};
    ASSERT_EQ(::stat(file().c_str(), &facts), 0);
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type that st_mode also holds.
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(file(LinuxUserDefaults::lockName)));
    const auto stored = nlohmann::json::parse(contentsOf(file()));
    EXPECT_EQ(stored["systemDockFileBookmark"], nlohmann::json::parse(R"({"$data":"AQID"})"));
    // Four keys were set, so four members prove that the store adds nothing of its own to the
    // file.
    EXPECT_EQ(stored.size(), 4u);

    defaults.remove("lastSystemDockEdge");
    // Setting null removes the key instead of storing a JSON null: with the remove before it, four
    // members become two.
    defaults.set("hideSystemDockConfirmed", nullptr);
    EXPECT_FALSE(defaults.value("lastSystemDockEdge"));
    EXPECT_EQ(nlohmann::json::parse(contentsOf(file())).size(), 2u);
    // A fresh reader sees the same.
    EXPECT_EQ(make().value("lastEvaluatedDisplaySet"), nlohmann::json::array({"A", "B"}));
}

// The reader has answered for the key before each outside change, so a store that trusted its
// first reading would fail here.
TEST_F(LinuxUserDefaultsTest, AReadTakesInWhatAnotherWriterChanged) {
    LinuxUserDefaults reader = make();
    reader.set("reviewActiveDays", "3");
    EXPECT_EQ(reader.value("reviewActiveDays"), nlohmann::json("3"));

    // Another writer's replacement.
    make().set("reviewActiveDays", "4");
    EXPECT_EQ(reader.value("reviewActiveDays"), nlohmann::json("4"));

    // An edit in place of the same size, told apart by its modification time.
    writeInPlace(R"({"reviewActiveDays": "5"})", 1'600'000'000);
    // The time given to this edit is earlier than that of the replacement before it, so any
    // different time has to count as a change, not just a later one.
    EXPECT_EQ(reader.value("reviewActiveDays"), nlohmann::json("5"));
    writeInPlace(R"({"reviewActiveDays": "6"})", 1'600'000'100);
    EXPECT_EQ(reader.value("reviewActiveDays"), nlohmann::json("6"));

    // Two writers that each read before the other wrote keep both keys.
    LinuxUserDefaults first = make();
    LinuxUserDefaults second = make();
    EXPECT_TRUE(first.value("reviewActiveDays"));
    EXPECT_TRUE(second.value("reviewActiveDays"));
    // Neither store has seen the other's key when it writes. The second must therefore add "b" to
    // what the file holds by then, since writing back what it read earlier would lose "a".
    first.set("a", 1);
    second.set("b", 2);
    EXPECT_EQ(reader.value("a"), nlohmann::json(1));
    EXPECT_EQ(reader.value("b"), nlohmann::json(2));

    std::filesystem::remove(file());
    // A missing file reads as empty, even to a reader that found the key a moment ago.
    EXPECT_FALSE(reader.value("a"));
}

TEST_F(LinuxUserDefaultsTest, AValueWrittenByAnotherProcessIsReadAfterItChanged) {
    LinuxUserDefaults reader = make();
    reader.set("lastLaunchedVersion", "1.0");
    EXPECT_EQ(reader.value("lastLaunchedVersion"), nlohmann::json("1.0"));
    // The child builds its own services instead of using the fixture's, and reports through its
    // exit status: 0 if it reads back what it wrote, 1 otherwise.
    const pid_t child = inChild([&] {
        LinuxFiles childFiles;
        LinuxClock childClock;
        LinuxQueues childQueues;
        LinuxUserDefaults writer(childFiles, childClock, childQueues, folder / "Moorlane");
        writer.set("lastLaunchedVersion", "2.0");
        return writer.value("lastLaunchedVersion") == nlohmann::json("2.0") ? 0 : 1;
    });
    int status = 0;
    // Waiting first makes sure the child's write is finished before the reader looks again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reader.value("lastLaunchedVersion"), nlohmann::json("2.0"));
}

TEST_F(LinuxUserDefaultsTest, AFileThatIsRefusedReadsAsEmptyAndIsNeverReplaced) {
    std::string deep;
    for (std::size_t i = 0; i < LinuxUserDefaults::maxDepth + 1; ++i) {
        deep += "[";
    }
    // This is well-formed JSON, so its nesting alone can be the reason to refuse it: maxDepth + 1
    // arrays inside an object.
    deep = R"({"a": )" + deep + std::string(LinuxUserDefaults::maxDepth + 1, ']') + "}";
    // The string value by itself is maxFileBytes long, and the nine characters around it take the
    // file over the limit.
    std::string large = R"({"a": ")" + std::string(LinuxUserDefaults::maxFileBytes, 'x') + "\"}";
    // In order: no JSON at all, two JSON values that are not objects, an empty file, one nested
    // too deeply and one too large.
    const std::string refused[] = {"not json", "[1, 2]", R"("text")", "", deep, large};
    for (const std::string &text : refused) {
        folder.write("Moorlane/defaults.json", text, 0600);
        LinuxUserDefaults defaults = make();
        EXPECT_FALSE(defaults.value("a")) << text.substr(0, 40);
        // Both changes must be dropped without a trace: "b" does not read back from the same
        // store, and the file keeps its text.
        defaults.set("b", true);
        defaults.remove("a");
        EXPECT_FALSE(defaults.value("b")) << text.substr(0, 40);
        EXPECT_EQ(contentsOf(file()), text) << text.substr(0, 40);
    }
    // Mended, it is used again.
    folder.write("Moorlane/defaults.json", R"({"a": 1})", 0600);
    LinuxUserDefaults defaults = make();
    EXPECT_EQ(defaults.value("a"), nlohmann::json(1));
}

TEST_F(LinuxUserDefaultsTest, ASuiteIsItsOwnFileAndExistsOnlyWithIt) {
    LinuxUserDefaults defaults = make();
    const char *name = "com.halvardsen.Moorlane.sandboxtest";
    EXPECT_EQ(defaults.suiteIfExists(name), nullptr);
    folder.write("Moorlane/defaults.com.halvardsen.Moorlane.sandboxtest.json",
                 R"({"MoorlaneOpenAtLogin": true})", 0600);
    // The suite is found once its file exists, under the name defaults.<suite>.json beside the
    // standard one.
    const auto suite = defaults.suiteIfExists(name);
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->value("MoorlaneOpenAtLogin"), nlohmann::json(true));
    // A suite's values do not show through in the store it was opened from.
    EXPECT_FALSE(defaults.value("MoorlaneOpenAtLogin"));
    suite->set("other", "x");
    EXPECT_EQ(nlohmann::json::parse(
                  contentsOf(file("defaults.com.halvardsen.Moorlane.sandboxtest.json")))["other"],
              "x");
    // The slash would lead out of the folder, so such a name gives no suite, although
    // defaults.json itself may exist.
    EXPECT_EQ(defaults.suiteIfExists("../defaults"), nullptr);
    EXPECT_EQ(LinuxUserDefaults::fileName(""), "defaults.json");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
