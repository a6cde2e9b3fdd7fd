// Going to a hit (the page, a fitting dock, the defaults disclosure, the request), the search
// field's keys and focus requests, the results list's keys, rows and labels, and the sidebar's
// highlighted text colour.
#include "Moorlane/settings/search/SettingsSearchViews.h"

#include "Moorlane/settings/shell/SidebarRowTitle.h"
#include "QuilletUI/SettingsJump.h"
#include "core/model/DockConfig.h"
#include "platform/input/KeyCodes.h"
#include "tests/QuilletUI/KitFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Entry = SettingsSearchEntry;
using platform::KeyCode;

// Builds a bottom-edge dock of the named kind. "pad", "mirror" and "own" each set one property,
// and any other string, such as "shared", leaves all three unset. The random id is what lets
// JumpRecorder::nameOf tell two docks of the same kind apart, as in the case with two "pad" docks.
DockConfig dockOf(const char *kind) {
    DockConfig dock(DockConfig::Init{.edge = DockEdge::bottom});
    dock.id = Uuid::random();
    const std::string k = kind;
    dock.actionPad = k == "pad" ? std::optional<bool>(true) : std::nullopt;
    dock.mirrorsSystemDock = k == "mirror" ? std::optional<bool>(true) : std::nullopt;
    dock.usesOwnItems = k == "own";
    return dock;
}

// Plays the settings window for a jump: each hook that acts appends a line to one list, so a test
// can compare both what was done and in which order. The hooks capture this, so a recorder must
// stay where it is for as long as a SettingsSearchJump made from it is in use.
struct JumpRecorder {
    // "automation" is left out on purpose: the test of a page that is not offered relies on its
    // absence.
    std::vector<std::string> pages{"docks", "behaviour", "windows", "general"};
    std::vector<DockConfig> docks;
    // An index into docks, used without a range check, so it must be smaller than the number of
    // docks or unset.
    std::optional<std::size_t> selected;
    bool repeated = false;
    std::vector<std::string> calls;
    std::optional<SettingsJumpRequest> request;

    // Matches by id and answers with the position in docks, so "dock 2" is the third dock added.
    std::string nameOf(const DockConfig &dock) const {
        for (std::size_t i = 0; i < docks.size(); ++i) {
            if (docks[i].id == dock.id) {
                return "dock " + std::to_string(i);
            }
        }
        return "unknown dock";
    }
    SettingsSearchJump hooks() {
        return {
            .pages = [this] { return pages; },
            .isRepeatedJump =
                [this](const std::string &id) {
                    // Recorded before answering, so the question shows up in calls whether or not
                    // the jump goes on.
                    calls.push_back("repeat? " + id);
                    return repeated;
                },
            .setPage = [this](const std::string &page) { calls.push_back("page " + page); },
            .selectedDock =
                [this] {
                    return selected ? std::optional<DockConfig>(docks[*selected]) : std::nullopt;
                },
            .docks = [this] { return docks; },
            .select = [this](const DockConfig &dock) { calls.push_back("select " + nameOf(dock)); },
            .expandDefaults = [this] { calls.push_back("defaults"); },
            .requestJump =
                [this](SettingsJumpRequest r) {
                    calls.push_back("request");
                    // Only the latest request is kept; a second jump on the same recorder
                    // overwrites it.
                    request = std::move(r);
                },
            .withdrawJump = [this] { calls.push_back("withdraw"); },
        };
    }
};

// Looks up a real index entry by its "page|inDefaults|title" id. The table is static, so the
// returned reference stays good after the call. An unknown id fails the test but still hands back
// the first entry, which keeps the caller running on a valid reference.
const Entry &tableEntry(const std::string &id) {
    static const std::vector<Entry> table = SettingsSearch::table();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const Entry &e) { return e.id() == id; });
    if (it == table.end()) {
        ADD_FAILURE() << id;
        return table.front();
    }
    return *it;
}

struct SearchJump : KitFixture {};

// Searches depth first, testing a node before its children and the children in order. The result
// points into the tree passed in and is null when no zstack is found.
const ui::Node *firstZstack(const ui::Node &node) {
    if (node.kind == ui::Kind::zstack) {
        return &node;
    }
    for (const ui::Node &child : node.children) {
        if (const ui::Node *found = firstZstack(child)) {
            return found;
        }
    }
    return nullptr;
}

