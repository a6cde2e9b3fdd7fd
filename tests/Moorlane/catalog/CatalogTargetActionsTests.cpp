// A switch target's resolution, validation, steps and focus checks, in process on the simulated
// desktop and through a helper double.
#include "Moorlane/catalog/CatalogTargetActions.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace SystemDockWindows;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using Kind = WindowValidationFailure::Kind;

// Fixture for a two-window application, pid 42, on the simulated desktop. Members are built in
// declaration order, so sim exists before the environment and services are saved. The tests run in
// process unless they call throughHelper. The helper methods start a catalogue call, advance
// simulated time and hand back the answer, so a test reads as plain sequential steps.
struct SwitchTarget : ::testing::Test {
    SimulatedApplication sim;
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    Services savedServices = services();
    std::shared_ptr<platform::RunningApplication> app;
    CatalogProcess process{ProcessInstanceID(Uuid::random()), 42, "Atlas", false};
    // contextFor copies this selection and uses the same generation, 9. catalogActionBinding
    // refuses a context that differs in either, so the two places must stay in step.
    CatalogQueryContext query{.stamp = {.safetyGeneration = 9}, .selectionID = Uuid::random()};
    std::uint32_t report = 0;
    std::uint32_t notes = 0;
    // What the helper double was asked, and the answers it gives in turn. The index into replies
    // depends on how many requests are recorded, so clearing requests also restarts the replies
    // from the first.
    std::vector<HelperRequest> requests;
    std::vector<HelperReply> replies;

    void SetUp() override {
        // The bindings outlive a single fixture, so tokens left by an earlier test would still
        // resolve here without this.
        catalogBindings().clear();
        sim.desktop->launch(platform::sim::ownApplication());
        app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        notes = sim.desktop->openWindow({.pid = 42,
                                         .bounds = {{50, 50}, {200, 100}},
                                         .title = std::string("Notes"),
                                         .minimized = true});
        // Opened after Notes and focused, so Notes starts behind it. The record order in the
        // validation test and the raise check in StepsInProcess both depend on this order.
        report = sim.desktop->openWindow({.pid = 42,
                                          .bounds = {{0, 0}, {300, 200}},
                                          .title = std::string("Report"),
                                          .focused = true});
        sim.desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        services().perform = [this](const HelperRequest &request,
                                    std::function<void(HelperReply)> reply) {
            requests.push_back(request);
            // The last reply repeats once the list is used up: with one reply, the third request
            // takes index min(3, 1) - 1 = 0. With no replies the index wraps to a huge value and
            // at() throws, so a test must fill replies before anything reaches the helper.
            reply(replies.at(std::min(requests.size(), replies.size()) - 1));
        };
    }
    void TearDown() override {
        // Work still queued may refer to the application or the bindings, so it runs before they
        // are cleared and the environment is put back.
        sim.time.runUntilIdle();
        catalogBindings().clear();
        AppEnvironment::setCurrent(savedEnvironment);
        // Drops the double installed in SetUp, whose lambda holds this fixture's address and must
        // not be called after the fixture is gone.
        services() = savedServices;
    }
    // From here catalogue reads use the helper too, contextFor included, so replies has to hold a
    // window list before the next context is requested.
    void throughHelper() { AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper())); }
    // A catalogue read's token for the window with that title, and its switch context.
    WindowSwitchContext contextFor(const std::string &title) {
        std::optional<AXQueryResult> got;
        catalogWindows(app, process, query, std::make_shared<CatalogReadPermit>(),
                       [&got](AXQueryResult result) { got = std::move(result); });
        sim.time.advance(2);
        EXPECT_TRUE(got);
        for (const AXWindowRecord &record : got->records) {
            if (record.title == title) {
                // Built from the same selection, instance and generation as the read, so the
                // context resolves until a test alters a field or gives the token back.
                return WindowSwitchContext{.selectionID = *query.selectionID,
                                           .token = record.token,
                                           .process = process.instance,
                                           .safetyGeneration = 9};
            }
        }
        // A value must be returned, which rules out a fatal assertion here. The failure is
        // recorded and the test goes on with a random token that no binding knows.
        ADD_FAILURE() << "no window " << title;
        return WindowSwitchContext{.token = WindowActionToken(Uuid::random()),
                                   .process = process.instance};
    }
    // Runs one asynchronous call to its answer. The start callable receives the completion to pass
    // on, and the result stays empty if nothing arrives within two simulated seconds. The wrappers
    // below dereference it, so their calls must answer in that time.
    template <class T, class Start> std::optional<T> run(Start start, bool &atOnce) {
        std::optional<T> got;
        start([&got](T answer) { got = std::move(answer); });
        // Taken before time moves, so true means the answer came inside the call itself, with no
        // wait for queued work.
        atOnce = got.has_value();
        sim.time.advance(2);
        return got;
    }
    CatalogValidation
    validate(const WindowSwitchContext &context, bool &atOnce,
             std::shared_ptr<CatalogReadPermit> permit = std::make_shared<CatalogReadPermit>()) {
        return *run<CatalogValidation>(
            [&](auto done) { catalogValidate(context, query, permit, done); }, atOnce);
    }
    WindowStepResult perform(WindowMutation mutation, const WindowSwitchContext &context,
                             bool &atOnce) {
        // Each step gets its own permit, so a permit ended by an earlier step or a released token
        // cannot decide the result of this one.
        return *run<WindowStepResult>(
            [&](auto done) {
                catalogPerform(mutation, context, std::make_shared<CatalogReadPermit>(), done);
            },
            atOnce);
    }
    WindowFocusResult focused(const WindowSwitchContext &context, bool &atOnce) {
        return *run<WindowFocusResult>(
            [&](auto done) {
                catalogFocused(context, std::make_shared<CatalogReadPermit>(), done);
            },
            atOnce);
    }
    // Looks up by number because raising a window changes its position in the list. It throws once
    // the window has been removed, so use it before a test erases that window.
    const platform::sim::SimulatedWindow &window(std::uint32_t number) const {
        for (const auto &candidate : sim.desktop->world()->windows) {
            if (candidate.number == number) {
                return candidate;
            }
        }
        throw std::logic_error("no such window");
    }
};

