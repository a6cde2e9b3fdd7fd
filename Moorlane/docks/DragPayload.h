// What a tile dragged out of a dock bar, or a member dragged out of a group's panel, carries
// inside the application: which item of which list is being dragged, as one small JSON document
// on the private pasteboard type "com.halvardsen.Moorlane.item".
//
//     DragPayload payload{.dockID = dock, .itemID = item.id, .path = item.path, .source = shown};
//     if (auto written = payload.pasteboardItem()) ... // the drag's one item; none: no drag
//
//     DragPayloadReader reader;                        // one per drag destination
//     const DragPayload *dragged = reader.payload(info.pasteboard, info.fromThisProcess);
//     reader.reset();                                  // when the drag ends
//
// Only a drag that began in this process is read: another application could put a forged
// payload under the same type to remove or move items of a list. A payload larger than
// maxDataBytes, undecodable, or of the wrong shape anywhere reads as no payload. The reader
// decodes once per drag, however often the destination asks. Main thread only.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Uuid.h"
#include "core/model/ContentContext.h"
#include "platform/input/Pasteboard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class Encoder;
class Decoder;

struct DragPayload {
    static constexpr std::string_view pasteboardType = "com.halvardsen.Moorlane.item";
    // A real payload is a few hundred bytes; anything this large is not one of ours.
    static constexpr std::size_t maxDataBytes = 64 * 1024;

    // The dock where the drag began (for a stack panel: the dock whose tile opened it).
    Uuid dockID{};
    // The dragged item of its list; absent for a tile that is no item of an own list.
    std::optional<Uuid> itemID{};
    // The tile's file-system path, when it has one.
    std::optional<std::string> path{};
    // For a group member: the group's ID (itemID then names the member).
    std::optional<Uuid> groupID{};
    // The guarded address of the list the item was taken from.
    std::optional<ContentContext> source{};

    bool operator==(const DragPayload &) const = default;

    void encode(Encoder &encoder) const;
    // Refuses anything but an object with a UUID "dockID"; the other keys may be missing or
    // null, but a present one of the wrong type refuses the whole payload. Unknown keys are
    // ignored.
    static DragPayload decode(const Decoder &decoder);

    // Compact JSON; nothing when the payload cannot be encoded (a path that is not UTF-8).
    std::optional<std::string> encoded() const;
    // The one pasteboard item of a drag, with no other representation; nothing when it cannot
    // be encoded, and then the drag does not start.
    std::optional<platform::PasteboardItem> pasteboardItem() const;
    // The payload the bytes hold, or nothing (too large, not JSON, wrong shape).
    static std::optional<DragPayload> fromData(std::span<const std::uint8_t> data);
    // The payload on a drag's pasteboard: nothing when the drag began in another process.
    static std::optional<DragPayload> read(const platform::Pasteboard &pasteboard,
                                           bool fromThisProcess);
};

// Reads a drag's payload once and answers from that for the rest of the drag.
class DragPayloadReader {
  public:
    // The payload of the drag now under way, or null; decoded on the first call of a drag and
    // again only when the pasteboard (or its content) is another one.
    const DragPayload *payload(const platform::Pasteboard &pasteboard, bool fromThisProcess);
    // The drag ended: the next call reads afresh.
    void reset() { read_.reset(); }

  private:
    struct Read {
        const platform::Pasteboard *pasteboard;
        std::int64_t changeCount;
        bool fromThisProcess;
        std::optional<DragPayload> payload;
    };
    std::optional<Read> read_;
};

} // namespace moorlane
