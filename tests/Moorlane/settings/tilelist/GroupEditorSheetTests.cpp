// The group editor sheet on the tile list's add bar: "New Group…" opens it on the new group, a
// group row's options and its "Edit Group…" open it at once, requests of this dock are taken when
// the add bar shows and whenever the requested group changes (with or without a context), other
// docks' requests stay pending, another group replaces the sheet with fresh state, and an Action
// Pad takes none.
#include "Moorlane/settings/tilelist/DockItemsSection.h"

#include "Moorlane/settings/model/EntryDecoration.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "platform/input/KeyCodes.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class GroupEditorSheet : public testing::InspectorFixture {
  protected:
    // The rows decorated as the application decorates them ("Games, 0 apps").
    void SetUp() override {
        saved = EntryDecoration::decorate;
        StackEntryDetails::install();
        InspectorFixture::SetUp();
        tools = DockItem::group("Tools", {DockItem::app("/opt/Mail.app", std::nullopt, "Mail")});
        games = DockItem::group("Games", {});
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items = {tools, games};
        }));
        settle();
    }
    // Process-wide: the next test starts without a pending request.
    void TearDown() override {
        StackEditorRequest &pending = StackEditorRequest::shared();
        if (pending.dockID()) {
            pending.take(*pending.dockID());
        }
        EntryDecoration::decorate = saved;
    }
    // The name field of the sheet shown; nothing without a sheet.
    std::optional<std::string> editedName() {
        if (!host->presentsSheet() || !has("group.done")) {
            return std::nullopt;
        }
        const ui::Node *field = nameField();
        const ui::Value *text = field ? field->prop("text") : nullptr;
        return text ? std::optional(std::get<std::string>(*text)) : std::nullopt;
    }
    // The sheet's name field (the dock preview's tiles are named too).
    const ui::Node *nameField() {
        for (const ui::Node *node : host->findAll(ui::Query::label("Group"))) {
            if (node->kind == ui::Kind::textField) {
                return node;
            }
        }
        return nullptr;
    }
    bool rename(const std::string &text) {
        const ui::Node *field = nameField();
        const bool set = field && host->set(*field, text);
        settle();
        return set;
    }
    bool done() {
        const bool clicked = host->click(ui::Query::label("Done"));
        settle();
        return clicked;
    }

    decltype(EntryDecoration::decorate) saved;
    DockItem tools;
    DockItem games;
};

TEST_F(GroupEditorSheet, NewGroupOpensTheEditorOnTheGroupItAdded) {
    open();
    EXPECT_FALSE(host->presentsSheet());
    ASSERT_TRUE(host->chooseMenuPath(ui::Query::label("More"), {"New Group…"}));
    settle();
    const DockLayout &list = manager->settings->layout(dock);
    ASSERT_EQ(list.items.size(), 3u);
    ASSERT_TRUE(host->presentsSheet());
    EXPECT_EQ(editedName(), "") << "the new group has no name";
    ASSERT_TRUE(rename("Work"));
    EXPECT_EQ(manager->settings->layout(dock).items[2].name, "Work")
        << "the sheet edits the group it opened on";
    // Return is the sheet's "Done".
    EXPECT_TRUE(host->key(platform::KeyCode::returnKey));
    settle();
    EXPECT_FALSE(host->presentsSheet());
}

TEST_F(GroupEditorSheet, AGroupRowsOptionsAndItsMenuOpenTheEditorAtOnce) {
    open();
    ASSERT_TRUE(host->click(ui::Query::label("Options for “Tools”")));
    settle();
    EXPECT_EQ(editedName(), "Tools") << "a sheet, not a popover";
    ASSERT_TRUE(done());
    ASSERT_TRUE(host->chooseMenuPath(ui::Query::label("Games, 0 apps"), {"Edit Group…"}));
    settle();
    EXPECT_EQ(editedName(), "Games");
}

TEST_F(GroupEditorSheet, RequestsAreTakenWhenTheAddBarShowsWithOrWithoutAContext) {
    struct Case {
        const char *name;
        bool withContext;
    };
    for (const Case c : {Case{"with a context", true}, Case{"without a context", false}}) {
        SCOPED_TRACE(c.name);
        host.reset();
        StackEditorRequest::shared().request(tools.id, dock,
                                             c.withContext ? manager->shownContent(dock)
                                                           : std::optional<ContentContext>());
        open();
        EXPECT_EQ(editedName(), "Tools");
        EXPECT_FALSE(StackEditorRequest::shared().groupID()) << "taken";
        EXPECT_FALSE(hasText("This group no longer exists."));
        ASSERT_TRUE(done());
    }
}

TEST_F(GroupEditorSheet, ARequestArrivingLaterIsTakenAndAnotherGroupReplacesTheSheet) {
    open();
    // Another dock's request stays pending and opens nothing here.
    const Uuid elsewhere = Uuid::random();
    StackEditorRequest::shared().request(tools.id, elsewhere, std::nullopt);
    settle();
    EXPECT_FALSE(host->presentsSheet());
    EXPECT_EQ(StackEditorRequest::shared().dockID(), elsewhere);

    StackEditorRequest::shared().request(tools.id, dock, manager->shownContent(dock));
    settle();
    EXPECT_EQ(editedName(), "Tools");
    ASSERT_TRUE(rename("Tools typed"));

    // A request for another group gives a new sheet whose field loads that group's name.
    StackEditorRequest::shared().request(games.id, dock, std::nullopt);
    settle();
    EXPECT_EQ(editedName(), "Games");
}

TEST_F(GroupEditorSheet, AnActionPadTakesNoRequest) {
    Uuid pad;
    edit([&](DockSettings &s) {
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
    });
    dock = pad;
    StackEditorRequest::shared().request(tools.id, dock, std::nullopt);
    open();
    EXPECT_FALSE(host->presentsSheet());
    EXPECT_EQ(StackEditorRequest::shared().groupID(), tools.id) << "left pending";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
