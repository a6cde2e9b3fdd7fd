// Text lookup over the text bundle's tables, the language the bundle shows, numbers written for a
// language, and filling values into looked-up texts.
#include "Moorlane/support/StringTables.h"

#include "QuilletUI/QuilletText.h"
#include "platform/linux/LinuxAppBundle.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedAppBundle;

// A simulated bundle that counts the questions asked of its tables.
class CountingBundle final : public platform::AppBundle {
  public:
    std::optional<nlohmann::json> info(std::string_view key) const override {
        return texts.info(key);
    }
    Path bundlePath() const override { return texts.bundlePath(); }
    Path executablePath() const override { return texts.executablePath(); }
    Path resourcesPath() const override { return texts.resourcesPath(); }
    std::vector<std::string> preferredLocalizations() const override {
        return texts.preferredLocalizations();
    }
    // The table is noted before the question is passed on, so `asked` holds the tables in the
    // order they were tried, misses included. The method is const in the interface, which is why
    // the list is mutable.
    std::string localizedString(std::string_view key, std::string_view valueIfMissing,
                                std::string_view table) const override {
        asked.emplace_back(table);
        return texts.localizedString(key, valueIfMissing, table);
    }
    std::int32_t pid() const override { return texts.pid(); }
    double launchDate() const override { return texts.launchDate(); }

    // The texts come from this inner bundle, so a test changes tables and languages here. The
    // wrapper overrides nothing that would promise a texts revision, so lookups through it are not
    // kept and the counts in `asked` stay true.
    SimulatedAppBundle texts{400, 0};
    mutable std::vector<std::string> asked;
};

// "Remove Dock" stands in two tables with different texts, so a lookup that tried "Pin" before
// "Localizable" would show "Anders". "AppShortcuts" is the eighth table asked, which makes its key
// the longest successful search.
std::shared_ptr<CountingBundle> germanBundle() {
    auto bundle = std::make_shared<CountingBundle>();
    bundle->texts.setPreferredLocalizations({"de"});
    // "Blank" is present with an empty text. It tells a translation that is empty apart from a key
    // that is missing, which would come back as the key itself.
    bundle->texts.setTable("de", "Localizable", {{"Remove Dock", "Dock entfernen"}, {"Blank", ""}});
    bundle->texts.setTable("de", "Pin", {{"Remove Dock", "Anders"}, {"Pin", "Anheften"}});
    bundle->texts.setTable("de", "AppShortcuts", {{"Show “%@” Dock", "„%@“-Dock zeigen"}});
    return bundle;
}

TEST(StringTables, LookupTakesTheFirstTableThatKnowsTheKey) {
    const auto bundle = germanBundle();
    struct Case {
        std::string key;
        std::string text;
        // How many tables are asked before the search ends: one more than the place of the holding
        // table in `StringTables::all`. "Pin" is missed in "Localizable" and found in the second
        // table, giving 2; a key that no table holds costs all 8.
        std::size_t questions;
    };
    const Case cases[] = {
        {"Remove Dock", "Dock entfernen", 1}, // never asked of "Pin"
        {"Blank", "", 1},                     // an empty translation stays empty
        {"Pin", "Anheften", 2},
        {"Show “%@” Dock", "„%@“-Dock zeigen", 8}, // found after seven misses
        {"Nothing knows %lld of “%@”", "Nothing knows %lld of “%@”", 8},
        {"Show \"%@\" Dock", "Show \"%@\" Dock", 8}, // typographic quotes are part of the key
    };
    for (const Case &c : cases) {
        // The bundle is shared by the cases, so the record has to start empty or the questions of
        // earlier keys would be counted too.
        bundle->asked.clear();
        EXPECT_EQ(StringTables::lookup(c.key, *bundle), c.text) << c.key;
        EXPECT_EQ(bundle->asked.size(), c.questions) << c.key;
        // The count alone would not notice tables asked in another order. This compares the
        // questions one by one with the start of `StringTables::all`.
        for (std::size_t i = 0; i < bundle->asked.size(); ++i) {
            EXPECT_EQ(bundle->asked[i], StringTables::all[i]);
        }
    }
}

