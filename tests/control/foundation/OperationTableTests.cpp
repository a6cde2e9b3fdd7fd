/*
 * Pins the operation table as its callers see it: the order of the operations, their command paths
 * and effects, the shared parameters, the value lists, and the usage lines and schemas in an
 * unrestricted and a sandboxed runtime. The first test compares the table with a handwritten copy,
 * row by row. Some tests then look up single operations by name and check their details, while
 * others walk the whole table and apply rules that every entry must meet, so a new operation falls
 * under those rules as soon as it is added. The tests only read the table, so they need no
 * particular order.
 */
#include "control/foundation/OperationTable.h"

#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Effect = OperationSpec::Effect;
using Case = ParameterSpec::Kind::Case;
using Words = std::vector<std::string>;

// Uses inherited evidence of a sandbox, where the OperationSpec tests use the entitlement, so both
// ways of recognizing one are exercised.
RuntimeEnvironment sandboxed() {
    return sandboxedRuntime(RuntimeFacts::SandboxEvidence::inherited);
}

// Throws instead of returning null, so a renamed operation ends the test with its name in the
// message rather than with a null dereference. The reference leads to the table's own entry, which
// lets callers keep references to its parameters.
const OperationSpec &operation(std::string_view name) {
    const OperationSpec *spec = OperationTable::find(name);
    if (!spec) {
        throw std::runtime_error("no operation " + std::string(name));
    }
    return *spec;
}

// The order is preserved, so comparisons with a Words literal are comparisons of order too.
Words namesOf(const std::vector<ParameterSpec> &parameters) {
    Words names;
    for (const auto &parameter : parameters) {
        names.push_back(parameter.name);
    }
    return names;
}

