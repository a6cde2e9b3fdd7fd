/*
 * Checks what a helper request says about itself, with no encoding involved: the operation it
 * belongs to, the permission it needs and the first problem in its values. Both tests run tables
 * of requests built by the factory functions. The first also keeps a record of the kinds it met,
 * so that a kind without a row makes it fail. The second fixes the limits and the order of the
 * checks, which decides the message when several values are wrong at once.
 */
#include "core/coexistence/HelperRequest.h"

#include "tests/core/coexistence/HelperMessageSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using R = HelperRequest;
using Op = HelperOperation;
using Perm = HelperPermission;

// The permission depends on the values as well as the kind. Hiding the system Dock needs
// accessibility and restoring it needs none; a clamp needs it only while it has zones. Two
// requests can also share an operation, as trashFull and openTrash do.
TEST(HelperRequest, EveryRequestMapsToItsOperationAndPermission) {
    const Rect frame{{0, 0}, {10, 10}};
    const struct {
        R request;
        Op operation;
        std::optional<Perm> permission;
    } cases[] = {
        {R::systemDockState(), Op::systemDockRead, std::nullopt},
        {R::setSystemDockHidden(true), Op::systemDockHide, Perm::accessibility},
        {R::setSystemDockHidden(false), Op::systemDockRestore, std::nullopt},
        {R::finishSystemDockHide(), Op::systemDockHide, Perm::accessibility},
        {R::restartIgnoredSystemDockHide(), Op::systemDockHide, Perm::accessibility},
        {R::edgeClamp({testing::sampleGuardZone()}), Op::systemDockEdgeClamp, Perm::accessibility},
        // Ending the clamp and ending a watch need no permission.
        {R::edgeClamp({}), Op::systemDockEdgeClamp, std::nullopt},
        {R::windows(1), Op::windowList, Perm::accessibility},
        {R::windowAction(1, 2, HelperWindowAction::close), Op::windowAction, Perm::accessibility},
        {R::placeWindow(1, 2, frame), Op::windowPlace, Perm::accessibility},
        {R::avoid(1, 2, frame), Op::windowAvoid, Perm::accessibility},
        {R::makeRoom(1, 2, frame), Op::fullScreenMakeRoom, Perm::accessibility},
        {R::windowPicture(1, 16), Op::windowPicture, Perm::screenRecording},
        {R::media(HelperMediaCommand::next), Op::mediaControl, std::nullopt},
        {R::badges(), Op::badges, Perm::accessibility},
        {R::quit(1, false), Op::quitApp, std::nullopt},
        {R::trashFull(), Op::trashShow, std::nullopt},
        {R::openTrash(), Op::trashShow, std::nullopt},
        {R::emptyTrash(), Op::trashEmpty, std::nullopt},
        {R::key(HelperKeyCommand::paste, 1), Op::keyCommand, Perm::accessibility},
        {R::brightness(0.5F), Op::displayBrightness, std::nullopt},
        {R::watchWindows(1), Op::windowEvents, Perm::accessibility},
        {R::unwatchWindows(1), Op::windowEvents, std::nullopt},
    };
    // One flag for each kind, indexed by the enum's value. This relies on the values running from
    // 0 without gaps, as operator[] does not check its index.
    std::vector<bool> kindsSeen(allCases<R::Kind>().size());
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.request.kind())));
        EXPECT_EQ(c.request.operation(), c.operation);
        EXPECT_EQ(c.request.requiredPermission(), c.permission);
        kindsSeen[static_cast<std::size_t>(c.request.kind())] = true;
    }
    // A kind added to the enum without a row above leaves its flag false and is caught here.
    EXPECT_EQ(std::count(kindsSeen.begin(), kindsSeen.end(), false), 0) << "a kind is untested";
}

