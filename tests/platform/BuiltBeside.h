// Programs and libraries the build puts beside the running test program, found at run time
// rather than compiled in, so that no test object depends on the build folder's path and the
// compiler cache serves a clone in any folder.
//
//     processes.spawnDetached(builtBeside("moorlane_platform_probe"), {});
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace moorlane::testing {

inline std::string builtBeside(std::string_view name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

} // namespace moorlane::testing