TEST(OperationTable, TheTwentySevenOperationsInOrder) {
    // One expected table entry. The rows stand in table order because they are matched by index,
    // so a new operation needs its row at the same position.
    struct Row {
        const char *name;
        const char *title;
        Words path;
        // Each alias is a complete command path: {{"dock", "list"}} is one alias of two words,
        // {{"get"}} one alias of a single word.
        std::vector<Words> aliases;
        Words positionals;
        // An empty {} means that the operation must have no variadic; set_items alone has one.
        std::optional<std::string> variadic;
        Effect effect;
        // Stated separately because it does not follow from the effect: set_items is destructive
        // yet idempotent, while update_item is a plain write and is not.
        bool idempotent;
        bool dryRun;
        // The expected result of bindsTabs(), which is wider than having a parameter called tab:
        // copy_items is bound through from_tab and to_tab.
        bool tabBound;
    } rows[] = {
        {"get_state", "Get state", {"state"}, {}, {}, {}, Effect::read, true, false, false},
        {"list_displays",
         "List displays",
         {"displays"},
         {},
         {},
         {},
         Effect::read,
         true,
         false,
         false},
        {"list_docks",
         "List docks",
         {"docks"},
         {{"dock", "list"}},
         {},
         {},
         Effect::read,
         true,
         false,
         false},
        {"add_dock",
         "Add dock",
         {"dock", "add"},
         {},
         {"display", "edge"},
         {},
         Effect::write,
         false,
         true,
         false},
        {"update_dock",
         "Update dock",
         {"dock", "update"},
         {},
         {"dock"},
         {},
         Effect::write,
         true,
         true,
         false},
        {"remove_dock",
         "Remove dock",
         {"dock", "remove"},
         {},
         {"dock"},
         {},
         Effect::destructive,
         false,
         true,
         false},
        {"set_mode_for_all",
         "Set mode for all docks",
         {"mode"},
         {},
         {"mode"},
         {},
         Effect::write,
         true,
         true,
         false},
        {"list_items",
         "List items",
         {"item", "list"},
         {{"items"}},
         {"dock"},
         {},
         Effect::read,
         true,
         false,
         true},
        {"add_item",
         "Add item",
         {"item", "add"},
         {},
         {"target"},
         {},
         Effect::write,
         true,
         true,
         true},
        {"update_item",
         "Update item",
         {"item", "update"},
         {},
         {"item"},
         {},
         Effect::write,
         false,
         true,
         true},
        {"remove_item",
         "Remove item",
         {"item", "remove"},
         {},
         {"item"},
         {},
         Effect::destructive,
         false,
         true,
         true},
        {"move_item",
         "Move item",
         {"item", "move"},
         {},
         {"item", "position"},
         {},
         Effect::write,
         true,
         true,
         true},
        {"set_items",
         "Set items",
         {"item", "set"},
         {},
         {},
         "items",
         Effect::destructive,
         true,
         true,
         true},
        {"copy_items",
         "Copy items",
         {"item", "copy"},
         {},
         {},
         {},
         Effect::destructive,
         true,
         true,
         true},
        {"set_option",
         "Set option",
         {"set"},
         {},
         {"key", "value"},
         {},
         Effect::write,
         true,
         true,
         false},
        {"get_options",
         "Get options",
         {"options"},
         {{"get"}},
         {"key"},
         {},
         Effect::read,
         true,
         false,
         false},
        {"list_history", "List history", {"history"}, {}, {}, {}, Effect::read, true, false, false},
        {"undo", "Undo", {"undo"}, {}, {"snapshot"}, {}, Effect::destructive, false, true, false},
        {"get_environment",
         "Get environment",
         {"environment"},
         {},
         {},
         {},
         Effect::read,
         true,
         false,
         false},
        {"list_presets",
         "List presets",
         {"preset", "list"},
         {{"presets"}},
         {},
         {},
         Effect::read,
         true,
         false,
         false},
        {"save_preset",
         "Save preset",
         {"preset", "save"},
         {},
         {"slot", "name"},
         {},
         Effect::destructive,
         true,
         true,
         false},
        {"load_preset",
         "Load preset",
         {"preset", "load"},
         {},
         {"slot"},
         {},
         Effect::destructive,
         true,
         true,
         false},
        {"update_preset",
         "Update preset",
         {"preset", "update"},
         {},
         {"slot"},
         {},
         Effect::write,
         true,
         true,
         false},
        {"clear_preset",
         "Clear preset",
         {"preset", "clear"},
         {},
         {"slot"},
         {},
         Effect::destructive,
         false,
         true,
         false},
        {"export_settings",
         "Export settings",
         {"export"},
         {},
         {},
         {},
         Effect::read,
         true,
         false,
         false},
        {"import_settings",
         "Import settings",
         {"import"},
         {},
         {"file"},
         {},
         Effect::destructive,
         true,
         true,
         false},
        {"describe", "Describe", {"describe"}, {}, {}, {}, Effect::read, true, false, false},
    };
    const auto &all = OperationTable::all();
    // Has to stop the test on a mismatch, because the loop runs to the size of the table and
    // indexes rows with the same i. One operation more than there are rows would read past the
    // array. The check on names() below guards its indexing in the same way.
    ASSERT_EQ(all.size(), std::size(rows));
    ASSERT_EQ(OperationTable::names().size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const OperationSpec &spec = all[i];
        const Row &row = rows[i];
        // Adds the operation's name to every failure reported in this pass of the loop; an index
        // alone would say little.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(spec.name, row.name);
        // names() must run parallel to all(), entry by entry.
        EXPECT_EQ(OperationTable::names()[i], row.name);
        EXPECT_EQ(spec.title, row.title);
        EXPECT_EQ(spec.cli.path, row.path);
        EXPECT_EQ(spec.cli.aliases, row.aliases);
        EXPECT_EQ(spec.cli.positionals, row.positionals);
        EXPECT_EQ(spec.cli.variadic, row.variadic);
        EXPECT_EQ(spec.effect, row.effect);
        EXPECT_EQ(spec.idempotent, row.idempotent);
        EXPECT_EQ(spec.bindsTabs(), row.tabBound);
        EXPECT_FALSE(spec.brief.empty());
        EXPECT_FALSE(spec.text.empty());
        // dry_run is the shared parameter, last, exactly where the operation writes.
        const ParameterSpec *dryRun = spec.parameter("dry_run");
        EXPECT_EQ(dryRun != nullptr, row.dryRun);
        // Checks the row rather than the table: a row with Effect::write and dryRun false fails
        // here, even if the table agrees with it.
        EXPECT_EQ(row.dryRun, row.effect != Effect::read);
        if (dryRun) {
            // Compares the whole parameter with the shared definition, so a local variant that
            // merely has the same name does not pass.
            EXPECT_EQ(spec.parameters.back(), OperationTable::dryRun());
        }
        // Parameter names are unique; every positional and the variadic name a parameter.
        std::set<std::string> names;
        for (const auto &parameter : spec.parameters) {
            // insert() reports false in second when the name is already in the set, which is how a
            // duplicate shows.
            EXPECT_TRUE(names.insert(parameter.name).second) << parameter.name;
        }
        for (const auto &positional : spec.cli.positionals) {
            EXPECT_NE(spec.parameter(positional), nullptr) << positional;
        }
        if (spec.cli.variadic) {
            // Asserted rather than expected, since the next line dereferences the result. A
            // variadic gathers several words, so its parameter must be a list of strings.
            ASSERT_NE(spec.parameter(*spec.cli.variadic), nullptr);
            EXPECT_EQ(spec.parameter(*spec.cli.variadic)->kind.which(), Case::stringList);
        }
        for (const auto &keyValue : spec.cli.keyValueFlags) {
            // A key-value flag such as --map <source>=<target> can be repeated and collects pairs,
            // so the parameter behind it has to be an object.
            ASSERT_NE(spec.parameter(keyValue.parameter), nullptr);
            EXPECT_EQ(spec.parameter(keyValue.parameter)->kind.which(), Case::object);
        }
        for (const auto &shortcut : spec.cli.shortcuts) {
            for (const auto &setting : shortcut.set) {
                // A shortcut stands for settings of ordinary parameters. One that names a
                // parameter the operation lacks is reported with the shortcut's flag.
                EXPECT_NE(spec.parameter(setting.parameter), nullptr) << shortcut.flag;
            }
        }
    }
}

