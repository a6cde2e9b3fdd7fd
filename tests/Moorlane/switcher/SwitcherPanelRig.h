// The switcher panel's controller over a recording host, a scripted catalogue on virtual time and
// a backend that holds its answers, for the panel's tests.
#pragma once

#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::switchertest {

using namespace catalogtest;

// One identity shared by all files that include this header. It is the recorder's default
// frontmost process, so a test can compare the process that focus went back to with it.
inline const ProcessInstanceID finder{Uuid::random()};

// The identifier doubles as the display's name, so a test can tell displays apart by "A" or "B".
inline WindowPanelDisplay display(const char *uuid, Rect visible, bool isMain = false) {
    return {.uuid = uuid, .name = uuid, .visibleFrame = visible, .isMain = isMain};
}

// Records every call by name; each answer can be changed and each call can run a test's action.
struct RecordingHost {
    std::vector<std::string> calls;
    bool canOpen = true;
    // Answers of canOpen from the second call on, when set.
    std::vector<bool> laterCanOpen;
    Availability availability = Availability::available();
    std::optional<ProcessInstanceID> frontmost = finder;
    bool mayReturnFocus = true;
    // The displays lie side by side: A covers x from 0 to 1440, and the much lower B begins where
    // A ends. The default pointer at (100, 100) is on A, so reaching B takes a deliberate move.
    std::vector<WindowPanelDisplay> displays{display("A", {{0, 0}, {1440, 875}}, true),
                                             display("B", {{1440, 0}, {1000, 400}})};
    Point pointer{100, 100};
    std::map<Uuid, std::string> dockDisplays;
    // Identifiers handed out by `pushHolder` and those given back to `popHolder`, each in call
    // order. Comparing the two lists shows whether a holder was left behind or returned twice.
    std::vector<Uuid> holders;
    std::vector<Uuid> popped;
    std::vector<ProcessInstanceID> focusReturned;
    std::vector<std::string> announced;
    std::optional<Uuid> observedOpening;
    // Run inside the named call, after it was recorded.
    std::map<std::string, std::function<void()>> during;

    void note(const std::string &name) {
        calls.push_back(name);
        if (const auto found = during.find(name); found != during.end() && found->second) {
            // The action is taken out of the map before it runs. It therefore runs once, may cause
            // the same call again without recursing into itself, and may set a new action under
            // its own name.
            const auto action = std::exchange(found->second, nullptr);
            action();
        }
    }

    // The functions hold a pointer to this recorder, so it must outlive whoever uses the host and
    // must not be moved meanwhile. Questions about displays, pointer, dock display and icon leave
    // no entry in `calls`.
    WindowPanelHost host() {
        return {
            .canOpen =
                [this] {
                    // Counted before this call is recorded, so the first call sees 0 and answers
                    // `canOpen`. With `laterCanOpen` {true, false} the second call gives true, the
                    // third false, and the fourth falls back to `canOpen`. Clearing `calls` starts
                    // the count again.
                    const int earlier = static_cast<int>(
                        std::count(calls.begin(), calls.end(), std::string("canOpen")));
                    // Recorded before the answer is read, so an action set for "canOpen" can still
                    // change what this very call returns.
                    note("canOpen");
                    if (earlier > 0 && earlier - 1 < static_cast<int>(laterCanOpen.size())) {
                        // An element of std::vector<bool> is a proxy object; without the
                        // conversion the lambda's two returns would have different types and not
                        // compile.
                        return bool(laterCanOpen[static_cast<std::size_t>(earlier - 1)]);
                    }
                    return canOpen;
                },
            .windowListAvailability =
                [this] {
                    note("availability");
                    return availability;
                },
            .openPermissionSettings = [this] { note("openPermissionSettings"); },
            .prepare = [this] { note("prepare"); },
            .dismissTransient = [this] { note("dismissTransient"); },
            .pushHolder =
                [this] {
                    holders.push_back(Uuid::random());
                    // Copied before `note`, because the action run there may push another holder,
                    // and `holders.back()` would then name the wrong one.
                    const Uuid id = holders.back();
                    note("pushHolder");
                    return id;
                },
            .popHolder =
                [this](const Uuid &id) {
                    // The identifier is stored before the call is recorded, so an action run for
                    // "popHolder" already finds it in the list.
                    popped.push_back(id);
                    note("popHolder");
                },
            .frontmost =
                [this] {
                    note("frontmost");
                    return frontmost;
                },
            .mayReturnFocus =
                [this](const ProcessInstanceID &) {
                    note("mayReturnFocus");
                    return mayReturnFocus;
                },
            .returnFocus =
                [this](const ProcessInstanceID &process) {
                    focusReturned.push_back(process);
                    note("returnFocus");
                },
            .displays = [this] { return displays; },
            .pointer = [this] { return pointer; },
            .dockDisplay = [this](const std::optional<Uuid> &dock) -> std::optional<std::string> {
                // No dock and an unknown dock take the same path: both give the end of the map and
                // so no display.
                if (const auto found = dock ? dockDisplays.find(*dock) : dockDisplays.end();
                    found != dockDisplays.end()) {
                    return found->second;
                }
                return std::nullopt;
            },
            .icon = [](const ProcessInstanceID &) { return nullptr; },
            .show = [this](platform::Window &) { note("show"); },
            .hide = [this](platform::Window &) { note("hide"); },
            .announce =
                [this](const std::string &text) {
                    announced.push_back(text);
                    note("announce");
                },
            .beginObserving =
                [this](platform::Window &, const Uuid &opening) {
                    observedOpening = opening;
                    note("beginObserving");
                },
            .endObserving = [this] { note("endObserving"); },
            .clearFocus = [this] { note("clearFocus"); },
        };
    }
    int count(const std::string &name) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

// Holds the backend's answers so that a switch stays in flight as long as a test likes.
struct HeldBackend {
    // Nothing here answers by itself. Each question's callback is kept in the order asked, and the
    // test calls it when it wants the switch to go on, or leaves it to keep the switch waiting.
    std::vector<std::function<void(WindowValidation)>> validations;
    std::vector<std::function<void(WindowStepResult)>> steps;
    std::vector<std::function<void(WindowFocusResult)>> focusReads;
    // Counts finished requests, without telling them apart.
    int ended = 0;

