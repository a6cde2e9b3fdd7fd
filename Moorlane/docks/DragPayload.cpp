/*
 * Turns a drag's payload into compact JSON for the pasteboard and back. On the way out
 * pasteboardItem calls encoded, which runs encode; on the way in the reader calls read, then
 * fromData, which runs decode. Coding errors thrown below are caught in encoded and fromData and
 * become an empty result.
 */
#include "Moorlane/docks/DragPayload.h"

#include "foundation/Coding.h"

#include <nlohmann/json.hpp>

namespace moorlane {

void DragPayload::encode(Encoder &encoder) const {
    encoder.encode("dockID", dockID);
    encoder.encodeIfPresent("itemID", itemID);
    encoder.encodeIfPresent("path", path);
    encoder.encodeIfPresent("groupID", groupID);
    encoder.encodeIfPresent("source", source);
}

DragPayload DragPayload::decode(const Decoder &decoder) {
    if (!decoder.isObject()) {
        throw decoder.typeMismatch("dictionary");
    }
    return DragPayload{
        .dockID = decoder.decode<Uuid>("dockID"),
        .itemID = decoder.decodeIfPresent<Uuid>("itemID"),
        .path = decoder.decodeIfPresent<std::string>("path"),
        .groupID = decoder.decodeIfPresent<Uuid>("groupID"),
        .source = decoder.decodeIfPresent<ContentContext>("source"),
    };
}

std::optional<std::string> DragPayload::encoded() const {
    try {
        return writeCompact(encodeValue(*this));
    } catch (const EncodingError &) {
        return std::nullopt;
    }
}

std::optional<platform::PasteboardItem> DragPayload::pasteboardItem() const {
    auto text = encoded();
    if (!text) {
        return std::nullopt;
    }
    platform::PasteboardItem item;
    item.data.emplace(std::string(pasteboardType), Bytes(text->begin(), text->end()));
    return item;
}

std::optional<DragPayload> DragPayload::fromData(std::span<const std::uint8_t> data) {
    // Checked before parsing, so an oversized document costs no work: 65536 bytes are still read,
    // 65537 are not.
    if (data.size() > maxDataBytes) {
        return std::nullopt;
    }
    try {
        return decodeValue<DragPayload>(parseDocument(textOf(data)));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

std::optional<DragPayload> DragPayload::read(const platform::Pasteboard &pasteboard,
                                             bool fromThisProcess) {
    if (!fromThisProcess) {
        return std::nullopt;
    }
    const auto data = pasteboard.data(pasteboardType);
    if (!data) {
        return std::nullopt;
    }
    return fromData(*data);
}

const DragPayload *DragPayloadReader::payload(const platform::Pasteboard &pasteboard,
                                              bool fromThisProcess) {
    const std::int64_t changeCount = pasteboard.changeCount();
    // A failed read is kept too, so a foreign or broken payload is not tried again on every call.
    // The pointer returned stays valid until the next fresh read or reset().
    if (!read_ || read_->pasteboard != &pasteboard || read_->changeCount != changeCount ||
        read_->fromThisProcess != fromThisProcess) {
        read_ = Read{&pasteboard, changeCount, fromThisProcess,
                     DragPayload::read(pasteboard, fromThisProcess)};
    }
    return read_->payload ? &*read_->payload : nullptr;
}

} // namespace moorlane
