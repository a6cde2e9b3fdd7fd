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
//     server.handle(line, replies);   // the same, each reply handed over as it is made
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
//
// Memory stays near a few times the longest line whatever the line holds: a line is checked
// without building it and only the members a method reads are built (a ping's params never
// are); a batch longer than batchLimit is refused with one error; the answers of a batch are
// handed over one by one; a tool call whose arguments would build more than argumentValueLimit
// values is refused; a document argument (an import's) is never built here but handed over as
// the text the client wrote, which the operation measures and reads itself; and a request that
// runs out of memory gets an internal error while the server goes on.
#pragma once

#include "control/engine/ControlResult.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONSlice.h"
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
    // `texts`: the arguments of document parameters, left as the JSON text the client wrote.
    using Call = std::function<ControlResult(const std::string &name, const JSONObject &arguments,
                                             const ArgumentTexts &texts)>;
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

    // Where the replies to one line go as they are made, in order. The answers of a batch form
    // one message, an array, handed over one element at a time and closed by endBatch(), so that
    // they are never all held at once. Each call answers false when the reply could not be
    // delivered; the server then handles nothing more of the line.
    class Replies {
      public:
        virtual ~Replies() = default;
        virtual bool message(JSONValue message) = 0;
        virtual bool batchAnswer(JSONValue answer) = 0;
        // After the last message of a batch: closes the array when an answer opened it.
        virtual bool endBatch() = 0;
    };

    // Client text (methods, versions, tool names) is shortened to this many characters wherever
    // it is echoed or logged.
    static constexpr std::size_t echoLimit = 80;
    // The most messages one batch may hold. Its answers leave one by one, so this bounds the
    // work of one line rather than its memory; clients batch a few messages.
    static constexpr std::size_t batchLimit = 100;
    // The most values and keys the arguments of one tool call may hold. The largest argument of
    // any tool, an import's document, is at most 4 MiB written compactly, where every value or
    // key takes two bytes at least; the rest leaves room for the other arguments.
    static constexpr std::size_t argumentValueLimit = 2200000;

    MCPServer(std::string version, RuntimeEnvironment runtime, Log log, Call call);

    // The messages to send for one line (without its line feed), in order; often one, possibly
    // none, and one array value for a batch.
    std::vector<JSONValue> handle(std::string_view line);
    // The same messages handed to `replies` as they are made; false when one of them could not
    // be delivered.
    bool handle(std::string_view line, Replies &replies);
    // The error response of a request that ran out of memory: with its id when known.
    static JSONValue outOfMemory(const std::optional<JSONValue> &id);
    // The closing messages at the end of input: one response per open subscription, oldest
    // first. The subscriptions are then forgotten.
    std::vector<JSONValue> finish();

    // The version the last initialize negotiated, if any.
    const std::optional<std::string> &legacyVersion() const { return legacyVersion_; }
    // The ids of the open subscriptions/listen requests, oldest first.
    const std::vector<JSONValue> &subscriptions() const { return subscriptions_; }

  private:
    // The "params" of a message: an object, or nothing for a missing or null member (an empty
    // object).
    using Params = std::optional<JSONSlice>;

    bool handleBatch(const JSONSlice &batch, Replies &replies);
    std::vector<JSONValue> handleMessage(const JSONSlice &message);
    std::vector<JSONValue> handleObject(const JSONSlice &message,
                                        std::optional<JSONValue> &knownID);
    std::vector<JSONValue> request(const std::string &method, const JSONValue &id,
                                   const Params &params);
    void notification(const std::string &method, const Params &params);

    Era era(const Params &params) const;
    JSONValue initialize(const Params &params);
    JSONValue discover(const Era &era) const;
    JSONValue toolsList(const Era &era, const Params &params) const;
    JSONValue toolsCall(const Era &era, const Params &params) const;
    std::vector<JSONValue> listen(const JSONValue &id, const Params &params);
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
