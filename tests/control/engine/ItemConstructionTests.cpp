/*
 * Checks how words, paths and lists of words turn into dock items, and which error, with code,
 * message, hint and details, comes back when they do not. The tests run against a fake machine
 * held in memory, which plays the part of the file system, the application lookup and the sandbox.
 * Single targets go through makeItem; whole lists go through items and groupMembers, which also
 * receive the present items so that these can be kept instead of made anew. The remaining tests
 * cover size limits, stack fields and risk warnings. Many expectations compare whole texts, so a
 * changed word in a message or hint has to be changed here too.
 */
#include "control/engine/ItemConstruction.h"

#include "control/engine/ReferenceResolver.h"

#include "control/foundation/OperationTable.h"
#include "tests/control/engine/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::controlErrorOf;

// GoogleTest builds this fixture anew for each test, so a test may change the machine, for example
// put it in a sandbox, without touching the others. Within one test such a change lasts, which is
// why sandbox checks come after those that need the open machine.
struct ItemConstructionTest : ::testing::Test {
    // Declared first because the members below are initialised from it in order of declaration;
    // moved further down, they would dereference a pointer that is not set yet.
    std::shared_ptr<FakeControlEnvironment> machine = testing::itemMachine();
    ItemConstruction make{*machine, CallStyle::tool};
    // Works on the same machine as the other one, so both see the same applications and files; the
    // difference lies in how hints name the operations and options.
    ItemConstruction makeOnCommandLine{*machine, CallStyle::commandLine};
    DockSettings settings;
    // Built from the settings and the machine, so it has to stay below both. The calls of items
    // take it as their last argument.
    ReferenceResolver resolver{settings, DisplayDirectory(*machine, settings, CallStyle::tool),
                               machine->home};
};

// No kind is passed, so it has to be detected from the target alone: a name or bundle id leads to
// an app, a path to whatever the machine says lies there.
TEST_F(ItemConstructionTest, TargetsBecomeAppsFoldersAndFiles) {
    struct Case {
        const char *target;
        DockItemKind kind;
        std::optional<std::string> path;
        std::optional<std::string> bundleID;
        std::optional<std::string> name;
    };
    // The rows also fix the clean-up of input. Blanks and line ends around a word are dropped, and
    // a bundle id matches in other capitals but is stored in the application's own spelling. A
    // path is expanded and tidied before use: in "/home/tester/./Projects/../Downloads/" the "."
    // goes, "Projects/.." cancels out and the last slash falls away, leaving
    // "/home/tester/Downloads".
    const Case cases[] = {
        {"Safari", DockItemKind::app, "/Applications/Safari.app", "com.apple.Safari", "Safari"},
        {" com.apple.safari\n", DockItemKind::app, "/Applications/Safari.app", "com.apple.Safari",
         "Safari"},
        {"/Applications/Mail.app", DockItemKind::app, "/Applications/Mail.app", "com.apple.mail",
         "Mail"},
        // An application the lookup does not know keeps what the path tells.
        {"/opt/Odd.app", DockItemKind::app, "/opt/Odd.app", "org.example.odd", "Odd"},
        {"~", DockItemKind::folder, "/home/tester", std::nullopt, "tester"},
        {"~/Downloads", DockItemKind::folder, "/home/tester/Downloads", std::nullopt, "Downloads"},
        {"/home/tester/./Projects/../Downloads/", DockItemKind::folder, "/home/tester/Downloads",
         std::nullopt, "Downloads"},
        {"~/build.sh", DockItemKind::file, "/home/tester/build.sh", std::nullopt, "build.sh"},
    };
    for (const Case &c : cases) {
        // The last argument is no part of the item; it is the parameter name that an error would
        // carry in its details.
        const DockItem item = make.makeItem(c.target, std::nullopt, "target");
        EXPECT_EQ(item.kind, c.kind) << c.target;
        EXPECT_EQ(item.path, c.path) << c.target;
        EXPECT_EQ(item.bundleID, c.bundleID) << c.target;
        EXPECT_EQ(item.name, c.name) << c.target;
    }
    // Two calls with the same target give two ids. An existing tile is therefore only kept where
    // its list is handed in, as items and groupMembers do.
    EXPECT_NE(make.makeItem("Safari", {}, "target").id, make.makeItem("Safari", {}, "target").id);
}

TEST_F(ItemConstructionTest, NamesAreCleanedAndClipped) {
    // The name has 308 bytes: "Odd", a tab, "name" and 300 times "n". Without the tab 307 are
    // left, and these are cut to 200.
    machine->items["/home/tester/Odd"] = {
        DockItemKind::folder, "Odd\tname" + std::string(300, 'n'), {}};
    // The name consists of a zero-width space only. Nothing visible is left after cleaning, so the
    // item gets no name at all rather than an empty one.
    machine->items["/home/tester/Blank"] = {DockItemKind::folder, "\u200B", {}};
    const DockItem odd = make.makeItem("~/Odd", {}, "target");
    ASSERT_TRUE(odd.name);
    EXPECT_EQ(odd.name->size(), 200u);
    EXPECT_TRUE(odd.name->starts_with("Oddname"));
    EXPECT_EQ(make.makeItem("~/Blank", {}, "target").name, std::nullopt);
}

