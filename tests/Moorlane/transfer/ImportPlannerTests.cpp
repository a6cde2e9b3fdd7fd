// Opening files for import, previewing an import with the user's choices, and finding the
// applications a file names, over a simulated desktop whose bundles are folders of the test.
#include "Moorlane/transfer/ImportPlanner.h"

#include "core/transfer/SettingsImport.h"
#include "platform/Platform.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::edgeDock;
using testing::screen;
using Kind = ImportExportFailure::Kind;

// Builds settings exports in memory, opens them with ImportPlanner::session and compares the
// resulting session, previews, summaries and failure texts with expected values. The bytes come
// from SettingsExport::make, the facts describe the receiving desktop, and preview then works on
// the opened session with the choices made so far. The session also carries the answers of
// application lookups from one preview to the next, so several tests preview the same session
// twice. The last fixture leaves exports aside: it writes bundle folders below a temporary home
// and asks installedApp for them directly.
std::string infoPlist(const std::string &bundleID) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)" +
           bundleID + R"(</string>
<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";
}

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Changes the first occurrence only. If `from` is absent, the test is marked failed and the text
// comes back unchanged, so a change in the encoder's spacing or version number shows up here
// instead of letting a row test an unaltered document.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The home folder differs from the "/Users/a" the exports are made with, so files are opened as on
// another account. Tests that need application lookups set findApp on the result.
ImportPlanner::Facts factsOn(std::vector<ExportedDisplay> displays) {
    return {std::move(displays), "/Users/b", std::nullopt, false, {}};
}

// The session belongs to the shared pointer inside `opened`, so that variable must outlive the
// returned reference. If `opened` holds a failure, std::get throws, which is why callers unsure of
// the outcome assert it first.
const ImportSession &sessionOf(const ImportPlanner::Opened &opened) {
    return *std::get<std::shared_ptr<ImportSession>>(opened);
}

// Texts are looked up in the installed platform's bundle; a bare one has none.
class ImportPlannerTest : public ::testing::Test {
  protected:
    platform::Platform bare;
    // Declared after `bare` because it is built from it; members are destroyed in reverse order,
    // so the platform outlives its installation.
    platform::ScopedPlatform installed{bare};
};

TEST_F(ImportPlannerTest, DecodingFailuresBecomeTheirTexts) {
    const DockSettings current = testing::setupWithDocks();
    // A real export, kept as text, lets the version rows differ from a readable file by a single
    // number, so nothing else can cause their failure.
    const std::string exported =
        textOf(SettingsExport::make(current, {screen("DISPLAY-A", "Studio")}, "/Users/a",
                                    std::nullopt, {}, "1.0", "direct")
                   .encoded());
    // Size is judged before content: maxFileSize + 1 spaces give notARegularFile, although text
    // that is not JSON gives notAnExport. An empty object is no export either, while an object
    // with an empty "docks" list is recognised and fails for having no docks.
    const struct {
        std::string name;
        Bytes bytes;
        ImportExportFailure failure;
    } cases[] = {
        {"a newer format",
         bytesOf(replaced(exported, "\"formatVersion\": 2", "\"formatVersion\": 3")),
         ImportExportFailure::of(Kind::newerFormat)},
        {"a much newer format",
         bytesOf(replaced(exported, "\"formatVersion\": 2", "\"formatVersion\": 912")),
         ImportExportFailure::of(Kind::newerFormat)},
        {"settings of a later schema",
         bytesOf(replaced(exported, "\"schemaVersion\": 5", "\"schemaVersion\": 6")),
         ImportExportFailure::damaged("the settings use tabs schema 6 of a later version of "
                                      "Moorlane; nothing was taken over")},
        {"too large", Bytes(SettingsExport::maxFileSize + 1, static_cast<std::uint8_t>(' ')),
         ImportExportFailure::of(Kind::notARegularFile)},
        {"not JSON", bytesOf("{\"format\": "), ImportExportFailure::of(Kind::notAnExport)},
        {"another document", bytesOf("{}"), ImportExportFailure::of(Kind::notAnExport)},
        {"no docks", bytesOf(R"({"docks": []})"), ImportExportFailure::of(Kind::noDocks)},
    };
    for (const auto &c : cases) {
        const auto opened = ImportPlanner::session(c.bytes, "x.json", current, factsOn({}));
        // Stops the test before std::get would throw on a row that unexpectedly opened.
        ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(opened)) << c.name;
        EXPECT_EQ(std::get<ImportExportFailure>(opened), c.failure) << c.name;
    }
}

