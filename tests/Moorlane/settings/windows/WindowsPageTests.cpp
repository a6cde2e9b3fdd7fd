// The Windows page over a running manager and the simulated displays: where windows open (the
// choices, the display picker and its note, checked in the settings file on disk), and what the
// placement, Virad Iverir and avoidance sections show in each availability.
#include "Moorlane/settings/windows/WindowsPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/windows/WindowPlacementSection.h"
#include "Moorlane/settings/windows/WindowSections.h"
#include "Moorlane/settings/windows/WindowSwitcherSection.h"
#include "core/environment/Capability.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Choice = WindowPlacementSection::PickerChoice;

const char *const specific = "A specific display";
// Belongs to the specific mode without a usable stored display, whether the stored value is absent
// or empty.
const char *const noDisplayNote =
    "No display is chosen yet. Until you choose one, macOS decides where windows open.";

// Hosts the whole page over the manager's model. Tests act through clicks, the picker or the
// model, and mostly check the result in the settings file, so a change that only reached memory
// would fail.
class WindowsPageTest : public ManagerFixture {
  protected:
    void SetUp() override {
        startOnSharedTabs();
        page = std::make_unique<ui::Host>(WindowsPage{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Work queued by an action runs before refresh() reads the state, and work queued by refresh()
    // runs before the layout. Positions and texts are read only after that.
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        page->layout({700, 2400});
    }
    // The displays the simulated desktop has from now on, reconciled.
    void displays(std::vector<platform::sim::SimulatedDisplay> list) {
        app.desktop->change([&](platform::sim::DesktopWorld &world) {
            // Cleared first, so a list in which no display is main leaves no main display behind
            // from the previous call. If several were marked, the last one would win.
            world.mainDisplayID.reset();
            for (const platform::sim::SimulatedDisplay &candidate : list) {
                if (candidate.main) {
                    world.mainDisplayID = candidate.id;
                }
            }
            // Moving empties the list, so this has to follow the loop that reads it.
            world.displays = std::move(list);
        });
        // The manager takes in the new displays before settle() refreshes the model and draws the
        // page.
        reconcile();
        settle();
    }
    // Identity and position follow from the id alone: 1 gives a uuid starting with 00000001 and a
    // frame at x 0, and 2 gives 00000002 at x 1440, directly to its right. Ids run from 1 to 9,
    // because 0 would wrap in the unsigned subtraction and two digits would make the first uuid
    // group too long. Tests rebuild a display to get its uuid again.
    static platform::sim::SimulatedDisplay display(std::uint32_t id, std::string name, bool main) {
        return {.id = id,
                .uuid = "0000000" + std::to_string(id) + "-0000-4000-8000-000000000000",
                .name = std::move(name),
                .frame = {{1440.0 * (id - 1), 0}, {1440, 900}},
                .main = main};
    }
    // Replaces the published facts as a whole, so each call describes a complete environment and
    // nothing carries over from the one before.
    void environment(RuntimeFacts facts) {
        manager->publishedEnvironment.set(RuntimeEnvironment(std::move(facts)));
        settle();
    }
    // Settles even when nothing was clicked, so the caller can read the page and the file straight
    // away. The result tells whether the click took place.
    bool click(const std::string &label) {
        const bool clicked = page->click(ui::Query::label(label));
        settle();
        return clicked;
    }
    bool shows(const std::string &text) { return page->find(ui::Query::text(text)) != nullptr; }
    // The placement fields as the settings file on disk holds them.
    std::pair<std::string, std::string> onDisk() {
        const std::optional<Bytes> bytes = fileBytes();
        EXPECT_TRUE(bytes);
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end());
        // A missing key reads as a dash, which keeps a field that was never written apart from one
        // stored as an empty string.
        return {json.value("windowPlacement", std::string("-")),
                json.value("windowPlacementDisplayUUID", std::string("-"))};
    }
    // Computed from the model, not read from the drawn picker, so the entries can be checked in
    // modes and states where their drawing does not matter.
    std::vector<Choice> choices() { return WindowPlacementSection::pickerChoices(model()); }

    std::unique_ptr<ui::Host> page;
};

TEST_F(WindowsPageTest, TheSectionsStandInOrderWithTheirProbeNames) {
    std::vector<std::string> found;
    for (const char *probe :
         {"windows.placement", "windows.magicSwitch", "windows.avoidance", "windows.defaults"}) {
        const ui::Node *node = page->find(ui::Query::probe(probe));
        // Fatal, because the position lookups below dereference the same nodes without checking.
        ASSERT_NE(node, nullptr) << probe;
        found.push_back(probe);
        // A node can be in the tree and still take no space; the height shows that the section is
        // really laid out.
        EXPECT_GT(node->placedFrame.height(), 0) << probe;
    }
    // Vertical positions grow downwards, so a smaller top means higher on the page.
    const auto top = [this](const char *probe) {
        return page->find(ui::Query::probe(probe))->placedFrame.minY();
    };
    EXPECT_LT(top("windows.placement"), top("windows.magicSwitch"));
    EXPECT_LT(top("windows.magicSwitch"), top("windows.avoidance"));
    EXPECT_LT(top("windows.avoidance"), top("windows.defaults"));
    for (const char *title : {"Open windows on", "Virad Iverir", "Windows next to the docks",
                              "Restore the defaults of this page"}) {
        EXPECT_TRUE(shows(title)) << title;
    }
    // Every choice stands in the radio group, the one in force marked selected.
    for (const char *choice : {"Wherever macOS puts them", "The display whose dock was clicked",
                               "The main display", specific}) {
        const ui::Node *button = page->find(ui::Query::label(choice));
        ASSERT_NE(button, nullptr) << choice;
        EXPECT_GT(button->placedFrame.height(), 0) << choice;
        // Compares both ways: the choice in force must be selected, and each of the other three
        // must not be, so a second selected button fails as well.
        EXPECT_EQ(button->accessibility("trait.selected") == "true",
                  std::string(choice) == "Wherever macOS puts them")
            << choice;
    }
}

TEST(WindowPlacementTargets, TheDefaultIsTheFirstMainDisplayElseTheFirstDisplay) {
    const auto snapshot = [](const char *uuid, bool main) {
        return DisplaySnapshot{.uuid = uuid, .isMain = main};
    };
    // With B and C both main the result is B, the first of them; with none main it is A, the first
    // in the list; without displays there is no target.
    const struct {
        std::vector<DisplaySnapshot> displays;
        std::optional<std::string> target;
    } cases[] = {
        {{}, std::nullopt},
        {{snapshot("A", false), snapshot("B", false)}, "A"},
        {{snapshot("A", false), snapshot("B", true), snapshot("C", true)}, "B"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(WindowPlacementSection::defaultTarget(row.displays), row.target);
    }
    DockSettings settings;
    EXPECT_EQ(WindowPlacementSection::storedTarget(settings), std::nullopt);
    // An empty string counts as nothing stored, so choosing the specific mode falls back to the
    // default target as it does for an absent value.
    settings.windowPlacementDisplayUUID = "";
    EXPECT_EQ(WindowPlacementSection::storedTarget(settings), std::nullopt);
    settings.windowPlacementDisplayUUID = "A";
    EXPECT_EQ(WindowPlacementSection::storedTarget(settings), "A");
}

TEST_F(WindowsPageTest, ASpecificDisplayTakesTheStoredElseTheDefaultDisplay) {
    // No display at all: only the mode is set, and the note says so.
    displays({});
    ASSERT_TRUE(click(specific));
    // The mode is written although there is no display to go with it, and the uuid key is left out
    // of the file.
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"specificDisplay", "-"}));
    EXPECT_EQ(choices(), (std::vector<Choice>{{"", "No display chosen"}}));
    EXPECT_TRUE(shows(noDisplayNote));
    ASSERT_TRUE(click("Wherever macOS puts them"));

    // Without a stored display, the default one (here the first: no window marks one main).
    displays({display(1, "Left", false), display(2, "Right", false)});
    // The uuid depends on the id only, so this rebuilt display has the same one as the display on
    // the simulated desktop.
    const std::string chosen = display(1, "Left", false).uuid.value();
    ASSERT_TRUE(click(specific));
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"specificDisplay", chosen}));
    EXPECT_FALSE(shows(noDisplayNote));

    // Another mode keeps the stored display; the picker then asks for one, and going back
    // selects the stored one again.
    ASSERT_TRUE(click("The main display"));
    // Only the mode changes. Keeping the uuid is what lets a later return to the specific mode
    // restore the earlier choice.
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"mainDisplay", chosen}));
    // The empty entry has two wordings: this one while another mode is in force, and the one
    // saying that no display is chosen when the specific mode has none stored.
    EXPECT_EQ(choices().front(), (Choice{"", "Choose a display"}));
    // The picker reports a value only in the specific mode; here it is empty although the uuid is
    // still stored.
    EXPECT_EQ(WindowPlacementSection::pickerValue(model().state().settings()), "");
    ASSERT_TRUE(click(specific));
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"specificDisplay", chosen}));
    EXPECT_EQ(WindowPlacementSection::pickerValue(model().state().settings()), chosen);
    // With a stored display and the specific mode, no empty choice.
    EXPECT_EQ(choices(), (std::vector<Choice>{{chosen, "Left"},
                                              {display(2, "Right", false).uuid.value(), "Right"}}));

    // Picking a display while another mode is chosen switches to the specific mode.
    ASSERT_TRUE(click("The display whose dock was clicked"));
    const std::string right = display(2, "Right", false).uuid.value();
    // While another mode is in force the empty entry leads the list, so counted from zero Left
    // stands at 1 and Right at 2. In the specific mode, without that entry, Right would stand at
    // 1.
    ASSERT_TRUE(page->set(ui::Query::label("Display"), ui::Value(std::string("2"))));
    settle();
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"specificDisplay", right}));
}

