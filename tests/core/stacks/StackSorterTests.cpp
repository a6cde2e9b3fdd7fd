/*
 * Pins down the order StackSorter gives a list of entries for each sort key and direction, what
 * makes two StackEntry values equal, and how StackRules turns a style, a group flag, a count and a
 * capacity into the style to use. The sorting tests build entries with small helpers and compare
 * flat lists of labels, so a failure prints paths instead of structs. Both directions have their
 * expected order written out by hand, because descending is not the plain reverse of ascending:
 * ties and missing dates follow rules of their own.
 */
#include "core/stacks/StackRules.h"
#include "core/stacks/StackSorter.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

StackEntry entry(std::string path, std::string name) {
    return StackEntry{.path = std::move(path), .name = std::move(name)};
}

// Each entry's path, with "+" for a folder so that two entries of one path stay apart.
std::vector<std::string> labels(const std::vector<StackEntry> &entries) {
    std::vector<std::string> result;
    for (const auto &e : entries) {
        result.push_back(e.path + (e.isFolder ? "+" : ""));
    }
    return result;
}

std::vector<std::string> sortedLabels(const std::vector<StackEntry> &entries, StackSortKey key,
                                      bool ascending) {
    return labels(StackSorter::sorted(entries, key, ascending));
}

TEST(StackSorter, EmptyListForEveryKeyAndDirection) {
    for (const auto &[key, raw] : rawEnumEntries<StackSortKey>()) {
        SCOPED_TRACE(raw);
        EXPECT_TRUE(StackSorter::sorted({}, key, true).empty());
        EXPECT_TRUE(StackSorter::sorted({}, key, false).empty());
    }
}

TEST(StackSorter, ByName) {
    auto folder = entry("/x/notes", "notes");
    folder.isFolder = true;
    // Shows several rules at once. Digits compare as numbers, so 2 comes before 10, and case is
    // ignored, so "Track 2" follows "notes" although "T" has the smaller byte. Equal names fall
    // back to the path: once both spellings of é are the same, "/" against "a" decides, and "/" is
    // smaller.
    const std::vector<StackEntry> entries = {
        entry("/f/track 10", "track 10"),
        entry("/f/Track 2", "Track 2"),
        folder,
        entry("/x/notes", "notes"),
        entry("/a/notes", "notes"),
        entry("/f/Alpha", "Alpha"),
        // Equal names: the precomposed path orders first in NFC although its bytes order last.
        entry("/d/\u00e9/n", "n"),
        entry("/d/e\u0301a/n", "n"),
    };
    const std::vector<std::string> ascending = {"/f/Alpha",   "/d/\u00e9/n", "/d/e\u0301a/n",
                                                "/a/notes",   "/x/notes+",   "/x/notes",
                                                "/f/Track 2", "/f/track 10"};
    // The mirror, except that the two entries of one path keep their order.
    const std::vector<std::string> descending = {"/f/track 10", "/f/Track 2", "/x/notes+",
                                                 "/x/notes",    "/a/notes",   "/d/e\u0301a/n",
                                                 "/d/\u00e9/n", "/f/Alpha"};
    EXPECT_EQ(sortedLabels(entries, StackSortKey::name, true), ascending);
    EXPECT_EQ(sortedLabels(entries, StackSortKey::name, false), descending);
}

TEST(StackSorter, ByKindBreaksTiesByNameAscending) {
    auto kinded = [](std::string path, std::optional<std::string> kind) {
        // The name is the path without its slash, so the order by name in a tie can be read off
        // the path.
        auto e = entry(path, path.substr(1));
        e.kindDescription = std::move(kind);
        return e;
    };
    // "/b" stands before "/a" on purpose: a sort that merely kept the input order for equal kinds
    // would fail.
    const std::vector<StackEntry> entries = {
        kinded("/b", "PDF document"),
        kinded("/a", "PDF document"),
        kinded("/c", std::nullopt),
        kinded("/d", "Folder"),
        kinded("/e", ""),
    };
    // No kind and an empty kind count as the same value, below any text. They tie and go by name,
    // "/c" before "/e", at the front when ascending and at the back when descending.
    EXPECT_EQ(sortedLabels(entries, StackSortKey::kind, true),
              (std::vector<std::string>{"/c", "/e", "/d", "/a", "/b"}));
    EXPECT_EQ(sortedLabels(entries, StackSortKey::kind, false),
              (std::vector<std::string>{"/a", "/b", "/d", "/c", "/e"}));
}

