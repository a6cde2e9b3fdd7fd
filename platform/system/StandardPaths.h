// The user's standard folders: where settings, data and runtime files live.
// "Application Support" is the XDG configuration folder here, so the
// settings are in <applicationSupport>/Moorlane.
//
//     Path folder = paths.applicationSupport() / "Moorlane";
//     if (auto runtime = paths.runtimeDir()) ... *runtime / "moorlane" ...
//
// Every folder derives from the environment and the root prefix the
// implementation was given, so a test that passes its temporary folder never
// touches the user's own. Safe on any thread.
#pragma once

#include "foundation/Path.h"

#include <optional>
#include <vector>

namespace moorlane::platform {

class StandardPaths {
  public:
    virtual ~StandardPaths() = default;

    // $HOME.
    virtual Path home() const = 0;
    // The home folder of the account (the password database), not of the
    // environment.
    virtual std::optional<Path> realHome() const = 0;
    // ${XDG_CONFIG_HOME:-$HOME/.config}.
    virtual Path applicationSupport() const = 0;
    // ${XDG_DATA_HOME:-$HOME/.local/share}.
    virtual Path dataHome() const = 0;
    // ${XDG_CACHE_HOME:-$HOME/.cache}.
    virtual Path cacheHome() const = 0;
    // The user's downloads folder: XDG_DOWNLOAD_DIR of <applicationSupport>/user-dirs.dirs
    // when it names "$HOME/..." or an absolute path, else home's "Downloads". Whether it exists
    // is the caller's question.
    virtual Path downloads() const = 0;
    // The user's desktop folder: XDG_DESKTOP_DIR of the same file, read the same way, else
    // home's "Desktop".
    virtual Path desktop() const = 0;
    // $XDG_RUNTIME_DIR; nothing when the session has none.
    virtual std::optional<Path> runtimeDir() const = 0;
    // <applicationSupport>/autostart.
    virtual Path autostartDir() const = 0;
    // The folders in which applications count as installed, in this order: "/Applications",
    // home's "Applications", "/System/Applications", "/System/Library/CoreServices" and
    // "/System/Cryptexes/App/System/Applications". The same list, in the same order, as the
    // core's ApplicationFolders::roots(home()), which this layer cannot call.
    virtual std::vector<Path> applicationFolders() const = 0;
};

} // namespace moorlane::platform
