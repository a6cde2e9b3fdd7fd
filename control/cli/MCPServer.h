// The protocol engine of "radozov mcp": JSON-RPC 2.0 messages of the Model Context Protocol in,
// the messages to send back out. It reads and writes nothing itself (MCPStdio is the transport),
// so every rule of the protocol is tested with plain lines.
//
//     MCPServer server(version, runtime, log, [&](const std::string &name, const JSONObject &args)
//     {
//         return session.run(name, args);
//     });
//     for (const JSONValue &message : server.handle(line)) write(message);   // often one
//     for (const JSONValue &message : server.finish()) write(message);      // at end of input
//
// Two generations of the protocol are served. The initialize-based revisions (legacyVersions)
// negotiate once and the version then applies to every later request; the per-request revision
// (modernVersions) carries its version and the client's capabilities in each request's "_meta"
// and wins over a negotiated version. Several members of the results differ by revision; Era
// names the one that applies to a request.
//
// Promises: handle and finish never throw; every bad line gets at most one error reply; a failed
// operation is a tools/call result with "isError" true, never a protocol error; replies echo a
// numeric id exactly as the client wrote it. One thread only: no locks are held, and a tool call
// blocks the caller until the operation has finished.
#pragma once

#include "control/engine/ControlResult.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "core/environment/RuntimeEnvironment.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class MCPServer {
  public:
    using Call = std::function<ControlResult(const std::string &name, const JSONObject &arguments)>;
    using Log = std::function<void(const std::string &line)>;

    // An error a request handler throws; it becomes the error response of that request.
    struct RPCError : std::exception {
        RPCError(int code, std::string message, std::optional<JSONValue> data = std::nullopt)
            : code(code), message(std::move(message)), data(std::move(data)) {}
        const char *what() const noexcept override { return message.c_str(); }

        int code;
        std::string message;
        std::optional<JSONValue> data;
    };

    // The revision that applies to one request: an initialize-based one with its version text
    // (versions compare as text, which orders these dates), or the per-request one.
    struct Era {
        std::optional<std::string> legacyVersion;

        static Era modern() { return {}; }
        static Era legacy(std::string version) { return {std::move(version)}; }
        bool isModern() const { return !legacyVersion.has_value(); }
        // Whether the revision is the given legacy one or a later one; the modern revision is
        // later than every legacy one.
        bool atLeast(std::string_view version) const {
            return isModern() || *legacyVersion >= version;
        }
        bool operator==(const Era &) const = default;
    };

    // The per-request revisions.
    static const std::vector<std::string> &modernVersions();
    // The initialize-based revisions, newest first; the first is chosen for an unknown request.
    static const std::vector<std::string> &legacyVersions();

    // Client text (methods, versions, tool names) is shortened to this many characters wherever
    // it is echoed or logged.
    static constexpr std::size_t echoLimit = 80;

    MCPServer(std::string version, RuntimeEnvironment runtime, Log log, Call call);

    // The messages to send for one line (without its line feed), in order; often one, possibly
    // none, and one array value for a batch.
    std::vector<JSONValue> handle(std::string_view line);
    // The closing messages at the end of input: one response per open subscription, oldest
    // first. The subscriptions are then forgotten.
    std::vector<JSONValue> finish();

    // The version the last initialize negotiated, if any.
    const std::optional<std::string> &legacyVersion() const { return legacyVersion_; }
    // The ids of the open subscriptions/listen requests, oldest first.
    const std::vector<JSONValue> &subscriptions() const { return subscriptions_; }

  private:
    std::vector<JSONValue> handleMessage(const JSONValue &message);
    std::vector<JSONValue> handleBatch(const JSONValue::Array &batch);
    std::vector<JSONValue> request(const std::string &method, const JSONValue &id,
                                   const JSONObject &params);
    void notification(const std::string &method, const JSONObject &params);

    Era era(const JSONObject &params) const;
    JSONValue initialize(const JSONObject &params);
    JSONValue discover(const Era &era) const;
    JSONValue toolsList(const Era &era, const JSONObject &params) const;
    JSONValue toolsCall(const Era &era, const JSONObject &params) const;
    std::vector<JSONValue> listen(const JSONValue &id, const JSONObject &params);
    void forgetSubscription(const JSONValue &id);

    JSONObject serverInfo(const Era &era) const;
    JSONObject serverMeta(const Era &era) const;

    std::string version_;
    RuntimeEnvironment runtime_;
    Log log_;
    Call call_;
    std::optional<std::string> legacyVersion_;
    std::vector<JSONValue> subscriptions_;
};

} // namespace moorlane
