// The in-process system helpers: the Trash, the built-in display's brightness and the retries of
// a menu item that is not enabled yet.
#include "helperkit/BuiltInBrightnessSource.h"
#include "helperkit/EnabledMenuItem.h"
#include "helperkit/Trash.h"

#include "platform/linux/LinuxTrash.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/SimulatedTrash.h"
#include "platform/system/PluginLoader.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Either sign is enough: the Boolean true under trash-full, or an entry in the files folder. A
// preference that is false, absent or of another type does not settle the answer, so the entries
// still decide. The preference function itself may be null.
TEST(HelperKitTrash, FullByTheMacOSDocksOwnPreferenceOrByItsEntries) {
    platform::TemporaryFolder temp;
    const Path home = temp.path() / "home/.local/share/Trash";
    platform::LinuxTrash trash(home);
    const auto preference = [](std::optional<RawValue> value) {
        return [value](std::string_view key) {
            return key == "trash-full" ? value : std::optional<RawValue>();
        };
    };
    EXPECT_FALSE(Trash::isFull(nullptr, trash)) << "no Trash folder yet";
    EXPECT_TRUE(Trash::isFull(preference(RawValue(true)), trash));
    EXPECT_FALSE(Trash::isFull(preference(RawValue(std::int64_t{1})), trash))
        << "only a Boolean counts";
    // Files alone, no subfolder: a folder's link count would still say empty.
    temp.write("home/.local/share/Trash/files/Letter.txt", "x");
    EXPECT_TRUE(Trash::isFull(preference(RawValue(false)), trash));
    EXPECT_TRUE(Trash::isFull(preference(std::nullopt), trash));
}

TEST(HelperKitTrash, OpensTheHomeTrashAndEmptiesItThroughTheService) {
    platform::TemporaryFolder temp;
    const auto desktop = platform::sim::Desktop::of(platform::sim::DesktopWorld::standard());
    platform::sim::DesktopWorkspace workspace(desktop);
    platform::sim::SimulatedTrash trash(desktop->log(), temp.path() / "home/.local/share/Trash");
    Trash::open(trash, workspace);
    const auto opened = desktop->log().calls("workspace");
    ASSERT_EQ(opened.size(), 1U);
    // Opening goes to the files subfolder, where the entries lie, and not to the Trash folder that
    // holds it.
    EXPECT_EQ(opened[0].arguments,
              std::vector<std::string>{
                  Url::fileURL((trash.homeTrash() / "files").native()).absoluteString()});

    const Path old = temp.write("home/.local/share/Trash/files/Old.txt", "x");
    EXPECT_EQ(Trash::empty(trash), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(old));
    // empty returns nullopt on success and an error otherwise, and the code of the failure comes
    // through unchanged.
    trash.failEmpty(EIO);
    const auto failed = Trash::empty(trash);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, EIO);
    EXPECT_FALSE(failed->text.empty());
}

// A library of the display services as the tests make it: the functions it has by name.
class FakeLibrary final : public platform::Plugin {
  public:
    explicit FakeLibrary(std::map<std::string, void *> symbols) : symbols_(std::move(symbols)) {}
    // A missing name gives nullptr, which is how the source can tell that a library lacks a
    // function.
    void *symbol(std::string_view name) override {
        const auto found = symbols_.find(std::string(name));
        return found == symbols_.end() ? nullptr : found->second;
    }

  private:
    std::map<std::string, void *> symbols_;
};

// Display 1 has a brightness; any other refuses.
int fakeGet(std::uint32_t display, float *brightness) {
    // The output stays unwritten on a refusal, so a caller must go by the status and not by the
    // float.
    if (display != 1) {
        return -1;
    }
    *brightness = 0.75f;
    return 0;
}
float lastSet = -1;
int fakeSet(std::uint32_t display, float brightness) {
    // Recorded before the display is checked, so a refused set leaves its value here as well.
    lastSet = brightness;
    return display == 1 ? 0 : -1;
}

