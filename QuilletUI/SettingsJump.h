// Jump requests: a settings page scrolls to one setting, flashes it for two seconds and announces
// it. Rows make themselves findable with settingsAnchor; the form's jump host carries out the
// request the settings window puts into the environment.
//
//     const std::string target = SettingsJumpRequest::anchorID("Icon size", "defaults");
//     page.environment(settingsJumpKey(),
//                      SettingsJumpRequest{Uuid::random(), {target}, {}, "Icon size"});
//     ui::Node row = settingsAnchor(std::move(content), "Icon size");
//
// The host's run, on the main loop's clock: it clears the highlight; 0.12 s later it looks for
// the first anchor among those drawn; if it is there it scrolls to it, 0.03 s later shows the
// highlight and announces the title, and 2 s later turns the highlight off. If it is not, a
// second look 0.35 s later takes the first anchor of the list that is drawn; if none is, the
// form scrolls to the last anchor and nothing is highlighted or announced. A request with a new
// identifier cancels the run and starts over; one with the same identifier starts nothing.
// Scrolling and fading are recorded animations, none when motion is reduced. Main thread.
#pragma once

#include "QuilletUI/LayoutProbe.h"
#include "foundation/Uuid.h"
#include "platform/graphics/Appearance.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Node.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct SettingsJumpRequest {
    Uuid id;
    // In order of preference: the target, then fallbacks; the last is where the form scrolls
    // when none is drawn.
    std::vector<std::string> anchors;
    // Titles of the disclosure rows to open on the way.
    std::vector<std::string> opens;
    // Announced when the target is highlighted.
    std::string title;

    bool operator==(const SettingsJumpRequest &) const = default;

    // The scope, "/" and the identifier with a scope (even an empty one); the identifier alone
    // without. Rows, titled sections and requests all name anchors this way.
    static std::string anchorID(std::string_view id, const std::optional<std::string> &scope);
};

struct SettingsHighlight {
    std::string id;
    bool visible = false;
    bool operator==(const SettingsHighlight &) const = default;
};

const ui::EnvironmentKey<std::optional<std::string>> &settingsAnchorScopeKey();
const ui::EnvironmentKey<std::optional<SettingsJumpRequest>> &settingsJumpKey();
const ui::EnvironmentKey<std::optional<SettingsHighlight>> &settingsHighlightKey();

// Anchor identifiers to the rectangles they were drawn at (zero while probing is off); for a key
// reported twice the first rectangle that is not zero stays.
const ui::PreferenceKey<ProbeFrames> &settingsAnchorsKey();

// Marks the content as the jump target `id` (scoped by the environment), with its highlight.
ui::Node settingsAnchor(ui::Node content, std::string id);
// The same mark; without `highlights` the content is a target that draws no highlight itself.
ui::Node settingsAnchorMarker(ui::Node content, std::string title, bool highlights);

// The highlight drawn behind a target: a rounded rectangle 4 points outside it, the accent fill
// and a primary inner border while active, transparent otherwise, as the renderer's paint with
// the opacities, outset and fade beside it. `increasedContrast` is the environment's; the
// provider's answer counts too.
ui::Props settingsHighlightBackground(bool active, bool increasedContrast,
                                      platform::Appearance scheme);

// Carries out the environment's jump request in the content, its scroll container.
ui::Node settingsJumpHost(ui::Node content);

} // namespace moorlane
