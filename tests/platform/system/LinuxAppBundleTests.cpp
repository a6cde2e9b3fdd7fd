/*
 * Builds small app bundles in a temporary folder and checks what LinuxAppBundle reads from them:
 * paths, Info.json members, text tables and the languages chosen. The fixture writes a bundle
 * shipping German, Brazilian Portuguese and English, and its helper makes a new LinuxAppBundle
 * over it for the languages a test names. Some tests rewrite files of that layout or add folders
 * beside it before building the bundle they look at. The last test needs no files: it turns a map
 * of environment variables into the list of languages asked for.
 */
#include "platform/files/Files.h"
#include "platform/linux/LinuxAppBundle.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/system/BundleInfo.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// GoogleTest builds a new fixture for each test, so a file rewritten in one test does not reach
// the next. The members are declared below the constructor but are initialised before its body
// runs, so the folder is ready to write to.
class LinuxAppBundleTest : public ::testing::Test {
  protected:
    LinuxAppBundleTest() {
        folder.write("Moorlane.app/Contents/MacOS/moorlane", "x", 0755);
        folder.write(
            "Moorlane.app/Contents/Info.json",
            R"({"CFBundleExecutable": "moorlane", "CFBundleShortVersionString": "1.2.3"})");
        // Three kinds of member for the lookups: ordinary text, text that is empty, and a number
        // where text is expected.
        folder.write("Moorlane.app/Contents/Resources/de.lproj/Localizable.json",
                     R"({"Quit": "Beenden", "Empty": "", "Number": 5})");
        folder.write("Moorlane.app/Contents/Resources/pt_BR.lproj/Localizable.json",
                     R"({"Quit": "Sair"})");
        // An array, not an object: valid JSON in which no key can be found. It also makes English
        // a shipped language.
        folder.write("Moorlane.app/Contents/Resources/en.lproj/Pin.json", "[]");
        folder.write("Moorlane.app/Contents/Resources/Legal/en/privacy.html", "<p/>");
    }
    // Each call makes a new object, which has read no table yet. A test that changes a file must
    // therefore call this again to see the change.
    LinuxAppBundle bundle(std::vector<std::string> languages) {
        return LinuxAppBundle(files, {.executable = executable(),
                                      .pid = 42,
                                      .launchDate = 1.5,
                                      .userLanguages = std::move(languages)});
    }
    Path executable() const { return folder / "Moorlane.app/Contents/MacOS/moorlane"; }

    TemporaryFolder folder;
    LinuxFiles files;
};

TEST_F(LinuxAppBundleTest, TheAssembledLayoutIsReadFromTheExecutablesBundle) {
    const LinuxAppBundle app = bundle({"de_DE"});
    EXPECT_EQ(app.bundlePath(), folder / "Moorlane.app");
    EXPECT_EQ(app.executablePath(), executable());
    EXPECT_EQ(app.resourcesPath(), folder / "Moorlane.app/Contents/Resources");
    EXPECT_EQ(app.info("CFBundleShortVersionString"), nlohmann::json("1.2.3"));
    EXPECT_FALSE(app.info("MoorlaneChannel"));
    EXPECT_EQ(app.pid(), 42);
    EXPECT_EQ(app.launchDate(), 1.5);
    EXPECT_EQ(BundleInfo::declaredExecutable(files, app.bundlePath()), "moorlane");

    // The user asks for de_DE and only de.lproj is shipped, so the region is dropped and the
    // shipped name is returned.
    EXPECT_EQ(app.preferredLocalizations(), std::vector<std::string>{"de"});
    // The second argument comes back when nothing is found. No table here holds "\x01", so getting
    // it back can only mean a failed lookup.
    EXPECT_EQ(app.localizedString("Quit", "\x01", "Localizable"), "Beenden");
    // Empty text is a translation that was found, so it must not be replaced by the fallback.
    EXPECT_EQ(app.localizedString("Empty", "\x01", "Localizable"), "");
    // A member that is no text, a key no table has, a table that is missing.
    EXPECT_EQ(app.localizedString("Number", "\x01", "Localizable"), "\x01");
    EXPECT_EQ(app.localizedString("Missing", "\x01", "Localizable"), "\x01");
    EXPECT_EQ(app.localizedString("Quit", "\x01", "Windows"), "\x01");

    // Read once: a table changed later is not read again.
    folder.write("Moorlane.app/Contents/Resources/de.lproj/Localizable.json", R"({"Quit": "X"})");
    EXPECT_EQ(app.localizedString("Quit", "\x01", "Localizable"), "Beenden");
}

