// The inspector's "Dock Appearance" section over a running manager: state lines and reset buttons
// of a dock without own values, a slider turned own and reset with what is said, the rows the
// bare material and magnification disable while their resets stay usable, the ranges and value
// texts, the sandboxed magnification row, and the badge row in each availability.
#include "Moorlane/settings/appearance/DockAppearanceSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Hosts the section for one dock over a running manager and drives it from both sides: edit() and
// own() change the settings through the model, takes() and reset() act on the rows as a user
// would. These four and environment() end in settle(), so the next look at the tree or the record
// sees the change worked through. What was stored is read with record(), what is displayed with
// shows(), and what was announced with spoken(). A test that clicks the host directly has to call
// settle() itself.
class DockAppearanceSectionTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        // The host has to exist before the first edit(), because edit() ends in settle(), which
        // lays the section out.
        section = std::make_unique<ui::Host>(DockAppearanceSection{manager->settingsModel(), dock},
                                             app.time.mainLoop(), *app.record->fonts);
        // The factory values, whatever the first start took from the macOS Dock.
        edit([](DockSettings &s) {
            s.iconSize = 52;
            s.magnification = true;
        });
        // This goes past edit(), so it needs the settle() that follows.
        model().setMagnifiedSize(80);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Pending work runs first, then the model refreshes, and the second run delivers what the
    // refresh caused. The layout comes last so that it sees the final state.
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        section->layout({560, 4000});
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        model().mutate(std::nullopt, change);
        settle();
    }
    // T is deduced from the field and from the value, and both must agree: a field of doubles
    // needs 100.0, as 100 would not compile. The value goes straight into the dock's record
    // without touching a row.
    template <class T> void own(const AppearanceField<T> &field, T value) {
        edit([&](DockSettings &s) {
            s.setAppearanceOverride(std::optional(value), dock, field.own);
        });
    }
    // A dock without a record of its own reads as an empty one, so callers can test single fields.
    // The dock itself must still exist, since the result of the lookup is dereferenced.
    DockAppearanceOverrides record() {
        return manager->settings->dock(dock)->appearanceOverrides.value_or(
            DockAppearanceOverrides());
    }
    bool shows(const std::string &text) { return section->find(ui::Query::text(text)) != nullptr; }
    // The answer is kept from before settle() and tells whether the control accepted the value,
    // false for a disabled row. It does not tell what was stored, so tests compare record() as
    // well.
    bool takes(const std::string &title, ui::Value value) {
        const bool taken = section->set(ui::Query::label(title), std::move(value));
        settle();
        return taken;
    }
    // How opaque the reset button's symbol is drawn: plainly dimmed while it is out of use.
    double resetOpacity(const std::string &title) {
        const ui::Node *button = section->find(ui::Query::label("Reset " + title + " to Default"));
        const ui::Node *symbol =
            button && !button->children.empty() ? &button->children.front() : nullptr;
        // The dimming is read from the symbol, the button's first child. Without an opacity
        // modifier it counts as fully drawn, 1.0.
        const ui::Modifier *opacity =
            symbol ? symbol->modifier(ui::ModifierKind::opacity) : nullptr;
        return opacity ? std::get<double>(opacity->props.at("value")) : 1.0;
    }
    // False means that the click was not taken, either because the button is disabled or because
    // there is none. Tests that care about the difference look for the button first.
    bool reset(const std::string &title) {
        const bool pressed = section->click(ui::Query::label("Reset " + title + " to Default"));
        settle();
        return pressed;
    }
    // The log is read from its start on each call, so the list grows over a test: after an own
    // value and a reset it holds both lines in order.
    std::vector<std::string> spoken() {
        std::vector<std::string> texts;
        for (const auto &call : app.desktop->log().calls("accessibility")) {
            if (call.name == "announce") {
                texts.push_back(call.arguments.at(0));
            }
        }
        return texts;
    }
    // The sandbox evidence keeps its default unless sandboxed is set, so the two conditions can be
    // varied independently.
    void environment(bool trusted, bool sandboxed) {
        RuntimeFacts facts;
        facts.accessibilityTrusted = trusted;
        if (sandboxed) {
            facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        }
        manager->publishedEnvironment.set(RuntimeEnvironment(facts));
        settle();
    }

    Uuid dock;
    // A member of the derived fixture is destroyed before those of its base, so the host goes
    // before the manager and the main loop it was built with.
    std::unique_ptr<ui::Host> section;
};

// Each title is also part of a button's label, as in "Reset Icon size to Default", so it has to
// match the row's wording exactly. The tint is not in the list and has a test of its own.
const std::vector<std::string> titles = {"Icon size",
                                         "Magnification",
                                         "Magnified size",
                                         "Spacing between icons",
                                         "Distance to the screen edge",
                                         "Background",
                                         "Background opacity",
                                         "Fade docks behind windows",
                                         "Corner roundness",
                                         "Show a dot under running apps",
                                         "Show names on hover",
                                         "Show notification badges"};

