// The pieces the arrangement map draws of its scene: a display tile with its label or badge, a
// number badge, the key of badged displays, and a dock's bar. Each piece's look is a plain value
// computed from what it shows and the environment, so that the look is checked without drawing;
// the node draws that look at the size its caller frames it to.
//
//     ui::Node tile = MapDisplayTile{sceneTile, dims}.body(scheme);
//     ui::Node bar = MapDockBar{dock, selected, focused, false, false, label}.body(environment);
//
// Main thread.
#pragma once

#include "Moorlane/settings/map/MapScene.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

// The environment values the map reads beyond the tree's own (colour scheme, contrast).
struct MapEnvironment {
    // The window's control-active state is not inactive: an inactive one greys the selection
    // ring.
    bool windowActive = true;
    bool differentiateWithoutColor = false;
    bool increasedContrast = false;
    platform::Appearance scheme = platform::Appearance::dark;

    // Increased contrast from the tree or from the kit's setting.
    static MapEnvironment from(const ui::Environment &environment);
    bool operator==(const MapEnvironment &) const = default;
};
const ui::EnvironmentKey<bool> &mapDifferentiateWithoutColorKey();

struct MapNumberBadge {
    int number = 0;
    // Drawn on a display tile (white) rather than in the key or beside a tile (muted).
    bool onScreen = true;
    std::optional<double> side{};

    struct Look {
        double side = 0;
        platform::Color fill;
        platform::Color border;
        platform::Color digits;
        double fontSize = 0;
        bool operator==(const Look &) const = default;
    };
    Look look(platform::Appearance scheme) const;
    ui::Node body(platform::Appearance scheme) const;
};

struct MapDisplayTile {
    MapScene::Tile tile;
    bool dimsLabel = false;

    struct Look {
        double cornerRadius = 0;
        // The main display's menu-bar strip; 0 on the others.
        double menuBarHeight = 0;
        platform::Color border;
        // Of the shadow 2 points wide and 1 point down.
        platform::Color shadow;
        double labelOpacity = 1;
        bool operator==(const Look &) const = default;
    };
    Look look(platform::Appearance scheme) const;
    // "%@, main display" on the main display, else the name: the tooltip and the spoken label.
    std::string helpText() const;
    ui::Node body(platform::Appearance scheme) const;
};

struct MapKeyView {
    std::vector<MapScene::KeyEntry> entries;
    ui::Node body(platform::Appearance scheme) const;
};

struct MapDockBar {
    MapDock item;
    bool selected = false;
    bool focused = false;
    bool dimmed = false;
    bool swapTarget = false;
    std::string label{};

    struct Look {
        double cornerRadius = 0;
        platform::Color fill;
        platform::Color outline;
        double outlineWidth = 0;
        std::vector<double> dash;
        double iconOpacity = 1;
        // The selection rings, shown only while selected.
        bool showsRings = false;
        platform::Color innerRing;
        double innerRingWidth = 0;
        double opacity = 1;
        bool operator==(const Look &) const = default;
    };
    Look look(const MapEnvironment &environment) const;
    // What the dock shows and its rows, and why it is not visible.
    std::string valueText() const;
    std::string helpText() const;
    // The separators and icons at their places in the bar.
    std::vector<ui::Node> icons() const;
    ui::Node body(const MapEnvironment &environment) const;
};

} // namespace moorlane
