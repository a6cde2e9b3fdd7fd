/*
 * Draws the undo and redo buttons from the settings model's history and keeps them current. The
 * component holds the model weakly, subscribes to its changes on the first draw, and asks it on
 * each draw whether a step can be taken in either direction. A press locks the model again and
 * takes the step, and the change notice then leads to the next draw. The subscription helper also
 * serves other components that follow the model.
 */
#include "Moorlane/settings/window/UndoBar.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"

#include "platform/runtime/Subscription.h"

#include <optional>
#include <string>

namespace moorlane {

namespace {

// Shared, so that the pointer kept in the component's state and the local copy in a draw reach the
// same subscription.
struct Following {
    std::optional<platform::Subscription> subscription;
};

} // namespace

void followSettingsModel(ui::Context &ctx, const std::shared_ptr<SettingsModel> &model) {
    // Kept in the component's state: it ends when the component leaves the tree.
    const std::shared_ptr<Following> following =
        ctx.state<std::shared_ptr<Following>>("following", std::make_shared<Following>()).get();
    // Runs on each draw but subscribes only once; without this check every redraw would subscribe
    // anew. With a null model nothing is stored, so a later draw with a live one can still
    // subscribe.
    if (model && !following->subscription) {
        following->subscription = model->state().objectWillChange.subscribe(ctx.invalidator());
    }
}

bool UndoBar::isLargeText(double textScale) { return SettingsTextScale::clamped(textScale) >= 1.5; }

ui::Node UndoBar::body() const {
    return ui::component("UndoBar", [weak = model](ui::Context &ctx) {
        const std::shared_ptr<SettingsModel> live = weak.lock();
        followSettingsModel(ctx, live);
        // A model that is gone gives false here, which disables the button without a separate
        // case.
        const bool canUndo = live && live->canUndo();
        const bool canRedo = live && live->canRedo();
        const bool large = isLargeText(ctx.environment().get(settingsTextScaleKey()));

        const std::string undoText = StringTables::lookup("Undo");
        // Large text stays on one line and may shrink to three quarters of its size; otherwise the
        // title keeps its full height and can wrap.
        ui::Node undoTitle = large ? ui::text(undoText).lineLimit(1).minimumScaleFactor(0.75)
                                   : ui::text(undoText).fixedSize(false, true);
        std::vector<ui::Node> undoParts;
        undoParts.push_back(ui::image("arrow.uturn.backward"));
        undoParts.push_back(std::move(undoTitle));
        undoParts.push_back(ui::spacer(2));
        if (!large) {
            // The key is shown as it is on the keyboard, never translated.
            undoParts.push_back(
                ui::text("⌘Z").foreground(SettingsSecondaryStyle::resolve(ctx.environment())));
        }
        // The unlimited width makes the undo button take the room the redo button leaves.
        ui::Node undoLabel = settingsFont(ui::hstack({.align = ui::Alignment::center, .spacing = 5},
                                                     std::move(undoParts)),
                                          12)
                                 .frame({.maxWidth = ui::infinity});
        ui::Node undo = ui::button(std::move(undoLabel),
                                   [weak] {
                                       // Locked again at the press, since the model may have gone
                                       // after the draw; capturing the strong pointer would keep
                                       // it alive through the button.
                                       if (const auto m = weak.lock()) {
                                           m->undo();
                                       }
                                   })
                            .disabled(!canUndo)
                            .help(StringTables::lookup("Undo the last change (⌘Z)"))
                            .accessibilityLabel(StringTables::lookup("Undo the last change"));
        ui::Node redo = ui::button(settingsFont(ui::image("arrow.uturn.forward"), 12),
                                   [weak] {
                                       if (const auto m = weak.lock()) {
                                           m->redo();
                                       }
                                   })
                            .disabled(!canRedo)
                            .help(StringTables::lookup("Redo the change (⇧⌘Z)"))
                            .accessibilityLabel(StringTables::lookup("Redo the change"));
        return ui::hstack({.align = ui::Alignment::center, .spacing = 6}, std::move(undo),
                          std::move(redo))
            .environment(ui::controlSizeKey(), ui::ControlSize::regular)
            .padding({.leading = 2, .trailing = 2});
    });
}

} // namespace moorlane
