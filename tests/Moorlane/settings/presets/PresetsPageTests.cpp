// The Presets page over a running manager's settings model: its captions and rows by what is on
// screen, the save sheet (the suggested slot, its caption and button, and the save asked only
// once the sheet has gone), the slot rows (badges, buttons, renaming in place with Return, a click
// elsewhere and Escape), and the editor of what a preset opens.
#include "Moorlane/settings/presets/PresetSaveSheet.h"
#include "Moorlane/settings/presets/PresetSlotRow.h"
#include "Moorlane/settings/presets/PresetTargetsEditor.h"
#include "Moorlane/settings/presets/PresetsPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/presets/EndsEditingOutside.h"
#include "Moorlane/support/ItemFactory.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/ui/Host.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class PresetsPageTest : public ManagerFixture {
  protected:
    ui::Host &open() {
        start();
        model = manager->settingsModel();
        host = std::make_unique<ui::Host>(PresetsPage{model, &registry}, app.time.mainLoop(),
                                          *app.record->fonts);
        settle();
        return *host;
    }
    void settle() {
        app.time.runUntilIdle();
        host->layout({720, 3000});
        app.time.runUntilIdle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    const ui::Node *labelled(const std::string &label) {
        return host->find(ui::Query::label(label));
    }
    bool enabled(const std::string &label) {
        const ui::Node *node = labelled(label);
        EXPECT_NE(node, nullptr) << label;
        return node && node->enabled;
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        ASSERT_TRUE(manager->edit(change));
        settle();
    }
    void iconSize(double size) {
        edit([size](DockSettings &s) { s.iconSize = size; });
    }
    // Frames of the slot rows' name fields, top to bottom.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> found;
        for (const std::int64_t slot : {1, 2, 3}) {
            if (labelled("Name of slot " + std::to_string(slot))) {
                found.push_back("Slot " + std::to_string(slot));
            }
        }
        return found;
    }

    SettingsExtensionRegistry registry;
    std::shared_ptr<SettingsModel> model;
    std::unique_ptr<ui::Host> host;
};

constexpr const char *notSaved =
    "The docks and settings on screen are not saved in any slot right now.";

TEST_F(PresetsPageTest, TheCaptionsFollowWhatIsOnScreenAndOnlyStoredSlotsHaveRows) {
    open();
    EXPECT_NE(host->find(ui::Query::probe("presets.slots")), nullptr);
    EXPECT_NE(host->find(ui::Query::anchor("Save Arrangement…")), nullptr);
    EXPECT_TRUE(shows(notSaved));
    EXPECT_TRUE(rowTitles().empty());

    model->state().requestSavePreset(2);
    settle();
    EXPECT_TRUE(shows("On screen right now: “Preset 2”."));
    EXPECT_FALSE(shows(notSaved));
    iconSize(40);
    EXPECT_TRUE(shows("On screen right now: “Preset 2”."));
    EXPECT_TRUE(shows(notSaved));

    model->state().requestSavePreset(3);
    iconSize(44);
    model->state().requestSavePreset(1);
    settle();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Slot 1", "Slot 2", "Slot 3"}));
    model->state().requestClearPreset(1);
    model->confirmation()->action();
    settle();
    // The last saved slot is gone: nothing is on screen any more.
    EXPECT_FALSE(shows("On screen right now: “Preset 1”."));
    EXPECT_TRUE(shows(notSaved));
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Slot 2", "Slot 3"}));
    // Rows stand in slot order, slot 2 above slot 3.
    EXPECT_LT(labelled("Name of slot 2")->placedFrame.minY(),
              labelled("Name of slot 3")->placedFrame.minY());
    // The name field's text is at the small control size, as the caption beside it.
    EXPECT_DOUBLE_EQ(labelled("Name of slot 2")->resolvedFont.size, 11);
}

TEST_F(PresetsPageTest, WhatAPresetStoresNamesTheAutomationPageOnlyWhereItIsOffered) {
    open();
    EXPECT_NE(host->find(ui::Query::probe("presets.scope")), nullptr);
    const auto pages = model->state().pages();
    const bool offered =
        std::find(pages.begin(), pages.end(), SettingsPage::automation) != pages.end();
    const std::optional<std::string> note = PresetsPage::automationNote(true);
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, "An assistant or the command line can save and load presets as well. You set "
                     "this up under “AI & Automation”.");
    EXPECT_EQ(PresetsPage::automationNote(false), std::nullopt);
    EXPECT_EQ(shows(*note), offered);
}

