/*
 * Builds a disclosure whose openness is drawn from a stored flag and the environment's preview
 * setting together. A settings jump is handled apart from drawing: a task keyed by the jump's id
 * writes the stored flag. The result is anchored under the title that the jump is matched against.
 */
#include "Moorlane/settings/controls/DisclosureRow.h"

#include "Moorlane/settings/pages/PreviewRevealsControls.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsJump.h"

#include <algorithm>

namespace moorlane {

ui::Node DisclosureRow::body() const {
    ui::Node row = ui::component("DisclosureRow", [title = title, content = content,
                                                   initiallyOpen =
                                                       initiallyOpen](ui::Context &ctx) {
        ui::State<bool> expanded = ctx.state<bool>("expanded", initiallyOpen);
        const bool preview = ctx.environment().get(previewRevealsControlsKey());
        // Preview is mixed in for display and not stored. While it is on, a click to close changes
        // the flag but the row still shows open; afterwards the flag decides again.
        const bool open = expanded.get() || preview;
        const std::optional<SettingsJumpRequest> &jump = ctx.environment().get(settingsJumpKey());
        // Looked at when the row first shows and again for each new jump, so a row the user
        // closed stays closed while the same jump is on screen.
        const std::string jumpID = jump ? jump->id.text() : std::string();
        // Without a jump this is false and the task does nothing.
        const bool named =
            jump && std::find(jump->opens.begin(), jump->opens.end(), title) != jump->opens.end();
        return ui::disclosure(
                   title,
                   ui::Binding<bool>{[open] { return open; },
                                     [expanded](bool value) mutable { expanded.set(value); }},
                   content)
            .accessibilityValue(StringTables::lookup(open ? "Expanded" : "Collapsed"))
            .task("disclosure-jump-" + jumpID, [expanded, named](ui::TaskScope &) mutable {
                if (named) {
                    expanded.set(true);
                }
            });
    });
    return settingsAnchor(std::move(row), title);
}

} // namespace moorlane