TEST_F(WindowsPageTest, AStoredDisplayThatDisconnectsStaysChosenAndAnEmptyOneCountsAsNone) {
    displays({display(1, "Left", true), display(2, "Right", false)});
    const std::string right = display(2, "Right", false).uuid.value();
    // No mode was picked before this call: storing a display also switches to the specific mode,
    // as the file shows next.
    model().state().setWindowPlacementDisplay(right);
    settle();
    EXPECT_EQ(onDisk(), (std::pair<std::string, std::string>{"specificDisplay", right}));

    displays({display(1, "Left", true)});
    // Disconnecting must not clear or replace the stored uuid, or the choice would be lost by the
    // time the display returns.
    EXPECT_EQ(onDisk().second, right);
    // A stored display that is not connected keeps an entry after the connected ones, under the
    // name it had, so the picker can still show what is chosen.
    EXPECT_EQ(choices().back(), (Choice{right, "Right (not connected)"}));
    EXPECT_TRUE(shows("“Right” is not connected. Until it is back, macOS decides where windows "
                      "open."));
    displays({display(1, "Left", true), display(2, "Right", false)});
    EXPECT_FALSE(shows("“Right” is not connected. Until it is back, macOS decides where windows "
                       "open."));
    // Back to the two connected displays: the entry for the disconnected one is gone and Right is
    // not listed twice.
    EXPECT_EQ(choices().size(), 2u);

    // An empty stored display behaves exactly like none.
    model().mutate(std::nullopt, [](DockSettings &s) { s.windowPlacementDisplayUUID = ""; });
    settle();
    EXPECT_EQ(choices().front(), (Choice{"", "No display chosen"}));
    EXPECT_TRUE(shows(noDisplayNote));
    // Leaves the specific mode first, so that the next click is a real change and picks a target
    // again. The empty value is then replaced by Left, the main display.
    ASSERT_TRUE(click("Wherever macOS puts them"));
    ASSERT_TRUE(click(specific));
    EXPECT_EQ(onDisk().second, display(1, "Left", true).uuid.value());
}

