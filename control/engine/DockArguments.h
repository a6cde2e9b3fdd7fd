// The dock options that adding and changing a dock read alike, and the texts that go with them:
// the content and its older name, the alignment with the edge's direction words, the icon size,
// the automatic hiding, the note for a dock that shows a macOS Dock this process cannot read,
// and the options a change moved besides the one asked for.
//
//     DockArguments words(CallStyle::tool);
//     std::optional<DockContentSource> content = words.contentChoice(arguments);
//     std::optional<DockAlignment> alignment = DockArguments::alignment(arguments, DockEdge::left);
//     DockArguments::checkIconSize(47.5);        // throws: "Pass 47 or 48. Nothing was changed."
//     auto [text, json] = DockArguments::sideEffects(before, after, std::nullopt);
//
// Every refusal is a ControlError (invalid_argument, out_of_range) worded for the call style.
#pragma once

#include "control/engine/ReferenceResolver.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/CallStyle.h"
#include "control/store/ControlEnvironment.h"
#include "core/model/DockConfig.h"
#include "core/settings/DockSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace moorlane {

class DockArguments {
  public:
    // The four answers of the "autohide" argument.
    enum class Autohide { notGiven, followGlobal, on, off };

    static constexpr double minIconSize = 24;
    static constexpr double maxIconSize = 128;

    explicit DockArguments(CallStyle style) : style_(style) {}

    // "content", or its older name "mode" (mirrored = shared, individual = own); nothing when
    // neither is given. Throws invalid_argument when the two say different things.
    std::optional<DockContentSource> contentChoice(const Arguments &arguments) const;
    // "alignment" for a dock at `edge`: start, center, end, or a direction word along the bar
    // (left/right on a horizontal edge, top/bottom on a vertical one); nothing when not given.
    // Throws invalid_argument for a direction across the bar and for any other word.
    static std::optional<DockAlignment> alignment(const Arguments &arguments, DockEdge edge);
    // Whole points from 24 to 128; throws invalid_argument for a fraction, out_of_range outside.
    static void checkIconSize(double size);
    static Autohide autohideChoice(const Arguments &arguments);
    // Gives the dock the automatic hiding the argument asked for; nothing when not given.
    static void applyAutohide(Autohide autohide, DockConfig &dock);
    // "macos_dock", "shared" or "own": the content as calls and reports write it.
    static std::string_view contentWord(DockContentSource content);

    // For a dock that shows the macOS Dock while this process cannot read it: the note that the
    // dock shows the shared list until the user connects the macOS Dock. Nothing otherwise.
    static std::optional<std::string> mirrorNote(const DockConfig &dock,
                                                 const ReferenceResolver &resolver,
                                                 ControlEnvironment &environment);
    // The options, other than `except`, that read differently after a change: one sentence each
    // (" iconSize went from 48 to 64.") and, when there are any, their JSON for "also_changed".
    static std::pair<std::string, std::optional<JSONValue>>
    sideEffects(const DockSettings &from, const DockSettings &to,
                std::optional<std::string_view> except);

  private:
    CallStyle style_;
};

} // namespace moorlane