TEST(OperationTable, FindMatchesNamesExactly) {
    // Compares addresses, not contents: find() must return the entry inside all() and not a copy.
    // It also fixes which operations come first and last.
    EXPECT_EQ(OperationTable::find("get_state"), &OperationTable::all().front());
    EXPECT_EQ(OperationTable::find("describe"), &OperationTable::all().back());
    // Neither case nor surrounding blanks are forgiven, and command-line words are not operation
    // names: "state" is the path of get_state, "dock add" that of add_dock.
    for (const char *name : {"Get_State", " get_state", "get_state ", "state", "", "dock add"}) {
        EXPECT_EQ(OperationTable::find(name), nullptr) << name;
    }
}

TEST(OperationTable, SharedParametersAndWhereTheyStand) {
    const ParameterSpec &dryRun = OperationTable::dryRun();
    EXPECT_EQ(dryRun.name, "dry_run");
    EXPECT_EQ(dryRun.kind.which(), Case::boolean);
    EXPECT_FALSE(dryRun.required);
    // Available in both channels, so a tool call and a command line can each ask for a dry run.
    EXPECT_EQ(dryRun.access, ParameterSpec::Access::everywhere);
    const ParameterSpec &tab = OperationTable::tabParameter();
    EXPECT_EQ(tab.name, "tab");
    EXPECT_EQ(tab.kind.which(), Case::string);
    EXPECT_FALSE(tab.required);

    // tab follows the operation's own parameters and precedes dry_run.
    for (const char *name :
         {"list_items", "add_item", "update_item", "remove_item", "move_item", "set_items"}) {
        const auto &parameters = operation(name).parameters;
        const bool writes = operation(name).effect != Effect::read;
        // Counts from the end, because the operations have different numbers of parameters of
        // their own. A writing operation ends in tab, dry_run, so with four parameters tab is at 4
        // - 2 = 2. list_items only reads and has no dry_run, so there tab is the last one.
        const auto &tabAt = parameters[parameters.size() - (writes ? 2 : 1)];
        EXPECT_EQ(tabAt, tab) << name;
    }
    // No other operation takes tab.
    std::size_t withTab = 0;
    for (const auto &spec : OperationTable::all()) {
        // The comparison adds 1 or 0. The lookup is exact, so from_tab and to_tab of copy_items
        // are not counted.
        withTab += spec.parameter("tab") != nullptr;
    }
    // Six is the number of names in the list above; together with the loop over them this shows
    // that no further operation has the parameter.
    EXPECT_EQ(withTab, 6U);
}

TEST(OperationTable, ValueListsFollowTheEnumerations) {
    // Order and spelling both count, because these words are printed in the usage lines as they
    // stand, for example --edge <bottom|top|left|right>. Some use underscores and some inner
    // capitals, and a caller has to give them in that form.
    EXPECT_EQ(OperationTable::edges(), (Words{"bottom", "top", "left", "right"}));
    EXPECT_EQ(OperationTable::modes(), (Words{"mirrored", "individual"}));
    EXPECT_EQ(OperationTable::contents(), (Words{"macos_dock", "shared", "own"}));
    EXPECT_EQ(OperationTable::alignments(), (Words{"start", "center", "end"}));
    EXPECT_EQ(OperationTable::fullScreenChoices(),
              (Words{"default", "hide", "reveal", "show", "makeRoom"}));
    // The same words in the same order appear in the usage line of add_item, so a new widget
    // changes the expected text in the usage tests as well.
    EXPECT_EQ(OperationTable::widgets(),
              (Words{"clock", "date", "calendar", "weather", "battery", "cpu", "memory", "codex",
                     "claude", "bluetoothBattery", "gpu", "timer", "ipAddress", "shelf"}));
    EXPECT_EQ(OperationTable::stackStyles(), (Words{"automatic", "fan", "grid", "list", "menu"}));
    EXPECT_EQ(OperationTable::sortKeys(),
              (Words{"name", "date_added", "date_modified", "date_created", "kind"}));
    EXPECT_EQ(OperationTable::tileIcons(), (Words{"folder", "stack"}));
    EXPECT_EQ(OperationTable::colors(), (Words{"none", "red", "orange", "yellow", "green", "teal",
                                               "blue", "purple", "pink"}));
    EXPECT_EQ(OperationTable::spacerSizes(), (Words{"small", "large", "flexible"}));
}

