// The process seam of one control run: where its lines go, the environment variables it reads,
// how it reaches the machine and which descriptors the server and `import -` use. A test drives
// a run with its own writers and environment; the program uses system().
//
//     ControlIO io = ControlIO::system();
//     io.out("{\"ok\": true}");          // one line on standard output
//     io.err("radozov: ...");            // one line on standard error
//     if (auto failure = io.out(document)) ...   // failure->text: "No space left on device"
#pragma once

#include "foundation/SystemError.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class ControlEnvironment;

struct ControlIO {
    // One line of normal output: results, the version, JSON. Answers why the line did not
    // reach standard output whole, or nothing when it did or when the reader went away (what a
    // closed pipe did not take was not wanted).
    std::function<std::optional<SystemError>(std::string_view)> out;
    // One line of messages: errors, hints, notes.
    std::function<void(std::string_view)> err;
    // The variables the run consults (only MOORLANE_SETTINGS).
    std::map<std::string, std::string, std::less<>> environmentVariables;
    // Called once by a run that needs the machine.
    std::function<std::shared_ptr<ControlEnvironment>()> makeEnvironment;
    // Read by `import -`.
    int input = 0;
    // Written by the server.
    int output = 1;

    // Descriptors 1, 2, 0 and 1, the process environment as it is now and the live machine. The
    // writers append a line feed and write unbuffered until every byte is out, repeating an
    // interrupted write; any other failure ends that line. `out` answers the failure, `err`
    // drops it (there is nowhere left to tell it).
    static ControlIO system();

    // The whole of `text` and a line feed to the descriptor, as the system writers do; the error
    // that stopped it, except a broken pipe, which stops it silently.
    static std::optional<SystemError> writeLine(int descriptor, std::string_view text);
};

} // namespace moorlane
