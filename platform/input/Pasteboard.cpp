/*
 * Builds single-entry pasteboard items by copying text, or a URL's absolute string, into bytes.
 */
#include "platform/input/Pasteboard.h"

namespace moorlane::platform {

PasteboardItem PasteboardItem::text(std::string_view text) {
    PasteboardItem item;
    item.data.emplace(std::string(textType), Bytes(text.begin(), text.end()));
    return item;
}

PasteboardItem PasteboardItem::url(const Url &url) {
    PasteboardItem item;
    const std::string &text = url.absoluteString();
    // A file URL is filed under fileURLType alone, so asking this item for urlType finds nothing.
    item.data.emplace(std::string(url.isFileURL() ? fileURLType : urlType),
                      Bytes(text.begin(), text.end()));
    return item;
}

} // namespace moorlane::platform
