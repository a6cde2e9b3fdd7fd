/*
 * Checks that validating a set of dock tabs reports the expected first fault, with its exact path,
 * or accepts the set. A table pairs a function that builds a set with the error it must raise, and
 * one loop builds each set, runs the validation through a helper that turns the exception into a
 * value, and compares the two. The builders above the table make items that pass the checks except
 * where a row breaks them on purpose. Several rows carry two faults, so the table also pins the
 * order of the checks. A second test calls the text check directly, without a set around it.
 */
#include "core/model/DockLink.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::capacity;
using testing::invalid;
using testing::tab;
using testing::tabSet;

// Root path handed to validateSet, so every path expected from it begins with this text. The three
// strings are built from one another and then used by the table, and they are initialised in the
// order written, so they must stay above it.
const std::string P = "sharedTabs";
// Path of the item that oneItem places: first tab, first item. It fits only sets of that shape;
// rows with several tabs spell out their own indexes.
const std::string I = "sharedTabs.tabs[0].layout.items[0]";
// Path of the first member of that same item, used when the item is a group.
const std::string M = I + ".members[0]";

// Turns the thrown fault into a value, with nullopt meaning that the set passed. Only TabError is
// caught, so an exception of another type leaves the helper and fails the test instead of being
// taken for a validation result.
std::optional<TabError> faultOf(const DockTabSet &set) {
    try {
        DockSettings::validateSet(set, P);
    } catch (const TabError &error) {
        return error;
    }
    return std::nullopt;
}

// The paths are absolute and differ by number, so apps(2) gives /Applications/A0.app and
// /Applications/A1.app. Rows about counts need items that pass on their own, otherwise an item
// fault would be reported before the count.
std::vector<DockItem> apps(int count) {
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n)
        items.push_back(DockItem::app("/Applications/A" + std::to_string(n) + ".app"));
    return items;
}

// Makes tabs named T0, T1 and so on; a count of 0 gives an empty list.
std::vector<DockTab> tabs(int count) {
    std::vector<DockTab> result;
    for (int n = 0; n < count; ++n)
        result.push_back(tab("T" + std::to_string(n)));
    return result;
}

// The action is assigned to the field as it is, so a row can pass one that the validation must
// refuse.
DockItem actionItem(DockAction action) {
    DockItem item{.id = Uuid::random(), .kind = DockItemKind::action};
    item.action = std::move(action);
    return item;
}

// Passing nullopt leaves the action without a device, which the rows keep apart from a blank text;
// both are refused under deviceUID.
DockItem audioOutput(std::optional<std::string> deviceUID) {
    DockAction action(DockActionKind::audioOutput);
    action.deviceUID = std::move(deviceUID);
    return actionItem(action);
}

// A sequence of one step, the step's fields assigned after construction so that values the
// constructors would normalise away reach the validation.
DockItem sequenceWithStep(DockActionKind kind, std::optional<double> pause,
                          std::optional<std::string> deviceUID = std::nullopt) {
    // Built as a plain copy step and then given the wanted kind, so kinds that are refused as
    // steps, such as a sequence within a sequence, can be set up as well.
    DockAction step(DockActionKind::copy);
    step.kind = kind;
    step.deviceUID = std::move(deviceUID);
    DockAction sequence(DockActionKind::sequence);
    // The list must exist before the pause is written into its first element. Rows using this
    // expect pauses of 0.1 and 10 to pass, and 0.09, 10.5 and NaN to fail at steps[0]; a bad
    // device is reported deeper, at steps[0].action.deviceUID.
    sequence.steps = std::vector<DockActionStep>{DockActionStep(step)};
    (*sequence.steps)[0].pause = pause;
    return actionItem(sequence);
}

// Takes coordinates unchecked, so out-of-range, infinite and NaN values reach the validation.
DockItem weather(std::string name, double latitude, double longitude) {
    DockItem item = DockItem::widgetItem(DockWidget::weather);
    item.weatherLocation = DockWeatherLocation{std::move(name), latitude, longitude};
    return item;
}

// Without a symbol argument the field is nullopt, which passes. An empty text is a present symbol
// and is refused.
DockItem groupOf(std::vector<DockItem> members, std::optional<std::string> symbol = {}) {
    DockItem group = DockItem::group("G", std::move(members));
    group.symbol = std::move(symbol);
    return group;
}

