// Other applications' Accessibility on the simulated desktop: trust, menu trees and windows,
// scripted latency against the messaging time-out, failures, quits and the call log.
#include "platform/sim/SimulatedAXClient.h"

#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// Members are built in the order written, and each later one needs those before it: the desktop
// takes its loop and clock from time, and ax takes both. Process 42 runs at the start of each
// test, but Accessibility is not yet trusted, so a test that wants answers calls trust() first.
struct AXFixture : ::testing::Test {
    VirtualTime time;
    std::shared_ptr<Desktop> desktop =
        Desktop::live(DesktopWorld::standard(), time.mainLoop(), time.clock());
    SimulatedAXClient ax{desktop, time.queues()};

    void SetUp() override { desktop->launch({.pid = 42, .bundleID = "org.example.atlas"}); }
    // The grant is scripted before the prompting call that meets it, and the loop then runs so
    // that it takes effect; the last call only asks, without a prompt. A failed ASSERT here
    // returns from this helper alone, so the test body would still go on.
    void trust() {
        desktop->script().add(
            {.seam = "permissions", .name = "promptAccessibility", .result = "granted"});
        DesktopPermissions permissions(desktop);
        permissions.accessibilityTrusted(true);
        time.runUntilIdle();
        ASSERT_TRUE(permissions.accessibilityTrusted(false));
    }
    // A failed read is recorded as a test failure and yields a default AXValue, so the caller's
    // std::get may then throw std::bad_variant_access if it asks for another kind.
    AXValue value(const AXElement &element, std::string_view name) {
        auto read = ax.copyAttribute(element, name);
        EXPECT_TRUE(std::holds_alternative<AXValue>(read)) << name;
        return std::holds_alternative<AXValue>(read) ? std::get<AXValue>(read) : AXValue{};
    }
    // A read that gives a value counts as success, so a test expecting an error fails plainly.
    // Each call makes exactly one copyAttribute, which matters where rules count calls.
    AXError error(const AXElement &element, std::string_view name) {
        auto read = ax.copyAttribute(element, name);
        return std::holds_alternative<AXError>(read) ? std::get<AXError>(read) : AXError::success;
    }
};

TEST_F(AXFixture, UntrustedEveryCallIsDisabledAndLogged) {
    ax.setWindows(42, {{"Report"}});
    const AXElement app = ax.application(42);
    EXPECT_EQ(error(app, "AXWindows"), AXError::apiDisabled);
    EXPECT_EQ(ax.performAction(app, "AXPress"), AXError::apiDisabled);
    EXPECT_EQ(ax.setMessagingTimeout(app, 0.02), AXError::apiDisabled);
    // Three entries for the read, the action and the time-out: setWindows and application leave
    // none. A refused call is still logged, with the error as its result, while pressed() stays
    // empty.
    const auto calls = desktop->log().calls("ax");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "copyAttribute");
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"42:0", "AXWindows"}));
    EXPECT_EQ(calls[0].result, "apiDisabled");
    EXPECT_TRUE(ax.pressed().empty());
}

TEST_F(AXFixture, MenuTreeAndWindowsReadAsTheSystemShapesThem) {
    trust();
    // The returned elements are the bar's own entries in order, so bar[0] is Apple and bar[1] is
    // File; the read of AXChildren below must give the same ones.
    const auto bar =
        ax.setMenuBar(42, {{.title = "Apple"},
                           {.title = "File",
                            .children = {{.title = "New", .commandChar = "N", .modifiers = 0},
                                         {.title = "Open", .enabled = false}}}});
    ax.setWindows(42, {{"Report", false}, {"Notes", true}});
    const AXElement app = ax.application(42);

    const AXElement menuBar = std::get<AXElement>(value(app, "AXMenuBar"));
    EXPECT_EQ(std::get<std::vector<AXElement>>(value(menuBar, "AXChildren")), bar);
    // An entry of the bar does not hold its items directly: its one child is the menu, and the
    // menu's children are the items. Hence two reads to get from File to New and Open.
    const auto fileChildren = std::get<std::vector<AXElement>>(value(bar[1], "AXChildren"));
    ASSERT_EQ(fileChildren.size(), 1u);
    const auto items = std::get<std::vector<AXElement>>(value(fileChildren[0], "AXChildren"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<std::string>(value(items[0], "AXTitle")), "New");
    EXPECT_EQ(std::get<std::string>(value(items[0], "AXMenuItemCmdChar")), "N");
    EXPECT_EQ(std::get<std::int64_t>(value(items[0], "AXMenuItemCmdModifiers")), 0);
    EXPECT_FALSE(std::get<bool>(value(items[1], "AXEnabled")));
    // Open was given no command character, and the read says so with an error rather than an empty
    // string.
    EXPECT_EQ(error(items[1], "AXMenuItemCmdChar"), AXError::attributeUnsupported);

    const auto windows = std::get<std::vector<AXElement>>(value(app, "AXWindows"));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(value(windows[1], "AXTitle")), "Notes");
    EXPECT_TRUE(std::get<bool>(value(windows[1], "AXMinimized")));

    // Only the action that succeeded is kept: after AXPress and the unsupported AXZoom, pressed()
    // holds the item once.
    EXPECT_EQ(ax.performAction(items[0], "AXPress"), AXError::success);
    EXPECT_EQ(ax.performAction(items[0], "AXZoom"), AXError::actionUnsupported);
    EXPECT_EQ(ax.pressed(), (std::vector<AXElement>{items[0]}));
}

