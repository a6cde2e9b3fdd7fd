// A one-line search field that edits through its window's field editor: typing changes its text
// and tells the delegate at every keystroke; the keys that are commands (the arrows, Return,
// Escape, Tab, Delete) go to the delegate first, which may take them, and the field handles the
// rest itself.
//
//     auto field = std::make_shared<SearchField>(*platform.fonts);
//     field->placeholder = "Search";
//     field->delegate.textDidChange = [&] { query(field->text()); };
//     field->delegate.doCommand = [&](std::string_view command) {
//         return command == "moveDown:" && (move(1), true);
//     };
//     window->makeFirstResponder(field.get());   // the field editor takes the keys
//
// The caret stays at the end of the text: typing appends, Delete removes the last character (a
// grapheme cluster). Of the commands the delegate leaves, the field clears its text on
// "cancelOperation:" (telling the delegate), passes "insertTab:" and "insertBacktab:" to its
// next key view, and ignores the others. A key with Command or Control held is no typing: it
// goes on up the superview chain. Main thread only.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/windows/UndoManager.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::platform {

class AccessibleElement;
class Fonts;
struct Event;

// Each change of the text by the keyboard registers its undo (while allowsUndo); disabled, the
// field takes no keys and no keyboard focus.
class SearchField final : public Control {
  public:
    // Room around the text by control size: left and right each, top and bottom each.
    static constexpr Size padding{8, 3};
    static constexpr Size largePadding{10, 6};

    explicit SearchField(const Fonts &fonts);
    ~SearchField() override;

    std::string placeholder{};
    // What a screen reader calls the field; the placeholder when empty.
    std::string accessibilityLabel{};
    Font font = Font::system(Font::systemFontSize(ControlSize::regular));
    ControlSize controlSize = ControlSize::regular;
    // True: the delegate hears of every keystroke; false: only of Return.
    bool sendsSearchStringImmediately = true;
    // The recent searches kept (0: none) and the defaults key they are kept under (none).
    int maximumRecents = 0;
    std::string recentsAutosaveName{};
    // False: typing leaves no undo history.
    bool allowsUndo = true;

    struct Delegate {
        // After the text changed by typing, deleting or clearing.
        std::function<void()> textDidChange{};
        // A command of the field editor ("moveDown:", "insertNewline:", ...): true when taken.
        std::function<bool(std::string_view command)> doCommand{};
    };
    Delegate delegate{};

    const std::string &text() const { return text_; }
    // Tells the delegate nothing and registers no undo.
    void setText(std::string text) { text_ = std::move(text); }
    // The history of the keyboard's changes; undoing one puts the text back and tells the
    // delegate.
    UndoManager &undoManager() { return undo_; }

    // The field editor's command for a key; nothing for typing and for keys it does not know.
    static std::optional<std::string_view> command(const Event &event);

    // As wide as the placeholder, as tall as a line of the font with the control size's padding.
    Size fittingSize() const;
    bool acceptsFirstResponder() const override { return enabled; }
    bool editsThroughFieldEditor() const override { return true; }
    void keyDown(const Event &event) override;
    void draw(Canvas &canvas) override;
    // A search field whose value is the text.
    AccessibleElement *accessibilityElement() override;

  private:
    void changed();
    // Replaces the text by the keyboard: the old one becomes an undo.
    void edit(std::string text);
    void handle(std::string_view command);
    Size currentPadding() const {
        return controlSize == ControlSize::large ? largePadding : padding;
    }

    const Fonts &fonts_;
    std::string text_;
    UndoManager undo_;
    std::unique_ptr<AccessibleElement> element_;
};

} // namespace moorlane::platform
