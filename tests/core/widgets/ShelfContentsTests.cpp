/*
 * Exercises a store of file entries grouped by shelf, from changes in memory to the JSON document
 * it is saved as. Times are passed in by the caller as seconds, which lets the tests decide which
 * shelf counts as oldest. Adding and reading both hold the store to 32 shelves of 100 entries,
 * with one entry per path on a shelf. Reading never throws here: damage to an entry costs that
 * entry, damage to a shelf's structure gives empty contents. Writing is stricter and throws on
 * text it cannot encode.
 */
#include "core/widgets/ShelfContents.h"

#include "foundation/Coding.h"
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;

// IDs that read back from their number: shelf n, entry n.
Uuid shelfID(int n) { return Uuid::hashed("shelf " + std::to_string(n)); }
// The other prefix gives entry n a different ID from shelf n.
Uuid entryID(int n) { return Uuid::hashed("entry " + std::to_string(n)); }

// Name and ID both follow from n and the bookmark stays unset, so two calls with the same
// arguments compare equal. The tests rely on this when they compare whole lists.
ShelfEntry entry(int n, std::string path) {
    return ShelfEntry{
        .id = entryID(n), .path = std::move(path), .name = "File " + std::to_string(n)};
}

// Covers the numbers from up to but not including from + count. The path holds the number, so
// ranges that overlap produce duplicate paths.
std::vector<ShelfEntry> entries(int from, int count) {
    std::vector<ShelfEntry> made;
    for (int n = from; n < from + count; ++n) {
        made.push_back(entry(n, "/files/" + std::to_string(n)));
    }
    return made;
}

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// One save and load. Fractions of a second in the times are lost on the way, and encoded() throws
// if a path is not UTF-8.
ShelfContents reloaded(const ShelfContents &contents) {
    return ShelfContents::decode(contents.encoded());
}

// The first number of an Addition counts entries added, the second those refused because the shelf
// is full. A duplicate path is in neither.
TEST(ShelfContentsAdd, DuplicatesAreSkippedAndAFullShelfRefuses) {
    ShelfContents contents;
    const Uuid shelf = shelfID(1);
    // The second "/a" has an ID of its own and is still skipped: the path decides, not the ID.
    EXPECT_EQ(contents.add({entry(1, "/a"), entry(2, "/a"), entry(3, "/b")}, shelf, 100),
              (ShelfContents::Addition{2, 0}))
        << "a path given twice is added once";
    EXPECT_EQ(contents.add({entry(4, "/b")}, shelf, 200), (ShelfContents::Addition{0, 0}));
    EXPECT_EQ(contents.shelves().at(shelf.text()).modified, 100) << "nothing added: time kept";
    // "é" precomposed and decomposed is one path.
    EXPECT_EQ(contents.add({entry(5, "/caf\u00E9"), entry(6, "/cafe\u0301")}, shelf, 300),
              (ShelfContents::Addition{1, 0}));
    EXPECT_EQ(contents.entries(shelf).size(), 3U);
    EXPECT_EQ(contents.shelves().at(shelf.text()).modified, 300);

    ShelfContents full;
    // 98 entries leave room for exactly two more.
    full.add(entries(0, 98), shelf, 1);
    std::vector<ShelfEntry> more = entries(1000, 5);
    // The list is now 1000, 1001, the duplicate, 1002, 1003, 1004. The first two fill the shelf,
    // the duplicate is not counted, and the last three are refused, hence {2, 3}.
    more.insert(more.begin() + 2, entry(7, "/files/3")); // already on the shelf
    EXPECT_EQ(full.add(more, shelf, 2), (ShelfContents::Addition{2, 3}));
    EXPECT_EQ(full.entries(shelf).size(), 100U);
    EXPECT_EQ(full.entries(shelf).back().id, entryID(1001)) << "appended in order";
    EXPECT_EQ(full.add({entry(8, "/files/4"), entry(9, "/new")}, shelf, 3),
              (ShelfContents::Addition{0, 1}))
        << "a path already there counts in neither number, even on a full shelf";
    // A call that only refuses and skips leaves the time of the last real addition.
    EXPECT_EQ(full.shelves().at(shelf.text()).modified, 2);

    ShelfContents untouched;
    untouched.add(entries(0, 1), shelfID(2), 1);
    const ShelfContents before = untouched;
    // An empty list must not create shelf 3, which would also take up one of the 32 places.
    EXPECT_EQ(untouched.add({}, shelfID(3), 5), (ShelfContents::Addition{0, 0}));
    EXPECT_EQ(untouched, before) << "a shelf is made only when something is added";
}