TEST_F(SwitchTarget, ResolutionRefusesInItsOrderAndBindsThePermit) {
    const WindowSwitchContext context = contextFor("Report");
    const auto failureOf = [&](const WindowSwitchContext &asked,
                               std::shared_ptr<CatalogReadPermit> permit) {
        // An empty result means the context resolved. Success also ties the permit passed in to
        // the token, which is why the cases below each take a new permit.
        const auto resolved = catalogActionBinding(asked, permit);
        return std::holds_alternative<WindowValidationFailure>(resolved)
                   ? std::optional<Kind>(std::get<WindowValidationFailure>(resolved).kind)
                   : std::nullopt;
    };
    auto withdrawn = std::make_shared<CatalogReadPermit>();
    withdrawn->revoke();
    // Each altered context differs from the good one in one field, so a refusal can be traced to
    // that field.
    WindowSwitchContext otherProcess = context;
    otherProcess.process = ProcessInstanceID(Uuid::random());
    WindowSwitchContext otherGeneration = context;
    // The binding was made under generation 9, so 10 stands for a target from another generation.
    otherGeneration.safetyGeneration = 10;
    WindowSwitchContext otherSelection = context;
    otherSelection.selectionID = Uuid::random();
    WindowSwitchContext unknownToken = context;
    unknownToken.token = WindowActionToken(Uuid::random());
    const auto fresh = [] { return std::make_shared<CatalogReadPermit>(); };
    EXPECT_EQ(failureOf(context, withdrawn), Kind::safetyEnded);
    EXPECT_EQ(failureOf(unknownToken, fresh()), Kind::windowGone);
    EXPECT_EQ(failureOf(otherProcess, fresh()), Kind::processEnded);
    EXPECT_EQ(failureOf(otherGeneration, fresh()), Kind::safetyEnded);
    EXPECT_EQ(failureOf(otherSelection, fresh()), Kind::safetyEnded);
    // A binding made without a selection cannot be acted on.
    catalogBindings().at(context.token).selectionID.reset();
    EXPECT_EQ(failureOf(context, fresh()), Kind::safetyEnded);
    // Put back so that the successful resolution below starts from an intact binding.
    catalogBindings().at(context.token).selectionID = context.selectionID;

    // Resolved: the permit now ends with the token.
    const auto permit = fresh();
    EXPECT_EQ(failureOf(context, permit), std::nullopt);
    releaseCatalogTokens({context.token});
    // Giving the token back revoked a permit that the test itself never touched, which is how work
    // already started learns that it must stop.
    EXPECT_FALSE(permit->isAllowed());
    // A new permit is needed here: the old one is now revoked, and a revoked permit is answered
    // with safetyEnded, as in the first case, hiding the missing token.
    EXPECT_EQ(failureOf(context, fresh()), Kind::windowGone);

    // The capability gone, and the application quit.
    const WindowSwitchContext later = contextFor("Report");
    // Default facts grant no window access. The token and its application are still good, so the
    // refusal comes from the capability alone.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    EXPECT_EQ(failureOf(later, fresh()), Kind::permissionMissing);
    // Access is restored first, otherwise permissionMissing could hide the effect of the quit.
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
    sim.desktop->quit(42);
    sim.time.runUntilIdle();
    // The answer is processEnded and not windowGone, the answer for an unknown token: quitting
    // does not make this context look like one with an unknown token.
    EXPECT_EQ(failureOf(later, fresh()), Kind::processEnded);
}