TEST(PresetsPageStatics, TheSuggestedSlotAndTheStoredSlots) {
    platform::Platform bare;
    platform::ScopedPlatform installed{bare};
    DockSettings settings;
    EXPECT_EQ(PresetSaveSheet::suggestedSlot(settings), 1);
    settings.savePreset(1, std::nullopt);
    settings.savePreset(3, std::nullopt);
    EXPECT_EQ(PresetSaveSheet::suggestedSlot(settings), 2);
    EXPECT_EQ(PresetsPage::savedSlots(settings), (std::vector<std::int64_t>{1, 3}));
    settings.iconSize = 40;
    settings.normalize();
    settings.savePreset(2, std::nullopt);
    // All stored: the one on screen.
    EXPECT_EQ(PresetSaveSheet::suggestedSlot(settings), 2);
    settings.iconSize = 60;
    settings.normalize();
    EXPECT_EQ(PresetSaveSheet::suggestedSlot(settings), 1);
    EXPECT_EQ(PresetSlotRow::dockCount(1), "1 dock");
    EXPECT_EQ(PresetSlotRow::dockCount(0), "0 docks");
    EXPECT_EQ(PresetSlotRow::dockCount(2), "2 docks");
}

TEST_F(PresetsPageTest, TheSheetSavesOnlyAfterItHasGoneAndAsksBeforeReplacing) {
    open();
    model->state().requestSavePreset(1);
    model->state().requestSavePreset(3);
    settle();
    ASSERT_TRUE(host->click(ui::Query::text("Save Arrangement…")));
    settle();
    ASSERT_TRUE(host->presentsSheet());
    // Slot 2 is the empty one: chosen, no caption, "Save".
    const ui::Node *two = labelled("Slot 2: Empty");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(shows("Save"));
    EXPECT_FALSE(shows("This slot is already used. You’ll be asked before replacing it."));

    // Escape cancels: nothing saved.
    ASSERT_TRUE(host->key(platform::KeyCode::escape));
    settle();
    EXPECT_FALSE(host->presentsSheet());
    EXPECT_FALSE(manager->settings->preset(2));

    // The stored slot 1: caption and "Save…"; Return hands it over, and the question comes
    // only once the sheet has gone.
    ASSERT_TRUE(host->click(ui::Query::text("Save Arrangement…")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Slot 1: Preset 1")));
    settle();
    EXPECT_TRUE(shows("This slot is already used. You’ll be asked before replacing it."));
    EXPECT_TRUE(shows("Save…"));
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    app.time.runUntilIdle();
    EXPECT_FALSE(host->presentsSheet());
    settle();
    ASSERT_TRUE(model->confirmation());
    EXPECT_EQ(model->confirmation()->title, "Replace preset “Preset 1”?");

    // An empty slot is saved at once, after the sheet.
    model->setConfirmation(std::nullopt);
    ASSERT_TRUE(host->click(ui::Query::text("Save Arrangement…")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::text("Save")));
    settle();
    EXPECT_TRUE(manager->settings->preset(2));
    EXPECT_FALSE(model->confirmation());
    EXPECT_EQ(model->toast()->text, "Saved as “Preset 2”");
}

TEST_F(PresetsPageTest, TheBadgeAndTheButtonsFollowTheSlotOnScreen) {
    open();
    model->state().requestSavePreset(1);
    iconSize(40);
    model->state().requestSavePreset(2);
    model->state().loadPreset(1);
    settle();
    const auto badge = [&](std::int64_t slot) {
        return PresetSlotRow::onScreenBadge(*model, slot, platform::Appearance::light);
    };
    ASSERT_TRUE(badge(1));
    EXPECT_EQ(badge(1)->symbol, "checkmark.circle.fill");
    EXPECT_FALSE(badge(1)->spokenText);
    EXPECT_FALSE(badge(2));
    EXPECT_FALSE(enabled("Load slot 1"));
    EXPECT_TRUE(enabled("Load slot 2"));
    EXPECT_EQ(labelled("Save the current docks and settings in slot 1"), nullptr);

    iconSize(36);
    ASSERT_TRUE(badge(1));
    EXPECT_EQ(badge(1)->symbol, "pencil.circle.fill");
    EXPECT_EQ(badge(1)->spokenText, std::optional<std::string>("On screen – changed"));
    EXPECT_TRUE(enabled("Load slot 1"));
    ASSERT_NE(labelled("Save the current docks and settings in slot 1"), nullptr);
    // A slot not loaded or saved last never shows the orange badge or "Save…".
    EXPECT_EQ(labelled("Save the current docks and settings in slot 2"), nullptr);

    // Slot 2's content on screen while slot 1 was loaded last: slot 2 is green.
    iconSize(40);
    ASSERT_TRUE(badge(2));
    EXPECT_EQ(badge(2)->symbol, "checkmark.circle.fill");
    EXPECT_FALSE(enabled("Load slot 2"));
    // Two slots holding the same: only the one stored first is on screen.
    model->state().requestSavePreset(1);
    model->confirmation()->action();
    settle();
    EXPECT_TRUE(badge(1));
    EXPECT_FALSE(badge(2));
    EXPECT_TRUE(enabled("Load slot 2"));
    ASSERT_TRUE(host->click(ui::Query::label("Clear slot 2")));
    settle();
    EXPECT_EQ(model->confirmation()->title, "Clear preset “Preset 2”?");
}

TEST_F(PresetsPageTest, LoadsWithIsShownOnlyWhilePresetsLoadAutomatically) {
    open();
    model->state().requestSavePreset(1);
    edit([](DockSettings &s) {
        s.knownDisplays["AAAA"] = "Studio Display";
        s.knownDisplays["BBBB"] = "Built-in";
        s.claimDisplaySet(DisplaySet::fingerprint({std::string("AAAA"), std::string("BBBB")}), 1);
        s.claimDisplaySet(DisplaySet::fingerprint({std::string("BBBB")}), 1);
    });
    EXPECT_FALSE(shows("Loads with: Built-in + Studio Display; Built-in"));
    EXPECT_EQ(PresetSlotRow::loadsWithText(*model, 1), std::nullopt);
    edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::ask; });
    EXPECT_TRUE(shows("Loads with: Built-in + Studio Display; Built-in"));
    EXPECT_TRUE(shows("1 dock") || shows("2 docks") || shows("0 docks"));
}

