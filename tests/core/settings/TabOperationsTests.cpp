/*
 * Tests how a settings document finds, reads and edits one tab at a time. A test builds a fresh
 * Fixture, takes a ContentContext for a tab, passes it to a read or an edit, and compares the
 * result with the tab sets the fixture kept. A context holds the tab's revision, so a successful
 * edit makes it stale and the next edit needs a new one. A refused edit must leave the document as
 * it was, and a flag set inside the edit tells faults found beforehand from those found in its
 * result. The last tests do this at the size limit.
 */
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using Kind = TabError::Kind;

// Built on the first call and kept, so contexts made in different places carry an equal store URL.
const Url &storeURL() {
    static const Url url = Url::fileURL("/home/a/.config/Moorlane/settings.json");
    return url;
}

// Goes straight to the writer instead of SettingsEncoding::encode, which refuses invalid and
// oversized documents. The tests need the bytes of just such documents to show that a refused edit
// left them alone.
std::string bytesOf(const DockSettings &settings) { return writeDocument(encodeValue(settings)); }

// The TabError an operation throws, or nothing when it returns.
std::optional<TabError> tabErrorOf(const std::function<void()> &operation) {
    // Only a TabError is turned into a value. Another exception, such as the SettingsStoreError of
    // a document that is too large, passes through and fails the test.
    try {
        operation();
    } catch (const TabError &error) {
        return error;
    }
    return std::nullopt;
}

// The number keeps the paths within one list apart: apps(2) gives A0.app and A1.app. The prefix
// does the same between lists that end up in one document. A count of 0 gives an empty list.
std::vector<DockItem> apps(int count, const std::string &prefix = "A") {
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n) {
        items.push_back(DockItem::app("/Applications/" + prefix + std::to_string(n) + ".app"));
    }
    return items;
}

// Counts as one item with three members, so a test can tell whether items and members are counted
// apart.
DockItem groupOfThree() {
    return DockItem::group("G", {DockItem::app("/Applications/G1.app"),
                                 DockItem::app("/Applications/G2.app"),
                                 DockItem::app("/Applications/G3.app")});
}

// A valid document: a shared set of two tabs (the second holds a group of three), a shared dock
// that selected the second tab, a dock with its own set, a dock mirroring the macOS Dock, a dock
// whose own set is not made yet, and a preset in slot 2.
struct Fixture {
    DockSettings settings;
    // Copies of the sets as they were put into the document. Edits go to `settings` alone, so
    // these serve as the expected state and as a source of ids that stays valid after the document
    // is changed.
    DockTabSet shared, own, presetShared;
    Uuid sharedDock, ownDock, mirrorDock, unmadeOwnDock;

    Fixture() {
        shared = tabSet({tab("S1", apps(2)), tab("S2", {groupOfThree()})});
        own = tabSet({tab("O1", apps(1, "O")), tab("O2")});
        settings.sharedTabs = shared;

        DockConfig a({.id = Uuid::random(), .displayUUID = "DISPLAY-A"});
        // The first tab is the primary one, so selecting the second makes a followed selection
        // distinguishable from the fallback.
        a.selectedSharedTabID = shared.tabs[1].id;
        DockConfig b = dockWithOwnTabs("DISPLAY-B", own);
        DockConfig c({.id = Uuid::random(), .displayUUID = "DISPLAY-C", .mirrorsSystemDock = true});
        // usesOwnItems is set without an own set, the state in which the dock has no tab to show
        // or edit.
        DockConfig d({.id = Uuid::random(), .displayUUID = "DISPLAY-D", .usesOwnItems = true});
        sharedDock = a.id;
        ownDock = b.id;
        mirrorDock = c.id;
        unmadeOwnDock = d.id;
        // The order matters to the tests: docks[1] is the dock with its own set, and expected
        // fault paths such as docks[1].ownTabs.set.id name it by that index.
        settings.docks = {a, b, c, d};

        // Captured from a separate document, so the preset's set and tab have ids of their own and
        // an id from one scope cannot be found in the other.
        DockSettings presetDocument;
        presetShared = tabSet({tab("P1", apps(1, "P"))});
        presetDocument.sharedTabs = presetShared;
        settings.presets = {DockPreset{2, "Two", {}, PresetContent::capturing(presetDocument), {}}};
    }

    // Only the ids come from `set`; the revision is read from the document at the time of the
    // call. After an edit, f.contextOf(f.shared, 0) therefore gives a usable context although
    // f.shared is the older copy. The 7 is the arrangement generation.
    ContentContext contextOf(const DockTabSet &set, std::size_t tab,
                             ArrangementScope scope = ArrangementScope::current()) const {
        return settings.context(set.id, set.tabs[tab].id, scope, storeURL(), 7);
    }
};

// Guards the other tests: were the fixture itself invalid, their refusals could come from it and
// not from the fault they set up.
TEST(TabOperations, FixtureIsAValidDocument) {
    const Fixture f;
    EXPECT_NO_THROW(f.settings.validateTabs());
    EXPECT_NO_THROW((void)SettingsEncoding::encode(f.settings));
}