// An empty vector still counts as a present list, unlike an item that was never given one. The
// rows depend on this: a top-level app with an empty list passes, while a group member with one is
// refused.
DockItem withMembers(DockItem item, std::vector<DockItem> members) {
    item.members = std::move(members);
    return item;
}

struct Case {
    const char *name;
    // A function and not a finished set, so the set is built inside the running test, after the
    // row's name has been put on the trace.
    std::function<DockTabSet()> set;
    std::optional<TabError> fault; // none: the set passes
};

// Places the item at tabs[0].layout.items[0], the position that the shared item path describes.
DockTabSet oneItem(DockItem item) { return tabSet({tab("Tab", {std::move(item)})}); }

// Comparisons such as less-than or greater-than with NaN are false, so a range check that only
// looks for values outside the bounds would let it through. The longitude and pause rows guard
// against that.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Limits are mostly tested in pairs, the largest accepted value and the next one, and a capacity
// error carries both the limit and the size found. Rows with two faults fix which check comes
// first: a path of one slash, 4095 letters and a stray byte is 4097 bytes long and also not UTF-8,
// and the length must be the fault reported. Changing the order of checks in the validation
// therefore breaks rows here even if the same sets are still refused.
const Case cases[] = {
    // Tabs and the set's totals
    {"twelve tabs", [] { return tabSet(tabs(12)); }, std::nullopt},
    {"thirteen tabs", [] { return tabSet(tabs(13)); }, capacity(P + ".tabs", 12, 13)},
    {"no tab", [] { return tabSet({}); }, invalid(P + ".tabs")},
    {"duplicate tab id names the second",
     [] {
         // Two faults: tab 1 repeats the id of tab 0, and tab 2 has a bad name. The repeated id
         // must be reported, at the later of the two tabs that share it.
         DockTabSet set = tabSet(tabs(3));
         set.tabs[1].id = set.tabs[0].id;
         set.tabs[2].name = "bad\x01";
         return set;
     },
     invalid(P + ".tabs[1].id")},
    {"tab name with a control character",
     [] {
         DockTabSet set = tabSet(tabs(2));
         set.tabs[1].name = "a\tb";
         return set;
     },
     invalid(P + ".tabs[1].name")},
    {"tab name of 201 bytes", [] { return tabSet({tab(std::string(201, 'x'))}); },
     capacity(P + ".tabs[0].name", 200, 201)},
    {"same item id in two tabs",
     [] {
         // Both tabs hold a copy with the same id, which passes because item ids need to be unique
         // only within one tab.
         DockItem shared = DockItem::trash();
         return tabSet({tab("A", {shared}), tab("B", {shared})});
     },
     std::nullopt},
    {"duplicate item id in one tab",
     [] {
         // The separator is item 0 and the copies are items 1 and 2, so the fault belongs to the
         // repeat at index 2.
         DockItem trash = DockItem::trash();
         return tabSet({tab("A", {DockItem::separator(), trash, trash})});
     },
     invalid(P + ".tabs[0].layout.items[2].id")},
    {"member with the id of a top-level item",
     [] {
         // Group members share one id space with the top-level items of their tab. The app comes
         // first, so the member is the one reported.
         DockItem app = DockItem::app("/a.app");
         DockItem member = DockItem::app("/b.app");
         member.id = app.id;
         return tabSet({tab("A", {app, groupOf({member})})});
     },
     invalid(P + ".tabs[0].layout.items[1].members[0].id")},
    {"300 items across tabs",
     [] {
         return tabSet({tab("A", apps(150)), tab("B", apps(150))});
     },
     std::nullopt},
    {"301 items across tabs",
     [] {
         // 150 + 151 = 301, one over the limit. No single tab is too large, so the path names the
         // set's items and not a tab.
         return tabSet({tab("A", apps(150)), tab("B", apps(151))});
     },
     capacity(P + ".items", 300, 301)},
    {"item total only after every tab passed",
     [] {
         // 400 items exceed the limit of 300, yet the bad path in the very last item must win, so
         // the total may be judged only after all items were checked.
         DockTabSet set = tabSet({tab("A", apps(200)), tab("B", apps(200))});
         set.tabs[1].layout.items[199].path = "relative";
         return set;
     },
     invalid(P + ".tabs[1].layout.items[199].path")},
    {"601 members across tabs",
     [] {
         // Ten groups of 60 make 600 members and the second tab adds one. Each group stays under
         // its own limit of 64, so only the total over the whole set can fail.
         std::vector<DockItem> groups;
         for (int n = 0; n < 10; ++n)
             groups.push_back(groupOf(apps(60)));
         DockTabSet set = tabSet({tab("A", groups), tab("B", {groupOf(apps(1))})});
         return set;
     },
     capacity(P + ".members", 600, 601)},
    {"primary names no tab",
     [] {
         DockTabSet set = tabSet(tabs(2));
         set.primaryTabID = Uuid::random();
         return set;
     },
     invalid(P + ".primaryTabID")},
    {"primary checked after items",
     [] {
         // The relative path and the unknown primary tab are both wrong; the item's fault comes
         // first.
         DockTabSet set = oneItem(DockItem::app("rel"));
         set.primaryTabID = Uuid::random();
         return set;
     },
     invalid(I + ".path")},

    // Groups
    {"group of 64 members", [] { return oneItem(groupOf(apps(64))); }, std::nullopt},
    {"group of 65 members", [] { return oneItem(groupOf(apps(65))); },
     capacity(I + ".members", 64, 65)},
    {"member of kind link",
     [] { return oneItem(groupOf({DockItem::link(*Url::parse("https://a.org"))})); },
     invalid(M + ".kind")},
    {"member with an empty member list",
     [] { return oneItem(groupOf({withMembers(DockItem::app("/a.app"), {})})); },
     invalid(M + ".members")},
    {"member with a relative path", [] { return oneItem(groupOf({DockItem::app("a.app")})); },
     invalid(M + ".path")},
    {"member name checked before its path",
     [] { return oneItem(groupOf({DockItem::app("a.app", std::nullopt, "x\x7f")})); },
     invalid(M + ".name")},
    {"symbol of letters, digits and dots", [] { return oneItem(groupOf(apps(1), "star.fill2")); },
     std::nullopt},
    {"symbol with an upper-case letter", [] { return oneItem(groupOf(apps(1), "Star")); },
     invalid(I + ".symbol")},
    {"empty symbol", [] { return oneItem(groupOf(apps(1), "")); }, invalid(I + ".symbol")},
    {"symbol of 64 bytes", [] { return oneItem(groupOf(apps(1), std::string(64, 'a'))); },
     std::nullopt},
    {"symbol of 65 bytes", [] { return oneItem(groupOf(apps(1), std::string(65, 'a'))); },
     invalid(I + ".symbol")},

    // Targets
    {"relative app path", [] { return oneItem(DockItem::app("Applications/A.app")); },
     invalid(I + ".path")},
    {"app without path",
     [] { return oneItem(DockItem{.id = Uuid::random(), .kind = DockItemKind::folder}); },
     invalid(I + ".path")},
    {"path of 4096 bytes", [] { return oneItem(DockItem::app("/" + std::string(4095, 'p'))); },
     std::nullopt},
    {"path of 4097 bytes", [] { return oneItem(DockItem::app("/" + std::string(4096, 'p'))); },
     capacity(I + ".path", 4096, 4097)},
    {"path with a tab", [] { return oneItem(DockItem::app("/a\tb.app")); }, invalid(I + ".path")},
    {"path with DEL", [] { return oneItem(DockItem::app("/a\x7f")); }, invalid(I + ".path")},
    {"path that is not UTF-8", [] { return oneItem(DockItem::app("/tmp/caf\xE9")); },
     invalid(I + ".path")},
    {"member path that is not UTF-8",
     [] { return oneItem(groupOf({DockItem::app("/a\xED\xA0\x80")})); }, invalid(M + ".path")},
    {"path of 4097 bytes reported before its bytes",
     [] { return oneItem(DockItem::app("/" + std::string(4095, 'p') + "\xFF")); },
     capacity(I + ".path", 4096, 4097)},
    {"app with an empty member list", [] { return oneItem(withMembers(DockItem::app("/a"), {})); },
     std::nullopt},
    {"app with one member",
     [] { return oneItem(withMembers(DockItem::app("/a"), {DockItem::app("/b")})); },
     invalid(I + ".members")},
    {"members checked before the path",
     [] { return oneItem(withMembers(DockItem::app("rel"), {DockItem::app("/b")})); },
     invalid(I + ".members")},
    {"trash with a member",
     [] { return oneItem(withMembers(DockItem::trash(), {DockItem::app("/b")})); },
     invalid(I + ".members")},

    // Common rules
    {"name of 201 bytes",
     [] { return oneItem(DockItem::app("/a", std::nullopt, std::string(201, 'n'))); },
     capacity(I + ".name", 200, 201)},
    {"empty bundle id", [] { return oneItem(DockItem::app("/a", "")); }, invalid(I + ".bundleID")},
    {"bundle id with a line separator", [] { return oneItem(DockItem::app("/a", "com.x\u2028")); },
     invalid(I + ".bundleID")},
    {"bookmark of 16384 bytes",
     [] {
         DockItem item = DockItem::app("/a");
         item.bookmark = Bytes(16384, 1);
         return oneItem(item);
     },
     std::nullopt},
    {"bookmark of 16385 bytes",
     [] {
         DockItem item = DockItem::app("/a");
         item.bookmark = Bytes(16385, 1);
         return oneItem(item);
     },
     capacity(I + ".bookmark", 16384, 16385)},
    {"common rules before kind rules",
     [] {
         // The path is relative too, but the bookmark size is a rule for items of any kind and is
         // checked before the rules of the app kind.
         DockItem item = DockItem::app("rel");
         item.bookmark = Bytes(16385, 1);
         return oneItem(item);
     },
     capacity(I + ".bookmark", 16384, 16385)},

    // Weather places
    {"weather at the bounds", [] { return oneItem(weather("Pole", 90, -180)); }, std::nullopt},
    {"weather latitude 90.5", [] { return oneItem(weather("X", 90.5, 0)); },
     invalid(I + ".weatherLocation")},
    {"weather longitude not a number", [] { return oneItem(weather("X", 0, nan)); },
     invalid(I + ".weatherLocation")},
    {"weather longitude infinite",
     [] { return oneItem(weather("X", 0, std::numeric_limits<double>::infinity())); },
     invalid(I + ".weatherLocation")},
    // The weather location keeps any name, so an empty or blank one is valid.
    {"weather name of spaces", [] { return oneItem(weather("   ", 1, 1)); }, std::nullopt},
    {"weather name empty", [] { return oneItem(weather("", 1, 1)); }, std::nullopt},
    {"weather name with a control character", [] { return oneItem(weather("a\nb", 1, 1)); },
     invalid(I + ".weatherLocation.name")},

    // Widgets and links
    {"widget without widget",
     [] { return oneItem(DockItem{.id = Uuid::random(), .kind = DockItemKind::widget}); },
     invalid(I + ".widget")},
    {"link as made", [] { return oneItem(DockItem::link(*DockLink::url("example.com/a"))); },
     std::nullopt},
    {"link without url",
     [] { return oneItem(DockItem{.id = Uuid::random(), .kind = DockItemKind::link}); },
     invalid(I + ".url")},
    {"link text not as the rule makes it",
     [] {
         // The stored text is replaced by the raw input. DockLink::url accepts that input, but a
         // stored link must already have the form it produces.
         DockItem item = DockItem::link(*DockLink::url("example.com"));
         item.url = "example.com";
         return oneItem(item);
     },
     invalid(I + ".url")},
    {"link of another scheme",
     [] {
         DockItem item = DockItem::link(*DockLink::url("example.com"));
         item.url = "file:///etc/passwd";
         return oneItem(item);
     },
     invalid(I + ".url")},

    // Actions
    {"action item without action",
     [] { return oneItem(DockItem{.id = Uuid::random(), .kind = DockItemKind::action}); },
     invalid(I + ".action")},
    {"audio output with a device", [] { return oneItem(audioOutput("BuiltIn:1")); }, std::nullopt},
    {"audio output without device", [] { return oneItem(audioOutput(std::nullopt)); },
     invalid(I + ".action.deviceUID")},
    {"audio output with a blank device", [] { return oneItem(audioOutput(" \n")); },
     invalid(I + ".action.deviceUID")},
    {"audio output device of 201 bytes", [] { return oneItem(audioOutput(std::string(201, 'd'))); },
     capacity(I + ".action.deviceUID", 200, 201)},
    {"step pause 0.1", [] { return oneItem(sequenceWithStep(DockActionKind::copy, 0.1)); },
     std::nullopt},
    {"step pause 10", [] { return oneItem(sequenceWithStep(DockActionKind::copy, 10)); },
     std::nullopt},
    {"step without pause",
     [] { return oneItem(sequenceWithStep(DockActionKind::copy, std::nullopt)); }, std::nullopt},
    {"step pause 0.09", [] { return oneItem(sequenceWithStep(DockActionKind::copy, 0.09)); },
     invalid(I + ".action.steps[0]")},
    {"step pause 10.5", [] { return oneItem(sequenceWithStep(DockActionKind::copy, 10.5)); },
     invalid(I + ".action.steps[0]")},
    {"step pause not a number", [] { return oneItem(sequenceWithStep(DockActionKind::copy, nan)); },
     invalid(I + ".action.steps[0]")},
    {"step that is a sequence",
     [] { return oneItem(sequenceWithStep(DockActionKind::sequence, std::nullopt)); },
     invalid(I + ".action.steps[0]")},
    {"step that ejects volumes",
     [] { return oneItem(sequenceWithStep(DockActionKind::ejectVolumes, std::nullopt)); },
     invalid(I + ".action.steps[0]")},
    {"step that opens the launcher",
     [] { return oneItem(sequenceWithStep(DockActionKind::launcher, std::nullopt)); },
     invalid(I + ".action.steps[0]")},
    {"audio step with a blank device",
     [] { return oneItem(sequenceWithStep(DockActionKind::audioInput, 1, "")); },
     invalid(I + ".action.steps[0].action.deviceUID")},
    {"audio step device with an escape",
     [] { return oneItem(sequenceWithStep(DockActionKind::audioInput, 1, "a\x1b")); },
     invalid(I + ".action.steps[0].action.deviceUID")},
    {"audio step with a device",
     [] { return oneItem(sequenceWithStep(DockActionKind::audioOutput, 1, "Dev")); }, std::nullopt},
    {"sequence of 21 steps",
     [] {
         // Each copied step would pass alone, so 21 steps against a limit of 20 is the single
         // fault, reported on the list without an index.
         DockAction sequence(DockActionKind::sequence);
         sequence.steps =
             std::vector<DockActionStep>(21, DockActionStep(DockAction(DockActionKind::copy)));
         return oneItem(actionItem(sequence));
     },
     capacity(I + ".action.steps", 20, 21)},
};