TEST_F(PresetsPageTest, ReturnStoresTheNameOnceAndAnOutsideRenameFollowsOnlyWhileNotEditing) {
    open();
    model->state().requestSavePreset(1);
    model->state().requestSavePreset(2);
    model->state().renamePreset(2, "Travel");
    settle();
    const ui::Node *field = labelled("Name of slot 1");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->prop("placeholder") ? std::get<std::string>(*field->prop("placeholder"))
                                         : std::string(),
              "Preset 1");
    ASSERT_TRUE(host->focus(ui::Query::label("Name of slot 1")));
    settle();
    ASSERT_TRUE(host->type(ui::Query::label("Name of slot 1"), "travel"));
    settle();
    // Renamed elsewhere while the field has the focus: the typed text stays.
    model->state().renamePreset(1, "Elsewhere");
    settle();
    EXPECT_EQ(host->find(ui::Query::label("Name of slot 1"))->handlers->get(),
              ui::Value(std::string("travel")));
    const std::size_t steps = model->undoStepCount();
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    settle();
    // Made unique against slot 2 ignoring case, stored once.
    EXPECT_EQ(manager->settings->preset(1)->name, "travel 2");
    EXPECT_EQ(model->toast()->text, "Saved as “travel 2”");
    EXPECT_EQ(model->undoStepCount(), steps + 1);
    EXPECT_EQ(host->find(ui::Query::label("Name of slot 1"))->handlers->get(),
              ui::Value(std::string("travel 2")));

    // Not editing: an undo shows in the field.
    ASSERT_TRUE(model->undo());
    settle();
    EXPECT_EQ(host->find(ui::Query::label("Name of slot 1"))->handlers->get(),
              ui::Value(std::string("Elsewhere")));

    // Emptied and stored: no name, the placeholder is back.
    ASSERT_TRUE(host->focus(ui::Query::label("Name of slot 1")));
    settle();
    ASSERT_TRUE(host->set(ui::Query::label("Name of slot 1"), ui::Value(std::string())));
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    settle();
    EXPECT_EQ(manager->settings->preset(1)->name, "");
    EXPECT_EQ(model->state().presetTitle(1), "Preset 1");
}

