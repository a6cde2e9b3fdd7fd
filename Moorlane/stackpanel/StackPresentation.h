// What the stack panel shows: its content state, its cells and how they are laid out, its header
// and the facts its texts and materials depend on. The controller builds one presentation for
// every change and hands it to the content view; the panel geometry takes its content size.
//
//     StackPresentation p{.title = "Downloads", .state = StackContentState::missing()};
//     p.stateText();      // "“Downloads” can’t be found. ..."
//     p.contentSize();    // 340 wide, tall enough for the text
//
// Values; texts are looked up sentence by sentence when asked for.
#pragma once

#include "Moorlane/stackpanel/StackCell.h"
#include "core/model/DockItem.h"
#include "core/model/DockOptions.h"
#include "foundation/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

// What a panel shows of its folder or group.
struct StackContentState {
    enum class Kind {
        unreadable,
        loading,
        entries,
        emptyFolder,
        emptyGroup,
        notResponding,
        missing,
        denied
    };
    Kind kind = Kind::loading;
    // For `unreadable`: the system's description of the failure.
    std::string text{};

    static StackContentState unreadable(std::string text) {
        return {Kind::unreadable, std::move(text)};
    }
    static StackContentState loading() { return {Kind::loading}; }
    static StackContentState entries() { return {Kind::entries}; }
    static StackContentState emptyFolder() { return {Kind::emptyFolder}; }
    static StackContentState emptyGroup() { return {Kind::emptyGroup}; }
    static StackContentState notResponding() { return {Kind::notResponding}; }
    static StackContentState missing() { return {Kind::missing}; }
    static StackContentState denied() { return {Kind::denied}; }

    // Only `unreadable` carries a text worth comparing.
    bool operator==(const StackContentState &other) const {
        return kind == other.kind && (kind != Kind::unreadable || text == other.text);
    }
};

// How the entries are arranged. Fan rectangles are in the content view's coordinates.
struct StackLayoutMode {
    enum class Kind { grid, fan, list };
    Kind kind = Kind::list;
    // For `grid`.
    std::int64_t columns = 0;
    double iconSize = 0;
    // For `fan`: one row and one icon rectangle per cell, and which side the labels are on.
    std::vector<Rect> rows{};
    std::vector<Rect> icons{};
    bool labelsOnLeft = false;

    static StackLayoutMode grid(std::int64_t columns, double iconSize) {
        return {.kind = Kind::grid, .columns = columns, .iconSize = iconSize};
    }
    static StackLayoutMode fan(std::vector<Rect> rows, std::vector<Rect> icons, bool labelsOnLeft) {
        return {.kind = Kind::fan,
                .rows = std::move(rows),
                .icons = std::move(icons),
                .labelsOnLeft = labelsOnLeft};
    }
    static StackLayoutMode list() { return {}; }
    bool operator==(const StackLayoutMode &other) const;
};

struct StackPresentation {
    // The header's one action, the state button's action, and Back.
    enum class Action { openInFinder, edit, removeFromDock, back };

    std::string title{};
    bool isGroup = false;
    StackContentState state{};
    std::vector<StackCell> cells{};
    StackLayoutMode mode{};
    std::optional<std::int64_t> truncatedAt{};
    bool canGoBack = false;
    DockEdge edge = DockEdge::bottom;
    // Where the arrow's tip stands along the side facing the tile, in content-view points.
    double notch = 40;
    DockAppearance appearance = DockAppearance::glass;
    std::optional<StackTint> tint{};
    bool sandboxed = false;
    bool showsPreviews = false;
    double backingScale = 2;
    std::string missingName{};

    // The placeholder text of the state; nothing for `entries`.
    std::optional<std::string> stateText() const;
    // The content without the arrow: a grid of at most five rows and a list of at most 16 scroll
    // beyond; a fan is sized by the panel geometry (zero); states measure their text at 12
    // points wrapped at 308 through the installed fonts.
    Size contentSize() const;
    static std::string titleOf(Action action);
    static const std::array<std::string_view, 3> &deniedSteps();

    static constexpr double headerHeight = 36;
    static constexpr double noteHeight = 30;
};

} // namespace moorlane