// Each row fixes the whole error. A kind that contradicts what was found is blamed on "kind",
// while every other row blames the parameter name handed in, here "items[2]".
TEST_F(ItemConstructionTest, TargetErrorsCarryMessageHintAndParameter) {
    struct Case {
        std::string target;
        // Left empty where the kind is to be detected.
        std::optional<DockItemKind> kind;
        ControlErrorCode code;
        std::string message;
        std::string hint;
        std::string parameter;
    };
    const std::string pathHint =
        "Pass a normal absolute path such as \"/Applications/Safari.app\".";
    const std::string nothingHint = "Check the path. Apps can also be given by name or bundle id, "
                                    "e.g. \"Safari\" or \"com.apple.Safari\".";
    // One message serves both faults. The row with a slash and 4096 letters is 4097 bytes long,
    // one more than allowed.
    const std::string badPath =
        "The path is longer than 4096 bytes or contains control characters.";
    // Messages quote the path as it was typed: "~/missing" is not shown as "/home/tester/missing".
    // The row with 201 letters lies one above the limit for names; the test after this one takes
    // exactly 200.
    const Case cases[] = {
        {"  ",
         {},
         ControlErrorCode::invalidArgument,
         "The target is empty.",
         "Give an app name (\"Safari\"), a bundle id (\"com.apple.Safari\") or a path.",
         "items[2]"},
        {"/tmp/a\nb", {}, ControlErrorCode::invalidArgument, badPath, pathHint, "items[2]"},
        {"~/a\x7f", {}, ControlErrorCode::invalidArgument, badPath, pathHint, "items[2]"},
        {"/" + std::string(4096, 'a'),
         {},
         ControlErrorCode::invalidArgument,
         badPath,
         pathHint,
         "items[2]"},
        {"/nowhere",
         {},
         ControlErrorCode::pathNotFound,
         "Nothing exists at /nowhere.",
         nothingHint,
         "items[2]"},
        {"~/missing",
         {},
         ControlErrorCode::pathNotFound,
         "Nothing exists at ~/missing.",
         nothingHint,
         "items[2]"},
        // Another user's home folder is not looked up.
        {"~guest/x",
         {},
         ControlErrorCode::pathNotFound,
         "Nothing exists at ~guest/x.",
         nothingHint,
         "items[2]"},
        {"Safari", DockItemKind::folder, ControlErrorCode::invalidArgument,
         "A folder needs a path, not \"Safari\".",
         "Pass the full path as target, e.g. \"~/Downloads\".", "items[2]"},
        {std::string(201, 'x'),
         {},
         ControlErrorCode::invalidArgument,
         "The target is 201 bytes long; an app name or bundle id has at most 200.",
         "Give an app name (\"Safari\"), a bundle id (\"com.apple.Safari\") or a path starting "
         "with / or ~.",
         "items[2]"},
        {"~/Downloads", DockItemKind::file, ControlErrorCode::invalidArgument,
         "\"~/Downloads\" is a folder, not a file.",
         "Leave kind out; it is detected from the target.", "kind"},
        {"Safari", DockItemKind::file, ControlErrorCode::invalidArgument,
         "A file needs a path, not \"Safari\".",
         "Pass the full path as target, e.g. \"~/Downloads\".", "items[2]"},
        {"/Applications/Mail.app", DockItemKind::folder, ControlErrorCode::invalidArgument,
         "\"/Applications/Mail.app\" is an app, not a folder.",
         "Leave kind out; it is detected from the target.", "kind"},
    };
    for (const Case &c : cases) {
        const ControlError error =
            controlErrorOf([&] { make.makeItem(c.target, c.kind, "items[2]"); });
        EXPECT_EQ(error.code, c.code) << c.target;
        EXPECT_EQ(error.message, c.message) << c.target;
        EXPECT_EQ(error.hint, c.hint) << c.target;
        // Compares the whole object, so an additional key in the details would fail as well.
        EXPECT_EQ(error.details, (JSONObject{{"parameter", c.parameter}})) << c.target;
    }
    // Neither the other user's home nor a path with control characters reached the machine.
    machine->asked.clear();
    // The log was emptied just before because the rows above have already asked the machine about
    // paths. Only these two calls count, and both have to fail before the machine is asked for
    // item information.
    controlErrorOf([&] { make.makeItem("~guest/x", {}, "target"); });
    controlErrorOf([&] { make.makeItem("/tmp/a\nb", {}, "target"); });
    EXPECT_EQ(machine->count("itemInfo"), 0);
}

