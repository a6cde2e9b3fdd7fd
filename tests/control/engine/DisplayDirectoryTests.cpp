/*
 * Tests how a directory of displays is built from a fake environment and the settings, then named,
 * sorted, searched and described. The environment supplies connected displays and the settings
 * supply remembered ones, so a test fills both before it builds a directory, and then reads
 * entries or resolves references against it. Alias naming is checked twice: against fixed worked
 * examples, and against a slow reference written here that must agree on hand-picked and generated
 * lists. The later tests cover resolving text to a display, the errors raised when that fails, and
 * positions relative to the main display.
 */
#include "control/engine/DisplayDirectory.h"

#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "tests/control/engine/ReferenceTestSupport.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::candidatesOf;
using testing::controlErrorOf;
using testing::screen;

// The two DELL IDs differ only in their last digit. Their displays share a name, so the UUID
// breaks the tie in the sort: the connected one stands second and the unplugged one third.
const std::string builtInID = "B0000000-0000-4000-8000-000000000001";
const std::string dellID = "D0000000-0000-4000-8000-000000000001";
const std::string dellUnpluggedID = "D0000000-0000-4000-8000-000000000002";
const std::string lgID = "E0000000-0000-4000-8000-000000000001";

// Keeps the entries' order, so comparing the result with a list checks the sort as well as the
// names.
std::vector<std::string> aliasesOf(const DisplayDirectory &directory) {
    std::vector<std::string> aliases;
    for (const DisplayEntry &entry : directory.entries()) {
        aliases.push_back(entry.alias);
    }
    return aliases;
}

// A built-in display, a connected DELL (the main one), an LG beside it, and an unplugged DELL
// of the same model that the settings remember.
struct Desk {
    FakeControlEnvironment environment;
    DockSettings settings;

    // In the built directory these stand as built-in, dell, dell-2, lg, numbered 1 to 4. The tests
    // that use the desk rely on those aliases and numbers, so a display added here changes their
    // expected messages too.
    Desk() {
        environment.displays_ = {
            screen(builtInID, "Built-in Retina Display", false, {-1512, 0, 1512, 982}, true),
            screen(dellID, "DELL U2720Q", true),
            screen(lgID, "LG UltraFine", false, {1920, 0, 2560, 1440}),
        };
        // Known only from the settings and absent from the environment's list, which is what makes
        // it count as not connected.
        settings.knownDisplays[dellUnpluggedID] = "DELL U2720Q";
    }
    // Builds a new directory on each call, so a test can change the settings first and see the
    // change in the next directory.
    DisplayDirectory directory(CallStyle style = CallStyle::tool) {
        return DisplayDirectory(environment, settings, style);
    }
};