TEST(OperationTable, ExampleDocumentKeepsItsKeyOrderAndIntegers) {
    // pairs() gives the members in order, and the format marker has to be the first of them.
    EXPECT_EQ(OperationTable::exampleDocument().pairs().front().second,
              JSONValue("moorlane-export"));
    // Comparing the full text covers two things that a comparison by key would miss: the order of
    // the members, and numbers printed as integers, 1512 and not 1512.0.
    EXPECT_EQ(JSONValue(OperationTable::exampleDocument()).serialized(),
              R"({"format":"moorlane-export","formatVersion":1,)"
              R"("app":{"version":"1.0","variant":"standard"},"homeDirectory":"/Users/verrin",)"
              R"("displays":[{"uuid":"00000000-0000-0000-0000-000000000001",)"
              R"("name":"Built-in Retina Display","builtIn":true,"main":true,"connected":true,)"
              R"("x":0,"y":0,"width":1512,"height":982}],)"
              R"("settings":{"docks":[{"displayUUID":"00000000-0000-0000-0000-000000000001",)"
              R"("edge":"bottom"}],"sharedLayout":{"items":[{"kind":"app",)"
              R"("path":"/Applications/Safari.app","bundleID":"com.apple.Safari",)"
              R"("name":"Safari"},{"kind":"app","path":"/System/Applications/Mail.app",)"
              R"("bundleID":"com.apple.mail","name":"Mail"}]}}})");
    // The import example must hold this very document, so the two cannot drift apart.
    const JSONValue *example = operation("import_settings").example.arguments["document"];
    ASSERT_NE(example, nullptr);
    EXPECT_EQ(*example, JSONValue(OperationTable::exampleDocument()));
}

TEST(OperationTable, UsageLinesOfTheDocumentedOperations) {
    const RuntimeEnvironment normal = RuntimeEnvironment::unrestricted();
    // Inside this test the local struct hides the Case alias for parameter kinds declared at the
    // top. An expected usage line belongs to the unrestricted runtime; the short one has no
    // runtime to depend on.
    struct Case {
        const char *operation;
        const char *usage;
        const char *shortUsage;
    } cases[] = {
        {"add_dock",
         "radozov dock add <display> <edge> [--content <macos_dock|shared|own>] "
         "[--mode <mirrored|individual>] [--items <a,b,...>] [--icon-size <number>] "
         "[--alignment <start|center|end>] [--full-screen <default|hide|reveal|show|makeRoom>] "
         "[--autohide <default|on|off>] [--dry-run [true|false]]",
         "dock add <display> <edge> [options]"},
        {"add_item",
         "radozov item add [<target>] --dock <dock> "
         "[--kind <app|folder|file|separator|spacer|group|trash|widget>] [--name <name>] "
         "[--members <a,b,...>] [--size <small|large|flexible>] "
         "[--widget <clock|date|calendar|weather|battery|cpu|memory|codex|claude|"
         "bluetoothBattery|gpu|timer|ipAddress|shelf>] [--style <automatic|fan|grid|list|menu>] "
         "[--sort <name|date_added|date_modified|date_created|kind>] "
         "[--order <default|ascending|descending>] [--icon <folder|stack>] "
         "[--position <position>] [--tab <tab>] [--dry-run [true|false]]",
         "item add [<target>] --dock <dock> [options]"},
        {"import_settings",
         "radozov import <file> [--map <source>=<target>]... [--display-map <json>] "
         "[--missing-apps <keep|drop>] [--unlisted-targets <keep_known|keep_all>] "
         "[--confirm [true|false]] [--dry-run [true|false]]",
         "import <file> [options]"},
        {"export_settings", "radozov export [--file <file>]", "export [options]"},
        {"set_items",
         "radozov item set <items>... --dock <dock> [--tab <tab>] [--dry-run [true|false]]",
         "item set <items>... --dock <dock> [options]"},
        {"copy_items",
         "radozov item copy --from <from> --to <to> [--from-tab <from-tab>] "
         "[--to-tab <to-tab>] [--dry-run [true|false]]",
         "item copy --from <from> --to <to> [options]"},
        {"get_options", "radozov options [<key>]", "options [<key>]"},
        {"set_option",
         "radozov set <key> <value> [--confirm [true|false]] [--dry-run [true|false]]",
         "set <key> <value> [options]"},
        {"update_dock",
         "radozov dock update <dock> [--display <display>] [--edge <bottom|top|left|right>] "
         "[--alignment <start|center|end>] [--enabled [true|false]] "
         "[--content <macos_dock|shared|own>] [--mode <mirrored|individual>] "
         "[--icon-size <number|null>] [--full-screen <default|hide|reveal|show|makeRoom>] "
         "[--autohide <default|on|off>] [--swap [true|false]] [--dry-run [true|false]]",
         "dock update <dock> [options]"},
        {"get_state", "radozov state", "state"},
    };
    for (const auto &c : cases) {
        // The rows cover the different shapes of a line. Required positionals have no square
        // brackets, as in <display> <edge>, while the optional target of add_item does. items is a
        // flag with a comma-separated list in add_dock but a trailing <items>... in set_items.
        // Required flags such as --from and --to stay visible in the short form, and an operation
        // without optional flags, such as get_options, has no [options].
        EXPECT_EQ(operation(c.operation).usage(normal), c.usage) << c.operation;
        EXPECT_EQ(operation(c.operation).shortUsage(), c.shortUsage) << c.operation;
    }
}