// The other side of the 201-byte row above: 200 bytes pass the length check and reach the lookup,
// so the code is appNotFound and not invalidArgument.
TEST_F(ItemConstructionTest, AppNamesUpTo200BytesAreLookedUp) {
    const ControlError error =
        controlErrorOf([&] { make.makeItem(std::string(200, 'x'), {}, "target"); });
    // A long name is not repeated in full. The message shows its first 80 characters, an ellipsis
    // and the full length.
    EXPECT_EQ(error.code, ControlErrorCode::appNotFound);
    EXPECT_EQ(error.message,
              "No application matches \"" + std::string(80, 'x') + "… (200 characters)\".");
}

// The hint is a chain of sentences, each present only when it applies: near matches, a folder of
// that name in the home, the general advice, the advice on paths, and the words for Trash and
// separator in the manner of the call.
TEST_F(ItemConstructionTest, AppNotFoundHintIsPutTogetherByMachineAndCallStyle) {
    // The fake machine offers these two names for exactly this word. They appear in the hint for
    // reading and again as "candidates" in the details, where a program can take them without
    // parsing the text.
    machine->suggestions["Safar"] = {"Safari", "Stocks"};
    const ControlError suggested = controlErrorOf([&] { make.makeItem("Safar", {}, "target"); });
    EXPECT_EQ(suggested.hint,
              "Did you mean: Safari, Stocks? Use the exact app name, the bundle id (e.g. "
              "\"com.apple.Safari\") or the full path to the .app. For a folder or file pass its "
              "path, e.g. \"~/Downloads\". For the Trash or a separator pass kind \"trash\" / "
              "\"separator\" and no target.");
    EXPECT_EQ(suggested.details,
              (JSONObject{{"parameter", "target"},
                          {"candidates", JSONValue::strings({"Safari", "Stocks"})}}));

    // "Projects" is no application but a folder in the home, so the hint offers its path. The
    // command line wording names flags where the tool wording names kinds.
    const ControlError folder =
        controlErrorOf([&] { makeOnCommandLine.makeItem("Projects", {}, "target"); });
    EXPECT_EQ(folder.hint,
              "There is a folder \"~/Projects\": pass that path as target to add the folder. Use "
              "the exact app name, the bundle id (e.g. \"com.apple.Safari\") or the full path to "
              "the .app. For a folder or file pass its path, e.g. \"~/Downloads\". For the Trash "
              "or a separator pass --trash / --separator instead of a name.");
    // Without near matches the "candidates" key is left out, not given as an empty list.
    EXPECT_EQ(folder.details, (JSONObject{{"parameter", "target"}}));

    // A name with "/" is no folder of the home; a file is no folder either.
    EXPECT_TRUE(controlErrorOf([&] {
                    make.makeItem("x/Projects", {}, "target");
                }).hint.starts_with("Use the exact app name"));
    EXPECT_TRUE(controlErrorOf([&] {
                    make.makeItem("notes.txt", {}, "target");
                }).hint.starts_with("Use the exact app name"));

    // Has to come last, as the machine stays sandboxed from here on. The word is the same as
    // above, but the hint no longer offers the folder or any path to a folder or file, since those
    // would be refused.
    testing::sandbox(*machine);
    const ControlError sandboxed = controlErrorOf([&] { make.makeItem("Projects", {}, "target"); });
    EXPECT_EQ(sandboxed.hint,
              "Use the exact app name, the bundle id (e.g. \"com.apple.Safari\") or the full path "
              "to the .app. For the Trash or a separator pass kind \"trash\" / \"separator\" and "
              "no target.");
}

// Links are made in the settings window: a web address is refused as no application, and the
// refusal says why it cannot be added here; a name with a colon is no link.
TEST_F(ItemConstructionTest, ALinkIsRefusedWithWhereLinksAreMade) {
    // Ends with a blank because the usual advice follows directly after it in the same hint.
    const std::string sentence = "A link cannot be added by this command: links are made in "
                                 "Moorlane's settings window. ";
    const struct {
        std::string target;
        bool link;
    } cases[] = {
        {"https://example.org", true},
        {"http://example.org/a?b", true},
        {"mailto:someone@example.org", true},
        {"ftp://files.example.org", true},
        {"Safari: Beta", false},
        {"mailto:", false},
        {"1password://x", false},
        {"Nothing Here", false},
    };
    for (const auto &c : cases) {
        const ControlError error = controlErrorOf([&] { make.makeItem(c.target, {}, "target"); });
        EXPECT_EQ(error.code, ControlErrorCode::appNotFound) << c.target;
        EXPECT_EQ(error.message, "No application matches \"" + c.target + "\".");
        // Compares two truth values, so the sentence must be there for a link and must be missing
        // for everything else.
        EXPECT_EQ(error.hint.starts_with(sentence), c.link) << c.target << ": " << error.hint;
        // The link sentence is put in front of the general advice and does not replace it.
        EXPECT_NE(error.hint.find("Use the exact app name"), std::string::npos) << c.target;
    }
}