TEST(StringTables, TheSettableBundleIsReadAtEachLookup) {
    SimulatedApplication app;
    // With no German bundle set yet, the key itself comes back.
    EXPECT_EQ(StringTables::lookup("Remove Dock"), "Remove Dock");
    // The lookup without a bundle argument reads whatever bundle QuilletText holds at that moment,
    // so the same call gives another answer after this line.
    QuilletText::setBundle(germanBundle());
    EXPECT_EQ(StringTables::lookup("Remove Dock"), "Dock entfernen");
    // The key is looked up with its placeholder still in it and filled afterwards. Filling first
    // would search for “Studio”, which no table holds.
    EXPECT_EQ(formatText("Show “%@” Dock", {"Studio"}), "„Studio“-Dock zeigen");
    // QuilletText reads "Localizable" alone.
    EXPECT_EQ(QuilletText::lookup("Pin"), "Pin");
    EXPECT_EQ(QuilletText::lookup("Remove Dock"), "Dock entfernen");
    // Null takes the German texts away again, and the key comes back as it did at the start.
    QuilletText::setBundle(nullptr);
    EXPECT_EQ(StringTables::lookup("Remove Dock"), "Remove Dock");
}

// A bundle that promises a texts revision is asked once per text while the revision holds; a
// changed table, other localisations or another bundle (at whatever address) are read afresh.
TEST(StringTables, TextsFoundAreKeptWhileTheBundlesTextsStayAsTheyWere) {
    auto bundle = std::make_unique<SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"de"});
    bundle->setTable("de", "Localizable", {{"Remove Dock", "Dock entfernen"}});
    EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Dock entfernen");
    // The same question again, now answerable from the text kept. Just the answer is compared
    // here; how often the bundle is asked is counted with the counting bundle further down.
    EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Dock entfernen");
    // Key, language and bundle stay the same and the text alone changes, so a text kept without
    // regard to the revision would still read "Dock entfernen".
    bundle->setTable("de", "Localizable", {{"Remove Dock", "Dock löschen"}});
    EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Dock löschen");
    bundle->setTable("fr", "Localizable", {{"Remove Dock", "Supprimer le Dock"}});
    bundle->setPreferredLocalizations({"fr"});
    EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Supprimer le Dock");
    for (int i = 0; i < 4; ++i) {
        // The new bundle is made while the old one still exists, and the old one is freed
        // afterwards. From the second round on, a new bundle may therefore land at the address
        // freed a round earlier. Texts kept by address alone would then answer "Anders" for a
        // bundle that has no tables yet, which is why there are several rounds.
        bundle = std::make_unique<SimulatedAppBundle>(400, 0);
        EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Remove Dock");
        bundle->setPreferredLocalizations({"de"});
        // The text now sits in a later table than before, so the lookup has to pass the missing
        // "Localizable" entry. The miss just looked up must not be kept either, or the key would
        // come back instead of "Anders".
        bundle->setTable("de", "Pin", {{"Remove Dock", "Anders"}});
        EXPECT_EQ(StringTables::lookup("Remove Dock", *bundle), "Anders");
    }
    // A bundle that promises nothing is asked every time (the counting bundle's questions).
    const auto counting = germanBundle();
    for (int i = 0; i < 2; ++i) {
        // Both rounds must ask "Localizable" and "Pin" again. Had the first answer been kept, the
        // second round would count 0 questions.
        counting->asked.clear();
        EXPECT_EQ(StringTables::lookup("Pin", *counting), "Anheften");
        EXPECT_EQ(counting->asked.size(), 2u);
    }
}

TEST(StringTables, AKeyOnlyTheWindowsTableHoldsIsFoundByTheGeneralLookupAlone) {
    SimulatedApplication app;
    const auto bundle = germanBundle();
    bundle->texts.setTable("de", "Windows", {{"Minimize", "Minimieren"}});
    // The scoped bundle has to live until the end of the test, since both lookups below reach the
    // German texts through QuilletText.
    const QuilletText::ScopedBundle scoped(bundle);
    EXPECT_EQ(QuilletText::lookup("Minimize"), "Minimize");
    EXPECT_EQ(StringTables::lookup("Minimize", *QuilletText::bundle()), "Minimieren");
}