// problem() reports one problem, the first it meets. Rows with several wrong values fix that
// order: process, then window, then frame or picture size. With pid 0, window 0 and a NaN frame
// the answer is "invalid process".
TEST(HelperRequest, ProblemsAreFoundInTheOrderOfTheChecks) {
    const float nanStep = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    // At the limits, which are inclusive: x at -100000, a width of 100000 and a height of 1. The
    // rows with x 100001 and width 0.5 lie just outside.
    const Rect good{{-100000, 0}, {100000, 1}};
    const Rect nanFrame{{std::nan(""), 0}, {10, 10}};
    PinGuardZone longName = testing::sampleGuardZone();
    // One character more than the 64 that a display name may have.
    longName.displayUUID = std::string(65, 'A');
    // Passes only if the name's length is counted in grapheme clusters; by code points or bytes it
    // would be over the limit of 64.
    PinGuardZone clusters = testing::sampleGuardZone();
    clusters.displayUUID.clear();
    // 64 flags: 128 code points and 512 bytes, but 64 characters as people count them.
    for (int i = 0; i < 64; ++i) {
        clusters.displayUUID += "\U0001F1EB\U0001F1F7";
    }
    // An empty display name is accepted, so the length has an upper bound only.
    PinGuardZone emptyName = testing::sampleGuardZone();
    emptyName.displayUUID.clear();
    PinGuardZone badCorner = testing::sampleGuardZone();
    // Corners are checked like the rest of the zone, and a width of 0.5 is too small here just as
    // it is for a window's frame.
    badCorner.endCorner = Rect{{0, 0}, {0.5, 6}};
    PinGuardZone farLift = testing::sampleGuardZone();
    // Half a point past the 100000 that coordinates may reach.
    farLift.liftCoordinate = 100000.5;
    const std::vector<PinGuardZone> sixteen(16, testing::sampleGuardZone());
    std::vector<PinGuardZone> seventeenWithBad(17, testing::sampleGuardZone());
    // Two faults at once, a zone too many and a bad name in the first zone. The expected "too many
    // zones" shows that the count is checked before any zone is looked at.
    seventeenWithBad[0] = longName;

    // The brightness rows allow steps from -1 to 1 except 0. NaN needs its own row because every
    // ordered comparison with it is false, so a check that only asks whether the step is too small
    // or too large would let it through.
    const struct {
        const char *name;
        R request;
        std::optional<std::string> problem;
    } cases[] = {
        {"pid 0", R::windows(0), "invalid process"},
        {"negative pid", R::watchWindows(-5), "invalid process"},
        {"unwatch pid 0", R::unwatchWindows(0), "invalid process"},
        {"quit pid 0", R::quit(0, true), "invalid process"},
        {"key pid 0", R::key(HelperKeyCommand::copy, 0), "invalid process"},
        {"action window 0", R::windowAction(1, 0, HelperWindowAction::raise), "invalid window"},
        {"action pid before window", R::windowAction(0, 0, HelperWindowAction::raise),
         "invalid process"},
        {"place: pid first", R::placeWindow(0, 0, nanFrame), "invalid process"},
        {"avoid: window before frame", R::avoid(1, 0, nanFrame), "invalid window"},
        {"make room: frame", R::makeRoom(1, 1, nanFrame), "invalid frame"},
        {"frame width 0.5", R::placeWindow(1, 1, {{0, 0}, {0.5, 10}}), "invalid frame"},
        {"frame x 100001", R::placeWindow(1, 1, {{100001, 0}, {10, 10}}), "invalid frame"},
        {"negative size", R::placeWindow(1, 1, {{0, 0}, {-10, 10}}), "invalid frame"},
        {"frame at its limits", R::placeWindow(1, 1, good), std::nullopt},
        {"picture 16", R::windowPicture(1, 16), std::nullopt},
        {"picture 4096", R::windowPicture(1, 4096), std::nullopt},
        {"picture 15", R::windowPicture(1, 15), "invalid picture size"},
        {"picture 4097", R::windowPicture(1, 4097), "invalid picture size"},
        {"picture window first", R::windowPicture(0, 1), "invalid window"},
        {"brightness 1", R::brightness(1), std::nullopt},
        {"brightness -1", R::brightness(-1), std::nullopt},
        {"brightness 0", R::brightness(0), "invalid brightness step"},
        {"brightness 1.0001", R::brightness(1.0001F), "invalid brightness step"},
        {"brightness NaN", R::brightness(nanStep), "invalid brightness step"},
        {"brightness infinite", R::brightness(-infinite), "invalid brightness step"},
        {"16 zones", R::edgeClamp(sixteen), std::nullopt},
        {"17 zones before their contents", R::edgeClamp(seventeenWithBad), "too many zones"},
        {"65-character display", R::edgeClamp({longName}), "invalid zone"},
        {"64 clusters of many bytes", R::edgeClamp({clusters}), std::nullopt},
        {"empty display", R::edgeClamp({emptyName}), std::nullopt},
        {"bad corner", R::edgeClamp({testing::sampleGuardZone(), badCorner}), "invalid zone"},
        {"far lift", R::edgeClamp({farLift}), "invalid zone"},
        {"no zones", R::edgeClamp({}), std::nullopt},
        {"no checks", R::media(HelperMediaCommand::playPause), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.request.problem(), c.problem) << c.name;
    }
    // Ties the shared samples to these rules. Decoding refuses a request that has a problem, so a
    // bad sample would otherwise show up as a puzzling round trip failure in the protocol tests.
    for (const R &sample : testing::sampleHelperRequests()) {
        EXPECT_EQ(sample.problem(), std::nullopt) << rawValue(sample.kind());
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