RuntimeFacts sandboxed(bool helperPlaces) {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // Trusted, so that a missing permission cannot be the reason for anything these facts make
    // unavailable.
    facts.accessibilityTrusted = true;
    if (helperPlaces) {
        // Grants exactly the operations that window placement needs from the helper. A capability
        // that needs others stays unavailable, which the test of the switch sections relies on.
        for (const HelperOperation operation : helperOperations(Capability::windowPlacement)) {
            facts.helperOperations.insert(operation);
        }
    }
    return facts;
}

// Sets no sandbox evidence, so the permission is the only thing that differs between the two
// results.
RuntimeFacts outside(bool trusted) {
    RuntimeFacts facts;
    facts.accessibilityTrusted = trusted;
    return facts;
}

TEST_F(WindowsPageTest, UnavailablePlacementIsTheAvailabilityRowAloneAndAPermissionGetsItsHint) {
    environment(sandboxed(false));
    EXPECT_TRUE(shows("Open windows on a chosen display"));
    // Neither the radio buttons nor the display picker may remain, since a choice made there could
    // not take effect.
    EXPECT_EQ(page->find(ui::Query::label(specific)), nullptr);
    EXPECT_EQ(page->find(ui::Query::probe("windows.placement.display")), nullptr);

    // Only the permission missing: the choices work, the hint only away from macOS's choice.
    environment(outside(false));
    EXPECT_FALSE(shows("Open windows on a chosen display"));
    // Counts only inside the placement section, because other sections of the page can offer the
    // same button. A button is recognised by the text of its first child, and each match adds one.
    const auto hints = [this] {
        const ui::Node *placement = page->find(ui::Query::probe("windows.placement"));
        int count = 0;
        // A std::function, because the lambda calls itself to descend into the children and a
        // plain auto variable could not be named in its own initializer.
        const std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            count += node.kind == ui::Kind::button && !node.children.empty() &&
                     node.children.front().text() == "Open System Settings";
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(*placement);
        return count;
    };
    // The mode is still macOS's own choice, which needs no permission, so there is nothing to hint
    // at.
    EXPECT_EQ(hints(), 0);
    ASSERT_TRUE(click("The main display"));
    // The choice is stored even without the permission, so it is already in place when the
    // permission is granted.
    EXPECT_EQ(onDisk().first, "mainDisplay");
    EXPECT_EQ(hints(), 1);
    ASSERT_TRUE(click("Wherever macOS puts them"));
    EXPECT_EQ(hints(), 0);
}

