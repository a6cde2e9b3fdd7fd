// The one reader of a bundle's layout and information file, shared by the application's bundle
// and by the control command, which asks whether it runs as a bundle's main executable.
//
//     Path bundle = BundleInfo::bundleOfExecutable("/opt/Moorlane.app/Contents/MacOS/moorlane");
//     // "/opt/Moorlane.app"
//     std::optional<nlohmann::json> info = BundleInfo::read(files, bundle);   // an object
//     BundleInfo::declaredExecutable(files, bundle);                         // "moorlane"
//
// The information is <bundle>/Contents/Info.json, a JSON object. A file that is missing, larger
// than maxBytes, nested deeper than maxDepth, not JSON or not an object reads as none.
#pragma once

#include "foundation/Path.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace moorlane::platform {

class Files;

class BundleInfo {
  public:
    BundleInfo() = delete;

    static constexpr const char *fileName = "Info.json";
    static constexpr std::size_t maxBytes = 1 << 20;
    static constexpr std::size_t maxDepth = 128;

    // The folder above "Contents/MacOS" when the executable sits there, else its own folder
    // (a tool outside any bundle).
    static Path bundleOfExecutable(const Path &executable);
    // The bundle the build assembles beside its executable.
    static constexpr const char *builtBesideName = "Moorlane.app";
    // The bundle whose texts and information an executable uses: bundleOfExecutable, except
    // that an executable outside any bundle with a bundle built beside it (builtBesideName
    // holding an information file) uses that one, as the bundle's own executable does.
    static Path bundleServing(Files &files, const Path &executable);
    // <bundle>/Contents/Info.json.
    static Path infoFile(const Path &bundle);
    static std::optional<nlohmann::json> read(Files &files, const Path &bundle);
    // Its "CFBundleExecutable" when that is a text.
    static std::optional<std::string> declaredExecutable(Files &files, const Path &bundle);
};

} // namespace moorlane::platform
