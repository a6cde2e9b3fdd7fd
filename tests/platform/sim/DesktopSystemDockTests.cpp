// The simulated system dock keeps its domain in a real property-list file under its home, so
// that every process over the same desktop sees what another wrote.
#include "platform/sim/DesktopSystemDock.h"

#include "foundation/PropertyList.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <variant>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

class DesktopSystemDockFile : public ::testing::Test {
  protected:
    // A live desktop of its own, as another process over the same home would have.
    std::shared_ptr<Desktop> liveDesktop() {
        return Desktop::live(DesktopWorld::standard(), time.mainLoop(), time.clock(), files);
    }
    std::string fileText() {
        const auto bytes = files->read(file, PropertyList::maxBytes);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    static bool hides(const std::optional<RawValue> &domain) {
        const RawValue *autohide = domain ? domain->find("autohide") : nullptr;
        return autohide != nullptr && autohide->boolean() == true;
    }

    VirtualTime time;
    TemporaryFolder temp;
    std::shared_ptr<Files> files = std::make_shared<LinuxFiles>();
    const Path home = temp / "simulated-desktop";
    const Path file = DesktopSystemDock::domainFile(home);
};

// The first write seeds the file from the world, as XML with mode 0600; it is read afresh at
// every question, and a later desktop over the same home starts with the dock showing it.
TEST_F(DesktopSystemDockFile, TheDomainIsAFileThatEveryDesktopOverTheHomeShares) {
    EXPECT_EQ(file, home / "Library/Preferences/com.apple.dock.plist");
    const auto first = liveDesktop();
    DesktopSystemDock dock(first, DesktopSystemDock::Home{home});
    EXPECT_EQ(dock.home(), home);
    // Reading leaves nothing behind.
    EXPECT_EQ(dock.domain(), first->world()->systemDock->preferences);
    EXPECT_FALSE(files->facts(file)->exists);

    ASSERT_TRUE(dock.setValue("autohide", RawValue(true)));
    ASSERT_EQ(fileText().rfind("<?xml", 0), 0u);
    EXPECT_EQ(files->facts(file)->mode & 0777, 0600u);
    ASSERT_TRUE(dock.setValue("autohide-delay", RawValue(1000.0)));
    ASSERT_TRUE(dock.setValue("autohide-delay", std::nullopt));
    const RawValue written = PropertyList::read(*files->read(file, PropertyList::maxBytes));
    EXPECT_TRUE(hides(written));
    EXPECT_EQ(written.find("autohide-delay"), nullptr);
    // Written, not shown until the dock restarts.
    EXPECT_FALSE(hides(first->world()->systemDock->shown()));

    // A launch after a crash: its world knows nothing of the hide, the file does.
    const auto second = liveDesktop();
    DesktopSystemDock again(second, DesktopSystemDock::Home{home});
    EXPECT_TRUE(hides(again.domain()));
    EXPECT_TRUE(hides(second->world()->systemDock->shown()));

    ASSERT_TRUE(dock.restart());
    time.runUntilIdle();
    EXPECT_TRUE(hides(first->world()->systemDock->shown()));
    // Another process gives the dock back; the first one reads that, and its restart shows it.
    ASSERT_TRUE(again.setValue("autohide", std::nullopt));
    EXPECT_FALSE(hides(dock.domain()));
    ASSERT_TRUE(dock.restart());
    time.runUntilIdle();
    EXPECT_FALSE(hides(first->world()->systemDock->shown()));
    EXPECT_GT(first->world()->systemDock->pid, 0);

    // A described world (the control command's) prefers the file where it holds a domain.
    DesktopWorld described = DesktopWorld::standard();
    ASSERT_TRUE(dock.setValue("orientation", RawValue("left")));
    DesktopSystemDock::preferDomainFile(described, *files, home);
    ASSERT_NE(described.systemDock->shown()->find("orientation"), nullptr);
    EXPECT_EQ(*described.systemDock->shown()->find("orientation")->string(), "left");
    DesktopWorld elsewhere = DesktopWorld::standard();
    DesktopSystemDock::preferDomainFile(elsewhere, *files, temp / "nobody");
    EXPECT_EQ(elsewhere.systemDock, DesktopWorld::standard().systemDock);
}

// Each way a write can fail refuses it and leaves the file as it was.
TEST_F(DesktopSystemDockFile, ARefusedWriteLeavesTheFileAsItWas) {
    struct Case {
        const char *what;
        std::function<std::any(Desktop &)> arrange;
        bool readable;
    };
    const Case cases[] = {
        {"the script refuses",
         [](Desktop &desktop) {
             desktop.script().add({.seam = "systemDock", .name = "setValue", .refuse = true});
             return std::any();
         },
         true},
        {"another process holds the lock",
         [this](Desktop &) {
             auto taken =
                 FileLock::tryExclusive(file.parent_path() / "com.apple.dock.plist.lock", 0600);
             EXPECT_TRUE(std::holds_alternative<FileLock>(taken));
             return std::any(std::make_shared<FileLock::Taken>(std::move(taken)));
         },
         true},
        {"the file holds no property list",
         [this](Desktop &) {
             const std::string junk = "not a property list";
             EXPECT_TRUE(
                 files
                     ->replace(file, std::span(reinterpret_cast<const std::uint8_t *>(junk.data()),
                                               junk.size()))
                     .ok());
             return std::any();
         },
         false},
    };
    for (const Case &row : cases) {
        const auto desktop = liveDesktop();
        DesktopSystemDock dock(desktop, DesktopSystemDock::Home{home});
        ASSERT_TRUE(dock.setValue("orientation", RawValue("left")));
        const std::any held = row.arrange(*desktop);
        const std::string before = fileText();
        EXPECT_FALSE(dock.setValue("autohide", RawValue(true))) << row.what;
        EXPECT_EQ(fileText(), before) << row.what;
        EXPECT_EQ(dock.domain().has_value(), row.readable) << row.what;
        EXPECT_FALSE(hides(dock.domain())) << row.what;
        ASSERT_TRUE(files->remove(file, false).ok());
    }
    // A desktop read from a source never writes.
    DesktopSystemDock read(Desktop::of(DesktopWorld::standard()), DesktopSystemDock::Home{home});
    EXPECT_FALSE(read.setValue("autohide", RawValue(true)));
    EXPECT_FALSE(hides(read.domain()));
    EXPECT_FALSE(files->facts(file)->exists);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