TEST(ShelfContentsAdd, TheThirtyThirdShelfEvictsTheOldestOther) {
    ShelfContents contents;
    // Shelf 7 gets time 500 and the others 1000 to 1031, so the oldest is neither the first nor
    // the last one added.
    for (int n = 0; n < 32; ++n) {
        contents.add(entries(n * 10, 1), shelfID(n), 1000 + (n == 7 ? -500 : n));
    }
    ASSERT_EQ(contents.shelves().size(), 32U);
    // Added at a time before every other shelf's, the new shelf still stays.
    EXPECT_EQ(contents.add(entries(900, 1), shelfID(99), 1), (ShelfContents::Addition{1, 0}));
    EXPECT_EQ(contents.shelves().size(), 32U);
    EXPECT_TRUE(contents.entries(shelfID(7)).empty()) << "the oldest other shelf went";
    EXPECT_EQ(contents.entries(shelfID(99)).size(), 1U);

    // Of equally old shelves the one whose key sorts first goes.
    ShelfContents ties;
    // Shelves 0 to 31 share time 10 and the 33rd has 50, so the time alone cannot choose among the
    // first 32.
    for (int n = 0; n < 33; ++n) {
        ties.add(entries(n, 1), shelfID(n), n == 32 ? 50 : 10);
    }
    // The IDs are hashes, so the order of their texts does not follow n and the smallest has to be
    // searched for. The last shelf is left out because the newcomer is not a candidate.
    std::string first;
    for (int n = 0; n < 32; ++n) {
        if (first.empty() || shelfID(n).text() < first) {
            first = shelfID(n).text();
        }
    }
    EXPECT_EQ(ties.shelves().size(), 32U);
    EXPECT_FALSE(ties.shelves().contains(first));
}

// remove, update and clear return whether they changed anything. Removal goes by ID and sets the
// shelf's time, while an update replaces the entry with the same ID and leaves the time alone.
TEST(ShelfContentsChange, RemoveClearAndUpdate) {
    const Uuid shelf = shelfID(1);
    ShelfContents contents;
    contents.add({entry(1, "/a"), entry(2, "/b"), entry(3, "/c")}, shelf, 10);

    // Neither an unknown entry nor an unknown shelf counts as a change, so the time stays at 10.
    EXPECT_FALSE(contents.remove({entryID(9)}, shelf, 20));
    EXPECT_FALSE(contents.remove({entryID(1)}, shelfID(2), 20));
    EXPECT_EQ(contents.shelves().at(shelf.text()).modified, 10);
    // One known ID among those given is enough for true; the unknown one is ignored.
    EXPECT_TRUE(contents.remove({entryID(2), entryID(9)}, shelf, 20));
    EXPECT_EQ(contents.entries(shelf), (std::vector<ShelfEntry>{entry(1, "/a"), entry(3, "/c")}));
    EXPECT_EQ(contents.shelves().at(shelf.text()).modified, 20);

    EXPECT_FALSE(contents.update(entry(1, "/a"), shelf)) << "unchanged";
    EXPECT_FALSE(contents.update(entry(9, "/z"), shelf)) << "no such entry";
    EXPECT_FALSE(contents.update(entry(1, "/a"), shelfID(2))) << "no such shelf";
    ShelfEntry renamed = entry(1, "/a");
    renamed.name = "Renamed";
    renamed.bookmark = Bytes{1, 2, 3};
    EXPECT_TRUE(contents.update(renamed, shelf));
    EXPECT_EQ(contents.entries(shelf).front(), renamed) << "in its place";
    EXPECT_EQ(contents.shelves().at(shelf.text()).modified, 20) << "time untouched";

    // An update may give an entry another's path; the reading keeps the first of them.
    EXPECT_TRUE(contents.update(entry(3, "/a"), shelf));
    EXPECT_EQ(reloaded(contents).entries(shelf), (std::vector<ShelfEntry>{renamed}));

    // The reload worked on a copy, so both entries are still here to be removed.
    EXPECT_TRUE(contents.remove({entryID(1), entryID(3)}, shelf, 30));
    EXPECT_TRUE(contents.entries(shelf).empty());
    EXPECT_TRUE(contents.shelves().empty()) << "an emptied shelf goes";
    EXPECT_FALSE(contents.clear(shelf));

    contents.add(entries(0, 3), shelf, 40);
    EXPECT_TRUE(contents.clear(shelf));
    EXPECT_TRUE(contents.shelves().empty());
}

