// The import preview sheet on a host: what it shows for a preview and without one, the count
// table's spoken rows, the display pickers that keep only choices other than the proposal, the
// toggles that run the preview again, and the keys that only ever cancel.
#include "Moorlane/settings/transfer/ImportSheet.h"

#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Puts the preview sheet on a host with a hand-made session and callbacks that only record:
// choices sent for a preview go to asked, confirmed ones to confirmed, and cancelling raises a
// counter. The preview's answer is whatever the test put in result, so these tests cover what the
// sheet asks and shows, not how an import is worked out. A test changes session and result first,
// then calls open(), then operates the controls and reads the latest entry of asked. Nothing here
// closes the sheet, so it can be used on after a cancel or a confirmation.
DisplayProposal proposal(std::string uuid, std::string name, DisplayResolution resolution,
                         std::optional<DisplayMatchReason> reason) {
    return {ExportedDisplay{.uuid = std::move(uuid), .name = std::move(name)},
            std::move(resolution), reason, 1};
}

class ImportSheetView : public ::testing::Test {
  protected:
    // The base case: two displays here, one proposal matched to the first and one without a match
    // that is kept waiting. The item counts have five digits so that grouping, if there were any,
    // would show.
    ImportSheetView() {
        session->fileName = "Setup.json";
        session->before.docks = 2;
        session->before.items = 12000;
        session->before.presets = 1;
        session->targets = {ExportedDisplay{.uuid = "HERE-A", .name = "Desk"},
                            ExportedDisplay{.uuid = "HERE-B", .name = "Wall"}};
        session->proposals = {proposal("FILE-1", "Studio", DisplayResolution::display("HERE-A"),
                                       DisplayMatchReason::sameUUID),
                              proposal("FILE-2", "Lost", DisplayResolution::keep(), std::nullopt)};
        result.after.docks = 3;
        result.after.items = 12500;
        result.after.presets = 2;
        result.report.visibleDocks = 2;
    }
    // The preview callback holds withPreview by value because it runs again after open() has
    // returned. It notes the choices before it decides on an answer, so requests without a preview
    // are recorded too.
    void open(bool withPreview = true) {
        ImportSheet sheet{
            session,
            [this,
             withPreview](const ImportChoices &choices) -> std::optional<ImportPreviewResult> {
                asked.push_back(choices);
                if (!withPreview) {
                    return std::nullopt;
                }
                return result;
            },
            [](const std::string &uuid) { return uuid == "HERE-A" ? "Desk" : "Wall"; },
            [this] { ++cancelled; },
            [this](const ImportChoices &choices) { confirmed.push_back(choices); },
            560};
        host = std::make_unique<ui::Host>(ui::Node(sheet), app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // The height leaves room for a long form. The test about scrolling lays the host out again at
    // the real height afterwards.
    void settle() {
        app.time.runUntilIdle();
        host->layout({ImportSheet::width, 3000});
        app.time.runUntilIdle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    // Found by the spoken label, which carries the name the display has in the file. Null when no
    // such picker is shown.
    const ui::Node *picker(const std::string &display) {
        return host->find(ui::Query::label("Where the docks of “" + display + "” go"));
    }
    // Without a picker the list is empty, so pick() stops at its range check and no null node is
    // read.
    std::vector<std::string> pickerTitles(const std::string &display) {
        std::vector<std::string> titles;
        if (const ui::Node *node = picker(display)) {
            for (const ui::Node &child : node->children) {
                titles.push_back(child.text());
            }
        }
        return titles;
    }
    // Picks an entry of the display's picker by its title.
    void pick(const std::string &display, const std::string &title) {
        const std::vector<std::string> titles = pickerTitles(display);
        // The pop-up's entries are indexed with the divider, which it leaves out, after the
        // displays of this machine.
        std::size_t index = 0;
        // The body is empty on purpose: the loop only moves index to the title, or to the end when
        // it is not offered.
        for (; index < titles.size() && titles[index] != title; ++index) {
        }
        ASSERT_LT(index, titles.size()) << title;
        // With two displays here, "On “Wall”" is entry 1 and keeps its index. "Keep for later" is
        // the third title, index 2, but 2 is the divider in the pop-up, so 3 is sent; "Do not
        // import" becomes 4.
        const std::size_t withDivider = index >= session->targets.size() ? index + 1 : index;
        ASSERT_TRUE(host->set(ui::Query::label("Where the docks of “" + display + "” go"),
                              ui::Value(std::to_string(withDivider))));
        settle();
    }

    SimulatedApplication app;
    // The sheet gets this same object, so a test's changes to it before open() are what the sheet
    // sees.
    std::shared_ptr<ImportSession> session = std::make_shared<ImportSession>();
    ImportPreviewResult result;
    std::vector<ImportChoices> asked;
    int cancelled = 0;
    std::vector<ImportChoices> confirmed;
    // Declared last and so destroyed first, while the main loop, the fonts and the lists its
    // callbacks write to still exist.
    std::unique_ptr<ui::Host> host;
};

// Shown both with and without a preview, so two tests look for it.
constexpr const char *stays =
    "What stays as it is on this Mac: everything about the macOS Dock (hiding it, its edge, "
    "stepping aside for it), the access for assistants, and opening at login.";

TEST_F(ImportSheetView, WithoutAPreviewOnlyTheLastNoteShowsAndEveryKeyCancels) {
    open(false);
    EXPECT_TRUE(shows(stays));
    EXPECT_TRUE(shows("Import these settings?"));
    EXPECT_FALSE(shows("What changes"));
    EXPECT_FALSE(shows("Displays"));
    EXPECT_EQ(picker("Studio"), nullptr);
    const ui::Node *replace = host->find(ui::Query::probe("import.confirm"));
    ASSERT_NE(replace, nullptr);
    const ui::Node *button = host->find(ui::Query::label("Replace Settings"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->enabled);
    // Holds if the click is turned down, and also if it is accepted but confirms nothing. What
    // matters is that a disabled button never leads to an import.
    EXPECT_FALSE(host->click(ui::Query::label("Replace Settings")) && !confirmed.empty());

    // Return must not act as the default for "Replace Settings". The cancel callback only counts,
    // so the sheet is still there for Escape.
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(host->key(platform::KeyCode::escape));
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(ImportSheetView, APreviewShowsNoticesCountsAndRemarks) {
    // The base case has two visible docks; zero is what brings up the warning.
    result.report.visibleDocks = 0;
    result.report.droppedDocks = 4;
    session->exported.isBareSettingsFile = true;
    open();
    const ui::Node *warning = host->find(
        ui::Query::text("After this import no dock would be shown on the displays connected now."));
    const ui::Node *bare = host->find(ui::Query::text(
        "This is a settings file, not an export. Displays can only be recognised by name."));
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(bare, nullptr);
    // Vertical positions grow downwards, so the warning stands above the note about the bare file.
    EXPECT_LT(warning->placedFrame.minY(), bare->placedFrame.minY());
    EXPECT_TRUE(shows("From the file “Setup.json”. Nothing changes until you click “Replace "
                      "Settings”."));
    // Each count row speaks as one element; large counts in plain digits.
    EXPECT_NE(host->find(ui::Query::label("Docks: now 2, after the import 3")), nullptr);
    EXPECT_NE(
        host->find(ui::Query::label("Items in their lists: now 12000, after the import 12500")),
        nullptr);
    EXPECT_NE(host->find(ui::Query::label("Stored presets: now 1, after the import 2")), nullptr);
    EXPECT_TRUE(shows("Docks that are not imported (presets included): 4"));
    EXPECT_TRUE(shows(stays));
    EXPECT_TRUE(host->find(ui::Query::label("Replace Settings"))->enabled);

    // Return still cancels; the click confirms with the choices as they are.
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(confirmed.empty());
    ASSERT_TRUE(host->click(ui::Query::label("Replace Settings")));
    ASSERT_EQ(confirmed.size(), 1u);
    // Choices nobody touched equal a default object: the proposals themselves are not written into
    // them.
    EXPECT_EQ(confirmed.front(), ImportChoices{});
}

TEST_F(ImportSheetView, APickerKeepsOnlyChoicesOtherThanTheProposal) {
    open();
    // The displays of this machine come first, in the session's order and under the names the
    // callback returns. The two choices without a display follow.
    EXPECT_EQ(
        pickerTitles("Studio"),
        (std::vector<std::string>{"On “Desk”", "On “Wall”", "Keep for later", "Do not import"}));
    EXPECT_TRUE(shows("Same display"));
    EXPECT_TRUE(shows("Not found here. The docks wait until this display is connected."));

    // A proposal of keep: picking keep adds nothing; a display adds it; keep again removes it.
    pick("Lost", "Keep for later");
    EXPECT_TRUE(asked.back().resolutions.empty());
    pick("Lost", "On “Wall”");
    // The key is the display's id in the file, the value names the display here. "FILE-2" to
    // "HERE-B" reads as: the docks of "Lost" go on "Wall".
    EXPECT_EQ(asked.back().resolutions, (std::map<std::string, DisplayResolution>{
                                            {"FILE-2", DisplayResolution::display("HERE-B")}}));
    EXPECT_TRUE(shows("Your choice."));
    pick("Lost", "Keep for later");
    EXPECT_TRUE(asked.back().resolutions.empty());

    // Display A proposed: B, then A again removes the entry and the reason returns.
    pick("Studio", "On “Wall”");
    // Only the entry for "Studio" is left in the map, because going back to the proposal took the
    // one for "Lost" out.
    EXPECT_EQ(asked.back().resolutions.size(), 1u);
    EXPECT_FALSE(shows("Same display"));
    pick("Studio", "Do not import");
    // A further choice for the same display replaces the earlier one under its key.
    EXPECT_EQ(asked.back().resolutions.at("FILE-1"), DisplayResolution::drop());
    EXPECT_TRUE(shows("Your choice. The docks of this display are not imported."));
    pick("Studio", "On “Desk”");
    EXPECT_TRUE(asked.back().resolutions.empty());
    EXPECT_TRUE(shows("Same display"));

    // The confirmation carries the choices of the last preview.
    pick("Lost", "Do not import");
    ASSERT_TRUE(host->click(ui::Query::label("Replace Settings")));
    ASSERT_EQ(confirmed.size(), 1u);
    // The last preview asked for is the one the user saw, so the confirmed choices must be equal
    // to it, the drop for "Lost" included.
    EXPECT_EQ(confirmed.front(), asked.back());
}

TEST_F(ImportSheetView, WithoutDisplaysHereThePickerOffersOnlyKeepAndDrop) {
    // The proposal for "Studio" still points to "HERE-A", yet the picker takes its displays from
    // the targets alone.
    session->targets.clear();
    open();
    EXPECT_EQ(pickerTitles("Studio"),
              (std::vector<std::string>{"Keep for later", "Do not import"}));
}

TEST_F(ImportSheetView, TheTogglesRunThePreviewAgainAndItemsAreCountedOnce) {
    // "Atlas" is reported twice but listed and counted once: three reported items give "(2):
    // Atlas, Cove".
    result.report.missingApps = {
        {DockItemKind::app, "Atlas"}, {DockItemKind::app, "Atlas"}, {DockItemKind::app, "Cove"}};
    result.report.outsideItems = {{DockItemKind::file, "notes.txt"}};
    open();
    EXPECT_TRUE(shows("Apps, folders and files"));
    const std::string missing =
        "Apps that are not installed on this Mac (2): Atlas, Cove. Otherwise they stay in the "
        "dock with a question mark and work as soon as the app is installed.";
    EXPECT_TRUE(shows(missing));
    // Opening has already asked for a preview, so only growth from here on shows that the toggle
    // asked again. How many requests follow is left open.
    const std::size_t before = asked.size();
    ASSERT_TRUE(host->set(ui::Query::label("Leave these apps out"), ui::Value(true)));
    settle();
    ASSERT_GT(asked.size(), before);
    EXPECT_TRUE(asked.back().leaveOutMissingApps);
    // Each toggle sets a field of its own; this one must not switch on the other.
    EXPECT_FALSE(asked.back().takeOutsideItems);
    // Still listed by the new report: the toggle stays.
    EXPECT_NE(host->find(ui::Query::label("Leave these apps out")), nullptr);
    ASSERT_TRUE(host->set(ui::Query::label("Also take over these apps and files from other places"),
                          ui::Value(true)));
    settle();
    EXPECT_TRUE(asked.back().takeOutsideItems);
}

TEST_F(ImportSheetView, OnlyItemsThatCannotBeImportedShowANoteWithoutToggles) {
    // These items leave nothing to decide, so the note stands alone and neither toggle appears.
    result.report.inaccessibleItems = {{DockItemKind::folder, "Projects"}};
    open();
    EXPECT_TRUE(shows("Folders and files that cannot be imported (1): Projects. This edition only "
                      "gets access to folders you drag onto a dock yourself; add them again "
                      "afterwards."));
    EXPECT_EQ(host->find(ui::Query::label("Leave these apps out")), nullptr);
    EXPECT_EQ(host->find(ui::Query::label("Also take over these apps and files from other places")),
              nullptr);
}

// A file of many displays: the form between the header and the footer scrolls inside the sheet's
// height, and the footer with its buttons stays at the sheet's bottom edge.
TEST_F(ImportSheetView, ATallPreviewScrollsInsideTheSheetAndKeepsItsFooter) {
    // Twelve more displays join the two of the base case, enough rows to outgrow the sheet. They
    // share a name and differ only in their ids.
    for (int n = 3; n <= 14; ++n) {
        session->proposals.push_back(proposal("FILE-" + std::to_string(n), "Unknown",
                                              DisplayResolution::keep(), std::nullopt));
    }
    open();
    // As the settings window shows it: a sheet 560 points high.
    host->layout({ImportSheet::width, 560});
    app.time.runUntilIdle();
    const ui::Node *form = nullptr;
    // Searches depth first and keeps the first form it meets. It is a std::function because it
    // calls itself by name. The pointer leads into the host's tree, so the host is not laid out
    // again after this.
    std::function<void(const ui::Node &)> find = [&](const ui::Node &node) {
        if (node.kind == ui::Kind::form && !form) {
            form = &node;
        }
        for (const ui::Node &child : node.children) {
            find(child);
        }
    };
    find(host->tree());
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->children.empty());
    // The content is taller than the frame that holds it, which means the form scrolls and was not
    // squeezed to fit.
    EXPECT_GT(form->children.front().placedFrame.size.height, form->placedFrame.size.height);
    const Rect sheet = host->tree().placedFrame;
    EXPECT_EQ(sheet.size.height, 560);
    EXPECT_LE(form->placedFrame.maxY(), sheet.maxY());
    for (const char *probe : {"import.confirm", "import.cancel"}) {
        const ui::Node *button = host->find(ui::Query::probe(probe));
        ASSERT_NE(button, nullptr) << probe;
        // Each button begins below the form's bottom edge and ends inside the sheet, so it stays
        // in view however long the form gets.
        EXPECT_GT(button->placedFrame.minY(), form->placedFrame.maxY()) << probe;
        EXPECT_LE(button->placedFrame.maxY(), sheet.maxY()) << probe;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
