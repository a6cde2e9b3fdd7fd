// The application's one client of the privileged helper. In a sandboxed process the system
// operations the application may not perform itself go to the helper through this link: it says
// hello at start, every 15 seconds and after a lost connection (after one that lasted less than
// 15 seconds only once it waited 1, 2, 4 ... up to 15 seconds, so that a helper that keeps
// hanging up is not called again at once, forever), derives its published state from the answer,
// answers every request exactly once on the main thread (with a time-out), keeps per-process
// window watches alive across reconnections, and follows the helper's report of the macOS Dock.
//
//     HelperLink::shared().start([] { manager.refreshStatusFile(); });   // only when sandboxed
//     HelperLink::shared().perform(HelperRequest::windows(pid), [](HelperReply reply) { ... });
//     auto send = HelperLink::shared().blockingRequest(HelperRequest::badges());  // main thread
//     queue->async([send] { if (send) { auto reply = (*send)(5.0); } });       // off it
//
// Without sandbox evidence (the Linux build unless a test or the probe sets it) the link never
// starts: it stays `absent`, offers nothing, and refuses every request with
// failed(unsupported). Every member is used on the main thread unless said otherwise.
#pragma once

#include "core/coexistence/HelperOperationPerforming.h"
#include "core/coexistence/HelperProtocol.h"
#include "core/environment/Permission.h"
#include "foundation/Path.h"
#include "foundation/Url.h"
#include "platform/runtime/Timer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane::platform {
class HelperConnection;
class Semaphore;
} // namespace moorlane::platform

namespace moorlane {

struct HelperLinkState {
    enum class Kind { notReady, failed, absent, connected, outdated };
    enum class Failure {
        // The peer failed the checks of who it is.
        untrusted,
        // The helper answered but offers nothing to this client.
        appOutdated,
        // No answer in time, or any other connection error.
        noAnswer
    };

    Kind kind = Kind::absent;
    // notReady: the permissions the helper lacks for what it offers; empty while the helper is
    // installed but its service cannot be reached.
    std::vector<HelperPermission> missing{};
    // failed: why.
    Failure failure = Failure::noAnswer;

    bool operator==(const HelperLinkState &) const = default;

    static HelperLinkState notReady(std::vector<HelperPermission> missing) {
        return {Kind::notReady, std::move(missing), Failure::noAnswer};
    }
    static HelperLinkState failed(Failure failure) { return {Kind::failed, {}, failure}; }
    static HelperLinkState absent() { return {}; }
    static HelperLinkState connected() { return {Kind::connected, {}, Failure::noAnswer}; }
    static HelperLinkState outdated() { return {Kind::outdated, {}, Failure::noAnswer}; }