// Times are written in whole seconds, so only a shelf whose time has no fraction compares equal as
// a whole after a reload. For the first shelf the test compares entries and time separately.
TEST(ShelfContentsFile, WritesSortedKeysAndReadsBackAllButFractions) {
    ShelfContents contents;
    ShelfEntry marked = entry(1, "/Users/a/Report \u00E9.pdf");
    // The bytes 0, 255, 16 are 24 bits, which Base64 splits into 0, 15, 60, 16: "AP8Q", with no
    // padding.
    marked.bookmark = Bytes{0, 255, 16};
    contents.add({marked, entry(2, "/b")}, shelfID(1), 1741041720.75);
    contents.add({entry(3, "/c")}, shelfID(2), 1741041721);

    const std::string text = textOf(contents.encoded());
    const json document = json::parse(text);
    EXPECT_EQ(document["version"], 1);
    const json &shelf = document["shelves"][shelfID(1).text()];
    // The fraction .75 is dropped, not rounded up to the next second.
    EXPECT_EQ(shelf["modified"], "2025-03-03T22:42:00Z");
    EXPECT_EQ(shelf["entries"][0]["id"], entryID(1).text());
    EXPECT_EQ(shelf["entries"][0]["bookmark"], "AP8Q");
    EXPECT_FALSE(shelf["entries"][1].contains("bookmark")) << "an absent bookmark writes no key";
    // Writing the parsed document again must give the same text, which ties the file's layout to
    // writeDocument.
    EXPECT_EQ(text, writeDocument(document)) << "sorted keys, indented";

    ShelfContents back = reloaded(contents);
    EXPECT_EQ(back.shelves().at(shelfID(1).text()).modified, 1741041720);
    EXPECT_EQ(back.entries(shelfID(1)), contents.entries(shelfID(1)));
    EXPECT_EQ(back.shelves().at(shelfID(2).text()), contents.shelves().at(shelfID(2).text()));
    EXPECT_EQ(back.version(), 1);

    // The strict reading takes the same document.
    EXPECT_EQ(decodeValue<ShelfContents>(document), back);
    // decodeValue insists on the version, while ShelfContents::decode reads a document without
    // one, as the next test does.
    json missing = document;
    missing.erase("version");
    EXPECT_THROW(decodeValue<ShelfContents>(missing), DecodingError);
}

// A missing time is read as earliestTime, older than any time in the document, so such a shelf is
// the first to go when there are too many.
TEST(ShelfContentsFile, AShelfWithoutATimeSurvivesASaveAndGoesFirst) {
    json document = {{"shelves", json::object()}};
    for (int n = 0; n < 33; ++n) {
        json shelf = json::object();
        // All shelves hold the same path. Duplicates are looked for within one shelf, so none of
        // them is dropped.
        shelf["entries"] =
            json::array({json::object({{"id", entryID(n).text()}, {"path", "/p"}, {"name", "n"}})});
        if (n != 5) {
            // n % 10 keeps the seconds to one digit after the 0, so the text stays a valid time
            // for all 33 shelves.
            shelf["modified"] = "2025-03-03T22:42:0" + std::to_string(n % 10) + "Z";
        }
        document["shelves"][shelfID(n).text()] = shelf;
    }
    ShelfContents read = ShelfContents::decode(document.dump());
    EXPECT_EQ(read.shelves().size(), 32U);
    EXPECT_FALSE(read.shelves().contains(shelfID(5).text())) << "evicted first";

    // With 32 shelves left nothing has to be evicted, and shelf 5 can be seen with the time it was
    // given.
    document["shelves"].erase(shelfID(0).text());
    read = ShelfContents::decode(document.dump());
    ASSERT_EQ(read.shelves().size(), 32U);
    EXPECT_EQ(read.shelves().at(shelfID(5).text()).modified, ShelfContents::earliestTime);
    EXPECT_EQ(json::parse(textOf(read.encoded()))["shelves"][shelfID(5).text()]["modified"],
              "0001-01-01T00:00:00Z");
    EXPECT_EQ(reloaded(read), read) << "one missing time loses nothing at the next save";
}