// In the sandbox the kind of the target decides: a folder is refused, while an app given by its
// path is still accepted.
TEST_F(ItemConstructionTest, SandboxRefusesFoldersAndFilesByPathButNotApps) {
    testing::sandbox(*machine);
    const ControlError refused =
        controlErrorOf([&] { make.makeItem("~/Documents", {}, "target"); });
    EXPECT_EQ(refused.code, ControlErrorCode::unavailable);
    EXPECT_EQ(refused.message, "Folders and files cannot be added by path: the app sandbox only "
                               "grants access to what the user hands over.");
    EXPECT_EQ(refused.hint,
              "Ask the user to drag the folder or file onto a dock. Apps can be added by name.");
    // A path with nothing behind it is still reported as pathNotFound. The sandbox refusal is for
    // what exists, so a typing error is not mistaken for a missing permission.
    EXPECT_EQ(controlErrorOf([&] { make.makeItem("~/Gone", {}, "target"); }).code,
              ControlErrorCode::pathNotFound);
    EXPECT_EQ(make.makeItem("/Applications/Safari.app", {}, "target").bundleID, "com.apple.Safari");
}

// The result follows the order of the words, and each word first looks for a matching item in the
// current list before a new one is made.
TEST_F(ItemConstructionTest, ItemWordsGiveBackTheListsOwnItemsInTheNewOrder) {
    // Safari under the name "Web". The word "com.apple.safari" has to find this tile through its
    // bundle id and bring the name back; a newly made item would be called "Safari".
    const DockItem finder = DockItem::app("/Applications/Safari.app", "com.apple.Safari", "Web");
    const DockItem downloads = make.makeItem("~/Downloads", {}, "target");
    const DockItem small = DockItem::spacer(SpacerSize::small);
    const DockItem separator = DockItem::separator();
    const DockItem trash = DockItem::trash();
    const DockLayout current({finder, small, downloads, separator, trash});

    // All five words match something in the list, so nothing new should arise. "papierkorb" is the
    // German word for the Trash, and a plain "spacer" asks for a small one.
    const std::vector<DockItem> items =
        make.items({"papierkorb", "~/Downloads", "separator", "spacer", "com.apple.safari"},
                   current, resolver);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], trash);
    EXPECT_EQ(items[1], downloads);
    EXPECT_EQ(items[2], separator);
    EXPECT_EQ(items[3], small);
    EXPECT_EQ(items[4], finder);

    // The pool gives each separator and spacer once; a large spacer is no small one.
    const std::vector<DockItem> spacers =
        make.items({"spacer", "spacer", "spacer:large"}, current, resolver);
    // The list holds one small spacer. The first word takes it, so the second gets a new one with
    // its own id; the third asks for a large one and could not have used it anyway.
    EXPECT_EQ(spacers[0], small);
    EXPECT_NE(spacers[1].id, small.id);
    EXPECT_EQ(spacers[1].effectiveSpacerSize(), SpacerSize::small);
    EXPECT_EQ(spacers[2].effectiveSpacerSize(), SpacerSize::large);
    // The list has a single separator, so one of the two is new. Unlike apps, separators are not
    // refused as duplicates.
    EXPECT_EQ(make.items({"separator", "separator"}, current, resolver).size(), 2u);
}

// A widget already in the list may stay even where a new one could not be added.
TEST_F(ItemConstructionTest, WidgetWordsReuseTheListsTileAndAreRefusedInTheSandboxWhenNew) {
    DockItem weatherWithPlace = DockItem::widgetItem(DockWidget::weather);
    // The place is what sets this tile apart from the plain weather widget that the word below
    // asks for.
    weatherWithPlace.weatherLocation = DockWeatherLocation{"Oslo", 59.9, 10.7};
    const DockItem clock = DockItem::widgetItem(DockWidget::clock);
    const DockLayout current({weatherWithPlace, clock});

    const std::vector<DockItem> items =
        make.items({"widget:weather", "WIDGET:Clock"}, current, resolver);
    // The plain word does not take over the tile that has a place: a new one with its own id and
    // no place is made. The clock has nothing of that kind and is given back as it was. Capitals
    // in the word make no difference.
    EXPECT_NE(items[0].id, weatherWithPlace.id);
    EXPECT_EQ(items[0].weatherLocation, std::nullopt);
    EXPECT_EQ(items[1], clock);

    testing::sandbox(*machine);
    // The clock comes from the list, so the sandbox does not matter. The next call asks for a
    // widget the list does not have, and making that one is refused.
    EXPECT_EQ(make.items({"widget:clock"}, current, resolver).front(), clock);
    const ControlError refused =
        controlErrorOf([&] { make.items({"widget:cpu"}, current, resolver); });
    EXPECT_EQ(refused.code, ControlErrorCode::unavailable);
    // The parameter is "widget" and not the entry "items[0]". The second key gives the reason as a
    // fixed code next to the readable message.
    EXPECT_EQ(refused.details,
              (JSONObject{{"parameter", "widget"},
                          {"unavailable_code", "unavailable:notVerifiedInSandbox"}}));
}

