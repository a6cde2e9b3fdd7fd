// The native settings window from the keyboard, as its hosting view draws and routes it: one
// focus ring on whatever holds the focus, a pop-up opening on its current item, the search
// field's text selected when it is made the focus, and a chosen hit scrolled to.
#include "Moorlane/settings/transfer/ExportImportSection.h"
#include "core/model/DockItem.h"
#include "core/settings/DockSettings.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/ui/TreePainter.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;

constexpr std::uint16_t aKey = 0;

class SettingsWindowFocusTest : public SettingsWindowRig {
  protected:
    ui::HostingView &view() { return *panel().content(); }
    // The focus rings the view draws now: each stroke of the ring's width.
    std::vector<platform::BezierPath> rings() {
        view().layout();
        platform::RecordingCanvas canvas;
        view().draw(canvas);
        std::vector<platform::BezierPath> found;
        for (const auto &stroke : canvas.callsOf<platform::RecordingCanvas::Stroke>()) {
            if (stroke.style.width == ui::TreePainter::focusRingWidth) {
                found.push_back(stroke.path);
            }
        }
        return found;
    }
    static platform::BezierPath ringAround(const ui::Node &node) {
        return platform::BezierPath::roundedRect(
            node.placedFrame.insetBy(-ui::TreePainter::focusRingGap,
                                     -ui::TreePainter::focusRingGap),
            6, platform::CornerStyle::continuous);
    }
    // Whether exactly one ring is drawn, around the node.
    ::testing::AssertionResult oneRingAround(const ui::Query &query) {
        const ui::Node *node = host().find(query);
        if (!node) {
            return ::testing::AssertionFailure() << "no such node";
        }
        return oneRingAround(ui::Node(*node));
    }
    ::testing::AssertionResult oneRingAround(const ui::Node &node) {
        const std::vector<platform::BezierPath> drawn = rings();
        if (drawn.size() != 1) {
            return ::testing::AssertionFailure() << drawn.size() << " rings";
        }
        if (!(drawn.front() == ringAround(node))) {
            return ::testing::AssertionFailure() << "the ring is elsewhere";
        }
        return ::testing::AssertionSuccess();
    }
    void typeKeys(const std::string &text) {
        for (const char c : text) {
            key(c == ' ' ? KeyCode::space : std::uint16_t{0x7F}, std::string(1, c));
        }
    }
    std::string fieldText() {
        const ui::Node *found = host().find(field);
        return found ? found->text() : std::string("(none)");
    }
    platform::sim::SimulatedMenuHost &menus() {
        return dynamic_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    const ui::Query field = ui::Query::label("Search settings");
    const ui::Query hits = ui::Query::anchor("settings.sidebar.list");
};

// However the focus reaches the search field or the hit list, the ring is drawn there and
// nowhere else: not left on the control a Tab walk reached before.
TEST_F(SettingsWindowFocusTest, OneRingOnWhateverHoldsTheFocus) {
    show(dock);
    for (int i = 0; i < 6; ++i) {
        key(KeyCode::tab);
    }
    ASSERT_NE(host().keyViewFocus(), nullptr);
    ASSERT_EQ(rings().size(), 1u) << "the walk's ring";

    key(KeyCode::k, "k", Modifier::command);
    typeKeys("icon size");
    ASSERT_EQ(fieldText(), "icon size");
    EXPECT_TRUE(oneRingAround(field)) << "after Command-K";

    // Down moves into the hits: the list has the ring.
    key(KeyCode::downArrow);
    EXPECT_TRUE(oneRingAround(hits)) << "in the hit list";

    // Up on the first hit goes back to the field, and the ring with it.
    key(KeyCode::upArrow);
    EXPECT_TRUE(oneRingAround(field)) << "back in the field";

    // A click into the field after a walk elsewhere.
    key(KeyCode::escape);
    key(KeyCode::escape);
    key(KeyCode::tab);
    key(KeyCode::tab);
    const ui::Node *shown = host().find(field);
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(oneRingAround(field));
    const Point middle{shown->placedFrame.midX(), shown->placedFrame.midY()};
    platform::Event press;
    press.type = platform::EventType::leftDown;
    press.locationInWindow = {middle.x, SettingsWindow::contentHeight - middle.y};
    press.window = &panel().window();
    view().mouseDown(press);
    press.type = platform::EventType::leftUp;
    view().mouseUp(press);
    settle();
    ASSERT_TRUE(host().isEditingText());
    EXPECT_TRUE(oneRingAround(field)) << "after a click";
}

// Tab through a dock's tile list: the one ring is on the control reached, the list marks its
// cursor row only while the list itself holds the focus, and a row's remove button, drawn while
// it holds the focus, is hidden again once the focus moves on.
TEST_F(SettingsWindowFocusTest, OneRingInATileList) {
    ASSERT_TRUE(manager->edit([this](DockSettings &s) {
        s.updateShownTab(dock, [](DockLayout &l) {
            l.items = {DockItem::app("/Applications/Notes.app"),
                       DockItem::spacer(SpacerSize::small),
                       DockItem::app("/Applications/Mail.app")};
        });
    }));
    show(dock);
    const auto within = [](const ui::Node &node, const ui::Node &around) {
        return node.identity.rfind(around.identity, 0) == 0;
    };
    // What the list draws beside the ring: its cursor rows and the remove buttons shown.
    const auto drawn = [](const ui::Node &list) {
        std::vector<std::string> found;
        const auto visit = [&found](const ui::Node &node, const auto &self) -> void {
            if (node.accessibility("trait.selected") == "true") {
                found.push_back("cursor " + node.accessibility("label").value_or(""));
            }
            const ui::Modifier *faded = node.modifier(ui::ModifierKind::opacity);
            const ui::Value *alpha =
                faded && faded->props.count("value") != 0 ? &faded->props.at("value") : nullptr;
            if (node.kind == ui::Kind::button && alpha && std::get<double>(*alpha) > 0) {
                found.push_back("shown " + node.accessibility("label").value_or(""));
            }
            for (const ui::Node &child : node.children) {
                self(child, self);
            }
        };
        visit(list, visit);
        return found;
    };
    std::vector<std::string> stops;
    for (int i = 0; i < 80; ++i) {
        key(KeyCode::tab);
        const ui::Node *stop = host().keyViewFocus();
        const ui::Node *list = host().find(ui::Query::anchor("inspector.list"));
        ASSERT_NE(list, nullptr);
        const std::string label = stop ? stop->accessibility("label").value_or("") : "";
        // The rows' own controls.
        if (!stop || !within(*stop, *list) ||
            !(label.starts_with("Remove “") || label.starts_with("Options for “"))) {
            if (!stops.empty()) {
                break;
            }
            continue;
        }
        stops.push_back(label.substr(0, label.find(" “")));
        EXPECT_TRUE(oneRingAround(ui::Node(*stop))) << label;
        const std::vector<std::string> beside = drawn(*list);
        const bool revealing = label.starts_with("Remove");
        EXPECT_EQ(beside, revealing ? std::vector<std::string>{"shown " + label}
                                    : std::vector<std::string>{})
            << label;
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"Remove", "Options for", "Remove", "Remove"}));
}

