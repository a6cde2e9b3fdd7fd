// What every drawing of a laid-out tree reads the same way: where a control is drawn, the frame a
// modifier applies to, and whether a list draws its own content background.
#pragma once

#include "foundation/Geometry.h"
#include "platform/ui/Node.h"

namespace moorlane::ui {

// Controls and symbols are drawn at their own size, inside their padding and frames.
bool drawnInside(Kind kind);
// The frame a modifier applies to: its own layer's, else the node's.
Rect layerOf(const Node &node, const Modifier &modifier);
// Forms, lists and scroll views: they clip their content, which scrolls inside them.
bool isScrollArea(Kind kind);
// A scroll view that scrolls sideways; every other scroll area scrolls down.
bool scrollsSideways(const Node &area);
// A plain list draws its own content background, unless that is hidden; a sidebar's list draws
// none, over the sidebar's material.
bool drawsContentBackground(const Node &list);

} // namespace moorlane::ui
