/*
 * Checks how the resolver turns written references into docks, list targets, item indexes and
 * positions, and which error comes back when it can't. The dock and list tests build an Office,
 * whose displays and docks have fixed IDs, and ask it for a resolver in one of two call styles;
 * the item and position tests add sampleLayout, whose order fixes each expected number. Failures
 * are compared in full: code, message, hint, named parameter and candidates. The texts quote dock
 * references and item numbers, so a change to Office or sampleLayout shifts many expectations at
 * once.
 */
#include "control/engine/ReferenceResolver.h"

#include "core/model/DockLink.h"
#include "foundation/Url.h"
#include "tests/control/SettingsFixture.h"
#include "tests/control/engine/ReferenceTestSupport.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::candidatesOf;
using testing::controlErrorOf;
using testing::screen;
using testing::SettingsFixture;
using Position = ReferenceResolver::Position;

const std::string dellID = "D0000000-0000-4000-8000-000000000001";
const std::string lgID = "E0000000-0000-4000-8000-000000000001";
const std::string beefID = "F0000000-0000-4000-8000-000000000001";
const std::string spareID = "F0000000-0000-4000-8000-000000000002";

// The first digits are chosen for the prefix cases. bottomID and leftID both start with ABCD0000,
// so "abcd" matches two docks, while lgTopID starts with BEEF, the name of another display.
// Changing a first group changes what those cases test.
const Uuid bottomID = *Uuid::parse("ABCD0000-0000-4000-8000-000000000001");
const Uuid leftID = *Uuid::parse("ABCD0000-0000-4000-8000-000000000002");
const Uuid lgTopID = *Uuid::parse("BEEF0000-0000-4000-8000-000000000003");
const Uuid freeID = *Uuid::parse("3C5A9E10-0000-4000-8000-000000000004");
const Uuid beefRightID = *Uuid::parse("5D000000-0000-4000-8000-000000000005");
// The same text as freeID. A free dock has no edge to be named by, so its reference is its full
// ID, and the expected lists spell it in this upper-case form.
const std::string freeReference = "3C5A9E10-0000-4000-8000-000000000004";

// A main DELL with a shared bottom dock, an own left dock and a free dock; an LG with one dock
// at the top whose ID starts with "beef"; a display named Beef with one dock; a spare display
// without docks.
struct Office {
    // Holds the connected displays and the home directory; each resolver made below gets its
    // display directory and home path from here.
    FakeControlEnvironment environment;
    SettingsFixture fixture;

    Office() {
        // The order here is not the display number. Beef sits to the left at x = -1920 and DELL at
        // x = 0, and the round trip test expects "2/left" to mean the DELL, which comes first in
        // this list.
        environment.displays_ = {screen(dellID, "DELL U2720Q", true),
                                 screen(lgID, "LG UltraFine", false, {1920, 0, 2560, 1440}),
                                 screen(beefID, "Beef", false, {-1920, 0, 1920, 1080}),
                                 screen(spareID, "Spare", false, {0, 1080, 1920, 1080})};
        // The order of these calls is the order of settings.docks, which both the ID assignment
        // below and the expected reference lists rely on. The free dock is the fourth, so its ID
        // stands between lg/top and beef/right.
        fixture.dock(dellID, DockEdge::bottom)
            .dock(dellID, DockEdge::left, {testing::tab("Work", {SettingsFixture::app("Safari")})})
            .dock(lgID, DockEdge::top, {testing::tab("Side")})
            .freeDock(dellID)
            .dock(beefID, DockEdge::right)
            .edit([](DockSettings &settings) {
                // Replaces the docks' IDs with the known ones by position: ids[0] goes to the
                // DELL's bottom dock, ids[3] to its free dock. The loop runs over the docks, not
                // over this array, so a dock added above needs an entry here at the same place.
                const Uuid ids[] = {bottomID, leftID, lgTopID, freeID, beefRightID};
                for (std::size_t i = 0; i < settings.docks.size(); ++i) {
                    settings.docks[i].id = ids[i];
                }
            });
    }
    // The style decides how hints name the next call: a tool name such as add_dock, or a shell
    // command. Resolution itself is expected to be the same in both.
    ReferenceResolver resolver(CallStyle style = CallStyle::tool) {
        return resolverFor(fixture.settings(), style);
    }
    // Takes the settings separately, so that a test can keep the four displays and swap the docks,
    // for example for settings without docks.
    ReferenceResolver resolverFor(const DockSettings &settings, CallStyle style = CallStyle::tool) {
        return ReferenceResolver(settings, DisplayDirectory(environment, settings, style),
                                 environment.homeDirectory());
    }
};