TEST(OperationTable, TheSandboxedSurface) {
    const RuntimeEnvironment normal = RuntimeEnvironment::unrestricted();
    const RuntimeEnvironment boxed = sandboxed();

    // add_item loses the folder parameters and gets its sandbox text; update_item keeps them.
    const OperationSpec &addItem = operation("add_item");
    for (const char *name : {"sort", "order", "icon"}) {
        // Checks the unrestricted schema first; without it the sandbox check below would also pass
        // if the parameter had vanished from the table altogether.
        EXPECT_NE(addItem.inputSchema(normal)["properties"]->objectValue()->contains(name), false);
        EXPECT_FALSE(addItem.inputSchema(boxed)["properties"]->objectValue()->contains(name));
        // The blank after the name ends the match, so that a longer flag with the same beginning,
        // say --icon-size, is not taken for --icon.
        EXPECT_EQ(addItem.usage(boxed).find(std::string("--") + name + " "), std::string::npos);
        EXPECT_TRUE(operation("update_item")
                        .inputSchema(boxed)["properties"]
                        ->objectValue()
                        ->contains(name));
    }
    // Against the unrestricted line, --sort, --order and --icon are missing and nothing else
    // moves; --style stays.
    EXPECT_EQ(addItem.usage(boxed),
              "radozov item add [<target>] --dock <dock> "
              "[--kind <app|folder|file|separator|spacer|group|trash|widget>] [--name <name>] "
              "[--members <a,b,...>] [--size <small|large|flexible>] "
              "[--widget <clock|date|calendar|weather|battery|cpu|memory|codex|claude|"
              "bluetoothBattery|gpu|timer|ipAddress|shelf>] "
              "[--style <automatic|fan|grid|list|menu>] [--position <position>] [--tab <tab>] "
              "[--dry-run [true|false]]");
    // Relies on add_item having a sandbox text, which is dereferenced here.
    EXPECT_EQ(addItem.description(boxed), *addItem.sandboxText);
    EXPECT_EQ(addItem.description(normal), addItem.text);
    // The short usage does not follow the runtime.
    EXPECT_EQ(addItem.shortUsage(), "item add [<target>] --dock <dock> [options]");

    // set_option: no confirm, and the text without the paragraph on hideSystemDock.
    const OperationSpec &setOption = operation("set_option");
    EXPECT_EQ(namesOf(setOption.toolParameters(normal)),
              (Words{"key", "value", "confirm", "dry_run"}));
    // confirm is withdrawn from the tool parameters, and the usage line below shows the same for
    // the command line. The other parameters keep their order.
    EXPECT_EQ(namesOf(setOption.toolParameters(boxed)), (Words{"key", "value", "dry_run"}));
    EXPECT_EQ(setOption.usage(boxed), "radozov set <key> <value> [--dry-run [true|false]]");
    EXPECT_EQ(setOption.description(boxed).find("hideSystemDock"), std::string::npos);
    // The sandbox text has to be the exact beginning of the ordinary one, so the paragraph on
    // hideSystemDock comes at the end. A change to the common part must reach both texts, or this
    // fails.
    EXPECT_TRUE(setOption.description(normal).starts_with(setOption.description(boxed)));
    EXPECT_NE(setOption.description(normal).find("hideSystemDock=true"), std::string::npos);
    // A parameter's sandbox text.
    EXPECT_EQ(
        *setOption.inputSchema(boxed)["properties"]->objectValue()->operator[]("value")->operator[](
            "description"),
        JSONValue(*setOption.parameter("value")->sandboxText));
}

TEST(OperationTable, TransferParametersDifferByChannel) {
    const RuntimeEnvironment normal = RuntimeEnvironment::unrestricted();
    const OperationSpec &import = operation("import_settings");
    // The import takes its data differently in each channel: a tool call passes the document
    // itself, the command line names a file. Each is required, but only where it is offered, so a
    // tool call is never asked for file.
    EXPECT_EQ(*import.inputSchema(normal)["required"], JSONValue::strings({"document"}));
    EXPECT_FALSE(import.inputSchema(normal)["properties"]->objectValue()->contains("file"));
    EXPECT_EQ(
        namesOf(import.commandLineParameters(normal)),
        (Words{"file", "display_map", "missing_apps", "unlisted_targets", "confirm", "dry_run"}));
    // The flag --map feeds display_map, so both spellings of the usage line end in one parameter.
    EXPECT_EQ(import.cli.keyValueFlags,
              (std::vector<CLIBinding::KeyValueFlag>{{"map", "display_map"}}));

    // The export mirrors this: include_document is offered to tools alone, and file, which its
    // usage line shows, is absent from the schema. With only optional parameters, required is not
    // written.
    EXPECT_EQ(operation("export_settings").inputSchema(normal).serialized(),
              R"({"type":"object","properties":{"include_document":{"type":"boolean",)"
              R"("description":"true = return the document itself as document. Default: only )"
              R"(what it holds."}},"additionalProperties":false})");
}

