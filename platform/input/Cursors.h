// The pointer's shape. `set` changes the shape shown now; `push` shows a shape over it until the
// matching `pop` brings back what was shown before, so a view that changes the shape while the
// pointer is over one of its parts gives it back when the pointer leaves that part.
//
//     cursors.push(CursorKind::resizeUpDown);   // over a handle that resizes up and down
//     cursors.pop();                            // off it: the shape from before
//
// A pop with nothing pushed changes nothing. Main thread only.
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane::platform {

// closedHand: something is being held and moved (a floating dock); openHand: something under
// the pointer can be taken hold of (a dock on the settings' arrangement map).
enum class CursorKind { arrow, resizeUpDown, resizeLeftRight, closedHand, openHand };

class Cursors {
  public:
    virtual ~Cursors() = default;
    virtual void set(CursorKind kind) = 0;
    virtual void push(CursorKind kind) = 0;
    virtual void pop() = 0;
};

} // namespace moorlane::platform

namespace moorlane {

template <> struct RawEnumTable<platform::CursorKind> {
    static constexpr RawEnumEntry<platform::CursorKind> entries[] = {
        MOORLANE_RAW_CASE(platform::CursorKind, arrow),
        MOORLANE_RAW_CASE(platform::CursorKind, resizeUpDown),
        MOORLANE_RAW_CASE(platform::CursorKind, resizeLeftRight),
        MOORLANE_RAW_CASE(platform::CursorKind, closedHand),
        MOORLANE_RAW_CASE(platform::CursorKind, openHand)};
};

} // namespace moorlane
