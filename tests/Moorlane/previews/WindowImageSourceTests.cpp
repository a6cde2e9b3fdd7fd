// The window picture sources: the in-process source over the simulated desktop's window pictures
// (permission, the user's refusal kept in the real defaults file, failures, slow and lost
// answers), and the helper source over a recording helper (its filter, the sizes it asks for and
// the pictures it decodes).
#include "Moorlane/previews/WindowImageSource.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "core/coexistence/HelperOperationPerforming.h"
#include "foundation/ImageCodec.h"
#include "platform/graphics/Image.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;
using platform::sim::SimulatedWindow;
using Key = MachineState::Key;
using Windows = std::optional<std::vector<ImageSourceWindow>>;
using Picture = std::shared_ptr<const platform::Image>;

// Checks what the two window picture sources ask for, what they hand back and when they stop
// asking. The in-process tests run against a simulated desktop on virtual time, whose scripts make
// single calls fail, lag or stay silent, and its call log shows whether a request went out at all.
// The helper tests park each reply in a recording helper until the test releases it. Both groups
// share one fixture, which puts a real defaults file under the process-wide machine state and puts
// the global environment back afterwards. In the in-process tests a listing has to come before a
// capture, because only windows from the last listing may be captured.
constexpr std::int32_t atlasPID = 42;

// The machine state and the runtime environment are global to the process, so the constructor sets
// both up for a test and the destructor undoes both.
struct ImageSourceFixture : ::testing::Test {
    SimulatedApplication sim{world()};

    ImageSourceFixture() {
        // The per-machine flag goes to a real defaults file under the test's home.
        sim.record->defaults = std::make_unique<platform::LinuxUserDefaults>(
            *sim.record->files, *sim.record->clock, *sim.record->queues,
            sim.temp.path() / "home/.config/Moorlane");
        // Forgetting comes before persisting is turned on, so that a flag remembered from an
        // earlier test does not stand in for what the new defaults file holds.
        MachineState::forgetMemory();
        MachineState::setPersists(true);
        RuntimeFacts facts;
        facts.screenRecordingGranted = true;
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }
    // Runs before the members are destroyed, so the simulated files still exist while persisting
    // is turned off. The memory is forgotten last, which leaves the next test with nothing of this
    // one.
    ~ImageSourceFixture() override {
        AppEnvironment::setCurrent(saved);
        MachineState::setPersists(false);
        MachineState::forgetMemory();
    }

    // Member initialisers run before the constructor's body, so this holds the environment as it
    // was before the body replaced it.
    const RuntimeEnvironment saved = AppEnvironment::current();

    // Static, because it is called to initialise the first member, before the fixture is complete.
    // Windows 11 and 14 should be listed for the atlas process, and each other window breaks one
    // rule of the listing.
    static DesktopWorld world() {
        DesktopWorld made = DesktopWorld::standard();
        made.screenCaptureGranted = true;
        const auto add = [&](SimulatedWindow window) { made.windows.push_back(window); };
        add({.number = 11, .pid = atlasPID, .bounds = {{0, 0}, {400, 300}}, .title = "Report"});
        add({.number = 12, .pid = atlasPID, .bounds = {{0, 0}, {120, 90}}, .title = "Small"});
        add({.number = 13, .pid = atlasPID, .bounds = {{0, 0}, {400, 300}}, .onScreen = false});
        // Its title ends in a zero-width space, which the listing is expected to remove, and only
        // its minimised flag tells that it is not on screen.
        add({.number = 14,
             .pid = atlasPID,
             .bounds = {{0, 0}, {400, 300}},
             .title = "Notes\u200b",
             .minimized = true});
        add({.number = 15,
             .pid = atlasPID,
             .layer = 8,
             .bounds = {{0, 0}, {400, 300}},
             .title = "Palette"});
        add({.number = 21, .pid = 43, .bounds = {{0, 0}, {400, 300}}, .title = "Other"});
        return made;
    }