TEST_F(ImportPlannerTest, FailureTextsCarryTheirCleanedClippedPayload) {
    // The tab is removed rather than replaced, leaving "tabbroken" with 9 characters. With 400
    // more that makes 409, of which the first 300 are kept: the 9 and 291 of the x's.
    const ImportExportFailure damaged =
        ImportExportFailure::damaged("tab\tbroken" + std::string(400, 'x'));
    EXPECT_EQ(damaged.payload.size(), 300u);
    EXPECT_TRUE(damaged.payload.starts_with("tabbroken"));
    EXPECT_EQ(damaged.text(), "The file is damaged or was changed by hand, so nothing was "
                              "changed. (" +
                                  damaged.payload + ")");
    // Errors reported by the system are introduced with "macOS says:", whereas the damaged text
    // above puts its payload in the parentheses without an introduction.
    EXPECT_EQ(ImportExportFailure::unreadable("Permission denied").text(),
              "The file could not be read, so nothing was changed. (macOS says: Permission "
              "denied)");
    EXPECT_EQ(ImportExportFailure::exportFailed("No space left").text(),
              "The export could not be saved. Choose another folder and try again. (macOS says: "
              "No space left)");
    // A failure without a payload ends after its sentence, with no empty parentheses.
    EXPECT_EQ(ImportExportFailure::of(Kind::noDocks).text(),
              "This file contains no docks, so nothing was changed.");
    // A multi-byte character is never cut in half.
    const ImportExportFailure clipped =
        ImportExportFailure::unreadable(std::string(299, 'a') + "é");
    // In UTF-8 the last character takes two bytes, so the text has 301. A cut at 300 would keep
    // half of it; the whole character goes and 299 bytes remain.
    EXPECT_EQ(clipped.payload, std::string(299, 'a'));
}

TEST_F(ImportPlannerTest, ASessionOpensAnExportOrAPlainSettingsFile) {
    const DockSettings current = testing::setupWithDocks();
    const auto facts = factsOn({screen("DISPLAY-A", "Studio", 0, 1920, 1080, false, true)});
    const Bytes exported = SettingsExport::make(current, {screen("DISPLAY-A", "Studio")},
                                                "/Users/a", std::nullopt, {}, "1.0", "direct")
                               .encoded();
    // The name contains a zero-width space and a tab. Both are taken out, so the session's name is
    // plain "Setup.json".
    const auto opened = ImportPlanner::session(exported, "Setup\u200B\t.json", current, facts);
    const ImportSession &session = sessionOf(opened);
    EXPECT_EQ(session.fileName, "Setup.json");
    EXPECT_FALSE(session.exported.isBareSettingsFile);
    EXPECT_EQ(session.targets, facts.displays);
    EXPECT_EQ(session.before, ImportSummary(current));
    // Opening alone stores no lookup answers; the cache fills when a preview resolves
    // applications.
    EXPECT_TRUE(session.apps.empty());
    ASSERT_FALSE(session.proposals.empty());
    EXPECT_EQ(session.proposals[0].source.uuid, "DISPLAY-A");
    // The display named in the file is also attached here, so the proposal maps it to itself.
    EXPECT_EQ(session.proposals[0].resolution, DisplayResolution::display("DISPLAY-A"));

    // A plain settings file is read too, and each session is a session of its own.
    const auto bare =
        ImportPlanner::session(SettingsEncoding::encode(current), "settings.json", current, facts);
    // sessionOf would throw on a failure, so the outcome is asserted before it is used twice
    // below.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ImportSession>>(bare));
    EXPECT_TRUE(sessionOf(bare).exported.isBareSettingsFile);
    EXPECT_NE(sessionOf(bare).id, session.id);
}

TEST_F(ImportPlannerTest, SummaryCountsActiveDormantAndPresetContent) {
    DockSettings settings = testing::setupWithDocks();
    // Appended behind the existing tab and never made active, so its content counts as dormant.
    DockTab dormant{Uuid::random(), "Later", {}, {}, 0, {}};
    dormant.layout.items = {testing::itemOf(DockItemKind::folder, "/Users/a/Music"),
                            DockItem::group("Pair", {DockItem::app("/Applications/A.app"),
                                                     DockItem::app("/Applications/B.app")})};
    settings.sharedTabs.tabs.push_back(dormant);
    const ImportSummary summary(settings);
    EXPECT_EQ(summary.docks, 2);
    EXPECT_EQ(summary.activeTabs, 1);
    EXPECT_EQ(summary.visibleItems, 6); // five items and a member
    EXPECT_EQ(summary.dormantTabs, 1);
    // A group counts as itself plus its members. The dormant tab adds a folder, a group and two
    // members, which is 4, to the 6 visible ones: 10. Preset items are counted apart and are not
    // part of this sum.
    EXPECT_EQ(summary.items, 10);
    EXPECT_EQ(summary.presets, 1);
    EXPECT_EQ(summary.presetTabs, 1);
    EXPECT_EQ(summary.presetItems, 6);
}

