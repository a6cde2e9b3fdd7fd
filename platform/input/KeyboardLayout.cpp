#include "platform/input/KeyboardLayout.h"

#include "foundation/Unicode.h"
#include "platform/input/KeyCodes.h"

#include <string_view>

namespace moorlane::platform {

namespace {

// The printable keys of a US keyboard by virtual key code; keys that type control characters
// (Return, Tab, the function keys, keypad Clear) have no entry.
const KeyboardLayout::Table &usTable() {
    static const KeyboardLayout::Table table = {
        {0, "a"},  {1, "s"},   {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},  {7, "x"},
        {8, "c"},  {9, "v"},   {10, "§"}, {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"}, {15, "r"},
        {16, "y"}, {17, "t"},  {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"},
        {24, "="}, {25, "9"},  {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"}, {31, "o"},
        {32, "u"}, {33, "["},  {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {39, "'"}, {40, "k"},
        {41, ";"}, {42, "\\"}, {43, ","}, {44, "/"}, {45, "n"}, {46, "m"}, {47, "."}, {50, "`"},
        {65, "."}, {67, "*"},  {69, "+"}, {75, "/"}, {78, "-"}, {81, "="}, {82, "0"}, {83, "1"},
        {84, "2"}, {85, "3"},  {86, "4"}, {87, "5"}, {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"},
    };
    return table;
}

struct LayoutState {
    bool replaced = false;
    std::optional<KeyboardLayout::Table> table;
};

LayoutState &layoutState() {
    static LayoutState state;
    return state;
}

constexpr std::size_t maxUnits = 16;

} // namespace

std::optional<std::string> KeyboardLayout::displayText(std::uint16_t keyCode) {
    const LayoutState &state = layoutState();
    const Table *table = state.replaced ? (state.table ? &*state.table : nullptr) : &usTable();
    if (table == nullptr) {
        return std::nullopt;
    }
    for (const auto &[code, text] : *table) {
        if (code != keyCode) {
            continue;
        }
        // A translation is cut at 16 UTF-16 units, and never inside a scalar.
        std::string clipped;
        std::size_t units = 0;
        std::size_t pos = 0;
        char32_t scalar = 0;
        while (pos < text.size() && unicode::decodeScalar(text, pos, scalar)) {
            const std::size_t size = scalar > 0xFFFF ? 2 : 1;
            if (units + size > maxUnits) {
                break;
            }
            units += size;
            unicode::appendUtf8(clipped, scalar);
        }
        if (clipped.empty()) {
            return std::nullopt;
        }
        return clipped;
    }
    return std::nullopt;
}

void KeyboardLayout::setTable(std::optional<Table> table) {
    layoutState().replaced = true;
    layoutState().table = std::move(table);
}

void KeyboardLayout::resetTable() { layoutState() = LayoutState{}; }

std::string KeyboardLayout::typed(std::uint16_t keyCode) {
    // The private-use characters of the function keys, as the system's key events give them.
    static constexpr std::pair<std::uint16_t, char32_t> functionKeys[] = {
        {KeyCode::upArrow, 0xF700},       {KeyCode::downArrow, 0xF701},
        {KeyCode::leftArrow, 0xF702},     {KeyCode::rightArrow, 0xF703},
        {KeyCode::home, 0xF729},          {KeyCode::end, 0xF72B},
        {KeyCode::pageUp, 0xF72C},        {KeyCode::pageDown, 0xF72D},
        {KeyCode::forwardDelete, 0xF728},
    };
    for (const auto &[code, character] : functionKeys) {
        if (code == keyCode) {
            std::string text;
            unicode::appendUtf8(text, character);
            return text;
        }
    }
    switch (keyCode) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        return "\r";
    case KeyCode::tab:
        return "\t";
    case KeyCode::space:
        return " ";
    case KeyCode::deleteKey:
        return "\x7f";
    case KeyCode::escape:
        return "\x1b";
    default:
        return displayText(keyCode).value_or("");
    }
}

} // namespace moorlane::platform