    // For listings that answer once the queues run dry. The callback refers to locals of this
    // call, so a listing that answers later needs variables in the test itself.
    Windows list(WindowImageSource &source, std::int32_t pid = atlasPID) {
        Windows answer;
        // Kept apart from the answer, because an empty optional is a valid answer and must not
        // look like no answer.
        bool answered = false;
        source.windows(pid, [&](Windows windows) {
            EXPECT_FALSE(answered) << "answered twice";
            answered = true;
            answer = std::move(windows);
        });
        EXPECT_FALSE(answered) << "answered inside the call";
        sim.time.runUntilIdle();
        EXPECT_TRUE(answered);
        return answer;
    }
    // Expects exactly one answer, also when the source refuses without a request; a null picture
    // stands for every kind of refusal or failure.
    Picture capture(WindowImageSource &source, std::uint32_t window, Size size = {200, 200}) {
        Picture picture;
        int answers = 0;
        source.image({window}, size, [&](Picture made) {
            ++answers;
            picture = std::move(made);
        });
        sim.time.runUntilIdle();
        EXPECT_EQ(answers, 1);
        return picture;
    }
    // Counts from the start of the test and never resets, so later expectations give running
    // totals rather than differences.
    std::size_t calls(const char *name) const {
        std::size_t count = 0;
        for (const auto &call : sim.desktop->log().calls("windowPictures")) {
            count += call.name == name ? 1 : 0;
        }
        return count;
    }
    // The next call of `name` answers so.
    void script(const char *name, const char *result, double latency = 0) {
        // The count of calls starts when the rule is added, so 1 means the next call even after
        // earlier ones. A null result leaves the ordinary answer in place, and then only the
        // latency has an effect.
        sim.desktop->script().add(
            {.seam = "windowPictures",
             .name = name,
             .nthCall = 1,
             .latency = latency,
             .result = result != nullptr ? std::optional<std::string>(result) : std::nullopt});
    }
    // An absent list and an empty one both come out empty here, so a test that cares about the
    // difference checks the optional first.
    static std::vector<std::uint32_t> numbers(const Windows &windows) {
        std::vector<std::uint32_t> made;
        for (const auto &window : windows.value_or(std::vector<ImageSourceWindow>{})) {
            made.push_back(window.token.windowID);
        }
        return made;
    }
    // Reads the stored flag and not the source's own state, so a test can tell whether the two
    // agree.
    static bool declinedFlag() { return MachineState::boolean(Key::screenCaptureDeclined); }
};

using InProcessSource = ImageSourceFixture;

