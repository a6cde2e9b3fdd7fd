// Drag and drop: a drag session that a view of the application starts from a press, or that
// another application brings in, and the views that take drops. A session carries pasteboard
// items and their images; while the pointer moves it asks the destination under the pointer what
// a drop there would do, and at the release it asks that destination to perform the drop and
// tells the source how the drag ended.
//
//     // In a view's mouseDragged, once the press moved far enough:
//     drags.begin(*this, *this, {DragItem{item, imageFrame, icon}}, event,
//                 /*animatesBackOnFail=*/false);
//
//     class Bar : public View, public DragDestination {     // a destination is a view too
//         std::vector<std::string> registeredTypes() const override { return {"public.url"}; }
//         unsigned entered(const DraggingInfo &info) override { return DragOperation::copy; }
//         ...
//     };
//
// Operations are bits, one per kind of drop; a source offers a mask of them and a destination
// answers one. `fromThisProcess` is true only for a session that began in this process, so a
// destination can refuse what only this application may write when another one brings it.
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Pasteboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class Image;
class View;
struct Event;

// The operation bits of a drag: what the source allows and what a destination would do.
struct DragOperation {
    static constexpr unsigned none = 0;
    static constexpr unsigned copy = 1;
    static constexpr unsigned link = 2;
    static constexpr unsigned generic = 4;
    static constexpr unsigned move = 16;
    static constexpr unsigned remove = 32;
    // Everything a file drag from another application usually allows.
    static constexpr unsigned every = copy | link | generic | move | remove;

    // The names of the bits set, joined by "|" ("copy|move"); "none" for none.
    static std::string describe(unsigned operations);
};

// One dragged thing: its pasteboard item and the image shown for it, with the image's frame in
// the source view's coordinates at the start of the drag.
struct DragItem {
    PasteboardItem item{};
    Rect imageFrame{};
    // Nothing: the item shows no image.
    std::shared_ptr<const Image> image{};
};

// What a destination is told about the drag over it.
struct DraggingInfo {
    const Pasteboard &pasteboard;
    // In the destination window's content coordinates.
    Point locationInWindow{};
    // What the source allows here, already limited by the held modifiers (Option: copy only).
    unsigned sourceMask = DragOperation::none;
    ModifierFlags modifiers{};
    // The drag began in this process; a drag from another application never is.
    bool fromThisProcess = false;
    // The same for every call of one session, another for the next session.
    std::uint64_t sequence = 0;
    Point screenLocation{};
};

// The view a drag starts from, or something it owns; asked while the session runs, which keeps
// the view alive until it ends.
class DragSource {
  public:
    virtual ~DragSource() = default;
    // The operations allowed over a destination of this application, or over anything else.
    virtual unsigned sourceMask(bool withinApplication) = 0;
    // The drag ended at this screen point with this operation (none: nothing took it; a
    // cancelled drag ends with none while the primary button is still pressed).
    virtual void ended(Point screen, unsigned operation) = 0;
};

// A view that takes drops (mixed into the view). A session goes to the deepest view under the
// pointer that is a destination for one of the pasteboard's types, or to its nearest superview
// that is.
class DragDestination {
  public:
    virtual ~DragDestination() = default;
    // The pasteboard types it takes.
    virtual std::vector<std::string> registeredTypes() const = 0;
    // The operation a drop here would do (one bit, or none).
    virtual unsigned entered(const DraggingInfo &info) = 0;
    virtual unsigned updated(const DraggingInfo &info) = 0;
    // The drag left it, or was released over it without an operation.
    virtual void exited(const DraggingInfo &info) = 0;
    // The drag that was over it ended, after a drop or a cancel.
    virtual void ended(const DraggingInfo &info) = 0;
    // The drop with the operation it last answered; false refuses it (the source hears none).
    virtual bool perform(const DraggingInfo &info) = 0;
    // Updates while the pointer rests as well as when it moves.
    virtual bool wantsPeriodicUpdates() const { return false; }
    // Whether resting here springs something open; asked on every entry and update.
    virtual bool springLoading(const DraggingInfo &info) {
        (void)info;
        return false;
    }
    // The drag rested long enough where springLoading answered true.
    virtual void springActivated(const DraggingInfo &info) { (void)info; }
};

class Drags {
  public:
    virtual ~Drags() = default;
    // Starts a session from a press on `source` with the event that moved it (its location is
    // where the images are dragged from). Nothing happens without items. `source` is asked for
    // its mask and told the end; a failed drag does not animate back unless asked.
    virtual void begin(View &source, DragSource &dragSource, std::vector<DragItem> items,
                       const Event &event, bool animatesBackOnFail) = 0;
    // A session of this process runs now.
    virtual bool isDragging() const = 0;
};

} // namespace moorlane::platform
