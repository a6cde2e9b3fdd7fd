// Which items start a program when they are opened, judged by the path extension alone.
//
//     LaunchRisk::runsWhenOpened("/Users/a/build.COMMAND")   // true: compared lower-cased
//     LaunchRisk::runsWhenOpened("/home/a/notes.txt")        // false
//     LaunchRisk::pathExtension("/home/a/.profile")          // "": a leading dot is no extension
//
// The one list for every launch check (control operations and the tiles alike), so both refuse
// the same items. Linux launchers (.desktop, .AppImage, .run) start programs too.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace moorlane {

class LaunchRisk {
  public:
    LaunchRisk() = delete;

    // Lower-case extensions; built once.
    static const std::set<std::string, std::less<>> &runningExtensions();
    // The text after the last "." of the last path component (trailing slashes ignored), empty
    // when the component has none or only a leading one.
    static std::string_view pathExtension(std::string_view path);
    static bool runsWhenOpened(std::string_view path);
};

} // namespace moorlane