TEST(TabOperations, ShownTabFollowsSelectionThenPrimary) {
    Fixture f;
    using Shown = DockSettings::ShownTab;
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // an argument.
    EXPECT_EQ(f.settings.shownTab(f.sharedDock), (Shown{f.shared.id, f.shared.tabs[1].id}));
    // This dock has selected nothing, so the primary tab of its own set is shown, which is the
    // first.
    EXPECT_EQ(f.settings.shownTab(f.ownDock), (Shown{f.own.id, f.own.tabs[0].id}));
    EXPECT_EQ(f.settings.shownTab(f.mirrorDock), std::nullopt);
    EXPECT_EQ(f.settings.shownTab(f.unmadeOwnDock), std::nullopt);
    EXPECT_EQ(f.settings.shownTab(Uuid::random()), std::nullopt);

    // A selection naming no tab falls back to the primary tab; without one, nothing is shown.
    f.settings.docks[0].selectedSharedTabID = Uuid::random();
    EXPECT_EQ(f.settings.shownTab(f.sharedDock), (Shown{f.shared.id, f.shared.tabs[0].id}));
    f.settings.sharedTabs.primaryTabID = Uuid::random();
    EXPECT_EQ(f.settings.shownTab(f.sharedDock), std::nullopt);
    // The primary id still names no tab here, so this shows that a valid selection is enough by
    // itself.
    f.settings.docks[0].selectedSharedTabID = f.shared.tabs[1].id;
    EXPECT_EQ(f.settings.shownTab(f.sharedDock), (Shown{f.shared.id, f.shared.tabs[1].id}));
}

TEST(TabOperations, SharedSelectionLayoutWhateverTheDockShows) {
    Fixture f;
    EXPECT_EQ(f.settings.sharedSelectionLayout(f.sharedDock), f.shared.tabs[1].layout);
    // The own dock and the mirroring dock have no shared selection: the primary shared tab.
    EXPECT_EQ(f.settings.sharedSelectionLayout(f.ownDock), f.shared.tabs[0].layout);
    EXPECT_EQ(f.settings.sharedSelectionLayout(f.mirrorDock), f.shared.tabs[0].layout);
    // An unknown dock gives an empty layout, not an error. The same holds below when there is no
    // selection and the primary id names no tab.
    EXPECT_TRUE(f.settings.sharedSelectionLayout(Uuid::random()).items.empty());
    f.settings.sharedTabs.primaryTabID = Uuid::random();
    EXPECT_TRUE(f.settings.sharedSelectionLayout(f.ownDock).items.empty());
}

TEST(TabOperations, ContextAddressesThePresentRevision) {
    Fixture f;
    // 41 differs from both the starting revision 0 and the generation 7, so a context that took a
    // constant or mixed up its last two numbers would fail the comparison.
    f.settings.sharedTabs.tabs[1].contentRevision = 41;
    const ContentContext context = f.contextOf(f.shared, 1);
    EXPECT_EQ(context, (ContentContext{StoreIdentity{f.settings.documentID, storeURL()},
                                       ArrangementScope::current(), f.shared.id,
                                       f.shared.tabs[1].id, 41, 7}));
    EXPECT_EQ(f.settings.layout(context), f.shared.tabs[1].layout);
}

TEST(TabOperations, EditRaisesRevisionAndStalesTheContext) {
    Fixture f;
    // Taken at revision 0. The edit below raises the tab to 1, after which this same context has
    // to be refused.
    const ContentContext context = f.contextOf(f.shared, 0);
    f.settings.updateLayout(context, [](DockLayout &layout) { layout.items.pop_back(); });

    const DockTab &edited = f.settings.sharedTabs.tabs[0];
    EXPECT_EQ(edited.contentRevision, 1u);
    EXPECT_EQ(edited.layout.items.size(), 1u);
    EXPECT_EQ(edited.id, f.shared.tabs[0].id);
    // Nothing else moved.
    EXPECT_EQ(f.settings.sharedTabs.tabs[1], f.shared.tabs[1]);

    const std::string after = bytesOf(f.settings);
    const Kind stale = Kind::staleContent;
    // Even an edit that does nothing is refused, and so are plain reads: a stale context would
    // otherwise describe content its holder has not seen.
    EXPECT_EQ(tabErrorOf([&] { f.settings.updateLayout(context, [](DockLayout &) {}); })->kind(),
              stale);
    EXPECT_EQ(tabErrorOf([&] { (void)f.settings.layout(context); })->kind(), stale);
    EXPECT_EQ(tabErrorOf([&] { (void)f.settings.usageOfOtherTabs(context); })->kind(), stale);
    EXPECT_EQ(bytesOf(f.settings), after);

    // A new context edits again.
    f.settings.updateLayout(f.contextOf(f.settings.sharedTabs, 0),
                            [](DockLayout &layout) { layout.items.clear(); });
    EXPECT_EQ(f.settings.sharedTabs.tabs[0].contentRevision, 2u);
}

TEST(TabOperations, EditsReachOwnAndPresetTabs) {
    Fixture f;
    // 2 is the preset's slot, not its place in the list. The fixture's only preset sits at index
    // 0, which is where the result is looked up below.
    const auto slot2 = ArrangementScope::preset(2);
    f.settings.updateLayout(f.contextOf(f.own, 1),
                            [](DockLayout &layout) { layout.items = apps(3, "N"); });
    f.settings.updateLayout(f.contextOf(f.presetShared, 0, slot2),
                            [](DockLayout &layout) { layout.items.clear(); });

    const DockTab &ownTab = f.settings.docks[1].ownTabs.set()->tabs[1];
    EXPECT_EQ(ownTab.layout.items.size(), 3u);
    EXPECT_EQ(ownTab.contentRevision, 1u);
    const DockTab &presetTab = f.settings.presets[0].content.sharedTabs.tabs[0];
    EXPECT_TRUE(presetTab.layout.items.empty());
    EXPECT_EQ(presetTab.contentRevision, 1u);
    // An edit in another set or in a preset must not raise a revision here, so the whole shared
    // set is compared, revisions included.
    EXPECT_EQ(f.settings.sharedTabs, f.shared);
}

