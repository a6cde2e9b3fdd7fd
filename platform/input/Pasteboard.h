// Pasteboards: the general one, what the user copied, and the one a drag carries. Each holds
// items that each hold data under one or more types.
//
//     auto &board = platform.pasteboards->general();
//     board.clear();
//     board.write({PasteboardItem::text("help@example.com")});
//     board.string(PasteboardItem::textType);            // "help@example.com"
//     board.urls(/*fileURLsOnly=*/true);                 // the file URLs among its items
//
// Main thread only.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Url.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

struct PasteboardItem {
    // Plain text in UTF-8.
    static constexpr std::string_view textType = "public.utf8-plain-text";
    // A URL's absolute text; a file URL travels under fileURLType instead.
    static constexpr std::string_view urlType = "public.url";
    static constexpr std::string_view fileURLType = "public.file-url";
    // The title a browser attaches to a dragged link.
    static constexpr std::string_view urlNameType = "public.url-name";

    // Type → data.
    std::map<std::string, Bytes, std::less<>> data{};

    static PasteboardItem text(std::string_view text);
    // The URL as a URL object: under fileURLType for a file URL, else urlType.
    static PasteboardItem url(const Url &url);

    friend bool operator==(const PasteboardItem &, const PasteboardItem &) = default;
};

class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    // Raised by every clear and every write, so a reader can tell that the content changed.
    virtual std::int64_t changeCount() const = 0;
    // Empties the pasteboard; what is written next is the user's new copy.
    virtual void clear() = 0;
    // Adds the items after those already there.
    virtual void write(std::vector<PasteboardItem> items) = 0;
    // The bytes of the first item that holds the type; nothing when none does.
    virtual std::optional<Bytes> data(std::string_view type) const = 0;
    // The text of the first item that holds the type, made valid UTF-8; nothing when none does.
    virtual std::optional<std::string> string(std::string_view type) const = 0;
    // The URL objects of the items in order (an item's file URL before its URL); with
    // fileURLsOnly, only file URLs. Texts that are no URL are skipped.
    virtual std::vector<Url> urls(bool fileURLsOnly) const = 0;
    // The process that wrote the content; nothing when empty or unknown.
    virtual std::optional<std::int32_t> writerPID() const = 0;
};

class Pasteboards {
  public:
    virtual ~Pasteboards() = default;

    virtual Pasteboard &general() = 0;
};

} // namespace moorlane::platform
