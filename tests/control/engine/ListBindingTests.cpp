/*
 * Checks how a list target and an optional tab name are bound to one tab, and how changes made
 * through that binding reach the settings. Tests describe docks and tabs on the fixture, call
 * build(), and then work on settings. From there they either go step by step, with a
 * ReferenceResolver over the settings, listBase() for the list, bind() for the tab and a mutate
 * call for the change, or they run a whole tool call through ok() and refused(). Handles carry
 * content revisions, so several tests follow how these move after a change.
 */
#include "control/engine/ListBinding.h"

#include "tests/control/engine/ItemCalls.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;

// The machine comes from the base class, which is constructed first, so binding can refer to it
// here.
struct ListBindingTest : ItemCalls {
    ListBinding binding{*machine, CallStyle::tool};

    // Makes a new resolver from the current settings on each call, so edits made to settings after
    // build() are seen. Without a tab name the primary tab is bound. The literal "tab" is the
    // parameter name that errors report in their details.
    ListHandle bound(const ListTarget &target, std::optional<std::string> tabName = {}) {
        const ReferenceResolver resolver = binding.resolver(settings);
        return binding.bind(binding.listBase(target, resolver), settings, tabName, "tab", context);
    }
};

TEST_F(ListBindingTest, ListItemsOfTheSharedListByDefault) {
    fixture
        .sharedTabs({tab("General", {SettingsFixture::app("Finder"), SettingsFixture::app("Mail"),
                                     DockItem::trash()}),
                     tab("Work")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left);
    build();
    // No dock and no tab are given, so the call falls back to the shared list and its primary tab,
    // General.
    const ControlResult result = ok("list_items", {});
    EXPECT_EQ(result.summary,
              "The tab \"General\" of the shared list has 3 items (shown by 2 mirrored docks).");
    EXPECT_FALSE(result.changed);
    const JSONObject &payload = result.payload;
    // Compares the keys as a list, so their order counts as well.
    EXPECT_EQ(payload.keys(),
              (std::vector<std::string>{"list", "items", "tab", "tab_shown_by", "tabs"}));
    EXPECT_EQ(payload["list"]->serialized(),
              R"({"kind":"shared","shown_by":["studio/bottom","side/left"]})");
    EXPECT_EQ(testing::names(payload), (std::vector<std::string>{"Finder", "Mail", "Trash"}));
    // The IDs are not known beforehand, so the expected JSON is put together from the settings.
    const DockTab &general = sharedSet().tabs[0];
    EXPECT_EQ(payload["tab"]->serialized(),
              R"({"id":")" + general.id.text() + R"(","name":"General","set_id":")" +
                  sharedSet().id.text() + R"(","primary":true,"content_revision":"0"})");
    EXPECT_EQ(payload["tab_shown_by"]->serialized(), R"(["studio/bottom","side/left"])");
    const JSONValue &tabs = *payload["tabs"];
    ASSERT_EQ(tabs.arrayValue()->size(), 2u);
    // In the tabs overview, items is a count and not the items themselves.
    EXPECT_EQ((*tabs[0])["items"]->serialized(), "3");
    EXPECT_EQ((*tabs[1])["name"]->serialized(), "\"Work\"");
    EXPECT_EQ((*tabs[1])["primary"]->serialized(), "false");
    EXPECT_EQ((*tabs[1])["content_revision"]->serialized(), "\"0\"");
    EXPECT_TRUE(result.warnings.empty());

    // With a single tab the summary speaks of the list and no longer names a tab.
    fixture.shared(
        {SettingsFixture::app("Finder"), SettingsFixture::app("Mail"), DockItem::trash()});
    build();
    // The reference is trimmed and matched without case.
    EXPECT_EQ(ok("list_items", {{"dock", " Shared "}}).summary,
              "The shared list has 3 items (shown by 2 mirrored docks).");
    // The same three items reached through a dock; only the wording tells that the dock mirrors
    // the shared list.
    EXPECT_EQ(ok("list_items", {{"dock", "side/left"}}).summary,
              "Dock side/left is mirrored and shows the shared list with 3 items.");
}