// add accepts the path as it is; the byte 0xFF, which never occurs in UTF-8, is noticed only when
// the document is written. The whole write is then refused, the good entry included, instead of
// saving a part.
TEST(ShelfContentsFile, APathThatIsNotUTF8IsRefusedWhenWritten) {
    ShelfContents contents;
    contents.add({entry(1, "/ok"), entry(2, "/bad\xFF")}, shelfID(1), 10);
    const ShelfContents before = contents;
    EXPECT_THROW((void)contents.encoded(), EncodingError);
    EXPECT_EQ(contents, before) << "nothing altered, nothing lost";
    ASSERT_EQ(contents.entries(shelfID(1)).size(), 2U);
    EXPECT_EQ(contents.entries(shelfID(1))[1].path, "/bad\xFF");
}

// These faults lie above the single entry, and one of them anywhere gives empty contents, even
// beside a good shelf. That holds for a shelf under a key that is no UUID too, although such a
// shelf would be dropped in any case.
TEST(ShelfContentsFile, DocumentsThatCannotBeReadGiveEmptyContents) {
    const std::string id = shelfID(1).text();
    // A valid entry, so the cases that use it fail because of the time or the second shelf and not
    // because of the entry.
    const std::string good = R"({"id":")" + entryID(1).text() + R"(","path":"/a","name":"a"})";
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"not JSON", "shelves"},
        {"empty", ""},
        {"top level an array", "[]"},
        {"shelves an array", R"({"shelves":[]})"},
        {"a shelf not an object", R"({"shelves":{")" + id + R"(":[]}})"},
        {"a shelf without entries",
         R"({"shelves":{")" + id + R"(":{"modified":"2025-01-01T00:00:00Z"}}})"},
        {"entries an object", R"({"shelves":{")" + id + R"(":{"entries":{}}}})"},
        {"modified not a date",
         R"({"shelves":{")" + id + R"(":{"entries":[)" + good + R"(],"modified":"today"}}})"},
        {"modified a number",
         R"({"shelves":{")" + id + R"(":{"entries":[)" + good + R"(],"modified":0}}})"},
        {"a damaged shelf under a key that is no UUID",
         R"({"shelves":{")" + id + R"(":{"entries":[)" + good + R"(]},"x":{}}})"},
        {"nested too deep", std::string(200, '[') + std::string(200, ']')},
        {"no shelves", R"({"version":1})"},
        {"null shelves", R"({"shelves":null})"},
    };
    for (const auto &c : cases) {
        const ShelfContents read = ShelfContents::decode(c.text);
        EXPECT_TRUE(read.shelves().empty()) << c.name;
        // The version is 1 even when nothing could be read.
        EXPECT_EQ(read.version(), 1) << c.name;
    }
}

// Nine elements go in and entries 1 and 6 come out. An unknown member or a null bookmark does no
// harm. An ID that is malformed or absent, an element that is no object, a name of the wrong type,
// a bookmark that is not complete Base64, an empty path or a repeated path costs that entry alone.
TEST(ShelfContentsFile, DamagedEntriesAndShelvesAreDroppedOneByOne) {
    const std::string id = shelfID(1).text();
    const auto element = [](const std::string &members) { return "{" + members + "}"; };
    // Entry 1's ID in lower case, built by a lambda called on the spot. It must read as the same
    // ID as entryID(1).
    const std::string lowerID = R"("id":")" + [] {
        std::string text = entryID(1).text();
        for (char &c : text) {
            // tolower is defined only for unsigned char values and EOF, hence the inner cast.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }() + R"(")";
    const std::string entries =
        "[" + element(lowerID + R"(,"path":"/a","name":"A","bookmark":null,"x":1)") + "," +
        element(R"("id":"nope","path":"/b","name":"B")") + "," +
        element(R"("path":"/c","name":"C")") + "," + "17" + "," +
        element(R"("id":")" + entryID(2).text() + R"(","path":"/d","name":7)") + "," +
        element(R"("id":")" + entryID(3).text() + R"(","path":"/e","name":"E","bookmark":"AP8")") +
        "," + element(R"("id":")" + entryID(4).text() + R"(","path":"","name":"empty")") + "," +
        element(R"("id":")" + entryID(5).text() + R"(","path":"/a","name":"again")") + "," +
        element(R"("id":")" + entryID(6).text() + R"(","path":"/f","name":"F","bookmark":"AP8Q")") +
        "]";
    // Unlike an entry's ID, a shelf's key is kept as text, so its case matters after reading.
    std::string lowerShelf = shelfID(2).text();
    for (char &c : lowerShelf) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Four shelves: shelf 1 with the list above, shelf 2 under a lower-case key and without a
    // time, one under a key that is no UUID, and shelf 3, whose two elements are numbers and leave
    // it empty. The version of the wrong type and the extra members are ignored.
    const std::string text =
        R"({"version":"seven","extra":[],"shelves":{")" + id + R"(":{"entries":)" + entries +
        R"(,"modified":"2025-03-03T22:42:00Z","more":true},")" + lowerShelf + R"(":{"entries":[)" +
        element(R"("id":")" + entryID(7).text() + R"(","path":"/g","name":"G")") +
        R"(]},"not-a-uuid":{"entries":[)" +
        element(R"("id":")" + entryID(8).text() + R"(","path":"/h","name":"H")") + R"(]},")" +
        shelfID(3).text() + R"(":{"entries":[1,2]}}})";
    const ShelfContents read = ShelfContents::decode(text);
    EXPECT_EQ(read.version(), 1) << "whatever the file says";
    EXPECT_EQ(read.entries(shelfID(1)),
              (std::vector<ShelfEntry>{ShelfEntry{.id = entryID(1), .path = "/a", .name = "A"},
                                       ShelfEntry{.id = entryID(6),
                                                  .path = "/f",
                                                  .name = "F",
                                                  .bookmark = Bytes{0, 255, 16}}}));
    EXPECT_EQ(read.shelves().at(id).modified, *parseISO8601UTC("2025-03-03T22:42:00Z"));
    EXPECT_TRUE(read.shelves().contains(lowerShelf)) << "kept under its key as written";
    // entries() looks for the text that the Uuid itself gives, which differs in case from the
    // stored key.
    EXPECT_TRUE(read.entries(shelfID(2)).empty()) << "but not found by its ID";
    EXPECT_EQ(read.shelves().size(), 2U) << "a key that is no UUID and an emptied shelf go";
}