TEST(ReferenceResolverTests, DockReferencesResolveAndRoundTrip) {
    Office office;
    const ReferenceResolver resolver = office.resolver();
    // References come back in settings order, not sorted: lg/top and the free dock stand before
    // beef/right.
    EXPECT_EQ(resolver.allDockReferences(),
              (std::vector<std::string>{"dell/bottom", "dell/left", "lg/top", freeReference,
                                        "beef/right"}));
    // The round trip: the reference made for a dock must lead back to that same dock. This covers
    // the free dock too, whose reference is an ID rather than display and edge.
    for (const DockConfig &dock : resolver.settings().docks) {
        EXPECT_EQ(resolver.dock(resolver.reference(dock), "dock").id, dock.id);
    }
    // Case and blanks around either part are ignored, and a display may be given by alias, by
    // "main" or by number. "beef" and "beef0000" show the order of lookup: the first is a
    // display's name and gives that display's dock, the second names no display and so is read as
    // the start of lgTopID. An ID prefix may run past a hyphen, as "3C5A9E10-0000" does.
    const std::pair<std::string, Uuid> cases[] = {
        {"dell/Bottom ", bottomID},
        {"dell / bottom", bottomID},
        {"DELL/LEFT", leftID},
        {"main/left", leftID},
        {"2/left", leftID},
        // A display with one dock names that dock, whatever its edge.
        {"lg", lgTopID},
        // A display's name wins over the same text as a dock ID prefix.
        {"beef", beefRightID},
        {"beef0000", lgTopID},
        {"3c5a9e10", freeID},
        {"3C5A9E10-0000", freeID},
        {freeReference, freeID},
        {"abcd0000-0000-4000-8000-000000000002", leftID},
    };
    for (const auto &[reference, id] : cases) {
        EXPECT_EQ(resolver.dock(reference, "dock").id, id) << reference;
    }
    // "shared" is a word of its own for lists, trimmed and matched without regard to case. Other
    // texts go the way of a dock reference, so the result carries the dock's ID and not the text.
    EXPECT_EQ(resolver.list("  Shared\n", "list"), ListTarget::shared());
    EXPECT_EQ(resolver.list("dell/bottom", "list"), ListTarget::dock(bottomID));
}

// A resolver made over the environment lists and names the remembered displays only when a
// reference needs them; a connected display's docks are named without them, as they would be
// with them.
TEST(ReferenceResolverTests, DockReferencesAreTheSameWhenTheDirectoryIsMadeOnFirstNeed) {
    // Both twins carry the connected DELL's name, so only their IDs can tell them apart. The
    // expected suffixes follow the ID order: the one ending in 2 gets "-2", the one ending in 3
    // gets "-3".
    const std::string twin2 = "D0000000-0000-4000-8000-000000000002";
    const std::string twin3 = "D0000000-0000-4000-8000-000000000003";
    const std::string acerID = "A0000000-0000-4000-8000-000000000001";
    const std::string builtInID = "B0000000-0000-4000-8000-000000000001";
    // One arrangement of connected and remembered displays. docks and expected run in parallel:
    // expected[i] is the reference of the dock added i-th, so both must keep the same length and
    // order.
    struct Case {
        std::vector<ControlDisplay> listed;
        // Maps a display's ID to the name it had when last known. A display in here but not in
        // listed counts as unplugged.
        TextMap remembered;
        std::vector<std::pair<std::string, DockEdge>> docks;
        std::vector<std::string> expected;
    };
    // A remembered display uses up a suffix even without a dock: in the first case twin2 has none,
    // yet twin3 is "dell-3" and not "dell-2". In the third case two connected displays share the
    // name, so the aliases carry the model as well, and the nameless LG takes "lg" ahead of the
    // unplugged display of the same name, which becomes "lg-2".
    const Case cases[] = {
        // Unplugged twins of the connected display, one with a dock.
        {{screen(dellID, "DELL U2720Q", true)},
         {{twin2, "DELL U2720Q"}, {twin3, "DELL U2720Q"}},
         {{dellID, DockEdge::bottom}, {twin3, DockEdge::left}},
         {"dell/bottom", "dell-3/left"}},
        // A remembered display sorting before the connected ones and a built-in one.
        {{screen(dellID, "DELL U2720Q", true),
          screen(builtInID, "Built-in Retina Display", false, {-1512, 0, 1512, 982}, true)},
         {{acerID, "Acer Monitor"}, {twin2, "Built-in Display"}},
         {{acerID, DockEdge::top},
          {builtInID, DockEdge::bottom},
          {dellID, DockEdge::right},
          {twin2, DockEdge::left}},
         {"acer/top", "built-in/bottom", "dell/right", "built-in-2/left"}},
        // Two connected twins and an unplugged one; a nameless connected display takes the
        // remembered name, which a remembered display shares.
        {{screen(dellID, "DELL U2720Q", true), screen(twin2, "DELL U2720Q"), screen(lgID, "")},
         {{lgID, "LG UltraFine"}, {spareID, "LG UltraFine"}, {twin3, "DELL U2720Q"}},
         {{twin3, DockEdge::bottom},
          {twin2, DockEdge::bottom},
          {lgID, DockEdge::top},
          {spareID, DockEdge::top}},
         {"dell-u2720q-3/bottom", "dell-u2720q-2/bottom", "lg/top", "lg-2/top"}},
        // No display listed at all; a dock on a display nothing remembers.
        {{},
         {{dellID, "DELL U2720Q"}},
         {{dellID, DockEdge::bottom}, {beefID, DockEdge::left}},
         {"dell/bottom", "unknown/left"}},
    };
    for (const Case &c : cases) {
        FakeControlEnvironment environment;
        environment.displays_ = c.listed;
        SettingsFixture fixture;
        for (const auto &[uuid, edge] : c.docks) {
            fixture.dock(uuid, edge);
        }
        // The remembered names go in before any resolver is made, as all three below have to work
        // from the same names.
        fixture.edit([&](DockSettings &settings) { settings.knownDisplays = c.remembered; });
        const DockSettings &settings = fixture.settings();
        const std::string home = environment.homeDirectory();
        // The baseline: its display directory is complete before the resolver exists. The two
        // below are handed the environment instead and must give the same answers.
        const ReferenceResolver made(
            settings, DisplayDirectory(environment, settings, CallStyle::tool), home);
        const ReferenceResolver lazy(settings, environment, CallStyle::tool, home);
        const ReferenceResolver lent =
            ReferenceResolver::over(settings, environment, CallStyle::tool, home);
        EXPECT_EQ(made.allDockReferences(), c.expected);
        // Each dock alone first, so that a connected display's is named before the directory is
        // made, then all once it is.
        for (std::size_t i = 0; i < settings.docks.size(); ++i) {
            // Dock by dock, this compares the name given on its own with the one from the full
            // list. A suffix that depended on whether the directory already existed would show up
            // here, for example "dell" turning into "dell-u2720q".
            EXPECT_EQ(lazy.reference(settings.docks[i]), c.expected[i]) << c.expected[i];
        }
        // Asked again on the same resolver, so that references given out earlier are shown to stay
        // valid once all docks have been named.
        EXPECT_EQ(lazy.allDockReferences(), c.expected);
        EXPECT_EQ(lent.allDockReferences(), c.expected);
        // Compares the directories themselves, including displays without a dock such as twin2 in
        // the first case, which no dock reference would reveal.
        EXPECT_EQ(lent.displays().entries(), made.displays().entries());
    }
}