TEST(DisplayDirectoryTests, AliasesFollowTheWorkedExamples) {
    struct Case {
        std::vector<std::pair<std::string, bool>> displays; // name, built in
        // Displays past the end of this list count as connected, so an empty list means that they
        // all are.
        std::vector<bool> connected;
        std::vector<std::string> expected;
    };
    // The case of X, X and "X 2" in steps: the connected displays are named first and take x and
    // x-2. The unplugged X then starts from its twin's alias x, finds x and x-2 taken, and becomes
    // x-3.
    const Case cases[] = {
        // Two of one model, both connected: numbered in directory order.
        {{{"DELL U2720Q", false}, {"DELL U2720Q", false}}, {}, {"dell-u2720q-1", "dell-u2720q-2"}},
        // One connected, its unplugged twin known from the settings.
        {{{"DELL U2720Q", false}, {"DELL U2720Q", false}}, {true, false}, {"dell", "dell-2"}},
        // Two models of one maker: the first two words tell them apart.
        {{{"DELL P2419H", false}, {"DELL U2720Q", false}}, {}, {"dell-p2419h", "dell-u2720q"}},
        {{{"Unknown display", false}}, {false}, {"unknown"}},
        // Reserved words and bare numbers are never aliases of their own.
        {{{"27", false}, {"Main", false}, {"Top Monitor", false}},
         {},
         {"display-27", "display-main", "display-top"}},
        // No letters or numbers at all.
        {{{"\xF0\x9F\x92\xBB", false}, {"!!!", false}}, {true, false}, {"display", "display-2"}},
        {{{"Built-in Retina Display", true}, {"Built-in Display", true}},
         {},
         {"built-in", "built-in-2"}},
        // A numbered alias skips one that a name already holds.
        {{{"X", false}, {"X", false}, {"X 2", false}}, {true, false, true}, {"x", "x-3", "x-2"}},
        // Accents and case fold away.
        {{{"\xC3\x89"
           "cran Bureau",
           false}},
         {},
         {"ecran"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayDirectory::aliases(c.displays, c.connected), c.expected)
            << c.displays.front().first;
    }
}

// The naming rule written out display by display, each one against its whole pool of rivals:
// quadratic, and the reference that the directory's own aliases are held to.
std::vector<std::string> aliasesByTheRule(const std::vector<std::pair<std::string, bool>> &displays,
                                          const std::vector<bool> &connectedFlags) {
    const std::size_t count = displays.size();
    // A missing flag reads as connected, the same convention the tables use when they leave the
    // list empty.
    auto connected = [&](std::size_t i) { return i >= connectedFlags.size() || connectedFlags[i]; };
    // A bare number would be read as a position and a reserved word as something other than an
    // alias, so both get a prefix: "27" becomes "display-27". The test is on the whole string, so
    // "27-inch" passes unchanged because its letters and hyphen are not numbers.
    auto usable = [](const std::string &word) {
        bool numbers = true;
        std::size_t at = 0;
        char32_t scalar = 0;
        while (unicode::decodeScalar(word, at, scalar)) {
            numbers = numbers && unicode::isNumber(scalar);
        }
        const auto &reserved = DisplayDirectory::reservedAliases;
        return numbers || std::find(reserved.begin(), reserved.end(), word) != reserved.end()
                   ? "display-" + word
                   : word;
    };
    // Both lists run parallel to the displays: the one-word and the two-word form of each name,
    // worked out up front so that rivals can be compared by index.
    std::vector<std::string> first;
    std::vector<std::string> two;
    for (const auto &display : displays) {
        std::vector<std::string> words = DisplayDirectory::words(display.first);
        // A name without letters or numbers still needs a base, and the indexing of the first word
        // below needs a non-empty list.
        if (words.empty()) {
            words.emplace_back("display");
        }
        first.push_back(usable(words[0]));
        // A one-word name has the same text in both forms. That is how "X" (x) and "X 2" (x-2)
        // part at the second step though they share a first word.
        two.push_back(usable(words.size() > 1 ? words[0] + "-" + words[1] : words[0]));
    }
    // Shared by both passes, so an alias given to a connected display is closed to the unplugged
    // ones.
    std::set<std::string> taken;
    // The suffix goes on the base, not on the last attempt: x, x-2, x-3. When the base itself ends
    // in a number the result has two, so a second claim of "x-2" gives "x-2-2".
    auto claim = [&](const std::string &base) {
        std::string candidate = base;
        for (int n = 2; !taken.insert(candidate).second; ++n) {
            candidate = base + "-" + std::to_string(n);
        }
        return candidate;
    };

    std::vector<std::string> result(count);
    // Connected displays go first and are compared only with each other. Remembered displays
    // therefore cannot lengthen or renumber the alias of one that is plugged in.
    for (const bool firstPass : {true, false}) {
        for (std::size_t d = 0; d < count; ++d) {
            if (connected(d) != firstPass) {
                continue;
            }
            // The flag alone decides here. Built-in displays skip the comparison of names, and the
            // search for rivals below leaves them out too.
            if (displays[d].second) {
                result[d] = claim("built-in");
                continue;
            }
            // Rivals by first word. The display itself is always among them, so a size of one
            // means that it has no rival. In the second pass the connected displays count as
            // rivals as well.
            std::vector<std::size_t> q;
            for (std::size_t i = 0; i < count; ++i) {
                if (!displays[i].second && (!firstPass || connected(i)) && first[i] == first[d]) {
                    q.push_back(i);
                }
            }
            if (q.size() == 1) {
                result[d] = claim(first[d]);
                continue;
            }
            // The rivals that still look the same after two words. A single one is told apart by
            // its two-word form, as dell-p2419h is from dell-u2720q.
            std::vector<std::size_t> s;
            std::copy_if(q.begin(), q.end(), std::back_inserter(s),
                         [&](std::size_t i) { return two[i] == two[d]; });
            if (s.size() == 1) {
                result[d] = claim(two[d]);
                continue;
            }
            // Connected twins are put in front of unplugged ones, so the numbers follow connection
            // first and directory order second.
            std::vector<std::size_t> ordered;
            std::copy_if(s.begin(), s.end(), std::back_inserter(ordered), connected);
            const std::size_t connectedCount = ordered.size();
            // With exactly one connected twin, an unplugged display borrows that twin's alias as
            // its base: "dell" is taken, so it becomes "dell-2". The twin's result is already
            // filled in because the first pass has finished.
            if (!firstPass && connectedCount == 1) {
                result[d] = claim(result[ordered.front()]);
                continue;
            }
            std::copy_if(s.begin(), s.end(), std::back_inserter(ordered),
                         [&](std::size_t i) { return !connected(i); });
            // The place counts from zero, hence the added one. For three DELL U2720Q with only the
            // last two connected, the order is 1, 2, 0: the connected ones get dell-u2720q-1 and
            // -2, and the unplugged one at index 0 gets -3.
            const auto place = std::find(ordered.begin(), ordered.end(), d) - ordered.begin();
            result[d] = claim(two[d] + "-" + std::to_string(place + 1));
        }
    }
    return result;
}

TEST(DisplayDirectoryTests, AliasesAreThoseOfTheRuleDisplayByDisplay) {
    using Displays = std::vector<std::pair<std::string, bool>>;
    struct Case {
        Displays displays;
        std::vector<bool> connected;
    };
    // These cases have no expected lists, only agreement with the reference. For Dell, "Dell 2",
    // Dell, Dell with the middle two connected, the first pass gives dell-2 and dell. The two
    // unplugged ones then start from dell and end as dell-3 and dell-4.
    const Case cases[] = {
        // Twins split by connection: the connected ones are numbered first, wherever they stand.
        {{{"DELL U2720Q", false}, {"DELL U2720Q", false}, {"DELL U2720Q", false}},
         {false, true, true}},
        {{{"DELL U2720Q", false}, {"DELL U2720Q", false}, {"DELL U2720Q", false}},
         {false, true, false}},
        // One connected twin among several unplugged ones, and a second model of the maker.
        {{{"DELL P2419H", false},
          {"DELL U2720Q", false},
          {"DELL U2720Q", false},
          {"DELL U2720Q", false}},
         {false, false, true, false}},
        // Names that spell another's numbered alias, before and after it.
        {{{"X 2", false}, {"X", false}, {"X", false}, {"X-2", false}, {"x 3", false}},
         {true, true, true, false, true}},
        {{{"Dell", false}, {"Dell 2", false}, {"Dell", false}, {"Dell", false}},
         {false, true, true, false}},
        // Built-in displays take no place among the others of their name.
        {{{"Built-in Retina Display", true},
          {"Built-in Retina Display", false},
          {"Built-in", true},
          {"Built-in Retina Display", false}},
         {false, true, true, false}},
        // Reserved and numeric first words, alone and as twins.
        {{{"Main", false}, {"main screen", false}, {"27", false}, {"27", false}, {"", false}},
         {true, false, true, false, false}},
        // Nobody connected: every display is named in the second pass.
        {{{"Studio Display 1", false}, {"Studio Display 2", false}, {"Studio", false}},
         {false, false, false}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayDirectory::aliases(c.displays, c.connected),
                  aliasesByTheRule(c.displays, c.connected))
            << c.displays.front().first;
    }

    // Lists drawn from a few names that collide in every way, with every mix of connection.
    const std::vector<std::pair<std::string, bool>> names = {
        {"DELL U2720Q", false},     {"DELL P2419H", false}, {"Dell", false},
        {"Dell 2", false},          {"X", false},           {"X 2", false},
        {"Unknown display", false}, {"27", false},          {"Built-in Retina Display", true}};
    // A fixed seed makes each run build the same lists, so the round number in a failure is enough
    // to reproduce it.
    std::uint32_t seed = 1;
    auto next = [&](std::uint32_t below) {
        // Unsigned arithmetic wraps, which this generator depends on. The shift drops the low
        // bits, which repeat quickly in a generator of this kind. The first call yields 3967065,
        // and modulo 12 that is 9, so the first list holds 10 displays.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 300; ++round) {
        Displays displays;
        std::vector<bool> connected;
        // One to twelve displays, never an empty list. There are nine names to draw from, so the
        // longer lists are bound to hold twins.
        const std::uint32_t length = 1 + next(12);
        for (std::uint32_t i = 0; i < length; ++i) {
            displays.push_back(names[next(static_cast<std::uint32_t>(names.size()))]);
            // About one display in three is connected, so lists with no, one and several connected
            // twins all have a fair chance to occur.
            connected.push_back(next(3) == 0);
        }
        // An assertion rather than an expectation: the first mismatch ends the test instead of
        // repeating similar failures for later rounds.
        ASSERT_EQ(DisplayDirectory::aliases(displays, connected),
                  aliasesByTheRule(displays, connected))
            << "round " << round;
    }
}

TEST(DisplayDirectoryTests, WordsAndBuiltInNames) {
    // The words come out in lower case and split at hyphens as well as spaces. Aliases are made of
    // the first one or two of them, so a change here renames displays.
    EXPECT_EQ(DisplayDirectory::words("DELL U2720Q"), (std::vector<std::string>{"dell", "u2720q"}));
    EXPECT_EQ(DisplayDirectory::words("Built-in Retina Display"),
              (std::vector<std::string>{"built", "in", "retina", "display"}));
    // A run of separators counts as one break and leaves no empty word between the two.
    EXPECT_EQ(DisplayDirectory::words("\xC3\x89LAN -- 4K"),
              (std::vector<std::string>{"elan", "4k"}));
    EXPECT_TRUE(DisplayDirectory::words("...").empty());
    EXPECT_TRUE(DisplayDirectory::nameLooksBuiltIn("Built-in Retina Display"));
    EXPECT_TRUE(DisplayDirectory::nameLooksBuiltIn("Integriertes Retina-Display"));
    // The first word alone is not enough, and the next line shows that the phrase does not count
    // when another word stands before it.
    EXPECT_FALSE(DisplayDirectory::nameLooksBuiltIn("Built Display"));
    EXPECT_FALSE(DisplayDirectory::nameLooksBuiltIn("My Built-in"));
}

// Covers the three sources of entries together: displays the environment lists, names the settings
// remember, and displays mentioned only by a dock's settings.
TEST(DisplayDirectoryTests, BuildingSortsKeepsOneEntryPerDisplayAndFallsBackForNames) {
    const std::string a = "A0000000-0000-4000-8000-00000000000A";
    const std::string b = "A0000000-0000-4000-8000-00000000000B";
    const std::string c = "A0000000-0000-4000-8000-00000000000C";
    FakeControlEnvironment environment;
    ControlDisplay asleep = screen(c, "");
    asleep.isConnected = false; // listed, so connected whatever it says
    asleep.isAsleep = true;
    asleep.systemDockEdge = DockEdge::left;
    // Given out of order on purpose, with one UUID listed twice and one display without a name, so
    // sorting, merging and the fallback for names all have work to do.
    environment.displays_ = {screen(a, "Zeta", true), screen(b, "alpha"), screen(a, "Again"),
                             asleep, screen("D", "Built-in Retina Display", false, {}, true)};
    DockSettings settings;
    settings.knownDisplays = {{c, "Remembered C"},
                              {"E", "Beta\x07 " + std::string(300, 'x')},
                              {"F", "\x01\x02"},
                              {"H", "Integriertes Display"}};
    // G appears nowhere but in this dock, and that is enough to give it an entry. The second dock
    // refers to a display that is already listed and must not add another.
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = "G"});
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = a});

    const DisplayDirectory directory(environment, settings, CallStyle::tool);
    // The environment is asked once for the whole build, so the entries come from a single
    // snapshot.
    EXPECT_EQ(environment.count("displays"), 1);
    EXPECT_TRUE(directory.visibilityKnown());
    std::vector<std::string> uuids;
    for (const DisplayEntry &entry : directory.entries()) {
        uuids.push_back(entry.uuid);
        // The UUID has just been added, so the size equals the position counted from one, which is
        // the number a user may type.
        EXPECT_EQ(entry.index, static_cast<std::int64_t>(uuids.size()));
    }
    // Built-in displays lead, even H, which is not connected. The rest follow by name without
    // regard to connection or to which is main, so the main display Zeta comes last. F and G share
    // the name "Unknown display" and fall back to UUID order.
    EXPECT_EQ(uuids, (std::vector<std::string>{"D", "H", b, "E", c, "F", "G", a}));
    // F and G are twins with neither connected, so there is no alias to borrow and both are
    // numbered from 1.
    EXPECT_EQ(aliasesOf(directory),
              (std::vector<std::string>{"built-in", "built-in-2", "alpha", "beta", "remembered",
                                        "unknown-display-1", "unknown-display-2", "zeta"}));

    const DisplayEntry &remembered = directory.entries()[4];
    EXPECT_EQ(remembered.name, "Remembered C"); // the settings' name for a nameless display
    EXPECT_TRUE(remembered.isConnected);
    // The sleep state and the system Dock's edge come from the environment, while the name of this
    // same entry comes from the settings: the two sources merge in one entry.
    EXPECT_TRUE(remembered.isAsleep);
    EXPECT_EQ(remembered.systemDockEdge, DockEdge::left);
    EXPECT_TRUE(remembered.frame.has_value());

    // Remembered names are cleaned and clipped like the names of connected displays.
    const DisplayEntry &beta = directory.entries()[3];
    EXPECT_EQ(beta.name, TextHygiene::limited("Beta " + std::string(300, 'x')));
    // The size is in bytes, so this bounds the stored text whatever the number of characters.
    EXPECT_LE(beta.name.size(), 200u);
    EXPECT_FALSE(beta.isConnected);
    // The settings hold only a name for this display, so there is no frame to report.
    EXPECT_FALSE(beta.frame.has_value());
    EXPECT_EQ(directory.entries()[5].name, "Unknown display"); // nothing left after cleaning
    EXPECT_TRUE(directory.entries()[1].isBuiltIn);             // by its remembered name
    EXPECT_EQ(directory.entries()[7].name, "Zeta");            // the first of a repeated UUID

    // A connected display whose name is empty after cleaning, with nothing remembered to replace
    // it, is called "Display". The unplugged ones above become "Unknown display".
    FakeControlEnvironment nameless;
    nameless.displays_ = {screen("N", "\x1b")};
    EXPECT_EQ(DisplayDirectory(nameless, DockSettings(), CallStyle::tool).entries()[0].name,
              "Display");
}

