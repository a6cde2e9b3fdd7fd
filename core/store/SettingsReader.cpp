#include "core/store/SettingsReader.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace moorlane {

namespace {

std::string workingDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/"; // an unreachable working directory: resolve from the root
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string sourceText(const Url &url) {
    if (!url.isFileURL()) {
        return url.absoluteString();
    }
    const std::string path = url.filePath();
    return standardizedPath(path, path.starts_with('/') ? std::string("/") : workingDirectory());
}

} // namespace

Uuid SettingsReader::deterministicID(const Url &sourceURL, std::string_view path) {
    return Uuid::nameBased("moorlane-tabs-v4", {sourceText(sourceURL), path});
}

const Url &SettingsReader::unboundSource() {
    static const Url source = *Url::parse("moorlane-unbound:settings");
    return source;
}

} // namespace moorlane