    WindowActionBackend backend() {
        return {
            .validate =
                [this](const WindowSwitchContext &, std::function<void(WindowValidation)> done) {
                    validations.push_back(std::move(done));
                },
            .perform =
                [this](WindowMutation, const WindowSwitchContext &,
                       std::function<void(WindowStepResult)> done) {
                    steps.push_back(std::move(done));
                },
            .focused =
                [this](const WindowSwitchContext &, std::function<void(WindowFocusResult)> done) {
                    focusReads.push_back(std::move(done));
                },
            .endRequest = [this](const WindowSwitchContext &) { ++ended; }};
    }
};

// The controller is declared last and so destroyed first, while the clock, the recorder and the
// held backend that its functions point to still exist.
struct SwitcherPanel : ::testing::Test {
    SimulatedApplication app;
    CatalogRig rig;
    RecordingHost recorder;
    HeldBackend held;
    std::vector<CatalogProcess> apps{makeProcess("Atlas", 10), makeProcess("Brook", 11)};
    std::unique_ptr<WindowSwitcherPanelController> controller;

    // The processes are in the catalogue before the controller is made. Time and timers both come
    // from the rig's virtual clock, so the controller's delays run with that clock and not in real
    // time.
    void SetUp() override {
        rig.catalog->setProcesses(apps);
        controller = std::make_unique<WindowSwitcherPanelController>(
            *rig.catalog, recorder.host(), held.backend(), [this] { return rig.clock.now(); },
            [this](double at, std::function<void()> job) {
                return rig.clock.schedule(at, std::move(job));
            },
            [this](const Uuid &id) { rig.clock.cancel(id); });
    }

    // Answers the round's first application with windows of the titles given.
    void answerWindows(const std::vector<std::string> &titles) {
        // Picks the newest question asked of the accessibility source. At least one must have been
        // asked, since with none the subtraction wraps round to a huge index.
        const std::size_t call = rig.sources.axCalls.size() - 1;
        // The reply is made with as many windows as there are titles, so the loop below finds a
        // record for each one.
        AXQueryResult reply = rig.sources.windowsFor(call, static_cast<int>(titles.size()));
        for (std::size_t index = 0; index < titles.size(); ++index) {
            reply.records[index].title = titles[index];
        }
        rig.sources.replyAX(call, reply);
        // Reloaded after the reply is in, so that the rows take up the new titles before the test
        // looks at them.
        controller->reload();
    }

    // A switch of the opening to the first row, answered up to its first submitted step when
    // `submitted`, otherwise left validating.
    std::shared_ptr<WindowSwitchExecutor> switchInFlight(bool submitted,
                                                         ProcessInstanceID process) {
        // Built on the same held backend and clock as the controller, so both put their callbacks
        // in the same lists. The check passed in always agrees, so it never stops a switch.
        auto executor = WindowSwitchExecutor::make(
            held.backend(), [](const WindowSwitchContext &) { return true; },
            [this] { return rig.clock.now(); },
            [this](double at, std::function<void()> job) {
                return rig.clock.schedule(at, std::move(job));
            },
            [this](const Uuid &id) { rig.clock.cancel(id); });
        const WindowSwitchContext context{.requestID = Uuid::random(),
                                          .panelID = Uuid::random(),
                                          .selectionID = Uuid::random(),
                                          .token = WindowActionToken(Uuid::random()),
                                          .process = process};
        // Starting puts the validation question into `held.validations`; `back()` below relies on
        // it being the newest.
        EXPECT_TRUE(executor->start(context));
        if (submitted) {
            // Approving the window is enough to bring the switch to its first step. That step's
            // own answer is still owed, so the executor stays busy, as checked below.
            held.validations.back()(ValidatedWindow{});
            EXPECT_TRUE(executor->didSubmitMutation());
        }
        EXPECT_TRUE(executor->state().isBusy());
        // The switch is handed to the controller directly, without going through a chosen row.
        // Token and process are those the executor was started with, so both sides speak of the
        // same switch.
        controller->trackSwitch(executor, context.token, process);
        return executor;
    }

    // The titles of the rows shown, sorted: the snapshot keeps the catalogue's order.
    std::vector<std::string> titles() const {
        // The titles are copied, so sorting them leaves the controller's rows in their own order.
        // Expected titles in a test have to be given sorted as well.
        std::vector<std::string> shown;
        for (const PanelWindowRow &row : controller->rows()) {
            shown.push_back(row.window.title);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }
};

} // namespace moorlane::switchertest