TEST(TabOperations, AddressFaults) {
    const auto missing = [](Kind kind) { return TabError::of(kind); };
    using Pick = std::function<Uuid(const Fixture &)>;
    // Ids are random for each fixture, so the table holds functions that fetch them from the
    // fixture of the case at hand. They read the kept copies, which `damage` leaves alone.
    const Pick sharedSet = [](const Fixture &f) { return f.shared.id; };
    const Pick sharedTab = [](const Fixture &f) { return f.shared.tabs[0].id; };
    const Pick presetSet = [](const Fixture &f) { return f.presetShared.id; };
    const Pick presetTab = [](const Fixture &f) { return f.presetShared.tabs[0].id; };
    const Pick unknown = [](const Fixture &) { return Uuid::random(); };
    const auto current = ArrangementScope::current();
    const auto slot2 = ArrangementScope::preset(2);
    const struct {
        const char *name;
        std::function<void(Fixture &)> damage;
        ArrangementScope scope;
        Pick set, tab;
        TabError expected;
    } cases[] = {
        {"unknown set", {}, current, unknown, sharedTab, missing(Kind::missingSet)},
        {"unknown tab", {}, current, sharedSet, unknown, missing(Kind::missingTab)},
        {"a tab of another set",
         {},
         current,
         [](const Fixture &f) { return f.own.id; },
         sharedTab,
         missing(Kind::missingTab)},
        {"a current set under a preset scope",
         {},
         slot2,
         sharedSet,
         sharedTab,
         missing(Kind::missingSet)},
        {"a preset set under the current scope",
         {},
         current,
         presetSet,
         presetTab,
         missing(Kind::missingSet)},
        {"an empty slot",
         {},
         ArrangementScope::preset(1),
         presetSet,
         presetTab,
         missing(Kind::missingSet)},
        {"two presets in the slot",
         [](Fixture &f) { f.settings.presets.push_back(f.settings.presets[0]); }, slot2, presetSet,
         presetTab, TabError::invalidStructure("presets.slot")},
        {"own set with the shared set's id",
         [](Fixture &f) { f.settings.docks[1].ownTabs.set()->id = f.shared.id; }, current,
         sharedSet, sharedTab, TabError::invalidStructure("sets.id")},
        {"two tabs with one id",
         [](Fixture &f) { f.settings.sharedTabs.tabs[1].id = f.shared.tabs[0].id; }, current,
         sharedSet, sharedTab, TabError::invalidStructure("tabs.id")},
    };
    // Ambiguity counts as a fault of the document: with two presets in slot 2, or two sets or tabs
    // under one id, the lookup reports the repeated field and does not settle for the first match.
    // An id that exists elsewhere, in another set or scope, is simply missing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // An empty std::function converts to false; calling it would throw std::bad_function_call.
        if (c.damage) {
            c.damage(f);
        }
        const Uuid setID = c.set(f);
        const Uuid tabID = c.tab(f);
        EXPECT_EQ(
            tabErrorOf([&] { (void)f.settings.context(setID, tabID, c.scope, storeURL(), 0); }),
            c.expected);
        // A context made earlier for the same address fails alike when read.
        const ContentContext earlier{
            StoreIdentity{f.settings.documentID, storeURL()}, c.scope, setID, tabID, 0, 0};
        // The context is put together by hand because context() refuses these addresses. Its
        // revision 0 is that of an untouched tab, so the address and not staleness must be what
        // fails.
        EXPECT_EQ(tabErrorOf([&] { (void)f.settings.layout(earlier); }), c.expected);
    }
}

TEST(TabOperations, AddressFaultsAlsoStopReadsOfExistingContexts) {
    Fixture f;
    const ContentContext context = f.contextOf(f.shared, 0);

    ContentContext otherDocument = context;
    otherDocument.store.documentID = Uuid::random();
    // The set, tab and revision all still match, so the document's id alone must be enough to
    // refuse the read.
    EXPECT_EQ(tabErrorOf([&] { (void)f.settings.layout(otherDocument); }),
              TabError::of(Kind::wrongDocument));
    EXPECT_EQ(tabErrorOf([&] { (void)f.settings.usageOfOtherTabs(otherDocument); }),
              TabError::of(Kind::wrongDocument));

    // The store URL and the generation are the edit funnel's business, not the document's.
    ContentContext elsewhere = context;
    elsewhere.store.effectiveURL = StoreIdentity::unboundSource();
    elsewhere.arrangementGeneration = 99;
    EXPECT_EQ(f.settings.layout(elsewhere), f.shared.tabs[0].layout);

    // After this the shared set's id names two sets, so a context that was good a moment ago is
    // refused. The lookup reports it as sets.id, while the validation before an edit gives the
    // full path docks[1].ownTabs.set.id.
    f.settings.docks[1].ownTabs.set()->id = f.shared.id;
    EXPECT_EQ(tabErrorOf([&] { (void)f.settings.layout(context); }),
              TabError::invalidStructure("sets.id"));
}

