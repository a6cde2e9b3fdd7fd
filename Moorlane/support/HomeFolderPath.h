// A folder's path as the windows show it to people: "~" for the home folder itself and "~/…" for
// what lies below it, every other path as it stands, so that each list of the application writes
// the home one way.
//
//     homeAbbreviated("/Users/ann/Documents", "/Users/ann");   // "~/Documents"
//     homeAbbreviated("/Users/annex", "/Users/ann");           // "/Users/annex"
//
// The bytes are compared as they stand: no link is resolved and nothing is normalised.
#pragma once

#include <string>

namespace moorlane {

std::string homeAbbreviated(const std::string &path, const std::string &home);
// With the user's real home folder.
std::string homeAbbreviated(const std::string &path);

} // namespace moorlane
