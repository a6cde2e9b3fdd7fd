/*
 * Checks how dock items are written to JSON and read back, and how much damage a read tolerates.
 * With a DecodeLedger in the context, lists drop entries they cannot read and record path and
 * reason; without one, such a fault is thrown. A CanonicalStructureError passes through both,
 * since it means that a stored entry in the current form has no ID. In older lists a missing ID
 * comes from the LegacyIdentityContext, and without one it is random. Tests of tolerance mostly go
 * through readList, which supplies a ledger, and tests of single items through readOne, which by
 * default does not.
 */
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/DockItem.h"
#include "core/model/LegacyIdentityContext.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Compared word for word with the reason in the ledger, so a change to that text has to be made
// here as well.
constexpr const char *leftOut = "an entry this version cannot read is left out";
// Many entries in the same list share this ID, and they are all kept: reading does not look for
// duplicate IDs.
constexpr const char *anID = R"("id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301")";

std::string object(const std::string &members) {
    return "{" + std::string(anID) + "," + members + "}";
}

// Keeps the items next to the ledger they were read with, so a test can compare what was kept with
// what was dropped.
struct LenientRead {
    std::vector<DockItem> items;
    DecodeLedger ledger;
};

// Reads {"items": [...]} leniently; the items' paths are "items[n]".
std::unique_ptr<LenientRead> readList(const std::string &items,
                                      LegacyIdentityContext *legacy = nullptr) {
    // Allocated before reading, because the context holds the address of the ledger. The ledger
    // then stays in place when the result is returned.
    auto read = std::make_unique<LenientRead>();
    const auto root = parseDocument(R"({"items":[)" + items + "]}");
    read->items = decodeLossyList<DockItem>(Decoder(root, {&read->ledger, legacy})["items"]);
    return read;
}

// The default context has no ledger, so a fault that would cost the item is thrown to the caller.
DockItem readOne(const std::string &text, DecodeContext context = {}) {
    return decodeValue<DockItem>(parseDocument(text), context);
}

TEST(DockItemCoding, WritesPresentFieldsOnlyAndRoundTrips) {
    // Absent fields are not written, not even as null, so only the ID and the kind remain.
    const DockItem bare{.id = Uuid::random(), .kind = DockItemKind::trash};
    const auto json = encodeValue(bare);
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(json["kind"], "trash");
    EXPECT_EQ(json["id"], bare.id.text());

    DockItem folder = DockItem::app("/Docs");
    folder.kind = DockItemKind::folder;
    folder.bookmark = Bytes{0, 255, 7};
    folder.sortKey = StackSortKey::dateCreated;
    folder.sortAscending = true;
    folder.tileIcon = StackTileIcon::stack;
    folder.tint = StackTint::purple;
    folder.name = "D\u00f6cs";
    DockItem action{.id = Uuid::random(), .kind = DockItemKind::action};
    action.action = DockAction(DockActionKind::audioOutput, "BuiltIn");
    DockItem weather = DockItem::widgetItem(DockWidget::weather);
    weather.weatherLocation = DockWeatherLocation{"", -33.9, 151.2};
    // The folder set up above goes in as a member, so its many fields are also tested one level
    // down.
    DockItem bundle = DockItem::group("Work", {DockItem::app("/A.app", "com.a"), folder});
    bundle.groupClick = GroupClickMode::openAll;
    bundle.symbol = "star";
    const std::vector<DockItem> items = {folder,
                                         action,
                                         weather,
                                         bundle,
                                         DockItem::spacer(SpacerSize::flexible),
                                         DockItem::link(*Url::parse("https://example.com/x"), "Ex"),
                                         DockItem::separator()};
    // The round trip goes through document text and not just through the JSON value, so the writer
    // and the parser are covered as well.
    for (const auto &original : items) {
        const auto written = encodeValue(original);
        EXPECT_EQ(decodeValue<DockItem>(parseDocument(writeDocument(written))), original)
            << writeCompact(written);
    }
    // The bookmark is written as base64: the bytes 0, 255 and 7 make exactly four characters, so
    // no padding follows.
    EXPECT_EQ(encodeValue(folder)["bookmark"], "AP8H");
    // Only one level of members is ever read, so a member is written without a key for members of
    // its own.
    EXPECT_EQ(writeCompact(encodeValue(bundle)["members"][1]).find("\"members\""),
              std::string::npos);
}

