// The connection to the privileged helper, standing in for the system's inter-process link to
// its service: a hello that answers with the helper's version, offered operations and missing
// permissions; requests of bytes answered with bytes; events the helper sends unasked.
//
//     std::shared_ptr<HelperConnection> connection = connector.connect(serviceName);
//     connection->setInterruptionHandler([] { ... });
//     connection->resume();
//     connection->hello(4, [](HelperHelloAnswer answer) { ... }, [](HelperError error) { ... });
//     connection->perform(requestBytes, [](Bytes reply) { ... }, [](HelperError error) { ... });
//
// Every hello or perform ends in at most one of its two callbacks: the answer, or the error of
// the connection (interrupted, invalid, peer rejected) while it was pending. A helper that stays
// silent calls neither: the caller keeps its own time-out. Answers, errors of a connection in
// use, and handlers run on the connection's thread; a call refused before anything is sent
// (nothing to connect to, a rejected peer, an invalidated connection) may fail on the caller's
// thread before it returns. An interrupted connection stays usable: its
// next call connects again; an invalidated one fails every later call with `invalid`.
// Safe on any thread.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

struct HelperError {
    // The helper went away (end of file, reset); pending calls failed, the connection is usable.
    static constexpr std::int64_t interrupted = 4097;
    // Nothing to connect to, or the connection was invalidated.
    static constexpr std::int64_t invalid = 4099;
    // The peer failed the checks of who it is.
    static constexpr std::int64_t peerRejected = 4102;

    std::int64_t code = invalid;
    std::string text{};

    bool operator==(const HelperError &) const = default;
};

// The helper's answer to a hello, its names as sent: the reader drops names it does not know.
struct HelperHelloAnswer {
    std::int64_t version = 0;
    std::vector<std::string> operations{};
    std::vector<std::string> missing{};

    bool operator==(const HelperHelloAnswer &) const = default;
};

class HelperConnection {
  public:
    virtual ~HelperConnection() = default;

    // Set before resume(); each runs on the connection's thread.
    virtual void setInvalidationHandler(std::function<void()> handler) = 0;
    virtual void setInterruptionHandler(std::function<void()> handler) = 0;
    // The bytes of one event, as the helper sent them.
    virtual void setEventHandler(std::function<void(Bytes)> handler) = 0;
    virtual void resume() = 0;

    virtual void hello(std::int64_t clientVersion, std::function<void(HelperHelloAnswer)> answer,
                       std::function<void(HelperError)> failed) = 0;
    // A request larger than the transport's cap fails with `invalid` without being sent.
    virtual void perform(Bytes request, std::function<void(Bytes)> reply,
                         std::function<void(HelperError)> failed) = 0;
    // Fails what is pending with `invalid`, calls the invalidation handler once, and refuses
    // every later call.
    virtual void invalidate() = 0;
};

class HelperConnector {
  public:
    virtual ~HelperConnector() = default;

    // A connection to the service, not yet resumed. Reaching the helper and checking who it is
    // happen at the first call; their failures arrive as that call's error.
    virtual std::shared_ptr<HelperConnection> connect(std::string_view serviceName) = 0;
    // Where the helper is installed, when a regular file is there.
    virtual std::optional<Path> helperURL() const = 0;
    // Starts the installed helper, detached; false when it could not be started.
    virtual bool openHelper() = 0;
};

} // namespace moorlane::platform
