// Turns text that is to leave the machine, such as a support report, into a form without
// personal data: the user's home folder becomes "~", other users' folder names and the user's
// own names become "<user>", and paths outside the usual system locations keep only their last
// component after "<outside>/".
//
//     const SupportReportScrub::Identity me{"/Users/sam", "slee", "Sam Lee"};
//     SupportReportScrub::scrub("Sam Lee opened /Users/sam/a.txt", me);
//                                                   // "<user> opened ~/a.txt"
//     SupportReportScrub::serialFree("serial 1234567")   // "serial …"
//     SupportReportScrub::realHome("/Users/sam/Library/Containers/com.x/Data")   // "/Users/sam"
//
// Every function is pure: no files, settings, state or caches, safe on any thread, and none
// fails. Names and paths are matched literally, never as patterns, and without regard to case
// (full Unicode case folding, one scalar at a time, as a case-insensitive regular expression
// matches a literal text); the scrub works on the text after it is cleaned (TextHygiene), so
// what comes out is always valid UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace moorlane {

class SupportReportScrub {
  public:
    SupportReportScrub() = delete;

    struct Identity {
        // The real home folder, outside any sandbox container (as realHome() gives it).
        std::string realHome;
        std::string userName; // the account name
        std::string fullName;

        bool operator==(const Identity &) const = default;
    };

    // A name of the user, or the folder name of another user in "/Users/<user>".
    static constexpr std::string_view userMark = "<user>";
    // The folders of a path outside the kept locations.
    static constexpr std::string_view outsideMark = "<outside>";

    // Each line cleaned, then the home folder, other users' folders, the user's names and the
    // outside paths replaced, in that order. Digit runs are left alone.
    static std::string scrub(std::string_view text, const Identity &identity);

    // Every run of six or more ASCII digits replaced by "…".
    static std::string serialFree(std::string_view text);

    // A settings document (or any JSON value) without "displayIdentities" at any depth, and
    // with serialFree applied to the names of "knownDisplays" where that is an object of texts.
    static nlohmann::json serialFreeDisplayNames(const nlohmann::json &value);

    // The part of a home folder path before its first "/Library/Containers/", or the whole
    // path without one.
    static std::string realHome(std::string_view homePath);

    // A path outside "~", "/Applications/", "/System/", "/Library/" and "/Users/<user>" reduced
    // to "<outside>/" and its last component; any other text is returned as it is.
    static std::string reducePath(std::string_view path);
};

} // namespace moorlane
