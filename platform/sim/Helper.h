// A simulated privileged helper that speaks the exact frames of the helper's local connection
// (platform/helper/HelperFrames.h), in process and on the main loop's time, so that the link runs
// every path on virtual time. What it does with a request is a service function the test gives
// (the platform cannot read requests: that is the core's protocol); by default every request is
// answered {"done":{}}. It logs every frame it receives and sends.
//
//     sim::VirtualTime time;
//     auto helper = sim::Helper::make(time.mainLoop());
//     helper->setHelloAnswer({4, {"windowList"}, {}});
//     helper->setService([](const Bytes &request) { return replyBytes; });
//     record.helper = helper->connector();
//     ...
//     helper->setReplyDelay(10);         // later than any time-out
//     helper->closeConnections();        // end of file: pending calls fail with 4097
//     helper->received();                // every frame the clients sent, in order
//
// It also serves real sockets as the installed helper would (listen(), serve()): each client
// gets a reader thread that hands the received bytes to the loop, where they are handled and
// answered as above.
//
// Main thread (the loop's), but for the reader threads of served sockets.
#pragma once

#include "platform/helper/HelperFrames.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class CallLog;
class SimulatedHelperConnection;

class Helper : public std::enable_shared_from_this<Helper> {
  public:
    using Service = std::function<Bytes(const Bytes &request)>;
    // A reply and the virtual seconds it takes on top of the reply delay.
    struct Answer {
        Bytes reply;
        double delay = 0;
    };
    using TimedService = std::function<Answer(const Bytes &request)>;

    // The fixed install path the simulated connector reports while installed.
    static constexpr const char *installPath = "/usr/libexec/moorlane/moorlane-helper";

    static std::shared_ptr<Helper> make(MainLoop &loop, CallLog *log = nullptr);

    ~Helper();
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // A connector whose connections reach this helper.
    std::unique_ptr<HelperConnector> connector();
    // Listens on a socket at the path (made here, in a folder that exists) until the helper
    // ends; false when it cannot.
    bool listen(const Path &socketPath);
    // Serves one client over a connected descriptor, which becomes the helper's.
    void serve(int fd);

    void setHelloAnswer(HelperHelloAnswer answer);
    // Sent as the hello reply's payload instead of the answer (malformed answers).
    void setRawHelloPayload(std::optional<Bytes> payload);
    void setService(Service service);
    // A service whose replies take their own time (a long emptying of the Trash).
    void setTimedService(TimedService service);
    // Virtual seconds before a hello or a request is answered.
    void setHelloDelay(double seconds);
    void setReplyDelay(double seconds);
    // Hears every frame and answers none.
    void setSilent(bool silent);
    // A request makes the helper go away instead of answering (end of file to that client).
    void setCloseOnPerform(bool close);
    // So does a hello: a helper that passes the checks and hangs up on every connection.
    void setCloseOnHello(bool close);
    // Not listening: connecting finds nothing (4099).
    void setListening(bool listening);
    // The peer checks fail (4102).
    void setIdentityFails(bool fails);
    // Whether the connector finds the helper installed.
    void setInstalled(bool installed);

    // Sends an event to every connected client.
    void sendEvent(const Bytes &payload);
    // Sends bytes as they are to every connected client (mismatched, unknown or oversized frames).
    void sendRaw(const Bytes &bytes);
    // Ends every connection as a helper that quits would: the clients see end of file.
    void closeConnections();

    std::vector<HelperFrame> received() const;
    std::vector<HelperFrame> sent() const;
    // How many times a client connected.
    int connectionCount() const;
    // How many times the connector was asked to start the helper.
    int openCount() const;

    // ---- For the simulated connection ----
    enum class Accept { accepted, nothingListening, rejected };
    Accept accept(const std::shared_ptr<SimulatedHelperConnection> &client);
    // Bytes a client wrote, handled on the loop's next turn.
    void receiveFromClient(const SimulatedHelperConnection *client, Bytes bytes);
    void clientClosed(const SimulatedHelperConnection *client);
    bool installed() const;
    void noteOpened();

    explicit Helper(MainLoop &loop, CallLog *log);

  private:
    struct Session;

    void handle(Session &session, const HelperFrame &frame);
    // Ends the session as a helper that goes away would. Called under `mutex_`.
    void hangUp(Session &session);
    void send(Session &session, HelperFrameKind kind, std::uint64_t callID, const Bytes &payload);
    void sendBytes(Session &session, Bytes bytes);
    void log(const char *direction, const HelperFrame &frame);
    Session *find(const SimulatedHelperConnection *client);
    Session *find(std::uint64_t id);
    void receiveOn(std::uint64_t sessionID, Bytes bytes);
    void startSession(int fd);

    MainLoop &loop_;
    CallLog *log_;
    mutable std::mutex mutex_;
    HelperHelloAnswer hello_{4, {}, {}};
    std::optional<Bytes> rawHello_;
    TimedService service_;
    double helloDelay_ = 0;
    double replyDelay_ = 0;
    bool silent_ = false;
    bool closeOnPerform_ = false;
    bool closeOnHello_ = false;
    bool listening_ = true;
    bool identityFails_ = false;
    bool installed_ = true;
    int connections_ = 0;
    int opened_ = 0;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::vector<HelperFrame> received_;
    std::vector<HelperFrame> sent_;
    std::uint64_t lastSessionID_ = 0;
    int listenFd_ = -1;
    bool stopping_ = false;
    std::mutex writeMutex_;
    std::vector<std::thread> threads_;
};

} // namespace moorlane::platform::sim