TEST_F(WindowsPageTest, TheSwitchSectionsFollowTheirOwnAvailability) {
    const char *magic = "Bring a running app to the dock you click";
    const char *avoid = "Keep windows clear of the docks";
    // Checks the kind as well as the label, so a row that merely carries the title does not pass
    // for a switch.
    const auto switchShown = [this](const char *title) {
        const ui::Node *node = page->find(ui::Query::label(title));
        return node != nullptr && node->kind == ui::Kind::toggle;
    };
    // Available: the switches alone.
    environment(outside(true));
    EXPECT_TRUE(switchShown(magic));
    EXPECT_TRUE(switchShown(avoid));
    EXPECT_FALSE(shows("No effect yet"));
    EXPECT_EQ(page->find(ui::Query::label("Open System Settings")), nullptr);

    // A helper that places windows serves Virad Iverir, not keeping windows clear.
    environment(sandboxed(true));
    // The two switches depend on different capabilities: the placement operations are enough for
    // the first one, while the second falls back to its title as plain text.
    EXPECT_TRUE(switchShown(magic));
    EXPECT_FALSE(switchShown(avoid));
    EXPECT_TRUE(shows(avoid));

    // Unavailable: no switch, and the stored values stay.
    environment(sandboxed(false));
    EXPECT_FALSE(switchShown(magic));
    EXPECT_FALSE(switchShown(avoid));
    // Losing a capability only hides the switches. Writing false here would lose the user's choice
    // by the time the capability comes back.
    EXPECT_TRUE(manager->settings->magicSwitch);
    EXPECT_TRUE(manager->settings->keepWindowsClear);

    // A missing permission: the note; the hint only while the switch is on.
    environment(outside(false));
    EXPECT_TRUE(switchShown(magic));
    EXPECT_TRUE(shows("No effect yet"));
    EXPECT_NE(page->find(ui::Query::label("Open System Settings")), nullptr);
    // Both switches have to be off before the hint is expected to be gone, since either one left
    // on would keep a button with that label on the page.
    ASSERT_TRUE(click(magic));
    ASSERT_TRUE(click(avoid));
    EXPECT_FALSE(manager->settings->magicSwitch);
    EXPECT_FALSE(manager->settings->keepWindowsClear);
    EXPECT_EQ(page->find(ui::Query::label("Open System Settings")), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

TEST_F(WindowsPageTest, TheWindowSectionsStandAboveThePagesOwnInTheirOrder) {
    SettingsExtensionRegistry registry;
    WindowSettingsSections::registerSections(registry);
    WindowSwitcherSection::registerSection(registry);
    // Replaces the page from SetUp, which was built without a registry and so lacks the registered
    // sections. The new host has to be settled before anything is looked up in it.
    page = std::make_unique<ui::Host>(WindowsPage{manager->settingsModel(), &registry},
                                      app.time.mainLoop(), *app.record->fonts);
    settle();
    std::vector<double> tops;
    for (const char *probe : {"windows.previews", "windows.click", "windows.switcher",
                              "windows.placement", "windows.defaults"}) {
        const ui::Node *node = page->find(ui::Query::probe(probe));
        ASSERT_NE(node, nullptr) << probe;
        EXPECT_GT(node->placedFrame.height(), 0) << probe;
        // Collected in the order the sections should have, so sorted tops mean that the page shows
        // them in that order from top to bottom.
        tops.push_back(node->placedFrame.minY());
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    for (const char *title :
         {"Window previews", "Click and scroll on an app icon", "Window switcher"}) {
        EXPECT_TRUE(shows(title)) << title;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
