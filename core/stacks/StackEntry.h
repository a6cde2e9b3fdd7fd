// One file or folder inside a folder that a dock tile opens as a stack, as the folder lister
// read it. Dates are Unix seconds; a date the file system does not report is absent.
//
//     StackEntry entry{.path = "/home/ana/Downloads/report.pdf", .name = "report.pdf"};
//     entry.kindDescription = "PDF document";
#pragma once

#include "foundation/Unicode.h"

#include <optional>
#include <string>

namespace moorlane {

struct StackEntry {
    // The item's exact path bytes, which name it on disk.
    std::string path{};
    std::string name{};
    // A folder that is neither a package nor an alias.
    bool isFolder = false;
    // A package whose extension is "app" in any case.
    bool isApplication = false;
    // An alias file or a symbolic link.
    bool isAlias = false;
    std::optional<std::string> kindDescription{};
    std::optional<double> dateAdded{};
    std::optional<double> dateModified{};
    std::optional<double> dateCreated{};

    // Shown texts compare by canonical equivalence, the path by its bytes: on Linux two
    // canonically equal names are two files.
    friend bool operator==(const StackEntry &a, const StackEntry &b) {
        const bool sameKind =
            a.kindDescription.has_value() == b.kindDescription.has_value() &&
            (!a.kindDescription || unicode::textEquals(*a.kindDescription, *b.kindDescription));
        return a.path == b.path && unicode::textEquals(a.name, b.name) &&
               a.isFolder == b.isFolder && a.isApplication == b.isApplication &&
               a.isAlias == b.isAlias && sameKind && a.dateAdded == b.dateAdded &&
               a.dateModified == b.dateModified && a.dateCreated == b.dateCreated;
    }
};

} // namespace moorlane
