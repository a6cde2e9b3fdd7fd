/*
 * Checks the value that describes one dock tile: how its factories fill it, what its canonical
 * form keeps, when two tiles have the same target, how texts and sizes are limited and what
 * equality compares. Most tests build a tile with item or everythingSet, run one operation and
 * compare what is left, often as the short string that presentFields returns. Cases sit in local
 * tables run by a loop, so a new case is a new row. Tiles get random IDs, so an ID matches only
 * where it was carried over.
 */
#include "core/model/DockItem.h"

#include "foundation/Unicode.h"
#include "core/model/DockLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockItem item(DockItemKind kind) { return DockItem{.id = Uuid::random(), .kind = kind}; }

// Every optional field set, so canonicalisation shows what each kind keeps.
DockItem everythingSet(DockItemKind kind) {
    DockItem full = item(kind);
    full.path = "/Applications/Mail.app";
    full.bundleID = "com.example.mail";
    full.name = "Mail";
    full.bookmark = Bytes{1, 2, 3};
    full.iconAssetID = "asset";
    // Style, sort order and tile icon are set to values other than their defaults, because
    // canonicalisation drops defaults as well. With automatic in place of grid, the style would
    // vanish for every kind and the table of kept fields would prove nothing.
    full.stackStyle = StackStyle::grid;
    full.sortKey = StackSortKey::kind;
    full.sortAscending = false;
    full.tileIcon = StackTileIcon::stack;
    full.symbol = "star";
    full.members = std::vector<DockItem>{DockItem::app("/Applications/Notes.app")};
    full.spacerSize = SpacerSize::flexible;
    full.tint = StackTint::teal;
    full.widget = DockWidget::weather;
    full.url = "https://example.com";
    full.action = DockAction(DockActionKind::volumeUp);
    full.weatherLocation = DockWeatherLocation{"Oslo", 59.9, 10.7};
    full.groupClick = GroupClickMode::openAll;
    return full;
}

// Which fields a value holds, as the letters of a fixed key, for compact expectations.
std::string presentFields(const DockItem &i) {
    std::string fields;
    // ID and kind have no entry, since a tile has both at all times. A new optional field needs a
    // row here and a value in everythingSet, otherwise the tests that compare these strings pass
    // without looking at it.
    const std::pair<bool, const char *> flags[] = {
        {i.path.has_value(), "path "},
        {i.bundleID.has_value(), "bundleID "},
        {i.name.has_value(), "name "},
        {i.bookmark.has_value(), "bookmark "},
        {i.iconAssetID.has_value(), "icon "},
        {i.stackStyle.has_value(), "style "},
        {i.sortKey.has_value(), "sortKey "},
        {i.sortAscending.has_value(), "ascending "},
        {i.tileIcon.has_value(), "tileIcon "},
        {i.symbol.has_value(), "symbol "},
        {i.members.has_value(), "members "},
        {i.spacerSize.has_value(), "spacer "},
        {i.tint.has_value(), "tint "},
        {i.widget.has_value(), "widget "},
        {i.url.has_value(), "url "},
        {i.action.has_value(), "action "},
        {i.weatherLocation.has_value(), "weather "},
        {i.groupClick.has_value(), "groupClick "},
    };
    for (const auto &[present, label] : flags) {
        if (present) {
            fields += label;
        }
    }
    return fields;
}

TEST(DockItem, ConstructorsAndDerivedValues) {
    const DockItem small = DockItem::spacer(SpacerSize::small);
    const DockItem large = DockItem::spacer(SpacerSize::large);
    EXPECT_EQ(small.spacerSize, std::nullopt);
    EXPECT_EQ(small.effectiveSpacerSize(), SpacerSize::small);
    EXPECT_EQ(large.spacerSize, SpacerSize::large);
    EXPECT_NE(small.id, large.id);

    const DockItem link = DockItem::link(*DockLink::url("example.com"), "Example");
    EXPECT_EQ(link.kind, DockItemKind::link);
    EXPECT_EQ(link.url, "https://example.com");
    EXPECT_EQ(link.linkURL()->absoluteString(), "https://example.com");

    const DockItem app = DockItem::app("/Applications/Mail.app", "com.example.mail");
    EXPECT_EQ(presentFields(app), "path bundleID ");
    EXPECT_EQ(app.groupMembers().size(), 0u);
    EXPECT_EQ(presentFields(DockItem::group("Tools", {})), "name members ");
    EXPECT_EQ(DockItem::widgetItem(DockWidget::cpu).widget, DockWidget::cpu);

    DockItem folder = item(DockItemKind::folder);
    // The sort direction comes from sortAscending if that is set, else from the key. No key means
    // ascending, dateAdded means descending, and the explicit true set last wins over dateAdded.
    EXPECT_EQ(folder.effectiveStackStyle(), StackStyle::automatic);
    EXPECT_TRUE(folder.effectiveSortAscending());
    folder.sortKey = StackSortKey::dateAdded;
    EXPECT_FALSE(folder.effectiveSortAscending());
    folder.sortAscending = true;
    EXPECT_TRUE(folder.effectiveSortAscending());
}