// A group word can only keep a group, never create one, because the word carries no members. It
// must therefore match exactly one group of the list.
TEST_F(ItemConstructionTest, GroupWordsFindOneGroupOfTheList) {
    // The blank at the end is intended: "group:office" still finds the group, so blanks at the
    // ends and capitals do not count in the comparison.
    const DockItem office = DockItem::group("Office ", {});
    const DockItem tools = DockItem::group("Tools", {});
    const DockLayout current({office, tools});
    EXPECT_EQ(make.items({"group:office"}, current, resolver).front(), office);
    // One name in two spellings (a precomposed letter and a letter with a combining accent).
    const DockItem cafe = DockItem::group("Caf\u00e9", {});
    EXPECT_EQ(make.items({"group:CAFE\u0301"}, DockLayout({cafe}), resolver).front(), cafe);

    // The entry that fails is the second. The message counts from 1 and says "entry 2", while the
    // details count from 0 and say "items[1]".
    const ControlError missing = controlErrorOf([&] {
        make.items({"Safari", "group:Work"}, current, resolver);
    });
    EXPECT_EQ(missing.code, ControlErrorCode::itemNotFound);
    EXPECT_EQ(missing.message, "The list has no group called \"Work\" (entry 2 of items).");
    // The names as the list shows them, blanks included.
    EXPECT_EQ(missing.hint, "Groups in the list: Office  or Tools. \"group:<name>\" keeps a group "
                            "that is already there; create a new one with add_item (kind group) "
                            "afterwards.");
    EXPECT_EQ(missing.details,
              (JSONObject{{"parameter", "items[1]"},
                          {"candidates", JSONValue::strings({"Office ", "Tools"})}}));

    // "gruppe" is accepted as the German form of the word. With an empty list the hint has no
    // names to offer, and it names the command instead of the tool operation.
    const ControlError none =
        controlErrorOf([&] { makeOnCommandLine.items({"gruppe:Work"}, DockLayout(), resolver); });
    EXPECT_EQ(none.hint, "The list has no group. \"group:<name>\" keeps a group that is already "
                         "there; create a new one with radozov item add (kind group) afterwards.");

    // "Office " and "OFFICE" are the same name once blanks and capitals are set aside, so the word
    // matches two groups. The call refuses to choose instead of taking the first.
    const DockLayout twins({office, DockItem::group("OFFICE", {})});
    const ControlError ambiguous =
        controlErrorOf([&] { make.items({"group:Office"}, twins, resolver); });
    EXPECT_EQ(ambiguous.code, ControlErrorCode::ambiguousItem);
    EXPECT_EQ(ambiguous.message, "2 groups in the list are called \"Office\" (entry 1 of items).");
    EXPECT_EQ(ambiguous.hint, "Rename one of them with update_item (item = its index, name = the "
                              "new name), then repeat this call.");

    // Both words mean the one group "Tools". The message gives the name as stored in the list, not
    // as typed.
    const ControlError twice = controlErrorOf([&] {
        make.items({"group:Tools", "group:tools"}, current, resolver);
    });
    EXPECT_EQ(twice.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(twice.message, "The group Tools appears twice in items (entry 2).");
    EXPECT_EQ(twice.hint, "List every group once.");
    EXPECT_EQ(twice.details, (JSONObject{{"parameter", "items"}}));
}

// Duplicates are found by what the words stand for, not by their spelling. The list passed in is
// empty, so the clash arises among the words themselves.
TEST_F(ItemConstructionTest, RepeatedTargetsAreRefusedButSeparatorsMayRepeat) {
    const ControlError trash = controlErrorOf([&] {
        make.items({"trash", " Papierkorb"}, DockLayout(), resolver);
    });
    EXPECT_EQ(trash.code, ControlErrorCode::invalidArgument);
    // The second word is quoted as it was passed, with its leading blank, so that the caller can
    // find it again.
    EXPECT_EQ(trash.message, "Trash appears twice in items (entry 2: \" Papierkorb\").");
    EXPECT_EQ(trash.hint,
              "List every app, folder and file once. Separators and spacers may repeat.");
    EXPECT_EQ(trash.details, (JSONObject{{"parameter", "items"}}));

    // A name and a path that lead to the same application count as one target. The message gives
    // the item's name first and then the spelling that repeated it.
    const ControlError app = controlErrorOf([&] {
        make.items({"Safari", "/Applications/Safari.app"}, DockLayout(), resolver);
    });
    EXPECT_EQ(app.message,
              "Safari appears twice in items (entry 2: \"/Applications/Safari.app\").");
}

// An error raised while making a single item is passed on with the position of the word as its
// parameter. "Safari" resolves, so the failing word is at index 1.
TEST_F(ItemConstructionTest, ItemWordErrorsNameTheEntry) {
    const ControlError error = controlErrorOf([&] {
        make.items({"Safari", "Nope"}, DockLayout(), resolver);
    });
    EXPECT_EQ(error.code, ControlErrorCode::appNotFound);
    EXPECT_EQ(error.details, (JSONObject{{"parameter", "items[1]"}}));
    // "spacer: large" is no spacer word and is looked up as an application.
    EXPECT_EQ(controlErrorOf([&] { make.items({"spacer: large"}, DockLayout(), resolver); }).code,
              ControlErrorCode::appNotFound);
}

// Works like items for the inside of a group: the second argument holds the members the group has
// now, and a match is kept. The group's name is used in messages.
TEST_F(ItemConstructionTest, GroupMembersArePathsAndAppsOnce) {
    // Its name "Pg" differs from the application's own, which shows that the member is kept and
    // not rebuilt.
    DockItem keptPages = DockItem::app("/Applications/Pages.app", "com.apple.iWork.Pages", "Pg");
    const std::vector<DockItem> members =
        make.groupMembers({"Pages", "~/Downloads", "Mail"}, {keptPages}, "Office");
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], keptPages);
    EXPECT_EQ(members[1].kind, DockItemKind::folder);
    // A folder newly made as a member carries no stack style of its own.
    EXPECT_EQ(members[1].stackStyle, std::nullopt);
    EXPECT_EQ(members[2].bundleID, "com.apple.mail");

    // The words are recognised as separator, spacer, group, widget or Trash and refused as such;
    // none is looked up as an application. "Trennstrich" is a German word for the separator. Each
    // stands behind a valid member, hence entry 2 and "members[1]".
    for (const char *word :
         {"separator", "Trennstrich", "spacer:large", "group:Tools", "widget:clock", "trash"}) {
        const ControlError error = controlErrorOf([&] {
            make.groupMembers({"Mail", word}, {}, "Office");
        });
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument) << word;
        EXPECT_EQ(error.message, "\"" + std::string(word) +
                                     "\" cannot be a member of a group (entry 2 of members).")
            << word;
        EXPECT_EQ(error.hint, "A group holds apps, files and folders \u2013 no separator, spacer, "
                              "Trash or other group.");
        EXPECT_EQ(error.details, (JSONObject{{"parameter", "members[1]"}}));
    }
    // An unknown widget is reported as unknown, although even a known one could not be a member.
    EXPECT_EQ(controlErrorOf([&] { make.groupMembers({"widget:radio"}, {}, "Office"); }).message,
              "There is no widget called \"radio\".");

    // The duplicate rule of lists holds here too, but the hint leaves out the remark on separators
    // and spacers, which a group cannot hold.
    const ControlError twice = controlErrorOf([&] {
        make.groupMembers({"Mail", "com.apple.mail"}, {}, "Office");
    });
    EXPECT_EQ(twice.message, "Mail appears twice in the members of the group Office (entry 2: "
                             "\"com.apple.mail\").");
    EXPECT_EQ(twice.hint, "List every app, file and folder once.");
    EXPECT_EQ(twice.details, (JSONObject{{"parameter", "members"}}));
    EXPECT_EQ(controlErrorOf([&] {
                  make.groupMembers({"Safari", "Nope"}, {}, "Office");
              }).details,
              (JSONObject{{"parameter", "members[1]"}}));
}

