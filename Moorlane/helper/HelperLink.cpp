/*
 * Keeps a link to a separate helper process: a repeating hello learns which operations it offers
 * and which permissions it lacks, and only offered operations are sent. refresh says hello, and
 * the outcome goes through helloAnswer or lost to apply, which stores the state and reports
 * changes. Callbacks from the connection hop through toMain before they touch the state, and hold
 * the link weakly. Generation counters tell current answers, retries and connections from stale
 * ones. Window watches outlast a single connection and are registered again after the next
 * answered hello.
 */
#include "Moorlane/helper/HelperLink.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MakerWebPage.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/EnvironmentProbe.h"
#include "foundation/Coding.h"
#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Workspace.h"
#include "platform/helper/HelperConnection.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Semaphore.h"
#include "platform/system/AppBundle.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace moorlane {

namespace {

constexpr double helloInterval = 15;
constexpr double helloTolerance = 5;
// A connection that lived at least this long was no helper hanging up at once: after its
// interruption the link says hello at once and backs off from the start again.
constexpr double lastingConnection = helloInterval;
// The first wait after a connection that did not last; each next one doubles, up to the period.
constexpr double firstBackOff = 1;
// Seconds a hello may stay unanswered. It must be shorter than helloInterval: otherwise the next
// hello would raise the generation first and the time-out would never count.
constexpr double answerWait = 5;
// Seconds for each of the three waits in watchWindows, which can therefore hold its caller for
// about 6 in the worst case.
constexpr double watchWait = 2;

// Makes sure that one request gets one reply: whichever of reply, connection error and
// time-out comes first wins, the others are dropped. Always on the main thread.
class ReplyOnce {
  public:
    // Copies what it needs from the services, so that a reply can still be delivered after the
    // link is gone.
    ReplyOnce(std::function<void(HelperReply)> reply, const HelperLink::Services &services)
        : reply_(std::move(reply)), toMain_(services.toMain), isMainThread_(services.isMainThread) {
    }

    void operator()(HelperReply reply) {
        std::function<void(HelperReply)> deliver;
        {
            const std::lock_guard lock(mutex_);
            if (finished_) {
                return;
            }
            finished_ = true;
            // Taken out under the lock but called after it, so that a callback that starts further
            // requests does not run with the mutex held.
            deliver = std::move(reply_);
        }
        if (!deliver) {
            return;
        }
        // On the main thread the reply is delivered inside this call, so a refused request can
        // call back before perform returns.
        if (isMainThread_()) {
            deliver(std::move(reply));
        } else {
            toMain_([deliver = std::move(deliver), reply = std::move(reply)]() mutable {
                deliver(std::move(reply));
            });
        }
    }

