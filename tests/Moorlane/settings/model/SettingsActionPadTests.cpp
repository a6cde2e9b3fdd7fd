// The settings model's Action Pad editing over the fake backend: the kinds offered per
// environment, appending (a refused dock or action, a duplicate target, the full list), the
// editor's request and its end with and without changes, and the three orientation cases.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

struct PadRig : SettingsStateRig {
    Uuid pad;
    PadRig() {
        backend.facts = RuntimeEnvironment::unrestricted().facts;
        start();
        history.mutate(std::nullopt, [&](DockSettings &s) {
            pad = *s.addDock("A", DockEdge::bottom);
            s.updateDock(pad, [](DockConfig &d) { d.actionPad = true; });
        });
        history.sealLastStep();
    }
    DockConfig config() const { return *backend.document->dock(pad); }
    const DockLayout &layout() const { return backend.document->layout(pad); }
    bool append(const DockItem &item) {
        return state.appendStreamDeckItem(item, pad, state.shownContent(pad));
    }
};

bool offers(const std::vector<DockActionKind> &kinds, DockActionKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

TEST(SettingsActionPad, TheOfferedKindsLeaveOutOnlyWhatIsUnavailable) {
    PadRig rig;
    const auto all = rig.state.availableStreamDeckActions();
    EXPECT_TRUE(offers(all, DockActionKind::ejectVolumes));
    EXPECT_EQ(all.front(), DockActionKind::volumeUp);
    EXPECT_EQ(all.back(), DockActionKind::launcher);
    // A missing permission still offers the kind.
    rig.backend.facts.accessibilityTrusted = false;
    EXPECT_TRUE(offers(rig.state.availableStreamDeckActions(), DockActionKind::copy));
    rig.backend.facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    const auto sandboxed = rig.state.availableStreamDeckActions();
    EXPECT_FALSE(offers(sandboxed, DockActionKind::ejectVolumes));
    EXPECT_TRUE(offers(sandboxed, DockActionKind::volumeUp));

    // An unavailable action is refused silently, like a dock that is no Action Pad.
    EXPECT_FALSE(rig.append(DockItem{.id = Uuid::random(),
                                     .kind = DockItemKind::action,
                                     .action = DockAction(DockActionKind::ejectVolumes)}));
    EXPECT_TRUE(rig.layout().items.empty());
    EXPECT_EQ(rig.backend.rejections, 0);
}

TEST(SettingsActionPad, AppendingAddsOneStepAndRefusesADuplicateOrAFullList) {
    PadRig rig;
    const std::size_t steps = rig.history.undoStepCount();
    ASSERT_TRUE(rig.append(DockItem::widgetItem(DockWidget::clock)));
    EXPECT_EQ(rig.layout().items.size(), 1u);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    // The same target again: nothing added, nothing recorded, and no refusal either.
    EXPECT_TRUE(rig.append(DockItem::widgetItem(DockWidget::clock)));
    EXPECT_EQ(rig.layout().items.size(), 1u);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);

    // 300 tiles: the next one is refused as a full list, the pad unchanged.
    rig.backend.outside(
        [&](DockSettings &s) {
            s.updateShownTab(rig.pad, [](DockLayout &l) {
                while (l.items.size() < 300) {
                    l.items.push_back(DockItem::app("/Applications/App" +
                                                    std::to_string(l.items.size()) + ".app"));
                }
            });
        },
        SettingsChange::edit);
    const DockLayout full = rig.layout();
    EXPECT_FALSE(rig.append(DockItem::widgetItem(DockWidget::date)));
    EXPECT_EQ(rig.layout(), full);
    ASSERT_EQ(rig.backend.rejected.size(), 1u);
    EXPECT_EQ(rig.backend.rejected[0], TabError::Kind::capacityExceeded);

    // A dock that is no Action Pad is refused without a word.
    rig.backend.outside(
        [&](DockSettings &s) { s.updateDock(rig.pad, [](DockConfig &d) { d.actionPad = false; }); },
        SettingsChange::edit);
    EXPECT_FALSE(rig.append(DockItem::widgetItem(DockWidget::date)));
    EXPECT_FALSE(rig.state.appendStreamDeckItem(DockItem::widgetItem(DockWidget::date),
                                                Uuid::random(), std::nullopt));
    EXPECT_EQ(rig.backend.rejections, 1);
}

TEST(SettingsActionPad, TheEditorEndsKeepingEveryStepOrTakingThemBack) {
    PadRig rig;
    rig.state.openActionPadEditor(Uuid::random());
    EXPECT_FALSE(rig.state.actionPadEditor());

    // Cancel with nothing changed does nothing.
    const DockSettings before = *rig.backend.document;
    rig.state.openActionPadEditor(rig.pad);
    ASSERT_TRUE(rig.state.actionPadEditor());
    EXPECT_EQ(rig.state.actionPadEditor()->before, before);
    rig.state.finishActionPadEditor(true);
    EXPECT_FALSE(rig.state.actionPadEditor());
    EXPECT_EQ(*rig.backend.document, before);
    EXPECT_EQ(rig.history.redoStepCount(), 0u);

    // OK keeps each change as its own step.
    const std::size_t steps = rig.history.undoStepCount();
    rig.state.openActionPadEditor(rig.pad);
    ASSERT_TRUE(rig.append(DockItem::widgetItem(DockWidget::clock)));
    rig.state.setActionPadVertical(true, rig.pad);
    rig.state.finishActionPadEditor(false);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 2);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.config().edge, DockEdge::bottom);
    EXPECT_EQ(rig.layout().items.size(), 1u);

    // A new pad's Cancel takes back its addition and its tiles by undoing them.
    const DockSettings withoutPad = *rig.backend.document;
    const std::optional<Uuid> added =
        rig.state.addFreeDock("A", DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), true);
    ASSERT_TRUE(added);
    ASSERT_TRUE(rig.state.actionPadEditor());
    EXPECT_TRUE(rig.state.actionPadEditor()->isNew);
    EXPECT_EQ(rig.state.actionPadEditor()->before, withoutPad);
    ASSERT_TRUE(rig.state.appendStreamDeckItem(DockItem::widgetItem(DockWidget::clock), *added,
                                               rig.state.shownContent(*added)));
    rig.state.finishActionPadEditor(true);
    EXPECT_EQ(*rig.backend.document, withoutPad);
    EXPECT_EQ(rig.history.redoStepCount(), 2u);
}

TEST(SettingsActionPad, OrientationMovesThePadOnlyWhenItLiesOtherwiseOrInRows) {
    const struct {
        const char *name;
        DockEdge edge;
        std::optional<std::int64_t> rows;
        bool vertical;
        DockEdge expectedEdge;
        bool changes;
    } cases[] = {
        {"bottom to vertical", DockEdge::bottom, 2, true, DockEdge::left, true},
        {"right in one row stays", DockEdge::right, 1, true, DockEdge::right, false},
        {"top in two rows to horizontal", DockEdge::top, 2, false, DockEdge::bottom, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PadRig rig;
        rig.history.mutate(std::nullopt, [&](DockSettings &s) {
            s.updateDock(rig.pad, [&](DockConfig &d) {
                d.edge = c.edge;
                d.rows = c.rows;
            });
        });
        const std::size_t steps = rig.history.undoStepCount();
        rig.state.setActionPadVertical(c.vertical, rig.pad);
        EXPECT_EQ(rig.config().edge, c.expectedEdge);
        EXPECT_EQ(rig.history.undoStepCount(), steps + (c.changes ? 1 : 0));
        if (c.changes) {
            EXPECT_FALSE(rig.config().rows);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