// Command-K selects the field's text, so typing replaces the last search; Command-A selects it
// too, so Delete empties the field.
TEST_F(SettingsWindowFocusTest, CommandKAndCommandASelectTheFieldsWholeText) {
    show();
    key(KeyCode::k, "k", Modifier::command);
    typeKeys("Docks");
    ASSERT_EQ(fieldText(), "Docks");
    key(KeyCode::returnKey, "\r");
    key(KeyCode::k, "k", Modifier::command);
    typeKeys("Behaviour");
    EXPECT_EQ(fieldText(), "Behaviour");
    key(aKey, "a", Modifier::command);
    key(KeyCode::deleteKey, "\x7f");
    EXPECT_EQ(fieldText(), "");
    // Past the selection, typing appends and Delete takes one letter.
    typeKeys("Dock");
    key(KeyCode::deleteKey, "\x7f");
    EXPECT_EQ(fieldText(), "Doc");
}

// Letters typed on Command-K's heels, before the loop has run the build it asked for, still
// replace the selected text: each key is heard by the tree the key before it left.
TEST_F(SettingsWindowFocusTest, LettersRightAfterCommandKReplaceTheFieldsText) {
    show();
    key(KeyCode::k, "k", Modifier::command);
    typeKeys("Docks");
    key(KeyCode::returnKey, "\r");
    const auto send = [this](std::uint16_t code, const std::string &characters,
                             platform::ModifierFlags modifiers) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.characters = characters;
        event.charactersIgnoringModifiers = characters;
        event.modifiers = modifiers;
        event.window = &panel().window();
        panel().window().sendEvent(event);
    };
    send(KeyCode::k, "k", Modifier::command);
    for (const char c : std::string("Windows")) {
        send(std::uint16_t{0x7F}, std::string(1, c), {});
    }
    settle();
    EXPECT_EQ(fieldText(), "Windows");
}