TEST(StackSorter, ByDate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto dated = [](std::string path, std::optional<double> added, std::optional<double> created,
                    std::optional<double> modified) {
        auto e = entry("/" + path, path);
        e.dateAdded = added;
        e.dateCreated = created;
        e.dateModified = modified;
        return e;
    };
    const std::vector<StackEntry> entries = {
        dated("zeta", 300, std::nullopt, 50),
        // No added date: the creation date stands in.
        dated("beta", std::nullopt, 100, std::nullopt),
        dated("omega", std::nullopt, std::nullopt, 50),
        // A date that is not a number counts as none.
        dated("delta", 200, 500, nan),
        dated("alpha", std::nullopt, std::nullopt, 10),
    };
    // By date added the values are beta 100, delta 200 and zeta 300; alpha and omega have none and
    // stay last in both directions, by name. The substitution works one way only: zeta has an
    // added date but no creation date, and so sorts among the undated by dateCreated.
    const struct {
        StackSortKey key;
        bool ascending;
        std::vector<std::string> expected;
    } cases[] = {
        {StackSortKey::dateAdded, true, {"/beta", "/delta", "/zeta", "/alpha", "/omega"}},
        {StackSortKey::dateAdded, false, {"/zeta", "/delta", "/beta", "/alpha", "/omega"}},
        {StackSortKey::dateCreated, true, {"/beta", "/delta", "/alpha", "/omega", "/zeta"}},
        {StackSortKey::dateCreated, false, {"/delta", "/beta", "/alpha", "/omega", "/zeta"}},
        // Equal dates order by name ascending in both directions.
        {StackSortKey::dateModified, true, {"/alpha", "/omega", "/zeta", "/beta", "/delta"}},
        {StackSortKey::dateModified, false, {"/omega", "/zeta", "/alpha", "/beta", "/delta"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.key)) + (c.ascending ? " ascending" : " descending"));
        EXPECT_EQ(sortedLabels(entries, c.key, c.ascending), c.expected);
    }
}

TEST(StackEntry, EqualityReadsNamesCanonicallyAndPathsByBytes) {
    auto a = entry("/d/caf\u00e9", "caf\u00e9");
    auto b = a;
    b.name = "cafe\u0301";
    EXPECT_EQ(a, b);
    // The same two spellings that were equal as a name differ as a path, since they are different
    // bytes and can name two files.
    b.path = "/d/cafe\u0301";
    EXPECT_NE(a, b);
    // Starting again from the copy leaves a single difference to explain each inequality. An empty
    // kind is not the same as none, although sorting treats them alike, and a date of 0 is a real
    // date.
    b = a;
    b.kindDescription = "";
    EXPECT_NE(a, b);
    b = a;
    b.dateCreated = 0;
    EXPECT_NE(a, b);
}

TEST(StackRules, Resolved) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    using S = StackStyle;
    // The rows bear out these limits: a fan asked for outright needs a group or a capacity above
    // 2. Automatic gives a fan only for a non-group with 1 to 8 entries and a capacity above the
    // count, so 4 of 5 fans out and 5 of 5 does not. The extreme values catch arithmetic such as
    // count + 1 or capacity - 1, which would overflow.
    const struct {
        StackStyle style;
        bool isGroup;
        std::int64_t count;
        std::int64_t fanCapacity;
        StackStyle expected;
    } cases[] = {
        {S::grid, false, 3, 12, S::grid},
        {S::list, false, 3, 12, S::list},
        {S::menu, true, 0, 0, S::menu},
        {S::fan, false, 50, 3, S::fan},
        {S::fan, true, 0, 3, S::fan},
        {S::fan, false, 2, 2, S::grid},
        {S::automatic, false, 0, 12, S::grid},
        {S::automatic, false, 1, 12, S::fan},
        {S::automatic, false, 8, 12, S::fan},
        {S::automatic, false, 9, 12, S::grid},
        {S::automatic, false, 4, 5, S::fan},
        {S::automatic, false, 5, 5, S::grid},
        {S::automatic, false, 1, 2, S::fan},
        {S::automatic, false, 1, 1, S::grid},
        {S::automatic, true, 2, 12, S::grid},
        {S::automatic, false, 1, -4, S::grid},
        {S::automatic, false, 1, lowest, S::grid},
        {S::automatic, false, highest, highest, S::grid},
        {S::automatic, false, -1, 12, S::grid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << rawValue(c.style) << " group " << c.isGroup << " count "
                                        << c.count << " capacity " << c.fanCapacity);
        EXPECT_EQ(StackRules::resolved(c.style, c.isGroup, c.count, c.fanCapacity), c.expected);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