  private:
    std::mutex mutex_;
    bool finished_ = false;
    std::function<void(HelperReply)> reply_;
    std::function<void(std::function<void()>)> toMain_;
    std::function<bool()> isMainThread_;
};

// The encoded request, or nothing when it cannot be written or would be larger than the helper
// reads: a request may pass its checks and still be too long (display names of many code
// points), and the helper would refuse it.
std::optional<Bytes> encodedForHelper(const HelperRequest &request) {
    try {
        Bytes bytes = HelperProtocol::encode(request);
        if (bytes.size() > HelperProtocol::maxRequestSize) {
            return std::nullopt;
        }
        return bytes;
    } catch (const EncodingError &) {
        return std::nullopt;
    }
}

template <class T> bool contains(const std::vector<T> &values, const T &value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

std::string HelperLinkState::description() const {
    switch (kind) {
    case Kind::notReady: {
        // An empty list, as lost() may build it, reads "notReady()"; several permissions are
        // separated by commas without spaces.
        std::string text = "notReady(";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            if (i != 0) {
                text += ',';
            }
            text += rawValue(missing[i]);
        }
        return text + ")";
    }
    case Kind::failed:
        return std::string("failed(") +
               (failure == Failure::untrusted     ? "untrusted"
                : failure == Failure::appOutdated ? "appOutdated"
                                                  : "noAnswer") +
               ")";
    case Kind::absent:
        return "absent";
    case Kind::connected:
        return "connected";
    case Kind::outdated:
        return "outdated";
    }
    // A kind without a case above reads as absent.
    return "absent";
}

HelperLink::Services HelperLink::Services::system() {
    Services services;
    // Gives null when the platform has no helper connector; the link then sends no hello and ends
    // as failed(noAnswer).
    services.connect = []() -> std::shared_ptr<platform::HelperConnection> {
        platform::HelperConnector *connector = platform::Platform::current().helper.get();
        if (!connector) {
            return nullptr;
        }
        return connector->connect(HelperProtocol::machServiceName(HelperProtocol::teamIdentifier));
    };
    services.helperURL = []() -> std::optional<Path> {
        platform::HelperConnector *connector = platform::Platform::current().helper.get();
        return connector ? connector->helperURL() : std::nullopt;
    };
    services.launchHelper = [] {
        if (platform::HelperConnector *connector = platform::Platform::current().helper.get()) {
            static_cast<void>(connector->openHelper());
        }
    };
    services.openURL = [](const Url &url) {
        platform::Platform &system = platform::Platform::current();
        // System Settings addresses go to the permission panes, web pages to the workspace.
        if (url.hasScheme("x-apple.systempreferences")) {
            if (system.permissions) {
                static_cast<void>(system.permissions->openSettingsPane(url));
            }
        } else if (system.workspace) {
            static_cast<void>(system.workspace->open(url));
        }
    };
    services.timeout = [](const HelperRequest &request) {
        // Seconds after which perform answers noReply: 130 for emptying the Trash, 5 for other
        // requests.
        return request.kind() == HelperRequest::Kind::emptyTrash ? 130.0 : 5.0;
    };
    services.schedule = [](double seconds, std::function<void()> work) {
        static_cast<void>(
            platform::Platform::current().mainLoop->postAfter(seconds, std::move(work)));
    };
    // The installed record is read at each call: the one link outlives any one test's record.
    services.toMain = [](std::function<void()> work) {
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            loop->post(std::move(work));
        }
    };
    services.isMainThread = [] {
        const platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        // Without a main loop the calling thread counts as the main one and replies are delivered
        // in place, as toMain would drop them.
        return !loop || loop->isMainThread();
    };
    services.repeat = [](double interval, double tolerance, std::function<void()> fire) {
        return platform::Platform::current().mainLoop->startRepeating(interval, tolerance,
                                                                      std::move(fire));
    };
    services.semaphore = [] { return platform::Platform::current().queues->semaphore(); };
    services.now = [] { return platform::Platform::current().clock->monotonic(); };
    services.sandboxed = [] { return AppEnvironment::current().sandboxed(); };
    services.noteHelperOperations = [](std::set<HelperOperation> operations,
                                       std::set<HelperPermission> missing) {
        EnvironmentProbe::shared().noteHelperOperations(std::move(operations), std::move(missing));
    };
    services.language = [] {
        const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
        return bundle ? StringTables::language(*bundle) : std::string("en");
    };
    return services;
}

// The operations that the link lets through. Whatever else a helper offers is dropped in stateFor
// and then refused as unsupported, so a new operation needs an entry here before a request for it
// can go out.
const std::set<HelperOperation> &HelperLink::usedOperations() {
    using Op = HelperOperation;
    static const std::set<HelperOperation> used{Op::badges,
                                                Op::trashShow,
                                                Op::trashEmpty,
                                                Op::quitApp,
                                                Op::keyCommand,
                                                Op::systemDockRead,
                                                Op::systemDockHide,
                                                Op::systemDockRestore,
                                                Op::systemDockEdgeClamp,
                                                Op::displayBrightness,
                                                Op::windowList,
                                                Op::windowAction,
                                                Op::windowPlace,
                                                Op::windowPicture,
                                                Op::windowEvents};
    return used;
}

std::optional<Url> HelperLink::supportURL(std::string_view language) {
    return makerWebPage(language, "moorlane-helper.html");
}

HelperLink &HelperLink::shared() {
    static const std::shared_ptr<HelperLink> link = make(Services::system());
    return *link;
}

// A link has to be owned by a shared_ptr: without one, weak_from_this gives an empty pointer, and
// timers and connection callbacks would find no link to act on.
std::shared_ptr<HelperLink> HelperLink::make(Services services) {
    return std::make_shared<HelperLink>(std::move(services));
}

HelperLink::HelperLink(Services services) : services_(std::move(services)) {}

void HelperLink::requireMainThread(const char *what) const {
    if (!services_.isMainThread()) {
        throw std::logic_error(std::string(what) + " must be called on the main thread");
    }
}

