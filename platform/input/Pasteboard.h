// The general pasteboard: what the user copied, as items that each hold data under one or
// more types.
//
//     auto &board = platform.pasteboards->general();
//     board.clear();
//     board.write({PasteboardItem::text("help@example.com")});
//     board.string(PasteboardItem::textType);            // "help@example.com"
//
// Main thread only.
#pragma once

#include "core/foundation/Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

struct PasteboardItem {
    // Plain text in UTF-8.
    static constexpr std::string_view textType = "public.utf8-plain-text";

    // Type → data.
    std::map<std::string, Bytes, std::less<>> data{};

    static PasteboardItem text(std::string_view text);

    friend bool operator==(const PasteboardItem &, const PasteboardItem &) = default;
};

class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    // Empties the pasteboard; what is written next is the user's new copy.
    virtual void clear() = 0;
    // Adds the items after those already there.
    virtual void write(std::vector<PasteboardItem> items) = 0;
    // The text of the first item that holds the type, made valid UTF-8; nothing when none does.
    virtual std::optional<std::string> string(std::string_view type) const = 0;
};

class Pasteboards {
  public:
    virtual ~Pasteboards() = default;

    virtual Pasteboard &general() = 0;
};

} // namespace moorlane::platform
