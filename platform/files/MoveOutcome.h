// How a move or copy that never replaces anything ended. Callers word the
// kinds; `code` is the errno behind a failure and `text` the system's wording.
//
//     MoveOutcome moved = files.moveNoReplace(item, trashFiles);
//     switch (moved.kind) { case MoveOutcome::Kind::clash: ... }
#pragma once

#include "foundation/SystemError.h"

#include <cerrno>
#include <string>

namespace moorlane::platform {

struct MoveOutcome {
    enum class Kind {
        ok,
        // The name is taken at the destination (EEXIST, ENOTEMPTY).
        clash,
        // Not allowed (EACCES, EPERM, EROFS).
        denied,
        failed,
    };

    Kind kind = Kind::ok;
    int code = 0;
    std::string text;

    bool ok() const { return kind == Kind::ok; }

    static MoveOutcome success() { return MoveOutcome{}; }
    static MoveOutcome fromErrno(int code) {
        Kind kind = Kind::failed;
        if (code == EEXIST || code == ENOTEMPTY) {
            kind = Kind::clash;
        } else if (code == EACCES || code == EPERM || code == EROFS) {
            kind = Kind::denied;
        }
        return MoveOutcome{kind, code, SystemError::fromErrno(code).text};
    }

    bool operator==(const MoveOutcome &) const = default;
};

} // namespace moorlane::platform