TEST_F(DockAppearanceSectionTest, ADockWithoutOwnValuesFollowsEveryDefault) {
    ASSERT_NE(section->find(ui::Query::probe("inspector.appearance")), nullptr);
    EXPECT_TRUE(shows("Dock Appearance"));
    for (const std::string &title : titles) {
        // The button is looked up before it is pressed, because reset() would also be false if it
        // were missing.
        EXPECT_NE(section->find(ui::Query::label("Reset " + title + " to Default")), nullptr)
            << title;
        EXPECT_FALSE(reset(title)) << title;
    }
    // 52 pt, On and 80 pt are the values from SetUp(); the other lines show defaults that this
    // fixture leaves alone.
    for (const char *line : {"As Default (52 pt)", "As Default (On)", "As Default (80 pt)",
                             "As Default (8 %)", "As Default (4 pt)", "As Default (Glass)",
                             "As Default (100 %)", "As Default (Off)", "As Default (60 %)"}) {
        EXPECT_TRUE(shows(line)) << line;
    }
}

TEST_F(DockAppearanceSectionTest, MovingASliderMakesItOwnAndResetFollowsTheDefaultAgain) {
    // 48 differs from the 52 of SetUp(), so the line can only come from this edit.
    edit([](DockSettings &s) { s.iconSize = 48; });
    ASSERT_TRUE(shows("As Default (48 pt)"));
    EXPECT_LT(resetOpacity("Icon size"), 0.5) << "an inherited value's reset looks usable";
    const std::size_t steps = model().undoStepCount();
    // Two moves of the same slider, 59.6 and then 60.0, add one undo step between them and are
    // announced once.
    ASSERT_TRUE(takes("Icon size", ui::Value(59.6)));
    ASSERT_TRUE(takes("Icon size", ui::Value(60.0)));
    EXPECT_EQ(record().iconSize, 60);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_TRUE(shows("Own value: 60 pt"));
    EXPECT_EQ(resetOpacity("Icon size"), 1);
    EXPECT_EQ(spoken(), std::vector<std::string>{"Icon size: Own value"});
    // The global option no longer reaches it.
    edit([](DockSettings &s) { s.iconSize = 50; });
    EXPECT_TRUE(shows("Own value: 60 pt"));

    ASSERT_TRUE(reset("Icon size"));
    EXPECT_FALSE(record().iconSize);
    // The default moved from 48 to 50 while the dock had its own 60, and the reset shows the
    // current 50.
    EXPECT_TRUE(shows("As Default (50 pt)"));
    // With the own value gone the button refuses a second press, which also adds no announcement
    // to the list below.
    EXPECT_FALSE(reset("Icon size"));
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{"Icon size: Own value", "Icon size: As Default"}));
}

TEST_F(DockAppearanceSectionTest, TheBareMaterialDisablesBackgroundSlidersButNotTheirResets) {
    // Both values are stored while the material still allows them, so that there is something left
    // to reset once the sliders are disabled.
    own(AppearanceFields::backgroundOpacity, 0.5);
    own(AppearanceFields::roundness, 0.25);
    // The picker takes its choice as text; "3" selects the clear material, which the row calls
    // None.
    ASSERT_TRUE(takes("Background", ui::Value(std::string("3"))));
    EXPECT_EQ(record().appearance, DockAppearance::clear);
    EXPECT_TRUE(shows("Own value: None"));
    EXPECT_FALSE(takes("Background opacity", ui::Value(0.7)));
    EXPECT_FALSE(takes("Corner roundness", ui::Value(0.4)));
    // Fading does not depend on the material, so this row still accepts a change.
    EXPECT_TRUE(takes("Fade docks behind windows", ui::Value(true)));
    EXPECT_TRUE(shows("Own value: 50 %")) << "roundness 0.25 reads as 50 %";
    EXPECT_TRUE(reset("Background opacity"));
    EXPECT_TRUE(reset("Corner roundness"));
    EXPECT_FALSE(record().backgroundOpacity);
    EXPECT_FALSE(record().roundness);
}

// "No Color" is a choice of the dock's own: the tint none, no longer the default's.
TEST_F(DockAppearanceSectionTest, NoColorIsStoredAsTheDocksOwnTint) {
    // With pink as the default, an own "no tint" and a missing value can be told apart: the first
    // reads "No Color", the second "As Default (Pink)".
    edit([](DockSettings &s) { s.backgroundTint = DockBackgroundTint::pink; });
    EXPECT_TRUE(shows("As Default (Pink)"));
    ASSERT_TRUE(section->click(ui::Query::label("No Color")));
    settle();
    // An empty optional does not equal none, so this passes only if the choice was really stored.
    EXPECT_EQ(record().backgroundTint, DockBackgroundTint::none);
    EXPECT_TRUE(shows("Own value: No Color"));
    // The clear material also disables the swatches, while the reset of the stored tint keeps
    // working.
    own(AppearanceFields::appearance, DockAppearance::clear);
    EXPECT_FALSE(section->click(ui::Query::label("Teal")));
    EXPECT_TRUE(reset("Tint"));
    EXPECT_FALSE(record().backgroundTint);
}