TEST_F(AXFixture, LatencyCostsVirtualTimeAndTheTimeOutCutsIt) {
    trust();
    const AXElement window = ax.setWindows(42, {{"Report"}})[0];
    // Each rule delays reads of one attribute in process 42. The title's 0.01 is simply added to
    // the virtual clock; the 1.0 for AXMinimized is there to run into the time-out set below.
    desktop->script().add({.seam = "ax", .name = "AXTitle", .pid = 42, .latency = 0.01});
    desktop->script().add({.seam = "ax", .name = "AXMinimized", .pid = 42, .latency = 1.0});

    double start = time.now();
    EXPECT_EQ(std::get<std::string>(value(window, "AXTitle")), "Report");
    EXPECT_NEAR(time.now() - start, 0.01, 1e-9);

    ASSERT_EQ(ax.setMessagingTimeout(window, 0.02), AXError::success);
    start = time.now();
    // The answer would take 1.0 but the time-out is 0.02, so the read gives up with cannotComplete
    // and the clock moves by 0.02, not by the full latency.
    EXPECT_EQ(error(window, "AXMinimized"), AXError::cannotComplete);
    EXPECT_NEAR(time.now() - start, 0.02, 1e-9);

    // A negative time-out is refused as an argument, even though the element itself is valid.
    EXPECT_EQ(ax.setMessagingTimeout(window, -1), AXError::illegalArgument);
}

TEST_F(AXFixture, ScriptedFailuresAndAQuitApplication) {
    trust();
    const AXElement window = ax.setWindows(42, {{"Report"}})[0];
    // Pairs a rule for one particular read of the title with the error that read must give. The
    // order of the cases matters, since the nth case is checked by the nth read.
    struct Case {
        ScriptRule rule;
        AXError expected;
    };
    const Case cases[] = {
        {{.seam = "ax", .name = "AXTitle", .nthCall = 1, .refuse = true}, AXError::failure},
        {{.seam = "ax", .name = "AXTitle", .nthCall = 2, .result = "noValue"}, AXError::noValue},
    };
    // All rules go in before the first read. The second loop then reads once per case: read 1
    // meets the refusal and gives failure, read 2 meets the named result and gives noValue.
    for (const Case &c : cases) {
        desktop->script().add(c.rule);
    }
    for (const Case &c : cases) {
        EXPECT_EQ(error(window, "AXTitle"), c.expected) << ::testing::PrintToString(c.rule.nthCall);
    }
    // Here the read itself succeeds, or value() would record a failure; what comes back is just
    // not a bool. Callers therefore have to check the kind as well as the error.
    desktop->script().add({.seam = "ax", .name = "AXMinimized", .result = "wrongKind"});
    EXPECT_FALSE(std::holds_alternative<bool>(value(window, "AXMinimized")));

    // Process 42 is still running at this point, so it is the unknown element number alone that
    // makes this one invalid.
    EXPECT_EQ(error(AXElement{42, 999999}, "AXTitle"), AXError::invalidUIElement);
    // Once the application has quit, an element that worked before turns invalid for reads and for
    // actions alike.
    desktop->quit(42);
    time.runUntilIdle();
    EXPECT_EQ(error(window, "AXTitle"), AXError::invalidUIElement);
    EXPECT_EQ(ax.performAction(window, "AXRaise"), AXError::invalidUIElement);
}