TEST(OperationTable, ParameterDetailsTheCallersRelyOn) {
    const ParameterSpec &addSize = *operation("add_dock").parameter("icon_size");
    const ParameterSpec &updateSize = *operation("update_dock").parameter("icon_size");
    EXPECT_EQ(addSize.kind, ParameterSpec::Kind::number({24, 128}));
    // An update also accepts null for the size, while adding a dock takes a number in the same
    // range or no icon_size at all.
    EXPECT_EQ(updateSize.kind, ParameterSpec::Kind::numberOrNull({24, 128}));
    // An additional flag for the same parameter. The usage line prints --icon-size, while the
    // update example further down writes --size 64.
    EXPECT_EQ(addSize.flags, Words{"size"});
    EXPECT_EQ(updateSize.flags, Words{"size"});
    // The example value has to be stored as an integer and not as a floating-point number.
    EXPECT_EQ(operation("update_dock").example.arguments["icon_size"]->kind(),
              JSONValue::Kind::integer);
    EXPECT_EQ(operation("update_dock").example.cli,
              "radozov dock update studio/bottom --edge left --size 64");

    // The same parameter name serves two operations in different ways: moving an item needs a
    // position and also takes it as --to, while adding one may leave it out and takes it as --at.
    EXPECT_TRUE(operation("move_item").parameter("position")->required);
    EXPECT_EQ(operation("move_item").parameter("position")->flags, Words{"to"});
    EXPECT_FALSE(operation("add_item").parameter("position")->required);
    EXPECT_EQ(operation("add_item").parameter("position")->flags, Words{"at"});

    for (const char *name : {"save_preset", "load_preset", "update_preset", "clear_preset"}) {
        const JSONValue schema =
            operation(name).parameter("slot")->schema(RuntimeEnvironment::unrestricted());
        // The bounds must be integers in the schema as well, so that they are written as 1 and 3.
        // The preset operations share this range for the slot.
        EXPECT_EQ(schema["minimum"]->kind(), JSONValue::Kind::integer) << name;
        EXPECT_EQ(*schema["minimum"], JSONValue(1));
        EXPECT_EQ(*schema["maximum"], JSONValue(3));
    }
    for (const char *name : {"set_option", "get_options"}) {
        // Both operations take their keys from the option table through this kind, so neither
        // carries a list of its own that could fall behind.
        EXPECT_EQ(operation(name).parameter("key")->kind.which(), Case::optionKey);
    }

    // The item shortcuts: fixed kinds, and values taken from the flag.
    const auto &shortcuts = operation("add_item").cli.shortcuts;
    // Returns the settings of a shortcut, or an empty list for an unknown flag. A missing shortcut
    // therefore shows up as an ordinary mismatch with the expected settings below.
    const auto shortcut = [&](const char *flag) {
        for (const auto &entry : shortcuts) {
            if (entry.flag == flag) {
                return entry.set;
            }
        }
        return std::vector<CLIBinding::Setting>{};
    };
    using Set = std::vector<CLIBinding::Setting>;
    EXPECT_EQ(shortcuts.size(), 8U);
    EXPECT_EQ(shortcut("trash"), (Set{{"kind", "trash"}}));
    // nullopt marks the value that comes from the flag's argument, and a text is a fixed value. So
    // --group Work sets name to Work and kind to group. The order of the settings counts in the
    // comparison.
    EXPECT_EQ(shortcut("group"), (Set{{"name", std::nullopt}, {"kind", "group"}}));
    EXPECT_EQ(shortcut("app"), (Set{{"target", std::nullopt}, {"kind", "app"}}));
    // Unlike app, path sets the target alone and leaves kind unset.
    EXPECT_EQ(shortcut("path"), (Set{{"target", std::nullopt}}));
}

