#include "platform/linux/LinuxLoginItemService.h"

#include "foundation/Unicode.h"

#include <cerrno>

namespace moorlane::platform {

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
    const auto facts = files_.facts(file_, false);
    return facts.ok() && facts->exists && facts->isRegular;
}

Result<void> LinuxLoginItemService::setEnabled(bool enabled) {
    if (!enabled) {
        const auto removed = files_.remove(file_, false);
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
    return files_.replace(file_,
                          {reinterpret_cast<const std::uint8_t *>(entry.data()), entry.size()},
                          ReplaceOptions{.mode = 0600, .createFolders = true});
}

} // namespace moorlane::platform