void HelperLink::start(std::function<void()> onChange) {
    // Only a sandboxed app uses the link. Elsewhere it stays inactive, refresh returns at once and
    // requests are refused, since nothing is ever offered. A second start without a stop() between
    // them changes nothing, and its callback is not taken over.
    if (isActive_ || !services_.sandboxed || !services_.sandboxed()) {
        return;
    }
    // An empty callback becomes one that does nothing, because apply, setEdgeClamp and refreshDock
    // call onChange_ without a test.
    onChange_ = onChange ? std::move(onChange) : [] {};
    // Must be set before refresh, which returns at once on an inactive link.
    isActive_ = true;
    refresh();
    startHelloTimer();
}

void HelperLink::startHelloTimer() {
    // Held weakly: the link owns the timer, and a strong pointer in its closure would keep the
    // link alive.
    timer_ = services_.repeat(helloInterval, helloTolerance, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refresh();
        }
    });
}

void HelperLink::interrupted() {
    // Raised although the connection object stays in use, so that resumeWatches registers the
    // watches again with the helper that answers next.
    ++connectionGeneration_;
    const double now = services_.now();
    // Without a hello since the last reset there is no start time, and the connection counts as
    // one that did not last.
    const bool lasted = connectedSince_ && now - *connectedSince_ >= lastingConnection;
    connectedSince_.reset();
    if (lasted) {
        backOff_ = 0;
        refresh();
        return;
    }
    // A helper that passes the checks and hangs up at once would otherwise be reached again at
    // once, forever: the hello waits, and the repeating one with it, so that only this wait
    // decides when the next connection is made.
    backOff_ = backOff_ == 0 ? firstBackOff : std::min(backOff_ * 2, helloInterval);
    timer_.stop();
    // Each newer interruption, and stop(), raises the number, so that of several waiting retries
    // only the latest one acts and only one repeating timer is started.
    const std::uint64_t retry = ++retryGeneration_;
    services_.schedule(backOff_, [weak = weak_from_this(), retry] {
        const auto self = weak.lock();
        if (self && self->isActive_ && retry == self->retryGeneration_) {
            self->refresh();
            self->startHelloTimer();
        }
    });
}

void HelperLink::changed() const {
    if (onChange_) {
        onChange_();
    }
}

void HelperLink::stop() {
    timer_.stop();
    if (connection_) {
        connection_->invalidate();
    }
    connection_ = nullptr;
    isActive_ = false;
    onChange_ = [] {};
    state_ = {};
    offered_.clear();
    missing_.clear();
    notedMissing_.clear();
    dock_.reset();
    sentZones_.reset();
    edgeClampActive_ = false;
    // End functions handed out by watchWindows may still be called afterwards; unwatch then finds
    // no entry and returns.
    watches_.clear();
    // The active flag alone would not hold off old answers, time-outs and retries: after a new
    // start() it is true again, while their numbers no longer match.
    ++helloGeneration_;
    ++retryGeneration_;
    backOff_ = 0;
    connectedSince_.reset();
}

// Returns the present connection or makes one, with its handlers in place. Null means that none
// can be had now; nothing is remembered, so the next caller tries again.
std::shared_ptr<platform::HelperConnection> HelperLink::connectionIfNeeded() {
    if (connection_) {
        return connection_;
    }
    std::shared_ptr<platform::HelperConnection> connection =
        services_.connect ? services_.connect() : nullptr;
    if (!connection) {
        return nullptr;
    }
    const std::weak_ptr<HelperLink> weakSelf = weak_from_this();
    // Weak, because the handlers are handed to the connection itself and a strong pointer in them
    // would form a cycle.
    const std::weak_ptr<platform::HelperConnection> weakConnection = connection;
    const auto toMain = services_.toMain;
    // Handlers act only for this very connection: one that was replaced meanwhile is old news.
    const auto isCurrent = [weakConnection](const HelperLink &link) {
        return weakConnection.lock().get() == link.connection_.get();
    };
    connection->setEventHandler([weakSelf](Bytes data) {
        if (const auto self = weakSelf.lock()) {
            self->receive(data);
        }
    });
    connection->setInvalidationHandler([weakSelf, toMain, isCurrent] {
        toMain([weakSelf, isCurrent] {
            const auto self = weakSelf.lock();
            if (self && isCurrent(*self)) {
                // Only the pointer is dropped: state and offer stand until the next hello settles
                // them, and the next request or hello connects anew.
                self->connection_ = nullptr;
            }
        });
    });
    connection->setInterruptionHandler([weakSelf, toMain, isCurrent] {
        toMain([weakSelf, isCurrent] {
            const auto self = weakSelf.lock();
            if (self && isCurrent(*self)) {
                self->interrupted();
            }
        });
    });
    // Comes after the handlers are set, so that no event or interruption arrives before there is
    // something to take it.
    connection->resume();
    connection_ = connection;
    // Shows resumeWatches that this connection has not been told of the watches yet.
    ++connectionGeneration_;
    return connection;
}