// Whether a JSON value is one a parameter of this kind takes.
bool fits(const ParameterSpec::Kind &kind, const JSONValue &value) {
    // There is no default label, so a compiler that warns about incomplete switches points here
    // when a kind is added. Until the new kind has its own case, its values are rejected by the
    // return at the end.
    switch (kind.which()) {
    case Case::number:
        // Presence is tested before the value is dereferenced. Whole numbers must pass as well:
        // the update_dock example holds icon_size as an integer, and numberOrNull uses the same
        // test.
        return value.doubleValue() && kind.range()->contains(*value.doubleValue());
    case Case::numberOrNull:
        // null is accepted before the range is looked at, since it has no number to compare.
        return value.isNull() ||
               (value.doubleValue() && kind.range()->contains(*value.doubleValue()));
    case Case::choice:
        return value.stringValue() && std::find(kind.words().begin(), kind.words().end(),
                                                *value.stringValue()) != kind.words().end();
    case Case::string:
        return value.stringValue() != nullptr;
    case Case::reference:
    case Case::position:
        // Either form will do, in line with the schema type ["string","integer"] of these two
        // kinds.
        return value.stringValue() || value.intValue();
    case Case::boolean:
        // Asks whether there is a boolean, not whether it is true; otherwise an example with false
        // would be turned down.
        return value.boolValue().has_value();
    case Case::stringList: {
        const auto *array = value.arrayValue();
        // An empty array fits, because all_of holds when there are no elements. One element that
        // is not a string is enough to reject the list.
        return array && std::all_of(array->begin(), array->end(),
                                    [](const JSONValue &e) { return e.stringValue(); });
    }
    case Case::optionKey: {
        const auto &keys = OptionTable::keys();
        // Looks the key up in the option table itself, so an example that uses a removed option
        // fails.
        return value.stringValue() &&
               std::find(keys.begin(), keys.end(), *value.stringValue()) != keys.end();
    }
    case Case::any:
        return true;
    case Case::object:
        return value.objectValue() != nullptr;
    }
    return false;
}

// Arguments name only offered parameters, fit their kinds and give every required one.
void expectValidCall(const OperationSpec &spec, const JSONObject &arguments) {
    // Examples are tool calls, so the tool parameters are the measure: an argument that exists
    // just on the command line counts as unknown here.
    const auto offered = spec.toolParameters(RuntimeEnvironment::unrestricted());
    for (const auto &member : arguments) {
        const std::string &name = member.first;
        const JSONValue &value = member.second;
        const auto found = std::find_if(offered.begin(), offered.end(),
                                        [&](const ParameterSpec &p) { return p.name == name; });
        // Must be an assertion, as found is dereferenced next. It leaves this function only, which
        // is why the function returns void; the caller's loop goes on with the next operation.
        ASSERT_NE(found, offered.end()) << spec.name << " has no " << name;
        EXPECT_TRUE(fits(found->kind, value)) << spec.name << "." << name;
    }
    // The opposite direction: the first loop catches arguments that do not belong, this one
    // catches required arguments that were left out.
    for (const auto &parameter : offered) {
        EXPECT_TRUE(!parameter.required || arguments.contains(parameter.name))
            << spec.name << " example lacks " << parameter.name;
    }
}

TEST(OperationTable, ExamplesAreCallsOfTheirOperation) {
    for (const auto &spec : OperationTable::all()) {
        SCOPED_TRACE(spec.name);
        EXPECT_FALSE(spec.example.request.empty());
        expectValidCall(spec, spec.example.arguments);
        // Setup calls prepare the ground for the example and usually belong to another operation,
        // so each is checked against the operation it names and not against spec.
        for (const auto &setup : spec.exampleSetup) {
            ASSERT_NE(OperationTable::find(setup.operation), nullptr);
            expectValidCall(*OperationTable::find(setup.operation), setup.arguments);
        }
        // The command line begins with "radozov" and the path or an alias.
        std::vector<Words> commands{spec.cli.path};
        // An example may be written with an alias instead of the main path, so both are collected
        // and one match is enough.
        commands.insert(commands.end(), spec.cli.aliases.begin(), spec.cli.aliases.end());
        const bool routed = std::any_of(commands.begin(), commands.end(), [&](const Words &words) {
            std::string prefix = "radozov";
            for (const auto &word : words) {
                prefix += " " + word;
            }
            // Equality covers commands without arguments, such as "radozov state". The blank after
            // the prefix makes the words match whole: for the path "set", a line starting with
            // "radozov settings" is not accepted.
            return spec.example.cli == prefix || spec.example.cli.starts_with(prefix + " ");
        });
        EXPECT_TRUE(routed) << spec.example.cli;
        for (const auto &line : spec.cliSetup) {
            EXPECT_TRUE(line.starts_with("radozov ")) << line;
        }
    }
    // Checks that the order makes sense for these examples: a preset is saved before it is loaded,
    // a change is made before it is undone, and an export writes the file that the import then
    // reads.
    EXPECT_EQ(operation("load_preset").exampleSetup.front().operation, "save_preset");
    EXPECT_EQ(operation("undo").exampleSetup.front().operation, "set_option");
    EXPECT_EQ(operation("import_settings").cliSetup,
              Words{"radozov export --file moorlane-settings.json"});
}

