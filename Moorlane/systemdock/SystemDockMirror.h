// The macOS Dock's item list for docks that mirror it. Until the mirror is built it never reaches
// the list: its access stays notConnected.
//
//     if (mirror.access() == SystemDockMirror::Access::lost) ...
#pragma once

namespace moorlane {

class SystemDockMirror {
  public:
    // preferences: read from the macOS Dock's preferences; connected: from the file the user
    // chose; notConnected: no source; lost: the chosen file can no longer be read.
    enum class Access { preferences, connected, notConnected, lost };

    Access access() const { return Access::notConnected; }
};

} // namespace moorlane
