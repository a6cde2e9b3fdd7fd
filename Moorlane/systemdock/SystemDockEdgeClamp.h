// Keeps the pointer out of the guard zones along the macOS Dock's edges. Until the clamp is built
// it holds no event tap and guards nothing.
#pragma once

namespace moorlane {

class SystemDockEdgeClamp {};

} // namespace moorlane
