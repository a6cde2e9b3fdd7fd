/*
 * Turns starting at login on and off by writing or removing one desktop entry, and reads that
 * entry back to tell whether it starts this program. Writing and checking both build the Exec
 * value with execValue(), so the check is an exact text comparison; a change to the quoting makes
 * entries written earlier read as disabled. No state is cached: each query reads the file again.
 */
#include "platform/linux/LinuxLoginItemService.h"

#include "foundation/Unicode.h"

#include <cerrno>

namespace moorlane::platform {

// Gives nullopt for a path that repairUtf8() would alter. Otherwise the two passes must run in
// this order: a '$' in the path becomes \$ and then \\$, and a single backslash ends up as four.
std::optional<std::string> LinuxLoginItemService::execValue(const Path &path) {
    const std::string &text = path.native();
    if (unicode::repairUtf8(text) != text) {
        return std::nullopt;
    }
    // First the command line: the argument in double quotes, where '"', '`', '$' and '\' take a
    // backslash, and '%' is doubled, as it would otherwise start a field code.
    std::string argument = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            argument += '\\';
        } else if (c == '%') {
            argument += '%';
        }
        argument += c;
    }
    argument += '"';
    // Then the key file's own escapes of a string value, which are undone before the command
    // line is read.
    std::string value;
    for (const char c : argument) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        // A raw line break would end the Exec line early and let the rest of the path be read as
        // further lines of the entry.
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

bool LinuxLoginItemService::isEnabled() const {
    // Links are not followed, so a symbolic link in the entry's place is not a regular file and
    // counts as disabled.
    const auto facts = files_.facts(file_, false);
    if (!facts.ok() || !facts->exists || !facts->isRegular) {
        return false;
    }
    const auto exec = execValue(executable_);
    // The extra byte shows when the file exceeds entryLimit; such a file is refused rather than
    // judged by its first part.
    const auto bytes = files_.read(file_, entryLimit + 1);
    if (!exec || !bytes.ok() || bytes->size() > entryLimit) {
        return false;
    }
    // Only the main group counts; a key may stand with blanks around its "=".
    const std::string text(bytes->begin(), bytes->end());
    bool inEntry = false;
    bool startsThis = false;
    std::size_t start = 0;
    // With "<=", a last line without a line break is still handled; start then becomes size + 1
    // and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // The first "=" splits the line, so a path such as /opt/a=b stays whole in the value.
        const std::size_t equals = line.find('=');
        if (!inEntry || equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
            key.pop_back();
        }
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.erase(0, 1);
        }
        // Hidden=true decides at once, even after a matching Exec.
        if (key == "Hidden" && value == "true") {
            return false;
        }
        if (key == "Exec") {
            // Assigned rather than or-ed, so the last Exec in the group wins.
            startsThis = value == *exec;
        }
    }
    return startsThis;
}

// True means only that reveal_ was called with the folder.
bool LinuxLoginItemService::openSystemSettings() {
    if (!reveal_) {
        return false;
    }
    reveal_(folder_);
    return true;
}

Result<void> LinuxLoginItemService::setEnabled(bool enabled) {
    if (!enabled) {
        const auto removed = files_.remove(file_, false);
        // An entry that is already gone is the wanted state, so disabling twice succeeds.
        if (!removed.ok() && removed.error().code != ENOENT) {
            return removed.error();
        }
        return {};
    }
    const auto exec = execValue(executable_);
    if (!exec) {
        return SystemError{EILSEQ, "the program's path is not valid UTF-8: " +
                                       unicode::repairUtf8(executable_.native())};
    }
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Moorlane\n"
                              "Exec=" +
                              *exec +
                              "\n"
                              "X-GNOME-Autostart-enabled=true\n";
    // Replacing the whole file also drops a Hidden=true left in it, which would keep isEnabled()
    // false.
    return files_.replace(file_,
                          {reinterpret_cast<const std::uint8_t *>(entry.data()), entry.size()},
                          ReplaceOptions{.mode = 0600, .createFolders = true});
}

} // namespace moorlane::platform