// Each limit is tried at its last allowed value and one above. The functions take the size the
// list or group would have, so they can be asked before anything is changed.
TEST_F(ItemConstructionTest, LimitsOfListsAndGroups) {
    EXPECT_NO_THROW(make.checkListLimit(300, "shared list"));
    const ControlError list = controlErrorOf([&] { make.checkListLimit(301, "shared list"); });
    EXPECT_EQ(list.code, ControlErrorCode::limitReached);
    EXPECT_EQ(list.message, "The shared list would have 301 items; the app allows at most 300 in "
                            "one list.");
    EXPECT_EQ(list.hint,
              "Remove items you no longer need with remove_item, or pass a shorter list.");
    EXPECT_EQ(list.details, (JSONObject{{"allowed", JSONObject{{"max", 300}}}}));
    // The same limit, but the hint names the command in place of remove_item.
    EXPECT_EQ(controlErrorOf([&] { makeOnCommandLine.checkListLimit(301, "shared list"); }).hint,
              "Remove items you no longer need with radozov item remove, or pass a shorter list.");

    // Ten groups of 60 members: 600 members in the list.
    DockLayout layout;
    // The number in the path is g * 60 + m, running from 0 to 599, so no application occurs twice.
    // The ten groups fill the list's total of 600 exactly, each staying below 64 itself.
    for (int g = 0; g < 10; ++g) {
        std::vector<DockItem> members;
        for (int m = 0; m < 60; ++m) {
            members.push_back(
                DockItem::app("/Applications/A" + std::to_string(g * 60 + m) + ".app"));
        }
        layout.items.push_back(DockItem::group("G" + std::to_string(g), members));
    }
    // The arguments are the members the group would have, the list, the members it has now and its
    // name. With an empty list only the limit of a single group can apply.
    EXPECT_NO_THROW(make.checkMemberLimits(64, DockLayout(), 0, "G0"));
    const ControlError group =
        controlErrorOf([&] { make.checkMemberLimits(65, DockLayout(), 0, "G0"); });
    EXPECT_EQ(group.message, "The group G0 would have 65 members; the app allows at most 64 in one "
                             "group.");
    EXPECT_EQ(group.hint, "Pass fewer members, or make a second group. Nothing was changed.");
    EXPECT_EQ(group.details,
              (JSONObject{{"parameter", "members"}, {"allowed", JSONObject{{"max", 64}}}}));

    // The group's present members are taken off before the new ones are added: 600 - 60 + 60 =
    // 600, which is allowed. Without that step an unchanged group would count twice. A new empty
    // group adds nothing and passes as well.
    EXPECT_NO_THROW(make.checkMemberLimits(60, layout, 60, "G0"));
    EXPECT_NO_THROW(make.checkMemberLimits(0, layout, 0, "New"));
    // 61 members are fine for one group, so it is the total that fails: 600 - 60 + 61 = 601.
    const ControlError total =
        controlErrorOf([&] { make.checkMemberLimits(61, layout, 60, "G0"); });
    EXPECT_EQ(total.message, "The groups of this list would have 601 members together; the app "
                             "allows at most 600 in one list.");
    EXPECT_EQ(total.hint, "Remove members you no longer need with update_item (remove_members). "
                          "Nothing was changed.");
    EXPECT_EQ(total.details,
              (JSONObject{{"parameter", "members"}, {"allowed", JSONObject{{"max", 600}}}}));
    // A new group has no present members to take off, so a single member already gives 600 - 0 + 1
    // = 601.
    EXPECT_EQ(
        controlErrorOf([&] { makeOnCommandLine.checkMemberLimits(1, layout, 0, "New"); }).hint,
        "Remove members you no longer need with radozov item update (remove_members). "
        "Nothing was changed.");
}