// Each case runs a jump on a fresh recorder and compares the whole call list, so an extra, absent
// or misplaced step fails as well as a wrong one.
TEST_F(SearchJump, AHitOpensItsPageSelectsAFittingDockAndAsksForItsRow) {
    const struct {
        const char *name;
        const char *id;
        // Kinds for dockOf, in the order in which the recorder offers the docks.
        std::vector<const char *> docks;
        // With docks {"pad", "pad", "own"} and 0 selected, the content row does not fit the
        // selected pad, so the jump must pass over both pads and select dock 2.
        std::optional<std::size_t> selected;
        // The calls after the repeat question; the loop below puts that question in front, as it
        // is the same for every case.
        std::vector<std::string> calls;
        // What the request must list, in order. Empty means that no request is expected, and such
        // cases end in "withdraw".
        std::vector<std::string> anchors;
    } cases[] = {
        {"selected dock fits",
         "docks|false|Shown tab",
         {"shared", "own"},
         1,
         {"page docks", "request"},
         {"Shown tab", "Tabs"}},
        {"a later dock fits",
         "docks|false|What does this dock show?",
         {"pad", "pad", "own"},
         0,
         {"page docks", "select dock 2", "request"},
         {"What does this dock show?"}},
        {"tabs on an Action Pad",
         "docks|false|Shown tab",
         {"mirror", "pad"},
         0,
         {"page docks", "select dock 1", "request"},
         {"Shown tab", "Tabs"}},
        {"no list: the content row",
         "docks|false|Show tab bar",
         {"pad", "mirror"},
         std::nullopt,
         {"page docks", "select dock 1", "request"},
         {"What does this dock show?"}},
        {"no list and only Action Pads",
         "docks|false|Tab switcher in Dock",
         {"pad"},
         0,
         {"page docks", "withdraw"},
         {}},
        {"no own list",
         "docks|false|Reset to the shared list",
         {"shared", "mirror"},
         0,
         {"page docks", "withdraw"},
         {}},
        {"defaults row",
         "docks|true|Icon size",
         {"pad"},
         0,
         {"page docks", "defaults", "request"},
         {"defaults/Icon size", "defaults/Size"}},
        {"defaults header",
         "docks|false|Appearance",
         {},
         std::nullopt,
         {"page docks", "defaults", "request"},
         {"For all docks (Defaults)"}},
        {"page entry", "docks|false|Add Dock", {}, std::nullopt, {"page docks", "withdraw"}, {}},
        {"another page",
         "windows|false|Open window switcher",
         {"pad"},
         std::nullopt,
         {"page windows", "request"},
         {"Search windows", "Window switcher"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        JumpRecorder recorder;
        for (const char *kind : c.docks) {
            recorder.docks.push_back(dockOf(kind));
        }
        recorder.selected = c.selected;
        const Entry &entry = tableEntry(c.id);
        recorder.hooks().jump(entry);
        // A jump that goes ahead has asked about a repeat first, with the entry's full id.
        std::vector<std::string> expected{"repeat? " + std::string(c.id)};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(recorder.calls, expected);
        if (!c.anchors.empty()) {
            // Stops the test here when no request came, since the lines below dereference it.
            ASSERT_TRUE(recorder.request);
            EXPECT_EQ(recorder.request->anchors, c.anchors);
            // True when a hit is led to the content row instead of its own. "Show tab bar" with
            // only a pad and a mirror goes there, so the request carries the content row's title
            // and opens nothing. A hit on "What does this dock show?" itself has the same first
            // anchor but keeps its own title and opens.
            const bool content = c.anchors.front() == "What does this dock show?" &&
                                 entry.title != "What does this dock show?";
            EXPECT_EQ(recorder.request->title, content ? "What does this dock show?" : entry.title);
            EXPECT_EQ(recorder.request->opens, content ? std::vector<std::string>{} : entry.opens);
        }
    }
    // A row behind "More Options" asks for it to be opened; each request is new.
    JumpRecorder recorder;
    recorder.docks = {dockOf("shared")};
    recorder.hooks().jump(tableEntry("docks|false|Alignment"));
    // Copied out now, because the next jump replaces the stored request.
    const Uuid first = recorder.request->id;
    EXPECT_EQ(recorder.request->opens, std::vector<std::string>{"More Options"});
    recorder.hooks().jump(tableEntry("docks|false|Alignment"));
    EXPECT_NE(recorder.request->id, first);
}

// The two early exits stop at different points: a page that is not offered ends the jump before
// the repeat question, a repeat ends it right after. Neither changes the page nor withdraws an
// earlier request.
TEST_F(SearchJump, APageNotOfferedOrARepeatedJumpDoesNothing) {
    JumpRecorder recorder;
    recorder.hooks().jump(tableEntry("automation|false|Access"));
    EXPECT_TRUE(recorder.calls.empty());
    recorder.repeated = true;
    recorder.hooks().jump(tableEntry("windows|false|Window previews"));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"repeat? windows|false|Window previews"});
}