TEST(TabOperations, UsageOfOtherTabs) {
    Fixture f;
    // The second shared tab holds one group of three; the first holds two apps.
    EXPECT_EQ(f.settings.usageOfOtherTabs(f.contextOf(f.shared, 0)),
              (DockSettings::TabUsage{1, 3}));
    // The tab of the context is left out of its own count: seen from S2, only the two apps of S1
    // remain, with no members.
    EXPECT_EQ(f.settings.usageOfOtherTabs(f.contextOf(f.shared, 1)),
              (DockSettings::TabUsage{2, 0}));
    // The preset's set has a single tab, so nothing is left to count. The tabs of the current sets
    // do not add to it.
    EXPECT_EQ(
        f.settings.usageOfOtherTabs(f.contextOf(f.presetShared, 0, ArrangementScope::preset(2))),
        (DockSettings::TabUsage{0, 0}));
}

// Each refusal leaves the document exactly as it was, down to its bytes.
TEST(TabOperations, RefusedEditsChangeNothing) {
    struct Case {
        const char *name;
        std::function<void(Fixture &)> prepare;
        // The edit sets `ran` when it is called, which shows whether the refusal came before or
        // after it.
        std::function<void(Fixture &, bool &ran)> run;
        std::optional<TabError> expected; // nothing: another error than a TabError
        // False when the fault has to be found before the edit is called, true when it lies in
        // what the edit did.
        bool editRuns;
    };
    const Case cases[] = {
        {"revision at its largest",
         [](Fixture &f) {
             // One more would wrap around to 0, and a context from the tab's beginning would match
             // again. The edit is refused before it runs.
             f.settings.sharedTabs.tabs[0].contentRevision =
                 std::numeric_limits<std::uint64_t>::max();
         },
         [](Fixture &f, bool &ran) {
             f.settings.updateLayout(f.contextOf(f.settings.sharedTabs, 0),
                                     [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::revisionOverflow), false},
        {"tab edit changes the id",
         {},
         [](Fixture &f, bool &ran) {
             // The id is how contexts find the tab, so an edit may not replace it, even by another
             // valid one.
             f.settings.updateTab(f.contextOf(f.shared, 0), [&](DockTab &tab) {
                 ran = true;
                 tab.id = Uuid::random();
             });
         },
         TabError::invalidStructure("tab.id"),
         true},
        {"tab edit sets the revision",
         {},
         [](Fixture &f, bool &ran) {
             f.settings.updateTab(f.contextOf(f.shared, 0), [&](DockTab &tab) {
                 ran = true;
                 // 1 is the very value a successful edit of this tab would leave, yet setting it
                 // is refused: the revision belongs to updateTab, not to the edit.
                 tab.contentRevision = 1;
             });
         },
         TabError::invalidStructure("tab.contentRevision"),
         true},
        {"edit brings the set to 301 items",
         {},
         [](Fixture &f, bool &ran) {
             // 1 item in the other tab: 300 here make 301 in the set.
             f.settings.updateLayout(f.contextOf(f.shared, 0), [&](DockLayout &layout) {
                 ran = true;
                 layout.items = apps(300);
             });
         },
         TabError::capacityExceeded("sharedTabs.items", 300, 301),
         true},
        {"edit leaves an unclean name",
         {},
         [](Fixture &f, bool &ran) {
             f.settings.updateTab(f.contextOf(f.own, 0), [&](DockTab &tab) {
                 ran = true;
                 // The fault names the tab by its place in the whole document, which shows that
                 // the result is validated as part of the document and not as a lone tab.
                 tab.name = "Line\nbreak";
             });
         },
         TabError::invalidStructure("docks[1].ownTabs.set.tabs[0].name"),
         true},
        {"invalid document reports its fault before the stale context",
         [](Fixture &f) { f.settings.schemaVersion = 4; },
         [](Fixture &f, bool &ran) {
             // Two faults at once: the context is stale and the document invalid. The expected
             // error fixes the order, validation first.
             ContentContext stale = f.contextOf(f.shared, 0);
             stale.contentRevision = 5;
             f.settings.updateLayout(stale, [&](DockLayout &) { ran = true; });
         },
         TabError::invalidStructure("schemaVersion"), false},
        {"duplicate set ids fail in the first validation",
         [](Fixture &f) { f.settings.docks[1].ownTabs.set()->id = f.shared.id; },
         [](Fixture &f, bool &ran) {
             // The address itself is unambiguous, as it lies in the preset. The edit still fails
             // on the repeated id among the current sets, because the whole document is validated
             // first.
             ContentContext context = f.contextOf(f.presetShared, 0, ArrangementScope::preset(2));
             f.settings.updateLayout(context, [&](DockLayout &) { ran = true; });
         },
         TabError::invalidStructure("docks[1].ownTabs.set.id"), false},
        {"wrong document before the revision check",
         {},
         [](Fixture &f, bool &ran) {
             // The revision is wrong as well as the document's id, so the expected error shows
             // which of the two is checked first.
             ContentContext context = f.contextOf(f.shared, 0);
             context.store.documentID = Uuid::random();
             context.contentRevision = 3;
             f.settings.updateLayout(context, [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::wrongDocument),
         false},
        {"stale before the revision overflow",
         [](Fixture &f) {
             f.settings.sharedTabs.tabs[0].contentRevision =
                 std::numeric_limits<std::uint64_t>::max();
         },
         [](Fixture &f, bool &ran) {
             // Planned at revision 0, before the tab reached its largest revision.
             ContentContext context = f.contextOf(f.shared, 0);
             // The tab cannot be raised any further and the context is out of date too. Staleness
             // is reported, so the revision is compared before it is tested for overflow.
             context.contentRevision = 0;
             f.settings.updateLayout(context, [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::staleContent), false},
        {"shown tab of an unknown dock",
         {},
         [](Fixture &f, bool &ran) {
             // An unknown dock is a missing dock. The next two cases use docks that exist but have
             // no set to edit, and these report a missing set.
             f.settings.updateShownTab(Uuid::random(), [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::missingDock),
         false},
        {"shown tab of a mirroring dock",
         {},
         [](Fixture &f, bool &ran) {
             f.settings.updateShownTab(f.mirrorDock, [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::missingSet),
         false},
        {"shown tab of a dock without its own set yet",
         {},
         [](Fixture &f, bool &ran) {
             f.settings.updateShownTab(f.unmadeOwnDock, [&](DockLayout &) { ran = true; });
         },
         TabError::of(Kind::missingSet),
         false},
        {"the edit's own error",
         {},
         [](Fixture &f, bool &ran) {
             f.settings.updateLayout(f.contextOf(f.shared, 0), [&](DockLayout &layout) {
                 ran = true;
                 // Clears the list before throwing, so an edit made directly on the document would
                 // leave a visible change behind.
                 layout.items.clear();
                 throw std::runtime_error("declined");
             });
         },
         std::nullopt,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.prepare) {
            c.prepare(f);
        }
        // Copied after `prepare`, so the damage a case sets up belongs to the state that must be
        // kept.
        const DockSettings before = f.settings;
        const std::string beforeBytes = bytesOf(f.settings);
        bool ran = false;
        std::optional<TabError> error;
        bool otherError = false;
        try {
            c.run(f, ran);
        } catch (const TabError &thrown) {
            error = thrown;
        } catch (const std::runtime_error &thrown) {
            // The text is compared as well, so another std::runtime_error is not taken for the one
            // the edit threw.
            otherError = std::string(thrown.what()) == "declined";
        }
        if (c.expected) {
            EXPECT_EQ(error, c.expected) << (error ? error->what() : "no TabError");
        } else {
            EXPECT_TRUE(otherError);
        }
        EXPECT_EQ(ran, c.editRuns);
        // Equality and bytes are both compared because neither stands for the other: 0.0 and -0.0
        // are equal but written differently.
        EXPECT_EQ(f.settings, before);
        EXPECT_EQ(bytesOf(f.settings), beforeBytes);
    }
}

// File-system bytes that are not UTF-8 cannot be stored: the edit that brings them in is
// refused at the item, so no later write of the document fails on them.
TEST(TabOperations, PathsThatAreNotUtf8AreRefusedAtTheItem) {
    const std::string notText[] = {
        "/tmp/caf\xE9",
        "/a\xFF",
        "/a\xC0\xAF",                              // overlong "/"
        "/a\xED\xA0\x80",                          // a surrogate
        "/" + std::string(4093, 'p') + "\xE2\x82", // 4096 bytes, the last scalar cut
    };
    for (const std::string &path : notText) {
        // Cut to 20 bytes because one path is 4096 bytes long, and printed through PrintToString,
        // which escapes the bytes that are not text.
        SCOPED_TRACE(::testing::PrintToString(path.substr(0, 20)));
        for (const bool asMember : {false, true}) {
            Fixture f;
            const std::string beforeBytes = bytesOf(f.settings);
            // Tab 0 holds two apps, so the added item becomes items[2]. Tab 1 holds the group of
            // three, so the added member becomes members[3]. The expected paths below rest on
            // these counts.
            const std::size_t tabIndex = asMember ? 1 : 0;
            const auto error = tabErrorOf([&] {
                f.settings.updateLayout(f.contextOf(f.shared, tabIndex), [&](DockLayout &layout) {
                    DockItem item = DockItem::app(path);
                    if (asMember) {
                        layout.items[0].members->push_back(item);
                    } else {
                        layout.items.push_back(item);
                    }
                });
            });
            EXPECT_EQ(error, TabError::invalidStructure(
                                 asMember ? "sharedTabs.tabs[1].layout.items[0].members[3].path"
                                          : "sharedTabs.tabs[0].layout.items[2].path"));
            EXPECT_EQ(bytesOf(f.settings), beforeBytes);
            // The document can still be stored afterwards, so the bad path did not stay behind.
            EXPECT_NO_THROW((void)SettingsEncoding::encode(f.settings));
        }
    }

    // Non-ASCII text in either normal form is a path like any other, stored byte for byte.
    for (const std::string path : {"/Users/u/Caf\u00e9", "/Users/u/Cafe\u0301"}) {
        // The first path has é as one code point, the second as e with a combining accent. They
        // look alike but differ in bytes, so the comparison below would catch any normalising on
        // the way in.
        Fixture f;
        f.settings.updateLayout(f.contextOf(f.shared, 0), [&](DockLayout &layout) {
            layout.items.push_back(DockItem::app(path));
        });
        EXPECT_EQ(f.settings.sharedTabs.tabs[0].layout.items.back().path, path);
        EXPECT_NO_THROW((void)SettingsEncoding::encode(f.settings));
    }
}

TEST(TabOperations, UpdateTabRenamesAndRaisesTheRevision) {
    Fixture f;
    f.settings.updateTab(f.contextOf(f.shared, 1), [](DockTab &tab) {
        tab.name = "Renamed";
        tab.color = TabColor::teal;
        tab.runningApps = RunningAppsChoice::off;
    });
    // Built from the kept copy with just the intended changes, so a change to the tab's id or
    // layout shows as well. The edit leaves the revision alone; updateTab raises it from 0 to 1.
    DockTab expected = f.shared.tabs[1];
    expected.name = "Renamed";
    expected.color = TabColor::teal;
    expected.runningApps = RunningAppsChoice::off;
    expected.contentRevision = 1;
    EXPECT_EQ(f.settings.sharedTabs.tabs[1], expected);
}

// What a read proved of a document spares the edit of an equal one its first validation and
// measure, and the check of presets it still shares, and nothing else: an edit that starts from a
// document changed since the proof (one that cannot be stored, one that does not validate, one
// whose preset changed) is refused as it would be without it, so is an edit that breaks a
// preset's tab, and an edit of the proven document itself ends where it would without it.
TEST(TabOperations, AProofServesOnlyAnEqualDocument) {
    const auto heavyItems = [](int count) {
        std::vector<DockItem> items = apps(count, "K");
        for (DockItem &item : items) {
            // The largest bookmark allowed, about 21 KiB once in Base64. The 210 items used below
            // come to more than 4 MiB.
            item.bookmark = Bytes(DockSettings::maxBookmarkSize, 0x5a);
        }
        return items;
    };
    struct Case {
        const char *name;
        // Changes the document after the proof was made.
        std::function<void(DockSettings &)> changeSinceProof;
        bool editRuns;
        // The edit adds to the preset's tab, or (`breaks`) repeats that tab's first item there.
        bool inPreset = false;
        bool breaks = false;
    };
    const Case cases[] = {
        {"the proven document itself", {}, true},
        {"grown too large to store since",
         [&](DockSettings &s) { s.docks[1].ownTabs.set()->tabs[1].layout.items = heavyItems(210); },
         false},
        {"with a duplicate set id since",
         [](DockSettings &s) { s.docks[1].ownTabs.set()->id = s.sharedTabs.id; }, false},
        {"with a preset named unreadably since",
         [](DockSettings &s) { s.presets[0].name = "Two\x01"; }, false},
        {"an edit of the preset's tab", {}, true, true},
        {"an edit that repeats an item of the preset's tab", {}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Fixture f;
        const DockSettings proven = f.settings;
        // measureValidated takes a document that has already been validated, so this has to come
        // first.
        proven.validateTabs();
        // The proof holds a pointer to `proven`, which therefore has to outlive it and stay
        // unchanged. It is const, and the edits work on other copies.
        const DockSettings::ProvenForm proof{&proven, SettingsEncoding::measureValidated(proven)};
        const DockItem added = DockItem::app("/Applications/Added.app");
        // Made from the fixture, yet good for the copies edited below: they share its document id
        // and ids, and the target tab stays at revision 0 in each case.
        const ContentContext target =
            c.inPreset ? f.contextOf(f.presetShared, 0, ArrangementScope::preset(2))
                       : f.contextOf(f.shared, 0);
        // `settings`: the document edited, which `with` may prove.
        const auto editIn = [&](DockSettings &settings, const DockSettings::ProvenForm *with,
                                bool &ran) {
            // Holds either the edited document's bytes or the refusal's text, so one comparison
            // covers both whether the edit succeeds and what it leaves or reports.
            std::string outcome;
            try {
                settings.updateLayout(
                    target,
                    [&](DockLayout &layout) {
                        ran = true;
                        layout.items.push_back(c.breaks ? layout.items.front() : added);
                    },
                    with);
                outcome = bytesOf(settings);
            } catch (const std::exception &error) {
                // Catches std::exception because the cases end in different types: a TabError for
                // an invalid document, a SettingsStoreError for one that is too large.
                outcome = std::string("refused: ") + error.what();
            }
            return outcome;
        };
        // Takes the document by value, so the runs with and without the proof start from the same
        // state. editIn takes a reference instead, as the last check needs the edited document to
        // be the very one its proof points to.
        const auto editOf = [&](DockSettings settings, const DockSettings::ProvenForm *with,
                                bool &ran) { return editIn(settings, with, ran); };
        DockSettings start = f.settings;
        if (c.changeSinceProof) {
            c.changeSinceProof(start);
        }
        bool ranWithout = false;
        bool ranWith = false;
        const std::string without = editOf(start, nullptr, ranWithout);
        EXPECT_EQ(editOf(start, &proof, ranWith), without);
        EXPECT_EQ(ranWith, c.editRuns);
        EXPECT_EQ(ranWithout, c.editRuns);
        // A refusal is expected when the edit never ran, or when it ran and broke the tab. The
        // last case has editRuns and breaks both true: the edit is called and its result then
        // refused.
        EXPECT_EQ(without.starts_with("refused: "), !c.editRuns || c.breaks) << without;
        if (!c.changeSinceProof) {
            // The proven document edited under its own proof.
            DockSettings itself = f.settings;
            // Measured without a validation of its own, since it equals `proven`, which passed
            // above. The proof points to the document being edited, so the edit must not lean on
            // it as the old state after changing it.
            const DockSettings::ProvenForm own{&itself, SettingsEncoding::measureValidated(itself)};
            bool ranItself = false;
            EXPECT_EQ(editIn(itself, &own, ranItself), without);
        }
    }
}

TEST(TabOperations, UpdateShownTabEditsWhatTheDockShows) {
    Fixture f;
    // The shared dock selected the second tab, so that one is emptied and the first, although
    // primary, stays as it was.
    f.settings.updateShownTab(f.sharedDock, [](DockLayout &layout) { layout.items.clear(); });
    EXPECT_TRUE(f.settings.sharedTabs.tabs[1].layout.items.empty());
    EXPECT_EQ(f.settings.sharedTabs.tabs[1].contentRevision, 1u);
    EXPECT_EQ(f.settings.sharedTabs.tabs[0], f.shared.tabs[0]);

    f.settings.updateShownTab(f.ownDock, [](DockLayout &layout) { layout.items = apps(4, "X"); });
    // Without a selection the primary tab is edited, so the four items land in tab 0 of the dock's
    // own set.
    EXPECT_EQ(f.settings.docks[1].ownTabs.set()->tabs[0].layout.items.size(), 4u);
    EXPECT_EQ(f.settings.docks[1].ownTabs.set()->tabs[0].contentRevision, 1u);
}

TEST(TabOperations, EditOfADocumentTooLargeToStoreIsRefused) {
    Fixture f;
    // Bookmarks near their limit: each item costs about 21 KiB of Base64.
    auto heavy = [](int count, const std::string &prefix) {
        std::vector<DockItem> items = apps(count, prefix);
        for (DockItem &item : items) {
            item.bookmark = Bytes(DockSettings::maxBookmarkSize, 0x5a);
        }
        return items;
    };
    // 150 items (about 3.2 MB) fit; another 60 in the same set's other tab do not.
    f.settings.sharedTabs.tabs[1].layout.items = heavy(150, "H");
    // Shows that the document fits before the edit, so the refusal below is due to the added items
    // alone.
    ASSERT_NO_THROW((void)SettingsEncoding::encode(f.settings));
    const std::string beforeBytes = bytesOf(f.settings);
    const ContentContext context = f.contextOf(f.settings.sharedTabs, 0);
    try {
        f.settings.updateLayout(context,
                                [&](DockLayout &layout) { layout.items = heavy(60, "J"); });
        ADD_FAILURE() << "a document over 4 MiB was accepted";
    } catch (const SettingsStoreError &error) {
        // The size is reported by the store's own error type, not as a TabError, which is why
        // tabErrorOf is not used here.
        EXPECT_EQ(error.kind(), SettingsStoreError::Kind::tooLarge);
    }
    EXPECT_EQ(bytesOf(f.settings), beforeBytes);

    // And a document already too large takes no edit at all, however small.
    f.settings.docks[1].ownTabs.set()->tabs[1].layout.items = heavy(60, "K");
    // Now 210 heavy items lie in the document, put there directly and not through an edit, since
    // an edit would have refused them.
    const std::string tooLarge = bytesOf(f.settings);
    bool ran = false;
    EXPECT_THROW(f.settings.updateLayout(f.contextOf(f.settings.sharedTabs, 0),
                                         [&](DockLayout &layout) {
                                             ran = true;
                                             layout.items.clear();
                                         }),
                 SettingsStoreError);
    // The size is checked before the edit is called, so whether the edit would add or remove
    // anything plays no part.
    EXPECT_FALSE(ran);
    EXPECT_EQ(bytesOf(f.settings), tooLarge);
}

// The size of an edited document is proven from the size before the edit and the edited tab
// alone; wherever the tab lies, that proof must give the size of the whole document to the byte.
TEST(TabOperations, EditsAtTheSizeLimitAreMeasuredToTheByte) {
    using SetOf = std::function<const DockTabSet &(const DockSettings &)>;
    struct Case {
        const char *place;
        // Finds the set in whichever document it is given, so one function serves the fixture, the
        // copy that is measured and the copy that is edited.
        SetOf setOf;
        std::size_t tab;
        // The preset's slot for the context's scope, or nothing for the current arrangement.
        std::optional<std::int64_t> slot;
    };
    const std::vector<Case> cases = {
        {"the shared set",
         [](const DockSettings &s) -> const DockTabSet & { return s.sharedTabs; },
         0,
         {}},
        {"a dock's own set",
         [](const DockSettings &s) -> const DockTabSet & { return *s.docks[1].ownTabs.set(); },
         1,
         {}},
        {"a preset's shared set",
         [](const DockSettings &s) -> const DockTabSet & {
             return s.presets[0].content.sharedTabs;
         },
         0, 2},
        {"the own set of a preset's dock",
         [](const DockSettings &s) -> const DockTabSet & {
             return *s.presets[0].content.docks[0].ownTabs.set();
         },
         0, 2},
    };
    // Used both to measure a copy and as the real edit, so both grow by the same item.
    const auto edit = [](DockLayout &layout) {
        layout.items.push_back(DockItem::app("/Applications/Added.app"));
    };
    const auto heavy = [](int count) {
        std::vector<DockItem> items = apps(count, "H");
        for (DockItem &item : items) {
            item.bookmark = Bytes(DockSettings::maxBookmarkSize, 0x5a);
        }
        return items;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        Fixture f;
        // The fixture's preset has no docks, so the last case needs one with its own set. It is
        // added for all cases alike.
        f.settings.presets[0].content.docks = {
            dockWithOwnTabs("DISPLAY-Q", tabSet({tab("Q1", apps(1, "Q"))}))};
        // The size of the document after the edit, measured whole on a copy.
        const auto sizeAfterEdit = [&](const DockSettings &settings) {
            DockSettings copy = settings;
            // setOf returns a const reference, but `copy` is a local that is not const, so writing
            // through the cast is well defined.
            DockTab &edited = const_cast<DockTabSet &>(c.setOf(copy)).tabs[c.tab];
            edit(edited.layout);
            // updateLayout raises the revision, so the copy must do it too or it would not be the
            // document the edit leaves.
            ++edited.contentRevision;
            return SettingsEncoding::encodedSize(copy);
        };
        // Filled up to the limit with bookmarks in a tab the edit leaves alone: whole ones, then
        // a few whose Base64 grows by 4 bytes for every 3, then to the byte with a display's name.
        std::vector<DockItem> &filler = f.settings.sharedTabs.tabs[1].layout.items;
        filler = heavy(1);
        const std::int64_t one = sizeAfterEdit(f.settings);
        filler = heavy(2);
        const std::int64_t each = sizeAfterEdit(f.settings) - one;
        // With n items the size is about `one` plus n - 1 times `each`. The subtraction of 1
        // leaves room for between two and three more items, less a few bytes for longer numbers in
        // the paths. That keeps the document below the limit, where encodedSize would throw, and
        // within what the four tuning items can fill.
        filler = heavy(static_cast<int>((SettingsEncoding::maxFileSize - one) / each) - 1);
        const std::vector<DockItem> tuning = apps(4, "T");
        for (DockItem item : tuning) {
            // Three bytes give exactly four Base64 characters without padding, so adding three
            // more later adds exactly four.
            item.bookmark = Bytes(3, 0x5a);
            filler.push_back(std::move(item));
        }
        // The entry is made with an empty name before the gap is measured, so that its key and
        // punctuation are counted and later each letter adds one byte.
        f.settings.knownDisplays["DISPLAY-Q"] = "";
        const std::int64_t gap = SettingsEncoding::maxFileSize - sizeAfterEdit(f.settings);
        ASSERT_GE(gap, 0);
        // A gap of 41003 bytes, for example, gives 10250 steps of 4 bytes and leaves 3 letters for
        // the display's name.
        std::int64_t steps = gap / 4;
        for (auto item = filler.end() - 4; item != filler.end(); ++item) {
            // The cap keeps the bookmark within its limit: 3 + 3 * (max / 3 - 1) is max rounded
            // down to a multiple of 3.
            const std::int64_t taken = std::min(steps, DockSettings::maxBookmarkSize / 3 - 1);
            item->bookmark = Bytes(static_cast<std::size_t>(3 + 3 * taken), 0x5a);
            steps -= taken;
        }
        // Had the four items been unable to take all the steps, the document would stop short of
        // the limit and the checks below would prove nothing.
        ASSERT_EQ(steps, 0);
        f.settings.knownDisplays["DISPLAY-Q"] = std::string(static_cast<std::size_t>(gap % 4), 'q');
        ASSERT_EQ(sizeAfterEdit(f.settings), SettingsEncoding::maxFileSize);
        const auto contextOf = [&](const DockSettings &settings) {
            const DockTabSet &set = c.setOf(settings);
            return settings.context(set.id, set.tabs[c.tab].id,
                                    c.slot ? ArrangementScope::preset(*c.slot)
                                           : ArrangementScope::current(),
                                    storeURL(), 7);
        };

        // The edit at the limit runs on a copy, so f.settings keeps its old state for the second
        // half, where one more letter makes the same edit too large.
        DockSettings atLimit = f.settings;
        ASSERT_NO_THROW(atLimit.updateLayout(contextOf(atLimit), edit));
        EXPECT_EQ(SettingsEncoding::encodedSize(atLimit), SettingsEncoding::maxFileSize);

        f.settings.knownDisplays["DISPLAY-Q"] =
            std::string(f.settings.knownDisplays.at("DISPLAY-Q")) + "q";
        const DockSettings before = f.settings;
        try {
            f.settings.updateLayout(contextOf(f.settings), edit);
            ADD_FAILURE() << "a document one byte over the limit was accepted";
        } catch (const SettingsStoreError &error) {
            EXPECT_EQ(error.kind(), SettingsStoreError::Kind::tooLarge);
            // The reported size must be exactly one over. A rough estimate could refuse the edit
            // as well, but would give another number.
            EXPECT_EQ(error.bytes(), SettingsEncoding::maxFileSize + 1);
        }
        // Before the edit the document was still under the limit, so the refusal came from the
        // edited form and must leave nothing of it behind.
        EXPECT_EQ(f.settings, before);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