// Each failure must tell the caller how to go on, so the hints are compared word for word. The
// candidates narrow with the reference: all docks when nothing matched, only the display's docks
// when the display was found and has some.
TEST(ReferenceResolverTests, DockFailuresNameTheNextCall) {
    Office office;
    const ReferenceResolver tool = office.resolver();
    const ReferenceResolver commandLine = office.resolver(CallStyle::commandLine);
    const std::vector<std::string> all = {"dell/bottom", "dell/left", "lg/top", freeReference,
                                          "beef/right"};
    // The hint for a reference that gives no clue to a display. It lists the same docks in the
    // same order as the vector above, so the two must be changed together.
    const std::string general = "Call list_docks and use one of: dell/bottom, dell/left, lg/top, " +
                                freeReference + ", beef/right.";
    struct Case {
        // Refers to one of the two resolvers above rather than holding its own, so they have to
        // outlive the table.
        const ReferenceResolver &resolver;
        std::string reference;
        ControlErrorCode code;
        std::string message;
        std::string hint;
        std::vector<std::string> candidates;
    };
    // "abc" starts two dock IDs yet is reported as not found, while "abcd" is ambiguous: three
    // characters are too few for an ID prefix. "dell" counts three docks because the free dock
    // belongs to that display as well. "spare" is a known display without docks, so its hint
    // offers to create one and the candidates fall back to all docks. In "nowhere/top" the display
    // part fails first, hence displayNotFound with display aliases as candidates.
    const Case cases[] = {
        {tool, "  ", ControlErrorCode::invalidArgument, "The dock reference is empty.", general,
         all},
        {tool, "Shared", ControlErrorCode::invalidArgument,
         "\"shared\" is the shared item list, not a dock.",
         "This operation needs one dock. " + general, all},
        {tool, "abc", ControlErrorCode::dockNotFound, "No dock matches \"abc\".", general, all},
        {tool, "zzzz", ControlErrorCode::dockNotFound, "No dock matches \"zzzz\".", general, all},
        {tool,
         "abcd",
         ControlErrorCode::ambiguousDock,
         "2 dock ids start with \"abcd\".",
         "Use the full id or the reference: dell/bottom, dell/left.",
         {"dell/bottom", "dell/left"}},
        {tool,
         "dell",
         ControlErrorCode::ambiguousDock,
         "DELL U2720Q has 3 docks: dell/bottom, dell/left, " + freeReference + ".",
         "Name the edge too: dell/bottom or dell/left or " + freeReference + ".",
         {"dell/bottom", "dell/left", freeReference}},
        {tool, "spare", ControlErrorCode::dockNotFound, "Spare has no dock.",
         "Create one with add_dock (display \"spare\", edge bottom, top, left, right).", all},
        {commandLine, "spare", ControlErrorCode::dockNotFound, "Spare has no dock.",
         "Create one with radozov dock add spare <bottom|top|left|right>.", all},
        {tool,
         "dell/right",
         ControlErrorCode::dockNotFound,
         "There is no dock at the right edge of DELL U2720Q. Docks on that display: dell/bottom, "
         "dell/left, " +
             freeReference + ".",
         "Create it with add_dock (display \"dell\", edge \"right\"), or use dell/bottom or "
         "dell/left or " +
             freeReference + ".",
         {"dell/bottom", "dell/left", freeReference}},
        {commandLine, "spare/top", ControlErrorCode::dockNotFound,
         "There is no dock at the top edge of Spare. That display has no dock.",
         "Create it with radozov dock add spare top.", all},
        {tool,
         "nowhere/top",
         ControlErrorCode::displayNotFound,
         "No display matches \"nowhere\".",
         "Call list_displays and use one of the aliases: beef, dell, lg, spare.",
         {"beef", "dell", "lg", "spare"}},
    };
    for (const Case &c : cases) {
        const ControlError error = controlErrorOf([&] { c.resolver.dock(c.reference, "dock"); });
        EXPECT_EQ(error.code, c.code) << c.reference;
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
        // The second argument of dock() comes back here, so the caller learns which of its
        // parameters was wrong.
        EXPECT_EQ(*error.details["parameter"], JSONValue("dock"));
        EXPECT_EQ(candidatesOf(error), c.candidates);
    }

    // A word that is no edge is a malformed argument, unlike "dell/right", which is well formed
    // and merely finds no dock. The message shows the word trimmed and in lower case: "Bottm "
    // becomes "bottm".
    const ControlError edge = controlErrorOf([&] { tool.dock("dell/Bottm ", "dock"); });
    EXPECT_EQ(edge.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(edge.message, "\"bottm\" is not an edge.");
    EXPECT_EQ(edge.hint, "Write the dock as \"<display>/<edge>\" with edge = bottom, top, left, "
                         "right, e.g. \"dell/bottom\".");
    // The whole object is compared as text, so the order of the keys counts, and so does the
    // absence of candidates: a wrong edge lists the allowed words instead.
    EXPECT_EQ(JSONValue(edge.details).serialized(),
              "{\"parameter\":\"dock\",\"allowed\":[\"bottom\",\"top\",\"left\",\"right\"]}");

    // A free dock is never reached by its display and an edge.
    EXPECT_EQ(controlErrorOf([&] { tool.dock("dell/top", "dock"); }).code,
              ControlErrorCode::dockNotFound);
}

// list() reports the failures of a dock reference and adds a sentence to some hints. "nope"
// matches nothing and "dell" matches several docks, and both get it; a wrong edge or an empty text
// is malformed and keeps its plain hint.
TEST(ReferenceResolverTests, ListsAddTheSharedListToDockNotFoundHintsOnly) {
    Office office;
    const ReferenceResolver resolver = office.resolver();
    // Starts with a blank because it is appended to a hint that is already complete.
    const std::string shared = " Use \"shared\" for the list that all mirrored docks show.";
    EXPECT_TRUE(controlErrorOf([&] { resolver.list("nope", "list"); }).hint.ends_with(shared));
    EXPECT_TRUE(controlErrorOf([&] { resolver.list("dell", "list"); }).hint.ends_with(shared));
    EXPECT_FALSE(controlErrorOf([&] { resolver.list("dell/up", "list"); }).hint.ends_with(shared));
    EXPECT_FALSE(controlErrorOf([&] { resolver.list("", "list"); }).hint.ends_with(shared));

    // Without docks the hints say how to make one.
    const ReferenceResolver empty = office.resolverFor(SettingsFixture().settings());
    const ControlError none = controlErrorOf([&] { empty.dock("dell/up", "dock"); });
    EXPECT_EQ(none.hint, "Write the dock as \"<display>/<edge>\" with edge = bottom, top, left, "
                         "right, e.g. \"main/bottom\".");
    // With no docks to list, the advice to call list_docks would lead nowhere, so the hint goes
    // straight to creating one. The command line check below expects the same advice in its own
    // wording.
    EXPECT_EQ(controlErrorOf([&] { empty.dock("zzzz", "dock"); }).hint,
              "There is no dock yet. Create one with add_dock (display, edge).");
    EXPECT_EQ(controlErrorOf([&] {
                  office.resolverFor(SettingsFixture().settings(), CallStyle::commandLine)
                      .dock("zzzz", "dock");
              }).hint,
              "There is no dock yet. Create one with radozov dock add <display> <edge>.");
}

// Safari, Mail, Downloads, the Trash, two separators, a clock, a group named 1, a spacer, a
// link, an action and the IP address widget.
DockLayout sampleLayout() {
    DockLayout layout;
    // The item at index i is shown as number i + 1. Some entries are there to collide: the two
    // separators share a name, and the group called "1" stands eighth while Safari holds position
    // 1. Mail is given no name, so "Mail" has to come from its path. New items belong at the end,
    // or the expected indexes and labels move.
    layout.items = {
        DockItem::app("/Applications/Safari.app", "com.apple.Safari", "Safari"),
        DockItem::app("/Applications/Mail.app", "com.apple.mail"),
        SettingsFixture::folder("/home/tester/Downloads"),
        DockItem::trash(),
        DockItem::separator(),
        DockItem::separator(),
        DockItem::widgetItem(DockWidget::clock),
        DockItem::group("1", {DockItem::app("/Applications/Notes.app")}),
        DockItem::spacer(SpacerSize::large),
        DockItem::link(*DockLink::url("https://www.example.com/a")),
        DockItem{.id = Uuid::random(),
                 .kind = DockItemKind::action,
                 .action = DockAction(DockActionKind::volumeUp)},
        DockItem::widgetItem(DockWidget::ipAddress),
    };
    return layout;
}

// References count from 1 and the result from 0, so number 1 is expected as index 0.
TEST(ReferenceResolverTests, ItemsResolveByNumberIDBundlePathNameWordWidgetAndFile) {
    Office office;
    const ReferenceResolver resolver = office.resolver();
    const DockLayout layout = sampleLayout();
    // A number may arrive as an integer, a whole double, an exact number or a text with blanks and
    // a plus sign. Paths are normalised before they are compared, so a trailing slash and "x/.."
    // make no difference. "\xE2\x80\x8B" is a zero-width space, which must not keep "SAFARI" from
    // matching. A widget answers both to its shown name, "Clock widget", and to "widget:" with its
    // kind, in either case.
    const std::pair<JSONValue, std::size_t> cases[] = {
        {JSONValue(1), 0},
        {JSONValue(2.0), 1},
        {JSONValue::exactNumber("3"), 2},
        {JSONValue("2"), 1}, // no item is named 2
        {JSONValue(" +2 "), 1},
        {JSONValue(layout.items[4].id.text()), 4},
        {JSONValue(unicode::lowercased(layout.items[4].id.text())), 4},
        {JSONValue("COM.APPLE.MAIL"), 1},
        {JSONValue("~/Downloads"), 2},
        {JSONValue("~/Downloads/"), 2},
        {JSONValue("/home/tester/x/../Downloads"), 2},
        {JSONValue("/home/tester/Downloads"), 2},
        {JSONValue("Safari.app"), 0},
        {JSONValue("safari"), 0},
        {JSONValue("SAFARI\xE2\x80\x8B"), 0},
        {JSONValue("mail"), 1},
        {JSONValue("Trash"), 3},
        {JSONValue("spacer"), 8},
        {JSONValue("Clock widget"), 6},
        {JSONValue("widget:clock"), 6},
        {JSONValue("widget:ipAddress"), 11},
        {JSONValue("WIDGET:IPADDRESS"), 11},
        {JSONValue("example.com"), 9},
        {JSONValue("volumeUp action"), 10},
    };
    for (const auto &[reference, index] : cases) {
        EXPECT_EQ(resolver.itemIndex(reference, layout, "shared list", "item"), index)
            << reference.serialized();
    }
}

TEST(ReferenceResolverTests, ItemFailuresNameTheListAndItsItems) {
    Office office;
    const ReferenceResolver tool = office.resolver();
    const ReferenceResolver commandLine = office.resolver(CallStyle::commandLine);
    const DockLayout layout = sampleLayout();
    // The form in which items are offered as candidates: the number counted from 1, then the shown
    // name. The number is what tells the two separators apart.
    const std::vector<std::string> labels = {
        "1: Safari",    "2: Mail",         "3: Downloads",        "4: Trash",
        "5: separator", "6: separator",    "7: Clock widget",     "8: 1",
        "9: spacer",    "10: example.com", "11: volumeUp action", "12: Ipaddress widget"};
    const std::string listHint = "Items in the shared list: 1: Safari, 2: Mail, 3: Downloads, 4: "
                                 "Trash, 5: separator, 6: separator, 7: Clock widget, 8: 1, 9: "
                                 "spacer, 10: example.com, 11: volumeUp action, 12: Ipaddress "
                                 "widget.";
    // The end shared by the out-of-range messages. It is put together from the list name handed to
    // itemIndex and the size of the layout, here 12.
    const std::string notCount = "; the shared list has 12 items.";
    struct Case {
        const ReferenceResolver &resolver;
        JSONValue reference;
        ControlErrorCode code;
        std::string message;
        std::string hint;
        std::vector<std::string> candidates;
    };
    // Zero and negative numbers are read as numbers and not found, whereas 2.5 is an invalid
    // argument. The exact number "1x" can't be read as a number at all and is refused by its type.
    // "Saf" is only part of a name: it selects nothing but leads to a suggestion with that one
    // candidate. The text " 1 " is ambiguous between Safari's position and the group's name, while
    // the JSON number 1 means the position alone, which is why the tool hint recommends it; a
    // command line has no JSON number to offer.
    const Case cases[] = {
        {tool, JSONValue(13), ControlErrorCode::itemNotFound,
         "There is no item number 13" + notCount, listHint, labels},
        {tool, JSONValue(0), ControlErrorCode::itemNotFound, "There is no item number 0" + notCount,
         listHint, labels},
        {tool, JSONValue("-3"), ControlErrorCode::itemNotFound,
         "There is no item number -3" + notCount, listHint, labels},
        // Beyond 64 bits, as text, as an exact number and as a double: not found, as written.
        {tool, JSONValue("99999999999999999999"), ControlErrorCode::itemNotFound,
         "There is no item number 99999999999999999999" + notCount, listHint, labels},
        {tool, JSONValue::exactNumber("99999999999999999999"), ControlErrorCode::itemNotFound,
         "There is no item number 99999999999999999999" + notCount, listHint, labels},
        {tool, JSONValue(1e300), ControlErrorCode::itemNotFound,
         "There is no item number 1e+300" + notCount, listHint, labels},
        {tool, JSONValue(2.5), ControlErrorCode::invalidArgument,
         "The item number must be a whole number, not 2.5.", listHint, labels},
        {tool, JSONValue(true), ControlErrorCode::invalidArgument,
         "The item reference must be a name, bundle id, path or number, not boolean.", listHint,
         labels},
        {tool, JSONValue(), ControlErrorCode::invalidArgument,
         "The item reference must be a name, bundle id, path or number, not null.", listHint,
         labels},
        {tool, JSONValue(JSONValue::Array{}), ControlErrorCode::invalidArgument,
         "The item reference must be a name, bundle id, path or number, not array.", listHint,
         labels},
        {tool, JSONValue(JSONObject{}), ControlErrorCode::invalidArgument,
         "The item reference must be a name, bundle id, path or number, not object.", listHint,
         labels},
        {tool, JSONValue::exactNumber("1x"), ControlErrorCode::invalidArgument,
         "The item reference must be a name, bundle id, path or number, not number.", listHint,
         labels},
        {tool, JSONValue(" \n"), ControlErrorCode::invalidArgument, "The item reference is empty.",
         listHint, labels},
        {tool, JSONValue("zzz"), ControlErrorCode::itemNotFound,
         "No item in the shared list matches \"zzz\".", listHint, labels},
        {tool,
         JSONValue("Saf"),
         ControlErrorCode::itemNotFound,
         "No item in the shared list is called \"Saf\".",
         "Did you mean Safari? A name must match completely; a part of it selects nothing. Use "
         "the full name, the bundle id, the path or the number.",
         {"1: Safari"}},
        {tool,
         JSONValue("separator"),
         ControlErrorCode::ambiguousItem,
         "\"separator\" matches 2 items in the shared list: 5: separator, 6: separator.",
         "Use the number in front of the item you mean.",
         {"5: separator", "6: separator"}},
        // The position of one item and the name of another.
        {tool,
         JSONValue(" 1 "),
         ControlErrorCode::ambiguousItem,
         "\"1\" is the position of one item and the name of another in the shared list: 1: "
         "Safari, 8: 1.",
         "For the position pass a JSON number (item: 1); for the item called \"1\" pass its "
         "bundle id, its path or its id (list_items shows it; a group has only the id).",
         {"1: Safari", "8: 1"}},
        {commandLine,
         JSONValue("1"),
         ControlErrorCode::ambiguousItem,
         "\"1\" is the position of one item and the name of another in the shared list: 1: "
         "Safari, 8: 1.",
         "Name the item you mean by its bundle id, its path or its id instead (radozov item list "
         "--json shows the id; a group has only the id).",
         {"1: Safari", "8: 1"}},
    };
    for (const Case &c : cases) {
        // The index itself is dropped; a case that resolved instead of failing would be a mistake
        // in the table or the resolver.
        const ControlError error = controlErrorOf(
            [&] { c.resolver.itemIndex(c.reference, layout, "shared list", "item"); });
        EXPECT_EQ(error.code, c.code) << c.reference.serialized();
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.hint, c.hint);
        EXPECT_EQ(*error.details["parameter"], JSONValue("item"));
        EXPECT_EQ(candidatesOf(error), c.candidates);
    }

    // A number that is also the name of the item at that number is no ambiguity.
    const DockLayout second({DockItem::trash(), DockItem::group("2", {})});
    EXPECT_EQ(tool.itemIndex(JSONValue("2"), second, "dock list", "item"), 1u);
    const DockLayout one({DockItem::trash()});
    EXPECT_EQ(
        controlErrorOf([&] { tool.itemIndex(JSONValue(2), one, "dock list", "item"); }).message,
        "There is no item number 2; the dock list has 1 items.");
    // An empty layout has no items to list, so the hint says so in place of the usual enumeration.
    EXPECT_EQ(controlErrorOf([&] {
                  tool.itemIndex(JSONValue("x"), DockLayout(), "dock list", "i");
              }).hint,
              "The dock list is empty.");
}