TEST_F(ListBindingTest, TabsMatchByIDFirstThenByFoldedName) {
    // A tab named like the other tab's ID: the ID wins.
    DockTab work = tab("Work");
    DockTab named = tab("placeholder");
    named.name = work.id.text();
    // The order matters below: General is 0, Work 1, the tab named like an ID 2, and the twins,
    // which differ only in case, are 3 and 4.
    fixture.sharedTabs({tab("General"), work, named, tab("Twin"), tab("TWIN")})
        .dock(studio, DockEdge::bottom);
    build();
    // Read from a file that was not normalised: blanks and an invisible character.
    settings.sharedTabs.tabs[1].name = " Wo\u200Brk ";
    const ListTarget shared = ListTarget::shared();
    EXPECT_EQ(bound(shared).tabID, sharedSet().tabs[0].id);
    // The stored name has blanks, an invisible character and a capital letter, yet "work" finds
    // it, because both sides are folded before they are compared.
    EXPECT_EQ(bound(shared, "work").tabID, work.id);
    // The handle keeps the name exactly as it is stored, not the folded form or the caller's
    // spelling.
    EXPECT_EQ(bound(shared, "  WORK\n").tabName, " Wo\u200Brk ");
    EXPECT_EQ(bound(shared, work.id.text()).tabID, work.id);
    // The tab hidden behind the other tab's ID can still be reached by its own.
    EXPECT_EQ(bound(shared, named.id.text()).tabID, named.id);
    // Names are shown cleaned of invisible characters, not trimmed.
    EXPECT_EQ(bound(shared, "work").name, "tab \" Work \" of the shared list");

    // Two tabs fold to "twin", so binding refuses instead of taking the first, and offers both IDs
    // because the names cannot tell them apart.
    const ControlError twins = testing::controlErrorOf([&] { bound(shared, "twin"); });
    EXPECT_EQ(twins.code, ControlErrorCode::ambiguousTab);
    EXPECT_EQ(twins.message, "2 tabs of the shared list are called \"twin\".");
    const std::string first = sharedSet().tabs[3].id.text();
    const std::string second = sharedSet().tabs[4].id.text();
    EXPECT_EQ(twins.hint, "Name the tab by its id: " + first + " or " + second +
                              " (list_items shows the tabs). Nothing was changed.");
    EXPECT_EQ(twins.details, (JSONObject{{"parameter", "tab"},
                                         {"candidates", JSONValue::strings({first, second})}}));

    // An unknown name lists the tabs in their order. " Work " has lost its invisible character
    // here but keeps its blanks, which explains the double blanks in the hint.
    const ControlError missing = testing::controlErrorOf([&] { bound(shared, "Play"); });
    EXPECT_EQ(missing.code, ControlErrorCode::tabNotFound);
    EXPECT_EQ(missing.message, "The shared list has no tab \"Play\".");
    EXPECT_EQ(missing.hint, "Tabs of the shared list: General,  Work , " + work.id.text() +
                                ", Twin or TWIN. Name one by its name or id, or leave tab out for "
                                "the primary tab. Nothing was changed.");
    EXPECT_EQ(*missing.details["candidates"],
              JSONValue::strings({"General", " Work ", work.id.text(), "Twin", "TWIN"}));
}

TEST_F(ListBindingTest, LongTabNamesAreShortenedInTheListName) {
    // One character over the limit: 60 are kept, and the note gives the full length of 61.
    const std::string longName(61, 'w');
    fixture.sharedTabs({tab("General"), tab(longName)}).dock(studio, DockEdge::bottom);
    build();
    EXPECT_EQ(bound(ListTarget::shared(), longName).name,
              "tab \"" + std::string(60, 'w') + "… (61 characters)\" of the shared list");
    // A list of one tab keeps the list's name.
    fixture.sharedTabs({tab(longName)});
    build();
    EXPECT_EQ(bound(ListTarget::shared()).name, "shared list");
}

