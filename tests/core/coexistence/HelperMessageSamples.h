// One sample of every helper request, reply and event, for the protocol's round trips, its fuzz
// seeds and the link's tests.
#pragma once

#include "core/coexistence/HelperReply.h"
#include "core/coexistence/HelperRequest.h"

#include <vector>

namespace moorlane::testing {

// A zone that passes HelperRequest::problem() as it stands; tests copy it and spoil one member at
// a time, so a change here must keep it valid. Its strip is 2 high from y 1078 to 1080, and the 6
// by 6 rectangle from y 1074 ends at the same 1080.
inline PinGuardZone sampleGuardZone() {
    return PinGuardZone{"4A1B9C1E-0000-4000-8000-0000000000D1",
                        DockEdge::bottom,
                        {{0, 1078}, {1920, 2}},
                        1077,
                        Rect{{0, 1074}, {6, 6}},
                        std::nullopt};
}

// In the order of HelperRequest::Kind, every kind once (setSystemDockHidden and edgeClamp twice).
inline std::vector<HelperRequest> sampleHelperRequests() {
    using R = HelperRequest;
    // A negative origin and fractions that binary floating point holds exactly, so equality after
    // a round trip never hangs on rounding.
    const Rect frame{{-40.5, 25}, {800, 600.25}};
    // Each request here must pass problem(), since decoding checks it. Some values sit at a limit
    // on purpose: window 4294967295 is the top of UInt32, pid 2147483647 the top of Int32 and 4096
    // the largest picture size.
    return {R::systemDockState(),
            R::setSystemDockHidden(true),
            R::setSystemDockHidden(false),
            R::finishSystemDockHide(),
            R::restartIgnoredSystemDockHide(),
            R::edgeClamp({sampleGuardZone(), sampleGuardZone()}),
            R::edgeClamp({}),
            R::windows(501),
            R::windowAction(501, 4294967295U, HelperWindowAction::unminimize),
            R::placeWindow(501, 7, frame),
            R::avoid(502, 8, frame),
            R::makeRoom(503, 9, frame),
            R::windowPicture(77, 4096),
            R::media(HelperMediaCommand::previous),
            R::badges(),
            R::quit(2147483647, true),
            R::trashFull(),
            R::openTrash(),
            R::emptyTrash(),
            R::key(HelperKeyCommand::redo, 1),
            R::brightness(-0.0625F),
            R::watchWindows(600),
            R::unwatchWindows(600)};
}

inline std::vector<HelperReply> sampleHelperReplies() {
    using R = HelperReply;
    // Covers what a text form could spoil: quotes and non-ASCII letters, an empty title, an empty
    // list, an orientation present and absent, and picture bytes that include 0 and 0xff.
    return {R::done(),
            R::systemDock({true, false, true, true, "left"}),
            R::systemDock({false, true, false, false, std::nullopt}),
            R::windows({{1, "Inbox — 3 unread \"quoted\"", {{0, 25}, {800, 600}}, false, true, 0},
                        {4294967295U, "", {{-1e5, 1e5}, {1, 1}}, true, false, 4294967295}}),
            R::windows({}),
            R::picture({0x89, 'P', 'N', 'G', 0, 0xff}),
            R::badges({{"/Applications/Mail.app", "3"}, {"/Applications/Ünïcode.app", "•"}}),
            R::trashFull(true),
            R::failed(HelperFailure::targetRefused),
            R::failed(HelperFailure::noReply)};
}

} // namespace moorlane::testing
