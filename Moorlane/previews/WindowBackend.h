// How the window view reads and acts on other applications' windows. The window features are not
// built yet: the live backend is a value that names the system and reads nothing.
#pragma once

namespace moorlane {

struct WindowBackend {
    static WindowBackend system() { return {}; }
};

} // namespace moorlane