TEST_F(SwitchTarget, AValidationReadsTheApplicationAgainAndFindsTheTarget) {
    const WindowSwitchContext context = contextFor("Notes");
    bool atOnce = true;
    // Holds the read open for 0.1 seconds, well within the 2 seconds advanced below, so that the
    // application can be hidden before the answer is made.
    sim.desktop->script().add({.seam = "ax", .name = "AXTitle", .nthCall = 1, .latency = 0.1});
    std::optional<CatalogValidation> answer;
    catalogValidate(context, query, std::make_shared<CatalogReadPermit>(),
                    [&answer](CatalogValidation got) { answer = std::move(got); });
    EXPECT_FALSE(answer);
    // Hidden while the read runs: the answer tells the application as it is then.
    app->hide();
    sim.time.advance(2);
    ASSERT_TRUE(answer);
    const auto &validated = std::get<CatalogValidatedRead>(*answer);
    // The process value passed to the original read said not hidden, so this state must have been
    // taken from the application later.
    EXPECT_TRUE(validated.window.isHidden);
    EXPECT_TRUE(validated.window.isMinimized);
    EXPECT_EQ(validated.target.token, context.token);
    ASSERT_EQ(validated.records.size(), 2u);
    for (const AXWindowRecord &record : validated.records) {
        // Validation records carry no titles, although the first read found Notes by its title.
        // Callers have to recognise the target by its token.
        EXPECT_TRUE(record.title.empty());
    }
    // Reading again yields the token handed out before, not a new one, so contexts already held
    // stay usable. Notes comes second because Report is in front of it.
    EXPECT_EQ(validated.records[1].token, context.token);
    EXPECT_FALSE(validated.records[0].token == context.token);

    // Gone from a complete read; not confirmed by an incomplete one.
    sim.desktop->change([this](DesktopWorld &world) {
        std::erase_if(world.windows, [this](const auto &w) { return w.number == notes; });
    });
    // The read completes and lists Report alone, which is enough to say that Notes is gone.
    EXPECT_EQ(std::get<WindowValidationFailure>(validate(context, atOnce)),
              WindowValidationFailure::of(Kind::windowGone));
    EXPECT_FALSE(atOnce);
    // Notes is still absent, but a one-second AXWindows call leaves the read incomplete. Absence
    // from such a read proves nothing, so the answer must be notConfirmed instead of windowGone.
    sim.desktop->script().add({.seam = "ax", .name = "AXWindows", .nthCall = 1, .latency = 1});
    EXPECT_EQ(std::get<WindowValidationFailure>(validate(context, atOnce)),
              WindowValidationFailure::notConfirmed(CatalogIssue::cannotComplete));
    // A token given back: at once, without a system call.
    releaseCatalogTokens({context.token});
    // Counted after the release and before the validation, so an equal count afterwards shows that
    // the validation made no Accessibility call.
    const std::size_t calls = sim.desktop->log().calls("ax").size();
    EXPECT_EQ(std::get<WindowValidationFailure>(validate(context, atOnce)),
              WindowValidationFailure::of(Kind::windowGone));
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(sim.desktop->log().calls("ax").size(), calls);
}