// The page in the settings window's place: a hosting view in a window, clicked and typed into
// through the simulated input, so that the outside-click monitor sees what the window sees.
class PresetsPageWindowTest : public PresetsPageTest {
  protected:
    void show() {
        start();
        model = manager->settingsModel();
        model->state().requestSavePreset(1);
        model->state().requestSavePreset(3);
        app.time.runUntilIdle();
        view = std::make_shared<ui::HostingView>(PresetsPage{model, &registry}, "Presets");
        window = app.record->windows->makeWindow({.level = 30});
        window->setFrame({{100, 50}, {720, 1200}}, true);
        view->setFrame({{0, 0}, {720, 1200}});
        window->setContentView(view);
        window->orderFrontRegardless();
        window->setCanBecomeKey([] { return true; });
        window->makeKey();
        ASSERT_TRUE(window->isKey());
        window->makeFirstResponder(view.get());
        layout();
    }
    void layout() {
        app.time.runUntilIdle();
        view->host().layout({720, 1200});
        app.time.runUntilIdle();
    }
    // A click at the middle of the node, in screen space (the view is flipped).
    void clickOn(const std::string &label) {
        const ui::Node *node = view->host().find(ui::Query::label(label));
        ASSERT_NE(node, nullptr) << label;
        const Rect frame = node->placedFrame;
        input.moveTo({100 + frame.midX(), 50 + 1200 - frame.midY()});
        input.click();
        layout();
    }
    std::string fieldText() {
        const ui::Node *field = view->host().find(ui::Query::label("Name of slot 1"));
        return field ? std::get<std::string>(field->handlers->get()) : "<none>";
    }
    void typeName(const std::string &text) {
        clickOn("Name of slot 1");
        ASSERT_TRUE(view->host().focus(ui::Query::label("Name of slot 1")));
        ASSERT_TRUE(view->host().type(ui::Query::label("Name of slot 1"), text));
        layout();
        ASSERT_TRUE(view->host().isEditingText());
    }

    platform::sim::SimulatedEventMonitors &monitors() {
        return dynamic_cast<platform::sim::SimulatedEventMonitors &>(*app.record->monitors);
    }

    platform::sim::Input input{*app.record, *app.desktop};
    std::shared_ptr<ui::HostingView> view;
    std::shared_ptr<platform::Window> window;
};

TEST_F(PresetsPageWindowTest, AClickElsewhereStoresTheNameOnceAndStillReachesItsButton) {
    show();
    const std::size_t locals = monitors().localCount();
    typeName("Desk");
    EXPECT_EQ(monitors().localCount(), locals + 1);
    const std::size_t steps = model->undoStepCount();
    // A click on the field itself leaves the editing alone.
    clickOn("Name of slot 1");
    EXPECT_TRUE(view->host().isEditingText());
    EXPECT_EQ(model->undoStepCount(), steps);
    clickOn("Clear slot 3");
    EXPECT_EQ(manager->settings->preset(1)->name, "Desk");
    EXPECT_EQ(model->undoStepCount(), steps + 1);
    EXPECT_FALSE(view->host().isEditingText());
    // The click went on to its button.
    ASSERT_TRUE(model->confirmation());
    EXPECT_EQ(model->confirmation()->title, "Clear preset “Preset 3”?");
    // The monitor lived only while the name was edited.
    EXPECT_EQ(monitors().localCount(), locals);
}