// Reading applies the limits on its own, without add: the 32 newest of 40 shelves stay, each with
// the first 100 of its 150 entries.
TEST(ShelfContentsFile, ADocumentBeyondBothLimitsKeepsTheNewestShelvesAndTheirFirstEntries) {
    json document = {{"version", 1}, {"shelves", json::object()}};
    for (int n = 0; n < 40; ++n) {
        json list = json::array();
        for (int e = 0; e < 150; ++e) {
            // The factor 1000 keeps the ID numbers of different shelves apart, since a shelf uses
            // only 150 of them.
            list.push_back({{"id", entryID(n * 1000 + e).text()},
                            {"path", "/s" + std::to_string(n) + "/" + std::to_string(e)},
                            {"name", "x"}});
        }
        // Times in an order unrelated to the keys.
        const int minute = (n * 7) % 40;
        document["shelves"][shelfID(n).text()] = {
            {"entries", list},
            {"modified", "2025-03-03T10:" + std::string(minute < 10 ? "0" : "") +
                             std::to_string(minute) + ":00Z"}};
    }
    const ShelfContents read = ShelfContents::decode(document.dump());
    ASSERT_EQ(read.shelves().size(), 32U);
    for (int n = 0; n < 40; ++n) {
        // The eight oldest shelves, minutes 0 to 7, are dropped. Shelf 6 has minute 42 % 40 = 2
        // and goes; shelf 8 has 56 % 40 = 16 and stays.
        const bool kept = (n * 7) % 40 >= 8;
        const auto shelf = read.entries(shelfID(n));
        EXPECT_EQ(!shelf.empty(), kept) << n;
        if (kept) {
            // Asserted first, because front() and back() need a list that is not empty.
            ASSERT_EQ(shelf.size(), 100U);
            EXPECT_EQ(shelf.front().id, entryID(n * 1000));
            EXPECT_EQ(shelf.back().id, entryID(n * 1000 + 99));
        }
    }
}

// add counts an entry with an empty path like any other, but reading drops it. A shelf that held
// nothing else disappears with it.
TEST(ShelfContentsFile, EntriesWithEmptyPathsDoNotSurviveASave) {
    ShelfContents contents;
    EXPECT_EQ(contents.add({entry(1, ""), entry(2, "/a")}, shelfID(1), 1),
              (ShelfContents::Addition{2, 0}));
    EXPECT_EQ(reloaded(contents).entries(shelfID(1)), (std::vector<ShelfEntry>{entry(2, "/a")}));
    ShelfContents onlyEmpty;
    onlyEmpty.add({entry(1, "")}, shelfID(1), 1);
    EXPECT_TRUE(reloaded(onlyEmpty).shelves().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
