/*
 * Exercises DockConfig as a value: how its initialiser fills the override record and the dock's
 * own tabs, how setters keep that record in step, and which results are computed from stored
 * fields. Icon size and magnification exist twice, in the dock and in appearanceOverrides, and the
 * copies may differ once the record is edited directly. Items are read and written through the
 * dock but live in the primary tab of its own tab set. The tests typically build a dock with
 * plainDock, change it, and compare a field or the whole value.
 */
#include "core/model/DockConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Built on first use and then shared, so the layout given to a dock and the one it is compared
// with are the same value, whatever IDs the items carry.
const DockLayout &someItems() {
    static const DockLayout items({DockItem::trash(), DockItem::separator()});
    return items;
}

// The ID is random, so two docks made with the same arguments still compare unequal. A test that
// needs an equal dock copies one instead of calling this twice.
DockConfig plainDock(bool usesOwnIconSize = false, double iconSize = 64,
                     std::optional<bool> magnification = std::nullopt) {
    return DockConfig({.id = Uuid::random(),
                       .displayUUID = "D",
                       .usesOwnIconSize = usesOwnIconSize,
                       .iconSize = iconSize,
                       .magnification = magnification});
}

TEST(DockConfig, InitialiserMirrorsIconSizeAndMagnificationIntoANewOverrideRecord) {
    // While the dock follows the global size, the record exists but stays empty. The dock still
    // remembers 64 in its own field.
    const DockConfig follows = plainDock(false, 64);
    ASSERT_TRUE(follows.appearanceOverrides);
    EXPECT_EQ(*follows.appearanceOverrides, DockAppearanceOverrides());
    EXPECT_EQ(follows.iconSize(), 64);

    const DockConfig own = plainDock(true, 64, false);
    DockAppearanceOverrides expected;
    expected.iconSize = 64;
    expected.magnification = false;
    EXPECT_EQ(own.appearanceOverrides, expected);

    // Without usesOwnItems no tab set is made, and the content comes from the shared tabs.
    EXPECT_FALSE(own.ownTabs.isInitialized());
    EXPECT_FALSE(own.mirrorsSystemDock);
    EXPECT_EQ(own.contentSource(), DockContentSource::shared);
    EXPECT_FALSE(DockConfig({.mirrorsSystemDock = false}).mirrorsSystemDock)
        << "false is kept as no value";

    // Items passed to the initialiser are wrapped in a tab set with a single tab, which is also
    // the primary one. The tab starts with neutral values: no colour, running apps inherited,
    // revision 0.
    const DockConfig withItems({.usesOwnItems = true, .items = someItems()});
    const DockTabSet *set = withItems.ownTabs.set();
    // Fatal on failure, because the lines below dereference the pointer and index the first tab.
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->tabs.size(), 1u);
    EXPECT_EQ(set->primaryTabID, set->tabs[0].id);
    EXPECT_NE(set->id, set->tabs[0].id);
    EXPECT_EQ(set->tabs[0].name, "Dock");
    EXPECT_FALSE(set->tabs[0].color);
    EXPECT_EQ(set->tabs[0].runningApps, RunningAppsChoice::inherit);
    EXPECT_EQ(set->tabs[0].contentRevision, 0u);
    EXPECT_EQ(withItems.items(), someItems());
    EXPECT_EQ(withItems.contentSource(), DockContentSource::own);
}