TEST(DockItemCoding, MissingIDDependsOnWhereTheItemIs) {
    const std::string noID = R"({"kind":"trash"})";
    // Inside a tab set of the current form, even inside a lenient list.
    const auto canonical = parseDocument(
        R"({"sharedTabs":{"tabs":[{"layout":{"items":[{"kind":"trash","id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"},)" +
        noID + "]}}]}}");
    DecodeLedger ledger;
    // The decoder walks down from the root, so it knows the full path. That path shows that the
    // list belongs to a tab set and appears in the error.
    const Decoder items = Decoder(canonical, {&ledger})["sharedTabs"]["tabs"][0]["layout"]["items"];
    try {
        decodeLossyList<DockItem>(items);
        // Reaching this line means that the missing ID was accepted or the entry was quietly
        // dropped.
        FAIL();
    } catch (const CanonicalStructureError &error) {
        EXPECT_EQ(error.path(), "sharedTabs.tabs[0].layout.items[1].id");
        EXPECT_EQ(error.reason(), "a stored entry needs its ID");
    }
    // The error ends the read and must not also be counted as a dropped entry.
    EXPECT_EQ(ledger.dropped(), 0);

    // In an older list, the same file and place give the same ID on every read.
    LegacyIdentityContext first(Url::fileURL("/home/u/.config/Moorlane/settings.json"), "Tab");
    LegacyIdentityContext second(Url::fileURL("/home/u/.config/Moorlane/settings.json"), "Tab");
    LegacyIdentityContext otherFile(Url::fileURL("/tmp/other.json"), "Tab");
    // Only the second entry lacks an ID, so exactly one is supplied, and its path is items[1].
    const std::string list = object(R"("kind":"trash")") + "," + noID;
    const auto a = readList(list, &first);
    const auto b = readList(list, &second);
    const auto c = readList(list, &otherFile);
    ASSERT_EQ(a->items.size(), 2u);
    EXPECT_EQ(a->items[1].id, b->items[1].id);
    EXPECT_NE(a->items[1].id, c->items[1].id);
    // The context keeps a list of the IDs it supplied, with the place each one belongs to.
    ASSERT_EQ(first.supplied.size(), 1u);
    EXPECT_EQ(first.supplied[0].path, "items[1].id");
    EXPECT_EQ(first.supplied[0].id, a->items[1].id);

    // Without a context, a random ID.
    EXPECT_NE(readOne(noID).id, readOne(noID).id);
    EXPECT_EQ(readOne(object(R"("kind":"trash")")).id.text(),
              "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
}

TEST(DockItemCoding, LenientListsLeaveOutWhatCannotBeReadWithExactPaths) {
    const auto read = readList(object(R"("kind":"trash")") + "," + object(R"("kind":"clock")") +
                               "," + object(R"("kind":"separator")"));
    ASSERT_EQ(read->items.size(), 2u);
    // The separator was third in the file and is second in the result, because the unreadable
    // entry between is gone. The path in the ledger counts places in the file, so items[1] there
    // means the dropped entry.
    EXPECT_EQ(read->items[1].kind, DockItemKind::separator);
    EXPECT_EQ(read->ledger.dropped(), 1);
    ASSERT_EQ(read->ledger.issues().size(), 1u);
    EXPECT_EQ(read->ledger.issues()[0], (SettingsReadIssue{"items[1]", leftOut, 1}));

    // Each of these costs the whole entry.
    const std::string dropped[] = {
        R"("kind":"widget","widget":"radar")",
        R"("kind":"widget")",
        R"("kind":"link","url":" https://example.com")",
        R"("kind":"link")",
        R"("kind":"link","url":"example.com")",
        R"("kind":"action")",
        R"("kind":"action","action":{"kind":"teleport"})",
        R"("kind":"app","path":5)",
        R"("kind":"app","bundleID":null,"name":["x"])",
        R"("kind":"file","bookmark":"not base64!")",
        R"("kind":"widget","widget":"weather","weatherLocation":{"name":"x","latitude":91,"longitude":0})",
        R"("id":"not-a-uuid","kind":"trash")",
        R"("kind":"Trash")",
        R"("id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301")",
    };
    for (const auto &fields : dropped) {
        // A row that begins with an ID of its own is only wrapped in braces, so that the key does
        // not appear twice. The last row has nothing but an ID and fails for want of a kind.
        const std::string text =
            fields.starts_with(R"("id")") ? "{" + fields + "}" : object(fields);
        // A readable entry goes first, to show that only the faulty one is lost.
        const auto one = readList(object(R"("kind":"trash")") + "," + text);
        EXPECT_EQ(one->items.size(), 1u) << text;
        EXPECT_EQ(one->ledger.dropped(), 1) << text;
    }
    // Entries that are not objects are dropped one by one, and the list as a whole still reads.
    const auto notAnObject = readList(R"(7, [], "x")");
    EXPECT_EQ(notAnObject->ledger.dropped(), 3);
}

TEST(DockItemCoding, WithoutALedgerTheFirstFaultFailsWithItsOwnError) {
    // The path is relative to the item, because readOne decodes it as the root of its own
    // document.
    const struct {
        std::string fields;
        const char *path;
        const char *description;
    } cases[] = {
        {R"("kind":"widget","widget":"radar")", "widget", "a widget needs a known widget name"},
        {R"("kind":"action")", "action", "an action tile needs a known action"},
        {R"("kind":"link","url":"ftp://example.com")", "url", "a link needs a web address"},
    };
    for (const auto &c : cases) {
        try {
            readOne(object(c.fields));
            // Unlike FAIL, this lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.fields;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path);
            EXPECT_EQ(error.description(), c.description);
        }
    }
    const auto root =
        parseDocument("[" + object(R"("kind":"trash")") + "," + object(R"("kind":"clock")") + "]");
    // Even the lenient list function is strict without a ledger, since a dropped entry could not
    // be recorded anywhere.
    EXPECT_THROW(decodeLossyList<DockItem>(Decoder(root)), DecodingError);
}

TEST(DockItemCoding, LenientFieldsFallBackToAbsent) {
    // These fields become absent when their value is unknown or of the wrong type, and the item is
    // kept even without a ledger. A bad widget or url is harmless here because a folder does not
    // need one, while it costs a widget or a link its entry. An unknown key is ignored.
    const DockItem folder = readOne(object(
        R"("kind":"folder","path":"/D","stackStyle":"spiral","sortKey":7,"sortAscending":"yes",
           "tileIcon":null,"symbol":12,"spacerSize":"huge","url":5,"groupClick":"openAll",
           "widget":"radar","future":{"x":1})"));
    EXPECT_EQ(folder.path, "/D");
    EXPECT_EQ(folder.stackStyle, std::nullopt);
    EXPECT_EQ(folder.sortKey, std::nullopt);
    EXPECT_EQ(folder.sortAscending, std::nullopt);
    EXPECT_EQ(folder.symbol, std::nullopt);
    EXPECT_EQ(folder.spacerSize, std::nullopt);
    EXPECT_EQ(folder.url, std::nullopt);
    EXPECT_EQ(folder.widget, std::nullopt);
    EXPECT_EQ(folder.groupClick, std::nullopt) << "only groups read a group click";

    // Only openAll is kept. Another text, even "panel", or a value of the wrong type reads as
    // absent.
    const struct {
        const char *click;
        std::optional<GroupClickMode> read;
    } clicks[] = {{R"("openAll")", GroupClickMode::openAll},
                  {R"("panel")", std::nullopt},
                  {R"("both")", std::nullopt},
                  {"true", std::nullopt}};
    for (const auto &c : clicks) {
        EXPECT_EQ(
            readOne(object(R"("kind":"group","groupClick":)" + std::string(c.click))).groupClick,
            c.read)
            << c.click;
    }

    // Reading does not canonicalise.
    const DockItem file = readOne(object(R"("kind":"file","tint":"red","sortAscending":true)"));
    EXPECT_EQ(file.tint, StackTint::red);
    EXPECT_EQ(file.sortAscending, true);
}

TEST(DockItemCoding, UnknownColourIsRecordedButNotDropped) {
    // A null colour counts as absent and raises no issue, while an unknown name or a number raises
    // one.
    const struct {
        const char *tint;
        std::size_t issues;
    } cases[] = {{R"("mauve")", 1}, {"3", 1}, {"null", 0}, {R"("red")", 0}};
    for (const auto &c : cases) {
        const auto read = readList(object(R"("kind":"trash")") + "," +
                                   object(R"("kind":"spacer","tint":)" + std::string(c.tint)));
        ASSERT_EQ(read->items.size(), 2u) << c.tint;
        EXPECT_EQ(read->ledger.dropped(), 0);
        ASSERT_EQ(read->ledger.issues().size(), c.issues) << c.tint;
        if (c.issues == 1) {
            // The last number in the issue is how many entries were lost. It is 0 here, because
            // the spacer stays in the list and loses only its colour.
            EXPECT_EQ(read->ledger.issues()[0],
                      (SettingsReadIssue{
                          "items[1].tint",
                          "an unknown colour of a group or folder is shown as no colour", 0}));
        }
    }
    // Without a ledger there is nowhere to record it, and the item still reads.
    EXPECT_EQ(readOne(object(R"("kind":"folder","tint":"mauve")")).tint, std::nullopt);
}

TEST(DockItemCoding, MembersAreReadLenientlyAndGroupsDoNotNest) {
    // The outer group holds an application, an inner group with one application, and a widget that
    // cannot be read.
    const std::string nested = object(
        R"("kind":"group","members":[)" + object(R"("kind":"app","path":"/A.app")") + "," +
        object(R"("kind":"group","members":[)" + object(R"("kind":"app","path":"/B.app")") + "]") +
        "," + object(R"("kind":"widget","widget":"radar")") + "]");
    const auto read = readList(nested);
    ASSERT_EQ(read->items.size(), 1u);
    const auto &members = read->items[0].groupMembers();
    // The widget is dropped, while the inner group stays but loses its members. Cutting those is
    // not a fault, so the ledger names only members[2].
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].path, "/A.app");
    EXPECT_EQ(members[1].kind, DockItemKind::group);
    EXPECT_EQ(members[1].members, std::nullopt) << "a member's members are never read";
    EXPECT_EQ(read->ledger.issues(),
              (std::vector<SettingsReadIssue>{{"items[0].members[2]", leftOut, 1}}));

    // A member list of the wrong type is left out as a whole and counts as one drop. The group
    // itself and its name survive.
    const auto numeric = readList(object(R"("kind":"group","name":"G","members":5)"));
    ASSERT_EQ(numeric->items.size(), 1u);
    EXPECT_EQ(numeric->items[0].name, "G");
    EXPECT_EQ(numeric->items[0].members, std::nullopt);
    EXPECT_EQ(numeric->ledger.issues(),
              (std::vector<SettingsReadIssue>{{"items[0].members", leftOut, 1}}));

    // Any kind reads its members; canonicalisation removes them later.
    EXPECT_EQ(readOne(object(R"("kind":"app","members":[)" + object(R"("kind":"trash")") + "]"))
                  .members->size(),
              1u);
    // A null list counts as absent, while one of the wrong type is an error when there is no
    // ledger to record it.
    EXPECT_EQ(readOne(object(R"("kind":"group","members":null)")).members, std::nullopt);
    EXPECT_THROW(readOne(object(R"("kind":"group","members":{})")), DecodingError);
}

TEST(DockItemCoding, StructureErrorsInsideMembersAreNeverSwallowed) {
    // The group has an ID and only its member lacks one, so the error has to pass through two
    // lenient lists, the members and the items, to reach the test.
    const auto root = parseDocument(
        R"({"ownTabs":{"set":{"tabs":[{"layout":{"items":[)" +
        object(R"("kind":"group","members":[{"kind":"app","path":"/A.app"}])") + "]}}]}}}");
    DecodeLedger ledger;
    try {
        decodeLossyList<DockItem>(
            Decoder(root, {&ledger})["ownTabs"]["set"]["tabs"][0]["layout"]["items"]);
        FAIL();
    } catch (const CanonicalStructureError &error) {
        EXPECT_EQ(error.path(), "ownTabs.set.tabs[0].layout.items[0].members[0].id");
    }
}

TEST(DockItemCoding, TheThousandAndFirstDropInOneRunEndsTheRead) {
    const std::string bad = object(R"("kind":"clock")");
    // Makes a group with the given number of unreadable members, followed by the given number of
    // unreadable entries beside it.
    auto list = [&](std::size_t topLevel, std::size_t inGroup) {
        std::string text = "{" + std::string(anID) + R"(,"kind":"group","members":[)";
        for (std::size_t i = 0; i < inGroup; ++i) {
            text += (i ? "," : "") + bad;
        }
        text += "]}";
        for (std::size_t i = 0; i < topLevel; ++i) {
            text += "," + bad;
        }
        return text;
    };
    // Drops inside the group and beside it add up in the same ledger: 990 and 10 make 1000, which
    // is still accepted.
    const auto full = readList(list(990, 10));
    EXPECT_EQ(full->items.size(), 1u);
    EXPECT_EQ(full->ledger.dropped(), 1000);
    // The group stands at index 0, so the 990 bad entries after it take the indexes 1 to 990.
    EXPECT_EQ(full->ledger.issues().back().path, "items[990]");
    // One more drop makes 1001, and it does not matter whether it happens in the outer list or
    // inside the group.
    EXPECT_THROW(readList(list(991, 10)), DecodeLedger::TooManyDropped);
    EXPECT_THROW(readList(list(990, 11)), DecodeLedger::TooManyDropped);
}

TEST(DockItemCoding, DeeplyNestedGroupsAreRefusedOrCutWithoutRecursion) {
    constexpr int depth = 100000;
    std::string text;
    // A level takes 27 characters to open and 2 to close, so 40 per level is enough to avoid
    // growing the string.
    text.reserve(depth * 40);
    for (int i = 0; i < depth; ++i) {
        text += R"({"kind":"group","members":[)";
    }
    for (int i = 0; i < depth; ++i) {
        text += "]}";
    }
    // The document reader refuses the nesting before building anything.
    EXPECT_THROW(parseDocument(text), DecodingError);

    // A value parsed without that limit still reads only one level of members.
    const auto json = nlohmann::json::parse(text);
    DecodeLedger ledger;
    // The groups carry no IDs, which is no fault here: the value is not inside a tab set, so
    // random IDs are supplied.
    const DockItem group = decodeValue<DockItem>(json, {&ledger});
    ASSERT_EQ(group.groupMembers().size(), 1u);
    EXPECT_EQ(group.groupMembers()[0].members, std::nullopt);
    // Members below the first level are passed over without being counted as dropped, so depth
    // alone cannot use up the limit.
    EXPECT_EQ(ledger.dropped(), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