TEST_F(SearchJump, TheFieldsKeysSubmitMoveDownAndEmptyOnlyAFullField) {
    std::string text = "icon";
    std::vector<std::string> calls;
    const ui::Binding<std::string> binding{[&] { return text; },
                                           [&](std::string t) { text = std::move(t); }};
    // Calls the static key handler directly, without a host. True means the field used the key,
    // false that it is left for others to handle.
    auto key = [&](std::uint16_t code) {
        return SettingsSearchField::key(
            code, binding, [&] { calls.push_back("submit"); }, [&] { calls.push_back("down"); });
    };
    EXPECT_TRUE(key(KeyCode::returnKey));
    EXPECT_TRUE(key(KeyCode::downArrow));
    EXPECT_FALSE(key(KeyCode::upArrow));
    // Checked after the up arrow too, which shows that the refused key ran neither callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"submit", "down"}));
    // Escape works in two steps: the first press empties the text through the binding and counts
    // as used, the second finds nothing to empty and is passed on.
    EXPECT_TRUE(key(KeyCode::escape));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(key(KeyCode::escape)) << "an empty field leaves Escape to the window";

    // Hosted: typing reaches the query, and only a changed focus request takes focus.
    int request = 3;
    text = "";
    // The component reads request by reference each time it is built, so raising the number below
    // reaches the field only after invalidate() and settle().
    auto host = makeHost(ui::component("sidebar", [&](ui::Context &) {
        return ui::Node(
            SettingsSearchField{binding, [&] { calls.push_back("submit"); }, {}, request});
    }));
    settle(*host, {300, 100});
    const ui::Node *field = host->find(ui::Query::label("Search settings"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::get<std::string>(*field->prop("placeholder")), "Search settings  ⌘K");
    // The first build already carries request 3 and still takes no focus; it is the step from 3 to
    // 4 that does.
    EXPECT_FALSE(field->handlers->isFocused());
    ASSERT_TRUE(host->type(ui::Query::label("Search settings"), "dock"));
    EXPECT_EQ(text, "dock");
    request = 4;
    host->invalidate();
    settle(*host, {300, 100});
    EXPECT_TRUE(host->find(ui::Query::label("Search settings"))->handlers->isFocused());
    // Sent to the host and not to a named field, so it arrives only because the field now holds
    // the focus.
    EXPECT_TRUE(host->key(KeyCode::returnKey));
    EXPECT_EQ(calls.back(), "submit");
}

TEST_F(SearchJump, TheListsRowsAreNamedByHitAndPageAndItsKeysLeaveOrJump) {
    std::vector<Entry> hits{tableEntry("docks|false|Icon size"),
                            tableEntry("docks|true|Icon size in folders and groups")};
    // A translation that gives two hits one id keeps both reachable.
    hits.push_back(hits[0]);
    // These locals outlive the list and are reached by reference, so the bindings see the same
    // pick and focus in direct calls and in the hosted list.
    std::optional<std::string> picked;
    bool focused = false;
    std::vector<std::string> calls;
    SettingsSearchResultsList list{
        .hits = hits,
        .query = "icon",
        .picked = {[&] { return picked; }, [&](std::optional<std::string> p) { picked = p; }},
        .focused = {[&] { return focused; }, [&](bool f) { focused = f; }},
        .leave = [&](bool clear) { calls.push_back(clear ? "leave, clear" : "leave"); },
        .jump = [&](const Entry &e) { calls.push_back("jump " + e.id()); },
        .look =
            [](const std::string &) {
                return SettingsSearchPageLook{"Docks", "dock.rectangle", {}};
            },
        .textScale = 1.5,
    };
    // The first use of an id is its tag unchanged and the second gets "#2". Without the suffix the
    // first and third rows would share one tag and could not be picked separately.
    EXPECT_EQ(SettingsSearchResultsList::tags(hits),
              (std::vector<std::string>{"docks|false|Icon size",
                                        "docks|true|Icon size in folders and groups",
                                        "docks|false|Icon size#2"}));
    // The badge grows more slowly than the text: at scale 1.5 it is 25, where 22 times 1.5 would
    // be 33.
    EXPECT_EQ(SettingsSearchResultsList::badgeSize(1.5), 25);
    EXPECT_EQ(SettingsSearchResultsList::badgeSize(1), 22);

    EXPECT_FALSE(list.key(KeyCode::returnKey)) << "nothing picked";
    EXPECT_FALSE(list.key(KeyCode::upArrow));
    picked = "docks|false|Icon size";
    EXPECT_TRUE(list.key(KeyCode::upArrow));
    // The tag names the third row, yet the jump below records the plain id: the suffix serves the
    // selection only, and the entry handed to jump does not carry it.
    picked = "docks|false|Icon size#2";
    EXPECT_FALSE(list.key(KeyCode::upArrow)) << "not the first hit: the list moves up";
    EXPECT_TRUE(list.key(KeyCode::returnKey));
    EXPECT_TRUE(list.key(KeyCode::escape));
    // Up on the first hit leaves and keeps the query, Escape leaves and asks for it to be cleared.
    // The refused keys add nothing.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"leave", "jump docks|false|Icon size", "leave, clear"}));

    calls.clear();
    picked.reset();
    auto host = makeHost(ui::component("results", [&](ui::Context &) { return ui::Node(list); }));
    settle(*host, {260, 400});
    // The label joins the hit's title with the page title that look returns.
    ASSERT_NE(host->find(ui::Query::label("Icon size, Docks")), nullptr);
    ASSERT_TRUE(host->click(ui::Query::label("Icon size in folders and groups, Docks")));
    EXPECT_EQ(picked, std::optional<std::string>("docks|true|Icon size in folders and groups"));
    // Clicking the picked row again jumps again.
    ASSERT_TRUE(host->click(ui::Query::label("Icon size in folders and groups, Docks")));
    // Two clicks give exactly two jumps: the first picks the row and jumps, the second jumps
    // although the pick does not change. The round brackets matter, as they choose the constructor
    // that repeats one string twice.
    EXPECT_EQ(calls,
              (std::vector<std::string>(2, "jump docks|true|Icon size in folders and groups")));
    // The badge follows the text scale.
    const ui::Node *row = host->find(ui::Query::label("Icon size, Docks"));
    ASSERT_NE(row, nullptr);
    const ui::Node *badge = firstZstack(*row);
    ASSERT_NE(badge, nullptr);
    // 25 is badgeSize(1.5), from the textScale the list was given.
    EXPECT_EQ(badge->placedFrame.size, (Size{25, 25}));
    ASSERT_TRUE(host->focus(ui::Query::label("Icon size, Docks")));
    EXPECT_TRUE(focused);
    // Focused, the list moves its selection with the arrows the list's own keys let pass, and
    // jumps to every hit passed over; Up on the first hit goes back to the field.
    calls.clear();
    picked = "docks|false|Icon size";
    // Each key on the list as built for the hit picked by the one before.
    const auto press = [&](std::uint16_t code) {
        // Rebuilding before each key matters: a list still built for the earlier pick would judge
        // "first hit" by an old selection.
        host->invalidate();
        settle(*host, {260, 400});
        return host->key(code);
    };
    EXPECT_TRUE(press(KeyCode::downArrow));
    EXPECT_EQ(picked, std::optional<std::string>("docks|true|Icon size in folders and groups"));
    // From the second hit, the first Up moves to the first hit and jumps there. The second Up has
    // nowhere to move, so it leaves and the pick stays.
    EXPECT_TRUE(press(KeyCode::upArrow));
    EXPECT_TRUE(press(KeyCode::upArrow));
    EXPECT_EQ(picked, std::optional<std::string>("docks|false|Icon size"));
    EXPECT_EQ(calls, (std::vector<std::string>{"jump docks|true|Icon size in folders and groups",
                                               "jump docks|false|Icon size", "leave"}));

    list.hits.clear();
    auto empty = makeHost(ui::Node(list));
    settle(*empty, {260, 400});
    EXPECT_NE(empty->find(ui::Query::text("No Results for “icon”")), nullptr);
}

TEST(SidebarSelection, HighlightedTextTurnsBlackWhereItWouldReadTooWeakly) {
    // 21 is (1 + 0.05) / (0 + 0.05), the highest contrast ratio there is, and two equal colours
    // give 1, the lowest. The tolerance absorbs floating-point rounding.
    EXPECT_NEAR(contrastRatio(platform::Color::white(), platform::Color::black()), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(platform::Color::white(), platform::Color::white()), 1, 1e-9);
    // White stands out on the dark blue and is kept. On the pale yellow its ratio would be close
    // to 1, so black takes its place.
    const platform::Color darkBlue{0, 0.2, 0.6, 1}, paleYellow{1, 0.95, 0.6, 1};
    EXPECT_EQ(sidebarSelectionText(platform::Color::white(), darkBlue), platform::Color::white());
    EXPECT_EQ(sidebarSelectionText(platform::Color::white(), paleYellow), platform::Color::black());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