TEST(DockConfig, SettersKeepTheOverrideRecordInStep) {
    // The expected values are those of the override record, not of the dock's own fields. The
    // change takes any dock by reference, so the loop can run it again on a dock without a record.
    struct Case {
        const char *name;
        std::function<void(DockConfig &)> change;
        std::optional<double> overrideIconSize;
        std::optional<bool> overrideMagnification;
    };
    // Every case starts from a dock with its own size 64 in use, magnification true, and an
    // override record that was then edited directly to icon size 80 and no magnification.
    const Case cases[] = {
        {"own size turned off", [](DockConfig &d) { d.setUsesOwnIconSize(false); }, std::nullopt,
         std::nullopt},
        {"own size turned on again", [](DockConfig &d) { d.setUsesOwnIconSize(true); }, 64.0,
         std::nullopt},
        {"changed size", [](DockConfig &d) { d.setIconSize(70); }, 70.0, std::nullopt},
        {"the size it already holds", [](DockConfig &d) { d.setIconSize(64); }, 80.0, std::nullopt},
        {"size while following the global size",
         [](DockConfig &d) {
             // Turning the own size off clears the record's size, and the 70 set afterwards is not
             // copied there while the dock follows the global size.
             d.setUsesOwnIconSize(false);
             d.setIconSize(70);
         },
         std::nullopt, std::nullopt},
        {"magnification", [](DockConfig &d) { d.setMagnification(false); }, 80.0, false},
        {"magnification cleared", [](DockConfig &d) { d.setMagnification(std::nullopt); }, 80.0,
         std::nullopt},
        {"unmirrored size", [](DockConfig &d) { d.setIconSizeUnmirrored(200); }, 80.0,
         std::nullopt},
    };
    // Starting from a record that differs from the dock shows which setters write to it. Setting
    // 64 again is no change, so the record stays at 80, while 70 is a change and is copied.
    // Turning the own size on again copies the dock's 64 over the 80, even though it was already
    // on. The magnification setter leaves the 80 alone.
    for (const Case &c : cases) {
        DockConfig dock = plainDock(true, 64, true);
        dock.appearanceOverrides->iconSize = 80;
        dock.appearanceOverrides->magnification.reset();
        EXPECT_EQ(dock.iconSize(), 64) << "editing the record changes none of the dock's fields";
        EXPECT_EQ(dock.magnification(), true);

        c.change(dock);
        EXPECT_EQ(dock.appearanceOverrides->iconSize, c.overrideIconSize) << c.name;
        EXPECT_EQ(dock.appearanceOverrides->magnification, c.overrideMagnification) << c.name;

        // The same change without a record touches no record.
        DockConfig bare = plainDock(true, 64, true);
        // The setters must cope with an absent record and must not create one.
        bare.appearanceOverrides.reset();
        c.change(bare);
        EXPECT_FALSE(bare.appearanceOverrides) << c.name;
    }
    EXPECT_EQ(plainDock(true, 64).appearanceOverrides->iconSize, 64.0);

    // NaN always counts as a change, coming and going.
    DockConfig dock = plainDock(true, 64);
    // NaN is unequal to itself, so comparing the old and new size reports a change even when both
    // are NaN.
    dock.setIconSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(*dock.appearanceOverrides->iconSize));
    // The 1 is a marker: if the second NaN were taken for the size already held, the setter would
    // skip the record and the 1 would remain.
    dock.appearanceOverrides->iconSize = 1;
    dock.setIconSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(*dock.appearanceOverrides->iconSize));
    dock.setIconSize(50);
    EXPECT_EQ(dock.appearanceOverrides->iconSize, 50.0);
}

TEST(DockConfig, InPlaceChangesOnACopyKeepTheRecordInStep) {
    // The docks have the same size but different random IDs, so the vector comparison below also
    // covers their identity.
    std::vector<DockConfig> docks{plainDock(false, 52), plainDock(false, 52)};
    const std::vector<DockConfig> before = docks;
    // The own size is turned on first because setIconSize reaches the record only while it is in
    // use.
    const auto edit = [](DockConfig &dock) {
        dock.setUsesOwnIconSize(true);
        dock.setIconSize(96);
        dock.setMagnification(true);
    };
    std::vector<DockConfig> copy = docks;
    for (DockConfig &dock : copy) {
        edit(dock);
    }
    // The override record must be copied with the dock. If the copies shared it, the edits would
    // show up in the originals here.
    EXPECT_EQ(docks, before) << "the original is a separate value";
    for (const DockConfig &dock : copy) {
        EXPECT_EQ(dock.appearanceOverrides->iconSize, 96.0);
        EXPECT_EQ(dock.appearanceOverrides->magnification, true);
    }
    EXPECT_NE(copy[0], before[0]);
}

