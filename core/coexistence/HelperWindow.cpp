#include "core/coexistence/HelperWindow.h"

#include "core/coexistence/RectCoding.h"
#include "foundation/Coding.h"

namespace moorlane {

void HelperWindow::encode(Encoder &encoder) const {
    encoder.encode("id", id);
    encoder.encode("title", title);
    encodeRect(encoder, "frame", frame);
    encoder.encode("minimized", minimized);
    encoder.encode("main", main);
    encoder.encode("windowNumber", windowNumber);
}

HelperWindow HelperWindow::decode(const Decoder &decoder) {
    HelperWindow window;
    window.id = decoder.decode<std::uint32_t>("id");
    window.title = decoder.decode<std::string>("title");
    window.frame = decodeRect(decoder["frame"]);
    window.minimized = decoder.decode<bool>("minimized");
    window.main = decoder.decode<bool>("main");
    window.windowNumber = decoder.decode<std::uint32_t>("windowNumber");
    return window;
}

} // namespace moorlane
