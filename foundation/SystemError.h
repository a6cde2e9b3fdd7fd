// A failed call to the operating system as a value: the errno of the call
// and its text. Compare `code` with the errno names (EWOULDBLOCK, ENOENT),
// never with numbers, which differ between systems.
//
//     if (fd < 0) return SystemError::fromErrno(errno);
//     if (result.error().code == ENOENT) ...
#pragma once

#include <string>
#include <system_error>

namespace moorlane {

struct SystemError {
    int code = 0;
    std::string text;

    // The system's own wording of the errno ("No such file or directory").
    static SystemError fromErrno(int code) { return SystemError{code, textOf(code)}; }
    static std::string textOf(int code) { return std::generic_category().message(code); }

    bool operator==(const SystemError &) const = default;
};

} // namespace moorlane
