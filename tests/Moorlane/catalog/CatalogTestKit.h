// A window catalogue on virtual time with scripted sources, for the catalogue's tests: every
// call of a source is recorded, replies are given by the test (or at once, inside the call, by
// an answering function), every token a reply carries is minted here, and every release and
// session end is counted, so tests can check that no token is lost or released twice.
#pragma once

#include "Moorlane/catalog/WindowCatalog.h"
#include "platform/runtime/WorkItem.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace moorlane::catalogtest {

// The scheduler and clock the catalogue is given: virtual time, with a clock the test may force
// to any value (NaN, a step back) and a count of every job scheduled.
class CatalogClock {
  public:
    platform::sim::VirtualTime time;
    std::optional<double> forced;
    int scheduledJobs = 0;

    double now() const { return forced ? *forced : time.now(); }
    Uuid schedule(double at, std::function<void()> work) {
        ++scheduledJobs;
        const Uuid id = Uuid::random();
        jobs_[id] = time.mainLoop().postAt(at, [this, id, work = std::move(work)] {
            jobs_.erase(id);
            work();
        });
        return id;
    }
    void cancel(const Uuid &id) {
        if (const auto found = jobs_.find(id); found != jobs_.end()) {
            found->second.cancel();
            jobs_.erase(found);
        }
    }
    std::size_t pendingJobs() const { return jobs_.size(); }
    void advance(double seconds) { time.advance(seconds); }

  private:
    std::map<Uuid, platform::WorkItem> jobs_;
};

class ScriptedSources {
  public:
    struct AXCall {
        CatalogProcess process;
        CatalogQueryContext context;
        std::function<void(AXQueryResult)> reply;
        bool answered = false;
    };
    struct CGCall {
        CatalogQueryContext context;
        std::function<void(CGQueryResult)> reply;
        double startedAt = 0;
        bool answered = false;
    };

    explicit ScriptedSources(CatalogClock &clock) : clock_(clock) {}

    // Answers given inside the call that starts the read, when set and when they give one.
    std::function<std::optional<AXQueryResult>(const CatalogProcess &, const CatalogQueryContext &)>
        answerAX;
    std::function<std::optional<CGQueryResult>(const CatalogQueryContext &)> answerCG;

    std::vector<AXCall> axCalls;
    std::vector<CGCall> cgCalls;
    std::vector<Uuid> endedSessions;
    std::unordered_map<WindowActionToken, int> released;
    std::unordered_set<WindowActionToken> minted;
    int releaseCalls = 0;
    // Any call of a source at all, for the checks after shutdown.
    int sourceCalls = 0;

    CatalogSources sources() {
        return CatalogSources{.readCG =
                                  [this](const CatalogQueryContext &context,
                                         std::function<void(CGQueryResult)> done) {
                                      ++sourceCalls;
                                      cgCalls.push_back({context, std::move(done), clock_.now()});
                                      const std::size_t index = cgCalls.size() - 1;
                                      if (answerCG) {
                                          if (auto answer = answerCG(context)) {
                                              replyCG(index, std::move(*answer));
                                          }
                                      }
                                  },
                              .readAX =
                                  [this](const CatalogProcess &process,
                                         const CatalogQueryContext &context,
                                         std::function<void(AXQueryResult)> done) {
                                      ++sourceCalls;
                                      axCalls.push_back({process, context, std::move(done)});
                                      const std::size_t index = axCalls.size() - 1;
                                      if (answerAX) {
                                          if (auto answer = answerAX(process, context)) {
                                              replyAX(index, std::move(*answer));
                                          }
                                      }
                                  },
                              .releaseTokens =
                                  [this](const WindowTokenSet &tokens) {
                                      ++sourceCalls;
                                      ++releaseCalls;
                                      for (const WindowActionToken &token : tokens) {
                                          ++released[token];
                                      }
                                  },
                              .endSession =
                                  [this](const Uuid &owner) {
                                      ++sourceCalls;
                                      endedSessions.push_back(owner);
                                  }};
    }

