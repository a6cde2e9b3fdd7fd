// Which item a drag payload designates: in the list of its source, or of the dock without one;
// a top-level item, a group member, or a new item for a path; nothing once the source is stale.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StacksFeature.h"

#include "core/settings/DockSettings.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tabs/TabSets.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Resolves hand-made drag payloads with the static StacksFeature::draggedItem, which needs only
// the payload and the settings. The settings hold two shared tabs and one dock, which shows the
// first tab: Mail and a group with Notes are there, Other is on the second. A payload may carry a
// context from tab(), which describes the list as it stands at that call, so a context taken
// before a change goes stale. The tests cover lookup by ID, a new item made from a path, and
// refusal of stale sources.
struct DraggedItems {
    SimulatedApplication app;
    DockSettings settings;
    Uuid dockID = Uuid::random();
    DockItem mail = DockItem::app("/Applications/Mail.app", "com.example.mail");
    DockItem notes = DockItem::app("/Applications/Notes.app", "com.example.notes");
    // Holds a copy of notes with the same ID. It has to stay declared after notes, because members
    // are initialised in the order of their declaration.
    DockItem group = DockItem::group("Work", {notes});
    DockItem onOtherTab = DockItem::app("/Applications/Other.app", "com.example.other");

    DraggedItems() {
        settings.sharedTabs = testing::tabSetNamed({"One", "Two"});
        settings.sharedTabs.tabs[0].layout.items = {mail, group};
        settings.sharedTabs.tabs[1].layout.items = {onOtherTab};
        // Leaves the dock added next as the only one, so an unknown dock ID really finds nothing.
        settings.docks.clear();
        settings.docks.push_back(DockConfig({.id = dockID, .displayUUID = "A"}));
    }
    ContentContext tab(std::size_t index) const {
        return settings.context(settings.sharedTabs.id, settings.sharedTabs.tabs[index].id,
                                ArrangementScope::current(), StoreIdentity::unboundSource(), 0);
    }
    std::optional<DockItem> dragged(const DragPayload &payload) const {
        return StacksFeature::draggedItem(payload, settings);
    }
};

TEST(DraggedItem, DesignatesTheItemOfTheSourceOrTheShownList) {
    DraggedItems f;
    struct Case {
        const char *name;
        DragPayload payload;
        std::optional<Uuid> expected;
    };
    // A source replaces the shown list and does not add to it: Mail is found without a source, but
    // not with the second tab as the source, although the dock still shows it. A group ID narrows
    // the search in the same way, so Notes is found only when its group is named.
    const Case cases[] = {
        {"item of the shown list", {.dockID = f.dockID, .itemID = f.mail.id}, f.mail.id},
        {"member of a group",
         {.dockID = f.dockID, .itemID = f.notes.id, .groupID = f.group.id},
         f.notes.id},
        {"member asked for as a top-level item",
         {.dockID = f.dockID, .itemID = f.notes.id},
         std::nullopt},
        {"member of an item that is no group",
         {.dockID = f.dockID, .itemID = f.notes.id, .groupID = f.mail.id},
         std::nullopt},
        {"item of the source, another tab than shown",
         {.dockID = f.dockID, .itemID = f.onOtherTab.id, .source = f.tab(1)},
         f.onOtherTab.id},
        {"item that is not in the source",
         {.dockID = f.dockID, .itemID = f.mail.id, .source = f.tab(1)},
         std::nullopt},
        {"item of an unknown dock", {.dockID = Uuid::random(), .itemID = f.mail.id}, std::nullopt},
        {"the item ID decides over the path",
         {.dockID = f.dockID, .itemID = f.mail.id, .path = "/Applications/Notes.app"},
         f.mail.id},
        {"nothing to designate", {.dockID = f.dockID}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = f.dragged(c.payload);
        // Compares IDs, with nullopt standing for no item.
        EXPECT_EQ(item ? std::optional<Uuid>(item->id) : std::nullopt, c.expected);
    }
}

TEST(DraggedItem, APathAloneMakesANewItemForThatFile) {
    DraggedItems f;
    // A real bundle on disk, since the kind and the bundle ID of the new item are read from there
    // and not from the payload.
    f.app.temp.write("Applications/Atlas.app/Contents/Info.plist",
                     R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.atlas</string>
<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)");
    const std::string bundle = (f.app.temp / "Applications/Atlas.app").native();
    const auto item = f.dragged({.dockID = f.dockID, .path = bundle});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, DockItemKind::app);
    EXPECT_EQ(item->path, bundle);
    EXPECT_EQ(item->bundleID, "org.example.atlas");
    EXPECT_NE(item->id, f.mail.id);

    f.app.temp.write("Documents/notes.txt", "x");
    const auto file =
        f.dragged({.dockID = f.dockID, .path = (f.app.temp / "Documents/notes.txt").native()});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, DockItemKind::file);
}

TEST(DraggedItem, ASourceThatNoLongerResolvesDesignatesNothing) {
    DraggedItems f;
    const ContentContext before = f.tab(0);
    const DragPayload payload{.dockID = f.dockID, .itemID = f.mail.id, .source = before};
    // The unchanged payload resolves first, so each refusal below comes from the one thing changed
    // after it.
    ASSERT_TRUE(f.dragged(payload));

    // Another document.
    DragPayload elsewhere = payload;
    // Changes a copy of the payload, so the next check starts again from a source that resolves.
    elsewhere.source->store.documentID = Uuid::random();
    EXPECT_FALSE(f.dragged(elsewhere));
    // A vanished tab.
    DragPayload vanished = payload;
    vanished.source->tabID = Uuid::random();
    EXPECT_FALSE(f.dragged(vanished));
    // The list changed since the drag began, even though the item is still there.
    f.settings.updateLayout(
        before, [](DockLayout &layout) { layout.items.push_back(DockItem::separator()); });
    EXPECT_FALSE(f.dragged(payload));
    // The same item with a context taken after the change is found, so it was the old context that
    // was refused and not the item.
    EXPECT_TRUE(f.dragged({.dockID = f.dockID, .itemID = f.mail.id, .source = f.tab(0)}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