// The forms are the shared list itself, the shared list reached through a dock, a dock's own list,
// and the macOS Dock mirrored by a dock. The dock indices used below follow the order of the
// calls: 0 mirrors the shared list, 1 has its own and 2 mirrors the macOS Dock.
TEST_F(ListBindingTest, TheFourFormsOfAList) {
    fixture.shared({SettingsFixture::app("Mail")})
        .dock(studio, DockEdge::bottom)
        .dock(studio, DockEdge::left, {tab("Own")})
        .systemDockMirror(side, DockEdge::right);
    build();
    const ReferenceResolver resolver = binding.resolver(settings);
    const ListBase shared = binding.listBase(ListTarget::shared(), resolver);
    EXPECT_EQ(shared.name, "shared list");
    EXPECT_TRUE(shared.isShared);
    // Only a target that names a dock sets viaDock; the set is the shared one in both cases.
    EXPECT_EQ(shared.viaDock, std::nullopt);

    const ListBase viaDock = binding.listBase(ListTarget::dock(fixture.dockID(0)), resolver);
    EXPECT_EQ(viaDock.json.serialized(),
              R"({"kind":"shared","via_dock":"studio/bottom","shown_by":["studio/bottom"]})");
    EXPECT_EQ(viaDock.viaDock, "studio/bottom");
    EXPECT_EQ(viaDock.set, SetReference::shared());

    const ListBase own = binding.listBase(ListTarget::dock(fixture.dockID(1)), resolver);
    EXPECT_EQ(own.name, "list of dock studio/left");
    EXPECT_EQ(own.json.serialized(),
              R"({"kind":"own","dock":"studio/left","shown_by":["studio/left"]})");
    EXPECT_EQ(own.set, SetReference::own(fixture.dockID(1)));

    const ListBase mirror = binding.listBase(ListTarget::dock(fixture.dockID(2)), resolver);
    EXPECT_EQ(mirror.name, "macOS Dock shown by dock side/right");
    EXPECT_EQ(mirror.json.serialized(),
              R"({"kind":"macos_dock","dock":"side/right","shown_by":["side/right"]})");
    // A mirror of the macOS Dock can be described by listBase(), but it has no tab in the
    // settings, so bind() throws. Callers have to sort out this form before binding.
    const ControlError binding_ =
        testing::controlErrorOf([&] { binding.bind(mirror, settings, {}, "tab", context); });
    EXPECT_EQ(binding_.code, ControlErrorCode::internalError);
    EXPECT_EQ(binding_.message, "The macOS Dock shown by dock side/right shows no tab of its own.");
    EXPECT_EQ(binding_.hint, "Call get_state and try again.");
}

