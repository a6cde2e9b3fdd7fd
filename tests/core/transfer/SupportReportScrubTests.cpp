/*
 * Runs tables of input and expected text through the functions of SupportReportScrub and compares
 * the results exactly. A case for scrub pairs a text with an identity of home path, account name
 * and full name: the first test keeps one identity and varies the text, the second varies both.
 * The other tests cover digit runs, the same rule inside a JSON document, and the two path helpers
 * on their own. The tests share constants but no mutable state, so they can run in any order.
 */
#include "core/transfer/SupportReportScrub.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Identity = SupportReportScrub::Identity;

struct ScrubCase {
    const char *text;
    const char *expected;
};

// The account name is no part of the home path or the full name, so a row shows which candidate
// matched: "SLEE" can match just the account name, "sAM" just a part of the full name.
const Identity sam{"/Users/sam", "slee", "Sam Lee"};

TEST(SupportReportScrub, ScrubsHomesUsersNamesAndOutsidePaths) {
    // A path ends at a blank, and a new one does not start after a letter. "/Volumes/My
    // Disk/a.txt" is therefore cut as "/Volumes/My", giving "<outside>/My", and " Disk/a.txt"
    // stays. Joining marks also takes the blanks after the run: in "Sam  Lee  wrote" the double
    // blank prevents a match of the full name, both parts become marks, and the run turns into
    // "<user>wrote". A single mark, as in "Sam Lee wrote", keeps its blank.
    const ScrubCase cases[] = {
        // The home folder, in any case, without a boundary on either side.
        {"/Users/sam/Documents/a.txt", "~/Documents/a.txt"},
        {"/USERS/SAM/Documents/a.txt", "~/Documents/a.txt"},
        {"/Users/samuel/x", "~uel/x"},
        {"open /Users/sam/Users/sam", "open ~~"},
        // Other users' folder names; "Shared" only before "/" or a word boundary.
        {"/Users/kim/Library/Logs/x.log", "/Users/<user>/Library/Logs/x.log"},
        {"/users/kim/a/b", "/Users/<user>/a/b"},
        {"/Users/Shared/Projects/plan.pdf", "<outside>/plan.pdf"},
        {"/Users/SharedStuff/a/b", "/Users/<user>/a/b"},
        {"/Users/Shared_x/a", "/Users/<user>/a"},
        {"/Users/shared-old/a", "<outside>/a"},
        {"at /Users/Shared", "at <outside>/Shared"},
        {"\"/Users/kim\"", "\"/Users/<user>\""},
        // Outside paths and the kept locations.
        {"/Volumes/Backup/Photos/", "<outside>/Photos"},
        {"/private/var/tmp/x", "<outside>/x"},
        {"/tmp", "/tmp"},
        {"/tmp/", "<outside>/tmp"},
        {"/Applications/App.app/Contents/MacOS/App", "/Applications/App.app/Contents/MacOS/App"},
        {"/System/Library/CoreServices", "/System/Library/CoreServices"},
        {"/Library/Preferences/x.plist", "/Library/Preferences/x.plist"},
        {"/Volumes/My Disk/a.txt", "<outside>/My Disk/a.txt"},
        {"(see /opt/x/y.log, then [/var/log/z])", "(see <outside>/y.log, then [<outside>/z])"},
        {"//a/b ./a/b x/a/b", "//a/b ./a/b x/a/b"},
        {"https://example.com/a/b", "https://example.com/a/b"},
        {"\u00e9/a/b", "\u00e9/a/b"},
        {"\u2014/a/b", "\u2014<outside>/b"},
        // Names, longest first, then runs of marks.
        {"Sam Lee wrote", "<user> wrote"},
        {"Lee, Sam", "<user>, <user>"},
        {"Sam  Lee  wrote", "<user>wrote"},
        {"by SLEE and sAM", "by <user> and <user>"},
        // Lines are cleaned first and keep their breaks; digit runs stay.
        {"a\tb", "ab"},
        {"one /Users/sam/a\r\ntwo /opt/b/c", "one ~/a\ntwo <outside>/c"},
        {"build 12345678", "build 12345678"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SupportReportScrub::scrub(c.text, sam), c.expected) << c.text;
    }
}

