// The file that describes the simulated desktop: "simulated-desktop.json" in
// the application's folder (<applicationSupport>/Moorlane). The control
// command and the application read the same file, so both see one desktop.
//
//     auto world = DesktopFile::read(files, paths.applicationSupport() / "Moorlane" /
//     DesktopFile::name);
//
// Reading:
// - no file: the standard world (`standard()`), so that a new user has a display and a dock;
// - a file that cannot be read, is larger than maxBytes, is no JSON, nests deeper than the
//   documents' limit or does not describe a desktop as below: no desktop session (nothing
//   described is half taken over), whose `refusal` names the file and the reason;
// - a file without displays: no displays, which callers read as no desktop session.
//
// The document (geometry in list space: origin at the top left, y down; a rectangle is
// {"x", "y", "width", "height"}; IDs are integers from 1 to 2^32 - 1, pids from 1 to 2^31 - 1):
//
//     {
//       "displays": [{"id": 1, "uuid": "…", "name": "…", "frame": {…}, "visibleFrame": {…},
//                     "bounds": {…}, "main": true, "builtIn": false, "asleep": false,
//                     "mirrorOf": 2, "online": true, "screen": true, "vendor": 1552,
//                     "model": 41001, "serial": 7, "scale": 2, "space": 3}],
//       "mainDisplayID": 1,
//       "separateSpaces": true,
//       "activeSpace": 1,
//       "systemDock": {"pid": 200, "display": 1, "window": true, "preferences": {…},
//                      "ignoresHide": false},
//       "applications": [{"pid": 300, "bundleID": "…", "name": "…", "bundlePath": "…",
//                         "policy": "regular", "hidden": false, "launchDate": 1767225600}],
//       "installedApplications": [{"bundlePath": "/Applications/Atlas.app",
//                                  "bundleID": "org.example.atlas", "name": "Atlas",
//                                  "icon": "globe"}],
//       "windows": [{"number": 7, "pid": 300, "layer": 0, "bounds": {…}, "onScreen": true,
//                    "alpha": 1, "ownerName": "…", "space": 0, "helperID": 0, "title": "…",
//                    "minimized": false, "fullScreen": false, "windowedBounds": {…}}],
//       "input": {"pointer": {"x": 10, "y": 20}, "pressedButtons": 0, "keyWindow": 7,
//                 "activeApplication": 300},
//       "permissions": {"accessibility": false, "screenCapture": false,
//                       "automation": ["com.apple.finder"]},
//       "updater": {"version": "1.4", "build": 420, "installer": false}
//     }
//
// Every member may be left out. A display's "uuid" defaults to one derived from its ID (null:
// the services make none); "name" to empty; "frame" to the standard display's size at the
// origin; "visibleFrame" to the derived one; "bounds" to the frame; "screen" to true unless it
// mirrors. No width or height is negative, and a display's frame has an area; the displays
// stay within maxDisplays and maxPixels. "systemDock" left out is the standard dock (on
// the main display, default preferences); null is no dock process and no preference domain;
// "pid" 0 is a dock that does not run; "preferences" null is a domain that cannot be read.
// Preference values keep the kinds of a property list: a whole number is an integer, any
// other number a real, {"$data": Base64} bytes and {"$date": seconds since 2001-01-01} a date.
// "applications" left out is the file viewer alone. A display's "scale" is 2 unless given
// (its pixels are its points times the scale); a display's "space" is the Space it shows while
// displays have separate Spaces (left out: "activeSpace"); a window's "space" 0 is on every
// Space, any other shows only where its display (the one holding its centre) shows that Space.
// A window's "helperID" 0 is its number plus SimulatedWindow::helperIDOffset; a minimized one is
// never on screen.
// "updater" is a development stand-in for the update plug-in (scriptedUpdater): every check
// finds that version and build ("version" 1 to 40 bytes, "build" 1 to 999999999), and with
// "installer" true the plug-in offers its own installer. The desktop itself ignores it.
// Members not named here are refused, so that a misspelt one does not pass unnoticed.
// "installedApplications" adds to the standard ones (standardApplications(); one at the same
// path takes its place): a "bundlePath" is a "<name>.app" under /Applications or /System (left
// out: "/Applications/<name>.app"), "name" defaults to the bundle's name, "icon" is a symbol
// drawn on the icon's plate.
#pragma once

#include "foundation/Path.h"
#include "platform/files/Files.h"
#include "platform/sim/DesktopWorld.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane::platform::sim {

class DesktopFile {
  public:
    DesktopFile() = delete;

    static constexpr std::string_view name = "simulated-desktop.json";
    // The desktop's own files beside it: the system dock's preference domain and the
    // application folders (DesktopFiles).
    static constexpr std::string_view folderName = "simulated-desktop";
    // Far more than any described desktop needs; a larger file is refused unread.
    static constexpr std::size_t maxBytes = std::size_t{1} << 20;
    // Beyond any real desktop, so that a description cannot make the application's work on its
    // displays, or a picture of them, take without end: displays listed, and their pixels
    // (width and height in points times the scale, squared) added up over all of them.
    static constexpr std::size_t maxDisplays = 4096;
    static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 34;

    // Installed on every described desktop: the file viewer, Safari, Mail, Calendar, Notes,
    // Terminal and the other applications the help and the guide name, at their usual paths.
    static std::vector<InstalledApplication> standardApplications();
    // The world without a file: DesktopWorld::standard() with the system dock at the left edge,
    // where the first start's dock (at the bottom of the main display) does not meet it and so
    // is not hidden for it.
    static DesktopWorld standard();
    // The world the file describes, as the rules above say.
    static DesktopWorld read(Files &files, const Path &file);
    // The world the text describes, or why it describes none.
    static std::variant<DesktopWorld, std::string> parse(std::string_view text);

    // The update plug-in's development stand-in that the file describes.
    struct ScriptedUpdater {
        std::string version;
        std::int64_t build = 0;
        bool installer = false;

        bool operator==(const ScriptedUpdater &other) const = default;
    };
    // Nothing when the file is absent or refused (as `read` refuses it) or has no "updater".
    static std::optional<ScriptedUpdater> scriptedUpdater(Files &files, const Path &file);
};

} // namespace moorlane::platform::sim