TEST(StringTables, ATranslationWhosePlaceholdersDifferFallsBackToTheSource) {
    SimulatedApplication app;
    auto bundle = std::make_shared<CountingBundle>();
    bundle->texts.setPreferredLocalizations({"de"});
    // A translation is used when each argument position keeps its kind, text or number. The key
    // "%1$@ of %2$d" wants text at 1 and a number at 2. "%2$d von %1$@" says the same in another
    // order and gives "7 von A"; "%2$@ von %1$d" wants text at 2 and a number at 1, so the English
    // source is filled instead. Placeholders without positions count as 1, 2 and so on, so "%@ von
    // %d" matches.
    const struct {
        const char *key;
        const char *translation;
        const char *shown;
    } cases[] = {
        {"Tab %d", "Tab Nr. %d", "Tab Nr. 7"},
        {"Tab %d", "Registerkarte", "Tab 7"},         // a placeholder missing
        {"Tab %d", "Tab %@", "Tab 7"},                // a text where a number belongs
        {"Tab %d", "Tab %d %d", "Tab 7"},             // one too many
        {"Tab %d", "Nr. %ld", "Nr. 7"},               // a length is the same kind
        {"%1$@ of %2$d", "%2$d von %1$@", "7 von A"}, // positions reordered
        {"%1$@ of %2$d", "%1$d von %2$@", "A of 7"},  // kinds swapped between positions
        {"%1$@ of %2$d", "%@ von %d", "A von 7"},     // the same arguments in order
        {"%1$@ of %2$d", "%2$@ von %1$d", "A of 7"},  // the same kinds, moved to other arguments
        {"100%% sure", "100%% sicher %q", "100% sure"},
    };
    for (const auto &c : cases) {
        // Several cases share a key, so the table is set anew for each one and the translation of
        // the case before is replaced.
        bundle->texts.setTable("de", "Localizable", {{c.key, c.translation}});
        QuilletText::setBundle(bundle);
        // Keys that begin with "%1" take a text and a number, the others one number. "100%% sure"
        // has no placeholder and leaves its 7 unused.
        const bool twoArguments = std::string_view(c.key).starts_with("%1");
        const std::string shown =
            twoArguments ? formatText(c.key, {"A", 7}) : formatText(c.key, {7});
        EXPECT_EQ(shown, c.shown) << c.translation;
    }
    QuilletText::setBundle(nullptr);
}

TEST(StringTables, LanguageOfALanguageFolderWhateverTheUserPrefers) {
    SimulatedAppBundle bundle(400, 0);
    bundle.setPreferredLocalizations({"de", "en"});
    EXPECT_EQ(StringTables::language(bundle), "de");
    // Once the bundle is itself a language folder, the folder's name decides, although "de" is
    // still the first preference.
    bundle.setBundlePath("/Applications/Moorlane.app/Contents/Resources/fr.lproj");
    EXPECT_EQ(StringTables::language(bundle), "fr");
    // A closing slash must not hide the folder's name, and a region such as "BR" stays part of the
    // language.
    bundle.setBundlePath("/Applications/Moorlane.app/Contents/Resources/pt-BR.lproj/");
    EXPECT_EQ(StringTables::language(bundle), "pt-BR");
    SimulatedAppBundle english(400, 0);
    // A bundle with neither a language folder nor preferences set by the test reads as English.
    EXPECT_EQ(StringTables::language(english), "en");
}

TEST(StringTables, DecimalUsesTheLanguagesSeparators) {
    struct Case {
        double value;
        // `least` and `most` bound the digits after the separator: 2 with at least one becomes
        // "2.0", and 1.256 with at most two is rounded to "1.26".
        int least;
        int most;
        const char *language;
        const char *text;
    };
    // Beyond the separators, the rows hold some edge cases. -0.04 rounds to zero and loses its
    // sign, the unknown language "xx" still yields a number, and with `least` 3 above `most` 1 the
    // upper bound wins, so 2 is written "2.0" and not "2.000".
    const Case cases[] = {
        {0.5, 1, 2, "de", "0,5"},
        {0.5, 1, 2, "en", "0.5"},
        {2, 1, 2, "en", "2.0"},
        {2, 1, 2, "de-CH", "2,0"},
        {1.256, 1, 2, "en", "1.26"},
        {1.2, 1, 1, "fr", "1,2"},
        {12345.5, 1, 1, "en", "12,345.5"},
        {12345.5, 1, 1, "de", "12.345,5"},
        {-0.04, 1, 1, "en", "0.0"},
        {-3.25, 0, 2, "en", "-3.25"},
        {7, 0, 2, "xx", "7"},
        {2, 3, 1, "en", "2.0"}, // a range upside down is held within its upper bound
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StringTables::decimal(c.value, c.least, c.most, c.language), c.text)
            << c.value << " " << c.language;
    }
}

TEST(StringTables, DecimalKeepsEveryDigitOfTheLargestDouble) {
    // The longest text a finite double can ask for here: 309 whole digits, 102 group commas, 17
    // decimals, a sign and a point, 430 characters in all. A fixed buffer sized for ordinary
    // numbers would cut it short.
    const std::string text =
        StringTables::decimal(-std::numeric_limits<double>::max(), 17, 17, "en");
    EXPECT_TRUE(text.starts_with("-179,769,313,486,231,570,")) << text;
    EXPECT_TRUE(text.ends_with(",858,368.00000000000000000")) << text;
    // Digits are counted without sign and separators, so a digit lost in the middle, which the two
    // ends above cannot show, still fails the test.
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }),
              309 + 17);
}

