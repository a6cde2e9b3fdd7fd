/*
 * Works out a command path for the running program and sets it, quoted, into a prompt text. The
 * one-argument assistantPrompt serves both forms and quotes the path itself, so callers pass it
 * raw; a path quoted beforehand would be escaped a second time.
 */
#include "Moorlane/support/AIIntegration.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <sys/stat.h>

namespace moorlane {

namespace {

// Whether both paths name the same file, following links.
bool sameFile(const std::string &a, const std::string &b) {
    struct stat first {};
    struct stat second {};
    // A failed stat on either side, such as a missing or dangling link, counts as a different
    // file. Inode numbers are unique only within one device, so both are compared.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::string AIIntegration::cliPath() {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    const Path executable = bundle ? bundle->executablePath() : Path();
    if (executable.empty()) {
        return std::string(standardPath);
    }
    const Path link = executable.parent_path() / "radozov";
    if (sameFile(link.native(), executable.native())) {
        return link.native();
    }
    return executable.native();
}

std::string AIIntegration::shellQuoted(std::string_view path) {
    std::string quoted = "\"";
    for (const char c : path) {
        // A space needs no backslash, since the surrounding quotes keep it literal: /A $B becomes
        // "/A \$B".
        if (c == '\\' || c == '"' || c == '$' || c == '`') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string AIIntegration::assistantPrompt() { return assistantPrompt(cliPath()); }

std::string AIIntegration::assistantPrompt(std::string_view path) {
    return formatText("You can control my Moorlane app with the command-line tool %1$@. First run "
                      "%1$@ describe and read the output. Ask me before you remove a dock or hide "
                      "the macOS Dock.",
                      {shellQuoted(path)});
}

} // namespace moorlane