TEST(DisplayDirectoryTests, NamesSortByTheirLowerCaseScalarsWhateverTheirScript) {
    // Lower-cased, "Ä" is U+00E4, past every ASCII letter, and "K" (Kelvin sign) is a plain k;
    // names equal once lowered stand in UUID order.
    FakeControlEnvironment environment;
    // The literal for U4 is in two pieces because a and b are hex digits and would otherwise be
    // read as part of the escape before them.
    environment.displays_ = {screen("U1", "zeta"),
                             screen("U2", "\xC3\x84rger"),
                             screen("U3", "ABC", true),
                             screen("U4", "\xE2\x84\xAA"
                                          "ab"),
                             screen("U0", "abc"),
                             screen("U5", "Abd"),
                             screen("U6", "Ab")};
    const DisplayDirectory directory(environment, DockSettings(), CallStyle::tool);
    std::vector<std::string> uuids;
    for (const DisplayEntry &entry : directory.entries()) {
        uuids.push_back(entry.uuid);
    }
    // U0 stands before U3 because both names lower to "abc" and the UUID decides, although U3 is
    // the main display and was listed first.
    EXPECT_EQ(uuids, (std::vector<std::string>{"U6", "U0", "U3", "U5", "U4", "U1", "U2"}));
}

TEST(DisplayDirectoryTests, ReferencesResolveInStepOrder) {
    Desk desk;
    const DisplayDirectory directory = desk.directory();
    // An assertion, because the table below means nothing if the aliases or their order differ.
    ASSERT_EQ(aliasesOf(directory), (std::vector<std::string>{"built-in", "dell", "dell-2", "lg"}));
    // Case, surrounding space and leading zeros do not matter: "03" is the third entry. "u 2720-Q"
    // is squashed to u2720q, which is part of both DELL names, and the connected one is chosen
    // because it is the only connected match.
    const std::pair<std::string, std::string> cases[] = {
        {" dell\n", dellID},
        {"DELL-2", dellUnpluggedID},
        {"d0000000-0000-4000-8000-000000000002", dellUnpluggedID},
        {"Main", dellID},
        {" MAIN ", dellID},
        {"laptop", builtInID},
        {"Internal", builtInID},
        {"built in", builtInID},
        {"builtin", builtInID},
        {"built-in", builtInID},
        {"4", lgID},
        {"+4", lgID},
        {"03", dellUnpluggedID},
        // The exact name of two displays, one of them connected.
        {"dell u2720q", dellID},
        // A part of a name or an alias, squashed.
        {"u 2720-Q", dellID},
        {"ultra", lgID},
        {"LG\xE2\x80\x8B UltraFine", lgID},
    };
    for (const auto &[reference, uuid] : cases) {
        EXPECT_EQ(directory.resolve(reference, "display").uuid, uuid) << reference;
    }
}