TEST_F(ImportPlannerTest, PreviewCountsWaitingDocksAndNeverTakesAvoidSystemDock) {
    DockSettings fromFile;
    DockConfig away = edgeDock("DISPLAY-Z", DockEdge::left);
    // Disabled on purpose: a dock that is switched off still has to be counted as waiting when its
    // display is not attached.
    away.enabled = false;
    fromFile.docks = {edgeDock("DISPLAY-A", DockEdge::bottom), away,
                      edgeDock("DISPLAY-Z", DockEdge::top)};
    // The opposite of the current setting below, so that taking the file's value over would be
    // noticed.
    fromFile.avoidSystemDock = false;
    const Bytes bytes = SettingsExport::make(fromFile, {screen("DISPLAY-A", "Studio")}, "/Users/a",
                                             std::nullopt, {}, "1.0", "direct")
                            .encoded();
    DockSettings current;
    current.avoidSystemDock = true;
    current.docks = {edgeDock("DISPLAY-A", DockEdge::bottom)};
    const auto facts = factsOn({screen("DISPLAY-A", "Studio", 0, 1920, 1080, false, true)});
    auto opened = ImportPlanner::session(bytes, "x.json", current, facts);
    ImportSession &session = *std::get<std::shared_ptr<ImportSession>>(opened);

    // Default choices leave both DISPLAY-Z docks in the result although that display is not
    // attached: 3 docks after the import, 2 of them waiting.
    const ImportPreviewResult result = ImportPlanner::preview(session, {}, current, facts);
    EXPECT_EQ(result.waitingOnScreen, 2); // the disabled dock too
    EXPECT_EQ(result.after.docks, 3);
    EXPECT_EQ(ImportPlanner::preservedKeys(), (std::set<std::string>{"avoidSystemDock"}));
    const auto &changed = result.report.changedSwitches;
    // The two values differ, yet the switch must not be listed as changed, because the preview
    // does not apply it.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "avoidSystemDock"), 0);
    // The engine alone would take it over; the planner keeps it.
    const auto unkept = SettingsImport::apply(session.exported, current, {}, MissingAppPolicy::keep,
                                              UnlistedTargetPolicy::keepKnown, {},
                                              ImportPlanner::context(facts, nullptr));
    // The same session and the same current settings give false here, which shows that the value
    // is held back by the planner and not lost in the export. This call also builds its context
    // with a null session, so no lookup cache is involved.
    EXPECT_EQ(unkept.settings.avoidSystemDock, false);

    // Dropping the waiting display's docks leaves none waiting.
    ImportChoices choices;
    // Resolutions are keyed by the display's identifier in the file, so one entry settles both
    // docks of DISPLAY-Z. Of 3 docks only the one on DISPLAY-A remains.
    choices.resolutions["DISPLAY-Z"] = DisplayResolution::drop();
    const ImportPreviewResult dropped = ImportPlanner::preview(session, choices, current, facts);
    EXPECT_EQ(dropped.waitingOnScreen, 0);
    EXPECT_EQ(dropped.after.docks, 1);
}

TEST_F(ImportPlannerTest, ChoicesBecomeTheEnginesPolicies) {
    ImportChoices choices;
    // With nothing chosen, applications that are not installed stay in the docks; leaving them out
    // takes an explicit choice.
    EXPECT_EQ(ImportPlanner::missingAppPolicy(choices), MissingAppPolicy::keep);
    EXPECT_EQ(ImportPlanner::unlistedTargetPolicy(choices), UnlistedTargetPolicy::keepKnown);
    choices.leaveOutMissingApps = true;
    choices.takeOutsideItems = true;
    EXPECT_EQ(ImportPlanner::missingAppPolicy(choices), MissingAppPolicy::drop);
    EXPECT_EQ(ImportPlanner::unlistedTargetPolicy(choices), UnlistedTargetPolicy::keepAll);
}