TEST(DockConfig, ItemsReadAndWriteThePrimaryTab) {
    DockConfig dock = plainDock();
    // A dock without own tabs reads as an empty layout rather than failing.
    EXPECT_TRUE(dock.items().items.empty());
    // The first write creates the tab set with one tab, named as the initialiser names it.
    dock.setItems(someItems());
    ASSERT_TRUE(dock.ownTabs.isInitialized());
    EXPECT_EQ(dock.ownTabs.set()->tabs.at(0).name, "Dock");
    EXPECT_EQ(dock.items(), someItems());

    // This works on a copy of the set. The second tab keeps the ID of the first, so once it is
    // inserted in front, two tabs carry the primary ID.
    DockTabSet set = *dock.ownTabs.set();
    DockTab second = set.tabs[0];
    second.layout = DockLayout();
    set.tabs.insert(set.tabs.begin(), second);
    dock.ownTabs = OwnTabs::initialized(set);
    EXPECT_TRUE(dock.items().items.empty()) << "the primary ID is listed twice";
    // With the primary ID on two tabs, a write changes nothing at all, which comparing the whole
    // dock proves.
    const DockConfig unchanged = dock;
    dock.setItems(DockLayout({DockItem::trash()}));
    EXPECT_EQ(dock, unchanged);

    // A new ID for the front tab leaves the primary ID on the tab at index 1 alone. The write now
    // lands there, which shows that the primary tab is found by ID and not by being first.
    dock.ownTabs.set()->tabs[0].id = Uuid::random();
    dock.setItems(DockLayout({DockItem::trash()}));
    EXPECT_EQ(dock.ownTabs.set()->tabs[1].layout.items.size(), 1u);
    EXPECT_EQ(DockConfig::primaryIndex(*dock.ownTabs.set()), 1u);
}

TEST(DockConfig, DerivedValues) {
    DockConfig dock = plainDock();
    // Both flags are set at once to show the order of precedence: mirroring the system Dock wins
    // over own items, which count again once mirroring is false.
    dock.usesOwnItems = true;
    dock.mirrorsSystemDock = true;
    EXPECT_EQ(dock.contentSource(), DockContentSource::macOSDock);
    dock.mirrorsSystemDock = false;
    EXPECT_EQ(dock.contentSource(), DockContentSource::own);

    EXPECT_FALSE(dock.isFloating());
    dock.zone = DockZone(Rect{{0, 0}, {0.5, 0.5}});
    EXPECT_TRUE(dock.isFloating());
    // The zone is cleared first, so the next check rests on the floating position alone. Either of
    // the two is enough to make a dock float.
    dock.zone.reset();
    dock.floating = DockFloat(0.5, 0.5);
    EXPECT_TRUE(dock.isFloating());

    EXPECT_FALSE(dock.isActionPad());
    // An explicit false gives the same answer as an absent value.
    dock.actionPad = false;
    EXPECT_FALSE(dock.isActionPad());
    dock.actionPad = true;
    EXPECT_TRUE(dock.isActionPad());

    // Below 2 the dock has one row and nothing is stored, so 1, 0, negative and absent values look
    // alike. From 2 upwards, rows are capped at 4 and columns at 12: 7 gives 4 rows and 7 columns,
    // 40 gives 4 and 12. The two extreme values must follow the same rules.
    const struct {
        std::optional<std::int64_t> value;
        std::int64_t rowCount;
        std::optional<std::int64_t> storedRows;
        std::optional<std::int64_t> storedColumns;
    } counts[] = {
        {std::nullopt, 1, std::nullopt, std::nullopt},
        {0, 1, std::nullopt, std::nullopt},
        {1, 1, std::nullopt, std::nullopt},
        {-3, 1, std::nullopt, std::nullopt},
        {2, 2, 2, 2},
        {7, 4, 4, 7},
        {9, 4, 4, 9},
        {40, 4, 4, 12},
        {std::numeric_limits<std::int64_t>::min(), 1, std::nullopt, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), 4, 4, 12},
    };
    for (const auto &c : counts) {
        dock.rows = c.value;
        // The -99 only labels an absent value in a failure message.
        EXPECT_EQ(dock.rowCount(), c.rowCount) << c.value.value_or(-99);
        EXPECT_EQ(DockConfig::storedRows(c.value), c.storedRows);
        EXPECT_EQ(DockConfig::storedColumns(c.value), c.storedColumns);
    }
}

