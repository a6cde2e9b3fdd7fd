// A helper link wired to a simulated helper on virtual time: the helper speaks the exact frames,
// decodes requests with the protocol's own decoder and answers from a table the test fills.
#pragma once

#include "Moorlane/helper/HelperLink.h"
#include "core/coexistence/HelperProtocol.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace moorlane::testing {

// Test base that joins one HelperLink to a simulated helper, both running on the same VirtualTime.
// The link reaches the outside only through the closures from services(), which read the fixture's
// flags and append to its record vectors. A request travels through the connector to serve(),
// which logs it and picks the answer. Tests set flags and answers first, then call startLink(),
// then advance the clock and look at what was recorded.
class HelperLinkFixture : public ::testing::Test {
  protected:
    using Op = HelperOperation;
    using Perm = HelperPermission;
    using State = HelperLinkState;

    // The member initialisers have already built the link when this body runs, but nothing starts
    // it before startLink(), so the hello answer and the service are in place by then.
    HelperLinkFixture() {
        helper->setHelloAnswer({4, allOperationNames(), {}});
        helper->setService([this](const Bytes &bytes) { return serve(bytes); });
        auto made = std::make_unique<platform::sim::SimulatedAppBundle>(400, 0);
        // Ownership moves into the record on the next line; the raw pointer keeps the simulated
        // type within a test's reach.
        bundle = made.get();
        record.bundle = std::move(made);
        installed = std::make_unique<platform::ScopedPlatform>(record);
    }

    static std::vector<std::string> allOperationNames() {
        std::vector<std::string> names;
        for (HelperOperation operation : allCases<HelperOperation>()) {
            names.emplace_back(rawValue(operation));
        }
        return names;
    }

    HelperLink::Services services() {
        HelperLink::Services s;
        // The flag is read at each connection attempt, so a test can make the helper unreachable
        // and reachable again while the link runs.
        s.connect = [this]() -> std::shared_ptr<platform::HelperConnection> {
            if (!proxyAvailable) {
                return nullptr;
            }
            return connector->connect("Q3T7W2K8M5.com.halvardsen.Moorlane.helper");
        };
        s.helperURL = [this] { return connector->helperURL(); };
        s.launchHelper = [this] { static_cast<void>(connector->openHelper()); };
        s.openURL = [this](const Url &url) { opened.push_back(url.absoluteString()); };
        // These seconds pass on the virtual clock: emptying the trash gets 130, every other
        // request 5.
        s.timeout = [](const HelperRequest &request) {
            return request.kind() == HelperRequest::Kind::emptyTrash ? 130.0 : 5.0;
        };
        // The result of postAfter is dropped, so the link gets no handle to cancel scheduled work.
        s.schedule = [this](double seconds, std::function<void()> work) {
            static_cast<void>(time.mainLoop().postAfter(seconds, std::move(work)));
        };
        s.toMain = [this](std::function<void()> work) { time.mainLoop().post(std::move(work)); };
        s.isMainThread = [this] { return time.mainLoop().isMainThread(); };
        s.repeat = [this](double interval, double tolerance, std::function<void()> fire) {
            return time.mainLoop().startRepeating(interval, tolerance, std::move(fire));
        };
        s.semaphore = [this] { return time.queues().semaphore(); };
        s.now = [this] { return time.now(); };
        s.sandboxed = [this] { return sandboxed; };
        s.noteHelperOperations = [this](std::set<Op> operations, std::set<Perm> missing) {
            noted.push_back({std::move(operations), std::move(missing)});
        };
        s.settingsURL = [](Permission permission) {
            return Url::parse(std::string("x-apple.systempreferences:pane?") +
                              std::string(rawValue(permission)));
        };
        s.language = [] { return std::string("de-AT"); };
        return s;
    }

    // The helper's answer to one request: from `replies` by kind, else done.
    Bytes serve(const Bytes &bytes) {
        // The request is logged before an answer is chosen, so `served` also holds those answered
        // from `rawReplies`.
        HelperRequest request = HelperProtocol::decodeRequest(bytes);
        served.push_back(request);
        // Raw text wins over `replies` for the same kind and skips the encoder, which lets a test
        // send bytes that no HelperReply would produce.
        if (const auto raw = rawReplies.find(request.kind()); raw != rawReplies.end()) {
            return Bytes(raw->second.begin(), raw->second.end());
        }
        const auto found = replies.find(request.kind());
        return HelperProtocol::encode(found == replies.end() ? HelperReply::done() : found->second);
    }

    void startLink() {
        link->start([this] { ++changes; });
        time.runUntilIdle();
    }

    // Every reply a perform got, in order.
    std::function<void(HelperReply)> collect(std::vector<HelperReply> &into) {
        // The callback holds a reference, so the vector must outlive every request still waiting
        // for its reply.
        return [&into](HelperReply reply) { into.push_back(std::move(reply)); };
    }

    std::vector<HelperRequest::Kind> servedKinds() const {
        std::vector<HelperRequest::Kind> kinds;
        for (const HelperRequest &request : served) {
            kinds.push_back(request.kind());
        }
        return kinds;
    }

    // Runs the work on a simulated background queue and the clock until it finished.
    void offMain(std::function<void()> work) {
        bool finished = false;
        queue->async([&finished, work = std::move(work)] {
            work();
            finished = true;
        });
        // At most 100 steps of 0.1, about 10 virtual seconds: enough for a 5 second timeout to
        // expire, not for the 130 second one.
        for (int i = 0; i < 100 && !finished; ++i) {
            time.advance(0.1);
        }
        // A failure here returns from offMain() only; the calling test carries on.
        ASSERT_TRUE(finished);
    }

    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Helper> helper = platform::sim::Helper::make(time.mainLoop());
    std::unique_ptr<platform::HelperConnector> connector = helper->connector();
    std::shared_ptr<platform::SerialQueue> queue = time.queues().serial("test.helper");
    bool sandboxed = true;
    bool proxyAvailable = true;
    int changes = 0;
    std::vector<std::pair<std::set<Op>, std::set<Perm>>> noted;
    std::vector<std::string> opened;
    std::vector<HelperRequest> served;
    std::map<HelperRequest::Kind, HelperReply> replies;
    std::map<HelperRequest::Kind, std::string> rawReplies;
    platform::sim::SimulatedAppBundle *bundle = nullptr;
    platform::Platform record;
    std::unique_ptr<platform::ScopedPlatform> installed;
    // Declared last because services() and its closures use the members above; it is also
    // destroyed first, while those members still exist.
    std::shared_ptr<HelperLink> link = HelperLink::make(services());
};

} // namespace moorlane::testing
