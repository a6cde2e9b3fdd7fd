// The views every settings page is built from: the scrolling form, titled cards of rows, one
// labelled row with its control on the trailing side, and the title-and-subtitle label rows and
// controls share. Texts are shown verbatim (callers look them up first) in the kit's scaled
// fonts; above a text scale of 1.25 a row puts its control under its label.
//
//     ui::Node row = SettingsRow{"Icon size", "Applies to every dock", ui::text("48 pt")};
//     ui::Node card = SettingsSection{"Layout", std::nullopt, {row, otherRow}};
//     ui::Node page = SettingsForm{{card, probeFrame(SettingsSection{...}, "presets.slots")}};
//
// Every row is a jump target under its title, and every titled section under its title, each
// prefixed by the environment's settingsAnchorScope and "/" when one is set. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

struct SettingsForm {
    // The page's sections.
    std::vector<ui::Node> sections{};

    ui::Node body() const &;
    // A temporary hands its nodes over rather than copying them.
    ui::Node body() &&;
    operator ui::Node() const & { return body(); }
    operator ui::Node() && { return std::move(*this).body(); }
};

// One card of rows; each row is a cell of its own that reports the section's extent and shows
// the section's highlight. An untitled section has no header, is no jump target and is never
// highlighted.
struct SettingsSection {
    std::optional<std::string> title{};
    std::optional<std::string> footer{};
    std::vector<ui::Node> rows{};

    ui::Node body() const &;
    // A temporary hands its nodes over rather than copying them.
    ui::Node body() &&;
    operator ui::Node() const & { return body(); }
    operator ui::Node() && { return std::move(*this).body(); }
};

struct SettingsLabel {
    std::string title;
    std::optional<std::string> subtitle{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct SettingsRow {
    // The row's title and anchor identifier.
    std::string title;
    std::optional<std::string> subtitle{};
    // The row's control.
    ui::Node trailing{};

    ui::Node body() const &;
    // A temporary hands its nodes over rather than copying them.
    ui::Node body() &&;
    operator ui::Node() const & { return body(); }
    operator ui::Node() && { return std::move(*this).body(); }
};

// Above this text scale rows stack their control under the label.
inline constexpr double settingsStackingScale = 1.25;

// The label on the leading side, taking what the content leaves, and the content at its ideal
// size on the trailing side, both centred on the row's height. Measured at its ideal size, the
// label counts `labelIdealWidth` when one is given, its own ideal width otherwise.
ui::Node settingsLabeledContent(ui::Node label, ui::Node content,
                                std::optional<double> labelIdealWidth = std::nullopt);

} // namespace moorlane