TEST_F(PresetsPageWindowTest, EscapePutsTheStoredNameBackUnlessACompositionIsOpen) {
    show();
    model->state().renamePreset(1, "Desk");
    layout();
    typeName("Office");
    bool windowHeard = false;
    view->host().setWindowKeyHandler([&](std::uint16_t code, platform::ModifierFlags) {
        windowHeard = code == platform::KeyCode::escape;
        return windowHeard;
    });
    // An input method composing: Escape is its own.
    view->host().setComposing(true);
    input.key(platform::KeyCode::escape);
    layout();
    view->host().setComposing(false);
    EXPECT_TRUE(windowHeard);
    EXPECT_EQ(window->firstResponder(), view.get());
    EXPECT_TRUE(view->host().isEditingText());
    EXPECT_EQ(fieldText(), "DeskOffice");

    const std::size_t steps = model->undoStepCount();
    windowHeard = false;
    input.key(platform::KeyCode::escape);
    layout();
    EXPECT_FALSE(windowHeard);
    EXPECT_FALSE(view->host().isEditingText());
    EXPECT_EQ(fieldText(), "Desk");
    EXPECT_EQ(manager->settings->preset(1)->name, "Desk");
    EXPECT_EQ(model->undoStepCount(), steps);
    // Not editing any more: Escape is the window's again.
    input.key(platform::KeyCode::escape);
    layout();
    EXPECT_TRUE(windowHeard);
}

// The page served elsewhere (the viewer): the clicks and keys handed to its host pass the
// application's local monitors, so a click elsewhere and Escape end the rename as in a window.
TEST_F(PresetsPageTest, ClicksAndKeysHandedToTheHostEndTheRenameThroughTheMonitors) {
    open();
    host->setLocalMonitors(app.record->monitors.get());
    model->state().requestSavePreset(1);
    model->state().requestSavePreset(3);
    model->state().renamePreset(1, "Desk");
    settle();
    const ui::Query name = ui::Query::label("Name of slot 1");
    const auto fieldText = [&] { return std::get<std::string>(host->find(name)->handlers->get()); };
    const auto editName = [&](const std::string &text) {
        ASSERT_TRUE(host->focus(name));
        settle();
        ASSERT_TRUE(host->type(name, text));
        settle();
        ASSERT_TRUE(host->isEditingText());
    };

    editName("Office");
    const std::size_t steps = model->undoStepCount();
    // Elsewhere: stored once, and the click still reaches its button.
    EXPECT_TRUE(host->click(ui::Query::label("Clear slot 3")));
    settle();
    EXPECT_EQ(manager->settings->preset(1)->name, "DeskOffice");
    EXPECT_EQ(model->undoStepCount(), steps + 1);
    EXPECT_FALSE(host->isEditingText());
    ASSERT_TRUE(model->confirmation());
    model->setConfirmation(std::nullopt);
    settle();

    // Escape puts the stored name back and is swallowed; with a composition open it is left on.
    editName(" and more");
    bool windowHeard = false;
    host->setWindowKeyHandler([&](std::uint16_t code, platform::ModifierFlags) {
        windowHeard = code == platform::KeyCode::escape;
        return windowHeard;
    });
    host->setComposing(true);
    EXPECT_TRUE(host->key(platform::KeyCode::escape));
    settle();
    EXPECT_TRUE(windowHeard);
    EXPECT_TRUE(host->isEditingText());
    host->setComposing(false);
    windowHeard = false;
    EXPECT_TRUE(host->key(platform::KeyCode::escape));
    settle();
    EXPECT_FALSE(windowHeard);
    EXPECT_FALSE(host->isEditingText());
    EXPECT_EQ(fieldText(), "DeskOffice");
    EXPECT_EQ(manager->settings->preset(1)->name, "DeskOffice");
    EXPECT_EQ(model->undoStepCount(), steps + 1);
}

// ---- What a preset opens ----

class PresetTargetsTest : public PresetsPageTest {
  protected:
    void SetUp() override {
        PresetsPageTest::SetUp();
        open();
        model->state().requestSavePreset(1);
        settle();
        const Path home = app.temp.path() / "home";
        app.temp.write("home/Apps/Atlas.app/Contents/Info.plist",
                       R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.atlas</string>
<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)");
        app.temp.write("home/Docs/notes.txt", "notes");
        app.temp.write("home/Docs/run.sh", "#!/bin/sh\n");
        atlas = home / "Apps/Atlas.app";
        notes = home / "Docs/notes.txt";
        script = home / "Docs/run.sh";
    }
    std::vector<DockItem> targets() { return manager->settings->preset(1)->openOnLoad; }
    std::vector<std::string> spoken() {
        std::vector<std::string> texts;
        const auto *access = dynamic_cast<const platform::sim::SimulatedAccessibility *>(
            app.record->accessibility.get());
        for (const auto &announcement : access->announcements()) {
            texts.push_back(announcement.text);
        }
        return texts;
    }
    Path atlas, notes, script;
};