// The sandbox is asked before the loader: that case offers both functions and still expects no
// load. A library with only the get function gives no brightness either, since the source works
// with both functions or not at all.
TEST(BuiltInBrightnessSource, LoadsOnceOutsideTheSandboxAndOnlyWithBothFunctions) {
    void *get = reinterpret_cast<void *>(&fakeGet);
    void *set = reinterpret_cast<void *>(&fakeSet);
    const struct {
        const char *name;
        bool sandboxed;
        std::optional<std::map<std::string, void *>> library;
        std::optional<float> brightness;
        bool sets;
        int loads;
    } cases[] = {
        {"sandboxed", true,
         std::map<std::string, void *>{{BuiltInBrightnessSource::getName, get},
                                       {BuiltInBrightnessSource::setName, set}},
         std::nullopt, false, 0},
        {"no library (Linux)", false, std::nullopt, std::nullopt, false, 1},
        {"no set function", false,
         std::map<std::string, void *>{{BuiltInBrightnessSource::getName, get}}, std::nullopt,
         false, 1},
        {"both functions", false,
         std::map<std::string, void *>{{BuiltInBrightnessSource::getName, get},
                                       {BuiltInBrightnessSource::setName, set}},
         0.75f, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        std::vector<Path> paths;
        const auto source = BuiltInBrightnessSource::displayServices(
            [&c] { return c.sandboxed; },
            [&](const Path &path) -> std::shared_ptr<platform::Plugin> {
                ++loads;
                paths.push_back(path);
                return c.library ? std::make_shared<FakeLibrary>(*c.library) : nullptr;
            });
        EXPECT_EQ(source.get(1), c.brightness);
        EXPECT_EQ(source.set(1, 0.5f), c.sets);
        EXPECT_EQ(source.get(2), std::nullopt) << "a status other than 0";
        EXPECT_FALSE(source.set(2, 0.5f));
        // Four calls went to the source, so a single load means that its outcome is kept, a failed
        // one included: without a library the loader is not tried again.
        EXPECT_EQ(loads, c.loads) << "tried at most once";
        for (const Path &path : paths) {
            EXPECT_EQ(path, Path(BuiltInBrightnessSource::libraryPath));
        }
    }
    EXPECT_EQ(lastSet, 0.5f);
}

// retries counts the looks after the first, with one wait before each: with 3 retries, an item
// that stays disabled is looked up 4 times with 3 waits. Finding nothing ends the search at once,
// whatever is left: in {0, -1, 1} the second look stops it and the enabled third is not reached.
TEST(EnabledMenuItem, RetriesADisabledItemAndGivesUpOnNothing) {
    const struct {
        const char *name;
        int retries;
        // What each lookup finds, in order: -1 nothing, 0 disabled, 1 enabled.
        std::vector<int> found;
        // The index of the lookup that produced the item, so returning one from an earlier look
        // would show. For {0, 0, 1} it is 2.
        std::optional<int> item;
        int lookups;
        int waits;
    } cases[] = {
        {"enabled at once", 3, {1}, 0, 1, 0},
        {"enabled at the third look", 3, {0, 0, 1}, 2, 3, 2},
        {"never enabled", 3, {0, 0, 0, 0, 0}, std::nullopt, 4, 3},
        {"nothing found", 3, {0, -1, 1}, std::nullopt, 2, 1},
        {"no retries", 0, {0, 1}, std::nullopt, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int lookups = 0;
        int waits = 0;
        const auto item = enabledMenuItem<int>(
            c.retries, [&waits] { ++waits; },
            [&]() -> std::optional<std::pair<int, bool>> {
                // at throws when the helper looks more often than the case lists, so a look past
                // the end fails the test.
                const int found = c.found.at(static_cast<std::size_t>(lookups));
                const int index = lookups++;
                if (found < 0) {
                    return std::nullopt;
                }
                return std::pair(index, found == 1);
            });
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(lookups, c.lookups);
        EXPECT_EQ(waits, c.waits);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
