// The folders in which applications count as installed, and the test whether a path lies inside
// one of them.
//
//     ApplicationFolders::roots("/Users/a")   // "/Applications", "/Users/a/Applications", ...
//     ApplicationFolders::contains("/Users/a/../../Applications/x.app", "/Users/a")   // true
//
// The test is lexical: "." and ".." are resolved in the text, no file is looked at and symbolic
// links are not followed. Paths are compared byte for byte, case-sensitively. Callers that list
// applications pass the user's real home folder, not a sandbox container.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ApplicationFolders {
  public:
    ApplicationFolders() = delete;

    // "/Applications", the home's "Applications", "/System/Applications",
    // "/System/Library/CoreServices" and "/System/Cryptexes/App/System/Applications", in this
    // order. A trailing "/" of the home does not double; nothing else is normalised.
    static std::vector<std::string> roots(std::string_view home);

    // Whether `path` lies strictly inside one of the roots; a root is not inside itself. A
    // relative path is read as if it began at the top folder.
    static bool contains(std::string_view path, std::string_view home);
};

} // namespace moorlane
