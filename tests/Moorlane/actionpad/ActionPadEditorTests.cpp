// The Action Pad editor on the view tree over a running manager's settings model: the intro and
// Help, the application list loading in the background with present and missing apps, queries,
// adding an app, OK and Cancel with their keys, and a pad removed while the editor is open.
#include "Moorlane/actionpad/ActionPadEditor.h"

#include "Moorlane/manager/DockManager.h"
#include "platform/system/StandardPaths.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs each test on a dock with three application bundles in the temporary folder: Atlas directly
// on the pad, Notes inside a group, Zeta not on it, so that a test can add it. open() creates the
// host that row(), intro() and rowLabels() read, so it has to come before them.
class ActionPadEditorTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        apps = app.temp.path() / "Applications";
        for (const char *name : {"Atlas", "Notes", "Zeta"}) {
            const Path contents = apps / (std::string(name) + ".app") / "Contents";
            std::filesystem::create_directories(contents);
            // A minimal property list gives each bundle its own identifier, such as
            // org.example.Atlas.
            std::ofstream(contents / "Info.plist")
                << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.)"
                << name
                << R"(</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";
        }
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [](DockConfig &d) { d.actionPad = true; });
        }));
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items = {
                DockItem::app((apps / "Atlas.app").native(), std::nullopt, "Atlas"),
                DockItem::group("Tools", {DockItem::app((apps / "Notes.app").native())})};
        }));
        // Drains the work the edits queued, so that a test starts from a settled manager.
        app.time.runUntilIdle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Opens the editor in the model first, since the view is built from the editor object the
    // model then holds. Empty roots mean the fixture's own folder. It does not settle, so a caller
    // can still see the state before the scan answers.
    ui::Host &open(std::vector<std::string> roots = {}) {
        model().openActionPadEditor(dock);
        EXPECT_TRUE(model().actionPadEditor());
        if (roots.empty()) {
            roots = {apps.native()};
        }
        // The callback holds its own copy of the roots, so it stays valid after open() returns.
        host = std::make_unique<ui::Host>(ActionPadEditor::view(manager->settingsModel(),
                                                                *model().actionPadEditor(),
                                                                [roots] { return roots; }),
                                          app.time.mainLoop(), *app.record->fonts);
        host->tree();
        return *host;
    }
    void settle() { app.time.runUntilIdle(); }
    const ui::Node *row(const std::string &label) { return host->find(ui::Query::label(label)); }
    bool intro() { return host->find(ui::Query::anchor("actionPad.intro")) != nullptr; }
    // Labels of the list's direct children, in order. A missing list gives an empty vector; a
    // child without a label gives "?", so it fails a comparison instead of dropping out of it.
    std::vector<std::string> rowLabels() {
        std::vector<std::string> labels;
        const ui::Node *list = host->find(ui::Query::anchor("actionPad.editor.apps"));
        for (const ui::Node &child : list ? list->children : std::vector<ui::Node>{}) {
            labels.push_back(child.accessibility("label").value_or("?"));
        }
        return labels;
    }

    Uuid dock;
    Path apps;
    // Announcements since SetUp, oldest first. No test here clears them, so a comparison covers
    // the whole run.
    std::vector<std::string> spoken;
    // Destroyed before the base fixture's application, whose main loop and fonts it was built
    // with.
    std::unique_ptr<ui::Host> host;
};

TEST_F(ActionPadEditorTest, TheIntroShowsOnTheFirstOpeningOnlyAndHelpTogglesIt) {
    open();
    settle();
    EXPECT_TRUE(intro());
    ASSERT_TRUE(host->click(ui::Query::anchor("actionPad.intro.ok")));
    settle();
    EXPECT_FALSE(intro());
    model().finishActionPadEditor(false);

    // The same model opens the editor again in a new host, so what hides the intro now has
    // outlived the first view.
    open();
    settle();
    EXPECT_FALSE(intro()) << "shown once on this machine";
    ASSERT_TRUE(host->click(ui::Query::label("Help")));
    settle();
    EXPECT_TRUE(intro());
    ASSERT_TRUE(host->click(ui::Query::label("Help")));
    settle();
    EXPECT_FALSE(intro());
    model().finishActionPadEditor(false);

    // Without a defaults store: every time.
    model().defaults = nullptr;
    // Two openings, because one alone would not tell "every time" from "once more".
    for (int opening = 0; opening < 2; ++opening) {
        open();
        settle();
        EXPECT_TRUE(intro()) << opening;
        model().finishActionPadEditor(false);
    }
}

