// The kinds of files: the door that asks for the module once and takes only a usable one, and the
// GIO module beside the test program, loaded through the plug-in loader as the application does.
#include "platform/system/FileKinds.h"

#include "platform/linux/LinuxPluginLoader.h"

#include "tests/platform/BuiltBeside.h"
#include "tests/platform/ScopedVariable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

int loaderCalls = 0;

const FileKindEntryPoints *missingModule() {
    ++loaderCalls;
    return nullptr;
}

std::optional<std::string> everythingIsATest(std::string_view, FileShape) { return "test"; }

TEST(FileKinds, KindsComeOnlyFromAUsableModuleAndAMissingOneIsAskedForOnce) {
    FileKinds::install(nullptr);
    FileKinds::setLoader(&missingModule);
    EXPECT_EQ(FileKinds::current(), nullptr);
    EXPECT_EQ(FileKinds::current(), nullptr);
    EXPECT_EQ(loaderCalls, 1);

    const FileKindEntryPoints otherVersion{.version = FileKindEntryPoints::currentVersion + 1,
                                           .describe = &everythingIsATest};
    FileKinds::install(&otherVersion);
    EXPECT_EQ(FileKinds::current(), nullptr);
    const FileKindEntryPoints usable{.describe = &everythingIsATest};
    FileKinds::install(&usable);
    EXPECT_EQ(FileKinds::current(), &usable);
    EXPECT_EQ(loaderCalls, 1);

    // Forgotten, the loader is asked again.
    FileKinds::install(nullptr);
    EXPECT_EQ(FileKinds::current(), nullptr);
    EXPECT_EQ(loaderCalls, 2);
    FileKinds::setLoader(nullptr);
}

// GIO's own words, in the language the environment names when a type is first described (GIO
// keeps each type's description for the life of the process, so each row below names a type no
// other row does).
TEST(FileKinds, TheModuleDescribesKindsByNameAndShapeInTheUsersLanguage) {
    LinuxPluginLoader loader;
    const std::shared_ptr<Plugin> plugin =
        loader.load(testing::builtBeside(FileKinds::moduleFileName));
    ASSERT_NE(plugin, nullptr);
    using Entry = const FileKindEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(FileKinds::entryName));
    ASSERT_NE(entry, nullptr);
    const FileKindEntryPoints *kinds = entry();
    ASSERT_NE(kinds, nullptr);
    ASSERT_TRUE(kinds->usable());

    struct Case {
        std::string name;
        FileShape shape;
        std::optional<std::string> expected;
    };
    {
        const testing::ScopedVariable english("LANGUAGE", "C");
        const std::vector<Case> table{
            {"shot.png", FileShape::document, "PNG image"},
            {"notes.TXT", FileShape::document, "plain text document"},
            // Raw bytes that are no UTF-8 are guessed from all the same.
            {std::string("caf\xe9.jpg"), FileShape::document, "JPEG image"},
            {"no extension", FileShape::document, "unknown"},
            // Shapes decide, whatever the name says.
            {"Pictures.png", FileShape::folder, "folder"},
            {"to-shot.png", FileShape::link, "symbolic link"},
            {"Atlas.app", FileShape::application, "executable"},
            {std::string("a\0b.png", 7), FileShape::document, std::nullopt},
        };
        for (const Case &row : table) {
            EXPECT_EQ(kinds->describe(row.name, row.shape), row.expected) << row.name;
        }
    }
    const testing::ScopedVariable german("LANGUAGE", "de");
    EXPECT_EQ(kinds->describe("report.pdf", FileShape::document), "PDF-Dokument");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
