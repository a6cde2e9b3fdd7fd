// Test support: window catalogue adapters over scripted system reads and actions on virtual
// time. Every read and action is recorded with its completion, so a test answers it whenever it
// likes (or never), and every token given back is counted.
#pragma once

#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "tests/Moorlane/catalog/CatalogTestKit.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <memory>
#include <optional>
#include <vector>

namespace moorlane::catalogtest {

// Replaces the system beneath the window catalogue adapters with lists that a test reads and
// answers by hand. io() and actionIO() give out callbacks that store a request and its completion
// and return at once; nothing happens until the test calls the stored reply. AdapterRig joins
// these callbacks to a virtual clock, a process registry and a source admission, and builds the
// adapters on them. The callbacks point back into both objects, so these must stay in place while
// the adapters live.
struct ScriptedAdapterIO {
    struct AXRead {
        CatalogProcess process;
        CatalogQueryContext context;
        // Shared with the adapters, so a test can see whether they withdrew the permit after the
        // read began.
        std::shared_ptr<CatalogReadPermit> permit;
        std::function<void(AXQueryResult)> reply;
    };
    struct Validation {
        WindowSwitchContext context;
        CatalogQueryContext query;
        std::shared_ptr<CatalogReadPermit> permit;
        std::function<void(SystemDockWindows::CatalogValidation)> reply;
    };
    // Keeps the mutation and its reply; the context and the permit passed along are dropped.
    struct Step {
        WindowMutation mutation;
        std::function<void(WindowStepResult)> reply;
    };

    // Copied out when the adapters ask, so a change made by a test counts from the next question
    // on.
    RuntimeEnvironment environment{windowsInProcess()};
    std::vector<std::function<void(std::optional<RawValue>, double)>> cgReads;
    std::vector<AXRead> axReads;
    std::vector<Validation> validations;
    std::vector<Step> steps;
    std::vector<std::function<void(WindowFocusResult)>> focusQueries;
    // A list and not a set: a token given back in two calls appears twice, which shows a double
    // release.
    std::vector<WindowActionToken> released;

    // The callbacks hold `this`, so moving or copying the object would leave them pointing at the
    // old one.
    CatalogAdapterIO io() {
        return CatalogAdapterIO{
            .environment = [this] { return environment; },
            .readCG = [this](auto done) { cgReads.push_back(std::move(done)); },
            .readAX =
                [this](const CatalogProcess &process, const CatalogQueryContext &context,
                       std::shared_ptr<CatalogReadPermit> permit, auto done) {
                    axReads.push_back({process, context, permit, done});
                },
            .releaseTokens =
                [this](const WindowTokenSet &tokens) {
                    released.insert(released.end(), tokens.begin(), tokens.end());
                }};
    }
    CatalogActionIO actionIO() {
        return CatalogActionIO{
            .validate =
                [this](const WindowSwitchContext &context, const CatalogQueryContext &query,
                       std::shared_ptr<CatalogReadPermit> permit, auto done) {
                    validations.push_back({context, query, permit, done});
                },
            .perform =
                [this](WindowMutation mutation, const WindowSwitchContext &,
                       std::shared_ptr<CatalogReadPermit>, auto done) {
                    // The position in `steps` is the order in which the adapters asked for the
                    // mutations.
                    steps.push_back({mutation, done});
                },
            .focused = [this](const WindowSwitchContext &, std::shared_ptr<CatalogReadPermit>,
                              auto done) { focusQueries.push_back(done); }};
    }
};

// Adapters whose catalogue state is a plain context the test changes.
struct AdapterRig {
    CatalogClock clock;
    ScriptedAdapterIO system;
    std::shared_ptr<CatalogProcessRegistry> registry = std::make_shared<CatalogProcessRegistry>();
    std::shared_ptr<CatalogSourceAdmission> admission = std::make_shared<CatalogSourceAdmission>();
    // Read through a callback, so a test can put in another stamp to make an earlier answer stale,
    // or empty it to leave no context at all.
    std::optional<CatalogQueryContext> current =
        CatalogQueryContext{.stamp = {.safetyGeneration = 4, .displayRevision = 2}};
    // Origin and size: "left" covers x from 0 to 1000 and "right" from 1000 to 2000, with a shared
    // edge and no gap.
    std::vector<CatalogDisplay> displays{{"left", {{0, 0}, {1000, 800}}},
                                         {"right", {{1000, 0}, {1000, 800}}}};
    std::shared_ptr<tiletest::FakeApp> app = atlas();
    // Needs `registry` and `app` to be built already, so it must stay declared after them.
    CatalogProcess process = registry->bind(app);
    // Declared last and so destroyed first, while the state that its callbacks read still exists.
    std::shared_ptr<WindowCatalogAdapters> adapters;

    explicit AdapterRig(bool ownTimer = false) {
        clock.advance(10);
        WindowCatalogAdapters::Parts parts{.registry = registry,
                                           .admission = admission,
                                           .currentContext = [this] { return current; },
                                           .now = [this] { return clock.now(); },
                                           .io = system.io(),
                                           .actionIO = system.actionIO(),
                                           .currentDisplays = [this] { return displays; }};
        // By default the timers run on the virtual clock and fire when the test advances it. With
        // ownTimer both parts are left as Parts creates them.
        if (!ownTimer) {
            parts.schedule = [this](double at, std::function<void()> work) {
                return clock.schedule(at, std::move(work));
            };
            parts.cancelScheduled = [this](const Uuid &id) { clock.cancel(id); };
        }
        adapters = WindowCatalogAdapters::make(std::move(parts));
    }
    // Static, because the initialiser of `app` calls it while the rig is still being built.
    static std::shared_ptr<tiletest::FakeApp> atlas() {
        auto made = std::make_shared<tiletest::FakeApp>();
        made->processID = 7;
        made->name = "Atlas";
        return made;
    }
    // Whether another owner could take the source now (and then gives it back): it begins a
    // holding, so the spacing counts from here.
    bool sourceFree(CatalogSourceKind kind) {
        // A new random owner can't be mistaken for whoever holds the source now, so a lease is
        // given only if the source is really free.
        const auto lease = admission->reserve(kind, Uuid::random(), clock.now());
        if (lease) {
            admission->callerEnded(*lease);
        }
        return lease.has_value();
    }
    // A new token per call, so two records with equal frames still count as different windows.
    // With x = 800 and width = 400 the frame runs from 800 to 1200 and lies half on each display.
    AXWindowRecord record(double x = 0, double width = 400) const {
        return AXWindowRecord{.token = WindowActionToken(Uuid::random()),
                              .process = process.instance,
                              .title = "Report",
                              .frame = {{x, 100}, {width, 300}},
                              .capturedAt = clock.now()};
    }
};

} // namespace moorlane::catalogtest