TEST_F(ImportPlannerTest, LookUpsAreAskedOncePerSessionNotInstalledIncluded) {
    DockSettings fromFile;
    fromFile.docks = {edgeDock("DISPLAY-A", DockEdge::bottom)};
    // Each call makes a new item with the same path and identifier, so repeated entries are
    // separate items that share one lookup key.
    const auto mail = [] {
        return DockItem::app("/Applications/Mail.app", "com.example.mail", "Mail");
    };
    const auto gone = [] {
        return DockItem::app("/Applications/Gone.app", "com.example.gone", "Gone");
    };
    // With the second tab below, the file holds six items but only two distinct pairs of path and
    // identifier. The lookups have to be shared within a tab as well as across tabs.
    fromFile.sharedTabs.tabs[0].layout.items = {mail(), gone(), mail(), gone()};
    DockTab second{Uuid::random(), "More", {}, {}, 0, {}};
    second.layout.items = {mail(), gone()};
    fromFile.sharedTabs.tabs.push_back(second);
    const Bytes bytes =
        SettingsExport::make(fromFile, {}, "/Users/a", std::nullopt, {}, "", "").encoded();

    std::map<std::pair<std::string, std::string>, int> asked;
    auto facts = factsOn({screen("DISPLAY-A", "Studio", 0, 1920, 1080, false, true)});
    facts.findApp = [&](const std::optional<std::string> &path,
                        const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
        // Counts requests per pair, with an absent value recorded as empty text, so the exact
        // arguments can be compared later.
        ++asked[{path.value_or(""), bundleID.value_or("")}];
        if (bundleID == "com.example.mail") {
            return ResolvedApp{"/Applications/Mail.app", "com.example.mail", "Mail"};
        }
        return std::nullopt;
    };
    const DockSettings current;
    auto opened = ImportPlanner::session(bytes, "x.json", current, facts);
    // The streamed message is evaluated only when the assertion fails, and then the variant does
    // hold a failure for std::get to return.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ImportSession>>(opened))
        << std::get<ImportExportFailure>(opened).text();
    ImportSession &session = *std::get<std::shared_ptr<ImportSession>>(opened);
    // Discards requests made while opening, so the counts below concern the two previews alone.
    asked.clear();

    ImportChoices choices;
    const ImportPreviewResult first = ImportPlanner::preview(session, choices, current, facts);
    // Changing the policy between the previews must not start new lookups, since it alters what is
    // done with an answer and not the answer itself.
    choices.leaveOutMissingApps = true;
    const ImportPreviewResult second_ = ImportPlanner::preview(session, choices, current, facts);
    EXPECT_EQ(asked, (std::map<std::pair<std::string, std::string>, int>{
                         {{"/Applications/Mail.app", "com.example.mail"}, 1},
                         {{"/Applications/Gone.app", "com.example.gone"}, 1}}));
    EXPECT_EQ(session.apps.size(), 2u);
    // "Not installed" is stored as a key with an empty value. Without that entry the missing
    // application would be searched for again at each preview; at() would throw if the key were
    // absent.
    EXPECT_FALSE(session.apps.at({"/Applications/Gone.app", "com.example.gone"}).has_value());
    // Three items refer to the missing application, but the report names it once.
    ASSERT_EQ(first.report.missingApps.size(), 1u);
    EXPECT_EQ(first.report.missingApps[0].name, "Gone");
    EXPECT_TRUE(second_.report.missingAppsDropped);
    EXPECT_LT(second_.after.items, first.after.items);
}

TEST_F(ImportPlannerTest, KeysThatWouldJoinAlikeStayApart) {
    // Joined with U+001F, ("/A.app␟com.b", "x") and ("/A.app", "com.b␟x") would read alike, and
    // the second entry would borrow the first one's answer.
    int calls = 0;
    auto facts = factsOn({});
    facts.findApp = [&](const std::optional<std::string> &path,
                        const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
        ++calls;
        // The answer spells out the arguments it was made from, so an answer taken from the wrong
        // cache entry is recognised by its path.
        return ResolvedApp{path.value_or("") + "|" + bundleID.value_or(""), bundleID, "x"};
    };
    // An empty session is enough here, as it serves only as the cache. The context works on it
    // through the pointer, so it has to outlive the context.
    ImportSession session;
    const ImportContext context = ImportPlanner::context(facts, &session);
    const std::string unit(1, '\x1f');
    const auto first = context.resolveApp("/A.app" + unit + "com.b", std::string("x"));
    const auto second = context.resolveApp(std::string("/A.app"), "com.b" + unit + "x");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->path, "/A.app|com.b" + unit + "x");
    EXPECT_NE(first->path, second->path);
    EXPECT_EQ(calls, 2);
    // Asked again, both come from the cache; none counts as empty text.
    EXPECT_EQ(context.resolveApp(std::string("/A.app"), "com.b" + unit + "x"), second);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(context.resolveApp(std::string("/B.app"), std::nullopt),
              context.resolveApp(std::string("/B.app"), std::string()));
    // The two requests for "/B.app" cost one call, from 2 to 3: an absent identifier and an empty
    // one share a cache key.
    EXPECT_EQ(calls, 3);
}

