/*
 * Works out a bundle from an executable's path by folder names alone, then reads its information
 * file within limits on size and nesting. The disk is asked about a neighbouring bundle only when
 * the executable lies outside one. A failed read or parse ends as none, also for
 * declaredExecutable, which builds on read.
 */
#include "platform/system/BundleInfo.h"

#include "foundation/JSONParser.h"
#include "platform/files/Files.h"

#include <string_view>

namespace moorlane::platform {

Path BundleInfo::bundleOfExecutable(const Path &executable) {
    const Path folder = executable.parent_path();
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents") {
        return folder.parent_path().parent_path();
    }
    return folder;
}

Path BundleInfo::bundleServing(Files &files, const Path &executable) {
    const Path own = bundleOfExecutable(executable);
    // A result other than the executable's own folder means the layout matched:
    // /opt/A.app/Contents/MacOS/x gives /opt/A.app.
    if (own != executable.parent_path()) {
        return own;
    }
    const Path beside = own / builtBesideName;
    const Result<FileFacts> facts = files.facts(infoFile(beside));
    // A failed query counts like a missing file, so the executable's own folder stays the answer.
    return facts && facts->exists && facts->isRegular ? beside : own;
}

Path BundleInfo::infoFile(const Path &bundle) { return bundle / "Contents" / fileName; }

std::optional<nlohmann::json> BundleInfo::read(Files &files, const Path &bundle) {
    // One byte more than allowed tells a file at the limit from one beyond it.
    const Result<Bytes> bytes = files.read(infoFile(bundle), maxBytes + 1);
    if (!bytes || bytes->size() > maxBytes) {
        return std::nullopt;
    }
    std::optional<nlohmann::json> info = parseJSON(
        std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()), maxDepth);
    if (!info || !info->is_object()) {
        return std::nullopt;
    }
    return info;
}

std::optional<std::string> BundleInfo::declaredExecutable(Files &files, const Path &bundle) {
    const std::optional<nlohmann::json> info = read(files, bundle);
    if (!info) {
        return std::nullopt;
    }
    const auto name = info->find("CFBundleExecutable");
    // read returns only objects, so find is a member lookup; a number or null under the key gives
    // none.
    if (name == info->end() || !name->is_string()) {
        return std::nullopt;
    }
    return name->get<std::string>();
}

} // namespace moorlane::platform