// Two steps: stackFields reads the arguments into typed values, and apply writes them to a folder,
// where the sort key and its direction depend on each other.
TEST_F(ItemConstructionTest, StackFieldsAreReadAndApplied) {
    const Arguments arguments(*OperationTable::find("add_item"),
                              JSONObject{{"dock", "shared"},
                                         {"style", "Grid"},
                                         {"sort", "date_added"},
                                         {"order", "descending"},
                                         {"icon", "stack"}},
                              RuntimeEnvironment::unrestricted(), CallStyle::tool);
    // "Grid" is accepted with a capital. The order stays a word here, because what "default" means
    // depends on the sort key and is only settled in apply.
    const StackFields fields = ItemConstruction::stackFields(arguments);
    EXPECT_EQ(fields, (StackFields{StackStyle::grid, StackSortKey::dateAdded, "descending",
                                   StackTileIcon::stack}));
    // "size" is no sort key; it is refused and not silently left out.
    const Arguments wrong(*OperationTable::find("add_item"),
                          JSONObject{{"dock", "shared"}, {"sort", "size"}},
                          RuntimeEnvironment::unrestricted(), CallStyle::tool);
    EXPECT_EQ(controlErrorOf([&] { ItemConstruction::stackFields(wrong); }).code,
              ControlErrorCode::invalidArgument);

    // The first two members are what the folder has stored, "fields" is what the call passes, and
    // the last two are what should hold afterwards.
    struct Case {
        std::optional<StackSortKey> sortKey;
        std::optional<bool> ascending;
        StackFields fields;
        StackSortKey expectedKey;
        bool expectedAscending;
    };
    // The direction belongs to the key. In the last row a folder sorted by kind has a stored
    // false; "default" drops it, and the key's own direction, ascending, holds again. In the row
    // before, "descending" alone changes the direction and leaves the key.
    const Case cases[] = {
        // A new sort key drops the old direction: dates go newest first.
        {StackSortKey::name,
         false,
         {.sort = StackSortKey::dateAdded},
         StackSortKey::dateAdded,
         false},
        {StackSortKey::name,
         true,
         {.sort = StackSortKey::dateAdded},
         StackSortKey::dateAdded,
         false},
        // ... unless an order comes with it.
        {StackSortKey::name,
         false,
         {.sort = StackSortKey::dateAdded, .order = "ascending"},
         StackSortKey::dateAdded,
         true},
        {StackSortKey::name,
         true,
         {.sort = StackSortKey::dateAdded, .order = "descending"},
         StackSortKey::dateAdded,
         false},
        // The same key (no key counts as name) keeps it.
        {std::nullopt, false, {.sort = StackSortKey::name}, StackSortKey::name, false},
        {StackSortKey::kind, std::nullopt, {.order = "descending"}, StackSortKey::kind, false},
        {StackSortKey::kind, false, {.order = "default"}, StackSortKey::kind, true},
    };
    for (const Case &c : cases) {
        // A fresh folder for each row, so that no setting of the row before is carried over.
        DockItem folder = make.makeItem("~/Downloads", {}, "target");
        folder.sortKey = c.sortKey;
        folder.sortAscending = c.ascending;
        ItemConstruction::apply(c.fields, folder);
        // Asks for the effective values, since either field may be left empty and then stands for
        // a default.
        EXPECT_EQ(folder.effectiveSortKey(), c.expectedKey);
        EXPECT_EQ(folder.effectiveSortAscending(), c.expectedAscending);
    }
    // Passing the default style and icon must leave the folder in its canonical form, so that
    // naming a default makes no stored difference.
    DockItem folder = make.makeItem("~/Downloads", {}, "target");
    ItemConstruction::apply({.style = StackStyle::automatic, .icon = StackTileIcon::standard},
                            folder);
    EXPECT_EQ(folder, folder.canonicalized());
}