TEST(DockItem, CanonicalFormKeepsOnlyWhatTheKindUses) {
    // Each row lists what is left of a tile that had all fields set. Path, bundle ID and bookmark
    // stay for app, folder and file alone; separator and trash keep just a name; a spacer loses
    // even its name.
    const struct {
        DockItemKind kind;
        const char *kept;
    } cases[] = {
        {DockItemKind::app, "path bundleID name bookmark icon "},
        {DockItemKind::folder,
         "path bundleID name bookmark style sortKey ascending tileIcon tint "},
        {DockItemKind::file, "path bundleID name bookmark "},
        {DockItemKind::separator, "name "},
        {DockItemKind::trash, "name "},
        {DockItemKind::group, "name style symbol members tint groupClick "},
        {DockItemKind::spacer, "spacer "},
        {DockItemKind::widget, "widget weather "},
        {DockItemKind::link, "name url "},
        {DockItemKind::action, "name action "},
    };
    for (const auto &c : cases) {
        const DockItem full = everythingSet(c.kind);
        const DockItem canonical = full.canonicalized();
        EXPECT_EQ(presentFields(canonical), c.kept) << rawValue(c.kind);
        EXPECT_EQ(canonical.id, full.id);
        EXPECT_EQ(canonical.canonicalized(), canonical) << "canonical form is stable";
        // The temporary copy selects the overload for expiring values, which may take strings and
        // lists out of its object. Just the copy is given up, so full stays intact.
        EXPECT_EQ(DockItem(full).canonicalized(), canonical) << "moving form agrees";
    }
}

TEST(DockItem, CanonicalFormDropsDefaults) {
    // Each row turns a bare app tile into another kind and checks the canonical result. A field
    // set to the value it would have anyway is dropped, so two tiles that behave alike are stored
    // alike.
    const struct {
        const char *label;
        std::function<void(DockItem &)> edit;
        std::function<void(const DockItem &)> check;
    } cases[] = {
        {"folder dateModified descending",
         [](DockItem &i) {
             i.kind = DockItemKind::folder;
             i.sortKey = StackSortKey::dateModified;
             // Descending is the default for dateModified, so this false says nothing new and
             // goes. The next row sets true, which departs from the default and has to stay.
             i.sortAscending = false;
         },
         [](const DockItem &c) {
             EXPECT_EQ(c.sortKey, StackSortKey::dateModified);
             EXPECT_EQ(c.sortAscending, std::nullopt);
         }},
        {"folder dateModified ascending",
         [](DockItem &i) {
             i.kind = DockItemKind::folder;
             i.sortKey = StackSortKey::dateModified;
             i.sortAscending = true;
         },
         [](const DockItem &c) { EXPECT_EQ(c.sortAscending, true); }},
        {"folder name ascending",
         [](DockItem &i) {
             i.kind = DockItemKind::folder;
             // Name is the default key, ascending its direction, automatic the default style and
             // standard the default icon, so the tile ends with no optional field at all.
             i.sortKey = StackSortKey::name;
             i.sortAscending = true;
             i.stackStyle = StackStyle::automatic;
             i.tileIcon = StackTileIcon::standard;
         },
         [](const DockItem &c) { EXPECT_EQ(presentFields(c), ""); }},
        {"folder without key, descending",
         [](DockItem &i) {
             i.kind = DockItemKind::folder;
             i.sortAscending = false;
         },
         [](const DockItem &c) { EXPECT_EQ(c.sortAscending, false); }},
        {"group panel",
         [](DockItem &i) {
             i.kind = DockItemKind::group;
             // Panel and automatic are defaults and go. The member list goes the other way: the
             // edit leaves it unset, and the canonical group has an empty one, so code reading a
             // canonical group can rely on the list.
             i.groupClick = GroupClickMode::panel;
             i.stackStyle = StackStyle::automatic;
         },
         [](const DockItem &c) {
             EXPECT_EQ(presentFields(c), "members ");
             EXPECT_TRUE(c.members->empty());
             EXPECT_FALSE(c.isBundle());
         }},
        {"group openAll",
         [](DockItem &i) {
             i.kind = DockItemKind::group;
             i.groupClick = GroupClickMode::openAll;
         },
         [](const DockItem &c) { EXPECT_TRUE(c.isBundle()); }},
        {"spacer small",
         [](DockItem &i) {
             i.kind = DockItemKind::spacer;
             i.spacerSize = SpacerSize::small;
         },
         [](const DockItem &c) { EXPECT_EQ(presentFields(c), ""); }},
    };
    for (const auto &c : cases) {
        DockItem i = item(DockItemKind::app);
        c.edit(i);
        SCOPED_TRACE(c.label);
        c.check(i.canonicalized());
    }
}