// Checks the whole error, not just its code, since the hint and the candidates are what lets a
// caller correct the reference.
TEST(DisplayDirectoryTests, FailuresCarryTheirMessagesHintsAndCandidates) {
    Desk desk;
    const DisplayDirectory directory = desk.directory();
    const std::vector<std::string> all = {"built-in", "dell", "dell-2", "lg"};
    // The hint names the aliases in directory order. A reference that reads as a number gets the
    // other hint, which adds the valid range.
    const std::string general =
        "Call list_displays and use one of the aliases: built-in, dell, dell-2, lg.";
    const std::string numbers =
        "Use a number from 1 to 4, or an alias: built-in, dell, dell-2, lg.";
    struct Case {
        std::string reference;
        ControlErrorCode code;
        std::string message;
        std::string hint;
    };
    // A number that fits is echoed as parsed, so "+0005" is reported as 5. Long references are cut
    // to 80 characters and their full length is given: the minus sign and 79 nines are kept out of
    // 101 characters.
    const Case cases[] = {
        {" \n ", ControlErrorCode::invalidArgument, "The display reference is empty.", general},
        {"0", ControlErrorCode::displayNotFound,
         "There is no display number 0; there are 4 displays.", numbers},
        {"-1", ControlErrorCode::displayNotFound,
         "There is no display number -1; there are 4 displays.", numbers},
        {"+0005", ControlErrorCode::displayNotFound,
         "There is no display number 5; there are 4 displays.", numbers},
        // Beyond 64 bits: not found, echoed as written.
        {"99999999999999999999", ControlErrorCode::displayNotFound,
         "There is no display number 99999999999999999999; there are 4 displays.", numbers},
        {"-" + std::string(100, '9'), ControlErrorCode::displayNotFound,
         "There is no display number -" + std::string(79, '9') +
             "\xE2\x80\xA6 (101 characters); there are 4 displays.",
         numbers},
        {"zzz", ControlErrorCode::displayNotFound, "No display matches \"zzz\".", general},
        {std::string(100, 'q'), ControlErrorCode::displayNotFound,
         "No display matches \"" + std::string(80, 'q') + "\xE2\x80\xA6 (100 characters)\".",
         general},
    };
    for (const Case &c : cases) {
        const ControlError error =
            controlErrorOf([&] { directory.resolve(c.reference, "display"); });
        EXPECT_EQ(error.code, c.code) << c.reference;
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
        // Compares the order of the keys too. The detailed list of displays is absent here and
        // appears only in the ambiguous error below.
        EXPECT_EQ(error.details.keys(), (std::vector<std::string>{"parameter", "candidates"}));
        EXPECT_EQ(*error.details["parameter"], JSONValue("display"));
        EXPECT_EQ(candidatesOf(error), all);
    }

    // The letter is part of each display's name. Three of the matches are connected, so connection
    // does not settle it, and the message lists the unplugged one as well. The second argument
    // comes back as the parameter in the details.
    const ControlError ambiguous = controlErrorOf([&] { directory.resolve("L", "target"); });
    EXPECT_EQ(ambiguous.code, ControlErrorCode::ambiguousDisplay);
    EXPECT_EQ(ambiguous.message,
              "\"L\" matches 4 displays: built-in (Built-in Retina Display, connected), dell "
              "(DELL U2720Q, connected), dell-2 (DELL U2720Q, not connected), lg (LG UltraFine, "
              "connected).");
    EXPECT_EQ(ambiguous.hint, "Use one of the aliases: built-in, dell, dell-2, lg.");
    EXPECT_EQ(ambiguous.details.keys(),
              (std::vector<std::string>{"parameter", "candidates", "candidate_displays"}));
    EXPECT_EQ(*ambiguous.details["parameter"], JSONValue("target"));
    EXPECT_EQ(candidatesOf(ambiguous), all);
    // Compared as text, so the order of the fields within each object is fixed as well as their
    // values.
    EXPECT_EQ(ambiguous.details["candidate_displays"]->serialized(),
              "[{\"alias\":\"built-in\",\"name\":\"Built-in Retina Display\",\"uuid\":\"" +
                  builtInID +
                  "\",\"connected\":true},{\"alias\":\"dell\",\"name\":\"DELL "
                  "U2720Q\",\"uuid\":\"" +
                  dellID +
                  "\",\"connected\":true},{\"alias\":\"dell-2\",\"name\":\"DELL "
                  "U2720Q\",\"uuid\":\"" +
                  dellUnpluggedID +
                  "\",\"connected\":false},{\"alias\":\"lg\",\"name\":\"LG "
                  "UltraFine\",\"uuid\":\"" +
                  lgID + "\",\"connected\":true}]");

    // The same failure with the style for the command line: only the wording of the hint depends
    // on the style.
    const ControlError worded =
        controlErrorOf([&] { desk.directory(CallStyle::commandLine).resolve("zzz", "display"); });
    EXPECT_EQ(worded.hint,
              "Run radozov displays and use one of the aliases: built-in, dell, dell-2, lg.");
}