// A pop-up opened from the keys highlights its current item, so Down moves on from there.
TEST_F(SettingsWindowFocusTest, APopUpOpensOnItsCurrentItem) {
    const struct {
        TabStripVisibility now;
        const char *highlighted;
        TabStripVisibility afterDown;
    } cases[] = {
        {TabStripVisibility::never, "Never", TabStripVisibility::never},
        {TabStripVisibility::onDemand, "When needed", TabStripVisibility::never},
    };
    show();
    state().setPage(SettingsPage::behaviour);
    settle();
    const ui::Node *picker = nullptr;
    for (int i = 0; i < 60 && !picker; ++i) {
        key(KeyCode::tab);
        const ui::Node *reached = host().keyViewFocus();
        if (reached && reached->kind == ui::Kind::picker &&
            reached->accessibility("label") == "Show tab bar") {
            picker = reached;
        }
    }
    ASSERT_NE(picker, nullptr) << "Tab reaches the pop-up";
    menus().holdOpen(true);
    for (const auto &c : cases) {
        model().mutate(std::nullopt, [&c](DockSettings &s) { s.tabStripVisibility = c.now; });
        settle();
        std::string opened;
        menus().whenHeldOpen([&] {
            const auto open = menus().openMenus(*app.record->fonts, {{{0, 0}, {4000, 4000}}});
            if (!open.empty() && open.front().highlighted) {
                opened = open.front().menu->items[*open.front().highlighted]->title;
            }
            menus().key(KeyCode::downArrow);
            menus().key(KeyCode::returnKey);
        });
        key(KeyCode::space, " ");
        EXPECT_EQ(opened, c.highlighted);
        EXPECT_EQ(manager->settings->tabStripVisibility, c.afterDown) << c.highlighted;
    }
}

// Choosing a hit below the first screen scrolls its page there.
TEST_F(SettingsWindowFocusTest, ChoosingAHitScrollsItsPageToIt) {
    ExportImportSection::registerOnce();
    show();
    key(KeyCode::k, "k", Modifier::command);
    typeKeys("Export");
    key(KeyCode::returnKey, "\r");
    app.time.advance(1);
    settle();
    ASSERT_EQ(state().page(), SettingsPage::general);
    const ui::Node *target = host().find(ui::Query::anchor("Export and import"));
    ASSERT_NE(target, nullptr);
    const Rect at = target->placedFrame;
    ASSERT_GT(at.minY(), SettingsWindow::contentHeight) << "laid out below the first screen";
    // Drawn: the view lays the tree out and follows its scroll requests.
    view().layout();
    double scrolled = 0;
    for (const auto &[area, offset] : view().scrollOffsets()) {
        scrolled = std::max(scrolled, offset.y);
    }
    EXPECT_GT(at.minY() - scrolled, 0);
    EXPECT_LT(at.maxY() - scrolled, SettingsWindow::contentHeight);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