void HelperLink::refresh() {
    if (!isActive_) {
        return;
    }
    // From here on only this hello counts: answers, errors and time-outs that carry an older
    // number are ignored.
    const std::uint64_t generation = ++helloGeneration_;
    const std::weak_ptr<HelperLink> weakSelf = weak_from_this();
    if (const auto connection = connectionIfNeeded()) {
        // Set at the first hello and left alone by the repeating ones, so that interrupted()
        // measures from that first hello and not from the latest.
        if (!connectedSince_) {
            connectedSince_ = services_.now(); // this hello connects (again)
        }
        const auto toMain = services_.toMain;
        connection->hello(
            HelperProtocol::version,
            [weakSelf, toMain, generation](platform::HelperHelloAnswer answer) {
                toMain([weakSelf, generation, answer = std::move(answer)] {
                    if (const auto self = weakSelf.lock()) {
                        self->helloAnswer(generation, answer.version, answer.operations,
                                          answer.missing);
                    }
                });
            },
            [weakSelf, toMain, generation](platform::HelperError error) {
                toMain([weakSelf, generation, code = error.code] {
                    if (const auto self = weakSelf.lock()) {
                        self->lost(code, generation);
                    }
                });
            });
    }
    // Scheduled even when there is no connection: no hello went out then, nothing can answer, and
    // this turns the state into failed(noAnswer).
    services_.schedule(answerWait, [weakSelf, generation] {
        const auto self = weakSelf.lock();
        if (self && self->isActive_ && generation == self->helloGeneration_ &&
            self->answeredGeneration_ != generation) {
            self->apply(HelperLinkState::failed(HelperLinkState::Failure::noAnswer), {});
        }
    });
}

// Turns a hello answer into a state and the usable operations. The order matters: version first,
// then an empty offer, then permissions, so an old helper is reported as outdated whatever else it
// says.
std::pair<HelperLinkState, std::set<HelperOperation>>
HelperLink::stateFor(std::int64_t helperVersion, const std::vector<std::string> &operations,
                     const std::vector<HelperPermission> &missing) {
    // A helper with a higher version passes; names in its offer that this app does not know are
    // skipped below.
    if (helperVersion < HelperProtocol::version) {
        return {HelperLinkState::outdated(), {}};
    }
    // Only a wholly empty list gives appOutdated. A list of nothing but unknown names ends as
    // connected with an empty offer, and requests are then refused one by one.
    if (operations.empty()) {
        return {HelperLinkState::failed(HelperLinkState::Failure::appOutdated), {}};
    }
    std::set<HelperOperation> offered;
    for (const std::string &name : operations) {
        const auto operation = fromRaw<HelperOperation>(name);
        if (operation && usedOperations().contains(*operation)) {
            offered.insert(*operation);
        }
    }
    // A missing screen-recording permission never makes the link not ready: only the
    // pictures need it.
    std::set<HelperPermission> needed;
    for (HelperOperation operation : offered) {
        const auto permission = requiredPermission(operation);
        if (permission && *permission != HelperPermission::screenRecording) {
            needed.insert(*permission);
        }
    }
    std::vector<HelperPermission> lacking;
    // Goes through the permissions in their own order, not the helper's, and takes each once. An
    // answer that merely lists them differently thus gives an equal state, and apply sees no
    // change.
    for (HelperPermission permission : allCases<HelperPermission>()) {
        if (needed.contains(permission) && contains(missing, permission)) {
            lacking.push_back(permission);
        }
    }
    if (!lacking.empty()) {
        // The offer goes along with notReady: operations that need none of the missing permissions
        // keep working.
        return {HelperLinkState::notReady(std::move(lacking)), offered};
    }
    return {HelperLinkState::connected(), offered};
}