TEST_F(DockAppearanceSectionTest, TheMagnifiedSizeStartsAtTheDocksIconSizeAndFollowsMagnification) {
    // The dock's icons are now larger than the default magnified size of 80, which raises the
    // slider's lower end to 100.
    own(AppearanceFields::iconSize, 100.0);
    // Below 100 the slider holds at the 100 the dock already uses, so nothing is written.
    takes("Magnified size", ui::Value(50.0));
    EXPECT_FALSE(record().magnifiedSize);
    ASSERT_TRUE(takes("Magnified size", ui::Value(120.0)));
    EXPECT_EQ(record().magnifiedSize, 120);
    // Turning magnification off disables the slider but keeps the stored 120, which can still be
    // reset.
    own(AppearanceFields::magnification, false);
    EXPECT_TRUE(shows("Own value: Off"));
    EXPECT_FALSE(takes("Magnified size", ui::Value(150.0)));
    EXPECT_TRUE(reset("Magnified size"));
    // Spacing and opacity are stored as fractions and shown as percentages, 0.12 as 12 %.
    own(AppearanceFields::spacing, 0.12);
    EXPECT_TRUE(shows("Own value: 12 %"));
    own(AppearanceFields::backgroundOpacity, 1.0);
    EXPECT_TRUE(shows("Own value: 100 %"));
}

// Sandboxed, the dock's own magnification is offered only while it has one; badges cannot be
// shown there, yet their own value can still be reset.
TEST_F(DockAppearanceSectionTest, SandboxedMagnificationAndBadgesKeepOnlyWhatCanBeReset) {
    // The own value is stored before the sandbox is switched on, because the row takes no change
    // afterwards.
    own(AppearanceFields::showBadges, false);
    environment(true, true);
    // The reset button stands for the whole row here: it is absent while the dock has no
    // magnification of its own, returns with an own value and goes again after the reset.
    EXPECT_EQ(section->find(ui::Query::label("Reset Magnification to Default")), nullptr);
    own(AppearanceFields::magnification, false);
    EXPECT_NE(section->find(ui::Query::label("Reset Magnification to Default")), nullptr);
    EXPECT_TRUE(reset("Magnification"));
    EXPECT_EQ(section->find(ui::Query::label("Reset Magnification to Default")), nullptr);

    EXPECT_FALSE(takes("Show notification badges", ui::Value(true)));
    EXPECT_TRUE(shows("Own value: Off"));
    EXPECT_TRUE(reset("Show notification badges"));
    // This checks that no own value is left; a stored false would be an engaged optional and fail
    // here.
    EXPECT_FALSE(record().showBadges);
}

TEST_F(DockAppearanceSectionTest, BadgesThatNeedAPermissionShowTheNoteAndTheHintWhileOn) {
    // Outside the sandbox and without the accessibility permission, badges are on but wait for the
    // permission, so the note and the button to System Settings appear.
    environment(false, false);
    EXPECT_TRUE(shows("No effect yet"));
    EXPECT_NE(section->find(ui::Query::label("Open System Settings")), nullptr);
    ASSERT_TRUE(takes("Show notification badges", ui::Value(false)));
    // The comparison needs a stored false; an empty optional would not equal it.
    EXPECT_EQ(record().showBadges, false);
    EXPECT_FALSE(shows("No effect yet"));
    EXPECT_EQ(section->find(ui::Query::label("Open System Settings")), nullptr);
    // With the permission granted, switching badges on again brings no note.
    environment(true, false);
    EXPECT_TRUE(takes("Show notification badges", ui::Value(true)));
    EXPECT_FALSE(shows("No effect yet"));
}

TEST_F(DockAppearanceSectionTest, ARemovedDockShowsTheDefaultsAndTakesNoChange) {
    // An own 70 makes the later "As Default (52 pt)" meaningful: it shows that nothing of the
    // removed record is still displayed.
    own(AppearanceFields::iconSize, 70.0);
    edit([this](DockSettings &s) { s.removeDock(dock); });
    EXPECT_TRUE(shows("As Default (52 pt)"));
    EXPECT_FALSE(reset("Icon size"));
    const std::size_t steps = model().undoStepCount();
    // What the slider answers does not matter here; the unchanged undo count and the silence show
    // that nothing was written.
    takes("Icon size", ui::Value(90.0));
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_TRUE(spoken().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
