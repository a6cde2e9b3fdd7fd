// The stack panel as the dock manager sees it: a drag of one of its entries counts as a drag
// inside the docks while it runs, and a menu of an entry holds key focus ("menu") while it
// tracks. It is a tile popover that keeps hover previews away and survives rebuilds of its dock.
// The panel's grid, list and type-ahead come with the stack panel; until then it keeps only
// these, and its popover window stays empty.
//
//     StackPanelController panel(keyFocus, [&](int delta) { manager.changeInternalDrag(delta); });
//     panel.entryDragBegan();  ...  panel.entryDragEnded();
//     panel.menuBegan();       ...  panel.menuEnded();
//
// Main thread only.
#pragma once

#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/kit/KeyFocusController.h"

#include <functional>
#include <memory>
#include <optional>

namespace moorlane {

// What holds the open panel's attention: the pointer, the keyboard, or a drag over it.
enum class StackFocus { pointer, keyboard, drag };
// Why the panel closed itself.
enum class StackDismissReason { dragEnded };

class StackPanelController final : public DockPopover {
  public:
    // `internalDrag` is told +1 when an entry drag starts and -1 when it ends. The key-focus
    // controller must outlive the panel.
    StackPanelController(KeyFocusController &keyFocus, std::function<void(int)> internalDrag)
        : keyFocus_(keyFocus), internalDrag_(std::move(internalDrag)) {}
    ~StackPanelController() override {
        entryDragEnded();
        menuEnded();
    }
    StackPanelController(const StackPanelController &) = delete;
    StackPanelController &operator=(const StackPanelController &) = delete;

    void entryDragBegan() {
        if (dragging_) {
            return;
        }
        dragging_ = true;
        if (internalDrag_) {
            internalDrag_(1);
        }
    }
    void entryDragEnded() {
        if (!dragging_) {
            return;
        }
        dragging_ = false;
        if (internalDrag_) {
            internalDrag_(-1);
        }
    }
    void menuBegan() {
        if (!menuToken_) {
            menuToken_ = keyFocus_.push("menu");
        }
    }
    void menuEnded() {
        if (menuToken_) {
            keyFocus_.pop(*menuToken_);
            menuToken_.reset();
        }
    }

    // Made at first use, from the installed platform's windows.
    DockPopoverPanel &panel() override {
        if (!panel_) {
            panel_ = std::make_unique<DockPopoverPanel>();
        }
        return *panel_;
    }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &anchor) override { anchor_ = anchor; }
    void didDismiss(PopoverDismissReason) override { anchor_.reset(); }
    bool staysOpenAcrossRebuilds() const override { return true; }
    // Where it points while presented.
    const std::optional<PopoverAnchor> &anchor() const { return anchor_; }

    // ---- Drops ----
    StackFocus focus = StackFocus::pointer;
    // Closes the panel for the reason; until the panel shows its entries it only records why
    // and tells `onClose`.
    void close(StackDismissReason reason) {
        closedFor_ = reason;
        if (onClose) {
            onClose(reason);
        }
    }
    std::function<void(StackDismissReason)> onClose;
    const std::optional<StackDismissReason> &closedFor() const { return closedFor_; }

  private:
    KeyFocusController &keyFocus_;
    std::function<void(int)> internalDrag_;
    bool dragging_ = false;
    std::optional<Uuid> menuToken_;
    std::unique_ptr<DockPopoverPanel> panel_;
    std::optional<PopoverAnchor> anchor_;
    std::optional<StackDismissReason> closedFor_;
};

} // namespace moorlane
