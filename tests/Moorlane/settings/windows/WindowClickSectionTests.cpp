// The Windows page's click-and-scroll section: the choices each environment offers and withholds
// (a table), the choice in effect while the stored one is withheld, the one permission hint, the
// footer, picks as undo steps, and the registration of the two window sections.
#include "Moorlane/settings/windows/WindowClickSection.h"

#include "Moorlane/kit/WindowSections.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/windows/WindowSections.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Click = ActiveAppClickAction;
using Scroll = IconScrollAction;
using Group = UnavailableChoices::Group;

// The reason expected in every withheld group below; one value keeps the table rows and the text
// check in agreement.
const Availability sandbox = Availability::unavailable(Unavailability::sandbox);
const Availability accessibility = Availability::needsPermission(Permission::accessibility);

// The last two values produce the same facts and differ only in what linkActive() answers, so a
// test that uses the environment alone cannot tell them apart.
enum class Where { available, needsAccessibility, helperWouldServe, withheld };

// The window list available, needing Accessibility, or out of reach in the sandbox with or
// without a helper link that would make it available.
RuntimeEnvironment clickEnvironment(Where where) {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    // Trust is off for both sandbox values as well, so those rows also show that the sandbox
    // reason wins over the missing permission.
    facts.accessibilityTrusted = where == Where::available;
    if (where == Where::helperWouldServe || where == Where::withheld) {
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    }
    return RuntimeEnvironment(facts);
}

bool linkActive(Where where) { return where == Where::helperWouldServe; }

// The vectors are compared in order, so the table fixes the order of the entries too. In the last
// two rows the same choices are withheld for the same reason; only the flag at the end of each
// group follows the helper link.
TEST(WindowClickChoices, EachEnvironmentOffersAndWithholdsItsChoices) {
    SimulatedApplication app;
    const struct {
        Where where;
        std::vector<Click> clicks;
        std::vector<Group> clickGroups;
        std::vector<Scroll> scrolls;
        std::vector<Group> scrollGroups;
    } cases[] = {
        {Where::available,
         {Click::activate, Click::hide, Click::minimize, Click::cycleWindows},
         {},
         {Scroll::none, Scroll::cycleWindows, Scroll::showHide},
         {}},
        // A missing permission keeps the choices: the hint tells what is missing.
        {Where::needsAccessibility,
         {Click::activate, Click::hide, Click::minimize, Click::cycleWindows},
         {},
         {Scroll::none, Scroll::cycleWindows, Scroll::showHide},
         {}},
        {Where::helperWouldServe,
         {Click::activate, Click::hide},
         {{{"Minimize its windows", "Show its next window"}, sandbox, true}},
         {Scroll::none, Scroll::showHide},
         {{{"Step through its windows"}, sandbox, true}}},
        {Where::withheld,
         {Click::activate, Click::hide},
         {{{"Minimize its windows", "Show its next window"}, sandbox, false}},
         {Scroll::none, Scroll::showHide},
         {{{"Step through its windows"}, sandbox, false}}},
    };
    for (const auto &row : cases) {
        const RuntimeEnvironment environment = clickEnvironment(row.where);
        const auto clicks = WindowClickSection::clickChoices(environment, linkActive(row.where));
        // The row is streamed as an int because a scoped enum does not convert to a number by
        // itself; 3, for example, marks the withheld row.
        EXPECT_EQ(clicks.offered, row.clicks) << static_cast<int>(row.where);
        EXPECT_EQ(clicks.withheld, row.clickGroups) << static_cast<int>(row.where);
        const auto scrolls = WindowClickSection::scrollChoices(environment, linkActive(row.where));
        EXPECT_EQ(scrolls.offered, row.scrolls) << static_cast<int>(row.where);
        EXPECT_EQ(scrolls.withheld, row.scrollGroups) << static_cast<int>(row.where);
    }
    // The names are joined by a middle dot and share one reason after the colon, so a group of two
    // choices still takes a single line.
    EXPECT_EQ(UnavailableChoices::line(
                  {{"Minimize its windows", "Show its next window"}, sandbox, false}),
              "Minimize its windows · Show its next window: Not available in this edition from "
              "the Mac App Store: the App Sandbox does not allow it.");
}