void HelperLink::helloAnswer(std::uint64_t generation, std::int64_t version,
                             const std::vector<std::string> &operations,
                             const std::vector<std::string> &missing) {
    if (!isActive_ || generation != helloGeneration_) {
        return; // a later hello is under way
    }
    // Stops the time-out that refresh scheduled for this hello from replacing the state with
    // noAnswer.
    answeredGeneration_ = generation;
    // Has to be filled before apply, which reads missing_ to work out what to note.
    missing_.clear();
    for (const std::string &name : missing) {
        if (const auto permission = fromRaw<HelperPermission>(name)) {
            missing_.push_back(*permission);
        }
    }
    const auto [state, offered] = stateFor(version, operations, missing_);
    apply(state, offered);
    // Tests the offer that apply has just stored, so it cannot move above it. The Dock is read
    // again after each current answer, which also catches changes made elsewhere.
    if (offered_.contains(HelperOperation::systemDockRead)) {
        refreshDock();
    }
    // Comes after apply as well: until the offer is stored, perform would refuse the watch
    // requests.
    resumeWatches();
}

void HelperLink::lost(std::int64_t code, std::uint64_t generation) {
    if (!isActive_ || generation != helloGeneration_) {
        return;
    }
    // An error is an outcome too, and the more exact state below must not be overwritten by the
    // time-out.
    answeredGeneration_ = generation;
    // An interrupted connection stays usable; any other error needs a new one.
    if (code != platform::HelperError::interrupted) {
        if (connection_) {
            connection_->invalidate();
        }
        connection_ = nullptr;
        connectedSince_.reset();
    }
    HelperLinkState state = HelperLinkState::failed(HelperLinkState::Failure::noAnswer);
    if (code == platform::HelperError::peerRejected) {
        state = HelperLinkState::failed(HelperLinkState::Failure::untrusted);
    } else if (code == platform::HelperError::invalid) {
        // With this error, a helper that helperURL finds counts as present but not ready, with no
        // permission named; otherwise it is absent.
        state = services_.helperURL && services_.helperURL() ? HelperLinkState::notReady({})
                                                             : HelperLinkState::absent();
    }
    // The empty offer makes refusal turn down requests until a later hello succeeds.
    apply(state, {});
}

void HelperLink::apply(const HelperLinkState &state, const std::set<HelperOperation> &offered) {
    // Wider than the missing list in the state: it also holds screen recording when an offered
    // operation needs it. A change in that permission alone is therefore noted and reported,
    // though the kind of state stays the same.
    std::set<HelperPermission> noted;
    if (!offered.empty()) {
        for (HelperOperation operation : offered) {
            const auto permission = requiredPermission(operation);
            if (permission && contains(missing_, *permission)) {
                noted.insert(*permission);
            }
        }
    }
    if (state.kind == HelperLinkState::Kind::notReady) {
        noted.insert(state.missing.begin(), state.missing.end());
    }
    // Most repeated hellos of a steady helper end here, so onChange_ runs for real changes and not
    // every 15 seconds.
    if (state == state_ && offered == offered_ && noted == notedMissing_) {
        return;
    }
    state_ = state;
    offered_ = offered;
    notedMissing_ = noted;
    // What the helper was told or reported no longer holds. Forgetting the sent zones matters
    // most: setEdgeClamp would otherwise take the same zones for already sent when the helper is
    // back.
    if (offered_.empty()) {
        dock_.reset();
        sentZones_.reset();
        edgeClampActive_ = false;
        missing_.clear();
    }
    if (services_.noteHelperOperations) {
        services_.noteHelperOperations(offered_, notedMissing_);
    }
    // Last, so that the callback finds state, offer and permissions already in agreement.
    onChange_();
}

// Before the first good hello the offer is empty, so this refuses whatever is asked.
std::optional<HelperFailure> HelperLink::refusal(const HelperRequest &request) const {
    if (request.problem() || !offered_.contains(request.operation())) {
        return HelperFailure::unsupported;
    }
    return std::nullopt;
}