TEST_F(ListBindingTest, AnOwnListIsCreatedByItsFirstRealChange) {
    // The dock is marked as having its own items, but no set is stored for it yet. ownSet(0) being
    // null is the starting point for the whole test.
    fixture.dock(studio, DockEdge::bottom).edit([](DockSettings &s) {
        s.docks[0].usesOwnItems = true;
    });
    build();
    ASSERT_EQ(ownSet(0), nullptr);

    // Reading reports the list as empty, with a null tab, and does not create the missing set.
    const ControlResult listed = ok("list_items", {{"dock", "studio/bottom"}});
    EXPECT_EQ(listed.summary, "Dock studio/bottom has its own list with 0 items.");
    EXPECT_EQ(listed.payload["items"]->serialized(), "[]");
    EXPECT_EQ(listed.payload["tab"]->serialized(), "null");
    EXPECT_EQ(listed.payload["tab_shown_by"]->serialized(), "[]");
    EXPECT_EQ(listed.payload["tabs"]->serialized(), "[]");

    // Binding works before the set exists. The handle describes a primary tab "General" at
    // revision 0 and remembers in initializesOwnForDockID which dock the set would belong to.
    ListHandle handle = bound(ListTarget::dock(fixture.dockID(0)));
    EXPECT_EQ(handle.name, "list of dock studio/bottom");
    EXPECT_EQ(handle.initializesOwnForDockID, fixture.dockID(0));
    const JSONValue tabJSON = ListBinding::tabJSON(handle);
    EXPECT_EQ(tabJSON["name"]->serialized(), "\"General\"");
    EXPECT_EQ(tabJSON["primary"]->serialized(), "true");
    EXPECT_EQ(tabJSON["content_revision"]->serialized(), "\"0\"");

    // A change that changes nothing creates nothing.
    binding.mutate(handle, settings, [](DockLayout &) {});
    EXPECT_EQ(ownSet(0), nullptr);

    // A missing list cannot be addressed by tab name, not even to create it, so the candidates are
    // empty.
    const ControlError tabbed = refused("list_items", {{"dock", "studio/bottom"}, {"tab", "Work"}});
    EXPECT_EQ(tabbed.code, ControlErrorCode::tabNotFound);
    EXPECT_EQ(tabbed.message,
              "The list of dock studio/bottom has no tabs yet, so it has no tab \"Work\".");
    EXPECT_EQ(tabbed.hint, "Leave tab out: a change then creates the list with one tab. Nothing "
                           "was changed.");
    EXPECT_EQ(tabbed.details,
              (JSONObject{{"parameter", "tab"}, {"candidates", JSONValue::Array{}}}));

    // The first real change stores the set, with one tab that is also the primary one, and the
    // item in it.
    const ControlResult added = ok("add_item", {{"dock", "studio/bottom"}, {"target", "Mail"}});
    EXPECT_EQ(added.summary, "Added Mail to the list of dock studio/bottom at position 1 of 1.");
    ASSERT_NE(ownSet(0), nullptr);
    ASSERT_EQ(ownSet(0)->tabs.size(), 1u);
    EXPECT_EQ(ownSet(0)->tabs[0].name, "General");
    // The stored revision is already 1, while the payload below still reports "0": it shows the
    // tab as it was bound, before the change.
    EXPECT_EQ(ownSet(0)->tabs[0].contentRevision, 1u);
    EXPECT_EQ(ownSet(0)->primaryTabID, ownSet(0)->tabs[0].id);
    EXPECT_EQ(added.payload["tab"]->serialized(),
              R"({"id":")" + ownSet(0)->tabs[0].id.text() + R"(","name":"General","set_id":")" +
                  ownSet(0)->id.text() + R"(","primary":true,"content_revision":"0"})");
}

// A handle holds two revisions. Its own contentRevision stays at the value found when binding,
// while the one in its context follows each change, so the same handle can be used for the next
// mutation.
TEST_F(ListBindingTest, MutateRaisesTheRevisionOnceAndKeepsTheBoundOne) {
    fixture.shared({SettingsFixture::app("Mail")}).dock(studio, DockEdge::bottom);
    build();
    ListHandle handle = bound(ListTarget::shared());
    binding.mutate(handle, settings, [](DockLayout &layout) { layout.items.clear(); });
    // The revision counts mutations that change something, not the items they touch.
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);
    EXPECT_EQ(handle.contentRevision, 0u);
    EXPECT_EQ(handle.context.contentRevision, 1u);
    // The changed context goes on addressing the tab.
    binding.mutate(handle, settings,
                   [](DockLayout &layout) { layout.items.push_back(DockItem::trash()); });
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 2u);
    // Nothing changed: no revision moves.
    binding.mutateSetItems(handle, settings, binding.layout(handle, settings));
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 2u);
}

TEST_F(ListBindingTest, CopiesGetFreshIDsAndAnEmptyCopyOfAnEmptyListChangesNothing) {
    fixture.shared({}).dock(studio, DockEdge::bottom);
    build();
    ListHandle handle = bound(ListTarget::shared());
    // Copying nothing into an empty list leaves its content as it was, so the revision stays at 0.
    binding.mutateCopyItems(handle, settings, DockLayout());
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 0u);
    const DockLayout source({SettingsFixture::app("Mail"), DockItem::separator()});
    binding.mutateCopyItems(handle, settings, source);
    // Two items arrive in one copy, and the revision rises by one.
    EXPECT_EQ(sharedSet().tabs[0].contentRevision, 1u);
    // sameContent() holds although the IDs differ, as the next check shows. Fresh IDs keep a
    // copied item distinct from its source.
    EXPECT_TRUE(sharedItems().sameContent(source));
    EXPECT_NE(sharedItems().items[0].id, source.items[0].id);
}