    // "connected", "absent", "outdated", "notReady(accessibility)", "failed(noAnswer)".
    std::string description() const;
};

class HelperLink final : public HelperOperationPerforming,
                         public std::enable_shared_from_this<HelperLink> {
  public:
    // What the link reaches of the system; system() wires the live services.
    struct Services {
        // A new connection to the helper's service; null when there is nothing to connect
        // through (no proxy).
        std::function<std::shared_ptr<platform::HelperConnection>()> connect;
        // Where the helper is installed; nothing when it is not.
        std::function<std::optional<Path>()> helperURL;
        // Starts the installed helper without waiting for it.
        std::function<void()> launchHelper;
        // Opens web pages and System Settings panes.
        std::function<void(const Url &)> openURL;
        // Seconds before a request counts as unanswered: 130 for emptyTrash, 5 for the others.
        std::function<double(const HelperRequest &)> timeout;
        // Runs the work on the main loop after that many seconds.
        std::function<void(double, std::function<void()>)> schedule;
        // Runs the work on the main loop's next turn; any thread.
        std::function<void(std::function<void()>)> toMain;
        std::function<bool()> isMainThread;
        // The repeating hello timer.
        std::function<platform::Timer(double interval, double tolerance, std::function<void()>)>
            repeat;
        // Any thread.
        std::function<std::shared_ptr<platform::Semaphore>()> semaphore;
        // Monotonic seconds; any thread.
        std::function<double()> now;
        // Whether the current runtime environment shows sandbox evidence.
        std::function<bool()> sandboxed;
        // Tells the environment probe what the helper offers and lacks.
        std::function<void(std::set<HelperOperation>, std::set<HelperPermission>)>
            noteHelperOperations;
        // The System Settings pane of a permission. The shell fills it at launch (the pane
        // addresses are its own); empty, no pane opens.
        std::function<std::optional<Url>(Permission)> settingsURL;
        // The language for the support page: the bundle's first preferred localization, or "en".
        std::function<std::string()> language;

        static Services system();
    };

    // The operations this application uses; whatever else the helper offers is ignored.
    static const std::set<HelperOperation> &usedOperations();
    // The helper's support page for a language; nothing when the build names no web site.
    static std::optional<Url> supportURL(std::string_view language);

    // The one link of the application, made on first use with Services::system().
    static HelperLink &shared();
    static std::shared_ptr<HelperLink> make(Services services);
    explicit HelperLink(Services services);

    // Starts the link once, and only with sandbox evidence: hello now and every 15 seconds.
    void start(std::function<void()> onChange);
    bool isStarted() const { return isActive_; }
    // Calls the change callback, as a change of the link does.
    void changed() const;
    // Ends the link's activity and forgets everything it learnt: the link of a finished test.
    void stop();

    // Says hello again (the settings page's retry).
    void refresh();

    // Sends one request; `reply` is called exactly once, on the main thread.
    void perform(const HelperRequest &request, bool userInitiated,
                 std::function<void(HelperReply)> reply);
    void perform(const HelperRequest &request, std::function<void(HelperReply)> reply) override {
        perform(request, false, std::move(reply));
    }

    // On the main thread: nothing when the request cannot be sent, else a function that sends
    // it and waits at most the given seconds for the reply, to be called off the main thread.
    using BlockingSend = std::function<std::optional<HelperReply>(double seconds)>;
    std::optional<BlockingSend> blockingRequest(const HelperRequest &request);

    // Off the main thread: asks the helper to report window changes of one process and
    // registers `fired` for them; gives the function that ends this watch, or nothing when the
    // helper did not accept it in time.
    std::optional<std::function<void()>> watchWindows(std::int32_t pid,
                                                      std::function<void()> fired);

    // The pointer guard zones now (possibly none).
    void setEdgeClamp(const std::vector<PinGuardZone> &zones);
    // A macOS Dock request (hide, finish a hide, restart an ignored hide); then `dock` anew.
    void sendDock(const HelperRequest &request);
    void refreshDock();
    // At shutdown: blocks for at most `timeout` seconds, only while a hide may be in force and
    // the helper is not answering.
    void wakeHelperToRestoreDock(double timeout);

    // Sends a user-initiated request that needs the permission (when one is offered), so that
    // the helper asks for it, and opens the permission's System Settings pane.
    void askForPermission(HelperPermission permission);
    bool helperTrusts(HelperPermission permission) const;
    // The helper, or its support page when it is not installed.
    void openHelper();
    void openSupportPage();

    const HelperLinkState &state() const { return state_; }
    const std::set<HelperOperation> &offered() const { return offered_; }
    const std::vector<HelperPermission> &missing() const { return missing_; }
    const std::set<HelperPermission> &notedMissing() const { return notedMissing_; }
    const std::optional<HelperSystemDock> &dock() const { return dock_; }
    const std::optional<std::vector<PinGuardZone>> &sentZones() const { return sentZones_; }
    bool edgeClampActive() const { return edgeClampActive_; }
    bool mayHaveHiddenDock() const { return mayHaveHiddenDock_; }
    Services &services() { return services_; }

    // The state and offered operations a hello answer gives (helper version, operation and
    // missing permission names as reported; unknown names dropped).
    static std::pair<HelperLinkState, std::set<HelperOperation>>
    stateFor(std::int64_t helperVersion, const std::vector<std::string> &operations,
             const std::vector<HelperPermission> &missing);

  private:
    std::shared_ptr<platform::HelperConnection> connectionIfNeeded();
    void startHelloTimer();
    // The current connection ended: hello again at once after one that lasted, else after the
    // back-off.
    void interrupted();
    void helloAnswer(std::uint64_t generation, std::int64_t version,
                     const std::vector<std::string> &operations,
                     const std::vector<std::string> &missing);
    void lost(std::int64_t code, std::uint64_t generation);
    void apply(const HelperLinkState &state, const std::set<HelperOperation> &offered);
    void resumeWatches();
    void unwatch(std::int32_t pid, std::uint64_t id);
    void receive(const Bytes &data);
    void requireMainThread(const char *what) const;
    // Nothing when the request may be sent; else why not.
    std::optional<HelperFailure> refusal(const HelperRequest &request) const;

    Services services_;
    HelperLinkState state_{};
    std::set<HelperOperation> offered_;
    std::vector<HelperPermission> missing_;
    std::set<HelperPermission> notedMissing_;
    std::optional<HelperSystemDock> dock_;
    std::optional<std::vector<PinGuardZone>> sentZones_;
    bool edgeClampActive_ = false;
    bool isActive_ = false;
    std::function<void()> onChange_ = [] {};
    std::shared_ptr<platform::HelperConnection> connection_;
    std::uint64_t connectionGeneration_ = 0;
    std::uint64_t watchedGeneration_ = 0;
    std::map<std::int32_t, std::map<std::uint64_t, std::function<void()>>> watches_;
    std::uint64_t lastWatchID_ = 0;
    platform::Timer timer_;
    std::uint64_t helloGeneration_ = 0;
    bool mayHaveHiddenDock_ = false;
    std::uint64_t answeredGeneration_ = 0;
    // When the first hello since the connection was last lost went out; nothing since then.
    std::optional<double> connectedSince_;
    // Seconds the last hello after an interruption waited; 0 when none did.
    double backOff_ = 0;
    // Raised for every back-off wait and at stop: only the latest wait says hello.
    std::uint64_t retryGeneration_ = 0;
};

} // namespace moorlane