void HelperLink::perform(const HelperRequest &request, bool userInitiated,
                         std::function<void(HelperReply)> reply) {
    // Made before the first check, so that refusals, replies, errors and the time-out share one
    // path and the callback runs at most once.
    const auto once = std::make_shared<ReplyOnce>(std::move(reply), services_);
    if (const auto refused = refusal(request)) {
        (*once)(HelperReply::failed(*refused));
        return;
    }
    const auto permission = request.requiredPermission();
    // A request started by the user goes out in spite of the missing permission, which
    // askForPermission depends on. Others fail here without reaching the helper.
    if (!userInitiated && permission && contains(missing_, *permission)) {
        (*once)(HelperReply::failed(HelperFailure::permissionMissing));
        return;
    }
    std::optional<Bytes> bytes = encodedForHelper(request);
    if (!bytes) {
        (*once)(HelperReply::failed(HelperFailure::unsupported));
        return;
    }
    const auto connection = connectionIfNeeded();
    if (!connection) {
        (*once)(HelperReply::failed(HelperFailure::unsupported));
        return;
    }
    connection->perform(
        std::move(*bytes),
        [once](Bytes data) {
            try {
                (*once)(HelperProtocol::decodeReply(data));
            } catch (const HelperProtocol::CodingError &) {
                (*once)(HelperReply::failed(HelperFailure::invalidRequest));
            }
        },
        [once](platform::HelperError) { (*once)(HelperReply::failed(HelperFailure::noReply)); });
    // Not cancelled when a reply comes first; it fires later and ReplyOnce drops it.
    services_.schedule(services_.timeout(request),
                       [once] { (*once)(HelperReply::failed(HelperFailure::noReply)); });
}

// Splits a request in two: checks, encoding and connecting happen here on the main thread, and the
// returned function sends and waits on another. That function holds its own connection, bytes and
// services, so it never touches the link and may outlive it.
std::optional<HelperLink::BlockingSend> HelperLink::blockingRequest(const HelperRequest &request) {
    requireMainThread("HelperLink::blockingRequest");
    if (refusal(request)) {
        return std::nullopt;
    }
    // There is no user-initiated form: a missing permission refuses.
    const auto permission = request.requiredPermission();
    if (permission && contains(missing_, *permission)) {
        return std::nullopt;
    }
    std::optional<Bytes> bytes = encodedForHelper(request);
    if (!bytes) {
        return std::nullopt;
    }
    const auto connection = connectionIfNeeded();
    if (!connection) {
        return std::nullopt;
    }
    struct Outcome {
        std::mutex mutex;
        std::optional<HelperReply> reply;
    };
    return BlockingSend([connection, bytes = std::move(*bytes),
                         services = services_](double seconds) -> std::optional<HelperReply> {
        // A wait here would stop the main loop, on which the link's own callbacks depend.
        if (services.isMainThread()) {
            throw std::logic_error("A blocking helper request must not wait on the main thread");
        }
        const auto done = services.semaphore();
        // Shared with the callbacks, since a reply may still arrive after the wait has run out and
        // this call has returned.
        const auto outcome = std::make_shared<Outcome>();
        connection->perform(
            bytes,
            [done, outcome](Bytes data) {
                {
                    const std::lock_guard lock(outcome->mutex);
                    try {
                        outcome->reply = HelperProtocol::decodeReply(data);
                    } catch (const HelperProtocol::CodingError &) {
                        // The signal below still follows, so the caller gets its empty result at
                        // once and not after the full wait.
                        outcome->reply.reset();
                    }
                }
                done->signal();
            },
            [done](platform::HelperError) { done->signal(); });
        // The wait takes a point in time on the clock of now(), not a length: at 100 with 2
        // seconds it ends at 102.
        if (!done->wait(services.now() + seconds)) {
            return std::nullopt;
        }
        const std::lock_guard lock(outcome->mutex);
        return outcome->reply;
    });
}