TEST(DisplayDirectoryTests, BuiltInWordsNeedOneBuiltInDisplay) {
    FakeControlEnvironment environment;
    environment.displays_ = {
        screen("I1", "Built-in Retina Display", true, {}, true),
        screen("I2", "Built-in Display", false, {}, true),
    };
    const DisplayDirectory two(environment, DockSettings(), CallStyle::tool);
    // Neither is the one built-in display: the word falls through to the part rule.
    EXPECT_EQ(controlErrorOf([&] { two.resolve("builtin", "display"); }).code,
              ControlErrorCode::ambiguousDisplay);
    // Unlike "builtin", this word is not part of either name, so the part rule finds nothing and
    // the result is not found rather than ambiguous.
    EXPECT_EQ(controlErrorOf([&] { two.resolve("laptop", "display"); }).code,
              ControlErrorCode::displayNotFound);
    // I2 holds this alias because "Built-in Display" sorts before "Built-in Retina Display", and
    // both are connected.
    EXPECT_EQ(two.resolve("built-in", "display").uuid, "I2"); // the alias comes first

    // One built-in display connected and one only remembered: the connected one.
    environment.displays_.pop_back();
    DockSettings settings;
    settings.knownDisplays["I2"] = "Built-in Display";
    // I2 still sorts first and still counts as built-in by its name, but it is now only
    // remembered. I1 is therefore the one that the words mean.
    const DisplayDirectory one(environment, settings, CallStyle::tool);
    EXPECT_EQ(one.resolve("laptop", "display").uuid, "I1");
    EXPECT_EQ(one.resolve("builtin", "display").uuid, "I1");
}

