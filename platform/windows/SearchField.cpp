/*
 * Turns key events into edits of one string, draws that string in a rounded box and describes it
 * to assistive software. keyDown sorts the keys: shortcuts go up the view chain, keys with a
 * command name go to the delegate and then to handle, and the rest are appended when printable.
 * Typing and deleting both replace the text through edit, which records the undo, and the caller
 * then decides whether to call changed.
 */
#include "platform/windows/SearchField.h"

#include "foundation/Unicode.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/Window.h"

#include <algorithm>

namespace moorlane::platform {

namespace {

class SearchFieldElement final : public AccessibleElement {
  public:
    explicit SearchFieldElement(SearchField &field) : field_(field) {}

    AccessibleRole role() const override { return AccessibleRole::searchField; }
    std::optional<std::string> label() const override {
        return field_.accessibilityLabel.empty() ? field_.placeholder : field_.accessibilityLabel;
    }
    AccessibleValue value() const override { return field_.text(); }
    std::string identifier() const override { return field_.identifier; }
    bool enabled() const override { return field_.enabled; }
    // The field counts as focused while the window's field editor works for it, so the test is on
    // the editor's control, not on the first responder.
    bool focused() const override {
        const Window *shown = field_.window();
        return shown != nullptr && shown->fieldEditorControl() == &field_;
    }
    Rect screenFrame() const override {
        const Window *shown = field_.window();
        const Rect inWindow = field_.convertToView(field_.bounds(), nullptr);
        return shown ? Rect{shown->convertToScreen(inWindow.origin), inWindow.size} : Rect{};
    }
    AccessibleElement *parent() const override { return nullptr; }

  private:
    SearchField &field_;
};

// Text a key types: printable scalars only, no controls and no function keys.
bool typesText(std::string_view characters) {
    if (characters.empty() || !unicode::isValidUtf8(characters)) {
        return false;
    }
    std::size_t at = 0;
    char32_t scalar = 0;
    while (at < characters.size()) {
        // One unfit scalar refuses the whole string: a tab (0x09) fails, a space (0x20) is the
        // lowest accepted. The loop relies on decodeScalar moving at forward.
        if (!unicode::decodeScalar(characters, at, scalar) || scalar < 0x20 || scalar == 0x7F ||
            FunctionKeyCharacters::contains(scalar)) {
            return false;
        }
    }
    return true;
}

} // namespace

SearchField::SearchField(const Fonts &fonts) : fonts_(fonts) {}

SearchField::~SearchField() = default;

std::optional<std::string_view> SearchField::command(const Event &event) {
    const bool shift = event.modifiers.contains(Modifier::shift);
    switch (event.keyCode) {
    case KeyCode::downArrow:
        return "moveDown:";
    case KeyCode::upArrow:
        return "moveUp:";
    case KeyCode::leftArrow:
        return "moveLeft:";
    case KeyCode::rightArrow:
        return "moveRight:";
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        return "insertNewline:";
    case KeyCode::escape:
        return "cancelOperation:";
    case KeyCode::tab:
        return shift ? "insertBacktab:" : "insertTab:";
    case KeyCode::deleteKey:
        return "deleteBackward:";
    case KeyCode::forwardDelete:
        return "deleteForward:";
    default:
        return std::nullopt;
    }
}

void SearchField::keyDown(const Event &event) {
    if (!enabled) {
        return;
    }
    // Tested before the command lookup, so that Command with an arrow goes to the superviews
    // instead of becoming an editing command.
    if (event.modifiers.contains(Modifier::command) ||
        event.modifiers.contains(Modifier::control)) {
        View::keyDown(event);
        return;
    }
    if (const auto name = command(event)) {
        // Without a doCommand hook, or when it returns false, the field acts itself. Either way
        // the key ends here, even for a command that handle ignores.
        if (!(delegate.doCommand && delegate.doCommand(*name))) {
            handle(*name);
        }
        return;
    }
    if (typesText(event.characters)) {
        edit(text_ + event.characters);
        if (sendsSearchStringImmediately) {
            changed();
        }
    }
}

void SearchField::handle(std::string_view command) {
    if (command == "deleteBackward:") {
        const auto clusters = unicode::graphemes(text_);
        if (!clusters.empty()) {
            // The clusters are views into text_, so the distance from its start is the last one's
            // byte offset: 2 for "ab" plus an accented letter, which leaves "ab". substr copies
            // before edit replaces the string.
            edit(text_.substr(0, static_cast<std::size_t>(clusters.back().data() - text_.data())));
            if (sendsSearchStringImmediately) {
                changed();
            }
        }
    } else if (command == "cancelOperation:") {
        if (!text_.empty()) {
            edit({});
            changed();
        }
    } else if (command == "insertNewline:") {
        // Return reports the text only when the keystrokes did not already do so.
        if (!sendsSearchStringImmediately) {
            changed();
        }
    } else if (command == "insertTab:" || command == "insertBacktab:") {
        const std::shared_ptr<View> next = nextKeyView.lock();
        if (Window *shown = window(); shown != nullptr && next) {
            shown->makeFirstResponder(next.get());
        }
    }
}

void SearchField::edit(std::string text) {
    if (allowsUndo) {
        // The old text is captured by value before text_ is overwritten. Undoing assigns it
        // directly and notifies the delegate whatever sendsSearchStringImmediately says.
        undo_.registerUndo([this, before = text_] {
            text_ = before;
            changed();
        });
    }
    text_ = std::move(text);
}

void SearchField::changed() {
    if (delegate.textDidChange) {
        delegate.textDidChange();
    }
}

Size SearchField::fittingSize() const {
    const Size room = currentPadding();
    // Measures the placeholder, not the text, so typing does not change the size. A placeholder 40
    // wide gives 40 + 2 * 8 = 56 at the regular size.
    const double width = fonts_.measure(placeholder, font).width;
    return {width + 2 * room.width, fonts_.lineHeight(font) + 2 * room.height};
}

void SearchField::draw(Canvas &canvas) {
    const Appearance appearance = effectiveAppearance();
    // Half a unit in, the stroke of width 1 stays within the bounds. The radius drops below 6 for
    // low fields: a height of 9 gives a box of 8 and a radius of 4.
    const Rect box = bounds().insetBy(0.5, 0.5);
    const auto outline = BezierPath::roundedRect(box, std::min(6.0, box.height() / 2));
    canvas.fill(outline, systemColor(SystemColor::controlBackground, appearance));
    canvas.stroke(outline, {.width = 1}, systemColor(SystemColor::separator, appearance));
    const Size room = currentPadding();
    const bool empty = text_.empty();
    canvas.drawText(
        empty ? placeholder : text_, bounds().insetBy(room.width, room.height),
        {.font = font,
         .color = systemColor(empty ? SystemColor::secondaryLabel : SystemColor::label, appearance),
         .truncatesEnd = true});
}

AccessibleElement *SearchField::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<SearchFieldElement>(*this);
    }
    return element_.get();
}

} // namespace moorlane::platform
