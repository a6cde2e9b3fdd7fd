#include "control/cli/AppHostedServer.h"

#include <filesystem>
#include <system_error>

namespace moorlane {

bool AppHostedServer::isMainExecutable(std::string_view path, std::string_view executableName) {
    std::error_code failure;
    // Resolves every link of the parts that exist; a path that cannot be resolved at all is
    // judged as written.
    std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(path), failure);
    if (failure) {
        resolved = std::filesystem::path(path).lexically_normal();
    }
    return !executableName.empty() &&
           resolved.filename() == std::filesystem::path(executableName) &&
           resolved.parent_path().filename() == "MacOS";
}

} // namespace moorlane
