/*
 * Builds the settings window's content from the model each time the root component is evaluated.
 * The chosen page is laid out inside a geometry reader, which passes the offered width, the
 * preview flag and any pending jump down through the environment. The toast and the confirmation
 * are drawn from optional values in the model and vanish when those are cleared, so their buttons
 * work by calling back into the model. Hover and focus state lives in the root component because
 * both the toast's timer and the reset on a new toast need it.
 */
#include "Moorlane/settings/window/SettingsRootView.h"

#include "Moorlane/kit/ToastView.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/pages/PreviewRevealsControls.h"
#include "Moorlane/settings/window/SettingsPageStandIns.h"
#include "Moorlane/settings/window/SettingsSidebar.h"
#include "Moorlane/settings/window/SettingsTour.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Subscription.h"

#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// A platform without accessibility support counts as not running, so toasts there time out
// normally.
bool voiceOverRunning() {
    const platform::Accessibility *access = platform::Platform::current().accessibility.get();
    return access && access->voiceOverRunning();
}

// Yields an empty node without a toast. Otherwise it ties the toast's lifetime to a task whose key
// holds the toast's id and whether something is holding it open.
ui::Node toastOverlay(const std::shared_ptr<SettingsModel> &model, ui::State<bool> hovered,
                      ui::State<bool> focused) {
    const std::optional<SettingsToast> &shown = model->toast();
    if (!shown) {
        return ui::empty();
    }
    const std::weak_ptr<SettingsModel> weak = model;
    // Copied so that a late timer or click dismisses this toast by its id and leaves a newer one
    // alone.
    const Uuid id = shown->id;
    // Any one of the three holds the toast. When the pointer enters, the task key goes from
    // "id|runs" to "id|stays" and the new task sets no timer; when it leaves, the key changes back
    // and a full wait of 12 begins again, not the remainder.
    const bool stays = hovered.get() || focused.get() || voiceOverRunning();
    ui::Node toast =
        ui::Node(ToastView{
                     .toast = *shown,
                     .undo =
                         [weak] {
                             if (const auto live = weak.lock()) {
                                 live->undo();
                             }
                         },
                     .redo =
                         [weak] {
                             if (const auto live = weak.lock()) {
                                 live->redo();
                             }
                         },
                     .dismiss =
                         [weak, id] {
                             if (const auto live = weak.lock()) {
                                 live->dismissToast(id);
                             }
                         },
                     .focusChanged = [focused](bool now) mutable { focused.set(now); },
                 })
            .padding({.top = 0, .leading = 28, .bottom = 16, .trailing = 28})
            .transition(QuilletAccessibility::reduceMotion() ? "opacity" : "opacity move(bottom)")
            .onHover([hovered](bool inside) mutable {
                // Writes only on a real change, so repeated hover reports do not set the state
                // again.
                if (hovered.get() != inside) {
                    hovered.set(inside);
                }
            })
            // A new toast, or one held and let go, starts its own wait.
            .task(id.text() + (stays ? "|stays" : "|runs"),
                  [weak, id, stays](ui::TaskScope &scope) {
                      // VoiceOver is asked about again because it may have started after the node
                      // was built, and stays holds only the answer from that moment.
                      if (stays || voiceOverRunning()) {
                          return;
                      }
                      scope.after(SettingsRootView::toastLifetime, [weak, id] {
                          if (const auto live = weak.lock()) {
                              live->dismissToast(id);
                          }
                      });
                  })
            .anchor("settings.toast");
    return toast;
}

// Turns the model's pending question into an alert with a confirming button and a Cancel button,
// or into an empty node when nothing is asked.
ui::Node confirmationAlert(const std::shared_ptr<SettingsModel> &model) {
    const std::optional<ConfirmationRequest> &request = model->confirmation();
    if (!request) {
        return ui::empty();
    }
    const std::weak_ptr<SettingsModel> weak = model;
    const std::string id = request->id;
    // The alert going away clears the question it showed, never a newer one its action raised.
    const auto dismiss = [weak, id] {
        const auto live = weak.lock();
        // The ids are compared at the time of the click. If confirming question A raises question
        // B, the stored id is B's by then and B stays open.
        if (live && live->confirmation() && live->confirmation()->id == id) {
            live->setConfirmation(std::nullopt);
        }
    };
    // Copied out of the request because the action may replace or clear the model's confirmation,
    // which would destroy the function while it runs.
    const std::function<void()> action = request->action;
    std::vector<ui::AlertButton> buttons;
    buttons.push_back(
        {request->confirmTitle,
         [action, dismiss] {
             // The action runs before the dismissal, so it still finds its own question in the
             // model; a request without an action simply closes.
             if (action) {
                 action();
             }
             dismiss();
         },
         request->isDestructive ? ui::AlertRole::destructive : ui::AlertRole::normal});
    buttons.push_back({StringTables::lookup("Cancel"), dismiss, ui::AlertRole::cancel});
    return ui::alert(request->title, request->message, std::move(buttons));
}

} // namespace