TEST(DisplayDirectoryTests, RememberedKeysCannotTakeOverMainAliasesOrNumbers) {
    Desk desk;
    // Remembered keys are free text from the settings and serve as UUIDs. These three spell a
    // special word, a position and an alias, to show that such a key does not win over those
    // meanings.
    desk.settings.knownDisplays["main"] = "Evil";
    desk.settings.knownDisplays["2"] = "Two";
    desk.settings.knownDisplays["dell"] = "Sneaky";
    const DisplayDirectory directory = desk.directory();
    EXPECT_EQ(directory.resolve("main", "display").uuid, dellID);
    EXPECT_EQ(directory.resolve("dell", "display").uuid, dellID);
    EXPECT_EQ(directory.resolve("2", "display").uuid, directory.entries()[1].uuid);
    // Guards the line before it, which would also pass if the entry keyed "2" had landed in second
    // place.
    EXPECT_NE(directory.entries()[1].uuid, "2");
    // The remembered displays themselves stay reachable by their aliases.
    EXPECT_EQ(directory.resolve("evil", "display").uuid, "main");
    EXPECT_EQ(directory.resolve("sneaky", "display").uuid, "dell");
}

// An empty list from the environment means that connection is unknown, not that the displays are
// unplugged, and the messages and details must keep that difference.
TEST(DisplayDirectoryTests, WithoutVisibleDisplaysMainFailsAndNothingIsCalledConnected) {
    FakeControlEnvironment environment;
    DockSettings settings;
    settings.knownDisplays = {{"X1", "DELL"}, {"X2", "DELL"}};
    const DisplayDirectory directory(environment, settings, CallStyle::tool);
    EXPECT_FALSE(directory.visibilityKnown());

    const ControlError main = controlErrorOf([&] { directory.resolve("main", "display"); });
    EXPECT_EQ(main.code, ControlErrorCode::displayNotFound);
    EXPECT_EQ(main.message,
              "No display is visible to this process right now, so \"main\" cannot be resolved.");
    EXPECT_EQ(main.hint, "Name the display by alias: dell-1, dell-2. \"main\" works again once "
                         "this runs in the logged-in desktop session with a display attached.");

    // The aliases are dell-1 and dell-2, so "dell" is only a shared name, and no connected twin
    // exists to decide between them. The message leaves out the connection, where the desk's
    // message says "not connected".
    const ControlError ambiguous = controlErrorOf([&] { directory.resolve("dell", "display"); });
    EXPECT_EQ(ambiguous.message, "\"dell\" matches 2 displays: dell-1 (DELL), dell-2 (DELL).");
    const JSONValue &first = (*ambiguous.details["candidate_displays"]->arrayValue())[0];
    // Null rather than false, so a reader of the details can tell unknown from unplugged.
    EXPECT_TRUE(first["connected"]->isNull());
    EXPECT_EQ(directory.position(directory.entries()[0]), "unknown");

    // A main display that is merely not connected now.
    FakeControlEnvironment withoutMain;
    // One listed display is enough to make visibility known, so the message now speaks of the main
    // display alone.
    withoutMain.displays_ = {screen("S", "Side")};
    EXPECT_EQ(controlErrorOf([&] {
                  DisplayDirectory(withoutMain, settings, CallStyle::tool).resolve("main", "d");
              }).message,
              "No main display is connected right now.");
}

