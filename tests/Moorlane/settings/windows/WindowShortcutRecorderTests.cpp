// The shortcut recorder on the view tree: its row at each text scale, Apply's rule, the caption of
// each state, the deferred focus moves, the clear button and the capture element's accessibility.
#include "Moorlane/settings/windows/WindowShortcutRecorder.h"

#include "QuilletUI/SettingsMetrics.h"
#include "tests/Moorlane/settings/windows/RecorderRig.h"
#include "tests/QuilletUI/KitFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace recorderrig;

// The kind of the stack that holds the capture element: the recorder's row.
ui::Kind rowKind(const ui::Node &node) {
    for (const ui::Node &child : node.children) {
        if (child.kind == ui::Kind::keyCapture) {
            return node.kind;
        }
        const ui::Kind inner = rowKind(child);
        if (inner != ui::Kind::empty) {
            return inner;
        }
    }
    return ui::Kind::empty;
}

struct WindowShortcutRecorderView : KitFixture {
    bool key(ui::Host &host, std::uint16_t code, ModifierFlags modifiers = {}) {
        const bool taken = host.key(ui::KeyPress{code, {}, modifiers});
        return taken;
    }
};

TEST_F(WindowShortcutRecorderView, TheRowStacksOnlyAboveTextScaleOneAndAQuarter) {
    const struct {
        double scale;
        ui::Kind row;
    } cases[] = {{1.0, ui::Kind::hstack}, {1.25, ui::Kind::hstack}, {1.5, ui::Kind::vstack}};
    for (const auto &row : cases) {
        RecorderRig rig;
        auto host = makeHost(rig.recorder().body().environment(settingsTextScaleKey(), row.scale));
        settle(*host, {600, 200});
        EXPECT_EQ(rowKind(host->tree()), row.row) << row.scale;
    }
}

