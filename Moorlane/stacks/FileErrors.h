// One table for what a failed file call means to the stacks, so that the folder lister, the
// file drop worker and their texts never disagree about an errno.
//
//     switch (FileErrors::kindOf(error.code)) {
//     case FileErrors::Kind::missing: ...
//     }
//     shown = FileErrors::systemText(error);   // the system's words, safe to show
#pragma once

#include "foundation/SystemError.h"

#include <string>

namespace moorlane {

class FileErrors {
  public:
    FileErrors() = delete;

    enum class Kind { missing, denied, nameClash, other };

    // ENOENT missing; EACCES and EPERM denied; EEXIST and ENOTEMPTY a name clash; anything else
    // other (unreadable, or a failure told in the system's words).
    static Kind kindOf(int code);
    static bool isPermissionError(int code) { return kindOf(code) == Kind::denied; }
    // The error's text made valid UTF-8 and cleaned of control and format characters; the
    // errno's own wording when the error carries none.
    static std::string systemText(const SystemError &error);
};

} // namespace moorlane