TEST(DisplayDirectoryTests, AnEmptyDirectoryHintsHowToGetADisplay) {
    FakeControlEnvironment environment;
    const DisplayDirectory tool(environment, DockSettings(), CallStyle::tool);
    const DisplayDirectory commandLine(environment, DockSettings(), CallStyle::commandLine);
    EXPECT_TRUE(tool.entries().empty());
    // An empty array, not null, so code that reads the candidates needs no special case.
    EXPECT_EQ(tool.candidateList(), JSONValue(JSONValue::Array{}));
    const std::string start = "No display is visible to this process and none is known from the "
                              "settings file. Make sure a display is attached and that this runs "
                              "in the logged-in desktop session, or start Moorlane once; then ";
    EXPECT_EQ(tool.noDisplayHint(), start + "call list_displays again.");
    EXPECT_EQ(commandLine.noDisplayHint(), start + "run radozov displays again.");
    // Whatever the kind of reference, even an empty one, the hint is the same, because with no
    // entries there is no alias or number to suggest.
    for (const char *reference : {"main", "1", "dell", ""}) {
        EXPECT_EQ(controlErrorOf([&] { tool.resolve(reference, "display"); }).hint,
                  tool.noDisplayHint())
            << reference;
    }
    EXPECT_EQ(controlErrorOf([&] { tool.resolve("1", "display"); }).message,
              "There is no display number 1; there are 0 displays.");
}