// One setting that needs the permission is enough for the hint. In the third row the click only
// activates, yet the scroll steps through windows, so the hint is accessibility; with the scroll
// at none the same click gives no hint.
TEST(WindowClickChoices, OnlyAMissingPermissionGivesAHintAndTheClickSettingComesFirst) {
    SimulatedApplication app;
    // Both environments are named locals because the rows hold pointers to them, and they must
    // live until the loop ends.
    const RuntimeEnvironment waiting = clickEnvironment(Where::needsAccessibility);
    const RuntimeEnvironment ready = clickEnvironment(Where::available);
    const struct {
        const RuntimeEnvironment *environment;
        Click click;
        Scroll scroll;
        std::optional<Permission> hint;
    } cases[] = {
        {&waiting, Click::minimize, Scroll::cycleWindows, Permission::accessibility},
        {&waiting, Click::cycleWindows, Scroll::none, Permission::accessibility},
        {&waiting, Click::activate, Scroll::cycleWindows, Permission::accessibility},
        // Hiding apps needs no permission here.
        {&waiting, Click::hide, Scroll::showHide, std::nullopt},
        {&waiting, Click::activate, Scroll::none, std::nullopt},
        {&ready, Click::minimize, Scroll::cycleWindows, std::nullopt},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(WindowClickSection::hintPermission(*row.environment, row.click, row.scroll),
                  row.hint)
            << static_cast<int>(row.click) << " " << static_cast<int>(row.scroll);
    }
}

TEST(WindowClickChoices, TheFooterNamesTheModifierClicksOutsideTheSandbox) {
    SimulatedApplication app;
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    EXPECT_EQ(WindowClickSection::footer(RuntimeEnvironment(facts)),
              "⌘-click an app icon to show the app in the Finder. ⌥-click opens the app and hides "
              "all other apps.");
    // The other tests mark the sandbox by entitlement. Inherited evidence is used here, and it
    // must remove the footer just the same.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    EXPECT_EQ(WindowClickSection::footer(RuntimeEnvironment(facts)), std::nullopt);
}

// Runs the section over a live manager, so a test can compare what the page shows, what the model
// holds in memory and what has been written to the settings file.
class WindowClickSectionTest : public ManagerFixture {
  protected:
    void SetUp() override {
        startOnSharedTabs();
        host = std::make_unique<ui::Host>(WindowClickSection{manager->settingsModel(), false},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // The order matters: pending work runs first, then the model refreshes from the manager, then
    // the loop runs again so the page can take up the new values. The layout comes last and
    // measures that updated tree.
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        host->layout({700, 1200});
    }
    // Publishes new facts on the running manager, as a change of permission would, and settles so
    // that the model and the page have both seen them before the test goes on.
    void environment(Where where) {
        manager->publishedEnvironment.set(clickEnvironment(where));
        settle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    // Reads the file itself, not the settings in memory. A field that is absent gives "-", which
    // matches no choice the tests expect, so a missing write fails the comparison.
    std::string onDisk(const char *field) {
        const std::optional<Bytes> bytes = fileBytes();
        EXPECT_TRUE(bytes);
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end());
        return json.value(field, std::string("-"));
    }

    std::unique_ptr<ui::Host> host;
};

TEST_F(WindowClickSectionTest, AWithheldStoredChoiceShowsTheNeutralOneAndIsKept) {
    // Both choices are stored before the environment withholds them; made the other way round, the
    // test would not show a stored choice losing its effect.
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.clickOnActiveApp = Click::minimize;
        s.scrollOnIcon = Scroll::cycleWindows;
    }));
    environment(Where::withheld);
    // The value in effect and the stored value part here: the click is stored as minimize but acts
    // as activate, and the scroll is stored as cycleWindows but acts as none.
    EXPECT_EQ(model().effectiveClickOnActiveApp(), Click::activate);
    EXPECT_EQ(model().effectiveScrollOnIcon(), Scroll::none);
    const ui::Node *picker =
        host->find(ui::Query::label("Click on the app that is already in front"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(shows("Like the macOS Dock: the app stays in front."));
    EXPECT_TRUE(shows("Scrolling on an icon has no effect."));
    // Below each picker the withheld choices with one reason.
    EXPECT_TRUE(shows("Minimize its windows · Show its next window: Not available in this "
                      "edition from the Mac App Store: the App Sandbox does not allow it."));
    EXPECT_TRUE(shows("Step through its windows: Not available in this edition from the Mac App "
                      "Store: the App Sandbox does not allow it."));
    // Showing the page rewrites nothing; the footer is gone in the sandbox.
    EXPECT_EQ(manager->settings->clickOnActiveApp, Click::minimize);
    // The file is checked as well as memory, since a page that wrote back its neutral choice would
    // lose the user's setting for good.
    EXPECT_EQ(onDisk("clickOnActiveApp"), "minimize");
    EXPECT_FALSE(shows("⌘-click an app icon to show the app in the Finder."));

    // Back where the window list works, the stored choice is in effect again.
    environment(Where::available);
    // No edit was made in between, so this can only come from the stored choice that was kept.
    EXPECT_EQ(model().effectiveClickOnActiveApp(), Click::minimize);
    EXPECT_TRUE(shows("Its open windows go into the Dock; another click on its icon brings one "
                      "back."));
}

TEST_F(WindowClickSectionTest, AChoiceWaitingForAccessibilityShowsOneHint) {
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.clickOnActiveApp = Click::cycleWindows;
        s.scrollOnIcon = Scroll::cycleWindows;
    }));
    environment(Where::needsAccessibility);
    // Unlike in the sandbox, a choice that merely waits for a permission stays in effect and is
    // not replaced by the neutral one.
    EXPECT_EQ(model().effectiveClickOnActiveApp(), Click::cycleWindows);
    EXPECT_TRUE(shows("Each click brings the next window of the app to the front."));
    // Click and scroll both need the permission here, so one hint for each setting would make two
    // buttons; the section must merge them into one.
    EXPECT_EQ(host->findAll(ui::Query::label("Open System Settings")).size(), 1U);
}