TEST(TabValidation, FirstFaultWithItsExactPath) {
    for (const Case &c : cases) {
        // All rows run in one test, so the row's name is needed to tell which one failed.
        SCOPED_TRACE(c.name);
        const std::optional<TabError> fault = faultOf(c.set());
        if (!c.fault) {
            EXPECT_FALSE(fault.has_value()) << (fault ? fault->what() : "");
            continue;
        }
        // The next line dereferences the optional, so this has to be an ASSERT. It leaves the test
        // at once, and the rows after it are not run; a wrong error, by contrast, lets the loop go
        // on.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, *c.fault) << fault->what();
    }
}

TEST(TabValidation, CheckTextRefusesUncleanAndLongText) {
    // 200 bytes is the longest accepted text; the table's rows with 201 bytes cover the other
    // side.
    EXPECT_NO_THROW(DockSettings::checkText(std::string(200, 'a'), "x"));
    // Text outside ASCII is accepted, so the check must not simply refuse every byte above 0x7F.
    EXPECT_NO_THROW(DockSettings::checkText("Caf\u00e9 \u2764", "x"));
    // A zero-width space, two ASCII control characters and the control character U+0085: the
    // invisible ones beyond ASCII must be refused as well.
    for (const std::string text : {"a\u200bb", "\x01", "tab\there", "a\u0085"}) {
        SCOPED_TRACE(text);
        try {
            DockSettings::checkText(text, "x.y");
            // Reached only when checkText returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const TabError &error) {
            // The path given to checkText must come back unchanged in the error.
            EXPECT_EQ(error, TabError::invalidStructure("x.y"));
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