TEST(DisplayDirectoryTests, PositionsArePlacedRelativeToTheMainDisplay) {
    struct Case {
        ControlDisplay::Frame frame;
        std::string expected;
    };
    // The expected words fit a main display of 1920 by 1080 at the origin, with y growing
    // downwards. In the first overlapping case the centres are (350, 350) and (960, 540): 610 to
    // the left outweighs 190 up, so it is "left of main". In the second the offsets are 40 and
    // 360, so it is "below main".
    const Case cases[] = {
        {{-1920, 0, 1920, 1080}, "left of main"},
        {{1920, 200, 1280, 800}, "right of main"},
        {{0, -1080, 1920, 1080}, "above main"},
        {{0, 1080, 1920, 1080}, "below main"},
        {{-1000, -1080, 1920, 1080}, "above and left of main"},
        {{1200, 1080, 1280, 800}, "below and right of main"},
        {{-1920, -600, 1920, 500}, "above and left of main"},
        {{1920, 700, 1000, 900}, "below and right of main"},
        {{-1920, 300, 1920, 1080}, "left of main"},
        // Overlapping frames: the larger offset between the centres.
        {{100, 100, 500, 500}, "left of main"},
        {{800, 700, 400, 400}, "below main"},
    };
    for (const Case &c : cases) {
        FakeControlEnvironment environment;
        environment.displays_ = {screen("M", "Main Screen", true),
                                 screen("E", "Other", false, c.frame)};
        const DisplayDirectory directory(environment, DockSettings(), CallStyle::tool);
        // The lookup returns a pointer, null when no entry has that UUID. Both displays were just
        // listed, so it can be followed here.
        EXPECT_EQ(directory.position(*directory.entry("E")), c.expected)
            << c.frame.x << "," << c.frame.y;
        EXPECT_EQ(directory.position(*directory.entry("M")), "main");
    }

    Desk desk;
    const DisplayDirectory directory = desk.directory();
    EXPECT_EQ(directory.position(*directory.entry(dellUnpluggedID)), "not connected");
    EXPECT_EQ(directory.entry(lgID)->alias, "lg");
    EXPECT_EQ(directory.entry("e0000000-0000-4000-8000-000000000001"), nullptr); // exact only

    FakeControlEnvironment withoutMain;
    withoutMain.displays_ = {screen("S", "Side")};
    // A connected display with no main one to measure from is described only as connected.
    const DisplayDirectory noMain(withoutMain, DockSettings(), CallStyle::tool);
    EXPECT_EQ(noMain.position(noMain.entries()[0]), "connected");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
