// The view inside the stack panel that shows every entry of a folder or group itself: one view
// for all entries, which computes each entry's rectangle, draws only the entries a dirty
// rectangle can touch, hit-tests against the same rectangles, and asks for the pictures of
// folder entries only while they are visible.
//
//     auto entries = std::make_shared<StackEntriesView>();
//     entries->setCells(cells, StackLayoutMode::grid(4, 64));
//     entries->index({20, 30});                  // the entry under a point, top-left origin
//     entries->drawDirty(canvas, dirtyRect);     // only entries in indices(dirtyRect)
//
// The view is flipped: y grows downward from its top. A fan's rectangles come unflipped from
// the panel and are turned on every use, so a change of height moves them. Main thread only.
#pragma once

#include "Moorlane/stackpanel/StackCell.h"
#include "Moorlane/stackpanel/StackPresentation.h"
#include "Moorlane/stacks/ThumbnailLoader.h"
#include "core/model/KeyboardNavigation.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/Appearance.h"
#include "platform/input/Drags.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/View.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

namespace platform {
class Canvas;
}

class StackPanelController;
class StackEntriesView;

// One entry as assistive clients see it: a button that reads everything from the entries view
// when asked, so that an element still held after the cells changed speaks for the cell now at
// its index, or for nothing. It never keeps the view alive.
class StackCellAccessibilityElement final : public platform::AccessibleElement {
  public:
    StackCellAccessibilityElement(std::weak_ptr<StackEntriesView> view, std::int64_t index)
        : view_(std::move(view)), index_(index) {}

    std::int64_t index() const { return index_; }

    platform::AccessibleRole role() const override { return platform::AccessibleRole::button; }
    std::optional<std::string> label() const override;
    platform::AccessibleValue value() const override;
    platform::AccessibleElement *parent() const override;
    // The entry's rectangle on screen; zero without the view, a window or the cell.
    Rect screenFrame() const override;
    // Broken entries too.
    bool enabled() const override { return true; }
    bool focused() const override;
    // Press opens the entry, showMenu shows its menu, each on the next turn of the main loop, so
    // that the client's call returns first; refused for an index outside the cells.
    bool perform(platform::AccessibleAction action) override;

  private:
    const StackCell *cell() const;

    std::weak_ptr<StackEntriesView> view_;
    std::int64_t index_ = 0;
};

class StackEntriesView final : public platform::View, public platform::DragDestination {
  public:
    // A half-open range of indices.
    struct Range {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
        bool operator==(const Range &) const = default;
    };

    StackEntriesView() = default;
    ~StackEntriesView() override;

    bool isFlipped() const override { return true; }
    // It takes the keys of the panel.
    bool acceptsFirstResponder() const override { return true; }
    // Draws the entries of the visible rectangle.
    void draw(platform::Canvas &canvas) override;

    // Takes over a new cell list: the highlight follows its entry, fitted titles go with a new
    // mode, and pictures and requests of entries no longer listed are dropped.
    void setCells(std::vector<StackCell> cells, StackLayoutMode mode);
    const std::vector<StackCell> &cells() const { return cells_; }
    const StackLayoutMode &mode() const { return mode_; }

    double contentHeight() const;
    Rect frameOf(std::int64_t index) const;
    Rect iconRect(std::int64_t index) const;
    std::optional<std::int64_t> index(Point point) const;
    Range indices(const Rect &rect) const;
    static std::int64_t row(double y, double height, std::int64_t limit);
    // The grid title fitted to two lines: its start, "…", and up to nine of its last
    // characters; remembered per title until the mode changes.
    std::string twoLines(const std::string &title, double width);

    // The drawing pass for a dirty rectangle, and its steps.
    void drawDirty(platform::Canvas &canvas, const Rect &dirty);
    void drawCell(platform::Canvas &canvas, std::int64_t index, bool highContrast);
    void drawGapMarker(platform::Canvas &canvas, std::int64_t before);

    // Asks for the pictures of the visible folder entries and drops requests of the others.
    void requestVisibleImages();

    // Moves the highlight to a valid index, scrolling it into view in a grid or a list when
    // asked, and tells assistive clients: the entry's element takes the focus, or an entry
    // beyond the elements is announced. Anything else clears the highlight.
    void highlight(std::optional<std::int64_t> index, bool scroll);
    // Shows the entry's context menu from the controller, where the event happened or, without
    // one, at the entry's centre; nothing for an index outside the cells, without a controller
    // or when it offers no menu.
    void showMenu(std::int64_t index, const platform::Event *event = nullptr);
    // Opens the entry through the controller, or with Command reveals it in Finder.
    void activate(std::int64_t index, platform::ModifierFlags modifiers);
    // Whether the key was handled (the key table of the panel).
    bool handleKey(const platform::Event &event);
    // Up and Down in a fan: +1 toward higher indices or -1, by the dock's edge; none otherwise.
    std::optional<std::int64_t> fanStep(std::uint16_t keyCode) const;
    // Highlights the first entry whose title begins with the text typed within a second of
    // the last key; false for a text it does not take.
    bool typeToSelect(std::string_view text);