TEST(DockItem, SameTarget) {
    auto app = [](std::optional<std::string> path, std::optional<std::string> bundle) {
        DockItem i = item(DockItemKind::app);
        i.path = std::move(path);
        i.bundleID = std::move(bundle);
        return i;
    };
    auto action = [](DockAction a) {
        DockItem i = item(DockItemKind::action);
        i.action = std::move(a);
        return i;
    };
    auto weather = [](double latitude) {
        DockItem i = DockItem::widgetItem(DockWidget::weather);
        i.weatherLocation = DockWeatherLocation{"Oslo", latitude, 10.7};
        return i;
    };
    auto withPath = [](DockItemKind kind, std::optional<std::string> path) {
        DockItem i = item(kind);
        i.path = std::move(path);
        return i;
    };
    auto link = [](std::optional<std::string> url) {
        DockItem i = item(DockItemKind::link);
        i.url = std::move(url);
        return i;
    };
    // Both tiles in the row for equal sequences copy this one action, which shows that a sequence
    // does not count as the same target even beside an identical one.
    const DockAction sequence(DockActionKind::sequence, std::nullopt,
                              std::vector<DockActionStep>{{DockAction(DockActionKind::copy)}});
    // For apps the bundle IDs decide if both tiles have one: com.x and com.y differ although the
    // path is equal. Otherwise the paths decide, and two missing paths do not match. Composed and
    // decomposed accents are equal, but letter case counts. Separators, spacers and groups do not
    // match their like, so several may stand side by side, while trash matches trash. Two links
    // without a URL or two actions without an action do not match, unlike two widget tiles without
    // a widget.
    const struct {
        const char *label;
        DockItem a, b;
        bool same;
    } cases[] = {
        {"equal bundle IDs, different paths", app("/A.app", "com.x"), app("/B.app", "com.x"), true},
        {"bundle IDs differ, paths equal", app("/A.app", "com.x"), app("/A.app", "com.y"), false},
        {"one bundle ID: by path", app("/A.app", "com.x"), app("/A.app", std::nullopt), true},
        {"one bundle ID, other path", app("/A.app", "com.x"), app("/B.app", std::nullopt), false},
        {"no paths, no IDs", app(std::nullopt, std::nullopt), app(std::nullopt, std::nullopt),
         false},
        {"canonically equal paths", withPath(DockItemKind::file, "/caf\u00e9"),
         withPath(DockItemKind::file, "/cafe\u0301"), true},
        {"case differs", withPath(DockItemKind::folder, "/Docs"),
         withPath(DockItemKind::folder, "/docs"), false},
        {"kinds differ", withPath(DockItemKind::folder, "/x"), withPath(DockItemKind::file, "/x"),
         false},
        {"trash", DockItem::trash(), DockItem::trash(), true},
        {"separators", DockItem::separator(), DockItem::separator(), false},
        {"spacers", DockItem::spacer(SpacerSize::large), DockItem::spacer(SpacerSize::large),
         false},
        {"groups", DockItem::group("g", {}), DockItem::group("g", {}), false},
        {"same widget", DockItem::widgetItem(DockWidget::cpu),
         DockItem::widgetItem(DockWidget::cpu), true},
        {"other widget", DockItem::widgetItem(DockWidget::cpu),
         DockItem::widgetItem(DockWidget::gpu), false},
        {"widgets without widget", item(DockItemKind::widget), item(DockItemKind::widget), true},
        {"same place", weather(59.9), weather(59.9), true},
        {"other latitude", weather(59.9), weather(60), false},
        {"place and none", weather(59.9), DockItem::widgetItem(DockWidget::weather), false},
        {"same link", link("https://a.com"), link("https://a.com"), true},
        {"links without url", link(std::nullopt), link(std::nullopt), false},
        {"equal volume actions", action(DockAction(DockActionKind::volumeUp)),
         action(DockAction(DockActionKind::volumeUp)), true},
        {"other device", action(DockAction(DockActionKind::audioOutput, "a")),
         action(DockAction(DockActionKind::audioOutput, "b")), false},
        {"equal sequences", action(sequence), action(sequence), false},
        {"actions without action", item(DockItemKind::action), item(DockItemKind::action), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.a.sameTarget(c.b), c.same) << c.label;
        EXPECT_EQ(c.b.sameTarget(c.a), c.same) << c.label << " (reversed)";
    }
}