// The structure a JSON Schema validator and an MCP client rely on.
void expectValidSchema(const OperationSpec &spec, const RuntimeEnvironment &runtime) {
    // Kept in a local variable because the pointers taken below lead into it and are used until
    // the end of the function.
    const JSONValue schema = spec.inputSchema(runtime);
    const JSONObject *object = schema.objectValue();
    ASSERT_NE(object, nullptr);
    // The position of the keys is part of the expectation: type opens the schema and
    // additionalProperties closes it.
    EXPECT_EQ(object->keys().front(), "type");
    EXPECT_EQ(*schema["type"], JSONValue("object"));
    EXPECT_EQ(*schema["additionalProperties"], JSONValue(false));
    EXPECT_EQ(object->keys().back(), "additionalProperties");
    const JSONValue *properties = schema["properties"];
    const auto offered = spec.toolParameters(runtime);
    // properties is there exactly when a parameter is offered. An operation with none, or one that
    // loses them all in the given runtime, must leave the member out.
    EXPECT_EQ(properties != nullptr, !offered.empty());
    if (properties) {
        // Compares the keys as a list, so the schema has to name each offered parameter once and
        // in the declared order.
        EXPECT_EQ(properties->objectValue()->keys(), namesOf(offered));
        for (const auto &[name, property] : *properties->objectValue()) {
            const JSONValue *type = property["type"];
            ASSERT_NE(type, nullptr) << name;
            const auto validType = [](const JSONValue &t) {
                // Being static, the set is built once and can be used in the lambda without a
                // capture.
                static const std::set<std::string> types{"string", "number", "integer", "boolean",
                                                         "array",  "object", "null"};
                return t.stringValue() && types.contains(*t.stringValue());
            };
            // A type is either one word or a list of them, as in ["number","null"] for a size that
            // may be null. Each word in a list is checked by itself.
            if (const auto *list = type->arrayValue()) {
                EXPECT_TRUE(std::all_of(list->begin(), list->end(), validType)) << name;
            } else {
                EXPECT_TRUE(validType(*type)) << name;
            }
            ASSERT_NE(property["description"], nullptr) << name;
            // Stricter than the renderer, which writes an empty description for a parameter
            // without text. In the table every offered parameter must have a text, in the sandbox
            // too.
            EXPECT_FALSE(property["description"]->stringValue()->empty()) << name;
            if (const JSONValue *values = property["enum"]) {
                // An empty enum would allow no value at all.
                EXPECT_FALSE(values->arrayValue()->empty()) << name;
            }
            if (const JSONValue *minimum = property["minimum"]) {
                // Bounds come in pairs: where there is a minimum, a maximum is read without a
                // further test. A kind with a lower bound only would need this line changed. Equal
                // bounds are allowed.
                EXPECT_LE(*minimum->doubleValue(), *property["maximum"]->doubleValue()) << name;
            }
        }
    }
    if (const JSONValue *required = schema["required"]) {
        // Names under required only make sense beside properties. Since additional properties are
        // forbidden, a required name without a property could not be satisfied by any call.
        ASSERT_NE(properties, nullptr);
        EXPECT_FALSE(required->arrayValue()->empty());
        for (const auto &name : *required->arrayValue()) {
            EXPECT_TRUE(properties->objectValue()->contains(*name.stringValue()));
        }
    }
}

TEST(OperationTable, EveryInputSchemaIsWellFormedInBothRuntimes) {
    for (const auto &spec : OperationTable::all()) {
        SCOPED_TRACE(spec.name);
        expectValidSchema(spec, RuntimeEnvironment::unrestricted());
        // The second run covers the shorter parameter lists and the sandbox texts, which the
        // unrestricted run does not reach.
        expectValidSchema(spec, sandboxed());
        // toolOnly never shows on the command line, commandLineOnly never in a schema.
        for (const auto &parameter : spec.parameters) {
            // Built from flag(), as the usage line is, so underscores are already dashes. The
            // trailing blank keeps a flag from matching a longer one.
            const std::string flag = "--" + parameter.flag() + " ";
            // The appended blank lets a flag at the very end of the line match too.
            const std::string usage = spec.usage(RuntimeEnvironment::unrestricted()) + " ";
            if (parameter.access == ParameterSpec::Access::toolOnly) {
                EXPECT_EQ(usage.find(flag), std::string::npos) << parameter.name;
            }
            if (parameter.access == ParameterSpec::Access::commandLineOnly) {
                // Reads properties without a test, so an operation with a command-line parameter
                // must also offer at least one parameter to tools. export_settings, for one, has
                // include_document beside file.
                EXPECT_FALSE(spec.inputSchema(RuntimeEnvironment::unrestricted())["properties"]
                                 ->objectValue()
                                 ->contains(parameter.name));
            }
        }
    }
    // The smallest schema in the table's form, and the same text that an empty OperationSpec
    // gives.
    EXPECT_EQ(operation("get_state").inputSchema(sandboxed()).serialized(),
              R"({"type":"object","additionalProperties":false})");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