// One listing feeds all the captures of this test; the call log then shows that just the first of
// them became a request.
TEST_F(InProcessSource, ListsTheApplicationsWindowsAndCapturesOnlyListedOnes) {
    const auto source = std::make_shared<ScreenCaptureKitSource>();
    const Windows windows = list(*source);
    ASSERT_TRUE(windows);
    // Too small, off screen without a title, another layer and another application: left out.
    EXPECT_EQ(numbers(windows), (std::vector<std::uint32_t>{11, 14}));
    EXPECT_EQ(windows->at(0).title, "Report");
    EXPECT_TRUE(windows->at(0).isOnScreen);
    EXPECT_EQ(windows->at(1).title, "Notes") << "shown in display form";
    EXPECT_FALSE(windows->at(1).isOnScreen) << "minimised windows are listed as off screen";
    EXPECT_EQ(windows->at(1).frame, (Rect{{0, 0}, {400, 300}}));

    // The picture keeps the window's proportions inside the size asked for: 400 x 300 into 200 x
    // 200 scales by 0.5, which gives 200 x 150.
    const Picture picture = capture(*source, 11, {200, 200});
    ASSERT_TRUE(picture && picture->bitmap());
    EXPECT_EQ(picture->bitmap()->width, 200);
    EXPECT_EQ(picture->bitmap()->height, 150);

    // Not in the last listing, or a size not worth asking for: nothing, without a request.
    EXPECT_FALSE(capture(*source, 12));
    // Window 21 exists and is large enough, but it belongs to process 43 and so was not in the
    // listing of process 42.
    EXPECT_FALSE(capture(*source, 21));
    // One side of zero is enough for a refusal here, while the helper source accepts the same size
    // and goes by the larger side.
    EXPECT_FALSE(capture(*source, 11, {0, 300}));
    EXPECT_FALSE(capture(*source, 11, {std::nan(""), 300}));
    EXPECT_EQ(calls("capture"), 1u);
    EXPECT_FALSE(source->isPaused());

    // An application without a listable window gets an empty list, not nothing.
    const Windows none = list(*source, 77);
    // The check of the optional has to come first: an empty list means the question was answered,
    // an absent one that it was not.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// The refusal is stored before the source is made, because the source picks it up on construction.
TEST_F(InProcessSource, WithoutPermissionNothingIsAskedAndTheStoredRefusalIsCleared) {
    MachineState::set(true, Key::screenCaptureDeclined);
    const auto source = std::make_shared<ScreenCaptureKitSource>();
    EXPECT_TRUE(source->gate().declined());
    int changes = 0;
    source->onStateChange = [&] { ++changes; };
    // The permission goes away after the source exists, so the source has to look at it on each
    // request rather than once at the start.
    sim.desktop->change([](DesktopWorld &world) { world.screenCaptureGranted = false; });

    EXPECT_FALSE(list(*source));
    EXPECT_FALSE(capture(*source, 11));
    EXPECT_EQ(calls("shareableWindows") + calls("capture"), 0u);
    EXPECT_FALSE(declinedFlag());
    EXPECT_FALSE(source->isPaused());
    // One change comes from the listing and one from the capture, although both found the same
    // missing permission.
    EXPECT_EQ(changes, 2) << "each look at the gate is told";
}

TEST_F(InProcessSource, TheUsersRefusalOutlivesTheSourceUntilResumed) {
    {
        // The inner block ends this source's life before the second one is made, so nothing but
        // the stored flag can carry the refusal over.
        const auto source = std::make_shared<ScreenCaptureKitSource>();
        script("shareableWindows", "declined");
        EXPECT_FALSE(list(*source));
        EXPECT_TRUE(source->isPaused());
        // The script covered a single call, so a second request would have succeeded; the
        // unchanged count shows that the source itself held it back.
        EXPECT_FALSE(list(*source));
        EXPECT_EQ(calls("shareableWindows"), 1u) << "nothing is asked after a refusal";
    }
    EXPECT_TRUE(declinedFlag());

    // A second instance, from the defaults file alone.
    MachineState::forgetMemory();
    const auto again = std::make_shared<ScreenCaptureKitSource>();
    EXPECT_TRUE(again->isPaused());
    EXPECT_FALSE(list(*again));
    EXPECT_EQ(calls("shareableWindows"), 1u);

    // Resuming has to clear the stored flag as well as the pause, or the next source would start
    // out refused again.
    again->resume();
    EXPECT_FALSE(declinedFlag());
    EXPECT_FALSE(again->isPaused());
    EXPECT_EQ(numbers(list(*again)), (std::vector<std::uint32_t>{11, 14}));

    // A refused capture is a refusal too.
    script("capture", "declined");
    // Window 11 was listed by this same source just before. Without that listing the capture would
    // end before any request and the scripted refusal would not be met.
    EXPECT_FALSE(capture(*again, 11));
    EXPECT_TRUE(again->isPaused());
    EXPECT_TRUE(declinedFlag());
}

TEST_F(InProcessSource, FailuresAndSlowAnswersStartQuietPeriods) {
    const auto source = std::make_shared<ScreenCaptureKitSource>();
    // Makes window 11 known, so that a refused capture further down is due to the quiet period and
    // not to an unlisted window. It is also the first of the two calls counted below.
    ASSERT_TRUE(list(*source));

    // A failed listing: quiet for 60 s, then listings go ahead again.
    sim.desktop->script().add(
        {.seam = "windowPictures", .name = "shareableWindows", .nthCall = 1, .refuse = true});
    EXPECT_FALSE(list(*source));
    EXPECT_TRUE(source->isPaused());
    EXPECT_FALSE(capture(*source, 11)) << "quiet for captures as well";
    // The quiet period is checked on both sides of its end: at 59 s nothing is asked, at 59 + 1 =
    // 60 s the listing goes out.
    sim.time.advance(59);
    EXPECT_FALSE(list(*source));
    EXPECT_EQ(calls("shareableWindows"), 2u);
    sim.time.advance(1);
    EXPECT_TRUE(list(*source));

    // A capture that fails in the ordinary way starts no quiet period; a slow one does.
    sim.desktop->script().add(
        {.seam = "windowPictures", .name = "capture", .nthCall = 1, .refuse = true});
    EXPECT_FALSE(capture(*source, 11));
    EXPECT_FALSE(source->isPaused());
    script("capture", nullptr, 4.0);
    Picture late;
    int answers = 0;
    // Asked directly and not through the helper above, because the test has to stop the clock
    // between the time-out and the late picture.
    source->image({11}, {100, 100}, [&](Picture picture) {
        ++answers;
        late = std::move(picture);
    });
    // The time-out falls at 3 s, before the scripted 4 s, so the one answer is an empty one.
    sim.time.advance(3.0);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(late);
    EXPECT_TRUE(source->isPaused());
    // Brings the clock to 5 s after the request, past the picture's arrival at 4 s.
    sim.time.advance(2.0);
    sim.time.runUntilIdle();
    EXPECT_EQ(answers, 1) << "the late picture is not delivered";
}

TEST_F(InProcessSource, ASlowListingAnswersNothingButItsLateAnswerStillReachesTheGate) {
    const auto source = std::make_shared<ScreenCaptureKitSource>();
    script("shareableWindows", nullptr, 3.0);
    // Starts as an empty list, so that turning into an absent one proves that the callback ran.
    Windows answer{std::vector<ImageSourceWindow>{}};
    source->windows(atlasPID, [&](Windows windows) { answer = std::move(windows); });
    sim.time.advance(2.0);
    EXPECT_FALSE(answer) << "nothing at the time-out";
    // The caller has its answer at 2 s, but the request is still out, and the gate goes on
    // counting it until the real answer comes at 3 s.
    EXPECT_TRUE(source->gate().listingInFlight());
    sim.time.advance(1.0);
    sim.time.runUntilIdle();
    EXPECT_FALSE(source->gate().listingInFlight());
    // Its windows were not kept: nothing was listed in time.
    EXPECT_FALSE(capture(*source, 11));
    // The capture is refused before it becomes a request, so the late listing did not make window
    // 11 known.
    EXPECT_EQ(calls("capture"), 0u);
}

// Two limits apply to one listing: the caller is answered after 2 s, and the gate gives up on the
// request after 2 + 8 = 10 s.
TEST_F(InProcessSource, AListingThatNeverAnswersCountsAsFailedAfterTenSeconds) {
    const auto source = std::make_shared<ScreenCaptureKitSource>();
    int changes = 0;
    source->onStateChange = [&] { ++changes; };
    script("shareableWindows", "silent");
    Windows answer{std::vector<ImageSourceWindow>{}};
    source->windows(atlasPID, [&](Windows windows) { answer = std::move(windows); });
    sim.time.advance(2.0);
    EXPECT_FALSE(answer);

    // Resuming does not let a second listing run beside the first.
    source->resume();
    // The pause is lifted, so what refuses this listing is the first one, which is still out.
    EXPECT_FALSE(list(*source));
    EXPECT_EQ(calls("shareableWindows"), 1u);
    EXPECT_FALSE(source->isPaused());

    // Taken after the resume and the refused listing, so that the changes they may have told are
    // not mistaken for the one at 10 s.
    const int before = changes;
    sim.time.advance(8.0);
    EXPECT_FALSE(source->gate().listingInFlight());
    EXPECT_TRUE(source->isPaused()) << "a lost listing is a failure";
    EXPECT_GT(changes, before) << "and it is told";

    // Lifts the pause that the lost listing brought; the full list that follows shows that the
    // gate no longer waits for the first request.
    source->resume();
    EXPECT_EQ(numbers(list(*source)), (std::vector<std::uint32_t>{11, 14}));
}

// The helper answers only when the test says so.
struct RecordingHelper final : HelperOperationPerforming {
    // Kept after a request is answered, so a test can count them; only the replies are taken away.
    std::vector<HelperRequest> requests;
    std::vector<std::function<void(HelperReply)>> replies;
    void perform(const HelperRequest &request, std::function<void(HelperReply)> reply) override {
        requests.push_back(request);
        replies.push_back(std::move(reply));
    }
    // Answers the oldest request still waiting. An assertion that fails here leaves this method
    // only, not the test that called it.
    void answer(HelperReply reply) {
        ASSERT_FALSE(replies.empty());
        // The callback leaves the queue before it runs, so a callback that asks the helper again
        // can add to the queue without disturbing this one.
        auto next = std::move(replies.front());
        replies.erase(replies.begin());
        next(std::move(reply));
    }
};

// The helper and the flag are declared before the source that uses them, so they are built first
// and destroyed last. The source asks the lambda for permission, so changing the flag in mid-test
// takes effect.
struct HelperSource : ImageSourceFixture {
    RecordingHelper helper;
    bool mayAsk = true;
    std::shared_ptr<HelperWindowImageSource> source =
        std::make_shared<HelperWindowImageSource>(helper, [this] { return mayAsk; });

    // Each pixel has red 200 and alpha 128 with straight alpha, values at which premultiplying
    // visibly changes the red.
    static Bytes png(int side) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        for (std::size_t at = 0; at < rgba.size(); at += 4) {
            rgba[at] = 200;
            rgba[at + 3] = 128;
        }
        return ImageCodec::encodePng(rgba, side, 1 << 20).png;
    }
    // The picture the helper's reply gives, with the wanted size.
    Picture pictureFrom(HelperReply reply, Size size = {64, 64}) {
        // The reply goes to the oldest waiting request, so requests made earlier in the test must
        // have been answered before this helper is used.
        Picture picture;
        int answers = 0;
        source->image({7}, size, [&](Picture made) {
            ++answers;
            picture = std::move(made);
        });
        helper.answer(std::move(reply));
        sim.time.runUntilIdle();
        EXPECT_EQ(answers, 1);
        return picture;
    }
};