TEST(SupportReportScrub, NameCandidatesAndForms) {
    struct Case {
        Identity identity;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        // A full name has no minimum length; its parts need three characters.
        {{"", "", "Al"}, "also ALSO", "<user>so <user>SO"},
        {{"", "", " Al Smith\n"}, "Al met Smith; Al Smith", "Al met <user>; <user>"},
        // An account name of one character is no candidate.
        {{"", "s", ""}, "sss", "sss"},
        {{"", " ab ", ""}, "about", "<user>out"},
        // Composed and decomposed forms of home paths and names.
        {{"/Users/zo\u00e9", "", ""}, "/Users/zoe\u0301/a /Users/ZO\u00c9/b", "~/a ~/b"},
        {{"/Users/zoe\u0301", "", ""}, "/Users/zo\u00e9/a", "~/a"},
        {{"", "", "Zo\u00e9 Roy"}, "Zoe\u0301 and zo\u00e9", "<user> and <user>"},
        // Folding is full, but a match never ends inside the folding of one character.
        {{"", "", "Strau\u00df"}, "STRAUSS", "<user>"},
        {{"", "", "Weiss"}, "wei\u00df", "<user>"},
        {{"", "", "Stras"}, "Stra\u00dfe", "Stra\u00dfe"},
        // A home of one character is no candidate.
        {{"/", "", ""}, "/etc/hosts", "<outside>/hosts"},
        // Runs of marks are joined also without candidates, blanks after the last included.
        {{"", "", ""}, "<user> <USER>\tx <user>", "<user>x <user>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SupportReportScrub::scrub(c.text, c.identity), c.expected) << c.text;
    }
}

TEST(SupportReportScrub, SerialFree) {
    // Six digits are the shortest run that is replaced: "12345" stays and "123456" becomes one
    // ellipsis, whatever the run's length. Letters next to a run do not protect it.
    const ScrubCase cases[] = {
        {"Display 1234567", "Display \u2026"},         {"12345", "12345"}, {"123456", "\u2026"},
        {"a1234567b12 99999999", "a\u2026b12 \u2026"}, {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SupportReportScrub::serialFree(c.text), c.expected) << c.text;
    }
}

TEST(SupportReportScrub, SerialFreeDisplayNames) {
    // An entry named displayIdentities goes whatever its value and depth, here an object, an array
    // and a number. Names under knownDisplays are shortened just at the top level and in a
    // preset's content, with the key in exact case; under "other" the digits stay.
    const auto document = nlohmann::json::parse(R"({
        "displayIdentities": {"A": {"serial": 12345678}},
        "knownDisplays": {"A": "LG 27UL850 1234567", "B": "Mac 12345"},
        "presets": [{"content": {"knownDisplays": {"C": "Dell 99999999"},
                                 "displayIdentities": []}}],
        "other": {"knownDisplays": {"D": 5, "displayIdentities": 1, "E": "x 1234567"},
                  "KnownDisplays": {"F": "y 1234567"}},
        "name": "serial 12345678",
        "count": 1234567
    })");
    const auto expected = nlohmann::json::parse(R"({
        "knownDisplays": {"A": "LG 27UL850 …", "B": "Mac 12345"},
        "presets": [{"content": {"knownDisplays": {"C": "Dell …"}}}],
        "other": {"knownDisplays": {"D": 5, "E": "x 1234567"},
                  "KnownDisplays": {"F": "y 1234567"}},
        "name": "serial 12345678",
        "count": 1234567
    })");
    EXPECT_EQ(SupportReportScrub::serialFreeDisplayNames(document), expected);
    // A document that is a bare string comes back unchanged, although its eight digits would be a
    // run for serialFree.
    EXPECT_EQ(SupportReportScrub::serialFreeDisplayNames(nlohmann::json("12345678")), "12345678");
}

TEST(SupportReportScrub, RealHomeAndReducePath) {
    // The home is what stands before the first "/Library/Containers/", matched in exact case, so a
    // nested container path still gives "/a".
    const ScrubCase homes[] = {
        {"/Users/sam/Library/Containers/com.x.y/Data", "/Users/sam"},
        {"/Users/sam", "/Users/sam"},
        {"/a/Library/Containers/b/Library/Containers/c", "/a"},
        {"/Users/sam/library/containers/x", "/Users/sam/library/containers/x"},
    };
    for (const auto &c : homes) {
        EXPECT_EQ(SupportReportScrub::realHome(c.text), c.expected) << c.text;
    }
    // Paths that already carry a mark, such as "~/x" or "/Users/<user>/a", come back unchanged,
    // but "~x/y" does not count as home. Trailing slashes are dropped before the last name is
    // taken, and "/" has no name left, so the mark stands alone.
    const ScrubCase paths[] = {
        {"relative/x", "relative/x"},
        {"~", "~"},
        {"~/x", "~/x"},
        {"~x/y", "<outside>/y"},
        {"/Users/<user>/a", "/Users/<user>/a"},
        {"/a/b//", "<outside>/b"},
        {"/", "<outside>"},
        {"", ""},
    };
    for (const auto &c : paths) {
        EXPECT_EQ(SupportReportScrub::reducePath(c.text), c.expected) << c.text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