TEST(StringTables, FillTextTakesPlaceholdersInOrderOrByPosition) {
    struct Case {
        std::string text;
        std::string filled;
    };
    // Filling does not check kinds: "%lld" takes the text "Atlas" simply because it is the first
    // argument. Positions begin at 1, so "%0$@" is left as written, as is "%9$@" with two
    // arguments. In "%%@" the doubled sign becomes "%" and the "@" after it is plain text, not a
    // placeholder.
    const Case cases[] = {
        {"%@ of %d", "Atlas of 3"},
        {"%2$d: %1$@", "3: Atlas"},
        {"%lld items, 100%% sure", "Atlas items, 100% sure"},
        {"%@ %@ %@", "Atlas 3 %@"}, // no third argument: left as written
        {"%s and %x", "%s and %x"}, // never the C library's conversions
        {"%0$@ %9$@", "%0$@ %9$@"},
        {"trailing %", "trailing %"},
        {"%%@", "%@"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fillText(c.text, {"Atlas", 3}), c.filled) << c.text;
    }
    // An unsigned value above the signed 64-bit range is held at that range's largest number; a
    // plain conversion would show -1.
    EXPECT_EQ(fillText("%@", {std::size_t{18446744073709551615ULL}}), "9223372036854775807");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(StringTables, ABundleOfTableFilesInAFolder) {
    SimulatedApplication app;
    const Path bundle = app.temp.path() / "Moorlane.app";
    app.temp.write("Moorlane.app/Contents/Info.json", R"({"CFBundleExecutable": "moorlane"})");
    app.temp.write("Moorlane.app/Contents/Resources/de.lproj/Localizable.json",
                   R"({"Quit Moorlane": "Moorlane beenden"})");
    // "Quit Moorlane" is in both files, so the first lookup also shows that "Localizable" goes
    // before "Keyboard" when tables come from disk. "Next Dock" is in the later file alone and
    // proves that it is read at all.
    app.temp.write("Moorlane.app/Contents/Resources/de.lproj/Keyboard.json",
                   R"({"Quit Moorlane": "Anders", "Next Dock": "Nächstes Dock"})");
    // The user's "de_DE" has to lead to the folder "de.lproj", although the region is missing from
    // the folder's name and the separator is an underscore.
    const platform::LinuxAppBundle files(*app.record->files,
                                         {.bundle = bundle,
                                          .executable = bundle / "Contents/MacOS/moorlane",
                                          .pid = 1,
                                          .userLanguages = {"de_DE"}});
    EXPECT_EQ(StringTables::lookup("Quit Moorlane", files), "Moorlane beenden");
    EXPECT_EQ(StringTables::lookup("Next Dock", files), "Nächstes Dock");
    EXPECT_EQ(StringTables::lookup("Show All", files), "Show All");
    EXPECT_EQ(StringTables::language(files), "de");

    // Here the language folder itself is opened as the bundle. Its tables lie directly inside it,
    // and the user's French has no say in the language.
    const platform::LinuxAppBundle folder(*app.record->files,
                                          {.bundle = bundle / "Contents/Resources/de.lproj",
                                           .executable = bundle / "Contents/MacOS/moorlane",
                                           .userLanguages = {"fr"}});
    EXPECT_EQ(StringTables::language(folder), "de");
    EXPECT_EQ(StringTables::lookup("Next Dock", folder), "Nächstes Dock");
}

// The keys that are not English sentences read as words in the built bundle, whatever language
// the user asks for.
TEST(StringTables, TheBuiltBundleWordsItsKeysThatAreNoSentences) {
    SimulatedApplication app;
    // This test reads the app bundle found beside the built tests, so it depends on that bundle
    // having been built, not on files the test writes.
    const Path bundle(testing::builtBeside("Moorlane.app"));
    const platform::LinuxAppBundle built(*app.record->files,
                                         {.bundle = bundle,
                                          .executable = bundle / "Contents/MacOS/moorlane",
                                          .userLanguages = {"fr_FR"}});
    // These two keys differ from their expected texts, so they pass only if a table was really
    // read. "Show All" below reads the same whether it is found or falls back to its key.
    EXPECT_EQ(StringTables::lookup("WindowShortcutClear", built), "Clear Shortcut");
    EXPECT_EQ(StringTables::lookup("Window shortcut Space key", built), "Space");
    EXPECT_EQ(StringTables::lookup("Show All", built), "Show All");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