    // ---- Pointer and keys ----
    // A click acts in a panel that is not key too.
    bool acceptsFirstMouse(const platform::Event &event) const override {
        (void)event;
        return true;
    }
    void updateTrackingAreas() override;
    void mouseEntered(const platform::Event &event) override;
    void mouseMoved(const platform::Event &event) override;
    void mouseExited(const platform::Event &event) override;
    void mouseDown(const platform::Event &event) override;
    void mouseUp(const platform::Event &event) override;
    void rightMouseDown(const platform::Event &event) override;
    // More than 5 points from the press, the pressed entry is dragged out.
    void mouseDragged(const platform::Event &event) override;
    static constexpr double dragThreshold = 5;
    // An unhandled key with Command closes the panel; others are dropped.
    void keyDown(const platform::Event &event) override;
    // The scroll view around the view takes the wheel.
    void scrollWheel(const platform::Event &event) override;

    // ---- Dragging out and dropping onto the view ----
    // Starts dragging the entry out, when the controller gives it something to carry.
    void beginDrag(std::int64_t index, const platform::Event &event);
    // Where a drop at the dragging location would go: the entry under it, and the gap before
    // the first entry that lies past it (the count of entries after the last).
    struct DropPlace {
        std::optional<std::int64_t> index;
        std::int64_t gap = 0;
        bool operator==(const DropPlace &) const = default;
    };
    DropPlace dropPlace(Point inView) const;
    std::vector<std::string> registeredTypes() const override;
    unsigned entered(const platform::DraggingInfo &info) override;
    unsigned updated(const platform::DraggingInfo &info) override;
    void exited(const platform::DraggingInfo &info) override;
    // A drag that spring-loaded the panel closes it when it ends anywhere else.
    void ended(const platform::DraggingInfo &info) override;
    bool perform(const platform::DraggingInfo &info) override;

    // The list of entries; its children are made for the first 2,000 cells only.
    platform::AccessibleElement *accessibilityElement() override;
    std::vector<platform::AccessibleElement *> accessibilityChildren();
    // The element of the entry at the index; nullptr beyond the elements.
    StackCellAccessibilityElement *accessibilityElementAt(std::int64_t index);
    static constexpr std::size_t maxAccessibilityChildren = 2000;
    // Where entries are visible; by default the view's visible rectangle.
    std::function<Rect()> visibleArea;

    // The key of a cell across cell lists: a member's ID, "finder", or an entry's path (its
    // title without one).
    static std::string entryKey(const StackCell &cell);

    std::weak_ptr<StackPanelController> controller;
    std::optional<std::int64_t> highlighted;
    std::optional<std::int64_t> pressed;
    Point pressPoint{};
    platform::ModifierFlags pressModifiers{};
    bool dragging = false;
    std::optional<platform::TrackingArea::Id> tracking;
    std::optional<std::int64_t> dropIndex;
    std::optional<std::int64_t> dropGap;
    double backingScale = 2;
    bool showsPreviews = false;
    DockEdge edge = DockEdge::bottom;
    platform::Appearance appearance = platform::Appearance::dark;

    const std::map<std::string, ThumbnailLoader::ImageRef> &images() const { return images_; }
    const std::map<std::string, ThumbnailLoader::Token> &tokens() const { return tokens_; }
    const std::map<std::string, std::string> &fitted() const { return fitted_; }

    static constexpr std::size_t maxImages = 400;

  private:
    std::int64_t count() const { return static_cast<std::int64_t>(cells_.size()); }
    std::int64_t columns() const;
    double pictureSize() const;
    void imageArrived(const std::string &key, ThumbnailLoader::ImageRef image, bool final);

    class DragOutSource;
    // The drag out ended at the screen point with the operation (none: nothing took it).
    void dragOutEnded(Point screen, unsigned operation);
    std::shared_ptr<DragOutSource> dragOutSource_;

    std::vector<StackCell> cells_;
    StackLayoutMode mode_{};
    std::map<std::string, ThumbnailLoader::ImageRef> images_;
    std::map<std::string, ThumbnailLoader::Token> tokens_;
    std::map<std::string, std::string> fitted_;
    TypeAheadBuffer typed_{{.cyclesSameLetter = false, .maxBytes = 64}};
    std::unique_ptr<platform::AccessibleElement> listElement_;
    std::vector<std::unique_ptr<StackCellAccessibilityElement>> accessibilityCells_;
    // Picture updates hold the view through this, weakly.
    std::shared_ptr<StackEntriesView *> self_ = std::make_shared<StackEntriesView *>(this);
};

} // namespace moorlane
