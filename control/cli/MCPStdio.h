// The transport of "radozov mcp": lines of bytes from the input descriptor to MCPServer, and its
// replies, one compact JSON message per line, to the output descriptor.
//
//     int status = MCPStdio::run(server, STDIN_FILENO, STDOUT_FILENO, log,
//                                MCPStdio::maximumLineLength);   // 0
//
// Input is read in blocks and split at line feeds; a final line without one still counts. A
// line that grows past the limit is discarded as it arrives (so memory stays near the limit
// plus one block) and answered with one error when its line feed comes. Replies are written as
// the server makes them, a batch's array element by element. Reads and writes are repeated
// after EINTR. Reading stops at the end of input or a read failure, after which the server's
// closing messages are sent; the first write failure (the client went away) ends the run at
// once. The caller ignores SIGPIPE so that such a write fails instead of killing the process.
#pragma once

#include "control/cli/MCPServer.h"

#include <cstddef>
#include <functional>
#include <string>

namespace moorlane {

class MCPStdio {
  public:
    MCPStdio() = delete;

    // 16 MiB: the longest line the server reads.
    static constexpr std::size_t maximumLineLength = 16777216;
    // The most bytes one read asks for.
    static constexpr std::size_t blockSize = 65536;

    // Serves until the end of input or the first write failure; returns the exit code, 0.
    static int run(MCPServer &server, int input, int output,
                   const std::function<void(const std::string &)> &log,
                   std::size_t maximumLineLength);
};

} // namespace moorlane