TEST_F(WindowShortcutRecorderView,
       RecordingRefusesReviewsAndAppliesWithTheFocusFollowingOneTurnLater) {
    RecorderRig rig;
    rig.reserved =
        Shortcut{aKey, ShortcutModifiers{ShortcutModifiers::option, ShortcutModifiers::command}};
    auto host = makeHost(rig.root());
    settle(*host, {600, 200});
    EXPECT_TRUE(shows(*host, "Not assigned"));
    // No shortcut to clear; no caption and no focus move when first shown.
    EXPECT_FALSE(enabled(*host, "WindowShortcutClear"));
    EXPECT_FALSE(host->click(ui::Query::label("WindowShortcutClear")));
    EXPECT_FALSE(focused(*host, "Record Shortcut…"));
    EXPECT_EQ(host->firstResponder(), nullptr);

    ASSERT_TRUE(host->click(ui::Query::label("Record Shortcut…")));
    time.runUntilIdle();
    ASSERT_NE(host->firstResponder(), nullptr);
    EXPECT_TRUE(shows(*host, "Press a shortcut. Escape cancels recording."));
    EXPECT_FALSE(enabled(*host, "Apply"));
    EXPECT_TRUE(enabled(*host, "Cancel"));

    // Refused keys keep capturing, the candidate shown with the rule's text; Return and Tab are
    // captured too, and a candidate equal to the reserved shortcut reads as Moorlane's.
    const struct {
        std::uint16_t code;
        ModifierFlags modifiers;
        const char *text;
        const char *caption;
    } refused[] = {
        {aKey, ModifierFlags(Modifier::shift), "⇧A",
         "Use Command, Control or Option with another key."},
        {KeyCode::returnKey, {}, "↩", "Use Command, Control or Option with another key."},
        {KeyCode::tab, ModifierFlags(Modifier::command), "⌘⇥",
         "Command-Tab is reserved for the macOS app switcher."},
        {kKey, Modifier::control | Modifier::option | Modifier::command, "⌃⌥⌘K",
         "Control-Option is reserved for VoiceOver."},
        {aKey, Modifier::option | Modifier::command, "⌥⌘A",
         "This shortcut is reserved for Moorlane."},
    };
    for (const auto &row : refused) {
        EXPECT_TRUE(key(*host, row.code, row.modifiers)) << row.text;
        time.runUntilIdle();
        EXPECT_TRUE(shows(*host, row.text)) << row.text;
        EXPECT_TRUE(shows(*host, row.caption)) << row.text;
        EXPECT_FALSE(enabled(*host, "Apply")) << row.text;
        EXPECT_NE(host->firstResponder(), nullptr) << row.text;
    }
    EXPECT_TRUE(rig.commits.empty());

    // An acceptable key: reviewing, and "Apply" takes the focus only on the next turn.
    EXPECT_TRUE(key(*host, kKey, Modifier::control | Modifier::command));
    EXPECT_FALSE(focused(*host, "Apply"));
    time.runUntilIdle();
    EXPECT_TRUE(focused(*host, "Apply"));
    EXPECT_EQ(host->firstResponder(), nullptr);
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    EXPECT_TRUE(shows(*host, "Review your shortcut, then choose Apply. Tab moves between controls. "
                             "Escape cancels."));
    EXPECT_TRUE(enabled(*host, "Apply"));

    // Tab moves between "Apply" and "Cancel"; Return applies, and a refused commit leaves the
    // same candidate under review.
    EXPECT_TRUE(key(*host, KeyCode::tab));
    time.runUntilIdle();
    EXPECT_TRUE(focused(*host, "Cancel"));
    EXPECT_TRUE(key(*host, KeyCode::tab));
    time.runUntilIdle();
    EXPECT_TRUE(focused(*host, "Apply"));
    rig.accepts = false;
    EXPECT_TRUE(key(*host, KeyCode::returnKey));
    time.runUntilIdle();
    EXPECT_TRUE(enabled(*host, "Apply"));
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    rig.accepts = true;
    EXPECT_TRUE(key(*host, KeyCode::returnKey));
    const Shortcut chosen{kKey, controlCommand};
    EXPECT_EQ(rig.commits, (std::vector<std::optional<Shortcut>>{chosen, chosen}));
    host->invalidate();
    time.runUntilIdle();
    // Idle again: the stored shortcut, no caption, and the focus back on "Record Shortcut…".
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    EXPECT_EQ(host->find(ui::Query::label("Apply")), nullptr);
    EXPECT_TRUE(focused(*host, "Record Shortcut…"));
    EXPECT_TRUE(enabled(*host, "WindowShortcutClear"));

    // Escape while reviewing cancels; nothing is stored.
    ASSERT_TRUE(host->click(ui::Query::label("Record Shortcut…")));
    time.runUntilIdle();
    EXPECT_TRUE(key(*host, zKey, ModifierFlags(Modifier::command)));
    time.runUntilIdle();
    EXPECT_TRUE(shows(*host, "⌘Z"));
    EXPECT_TRUE(key(*host, KeyCode::escape));
    time.runUntilIdle();
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    EXPECT_TRUE(host->find(ui::Query::label("Record Shortcut…")));
    EXPECT_EQ(rig.commits.size(), 2u);
}

TEST_F(WindowShortcutRecorderView, ClearingCommitsNoneEvenWhenTheHostRefuses) {
    RecorderRig rig;
    rig.saved = Shortcut{kKey, controlCommand};
    rig.accepts = false;
    auto host = makeHost(rig.root());
    settle(*host, {600, 200});
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    ASSERT_TRUE(host->click(ui::Query::label("WindowShortcutClear")));
    EXPECT_EQ(rig.commits, (std::vector<std::optional<Shortcut>>{std::nullopt}));
    time.runUntilIdle();
    EXPECT_TRUE(shows(*host, "⌃⌘K"));
    EXPECT_TRUE(host->find(ui::Query::label("Record Shortcut…")));
}

TEST_F(WindowShortcutRecorderView, TheCaptureElementIsSpokenOnlyWhileCapturing) {
    RecorderRig rig;
    auto host = makeHost(rig.root());
    settle(*host, {600, 200});
    const auto captureElements = [&host] {
        int found = 0;
        for (const ui::AccessibleNode &element : host->accessibilityElements()) {
            if (element.label == "Record launcher shortcut") {
                EXPECT_EQ(element.traits,
                          (std::vector<ui::AccessibilityTrait>{ui::AccessibilityTrait::group}));
                ++found;
            }
        }
        return found;
    };
    EXPECT_EQ(captureElements(), 0);
    host->click(ui::Query::label("Record Shortcut…"));
    time.runUntilIdle();
    EXPECT_EQ(captureElements(), 1);
    const ui::Node *capture = host->find(ui::Query::label("Record launcher shortcut"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->prop("help") ? std::get<std::string>(*capture->prop("help")) : "",
              "Press a shortcut. Escape cancels recording.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
