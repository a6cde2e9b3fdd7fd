/*
 * Checks which folders count as application folders for a given home folder, and whether a path
 * lies inside one of them. The first test fixes the list of roots and their order, and the second
 * runs paths of many spellings against those roots. The expectations follow from the text of the
 * paths alone, so none of these folders need exist on the machine.
 */
#include "core/model/ApplicationFolders.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(ApplicationFolders, Roots) {
    const std::vector<std::string> expected = {
        "/Applications", "/Users/a/Applications", "/System/Applications",
        "/System/Library/CoreServices", "/System/Cryptexes/App/System/Applications"};
    EXPECT_EQ(ApplicationFolders::roots("/Users/a"), expected);
    // Trailing slashes on the home folder are removed before the folder name is added, so the list
    // stays identical.
    EXPECT_EQ(ApplicationFolders::roots("/Users/a/"), expected);
    EXPECT_EQ(ApplicationFolders::roots("/Users/a//"), expected);
    // The home-based root is at index 1. For the top folder the result must not begin with a
    // double slash.
    EXPECT_EQ(ApplicationFolders::roots("/")[1], "/Applications");
    // Nothing else is normalised.
    EXPECT_EQ(ApplicationFolders::roots("/Users/./a")[1], "/Users/./a/Applications");
}

// A path is split into parts, with empty parts and "." skipped and ".." removing the part before
// it. "/Users/a/../../Applications/x.app" thus becomes "/Applications/x.app" and is inside.
TEST(ApplicationFolders, Contains) {
    struct Case {
        std::string path;
        // True only strictly below a root: the root itself is not inside, and "/ApplicationsX"
        // does not match because whole parts are compared, with case.
        bool inside;
    };
    const Case cases[] = {
        {"/Applications/Mail.app", true},
        {"/Applications/Utilities/Terminal.app", true},
        {"/Applications", false},
        {"/Applications/", false},
        {"/Applications/.", false},
        {"/ApplicationsX/y.app", false},
        {"/Applications/../Users/a/b.app", false},
        {"/Users/a/../../Applications/x.app", true},
        {"/../../Applications/x.app", true}, // ".." at the top is ignored
        {"//Applications///x.app", true},
        {"/Applications/./x.app", true},
        {"/Applications/x.app/..", false},
        {"Applications/x.app", true}, // relative: read from the top folder
        {"./Applications/x.app", true},
        {"/applications/x.app", false},
        {"/Users/a/Applications/x.app", true},
        {"/Users/b/Applications/x.app", false},
        {"/Users/a/Applications", false},
        {"/System/Applications/Calendar.app", true},
        {"/System/Library/CoreServices/Finder.app", true},
        {"/System/Cryptexes/App/System/Applications/Safari.app", true},
        {"/System/Library/x.app", false},
        {"", false},
        {"/", false},
        {"..", false},
        {std::string("/Applications/a\0b.app", 21), true}, // bytes, not C strings
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ApplicationFolders::contains(c.path, "/Users/a"), c.inside) << c.path;
        EXPECT_EQ(ApplicationFolders::contains(c.path, "/Users/a/"), c.inside) << c.path;
    }
    // The home root is compared as written.
    EXPECT_FALSE(ApplicationFolders::contains("/Users/a/Applications/x.app", "/Users/b/../a"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