// Registers a handler for one process's window events and returns the function that ends the
// watch, or nothing when the helper refuses or a wait runs out. The request is prepared on the
// main thread, sent from this one, and only after the helper's agreement is the handler entered on
// the main thread.
std::optional<std::function<void()>> HelperLink::watchWindows(std::int32_t pid,
                                                              std::function<void()> fired) {
    if (services_.isMainThread()) {
        throw std::logic_error("HelperLink::watchWindows must not be called on the main thread");
    }
    // Both hops to the main loop wait with a deadline: a main thread that itself waits on the
    // caller would otherwise never let them run.
    struct Hop {
        std::mutex mutex;
        std::optional<BlockingSend> send;
        bool abandoned = false;
        bool registered = false;
        std::uint64_t id = 0;
    };
    const auto hop = std::make_shared<Hop>();
    const std::weak_ptr<HelperLink> weakSelf = weak_from_this();
    const auto prepared = services_.semaphore();
    services_.toMain([weakSelf, hop, prepared, pid] {
        if (const auto self = weakSelf.lock()) {
            auto send = self->blockingRequest(HelperRequest::watchWindows(pid));
            const std::lock_guard lock(hop->mutex);
            hop->send = std::move(send);
        }
        // Signalled also when the link is gone, so that the caller sees the empty send at once.
        prepared->signal();
    });
    if (!prepared->wait(services_.now() + watchWait)) {
        return std::nullopt;
    }
    std::optional<BlockingSend> send;
    {
        const std::lock_guard lock(hop->mutex);
        send = hop->send;
    }
    if (!send) {
        return std::nullopt;
    }
    const std::optional<HelperReply> reply = (*send)(watchWait);
    if (!reply || !reply->isDone()) {
        return std::nullopt;
    }
    const auto registered = services_.semaphore();
    services_.toMain([weakSelf, hop, registered, pid, fired = std::move(fired)] {
        const auto self = weakSelf.lock();
        {
            const std::lock_guard lock(hop->mutex);
            if (self && !hop->abandoned) {
                // One counter serves all processes and only goes up, so ending an old watch cannot
                // remove a newer one.
                hop->id = ++self->lastWatchID_;
                self->watches_[pid][hop->id] = fired;
                hop->registered = true;
            }
        }
        registered->signal();
    });
    const bool inTime = registered->wait(services_.now() + watchWait);
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(hop->mutex);
        // The handler may be entered just after the wait ran out but before this lock is taken;
        // the watch then stands and is returned as usual. The lock makes sure that both sides
        // agree on which came first.
        if (!inTime && !hop->registered) {
            // Too late: the registration, should it still come, is dropped.
            hop->abandoned = true;
            return std::nullopt;
        }
        id = hop->id;
    }
    const auto toMain = services_.toMain;
    const auto isMainThread = services_.isMainThread;
    // May be called from any thread and more than once: a second call finds its ID already gone.
    return std::function<void()>([weakSelf, pid, id, toMain, isMainThread] {
        const auto end = [weakSelf, pid, id] {
            if (const auto self = weakSelf.lock()) {
                self->unwatch(pid, id);
            }
        };
        if (isMainThread()) {
            end();
        } else {
            toMain(end);
        }
    });
}

void HelperLink::unwatch(std::int32_t pid, std::uint64_t id) {
    requireMainThread("HelperLink::unwatch");
    const auto found = watches_.find(pid);
    if (found == watches_.end()) {
        return;
    }
    found->second.erase(id);
    // The helper is told only when the last handler for the process goes. With two watches on one
    // process, ending the first just removes its handler.
    if (found->second.empty()) {
        watches_.erase(found);
        perform(HelperRequest::unwatchWindows(pid), false, [](HelperReply) {});
    }
}

void HelperLink::resumeWatches() {
    // Equal numbers mean that the connection has not been replaced or interrupted since the last
    // time, so an ordinary repeated hello sends nothing here.
    if (connectionGeneration_ == watchedGeneration_) {
        return;
    }
    watchedGeneration_ = connectionGeneration_;
    // A copy, because a handler may end its own watch and so change the map during the loop.
    const auto watches = watches_;
    for (const auto &[pid, handlers] : watches) {
        perform(HelperRequest::watchWindows(pid), false, [](HelperReply) {});
        for (const auto &[id, handler] : handlers) {
            // Window events may have been missed while the link was down, so each handler runs
            // once as if one had come.
            handler();
        }
    }
}

void HelperLink::receive(const Bytes &data) {
    HelperEvent event;
    try {
        event = HelperProtocol::decodeEvent(data);
    } catch (const HelperProtocol::CodingError &) {
        return;
    }
    // The watches belong to the main thread, so only the decoding is done before the hop.
    services_.toMain([weakSelf = weak_from_this(), pids = std::move(event.pids)]() mutable {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // Each process is handled once per event: 7, 3, 7 becomes 3, 7.
        std::sort(pids.begin(), pids.end());
        pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
        for (std::int32_t pid : pids) {
            // Looked up afresh for each process, as a handler run just before may have ended this
            // watch.
            const auto found = self->watches_.find(pid);
            if (found == self->watches_.end()) {
                continue;
            }
            // Copied for the same reason: ending a watch inside its handler would otherwise erase
            // from the map being walked.
            const auto handlers = found->second;
            for (const auto &[id, handler] : handlers) {
                handler();
            }
        }
    });
}