TEST_F(LinuxAppBundleTest, TheUsersLanguagesAreMatchedAgainstTheShippedOnes) {
    struct Case {
        std::vector<std::string> asked;
        std::vector<std::string> preferred;
    };
    // The answer uses the shipped spelling and keeps the order asked: de_AT finds de by language,
    // then pt_BR matches exactly, giving de, pt_BR. A language that is not shipped is skipped
    // without English taking its place, as fr, de gives just de.
    const Case cases[] = {
        {{"de"}, {"de"}},
        {{"de_AT", "pt_BR"}, {"de", "pt_BR"}},
        {{"pt-BR"}, {"pt_BR"}},
        // Another region of the same language.
        {{"pt_PT"}, {"pt_BR"}},
        {{"fr", "de"}, {"de"}},
        // Nothing asked for is shipped: English when shipped.
        {{"fr"}, {"en"}},
        {{}, {"en"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bundle(c.asked).preferredLocalizations(), c.preferred)
            << ::testing::PrintToString(c.asked);
    }
    // A table that is not an object knows no key.
    EXPECT_EQ(bundle({"en"}).localizedString("Pin", "\x01", "Pin"), "\x01");
}

TEST_F(LinuxAppBundleTest, ABundleWithoutTablesOrInformation) {
    // The executable outside any bundle: its own folder, nothing shipped.
    folder.write("bin/moorlane", "x", 0755);
    const LinuxAppBundle tool(files,
                              {.executable = folder / "bin/moorlane", .userLanguages = {"de"}});
    EXPECT_EQ(tool.bundlePath(), folder / "bin");
    // German is asked for but no language folder exists, so the list stays empty. Not even English
    // is added, since it is not shipped either.
    EXPECT_TRUE(tool.preferredLocalizations().empty());
    EXPECT_FALSE(tool.info("CFBundleExecutable"));
    EXPECT_EQ(tool.localizedString("Quit", "Quit", "Localizable"), "Quit");

    // Information that is not an object is none.
    folder.write("Moorlane.app/Contents/Info.json", "[1]");
    EXPECT_FALSE(bundle({}).info("CFBundleExecutable"));
    EXPECT_FALSE(BundleInfo::declaredExecutable(files, folder / "Moorlane.app"));
}

TEST_F(LinuxAppBundleTest, ALanguageFolderIsABundleOfItsOwnTables) {
    folder.write("texts/fr.lproj/Pin.json", R"({"Pin": "Épingler"})");
    // The folder is named directly instead of being found from an executable.
    const LinuxAppBundle texts(files,
                               {.bundle = folder / "texts/fr.lproj", .userLanguages = {"de"}});
    // The language comes from the folder's own name, fr.lproj, although the user asks for German.
    EXPECT_EQ(texts.preferredLocalizations(), std::vector<std::string>{"fr"});
    EXPECT_EQ(texts.resourcesPath(), folder / "texts/fr.lproj");
    EXPECT_EQ(texts.localizedString("Pin", "\x01", "Pin"), "Épingler");
}

TEST(LinuxAppBundleLanguages, TheEnvironmentNamesTheUsersLanguages) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::vector<std::string> languages;
    };
    // LC_ALL goes before LC_MESSAGES, which goes before LANG, and an empty value counts as unset.
    // The codeset and modifier are cut off, so de_DE.UTF-8 gives de_DE and fr_FR@euro gives fr_FR.
    // LANGUAGE is a list put before the locale: sv:pt_BR::de with LANG de_DE.UTF-8 gives sv,
    // pt_BR, de, de_DE, the empty item skipped.
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR@euro"}}, {"fr_FR"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, {"it_IT"}},
        {{{"LANGUAGE", "sv:pt_BR::de"}, {"LANG", "de_DE.UTF-8"}}, {"sv", "pt_BR", "de", "de_DE"}},
        // The "C" locale asks for no language, and LANGUAGE is ignored under it.
        {{{"LANGUAGE", "sv"}, {"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANGUAGE", "sv"}}, {"sv"}},
        {{{"LC_ALL", ""}, {"LANG", "nl_NL"}}, {"nl_NL"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LinuxAppBundle::userLanguages(c.env), c.languages)
            << ::testing::PrintToString(c.env);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