TEST(DockConfig, TabSwitcherAndSelectionStyle) {
    DockConfig dock = plainDock();
    // The start placement is the default and is stored as no value, while another placement such
    // as end is stored as it is.
    dock.setEffectiveTabSwitcher(TabSwitcherPlacement::start);
    EXPECT_FALSE(dock.tabSwitcher);
    EXPECT_EQ(dock.effectiveTabSwitcher(), TabSwitcherPlacement::start);
    dock.setEffectiveTabSwitcher(TabSwitcherPlacement::end);
    EXPECT_EQ(dock.tabSwitcher, TabSwitcherPlacement::end);

    // The selection style has no field of its own. It reads as strip only when the bar is always
    // visible and the switcher is off. Either one alone gives no style, and the effective style
    // then falls back to tile.
    const struct {
        std::optional<TabStripVisibility> bar;
        std::optional<TabSwitcherPlacement> switcher;
        std::optional<DockTabSelectionStyle> style;
    } reads[] = {
        {TabStripVisibility::always, TabSwitcherPlacement::off, DockTabSelectionStyle::strip},
        {TabStripVisibility::onDemand, TabSwitcherPlacement::off, std::nullopt},
        {TabStripVisibility::always, std::nullopt, std::nullopt},
        {std::nullopt, TabSwitcherPlacement::off, std::nullopt},
    };
    for (const auto &r : reads) {
        dock.tabStripVisibility = r.bar;
        dock.tabSwitcher = r.switcher;
        EXPECT_EQ(dock.tabSelectionStyle(), r.style);
        EXPECT_EQ(dock.effectiveTabSelectionStyle(), r.style.value_or(DockTabSelectionStyle::tile));
    }

    // Setting a style writes both fields it is read from, so strip fills the pair and tile clears
    // it again.
    dock.setTabSelectionStyle(DockTabSelectionStyle::strip);
    EXPECT_EQ(dock.tabStripVisibility, TabStripVisibility::always);
    EXPECT_EQ(dock.tabSwitcher, TabSwitcherPlacement::off);
    dock.setEffectiveTabSelectionStyle(DockTabSelectionStyle::tile);
    EXPECT_FALSE(dock.tabStripVisibility);
    EXPECT_FALSE(dock.tabSwitcher);
    // Clearing the style also removes a visibility that never stood for a style.
    dock.tabStripVisibility = TabStripVisibility::never;
    dock.setTabSelectionStyle(std::nullopt);
    EXPECT_FALSE(dock.tabStripVisibility);
}

TEST(DockConfig, EqualityCoversEveryField) {
    const DockConfig base = plainDock(true, 64, true);
    EXPECT_EQ(base, base);
    // Each change touches a fresh copy of the same base, so an inequality can come only from that
    // change. setIconSizeUnmirrored alters the dock's size without the record, which proves that
    // the size is compared in its own right.
    const std::function<void(DockConfig &)> changes[] = {
        [](DockConfig &d) { d.id = Uuid::random(); },
        [](DockConfig &d) { d.displayUUID = "E"; },
        [](DockConfig &d) { d.setItems(DockLayout()); },
        [](DockConfig &d) { d.selectedSharedTabID = Uuid(); },
        [](DockConfig &d) { d.appearanceOverrides->spacing = 0.1; },
        [](DockConfig &d) { d.setIconSizeUnmirrored(65); },
        [](DockConfig &d) { d.setMagnification(std::nullopt); },
        [](DockConfig &d) { d.runningAppsOnCurrentDesktops = true; },
        [](DockConfig &d) { d.columns = 3; },
        [](DockConfig &d) { d.captions = false; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        DockConfig changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << i;
    }
    // The two strings show the same text with different bytes: one has a single accented letter,
    // the other an e followed by a combining accent. Equality must treat them as the same, so
    // comparing bytes is not enough.
    DockConfig composed = base;
    composed.displayUUID = "Caf\xC3\xA9";
    DockConfig decomposed = base;
    decomposed.displayUUID = "Cafe\xCC\x81";
    EXPECT_EQ(composed, decomposed);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