    // A fresh token, remembered as minted.
    WindowActionToken mint() {
        const WindowActionToken token(Uuid::random());
        minted.insert(token);
        return token;
    }
    // A reply of `count` windows of the call's application, each its own token, frames spread
    // out so that none agree.
    AXQueryResult windowsFor(const CatalogProcess &process, const CatalogQueryContext &context,
                             int count, const std::string &title = "Window") {
        AXQueryResult result{.process = process.instance, .context = context};
        for (int index = 0; index < count; ++index) {
            result.records.push_back(
                AXWindowRecord{.token = mint(),
                               .process = process.instance,
                               .title = title + " " + std::to_string(index),
                               .frame = {{10.0 * index, 20.0 * index}, {400, 300}},
                               .capturedAt = clock_.now()});
        }
        return result;
    }
    AXQueryResult windowsFor(std::size_t call, int count, const std::string &title = "Window") {
        return windowsFor(axCalls.at(call).process, axCalls.at(call).context, count, title);
    }
    void replyAX(std::size_t call, AXQueryResult result) {
        AXCall &entry = axCalls.at(call);
        entry.answered = true;
        const auto done = entry.reply;
        done(std::move(result));
    }
    void replyCG(std::size_t call, CGQueryResult result) {
        CGCall &entry = cgCalls.at(call);
        entry.answered = true;
        const auto done = entry.reply;
        done(std::move(result));
    }
    // An empty complete reading under the call's own context, captured now.
    CGQueryResult emptyReading(std::size_t call) const {
        return CGQueryResult{.capturedAt = clock_.now(), .context = cgCalls.at(call).context};
    }
    int releasedCount(const WindowActionToken &token) const {
        const auto found = released.find(token);
        return found == released.end() ? 0 : found->second;
    }

  private:
    CatalogClock &clock_;
};

// An environment in which the catalogue may read and the window list is available.
inline RuntimeEnvironment trustedEnvironment() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    return RuntimeEnvironment(facts);
}

// Accessibility through the helper in the sandbox: reading allowed, no window presence.
inline RuntimeEnvironment sandboxedHelperEnvironment() {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowAction,
                              HelperOperation::windowEvents};
    return RuntimeEnvironment(facts);
}

// A render context of its own for a dock.
inline RenderContext renderContextOf(const Uuid &dock) {
    return RenderContext{
        .content = ContentContext{.store = {.documentID = Uuid::random(),
                                            .effectiveURL = StoreIdentity::unboundSource()},
                                  .arrangement = ArrangementScope::current(),
                                  .setID = Uuid::random(),
                                  .tabID = Uuid::random(),
                                  .contentRevision = 1,
                                  .arrangementGeneration = 0},
        .dockID = dock,
        .selectionGeneration = 1};
}

inline CatalogProcess makeProcess(const std::string &name, std::int32_t pid) {
    return CatalogProcess{.instance = ProcessInstanceID(Uuid::random()), .pid = pid, .name = name};
}

// The catalogue with its clock and sources, granted and trusted, and a count of onChange calls.
struct CatalogRig {
    explicit CatalogRig(WindowCatalogOrigin origin = {},
                        RuntimeEnvironment environment = trustedEnvironment())
        : catalog(std::make_unique<WindowCatalog>(
              sources.sources(), [this] { return clock.now(); },
              [this](double at, std::function<void()> work) {
                  return clock.schedule(at, std::move(work));
              },
              [this](const Uuid &id) { clock.cancel(id); }, origin)) {
        catalog->setOnChange([this] { ++changes; });
        catalog->setAccess(environment, true, 1);
        // An empty window list answered at once, unless a test scripts otherwise.
        sources.answerCG = [this](const CatalogQueryContext &context) {
            CGQueryResult reading{
                .records = windowList, .capturedAt = clock.now(), .context = context};
            for (CGWindowRecord &record : reading.records) {
                record.capturedAt = reading.capturedAt;
            }
            return std::optional<CGQueryResult>(std::move(reading));
        };
    }

    // Every token minted is released exactly once, or still shown and never released.
    void expectTokensAccountedFor() const {
        std::unordered_set<WindowActionToken> shown;
        if (catalog->panelSnapshot()) {
            for (const PanelWindowRow &row : catalog->panelSnapshot()->rows) {
                EXPECT_TRUE(shown.insert(row.window.token).second) << "a token shown twice";
            }
        }
        for (const WindowActionToken &token : sources.minted) {
            const int times = sources.releasedCount(token);
            if (shown.count(token)) {
                EXPECT_EQ(times, 0) << "a shown token was released";
            } else {
                EXPECT_EQ(times, 1) << "a token not shown was released " << times << " times";
            }
        }
        for (const auto &[token, times] : sources.released) {
            EXPECT_TRUE(sources.minted.count(token)) << "released a token nobody minted";
        }
    }

    CatalogClock clock;
    ScriptedSources sources{clock};
    // What the window list holds; each reading stamps the records with its capture time.
    std::vector<CGWindowRecord> windowList;
    int changes = 0;
    std::unique_ptr<WindowCatalog> catalog;
};

} // namespace moorlane::catalogtest