TEST(DockItem, LinkURLOnlyForTheExactStoredForm) {
    // linkURL does not repair what it reads. A leading space or a missing scheme, which
    // DockLink::url would complete, gives no URL here, and neither does mailto or a tile of
    // another kind with a good address.
    const struct {
        DockItemKind kind;
        std::optional<std::string> url;
        bool present;
    } cases[] = {
        {DockItemKind::link, "https://example.com/a", true},
        {DockItemKind::link, " https://example.com/a", false},
        {DockItemKind::link, "example.com", false},
        {DockItemKind::link, "mailto:a@b.c", false},
        {DockItemKind::link, std::nullopt, false},
        {DockItemKind::file, "https://example.com/a", false},
    };
    for (const auto &c : cases) {
        DockItem i = item(c.kind);
        i.url = c.url;
        EXPECT_EQ(i.linkURL().has_value(), c.present) << c.url.value_or("<none>");
    }
}

TEST(DockItem, CleanValuesBringTextsAndSizesWithinLimits) {
    DockItem app = DockItem::app("/A.app", std::string(200, 'b'), "a\tb\u200e");
    // Both limits are inclusive: 200 characters of bundle ID and 16384 bytes of bookmark pass, and
    // one more of either, further down, removes the field.
    app.bookmark = Bytes(16384, 1);
    app.tint = StackTint::red;
    DockItem clean = app.withCleanValues(false);
    EXPECT_EQ(clean.bundleID, std::string(200, 'b'));
    EXPECT_EQ(clean.name, "ab");
    EXPECT_EQ(clean.bookmark->size(), 16384u);
    EXPECT_EQ(clean.tint, std::nullopt) << "starts from the canonical form";
    EXPECT_EQ(clean.path, "/A.app");
    EXPECT_EQ(clean.id, app.id);

    // A clipped identifier could stand for something else, so a value one character over the limit
    // goes as a whole. A name is clipped instead, as the loop below shows.
    app.bundleID = std::string(201, 'b');
    app.bookmark = Bytes(16385, 1);
    app.name = "\u200b\u2028";
    clean = app.withCleanValues(false);
    EXPECT_EQ(clean.bundleID, std::nullopt) << "identifiers are dropped, never clipped";
    EXPECT_EQ(clean.bookmark, std::nullopt);
    EXPECT_EQ(clean.name, std::nullopt) << "a name that cleans to nothing is absent";

    app.bundleID = "\u200b";
    EXPECT_EQ(app.withCleanValues(false).bundleID, std::nullopt);

    // 249 bytes of "a" then a two-byte letter: clipping to 200 never splits a scalar.
    for (const std::string &tail : {std::string("\u00e9"), std::string("\U0001F600")}) {
        DockItem named = item(DockItemKind::trash);
        // 199 one-byte letters and a two-byte letter make 201 bytes, past the limit of 200, so the
        // clip falls back to byte 199. The four-byte letter behaves the same. The letters z show
        // that nothing behind the split is pulled forward to fill the gap.
        named.name = std::string(199, 'a') + tail + std::string(50, 'z');
        const std::string clipped = *named.withCleanValues(false).name;
        EXPECT_EQ(clipped, std::string(199, 'a'));
        EXPECT_TRUE(unicode::isValidUtf8(clipped));
    }

    DockItem weather = DockItem::widgetItem(DockWidget::weather);
    weather.weatherLocation = DockWeatherLocation{"\u200b", 1, 2};
    EXPECT_EQ(weather.withCleanValues(false).weatherLocation, (DockWeatherLocation{"", 1, 2}))
        << "a place keeps its (empty) name";
}

