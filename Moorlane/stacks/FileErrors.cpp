#include "Moorlane/stacks/FileErrors.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <cerrno>

namespace moorlane {

FileErrors::Kind FileErrors::kindOf(int code) {
    switch (code) {
    case ENOENT:
        return Kind::missing;
    case EACCES:
    case EPERM:
        return Kind::denied;
    case EEXIST:
    case ENOTEMPTY:
        return Kind::nameClash;
    default:
        return Kind::other;
    }
}

std::string FileErrors::systemText(const SystemError &error) {
    const std::string &text = error.text.empty() ? SystemError::textOf(error.code) : error.text;
    return TextHygiene::clean(unicode::repairUtf8(text));
}

} // namespace moorlane