TEST_F(ListBindingTest, AnOwnListOfSeveralTabsIsNamedByItsTab) {
    const std::string seventy(70, 't');
    // The second tab matters: with several tabs the summary has to say which one it counts. The
    // first name has 70 characters and is cut to 60.
    fixture.dock(studio, DockEdge::bottom,
                 {tab(seventy, {SettingsFixture::app("Mail")}), tab("B")});
    build();
    EXPECT_EQ(ok("list_items", {{"dock", "studio/bottom"}}).summary,
              "Dock studio/bottom has its own list; its tab \"" + std::string(60, 't') +
                  "… (70 characters)\" has 1 item.");
}

TEST_F(ListBindingTest, ItemsBeyondTheLimitsOfTheSetAndTheLastRevisionAreRefused) {
    // 200 items in General and 100 in Work reach the limit of 300 only when they are added
    // together; neither tab reaches it alone.
    std::vector<DockItem> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(SettingsFixture::app("App " + std::to_string(i)));
    }
    std::vector<DockItem> more;
    for (int i = 200; i < 300; ++i) {
        more.push_back(SettingsFixture::app("App " + std::to_string(i)));
    }
    fixture.sharedTabs({tab("General", many), tab("Work", more)}).dock(studio, DockEdge::bottom);
    build();
    // 300 items in the set's tabs together: one more is refused, whatever tab it goes to.
    const ControlError full = refused("add_item", {{"dock", "shared"}, {"target", "Mail"}});
    EXPECT_EQ(full.code, ControlErrorCode::limitReached);
    EXPECT_EQ(full.hint, "Nothing was changed. Remove items, tabs or docks you no longer need.");
    EXPECT_EQ(full.details["allowed"]->serialized(), R"({"max":300})");

    // Starts again with a short list, so the item limit plays no part, and sets the revision to
    // the largest 64-bit value. One more step would wrap round to 0.
    fixture.shared({SettingsFixture::app("Mail")}).edit([](DockSettings &s) {
        s.sharedTabs.tabs[0].contentRevision = std::numeric_limits<std::uint64_t>::max();
    });
    build();
    ListHandle handle = bound(ListTarget::shared());
    // The revision is written as a string. As a JSON number, this value would lose digits in
    // readers that use doubles.
    EXPECT_EQ(ListBinding::tabJSON(handle)["content_revision"]->serialized(),
              "\"18446744073709551615\"");
    // Mail exists and could be removed, so the refusal comes from the revision alone.
    const ControlError last = refused("remove_item", {{"dock", "shared"}, {"item", "Mail"}});
    EXPECT_EQ(last.code, ControlErrorCode::limitReached);
    EXPECT_EQ(last.message, "The tab has reached the highest content revision and cannot be "
                            "changed any more.");
}

TEST_F(ListBindingTest, TabShownByNamesTheDocksShowingTheBoundTab) {
    // Dock 0 keeps the primary tab of the shared list, dock 1 selects Work, and dock 2 has its own
    // list.
    fixture.sharedTabs({tab("General"), tab("Work")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left)
        .dock(side, DockEdge::right, {tab("Own")})
        .edit([](DockSettings &s) { s.docks[1].selectedSharedTabID = s.sharedTabs.tabs[1].id; });
    build();
    const ReferenceResolver resolver = binding.resolver(settings);
    // Both mirrored docks show the shared list, but the answer is per tab: General is shown only
    // by studio/bottom and Work only by side/left.
    EXPECT_EQ(ListBinding::tabShownBy(bound(ListTarget::shared()), resolver),
              (std::vector<std::string>{"studio/bottom"}));
    EXPECT_EQ(ListBinding::tabShownBy(bound(ListTarget::shared(), "work"), resolver),
              (std::vector<std::string>{"side/left"}));
    EXPECT_EQ(ListBinding::tabShownBy(bound(ListTarget::dock(fixture.dockID(2))), resolver),
              (std::vector<std::string>{"side/right"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