// A risk does not stop an item from being made. It only yields a warning text, which contains the
// full path so that the user can be told what a click would start.
TEST_F(ItemConstructionTest, RisksNameAppsOutsideTheFoldersAndFilesThatRun) {
    const DockItem tool = make.makeItem("~/Downloads/Tool.app", {}, "target");
    EXPECT_EQ(make.risk(tool), ItemRisk::outsideApplicationFolders);
    EXPECT_EQ(make.riskWarning(tool),
              "Tool is an app outside the usual application folders: "
              "/home/tester/Downloads/Tool.app. A click on the item starts whatever lies at that "
              "path. Tell the user this path before they use it.");

    const DockItem script = make.makeItem("~/build.sh", {}, "target");
    EXPECT_EQ(make.risk(script), ItemRisk::runsWhenOpened);
    EXPECT_EQ(make.riskWarning(script),
              "build.sh is a script or program, not a document: /home/tester/build.sh. A click on "
              "the item runs it (Moorlane asks the user once before it does). Tell the user this "
              "path before they use it.");
    // The ending does not decide alone: once the machine counts this text file as executable, it
    // is treated like a script.
    machine->executables.insert("/home/tester/notes.txt");
    EXPECT_EQ(make.risk(make.makeItem("~/notes.txt", {}, "target")), ItemRisk::runsWhenOpened);

    EXPECT_EQ(make.risk(make.makeItem("Safari", {}, "target")), std::nullopt);
    EXPECT_EQ(make.riskWarning(make.makeItem("Safari", {}, "target")), std::nullopt);
    // Only the path is changed to that of a script; the item is still a folder, and a folder is
    // not run, so there is no risk to report.
    DockItem folder = make.makeItem("~/Downloads", {}, "target");
    folder.path = "/tmp/x.sh";
    EXPECT_EQ(make.risk(folder), std::nullopt);
    // An item with a bundle id but no path gives nothing to judge, so no risk is reported.
    EXPECT_EQ(make.risk(DockItem{.id = Uuid::random(), .bundleID = "org.example.tool"}),
              std::nullopt);
}

TEST_F(ItemConstructionTest, WidgetsAreRefusedOnlyInTheSandbox) {
    // Outside the sandbox the call does nothing and returns normally.
    EXPECT_NO_THROW(make.refuseUnprobedWidget());
    // Set after the object was built and still taken into account, so the machine's facts are read
    // at the call and not stored beforehand.
    machine->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    const ControlError error = controlErrorOf([&] { make.refuseUnprobedWidget(); });
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(error.message, "Widgets are not available here: It has not been verified inside the "
                             "App Sandbox yet, so the app does not offer it there.");
    EXPECT_EQ(error.hint, "Tell the user; there is no other way from here. Nothing was changed.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
