// Opening at login: only the release build may register (a table over its Info), every other
// build is refused in the fixed sentence without touching the service and reads as off; the
// release build registers and removes its autostart entry through the real service, and a
// failing service's words are passed up.
#include "Moorlane/support/LoginItem.h"

#include "platform/linux/LinuxLoginItemService.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/SimulatedSystemServices.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;

// Registration needs the exact identifier, the exact channel text "live" and a build that is not a
// development build. Each row after the first breaks one of these conditions or the shape of the
// Info.
TEST(LoginItem, OnlyTheReleaseIdentityMayRegister) {
    const json release = {{"CFBundleIdentifier", "com.halvardsen.Moorlane"},
                          {"MoorlaneChannel", "live"}};
    struct Case {
        const char *name;
        json info;
        bool development;
        bool may;
    };
    // The second row uses the full release Info with the development flag set, so matching Info
    // alone is not enough. The array row wraps that same valid object and is still refused,
    // because the Info itself must be an object.
    const Case cases[] = {
        {"release", release, false, true},
        {"development build", release, true, false},
        {"empty", json::object(), false, false},
        {"not an object", json::array({release}), false, false},
        {"channel missing", {{"CFBundleIdentifier", "com.halvardsen.Moorlane"}}, false, false},
        {"channel not text",
         {{"CFBundleIdentifier", "com.halvardsen.Moorlane"}, {"MoorlaneChannel", true}},
         false,
         false},
        {"channel in another case",
         {{"CFBundleIdentifier", "com.halvardsen.Moorlane"}, {"MoorlaneChannel", "Live"}},
         false,
         false},
        {"development channel",
         {{"CFBundleIdentifier", "com.halvardsen.Moorlane"}, {"MoorlaneChannel", "development"}},
         false,
         false},
        {"another identifier",
         {{"CFBundleIdentifier", "com.halvardsen.Moorlane.tests"}, {"MoorlaneChannel", "live"}},
         false,
         false},
        {"identifier missing", {{"MoorlaneChannel", "live"}}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoginItem::canRegister(c.info, c.development), c.may) << c.name;
    }
}

class LoginItemTest : public ::testing::Test {
  protected:
    // The service is the real Linux one, but it writes to an autostart folder inside the temporary
    // home. The bundle gets the release identity here, so each test starts as a build that may
    // register and changes the channel if it needs another.
    LoginItemTest() {
        app.record->loginItems = std::make_unique<platform::LinuxLoginItemService>(
            *app.record->files, autostart(), "/opt/Moorlane.app/Contents/MacOS/moorlane");
        bundle().setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
        bundle().setInfo("MoorlaneChannel", "live");
    }
    // The cast is unchecked and holds only while the record's bundle is a SimulatedAppBundle.
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    Path autostart() const { return app.temp.path() / "home/.config/autostart"; }
    // Looks at the disk itself, so the tests don't depend on the service's own answer.
    bool entryExists() const { return std::filesystem::exists(autostart() / "moorlane.desktop"); }

    SimulatedApplication app;
};

TEST_F(LoginItemTest, TheReleaseBuildRegistersAndRemovesItsEntry) {
    EXPECT_FALSE(LoginItem::isEnabled());
    // The result is the error text, so an empty optional means success.
    EXPECT_EQ(LoginItem::setEnabled(true), std::nullopt);
    EXPECT_TRUE(entryExists());
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_EQ(LoginItem::setEnabled(false), std::nullopt);
    EXPECT_FALSE(entryExists());
    EXPECT_FALSE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, AnyOtherBuildIsRefusedInTheFixedSentenceAndReadsOff) {
    // Registers as the release build first and changes the channel afterwards. That leaves an
    // entry in place which the present build neither reports nor may remove.
    ASSERT_EQ(LoginItem::setEnabled(true), std::nullopt);
    bundle().setInfo("MoorlaneChannel", "development");
    // Still registered with the system, yet not this build's to report.
    EXPECT_TRUE(entryExists());
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_EQ(LoginItem::setEnabled(false),
              std::string("Nur Moorlane Live kann als Anmeldeobjekt eingerichtet werden."));
    EXPECT_TRUE(entryExists()); // the service was not called
    // Removed by hand so that the next refusal can show the other direction: switching on creates
    // no entry either.
    std::filesystem::remove(autostart() / "moorlane.desktop");
    EXPECT_EQ(LoginItem::setEnabled(true),
              std::string("Nur Moorlane Live kann als Anmeldeobjekt eingerichtet werden."));
    EXPECT_FALSE(entryExists());
}

// Fails each change with a system error. It does not override openSystemSettings, so the base
// class answers that call.
class RefusingLoginItems final : public platform::LoginItemService {
  public:
    bool isEnabled() const override { return false; }
    Result<void> setEnabled(bool) override {
        return SystemError{EACCES, "The operation couldn’t be completed."};
    }
};

TEST_F(LoginItemTest, AServiceThatFailsIsQuotedAndLoginItemsAreShown) {
    // The build still has the release identity, so the call gets past the identity check and the
    // text returned is the service's message, not the fixed sentence.
    app.record->loginItems = std::make_unique<RefusingLoginItems>();
    EXPECT_EQ(LoginItem::setEnabled(false), std::string("The operation couldn’t be completed."));
    EXPECT_FALSE(LoginItem::openSystemSettings()); // this service shows nothing

    // This service records its calls in the desktop's log, from which the request to show the
    // settings is read back.
    app.record->loginItems =
        std::make_unique<platform::sim::SimulatedLoginItems>(app.desktop->log());
    EXPECT_TRUE(LoginItem::openSystemSettings());
    const auto calls = app.desktop->log().calls("loginItems");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "openSystemSettings");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
