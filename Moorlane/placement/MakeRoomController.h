// The windows moved out of the way of docks on a display that shows a full-screen window. Until
// make-room is built it moves nothing and so has nothing to restore.
#pragma once

namespace moorlane {

class MakeRoomController {};

} // namespace moorlane
