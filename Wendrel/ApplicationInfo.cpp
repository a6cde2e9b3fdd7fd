/*
 * Finds the running application's Info file and reads it into a JSON object. applicationInfo()
 * chains the steps: the executable's path from the kernel's link, the file's path by string work
 * alone, then a bounded read and a parse. A step that fails gives nullopt, without telling which
 * one it was.
 */
#include "Wendrel/ApplicationInfo.h"

#include "foundation/JSONParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace moorlane::wendrel {

namespace {

std::string_view parentOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view nameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string infoFileOfExecutable(std::string_view executable) {
    // "/A.app/Contents/MacOS/a" gives "/A.app/Contents/Info.json", while "/opt/a/run" gives
    // "/opt/a/Contents/Info.json".
    std::string_view bundle = parentOf(executable);
    if (nameOf(bundle) == "MacOS" && nameOf(parentOf(bundle)) == "Contents") {
        bundle = parentOf(parentOf(bundle));
    }
    return std::string(bundle) + "/Contents/Info.json";
}

std::optional<nlohmann::json> readInfoFile(const std::string &path) {
    // Non-blocking, and only a regular file: a FIFO in its place never holds the caller up.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string text;
    struct stat facts {};
    // Asking the open descriptor, not the path, judges the very file that is read below, even if
    // the path is replaced meanwhile.
    bool readable = fstat(descriptor, &facts) == 0 && S_ISREG(facts.st_mode);
    // One byte more than allowed tells a file at the limit from one beyond it.
    char buffer[16384];
    // A file of exactly 1048576 bytes goes round once more; read() then returns 0 and the file is
    // accepted.
    while (readable && text.size() <= maxInfoBytes) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // End of file keeps the text; a read error discards even what was already read.
        if (count <= 0) {
            readable = count == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(descriptor);
    if (!readable || text.size() > maxInfoBytes) {
        return std::nullopt;
    }
    std::optional<nlohmann::json> info = parseJSON(text, maxInfoDepth);
    if (!info || !info->is_object()) {
        return std::nullopt;
    }
    return info;
}

std::optional<nlohmann::json> applicationInfo() {
    std::string executable(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
    // readlink() cuts a long path without saying so, so a completely filled buffer counts as a
    // failure: 4095 bytes is the longest path accepted.
    if (length <= 0 || static_cast<std::size_t>(length) >= executable.size()) {
        return std::nullopt;
    }
    executable.resize(static_cast<std::size_t>(length));
    return readInfoFile(infoFileOfExecutable(executable));
}

} // namespace moorlane::wendrel