TEST_F(AXFixture, TheSystemDocksItemsComeFromItsDomain) {
    trust();
    // Builds one Dock entry in the nested form the preferences use: the label and the file data
    // sit under tile-data, and the address lies one dictionary deeper.
    const auto tile = [](const char *label, const char *url) {
        return RawValue(RawValue::Dictionary{
            {"tile-data",
             RawValue(RawValue::Dictionary{
                 {"file-label", RawValue(std::string(label))},
                 {"file-data", RawValue(RawValue::Dictionary{
                                   {"_CFURLString", RawValue(std::string(url))}})}})}});
    };
    desktop->change([&](DesktopWorld &world) {
        auto &dock = *world.systemDock;
        auto &domain = *dock.preferences->dictionary();
        // The second entry is deliberately an empty dictionary. It still takes a place among the
        // items, so the folder below comes at index 2.
        domain["persistent-apps"] = RawValue(RawValue::Array{
            tile("Mail", "file:///Applications/Mail.app/"), RawValue(RawValue::Dictionary{})});
        domain["persistent-others"] =
            RawValue(RawValue::Array{tile("Downloads", "file:///home/user/Downloads/")});
        // The label's key has no trailing slash although the tile's address has one; the item must
        // find its label all the same.
        dock.statusLabels["/Applications/Mail.app"] = "3";
    });
    const std::int32_t dock = desktop->world()->systemDock->pid;
    const auto lists = std::get<std::vector<AXElement>>(value(ax.application(dock), "AXChildren"));
    ASSERT_EQ(lists.size(), 1u);
    const auto items = std::get<std::vector<AXElement>>(value(lists[0], "AXChildren"));
    // Two application entries, the empty one included, followed by one from persistent-others, in
    // that order within a single list.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<std::string>(value(items[0], "AXSubrole")), "AXApplicationDockItem");
    EXPECT_EQ(std::get<std::string>(value(items[0], "AXTitle")), "Mail");
    EXPECT_EQ(std::get<Url>(value(items[0], "AXURL")).filePath(), "/Applications/Mail.app/");
    EXPECT_EQ(std::get<std::string>(value(items[0], "AXStatusLabel")), "3");
    // An entry without tile data is an item without a title or a bundle.
    EXPECT_EQ(error(items[1], "AXURL"), AXError::noValue);
    EXPECT_EQ(std::get<std::string>(value(items[2], "AXSubrole")), "AXFolderDockItem");
    EXPECT_EQ(error(items[2], "AXStatusLabel"), AXError::noValue);

    // Only the second AXShowExpose is refused. Of the three attempts below, the first alone
    // succeeds, so actions() holds one entry.
    desktop->script().add({.seam = "ax", .name = "AXShowExpose", .nthCall = 2, .refuse = true});
    EXPECT_EQ(ax.performAction(items[0], "AXShowExpose"), AXError::success);
    EXPECT_EQ(ax.performAction(items[0], "AXShowExpose"), AXError::failure);
    EXPECT_EQ(ax.performAction(ax.application(42), "AXShowExpose"), AXError::actionUnsupported);
    ASSERT_EQ(ax.actions().size(), 1u);
    EXPECT_EQ(ax.actions()[0].first, items[0]);
    // The system-wide element names the active application.
    desktop->activate(42);
    EXPECT_EQ(std::get<AXElement>(value(ax.systemWide(), "AXFocusedApplication")),
              ax.application(42));
}

TEST_F(AXFixture, WritesKeepTheKindOfWhatIsThere) {
    trust();
    const AXElement window = ax.setWindows(42, {{"Report"}})[0];
    EXPECT_EQ(ax.setAttribute(window, "AXMinimized", AXValue(true)), AXError::success);
    EXPECT_TRUE(std::get<bool>(value(window, "AXMinimized")));
    // AXMinimized holds a bool, so a string is an illegal argument; AXZoomed is not there at all,
    // which is a different error.
    EXPECT_EQ(ax.setAttribute(window, "AXMinimized", AXValue(std::string("yes"))),
              AXError::illegalArgument);
    EXPECT_EQ(ax.setAttribute(window, "AXZoomed", AXValue(true)), AXError::attributeUnsupported);
    // This window is opened on the desktop itself rather than listed through setWindows, and its
    // element is worked out from the process and the window number.
    const std::uint32_t number = desktop->openWindow({.pid = 42});
    const AXElement modelled = SimulatedAXClient::windowElement(42, number);
    // Point and Size both carry two numbers, yet the kind must match. A Size with a negative width
    // is refused too.
    EXPECT_EQ(ax.setAttribute(modelled, "AXSize", AXValue(Point{1, 2})), AXError::illegalArgument);
    EXPECT_EQ(ax.setAttribute(modelled, "AXSize", AXValue(Size{-1, 2})), AXError::illegalArgument);
    EXPECT_EQ(ax.setAttribute(modelled, "AXTitle", AXValue(std::string("x"))),
              AXError::attributeUnsupported);
    // With the window gone from the world its element is invalid, though the application still
    // runs.
    desktop->change([](DesktopWorld &world) { world.windows.clear(); });
    EXPECT_EQ(error(modelled, "AXRole"), AXError::invalidUIElement);
    const auto calls = desktop->log().calls("ax");
    ASSERT_FALSE(calls.empty());
    // Finds the first write of AXSize, which is the refused Point{1, 2}: its value is logged as
    // "1,2" all the same. The name is tested first, so at(1) is reached only for setAttribute
    // calls.
    const auto sizeCall = std::find_if(calls.begin(), calls.end(), [](const LoggedCall &call) {
        return call.name == "setAttribute" && call.arguments.at(1) == "AXSize";
    });
    ASSERT_NE(sizeCall, calls.end());
    EXPECT_EQ(sizeCall->arguments.at(2), "1,2");
}

// These are the numbers macOS gives its AXError codes. They are not simply consecutive in this
// list, so each is checked by itself.
TEST(AXErrorNumbers, QuotedNumbers) {
    EXPECT_EQ(axErrorNumber(AXError::success), 0);
    EXPECT_EQ(axErrorNumber(AXError::failure), -25200);
    EXPECT_EQ(axErrorNumber(AXError::invalidUIElement), -25202);
    EXPECT_EQ(axErrorNumber(AXError::cannotComplete), -25204);
    EXPECT_EQ(axErrorNumber(AXError::notificationAlreadyRegistered), -25209);
    EXPECT_EQ(axErrorNumber(AXError::apiDisabled), -25211);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
