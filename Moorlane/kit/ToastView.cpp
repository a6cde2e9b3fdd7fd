/*
 * Builds a toast as one capsule-shaped row: the message, an undo or redo button when the toast has
 * an action, and a close button. The component works on its own copy of the view, so the text and
 * callbacks stay available after the original value is gone. Keyboard focus within the row is
 * reduced to a short key, and a task compares it with the key last told to the host before calling
 * focusChanged.
 */
#include "Moorlane/kit/ToastView.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

#include <optional>
#include <string>

namespace moorlane {

namespace {

constexpr platform::Color toastWhite(double alpha) { return {1, 1, 1, alpha}; }

// The focus values of the two buttons.
constexpr int actionControl = 0;
constexpr int dismissControl = 1;

// One comparable value for every focus state: "none" without focus, "0" for the action button, "1"
// for the close button.
std::string focusKey(const std::optional<int> &focused) {
    return focused ? std::to_string(*focused) : std::string("none");
}

} // namespace

ui::Node ToastView::body() const {
    return ui::component("ToastView", [view = *this](ui::Context &ctx) {
        ui::FocusState<int> focus = ctx.focusState<int>("focusedControl");
        const std::optional<int> focused = focus.get();
        // What was last told to the host; the first showing tells nothing.
        ui::State<std::string> told = ctx.state<std::string>("toldFocus", focusKey(focused));

        std::vector<ui::Node> parts;
        parts.push_back(settingsFont(ui::text(view.toast.text), ui::TextStyle::callout)
                            .foreground(platform::Color::white())
                            .fixedSize(false, true)
                            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
        if (view.toast.action != SettingsToast::Action::none) {
            // Any action other than none and undo is shown as redo, so a new enum value would need
            // its own case here.
            const bool undo = view.toast.action == SettingsToast::Action::undo;
            const std::string title = StringTables::lookup(undo ? "Undo" : "Redo");
            const std::function<void()> run = undo ? view.undo : view.redo;
            ui::Node face =
                settingsFont(
                    ui::label(title, undo ? "arrow.uturn.backward" : "arrow.uturn.forward"),
                    ui::TextStyle::callout, platform::FontWeight::semibold)
                    .foreground(platform::Color::white())
                    .fixedSize()
                    .padding({.leading = 10, .trailing = 10})
                    .frame({.minHeight = actionMinHeight})
                    .background(ui::Paint{.shape = ui::ShapeKind::capsule, .fill = actionFill})
                    .contentShape("capsule");
            parts.push_back(ui::button(std::move(face),
                                       [run] {
                                           // The callback is optional: without it the button still
                                           // shows, and pressing it does nothing instead of
                                           // throwing std::bad_function_call.
                                           if (run) {
                                               run();
                                           }
                                       })
                                .buttonStyle(ui::ButtonStyle::plain)
                                .accessibilityLabel(title)
                                .help(StringTables::lookup(undo ? "Undo the last change (⌘Z)"
                                                                : "Redo the change (⇧⌘Z)"))
                                .focused(focus, actionControl));
        }
        const std::function<void()> dismiss = view.dismiss;
        // Added for every toast. Its focus value is fixed and not a position in the row, so it
        // stays 1 when there is no action button.
        parts.push_back(ui::button(settingsFont(ui::image("xmark"), 9.5, platform::FontWeight::bold)
                                       .foreground(toastWhite(0.7))
                                       .frame(closeSide, closeSide),
                                   [dismiss] {
                                       if (dismiss) {
                                           dismiss();
                                       }
                                   })
                            .buttonStyle(ui::ButtonStyle::plain)
                            .accessibilityLabel(StringTables::lookup("Close message"))
                            .focused(focus, dismissControl));

        // The key becomes part of the task's name, so each focus state names a different task:
        // focusing the close button turns toast-focus-none into toast-focus-1.
        const std::string now = focusKey(focused);
        const std::function<void(bool)> report = view.focusChanged;
        return ui::hstack({.align = ui::Alignment::center, .spacing = spacing}, std::move(parts))
            .padding({.top = 5, .leading = 14, .bottom = 5, .trailing = 4})
            .background(ui::Paint{.shape = ui::ShapeKind::capsule,
                                  .fill = capsule,
                                  .stroke = edge,
                                  .strokeWidth = 1,
                                  .shadow = ui::Shadow{{0, 0, 0, 0.28}, 10, 0, 3}})
            .task("toast-focus-" + now, [told, now, focused, report](ui::TaskScope &) mutable {
                // On the first showing both keys are equal, so the host hears nothing until the
                // focus differs from where it started.
                if (told.get() == now) {
                    return;
                }
                // Recorded before the report, so that anything the callback sets off already finds
                // the new key.
                told.set(now);
                if (report) {
                    // The host learns only whether a button has the focus. Moving from the action
                    // button to the close button changes the key from "0" to "1" and reports true
                    // a second time.
                    report(focused.has_value());
                }
            });
    });
}

} // namespace moorlane