TEST_F(WindowClickSectionTest, APickIsOneUndoStepAndPickingTheChosenOneNone) {
    environment(Where::available);
    // Taken as a base because earlier setup may already have made steps; the test only counts what
    // the picks add.
    const std::size_t steps = model().undoStepCount();
    const ui::Node *scroll = host->find(ui::Query::label("Scroll on the icon of a running app"));
    ASSERT_NE(scroll, nullptr);
    // The picker's entries are their positions among the offered choices.
    ASSERT_TRUE(host->set(*scroll, std::string("2")));
    settle();
    // With the window list available the scroll choices are none, cycleWindows and showHide at 0,
    // 1 and 2, so "2" is showHide. In the sandbox the same choice would sit at 1, so the entry
    // depends on the environment set above.
    EXPECT_EQ(manager->settings->scrollOnIcon, Scroll::showHide);
    EXPECT_EQ(onDisk("scrollOnIcon"), "showHide");
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    // The picker is looked up again because settling after the first pick may have rebuilt the
    // tree and left the earlier pointer stale.
    host->set(*host->find(ui::Query::label("Scroll on the icon of a running app")),
              std::string("2"));
    settle();
    EXPECT_EQ(model().undoStepCount(), steps + 1);
}

// The second call with the same registry must change nothing: two ids come back, not four, with
// the previews ahead of the click section.
TEST(WindowSectionsRegistration, RegisteringAgainAddsNothingAndTheOrderHolds) {
    SettingsExtensionRegistry registry;
    WindowSettingsSections::registerSections(registry);
    WindowSettingsSections::registerSections(registry);
    std::vector<std::string> ids;
    for (const SettingsExtension &extension : registry.sections(SettingsPage::windows)) {
        ids.push_back(extension.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"windows.previews", "windows.click"}));
}

TEST_F(WindowClickSectionTest, TheWindowsFeatureStartingAfterTheModelAddsNothing) {
    SettingsExtensionRegistry registry;
    // The hook is shared by the whole process. It is pointed at this test's own registry, so the
    // ids read at the end come from the calls made here.
    WindowSections::registration() = [&registry] {
        WindowSettingsSections::registerSections(registry);
    };
    // An empty function keeps the switcher's registration out of this test, so that only the
    // window sections are counted.
    WindowSections::switcherRegistration() = [] {};
    // A model made now registers, then the windows feature's start registers again.
    auto made = std::make_shared<SettingsModel>();
    made->attach(manager);
    WindowSections::registerSections();
    // Both hooks must be cleared before the test returns: the first one holds a reference to the
    // local registry, and a later call would reach a destroyed object.
    WindowSections::registration() = nullptr;
    WindowSections::switcherRegistration() = nullptr;
    std::vector<std::string> ids;
    // Reads all pages rather than the windows page alone, so a duplicate registered under another
    // page would show up as well.
    for (const SettingsExtension &extension : registry.all()) {
        ids.push_back(extension.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"windows.previews", "windows.click"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