TEST_F(SwitchTarget, ATokenGivenBackWhileItsValidationRunsEndsIt) {
    const WindowSwitchContext context = contextFor("Report");
    sim.desktop->script().add({.seam = "ax", .name = "AXTitle", .nthCall = 1, .latency = 0.2});
    std::optional<CatalogValidation> answer;
    catalogValidate(context, query, std::make_shared<CatalogReadPermit>(),
                    [&answer](CatalogValidation got) { answer = std::move(got); });
    sim.time.advance(0.1);
    // Lands at 0.1 seconds, halfway through the AXTitle call of 0.2 seconds, so the token goes
    // while a system call is in flight.
    releaseCatalogTokens({context.token});
    const std::size_t calls = sim.desktop->log().calls("ax").size();
    sim.time.advance(2);
    ASSERT_TRUE(answer);
    // The token was known when the validation began, so losing it midway gives safetyEnded. A
    // validation started after the release gives windowGone instead.
    EXPECT_EQ(std::get<WindowValidationFailure>(*answer),
              WindowValidationFailure::of(Kind::safetyEnded));
    // The read stopped at its next check: only the call in flight finished.
    EXPECT_LE(sim.desktop->log().calls("ax").size(), calls + 1);
}

TEST_F(SwitchTarget, StepsInProcess) {
    const WindowSwitchContext notesContext = contextFor("Notes");
    bool atOnce = false;
    app->hide();
    EXPECT_EQ(perform(WindowMutation::unhide, notesContext, atOnce), WindowStepResult::accepted());
    // Unhiding acts on the application object and answers inside the call. Restoring below has to
    // wait for an Accessibility call, so its answer comes later.
    EXPECT_TRUE(atOnce);
    EXPECT_FALSE(app->isHidden());
    EXPECT_EQ(perform(WindowMutation::restore, notesContext, atOnce), WindowStepResult::accepted());
    EXPECT_FALSE(atOnce);
    EXPECT_FALSE(window(notes).minimized);
    EXPECT_EQ(perform(WindowMutation::setMain, notesContext, atOnce), WindowStepResult::accepted());
    EXPECT_TRUE(window(notes).main);
    EXPECT_EQ(perform(WindowMutation::raise, notesContext, atOnce), WindowStepResult::accepted());
    // The front of the list is the frontmost window. Report held that place after SetUp, so this
    // shows that the raise really moved Notes.
    EXPECT_EQ(sim.desktop->world()->windows.front().number, notes);
    EXPECT_EQ(perform(WindowMutation::activate, notesContext, atOnce),
              WindowStepResult::accepted());
    EXPECT_TRUE(atOnce);
    EXPECT_TRUE(app->isActive());

    sim.desktop->script().add({.seam = "ax", .name = "AXRaise", .nthCall = 1, .latency = 1});
    // A call that takes too long may still have raised the window, so the step reports unknown;
    // rejected would claim that nothing happened.
    EXPECT_EQ(perform(WindowMutation::raise, notesContext, atOnce), WindowStepResult::unknown());
    sim.desktop->change([this](DesktopWorld &world) {
        std::erase_if(world.windows, [this](const auto &w) { return w.number == notes; });
    });
    EXPECT_EQ(perform(WindowMutation::raise, notesContext, atOnce),
              WindowStepResult::rejected(CatalogIssue::invalidElement));
    // The window is already gone, yet the next result is generationEnded and not invalidElement:
    // the token is checked before any attempt to reach the window.
    releaseCatalogTokens({notesContext.token});
    EXPECT_EQ(perform(WindowMutation::raise, notesContext, atOnce),
              WindowStepResult::rejected(CatalogIssue::generationEnded));
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(catalogStepResult(platform::AXError::apiDisabled),
              WindowStepResult::rejected(CatalogIssue::systemRefused));
}

