// Alerts, open and save panels, and the beep: every question the application puts to the user
// in a window of the system's.
//
//     AlertAnswer answer = dialogs.runModal({.message = "Replace the docks?",
//                                            .buttons = {{"Replace"}, {"Cancel"}}});
//     if (answer.response == Alert::firstButton) ...    // 1000 + the button's index
//     if (auto files = dialogs.chooseFiles({.allowsFolders = true})) ...
//
// A closed alert answers Alert::closed (−1001), a cancelled panel nothing. Main thread only;
// runModal returns once the alert is answered, and the main loop may turn meanwhile (in the
// modal mode only).
//
// present shows the alert as an ordinary window and returns at once; the answer comes later
// on the main loop, once:
//
//     auto shown = dialogs.present(alert, [](const AlertAnswer &answer) { ... });
//     shown->orderFrontRegardless();      // brought forward on a reopen
//     shown->dismiss();                   // gone without an answer (the owner answers itself)
#pragma once

#include "foundation/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

enum class AlertStyle { informational, warning, critical };

struct AlertButton {
    std::string title;
    // Drawn as a destructive action (the user loses something for good).
    bool destructive = false;
    // The key that presses the button ("\x1b": Escape); empty: the system's choice.
    std::string keyEquivalent{};
    // What assistive technology reads; empty: the title.
    std::string accessibilityLabel{};
    bool operator==(const AlertButton &) const = default;
};

struct TextField {
    std::string placeholder{};
    std::string initialText{};
    bool operator==(const TextField &) const = default;
};

struct Checkbox {
    std::string title;
    bool initiallyOn = false;
    bool operator==(const Checkbox &) const = default;
};

// A label below the alert's text (its accessory), for a text the user may need to copy.
struct AccessoryText {
    std::string text;
    bool selectable = true;
    // Breaks lines between any two characters, not only at spaces.
    bool wrapsAnyCharacter = true;
    int maximumLines = 3;
    double preferredMaximumWidth = 320;
    // The label's frame, from the origin.
    double width = 320;
    double height = 60;
    // A read-only text view in a bezelled scroll view with a vertical scroller (the frame's
    // size), its text in the monospaced system font of `fontSize` points; not a label.
    bool scrolls = false;
    bool monospaced = false;
    double fontSize = 0;
    // The text view's own frame inside the scroll view.
    double textWidth = 0;
    std::string accessibilityLabel{};
    // The text takes the keyboard when the alert opens, and Return there presses the first
    // button (the text is never editable).
    bool firstResponder = false;
    bool returnPressesFirstButton = false;
    bool operator==(const AccessoryText &) const = default;
};

struct Alert {
    static constexpr int firstButton = 1000;
    static constexpr int closed = -1001;

    AlertStyle style = AlertStyle::informational;
    std::string message{};
    std::string informative{};
    std::vector<AlertButton> buttons{};
    // Stacked, top first.
    std::vector<TextField> fields{};
    std::optional<std::size_t> initialFirstResponder{};
    std::optional<Checkbox> checkbox{};
    // A second check box below the text (the alert's accessory), for a choice of its own.
    std::optional<Checkbox> accessoryCheckbox{};
    std::optional<AccessoryText> accessoryText{};
    bool operator==(const Alert &) const = default;
};

struct AlertAnswer {
    // Alert::firstButton + the button's index, or Alert::closed.
    int response = Alert::closed;
    std::vector<std::string> fieldTexts{};
    bool checkboxOn = false;
    bool accessoryCheckboxOn = false;
    bool operator==(const AlertAnswer &) const = default;
};

struct OpenPanelOptions {
    std::string title{};
    std::string message{};
    std::string prompt{};
    // Filename extensions; empty: any.
    std::vector<std::string> allowedTypes{};
    bool allowsFiles = true;
    bool allowsFolders = false;
    bool allowsMultiple = false;
    // The folder the panel shows first; nothing: the system's choice.
    std::optional<Path> directory{};
    // Packages (an application bundle) are entered like folders; false: chosen as one item.
    bool treatsPackagesAsDirectories = false;
};

struct SavePanelOptions {
    std::string title{};
    std::string message{};
    std::string prompt{};
    std::string suggestedName{};
    std::vector<std::string> allowedTypes{};
    // The folder the panel shows first; nothing: the system's choice.
    std::optional<Path> directory{};
    // The panel offers to make a new folder there.
    bool canCreateFolders = false;
};

// An alert shown by Dialogs::present while its window exists.
class PresentedAlert {
  public:
    virtual ~PresentedAlert() = default;
    // Neither answered nor dismissed yet.
    virtual bool isOpen() const = 0;
    virtual void orderFrontRegardless() = 0;
    // Closes the window without calling the answer: for an owner that ends the question itself.
    virtual void dismiss() = 0;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Activates the application first.
    virtual AlertAnswer runModal(const Alert &alert) = 0;
    // Shows the alert without a modal session; `onAnswer` runs later on the main loop with the
    // clicked button, or Alert::closed when the window is closed, at most once and never after
    // dismiss().
    virtual std::shared_ptr<PresentedAlert>
    present(const Alert &alert, std::function<void(const AlertAnswer &)> onAnswer) = 0;
    // Nothing: cancelled.
    virtual std::optional<std::vector<Path>> chooseFiles(const OpenPanelOptions &options) = 0;
    virtual std::optional<Path> chooseSaveLocation(const SavePanelOptions &options) = 0;
    virtual void beep() = 0;
};

} // namespace moorlane::platform