class InstalledAppTest : public ::testing::Test {
  protected:
    // Two bundles and one plain folder go into the Applications folder of the simulated home. Each
    // Info.plist gives an identifier but no name, so the expected names "Atlas" and "Beacon" match
    // the bundle folders without their extension.
    void SetUp() override {
        app.temp.write("home/Applications/Atlas.app/Contents/Info.plist",
                       infoPlist("org.example.atlas"));
        app.temp.write("home/Applications/Beacon.app/Contents/Info.plist",
                       infoPlist("org.example.beacon"));
        app.temp.folder("home/Applications/Utilities");
    }
    // Passed to installedApp as the user's home, which makes the Applications folder below it one
    // of the places searched.
    std::string home() const { return (app.temp.path() / "home").native(); }
    std::string at(const std::string &relative) const { return home() + "/" + relative; }

    SimulatedApplication app;
};

TEST_F(InstalledAppTest, FindsByPathThenIdentifierThenPathAgain) {
    const std::string atlas = at("Applications/Atlas.app");
    const std::string beacon = at("Applications/Beacon.app");
    using Id = std::optional<std::string>;
    // With "org.example.old" the bundle at the path does not match and no other bundle does, so
    // the path is accepted after all, with the identifier found there. With "org.example.beacon"
    // the search by identifier succeeds first and Beacon is returned, although the path names
    // Atlas.
    const struct {
        std::string name;
        std::optional<std::string> path;
        Id bundleID;
        // Empty means not found. Inside the application folders an absent bundle gives that
        // result; outside them the path is judged by its name alone, with the extension compared
        // regardless of case, the path normalised ("/opt/../opt" becomes "/opt") and the requested
        // identifier passed through.
        std::optional<ResolvedApp> answer;
    } cases[] = {
        {"its path, no identifier asked",
         atlas,
         {},
         ResolvedApp{atlas, "org.example.atlas", "Atlas"}},
        {"its path and identifier", atlas, "org.example.atlas",
         ResolvedApp{atlas, "org.example.atlas", "Atlas"}},
        {"an empty identifier counts as none", atlas, "",
         ResolvedApp{atlas, "org.example.atlas", "Atlas"}},
        {"a changed identifier, found at its path with the new one", atlas, "org.example.old",
         ResolvedApp{atlas, "org.example.atlas", "Atlas"}},
        {"the identifier of another installed app wins over the path", atlas, "org.example.beacon",
         ResolvedApp{beacon, "org.example.beacon", "Beacon"}},
        {"moved: found by identifier", at("Applications/Old/Atlas.app"), "org.example.atlas",
         ResolvedApp{atlas, "org.example.atlas", "Atlas"}},
        {"no path, by identifier", std::nullopt, "org.example.beacon",
         ResolvedApp{beacon, "org.example.beacon", "Beacon"}},
        {"nothing to go by", std::nullopt, std::nullopt, std::nullopt},
        {"an unknown identifier without a path", std::nullopt, "org.example.none", std::nullopt},
        {"a relative path", std::string("Applications/Atlas.app"), std::nullopt, std::nullopt},
        {"a folder in the application folders", at("Applications/Utilities"), std::nullopt,
         std::nullopt},
        {"missing in the application folders", at("Applications/Gone.app"), "org.example.gone",
         std::nullopt},
        {"outside the folders, by its name", std::string("/Volumes/Tools/Forge.APP"), "org.x.forge",
         ResolvedApp{"/Volumes/Tools/Forge.APP", "org.x.forge", "Forge"}},
        {"outside, no identifier", std::string("/opt/../opt/Kiln.app"), "",
         ResolvedApp{"/opt/Kiln.app", std::nullopt, "Kiln"}},
        {"outside, not an app", std::string("/Volumes/Tools/Forge.txt"), "org.x.forge",
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ImportPlanner::installedApp(c.path, c.bundleID, home()), c.answer) << c.name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
