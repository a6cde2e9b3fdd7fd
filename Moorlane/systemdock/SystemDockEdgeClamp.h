// Keeps the pointer out of the guard zones along the macOS Dock's edges. Until the clamp is built
// it holds no event tap and guards nothing.
#pragma once

namespace moorlane {

class SystemDockEdgeClamp {
  public:
    // Whether the clamp holds the pointer out of its zones now: the edge guards then let the
    // pointer through and watch its moves instead. Never, while it holds no event tap.
    bool isActive() const { return false; }
};

} // namespace moorlane