// Four windows come back and two survive: the small one and the one with window number 0 are
// dropped.
TEST_F(HelperSource, ListsWindowsWithANumberThatAreLargeEnough) {
    std::vector<ImageSourceWindow> listed;
    // An absent list makes value() throw, which fails the test instead of passing as an empty
    // list.
    source->windows(atlasPID, [&](Windows windows) { listed = windows.value(); });
    ASSERT_EQ(helper.requests.size(), 1u);
    EXPECT_EQ(helper.requests[0], HelperRequest::windows(atlasPID));
    helper.answer(HelperReply::windows({
        {.id = 1, .title = "Report", .frame = {{0, 0}, {400, 300}}, .windowNumber = 31},
        {.id = 2, .title = "Small", .frame = {{0, 0}, {120, 90}}, .windowNumber = 32},
        {.id = 3, .title = "No number", .frame = {{0, 0}, {400, 300}}, .windowNumber = 0},
        {.id = 4,
         .title = "",
         .frame = {{0, 0}, {400, 300}},
         .minimized = true,
         .windowNumber = 34},
    }));
    ASSERT_EQ(listed.size(), 2u);
    // The token is the window number 31 and not the helper's own id 1.
    EXPECT_EQ(listed[0], (ImageSourceWindow{{31}, "Report", {{0, 0}, {400, 300}}, true}));
    // A window that is both untitled and minimised is kept here, whereas the in-process source
    // drops an untitled window that is off screen.
    EXPECT_EQ(listed[1], (ImageSourceWindow{{34}, "", {{0, 0}, {400, 300}}, false}));

    // Starts as an empty list, so the failure has to replace it with an absent one to be seen.
    Windows failed{std::vector<ImageSourceWindow>{}};
    source->windows(atlasPID, [&](Windows windows) { failed = std::move(windows); });
    helper.answer(HelperReply::failed(HelperFailure::noReply));
    EXPECT_FALSE(failed);

    mayAsk = false;
    EXPECT_FALSE(list(*source));
    EXPECT_FALSE(capture(*source, 7));
    // Both requests come from the listings above; the refused listing and capture added none,
    // though each was still answered.
    EXPECT_EQ(helper.requests.size(), 2u) << "nothing is asked while it may not";
    EXPECT_FALSE(source->isPaused());
}

