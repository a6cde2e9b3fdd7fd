// The views of the window preview panel: the list of cells (one per window, with its picture and
// title and, when offered, close and minimise buttons) and the hint that pictures need a
// permission. They only draw and report: the preview controller configures them and takes their
// callbacks.
//
//     preview->onActivate = [weak](std::size_t i) { ... };
//     preview->configure(cells, layout.cells, "Windows of Atlas", /*horizontal=*/true);
//     preview->setImage(picture, 0);
//
// Keyboard-navigable and accessible. Main thread only.
#pragma once

#include "platform/access/AccessibleElement.h"
#include "platform/windows/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Fonts;
class Image;
class Label;
class Layer;
class PushButton;
} // namespace platform

class WindowPreviewView;

struct WindowPreviewCell {
    std::string title{};
    std::shared_ptr<const platform::Image> image{};
    // Shown while there is no picture: the application's icon.
    std::shared_ptr<const platform::Image> placeholder{};
    bool isMinimized = false;
    // The close and minimise buttons are offered.
    bool hasControls = false;
    // The windows the overflow cell stands for; 0 for a window cell.
    std::int64_t overflow = 0;
};

class PreviewCellView final : public platform::View {
  public:
    static constexpr double titleStrip = 22;
    static constexpr double minimizedOpacity = 0.55;
    static constexpr double fadeSeconds = 0.12;

    explicit PreviewCellView(const platform::Fonts &fonts);
    ~PreviewCellView() override;

    void configure(const WindowPreviewCell &cell, std::size_t index,
                   std::weak_ptr<WindowPreviewView> owner);
    // The first picture of a cell fades in (not with reduced motion); a new one replaces it at
    // once.
    void setImage(std::shared_ptr<const platform::Image> image);
    void updateState();

    void layout() override;
    void updateTrackingAreas() override;
    bool acceptsFirstMouse(const platform::Event &) const override { return true; }
    void mouseEntered() override;
    void mouseExited() override;
    void mouseDown() override {}
    void mouseUp(const platform::Event &event) override;
    platform::AccessibleElement *accessibilityElement() override;

    const WindowPreviewCell &cell() const { return cell_; }
    std::size_t index() const { return index_; }
    bool hovering = false;
    bool isSelected = false;

    const std::shared_ptr<platform::Layer> &imageLayer() const { return imageLayer_; }
    const std::shared_ptr<platform::Layer> &iconLayer() const { return iconLayer_; }
    platform::Label &label() const { return *label_; }
    platform::PushButton &closeButton() const { return *closeButton_; }
    platform::PushButton &minimizeButton() const { return *minimizeButton_; }
    std::shared_ptr<WindowPreviewView> owner() const { return owner_.lock(); }

  private:
    class Element;

    std::shared_ptr<platform::Layer> imageLayer_;
    std::shared_ptr<platform::Layer> iconLayer_;
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::PushButton> closeButton_;
    std::shared_ptr<platform::PushButton> minimizeButton_;
    std::weak_ptr<WindowPreviewView> owner_;
    std::size_t index_ = 0;
    WindowPreviewCell cell_{};
    std::optional<platform::TrackingArea::Id> tracking_;
    std::unique_ptr<Element> element_;
};

class WindowPreviewView final : public platform::View {
  public:
    explicit WindowPreviewView(const platform::Fonts &fonts);
    ~WindowPreviewView() override;

    std::function<void(std::size_t)> onActivate;
    std::function<void(std::size_t)> onClose;
    std::function<void(std::size_t)> onMinimize;
    // The pointer entered (true) or left (false) the list.
    std::function<void(bool)> onPointer;
    std::function<void()> onCancel;

    // Frames of the panel's coordinates; a cell without a frame gets an empty one.
    void configure(std::vector<WindowPreviewCell> cells, const std::vector<Rect> &frames,
                   std::string title, bool horizontal);
    void select(std::optional<std::size_t> index);
    void setImage(std::shared_ptr<const platform::Image> image, std::size_t index);
    // Where the overflow menu opens: the middle of the last cell.
    Point overflowAnchor() const;
    // The nearest cell's index in the same row (dx) or column (dy, 1 is down); none without
    // one.
    std::optional<std::size_t> neighbour(std::size_t index, int dx, int dy) const;

    const std::vector<WindowPreviewCell> &cells() const { return cells_; }
    const std::vector<std::shared_ptr<PreviewCellView>> &cellViews() const { return cellViews_; }
    std::optional<std::size_t> selectedIndex() const { return selectedIndex_; }
    bool horizontal() const { return horizontal_; }
    const std::string &title() const { return title_; }

    bool acceptsFirstResponder() const override { return true; }
    bool acceptsFirstMouse(const platform::Event &) const override { return true; }
    void keyDown(const platform::Event &event) override;
    void updateTrackingAreas() override;
    void mouseEntered() override;
    void mouseExited() override;
    platform::AccessibleElement *accessibilityElement() override;

  private:
    class Element;

    const platform::Fonts &fonts_;
    std::vector<WindowPreviewCell> cells_;
    std::vector<std::shared_ptr<PreviewCellView>> cellViews_;
    std::optional<std::size_t> selectedIndex_;
    bool horizontal_ = true;
    std::string title_;
    std::optional<platform::TrackingArea::Id> tracking_;
    std::unique_ptr<Element> element_;
};

// Pictures need a permission: its name and state, and a button to grant it.
class PictureHintView final : public platform::View {
  public:
    explicit PictureHintView(const platform::Fonts &fonts);

    std::function<void()> onGrant;

    void layout() override;
    bool acceptsFirstMouse(const platform::Event &) const override { return true; }
    void grant();

    platform::Label &label() const { return *label_; }
    platform::PushButton &button() const { return *button_; }

  private:
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::PushButton> button_;
};

} // namespace moorlane