TEST_F(ActionPadEditorTest, TheAppListLoadsThenMarksWhatThePadHolds) {
    open();
    // open() runs no virtual time, so the loading label is still there to be found.
    EXPECT_TRUE(host->find(ui::Query::label("Loading…"))) << "before the scan answered";
    settle();
    EXPECT_FALSE(host->find(ui::Query::label("Loading…")));
    // Atlas is on the pad; Notes only inside a group, so still offered.
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Added: Atlas", "Notes", "Zeta"}));
    const ui::Node *atlas = row("Added: Atlas");
    ASSERT_TRUE(atlas);
    // An app the pad holds is disabled and has no hint; the hint on Zeta says what a click would
    // do.
    EXPECT_FALSE(atlas->enabled);
    EXPECT_EQ(atlas->accessibility("hint").value_or(""), "");
    EXPECT_EQ(row("Zeta")->accessibility("hint"), "Add App");

    // Each query replaces the one before in the same field. Empty and blank text list everything,
    // "ze" finds "Zeta" whatever the case, and a query without a match empties the list.
    const struct {
        const char *query;
        std::vector<std::string> rows;
    } queries[] = {{"", {"Added: Atlas", "Notes", "Zeta"}},
                   {"  ", {"Added: Atlas", "Notes", "Zeta"}},
                   {"ze", {"Zeta"}},
                   {"nothing like it", {}}};
    for (const auto &q : queries) {
        ASSERT_TRUE(host->set(ui::Query::label("Search"), std::string(q.query)));
        settle();
        EXPECT_EQ(rowLabels(), q.rows) << q.query;
        EXPECT_TRUE(host->find(ui::Query::label("Search"))) << "the field stays";
    }

    // The last query left no rows, so the field is cleared to bring Zeta back before the click.
    ASSERT_TRUE(host->set(ui::Query::label("Search"), std::string()));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Zeta")));
    settle();
    // One announcement in the whole test: opening and searching add none. The added app keeps its
    // place in the list and only its label changes.
    EXPECT_EQ(spoken, std::vector<std::string>{"Added: Zeta"});
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Added: Atlas", "Notes", "Added: Zeta"}));
}

TEST_F(ActionPadEditorTest, CopiesInTwoFoldersSayWhereTheyAreAndTheButtonsStayInTheSheet) {
    // The second copy lies in the home folder, which is written "~" as everywhere else.
    const Path more = app.record->paths->home() / "More";
    // This copy has an empty Contents folder and no property list, and is still expected in the
    // list as Zeta.
    std::filesystem::create_directories(more / "Zeta.app" / "Contents");
    open({apps.native(), more.native()});
    settle();
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"Added: Atlas", "Notes",
                                                     "Zeta, " + apps.native(), "Zeta, ~/More"}));
    EXPECT_TRUE(host->find(ui::Query::text("~/More"))) << "the folder is drawn";
    EXPECT_TRUE(host->find(ui::Query::text(apps.native()))) << "outside the home as it stands";
    EXPECT_FALSE(host->find(ui::Query::text(apps.native() + "/Atlas.app"))) << "only copies";

    // The intro and the preview take much of the sheet: what is above the buttons scrolls, and
    // the buttons stay inside it.
    ASSERT_TRUE(intro());
    // Lays the sheet out at the editor's own size, which the placed frames read below depend on.
    host->layout(ActionPadEditor::size);
    for (const char *button : {"actionPad.editor.cancel", "actionPad.editor.ok"}) {
        const ui::Node *found = host->find(ui::Query::probe(button));
        ASSERT_TRUE(found) << button;
        EXPECT_LE(found->placedFrame.maxY(), ActionPadEditor::size.height) << button;
        EXPECT_GT(found->placedFrame.minY(), 0) << button;
    }
    const ui::Node *content = host->find(ui::Query::anchor("actionPad.editor.content"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->kind, ui::Kind::scroll);
    // Strictly less than the sheet's height, so the scrolling part leaves room for the buttons.
    EXPECT_LT(content->placedFrame.maxY(), ActionPadEditor::size.height);
}

TEST_F(ActionPadEditorTest, ReturnKeepsEscapeTakesBackAndAGonePadLeavesTheFrame) {
    // A copy of the whole settings, so that the comparison after Escape covers more than the pad's
    // items.
    const DockSettings before = manager->settings.value();
    open();
    settle();
    // Adds an app first, so that Escape has a change to take back.
    ASSERT_TRUE(host->click(ui::Query::label("Zeta")));
    settle();
    ASSERT_TRUE(host->key(platform::KeyCode::escape));
    settle();
    EXPECT_FALSE(model().actionPadEditor());
    EXPECT_TRUE(manager->settings.value() == before);

    // The same addition again, ended with Return: measured against the same copy, the settings
    // must now differ.
    open();
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Zeta")));
    settle();
    ASSERT_TRUE(host->key(platform::KeyCode::returnKey));
    settle();
    EXPECT_FALSE(model().actionPadEditor());
    EXPECT_FALSE(manager->settings.value() == before);

    // The pad goes while the editor is open: header, intro and buttons remain.
    open();
    settle();
    ASSERT_TRUE(host->find(ui::Query::anchor("preview")));
    // The dock is removed through the manager, not through the editor, whose model still has it
    // open.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.removeDock(dock); }));
    // Marks the view as out of date; settle() then lets it be rebuilt before the vanished parts
    // are looked for.
    host->invalidate();
    settle();
    EXPECT_FALSE(host->find(ui::Query::anchor("preview")));
    EXPECT_FALSE(host->find(ui::Query::label("Layout")));
    EXPECT_TRUE(host->find(ui::Query::probe("actionPad.editor.title")));
    EXPECT_TRUE(host->find(ui::Query::probe("actionPad.editor.ok")));
    // Cancel still works with no dock behind the editor, and closes it at once, without a
    // settle().
    ASSERT_TRUE(host->click(ui::Query::probe("actionPad.editor.cancel")));
    EXPECT_FALSE(model().actionPadEditor());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