TEST_F(SwitchTarget, FocusChecksInProcess) {
    const WindowSwitchContext reportContext = contextFor("Report");
    const WindowSwitchContext notesContext = contextFor("Notes");
    bool atOnce = false;
    // Report is the focused window of its application, but the application is not active, and both
    // are required for a match.
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::differentOrInactive);
    EXPECT_TRUE(atOnce) << "an inactive application is not read";
    sim.desktop->activate(42);
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::sameWindowAndActive);
    EXPECT_FALSE(atOnce);
    // The application is active now, so the mismatch comes from the focused window, which is still
    // Report.
    EXPECT_EQ(focused(notesContext, atOnce), WindowFocusResult::differentOrInactive);
    releaseCatalogTokens({reportContext.token});
    // Report is still focused and active. Without its token the check cannot tell, so it answers
    // unavailable and makes no claim about focus.
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::unavailable);
}

TEST_F(SwitchTarget, ThroughTheHelper) {
    throughHelper();
    // One reply serves every read that follows, since the last one repeats: both contextFor calls
    // and the validation see the same list.
    replies = {HelperReply::windows(
        {{.id = 7, .title = "Report", .frame = {{0, 0}, {300, 200}}, .main = true},
         {.id = 8, .title = "Notes", .frame = {{50, 50}, {200, 100}}, .minimized = true}})};
    const WindowSwitchContext notesContext = contextFor("Notes");
    const WindowSwitchContext reportContext = contextFor("Report");
    bool atOnce = false;

    const auto validated = std::get<CatalogValidatedRead>(validate(notesContext, atOnce));
    EXPECT_TRUE(validated.window.isMinimized);
    // The helper's window was recognised across two separate replies, so its token survives a new
    // read here as it does in process.
    EXPECT_EQ(validated.target.token, notesContext.token);

    requests.clear();
    EXPECT_EQ(perform(WindowMutation::setMain, notesContext, atOnce), WindowStepResult::accepted());
    EXPECT_TRUE(requests.empty()) << "nothing is sent for setMain";
    // Each reply the helper can give to a step, with the result expected. After noReply the action
    // may have run, hence unknown. The last row is a window list, the wrong kind of answer to an
    // action, and counts as unavailable.
    const struct {
        HelperReply reply;
        WindowStepResult step;
    } rows[] = {
        {HelperReply::done(), WindowStepResult::accepted()},
        {HelperReply::failed(HelperFailure::targetRefused),
         WindowStepResult::rejected(CatalogIssue::invalidElement)},
        {HelperReply::failed(HelperFailure::systemRefused),
         WindowStepResult::rejected(CatalogIssue::systemRefused)},
        {HelperReply::failed(HelperFailure::noReply), WindowStepResult::unknown()},
        {HelperReply::failed(HelperFailure::unsupported),
         WindowStepResult::rejected(CatalogIssue::unavailable)},
        {HelperReply::windows({}), WindowStepResult::rejected(CatalogIssue::unavailable)},
    };
    for (const auto &row : rows) {
        // Also returns the double to its first reply, and lets the count below prove that one step
        // sends exactly one request.
        requests.clear();
        replies = {row.reply};
        EXPECT_EQ(perform(WindowMutation::restore, notesContext, atOnce), row.step);
        ASSERT_EQ(requests.size(), 1u);
        // The number 8 is the id the helper gave for Notes, so the binding kept it from the read,
        // and restore is sent as unminimize.
        EXPECT_EQ(requests[0], HelperRequest::windowAction(42, 8, HelperWindowAction::unminimize));
    }

    // Focus: the first main window of the active application.
    replies = {HelperReply::windows({{.id = 7, .main = true}, {.id = 8}})};
    // The reply already names 7 as main, so the inactive application alone makes this a mismatch.
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::differentOrInactive);
    sim.desktop->activate(42);
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::sameWindowAndActive);
    // Window 8 is in the reply but is not main, so Notes does not match even though its
    // application is active.
    EXPECT_EQ(focused(notesContext, atOnce), WindowFocusResult::differentOrInactive);
    replies = {HelperReply::failed(HelperFailure::noReply)};
    EXPECT_EQ(focused(reportContext, atOnce), WindowFocusResult::unavailable);
    // The same missing reply gives focus a plain unavailable, while validation keeps the cause. It
    // is responseMissing here, where the slow in-process read gave cannotComplete.
    EXPECT_EQ(std::get<WindowValidationFailure>(validate(reportContext, atOnce)),
              WindowValidationFailure::notConfirmed(CatalogIssue::responseMissing));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