TEST_F(HelperSource, AsksForTheLargerSideWithinItsBounds) {
    // An absent side means that no request may go out for that size.
    struct Case {
        Size wanted;
        std::optional<std::int64_t> side;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The larger side decides, is rounded up and is kept between 16 and 4096: 199.2 becomes 200,
    // 10 becomes 16 and 5000 becomes 4096. A larger side of 0.5 is not raised to 16 but refused,
    // as are sizes that are not finite.
    const Case cases[] = {
        {{0, 300}, 300},
        {{10, 10}, 16},
        {{5000, 100}, 4096},
        {{199.2, 40}, 200},
        {{0, 0}, std::nullopt},
        {{0.5, 0.5}, std::nullopt},
        {{infinity, 10}, std::nullopt},
        {{std::nan(""), 300}, std::nullopt},
    };
    for (const Case &row : cases) {
        // Cleared for each row, so that a count of one or none belongs to this row alone. The
        // replies stay unanswered, since only the request matters here.
        helper.requests.clear();
        source->image({7}, row.wanted, [](Picture) {});
        sim.time.runUntilIdle();
        if (row.side) {
            ASSERT_EQ(helper.requests.size(), 1u) << row.wanted.width;
            EXPECT_EQ(helper.requests[0], HelperRequest::windowPicture(7, *row.side));
        } else {
            EXPECT_TRUE(helper.requests.empty()) << row.wanted.width;
        }
    }
}

TEST_F(HelperSource, DecodesOnlyWellFormedPicturesWithinTheSizeAsked) {
    // A picture smaller than the size asked for is accepted: 32 pixels against 64.
    const Picture picture = pictureFrom(HelperReply::picture(png(32)), {64, 64});
    ASSERT_TRUE(picture && picture->bitmap());
    EXPECT_EQ(picture->bitmap()->width, 32);
    // Straight alpha from the file, premultiplied for drawing.
    EXPECT_EQ(picture->bitmap()->pixel(0, 0)[0], 100);
    // Alpha is left alone, while red becomes 200 x 128 / 255, which is about 100.4 and is stored
    // as 100.
    EXPECT_EQ(picture->bitmap()->pixel(0, 0)[3], 128);

    // Half of the file keeps its beginning, so it still starts like an image and fails only in the
    // decoding.
    Bytes truncated = png(32);
    truncated.resize(truncated.size() / 2);
    const Bytes text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Larger than the 16 pixels asked for, cut short, not an image, or another reply.
    EXPECT_FALSE(pictureFrom(HelperReply::picture(png(32)), {10, 16}));
    EXPECT_FALSE(pictureFrom(HelperReply::picture(truncated)));
    EXPECT_FALSE(pictureFrom(HelperReply::picture(text)));
    EXPECT_FALSE(pictureFrom(HelperReply::failed(HelperFailure::targetRefused)));
    EXPECT_FALSE(pictureFrom(HelperReply::done()));
}

TEST_F(HelperSource, APictureThatComesTooLateIsIgnored) {
    int answers = 0;
    Picture picture;
    source->image({7}, {64, 64}, [&](Picture made) {
        ++answers;
        picture = std::move(made);
    });
    // The answer is due exactly at the time-out, before the helper has said anything.
    sim.time.advance(HelperWindowImageSource::pictureTimeout);
    EXPECT_EQ(answers, 1);
    // The reply is a valid picture, so its lateness is the one reason for ignoring it.
    helper.answer(HelperReply::picture(png(32)));
    sim.time.runUntilIdle();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(picture);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