TEST(DockItem, CleanValuesCheckGroupSymbolsAndMembers) {
    // A symbol is accepted with 1 to 64 characters out of lower-case ASCII letters, digits and
    // dots. Anything else removes it whole; it is neither lowered nor clipped.
    const struct {
        std::string symbol;
        bool kept;
    } symbols[] = {
        {"star.fill", true},
        {"a1.b2", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"Star", false},
        {"star-fill", false},
        {"", false},
        {"st ar", false},
        {"\u00e9", false},
    };
    for (const auto &c : symbols) {
        DockItem group = DockItem::group("g", {});
        group.symbol = c.symbol;
        EXPECT_EQ(group.withCleanValues(false).symbol.has_value(), c.kept) << c.symbol;
    }

    DockItem folder = item(DockItemKind::folder);
    folder.path = "/Docs";
    folder.stackStyle = StackStyle::fan;
    folder.tint = StackTint::red;
    folder.sortKey = StackSortKey::kind;
    // As a member the folder keeps its path, name and ID, and the invisible character leaves the
    // name. Style, tint and sort key, which a folder on the top level may have, are removed along
    // with the URL.
    folder.name = "\u200bDocs";
    folder.url = "https://example.com";
    DockItem group = DockItem::group("g", {folder});
    group.tint = StackTint::blue;
    group.stackStyle = StackStyle::list;

    const DockItem clean = group.withCleanValues(false);
    EXPECT_EQ(clean.tint, StackTint::blue);
    EXPECT_EQ(clean.stackStyle, StackStyle::list);
    ASSERT_EQ(clean.members->size(), 1u);
    const DockItem &member = clean.members->front();
    EXPECT_EQ(presentFields(member), "path name ");
    EXPECT_EQ(member.name, "Docs");
    EXPECT_EQ(member.id, folder.id);
    // True asks for the stricter form that members get: with it even a group loses its tint.
    EXPECT_EQ(group.withCleanValues(true).tint, std::nullopt);
    EXPECT_TRUE(DockItem::group(std::nullopt, {}).withCleanValues(false).members->empty());

    // A tile that is not a group keeps members it carries: cleaning drops nothing.
    DockItem carrier = DockItem::app("/A.app");
    carrier.members = std::vector<DockItem>{folder};
    EXPECT_EQ(carrier.canonicalized().members, std::nullopt);
    // canonicalized removes a member list from an app, but withCleanValues carries it over and
    // cleans the members as it would in a group, so the folder's tint goes. An empty list becomes
    // absent here, whereas a group would keep it.
    const DockItem cleanCarrier = carrier.withCleanValues(false);
    ASSERT_TRUE(cleanCarrier.members);
    EXPECT_EQ(cleanCarrier.members->front().tint, std::nullopt);
    carrier.members->clear();
    EXPECT_EQ(carrier.withCleanValues(false).members, std::nullopt);
}

TEST(DockItem, EqualityComparesEveryFieldWithCanonicalTexts) {
    const DockItem base = everythingSet(DockItemKind::group);
    DockItem a = base;
    a.name = "Caf\u00e9";
    DockItem b = base;
    b.name = "Cafe\u0301";
    EXPECT_EQ(a, b);
    b.path = "/Applications/Mail.app";
    b.symbol = "star";
    EXPECT_EQ(a, b);
    b.name = "cafe\u0301";
    EXPECT_NE(a, b);

    // Each edit alters one field. Bookmark, icon and sort order are among them though a group's
    // canonical form drops them, so equality compares the raw fields, and two unequal tiles can
    // still have the same canonical form.
    const std::vector<std::function<void(DockItem &)>> edits = {
        [](DockItem &i) { i.id = Uuid::random(); },
        [](DockItem &i) {
            i.bookmark = Bytes{1, 2};
        },
        [](DockItem &i) { i.iconAssetID.reset(); },
        [](DockItem &i) { i.sortAscending = true; },
        [](DockItem &i) { i.members->push_back(DockItem::trash()); },
        [](DockItem &i) { i.members->front().name = "other"; },
        [](DockItem &i) { i.action = DockAction(DockActionKind::volumeDown); },
        [](DockItem &i) { i.weatherLocation->latitude = 1; },
        [](DockItem &i) { i.groupClick = GroupClickMode::panel; },
        [](DockItem &i) { i.symbol = "Star"; },
    };
    for (std::size_t n = 0; n < edits.size(); ++n) {
        DockItem changed = base;
        edits[n](changed);
        EXPECT_NE(changed, base) << "edit " << n;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