ui::Node SettingsRootView::body() const {
    // The component's closure takes a copy, since it can run after this struct, often a temporary,
    // has gone.
    const SettingsRootView view = *this;
    return ui::component("settingsRoot", [view](ui::Context &ctx) {
        const std::shared_ptr<SettingsModel> &model = view.model;
        if (!model) {
            return ui::empty();
        }
        observeSettingsModel(ctx, *model);
        ui::State<bool> hovered = ctx.state<bool>("toastHovered", false);
        ui::State<bool> focused = ctx.state<bool>("toastFocused", false);
        const SettingsModelState &state = model->state();
        const double scale = state.textScale();
        // Takes the raw scale, not the clamped one used for text further down: a scale of 1 gives
        // 214 and 1.5 gives 0.5 * 86 + 214 = 257.
        const double width = sidebarWidth(scale);
        const std::weak_ptr<SettingsModel> weak = model;

        const SettingsPage page = state.page();
        const std::optional<SettingsJumpRequest> jump = state.jumpRequest();
        const bool reveals = view.previewRevealsControls;
        const DocksPage docks{model, view.previewHover, view.previewDrag, view.previewMapFocused};
        // The page is built inside the reader because the offered width is known only there. All
        // it needs is captured by value, so the closure does not depend on this evaluation's
        // locals.
        ui::Node detailPage = ui::geometryReader([docks, page, jump, reveals](Size offered) {
            return settingsPageView(page, docks)
                .frame({.maxWidth = ui::infinity,
                        .maxHeight = ui::infinity,
                        .align = ui::Alignment::top})
                .environment(detailWidthKey(), offered.width)
                .environment(previewRevealsControlsKey(), reveals)
                .environment(settingsJumpKey(), jump)
                // Its own identity per page: another page's scroll areas start at their top.
                .id("page." + std::string(rawValue(page)));
        });
        // An empty string stands for no toast, so a toast appearing, being replaced or going away
        // each changes the value watched below.
        const std::string toastID = model->toast() ? model->toast()->id.text() : std::string();
        ui::Node detail =
            ui::vstack({.spacing = 0},
                       // Laid over the page's foot at its own size: the page around it still
                       // takes the clicks.
                       std::move(detailPage)
                           .overlay(toastOverlay(model, hovered, focused), ui::UnitPoint::bottom())
                           .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                           .anchor("settings.pageArea")
                           // The page takes what the tour card leaves.
                           .layoutPriority(1),
                       SettingsTourCard{model})
                .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                .onChange<std::string>(toastID,
                                       [hovered](const std::string &, const std::string &) mutable {
                                           // A toast removed from under the pointer may never
                                           // report that the pointer left. Without this reset the
                                           // next toast could count as hovered and stay up for
                                           // good.
                                           hovered.set(false);
                                       })
                .anchor("settings.detail");

        // Copied out so that the change handler holds the closure itself rather than the whole
        // view, which owns the model strongly.
        const std::function<void()> requestReview = view.requestReview;
        const double clamped = SettingsTextScale::clamped(scale);
        ui::Node columns =
            ui::hstack({.align = ui::Alignment::top, .spacing = 0},
                       ui::Node(SettingsSidebar{model})
                           .frame({.width = width,
                                   .maxHeight = ui::infinity,
                                   .align = ui::Alignment::leading}),
                       ui::divider(), std::move(detail), confirmationAlert(model))
                .frame({.minWidth = minWidth,
                        .maxWidth = ui::infinity,
                        .minHeight = minHeight,
                        .maxHeight = ui::infinity})
                .font(ui::TextStyle::body)
                .environment(settingsTextScaleKey(), scale)
                .onChange<bool>(state.reviewRequested(),
                                [weak, requestReview](const bool &, const bool &now) {
                                    const auto live = weak.lock();
                                    // The model is read again as well as the new value, so a
                                    // request already answered is not answered twice.
                                    if (!now || !live || !live->state().reviewRequested()) {
                                        return;
                                    }
                                    // Cleared before the rating is requested. The flag falling to
                                    // false is itself a change, but the handler then returns early
                                    // because now is false.
                                    live->state().setReviewRequested(false);
                                    if (requestReview) {
                                        // The installed closure replaces the platform's request.
                                        // With neither a closure nor a workspace the request is
                                        // dropped, its flag already cleared.
                                        requestReview();
                                    } else if (platform::Workspace *workspace =
                                                   platform::Platform::current().workspace.get()) {
                                        workspace->requestReview();
                                    }
                                });
        // Only this whole-window scaling uses the clamped value; the environment above carries the
        // raw one.
        if (isScaledMode(clamped)) {
            // Every text of the window grows with the option, those of the platform's styles
            // too; the kit's own fonts set their scaled size themselves.
            return std::move(columns).textScale(clamped);
        }
        return columns;
    });
}

} // namespace moorlane