// normalizedPath works on the text and the given home folder, so the folders here need not exist.
// It yields nullopt for a tilde form it doesn't expand, rather than a guess.
TEST(ReferenceResolverTests, TildePathsExpandOnlyForTheHomeFolder) {
    EXPECT_EQ(ReferenceResolver::normalizedPath("~", "/home/tester"), "/home/tester");
    EXPECT_EQ(ReferenceResolver::normalizedPath("~/", "/home/tester"), "/home/tester");
    // "a/./b/../c/" reduces to "a/c": the dot goes, "b" is cancelled by "..", and the final slash
    // is dropped. The slash at the end of the home folder must not be doubled either.
    EXPECT_EQ(ReferenceResolver::normalizedPath("~/a/./b/../c/", "/home/tester/"),
              "/home/tester/a/c");
    EXPECT_EQ(ReferenceResolver::normalizedPath("/x//y/..", "/home/tester"), "/x");
    // "~guest" asks for another user's home, which the given home folder can't answer. "~~" is
    // refused as well: only "~" alone or before a slash stands for home.
    EXPECT_EQ(ReferenceResolver::normalizedPath("~guest/x", "/home/tester"), std::nullopt);
    EXPECT_EQ(ReferenceResolver::normalizedPath("~~", "/home/tester"), std::nullopt);

    // "~guest/notes.txt" never means <working folder>/~guest/notes.txt.
    Office office;
    // The layout holds exactly the path that a relative reading would produce, so such a reading
    // would find the item and the check for itemNotFound would fail.
    const DockLayout layout({SettingsFixture::file(
        appendingPathComponent(currentWorkingDirectory(), "~guest/notes.txt"))});
    EXPECT_EQ(controlErrorOf([&] {
                  office.resolver().itemIndex(JSONValue("~guest/notes.txt"), layout, "list",
                                              "item");
              }).code,
              ControlErrorCode::itemNotFound);
}

