#include "control/cli/AppHostedServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace moorlane {
namespace {

namespace fs = std::filesystem;

// A temporary folder holding Moorlane.app/Contents/MacOS/Moorlane, a copy of it beside the
// bundle, and links to both.
struct BundleFolder {
    fs::path root;

    BundleFolder() {
        std::string pattern = (fs::temp_directory_path() / "hosted-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "Moorlane.app/Contents/MacOS");
        std::ofstream(root / "Moorlane.app/Contents/MacOS/Moorlane") << "x";
        std::ofstream(root / "Moorlane") << "x";
        fs::create_symlink(root / "Moorlane.app/Contents/MacOS/Moorlane", root / "linked");
        fs::create_directories(root / "bin/MacOS");
        fs::create_symlink(root / "Moorlane", root / "bin/MacOS/Moorlane");
    }
    ~BundleFolder() { fs::remove_all(root); }
};

TEST(AppHostedServerTests, OnlyTheBundlesOwnExecutableCounts) {
    BundleFolder folder;
    struct Case {
        fs::path path;
        std::string name;
        bool hosted;
    };
    const Case cases[] = {
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "Moorlane", true},
        {folder.root / "Moorlane.app/Contents/MacOS/../MacOS/Moorlane", "Moorlane", true},
        // A link elsewhere that points into the bundle is the bundle's executable.
        {folder.root / "linked", "Moorlane", true},
        // A copy outside the bundle, even behind a link from a "MacOS" folder, is not.
        {folder.root / "Moorlane", "Moorlane", false},
        {folder.root / "bin/MacOS/Moorlane", "Moorlane", false},
        // Another name than the bundle declares, compared exactly.
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "moorlane", false},
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "", false},
        // A path that does not exist is judged as written.
        {"/nowhere/Moorlane.app/Contents/MacOS/Moorlane", "Moorlane", true},
        {"/nowhere/Contents/Resources/Moorlane", "Moorlane", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppHostedServer::isMainExecutable(c.path.string(), c.name), c.hosted)
            << c.path << " " << c.name;
    }
}

} // namespace
} // namespace moorlane