TEST_F(PresetTargetsTest, ChosenItemsAreAddedExceptProgramsWhichAreSpokenByName) {
    EXPECT_TRUE(shows("Nothing else opens. Add apps, files, folders or links to open them each "
                      "time this preset is loaded."));
    EXPECT_TRUE(enabled("Add app or file to open with slot 1"));
    EXPECT_TRUE(enabled("Add link to open with slot 1"));
    app.desktop->queuePanel(std::vector<Path>{atlas, notes, script});
    ASSERT_TRUE(host->click(ui::Query::label("Add app or file to open with slot 1")));
    settle();
    ASSERT_EQ(targets().size(), 2U);
    EXPECT_EQ(targets()[0].kind, DockItemKind::app);
    EXPECT_EQ(targets()[1].path, notes.native());
    EXPECT_EQ(model->state().settings().preset(1)->openOnLoad, targets());
    EXPECT_TRUE(shows("Atlas"));
    EXPECT_TRUE(shows("notes.txt"));
    const std::vector<std::string> said = spoken();
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "“run.sh” was not added: opening it would run a program."),
              said.end());
    const auto chooser = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(chooser.empty());
    EXPECT_EQ(chooser.back().arguments.front(), "Open when loading");

    // The same file again is dropped by the cleaning; a cancelled panel changes nothing.
    const std::size_t steps = model->undoStepCount();
    app.desktop->queuePanel(std::vector<Path>{notes});
    ASSERT_TRUE(host->click(ui::Query::label("Add app or file to open with slot 1")));
    app.desktop->queuePanel(std::nullopt);
    ASSERT_TRUE(host->click(ui::Query::label("Add app or file to open with slot 1")));
    settle();
    EXPECT_EQ(targets().size(), 2U);
    EXPECT_EQ(model->undoStepCount(), steps);

    // Removing takes effect at once and is undone in one step.
    ASSERT_TRUE(host->click(ui::Query::label("Remove “notes.txt”")));
    settle();
    EXPECT_EQ(targets().size(), 1U);
    ASSERT_TRUE(model->undo());
    settle();
    EXPECT_EQ(targets().size(), 2U);
}

TEST_F(PresetTargetsTest, TwelveTargetsDisableBothButtonsAndLinksShowTheirNames) {
    std::vector<DockItem> many;
    for (int n = 0; n < 12; ++n) {
        many.push_back(DockItem::link(*Url::parse("https://example.com/" + std::to_string(n)),
                                      "Site " + std::to_string(n)));
    }
    edit([&](DockSettings &s) { s.setOpenOnLoad(many, 1); });
    EXPECT_FALSE(enabled("Add app or file to open with slot 1"));
    EXPECT_FALSE(enabled("Add link to open with slot 1"));
    EXPECT_TRUE(shows("Site 11"));
    ASSERT_TRUE(host->click(ui::Query::label("Remove “Site 0”")));
    settle();
    EXPECT_TRUE(enabled("Add app or file to open with slot 1"));
    EXPECT_TRUE(enabled("Add link to open with slot 1"));

    // Icons: a link's symbol, and the dashed question mark for a target that cannot be found.
    EXPECT_EQ(PresetTargetsEditor::icon(many[0]).symbol, std::optional<std::string>("link"));
    DockItem lost;
    lost.kind = DockItemKind::file;
    lost.name = "Lost";
    EXPECT_EQ(PresetTargetsEditor::icon(lost).symbol,
              std::optional<std::string>("questionmark.square.dashed"));
    const PresetTargetsEditor::Icon found = PresetTargetsEditor::icon(ItemFactory::item(notes));
    EXPECT_EQ(found.path, std::optional<Path>(notes));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