TEST(ReferenceResolverTests, PositionsReadNumbersWordsAndRelativePlaces) {
    Office office;
    const ReferenceResolver resolver = office.resolver();
    const DockLayout layout = sampleLayout();
    // Numbers are passed on without a range check: 0, 99 and -2 are accepted although the list has
    // 12 items. at() keeps the number as given, while relative() holds an index counted from 0, so
    // "before:Mail" and "after:2" both carry 1. The flag is true for after. Words, prefixes and
    // item names ignore case, and a blank after the colon is allowed.
    const std::pair<JSONValue, Position> cases[] = {
        {JSONValue(0), Position::at(0)},
        {JSONValue(99), Position::at(99)},
        {JSONValue(3.0), Position::at(3)},
        {JSONValue(" +3 "), Position::at(3)},
        {JSONValue("-2"), Position::at(-2)},
        {JSONValue(" First "), Position::start()},
        {JSONValue("beginning"), Position::start()},
        {JSONValue("START"), Position::start()},
        {JSONValue("LAST"), Position::end()},
        {JSONValue("end"), Position::end()},
        {JSONValue("before:Mail"), Position::relative(1, false)},
        {JSONValue("AFTER: mail"), Position::relative(1, true)},
        {JSONValue("after:2"), Position::relative(1, true)},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(resolver.position(value, layout, "shared list"), expected) << value.serialized();
    }

    // Beyond 64 bits: a number no list reaches, echoed as written.
    const Position huge = resolver.position(JSONValue("99999999999999999999"), layout, "list");
    EXPECT_EQ(huge.kind, Position::Kind::number);
    EXPECT_EQ(huge.number, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(huge.written, "99999999999999999999");
    EXPECT_EQ(resolver.position(JSONValue("-99999999999999999999"), layout, "list").number,
              std::numeric_limits<std::int64_t>::min());
    // A position made from a number fills in its written form too, so both ways of making one can
    // be quoted alike.
    EXPECT_EQ(Position::at(-2).written, "-2");

    const std::string hint =
        "Use a number from 1, \"start\", \"end\", \"before:<item>\" or \"after:<item>\".";
    // Positions are stricter than item references about numbers: the exact number "3" is refused
    // here but accepted by itemIndex, and 1e16 is refused although it is whole. "before" without a
    // colon and an item is no position, and " middle " is quoted trimmed.
    const std::pair<JSONValue, std::string> failures[] = {
        {JSONValue(2.5), "The position must be a number or a text, not number."},
        {JSONValue(1e16), "The position must be a number or a text, not number."},
        {JSONValue::exactNumber("3"), "The position must be a number or a text, not number."},
        {JSONValue(true), "The position must be a number or a text, not boolean."},
        {JSONValue(), "The position must be a number or a text, not null."},
        {JSONValue(JSONObject{}), "The position must be a number or a text, not object."},
        {JSONValue(" middle "), "\"middle\" is not a position."},
        {JSONValue("before"), "\"before\" is not a position."},
    };
    for (const auto &[value, message] : failures) {
        // A named reference: clang before version 16 cannot capture a structured binding.
        const JSONValue &given = value;
        const ControlError error =
            controlErrorOf([&] { resolver.position(given, layout, "shared list"); });
        EXPECT_EQ(error.code, ControlErrorCode::invalidPosition) << value.serialized();
        EXPECT_EQ(error.message, message);
        EXPECT_EQ(error.hint, hint);
        // No candidates here, since the hint already names every accepted form.
        EXPECT_EQ(JSONValue(error.details).serialized(), "{\"parameter\":\"position\"}");
    }

    // When the item behind "before:" fails, its own error code is kept and its message is prefixed
    // with the position, trimmed but in the caller's spelling. The parameter is "position",
    // because that is the argument the caller passed.
    const ControlError relative = controlErrorOf(
        [&] { resolver.position(JSONValue(" before:Nope "), layout, "shared list"); });
    EXPECT_EQ(relative.code, ControlErrorCode::itemNotFound);
    EXPECT_EQ(relative.message,
              "Position \"before:Nope\": No item in the shared list matches \"Nope\".");
    EXPECT_EQ(*relative.details["parameter"], JSONValue("position"));
    // Ambiguity passes through in the same way: the layout has two separators, so there is no
    // single one to go after.
    EXPECT_EQ(controlErrorOf([&] {
                  resolver.position(JSONValue("after:separator"), layout, "shared list");
              }).code,
              ControlErrorCode::ambiguousItem);
}

TEST(ReferenceResolverTests, ShownNamesFollowTheItemKind) {
    // Takes the item by value and returns the changed copy, so any factory result can be given a
    // name in place.
    auto named = [](DockItem item, std::optional<std::string> name) {
        item.name = std::move(name);
        return item;
    };
    // These four items lack the part their kind is usually named by, and name() has to fall back
    // to a fixed word for each instead of reading an absent value.
    DockItem noWidget{.id = Uuid::random(), .kind = DockItemKind::widget};
    DockItem noAction{.id = Uuid::random(), .kind = DockItemKind::action};
    DockItem noLink{.id = Uuid::random(), .kind = DockItemKind::link};
    DockItem noPath{.id = Uuid::random(), .kind = DockItemKind::folder};
    const std::pair<DockItem, std::string> cases[] = {
        {DockItem::app("/Applications/Safari.app", "com.apple.Safari", "Safari"), "Safari"},
        {DockItem::app("/Applications/Mail.app"), "Mail"},
        // Only the six invisible characters make a name empty; a blank one still counts.
        {named(DockItem::app("/Applications/Mail.app"), "\xE2\x80\x8B\xC2\xAD"), "Mail"},
        {named(DockItem::app("/Applications/Mail.app"), " "), " "},
        {noPath, "folder"},
        {SettingsFixture::file("/a/Report.pdf"), "Report"},
        {DockItem::separator(), "separator"},
        {DockItem::trash(), "Trash"},
        {DockItem::spacer(SpacerSize::flexible), "spacer"},
        {DockItem::group(std::nullopt, {}), "Group"},
        {DockItem::group("Tools", {}), "Tools"},
        {DockItem::widgetItem(DockWidget::bluetoothBattery), "Bluetoothbattery widget"},
        {DockItem::widgetItem(DockWidget::ipAddress), "Ipaddress widget"},
        {noWidget, "Unknown widget"},
        {DockItem::link(*DockLink::url("https://www.example.com/a")), "example.com"},
        {DockItem::link(*DockLink::url("https://example.org"), "Docs"), "Docs"},
        {noLink, "link"},
        {DockItem{.id = Uuid::random(),
                  .kind = DockItemKind::action,
                  .action = DockAction(DockActionKind::ejectVolumes)},
         "ejectVolumes action"},
        {noAction, "unknown action"},
    };
    for (const auto &[item, expected] : cases) {
        // name() needs no resolver: the shown name depends on the item alone, not on the displays
        // or the list around it.
        EXPECT_EQ(ReferenceResolver::name(item), expected) << expected;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