void HelperLink::setEdgeClamp(const std::vector<PinGuardZone> &zones) {
    if (sentZones_ && *sentZones_ == zones) {
        return;
    }
    // Zones that cannot be sent are not remembered, so the same call works once the operation is
    // offered. An empty list passes, so that a clamp marked active can still be marked as ended.
    if (!offered_.contains(HelperOperation::systemDockEdgeClamp) && !zones.empty()) {
        return;
    }
    // Stored before the request, because the reply is compared with it and a refusal can arrive
    // inside perform.
    sentZones_ = zones;
    // Empty zones with no active clamp leave nothing to lift and are only remembered.
    if (offered_.empty() || (zones.empty() && !edgeClampActive_)) {
        return;
    }
    perform(HelperRequest::edgeClamp(zones), false,
            [weakSelf = weak_from_this(), zones](HelperReply reply) {
                const auto self = weakSelf.lock();
                // A reply to zones that were replaced meanwhile changes nothing.
                if (!self || !self->sentZones_ || *self->sentZones_ != zones) {
                    return;
                }
                // A failed reply and a successful lifting both end as inactive.
                const bool active = reply.isDone() && !zones.empty();
                if (active != self->edgeClampActive_) {
                    self->edgeClampActive_ = active;
                    self->onChange_();
                }
            });
}

void HelperLink::refreshDock() {
    if (!offered_.contains(HelperOperation::systemDockRead)) {
        return;
    }
    perform(HelperRequest::systemDockState(), false,
            [weakSelf = weak_from_this()](HelperReply reply) {
                const auto self = weakSelf.lock();
                const auto *report = reply.as<HelperReply::SystemDock>();
                // A failed reply carries no report and leaves the last known Dock state in place;
                // an unchanged report calls nobody.
                if (self && report && self->dock_ != report->dock) {
                    self->dock_ = report->dock;
                    self->onChange_();
                }
            });
}

void HelperLink::sendDock(const HelperRequest &request) {
    if (const auto *hide = request.as<HelperRequest::SetSystemDockHidden>(); hide && hide->hidden) {
        // Set before the outcome is known: the hide may have taken effect even if its reply is
        // lost, and wakeHelperToRestoreDock relies on this.
        mayHaveHiddenDock_ = true;
    }
    // Success or failure is not looked at; the state that really holds is read back instead.
    perform(request, false, [weakSelf = weak_from_this()](HelperReply) {
        if (const auto self = weakSelf.lock()) {
            self->refreshDock();
        }
    });
}

void HelperLink::wakeHelperToRestoreDock(double timeout) {
    // Only when a hide may be in force and the helper is not answering now.
    if (!isActive_ || !mayHaveHiddenDock_ || !offered_.empty()) {
        return;
    }
    const auto connection = connectionIfNeeded();
    if (!connection) {
        return;
    }
    const auto woken = services_.semaphore();
    // Says hello directly and not through refresh: the answer changes no state and only ends the
    // wait. The callbacks signal without a hop, since a main thread waiting below could not run
    // one.
    connection->hello(
        HelperProtocol::version, [woken](platform::HelperHelloAnswer) { woken->signal(); },
        [woken](platform::HelperError) { woken->signal(); });
    static_cast<void>(woken->wait(services_.now() + timeout));
}

void HelperLink::askForPermission(HelperPermission permission) {
    // The request is sent for its effect on the helper, and its reply is ignored. It has to count
    // as user-initiated, or perform would refuse it for the very permission that is missing.
    if (permission == HelperPermission::screenRecording &&
        offered_.contains(HelperOperation::windowPicture)) {
        perform(HelperRequest::windowPicture(1, 16), true, [](HelperReply) {});
    } else if (permission == HelperPermission::accessibility &&
               offered_.contains(HelperOperation::badges)) {
        perform(HelperRequest::badges(), true, [](HelperReply) {});
    }
    // The settings pane opens whether or not a request went out above.
    if (services_.settingsURL) {
        if (const auto pane = services_.settingsURL(moorlane::permission(permission))) {
            services_.openURL(*pane);
        }
    }
}

bool HelperLink::helperTrusts(HelperPermission permission) const {
    // The offer is tested first because apply clears missing_ along with it: an empty list would
    // then read as if all permissions had been granted.
    return !offered_.empty() && !contains(missing_, permission);
}

void HelperLink::openHelper() {
    // With no helper to launch, the support page is opened in its place.
    if (!services_.helperURL || !services_.helperURL()) {
        openSupportPage();
        return;
    }
    services_.launchHelper();
}

void HelperLink::openSupportPage() {
    if (const auto page = supportURL(services_.language ? services_.language() : "en")) {
        services_.openURL(*page);
    }
}

} // namespace moorlane
