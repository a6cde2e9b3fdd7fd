#include "Moorlane/previews/WindowPreviewViews.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Animation.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

constexpr std::uint16_t keyW = 13;
constexpr std::uint16_t keyM = 46;
constexpr double controlSize = 18;
// The icon is drawn for a proposed rectangle of 128 points.
constexpr int iconPixels = 256;
constexpr int picturePixels = 1024;

std::shared_ptr<const platform::Bitmap>
bitmapOf(const std::shared_ptr<const platform::Image> &image, int pixels) {
    if (!image) {
        return nullptr;
    }
    if (const platform::Bitmap *own = image->bitmap()) {
        // Shares the image's pixels, keeping the image alive, rather than copying them.
        return std::shared_ptr<const platform::Bitmap>(image, own);
    }
    std::optional<platform::Bitmap> raster = image->rasterize(pixels);
    return raster ? std::make_shared<const platform::Bitmap>(std::move(*raster)) : nullptr;
}

void postAccessibility(platform::AccessibleElement *element,
                       platform::AccessibleNotification notification) {
    platform::Accessibility *accessibility = platform::Platform::current().accessibility.get();
    if (accessibility != nullptr && element != nullptr) {
        accessibility->post(*element, notification);
    }
}

Rect previewOnScreen(const platform::View &view, Rect inBounds) {
    const platform::Window *window = view.window();
    if (window == nullptr) {
        return {};
    }
    const Rect inWindow = view.convertToView(inBounds, nullptr);
    return {window->convertToScreen(inWindow.origin), inWindow.size};
}

std::string minimizeLabel(bool minimized) {
    return StringTables::lookup(minimized ? "Restore Window" : "Minimize Window");
}

std::shared_ptr<platform::PushButton> controlButton(const platform::Fonts &fonts,
                                                    const char *symbol, const char *label) {
    auto button = std::make_shared<platform::PushButton>(fonts);
    button->bezel = platform::PushButton::Bezel::borderless;
    if (platform::Symbols *symbols = platform::Platform::current().symbols.get()) {
        button->image = symbols->image(symbol, controlSize);
    }
    button->accessibilityLabel = StringTables::lookup(label);
    button->hidden = true;
    return button;
}

} // namespace

// ---- The cell ----

class PreviewCellView::Element final : public platform::AccessibleElement {
  public:
    explicit Element(PreviewCellView &cell) : cell_(cell) {}

    platform::AccessibleRole role() const override { return platform::AccessibleRole::button; }
    std::optional<std::string> label() const override { return cell_.cell_.title; }
    platform::AccessibleValue value() const override {
        return cell_.cell_.isMinimized ? std::optional<std::string>("minimized") : std::nullopt;
    }
    std::string identifier() const override { return "window " + std::to_string(cell_.index_); }
    bool enabled() const override { return true; }
    bool focused() const override { return cell_.isSelected; }
    Rect screenFrame() const override { return previewOnScreen(cell_, cell_.bounds()); }
    platform::AccessibleElement *parent() const override {
        const auto owner = cell_.owner_.lock();
        return owner ? owner->accessibilityElement() : nullptr;
    }
    bool perform(platform::AccessibleAction action) override {
        if (action != platform::AccessibleAction::press || cell_.owner_.expired()) {
            return false;
        }
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        if (loop == nullptr) {
            return false;
        }
        loop->post([owner = cell_.owner_, index = cell_.index_] {
            const auto list = owner.lock();
            if (list && list->onActivate) {
                list->onActivate(index);
            }
        });
        return true;
    }
    std::vector<platform::CustomAction> customActions() const override {
        if (!cell_.cell_.hasControls || cell_.owner_.expired()) {
            return {};
        }
        const std::weak_ptr<WindowPreviewView> owner = cell_.owner_;
        const std::size_t index = cell_.index_;
        return {{StringTables::lookup("Close Window"),
                 [owner, index] {
                     const auto list = owner.lock();
                     if (list && list->onClose) {
                         list->onClose(index);
                     }
                     return true;
                 }},
                {minimizeLabel(cell_.cell_.isMinimized), [owner, index] {
                     const auto list = owner.lock();
                     if (list && list->onMinimize) {
                         list->onMinimize(index);
                     }
                     return true;
                 }}};
    }

  private:
    PreviewCellView &cell_;
};

PreviewCellView::PreviewCellView(const platform::Fonts &fonts)
    : imageLayer_(std::make_shared<platform::Layer>()),
      iconLayer_(std::make_shared<platform::Layer>()),
      label_(std::make_shared<platform::Label>(fonts)),
      closeButton_(controlButton(fonts, "xmark.circle.fill", "Close Window")),
      minimizeButton_(controlButton(fonts, "minus.circle.fill", "Minimize Window")),
      element_(std::make_unique<Element>(*this)) {
    setWantsLayer(true);
    layer()->cornerRadius = 8;
    imageLayer_->gravity = platform::Gravity::resizeAspect;
    imageLayer_->cornerRadius = 5;
    imageLayer_->masksToBounds = true;
    imageLayer_->minFilter = platform::Filter::trilinear;
    iconLayer_->gravity = platform::Gravity::resizeAspect;
    layer()->addSublayer(imageLayer_);
    layer()->addSublayer(iconLayer_);
    label_->font = platform::Font::system(11, platform::FontWeight::medium);
    label_->alignment = platform::TextAlignment::center;
    label_->truncatesMiddle = true;
    addSubview(label_);
    addSubview(closeButton_);
    addSubview(minimizeButton_);
    // Cells come and go while the panel keeps its window and size, so no resize of the window
    // asks them for their areas: the area follows the visible rectangle, so it is made once here.
    updateTrackingAreas();
}

PreviewCellView::~PreviewCellView() = default;

void PreviewCellView::configure(const WindowPreviewCell &cell, std::size_t index,
                                std::weak_ptr<WindowPreviewView> owner) {
    cell_ = cell;
    index_ = index;
    owner_ = std::move(owner);
    label_->text = cell.title;
    toolTip = cell.title;
    imageLayer_->contents = bitmapOf(cell.image, picturePixels);
    iconLayer_->contents = bitmapOf(cell.placeholder, iconPixels);
    const float opacity = cell.isMinimized ? static_cast<float>(minimizedOpacity) : 1.0F;
    imageLayer_->opacity = opacity;
    iconLayer_->opacity = opacity;
    minimizeButton_->accessibilityLabel = minimizeLabel(cell.isMinimized);
    const std::weak_ptr<WindowPreviewView> weak = owner_;
    closeButton_->action = [weak, index] {
        const auto list = weak.lock();
        if (list && list->onClose) {
            list->onClose(index);
        }
    };
    minimizeButton_->action = [weak, index] {
        const auto list = weak.lock();
        if (list && list->onMinimize) {
            list->onMinimize(index);
        }
    };
    setNeedsLayout();
    updateState();
}

void PreviewCellView::setImage(std::shared_ptr<const platform::Image> image) {
    const bool first = !cell_.image;
    cell_.image = std::move(image);
    imageLayer_->contents = bitmapOf(cell_.image, picturePixels);
    if (first && cell_.image && !QuilletAccessibility::reduceMotion()) {
        platform::Clock *clock = platform::Platform::current().clock.get();
        imageLayer_->addAnimation("picture",
                                  {.kind = platform::LayerAnimation::Kind::fadeTransition,
                                   .values = {0, 1},
                                   .duration = fadeSeconds,
                                   .beginTime = clock ? clock->monotonic() : 0});
    }
    updateState();
}

void PreviewCellView::updateState() {
    const bool highlighted = hovering || isSelected;
    const platform::Color labelColour =
        platform::systemColor(platform::SystemColor::label, effectiveAppearance());
    const double fill = QuilletAccessibility::increaseContrast() ? 0.3 : 0.14;
    layer()->background = labelColour.withAlpha(highlighted ? fill : 0);
    layer()->borderWidth = isSelected ? 2 : 0;
    layer()->borderColor =
        platform::systemColor(platform::SystemColor::controlAccent, effectiveAppearance());
    iconLayer_->hidden = cell_.image != nullptr;
    const bool controls = highlighted && cell_.hasControls;
    closeButton_->hidden = !controls;
    minimizeButton_->hidden = !controls;
}

void PreviewCellView::layout() {
    const double width = bounds().width();
    const double height = bounds().height();
    // The picture and the icon sit in the layer's own coordinates: the view's bounds.
    layer()->bounds = {{0, 0}, bounds().size};
    const Rect area =
        Rect{{0, titleStrip}, {width, std::max(height - titleStrip, 0.0)}}.insetBy(4, 4);
    imageLayer_->bounds = {{0, 0}, area.size};
    imageLayer_->position = {area.midX(), area.midY()};
    const double side = std::min(0.55 * area.height(), 64.0);
    iconLayer_->bounds = {{0, 0}, {side, side}};
    iconLayer_->position = {area.midX(), area.midY()};
    label_->setFrame({{6, 3}, {std::max(width - 12, 0.0), 16}});
    closeButton_->setFrame({{6, height - 24}, {controlSize, controlSize}});
    minimizeButton_->setFrame({{28, height - 24}, {controlSize, controlSize}});
}

void PreviewCellView::updateTrackingAreas() {
    if (tracking_) {
        removeTrackingArea(*tracking_);
    }
    tracking_ = addTrackingArea({.options = platform::TrackingArea::enteredAndExited |
                                            platform::TrackingArea::activeAlways |
                                            platform::TrackingArea::inVisibleRect});
}

void PreviewCellView::mouseEntered() {
    hovering = true;
    updateState();
}

void PreviewCellView::mouseExited() {
    hovering = false;
    updateState();
}

void PreviewCellView::mouseUp(const platform::Event &event) {
    const Point inWindow = event.locationInWindow;
    const Point local = convertFromView(inWindow, nullptr);
    const auto list = owner_.lock();
    if (bounds().contains(local) && list && list->onActivate) {
        list->onActivate(index_);
    }
}

platform::AccessibleElement *PreviewCellView::accessibilityElement() { return element_.get(); }

// ---- The list ----

class WindowPreviewView::Element final : public platform::AccessibleElement {
  public:
    explicit Element(WindowPreviewView &list) : list_(list) {}

    platform::AccessibleRole role() const override { return platform::AccessibleRole::list; }
    std::optional<std::string> label() const override { return list_.title_; }
    std::string identifier() const override { return "windows"; }
    bool enabled() const override { return true; }
    std::optional<platform::AccessibleOrientation> orientation() const override {
        return list_.horizontal_ ? platform::AccessibleOrientation::horizontal
                                 : platform::AccessibleOrientation::vertical;
    }
    Rect screenFrame() const override { return previewOnScreen(list_, list_.bounds()); }
    platform::AccessibleElement *parent() const override { return nullptr; }
    std::vector<platform::AccessibleElement *> children() const override {
        std::vector<platform::AccessibleElement *> out;
        for (const auto &cell : list_.cellViews_) {
            out.push_back(cell->accessibilityElement());
        }
        return out;
    }
    platform::AccessibleElement *focusedElement() const override {
        if (list_.selectedIndex_ && *list_.selectedIndex_ < list_.cellViews_.size()) {
            return list_.cellViews_[*list_.selectedIndex_]->accessibilityElement();
        }
        return nullptr;
    }

  private:
    WindowPreviewView &list_;
};

WindowPreviewView::WindowPreviewView(const platform::Fonts &fonts)
    : fonts_(fonts), element_(std::make_unique<Element>(*this)) {
    setWantsLayer(true);
}

WindowPreviewView::~WindowPreviewView() = default;

void WindowPreviewView::configure(std::vector<WindowPreviewCell> cells,
                                  const std::vector<Rect> &frames, std::string title,
                                  bool horizontal) {
    cells_ = std::move(cells);
    title_ = std::move(title);
    horizontal_ = horizontal;
    while (cellViews_.size() > cells_.size()) {
        cellViews_.back()->removeFromSuperview();
        cellViews_.pop_back();
    }
    while (cellViews_.size() < cells_.size()) {
        auto made = std::make_shared<PreviewCellView>(fonts_);
        addSubview(made);
        cellViews_.push_back(std::move(made));
    }
    const auto self = std::static_pointer_cast<WindowPreviewView>(shared_from_this());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cellViews_[i]->setFrame(i < frames.size() ? frames[i] : Rect{});
        cellViews_[i]->configure(cells_[i], i, self);
    }
    if (selectedIndex_ && *selectedIndex_ >= cells_.size()) {
        select(cells_.empty() ? std::nullopt : std::optional<std::size_t>(cells_.size() - 1));
    }
}

void WindowPreviewView::select(std::optional<std::size_t> index) {
    selectedIndex_ = index;
    for (std::size_t i = 0; i < cellViews_.size(); ++i) {
        cellViews_[i]->isSelected = index && *index == i;
        cellViews_[i]->updateState();
    }
    if (index && *index < cellViews_.size()) {
        postAccessibility(cellViews_[*index]->accessibilityElement(),
                          platform::AccessibleNotification::focusedElementChanged);
    }
}

void WindowPreviewView::setImage(std::shared_ptr<const platform::Image> image, std::size_t index) {
    if (index >= cells_.size() || index >= cellViews_.size()) {
        return;
    }
    cells_[index].image = image;
    cellViews_[index]->setImage(std::move(image));
}

Point WindowPreviewView::overflowAnchor() const {
    const Rect rect = cellViews_.empty() ? bounds() : cellViews_.back()->frame();
    return {rect.midX(), rect.midY()};
}

std::optional<std::size_t> WindowPreviewView::neighbour(std::size_t index, int dx, int dy) const {
    if (index >= cellViews_.size()) {
        return std::nullopt;
    }
    const Rect from = cellViews_[index]->frame();
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < cellViews_.size(); ++i) {
        const Rect to = cellViews_[i]->frame();
        const double across = to.midX() - from.midX();
        const double along = to.midY() - from.midY();
        bool candidate = false;
        if (dx != 0) {
            candidate = std::abs(along) < 1 && across * dx > 0;
        } else if (dy != 0) {
            // Down (dy 1) is towards smaller y: the origin is at the bottom left.
            candidate = std::abs(across) < 1 && along * -dy > 0;
        }
        if (!candidate) {
            continue;
        }
        const double distance = std::abs(across) + std::abs(along);
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void WindowPreviewView::keyDown(const platform::Event &event) {
    const std::size_t count = cells_.size();
    if (count == 0) {
        if (onCancel) {
            onCancel();
        }
        return;
    }
    const bool command = event.modifiers.contains(platform::Modifier::command);
    const std::size_t current = std::min(selectedIndex_.value_or(0), count - 1);
    const std::size_t next = (current + 1) % count;
    const std::size_t previous = (current + count - 1) % count;
    const auto move = [&](std::optional<std::size_t> to, std::size_t otherwise) {
        select(to.value_or(otherwise));
    };
    using platform::KeyCode;
    switch (event.keyCode) {
    case KeyCode::returnKey:
    case KeyCode::space:
    case KeyCode::keypadEnter:
        if (onActivate) {
            onActivate(current);
        }
        return;
    case keyW:
        if (command && cells_[current].hasControls && onClose) {
            onClose(current);
        }
        return;
    case keyM:
        if (command && cells_[current].hasControls && onMinimize) {
            onMinimize(current);
        }
        return;
    case KeyCode::tab:
        select(event.modifiers.contains(platform::Modifier::shift) ? previous : next);
        return;
    case KeyCode::leftArrow:
        move(neighbour(current, -1, 0), previous);
        return;
    case KeyCode::rightArrow:
        move(neighbour(current, 1, 0), next);
        return;
    case KeyCode::downArrow:
        move(neighbour(current, 0, 1), next);
        return;
    case KeyCode::upArrow:
        move(neighbour(current, 0, -1), previous);
        return;
    case KeyCode::escape:
        if (onCancel) {
            onCancel();
        }
        return;
    default:
        // Other keys stop here; with Command they close the panel.
        if (command && onCancel) {
            onCancel();
        }
        return;
    }
}

void WindowPreviewView::updateTrackingAreas() {
    if (tracking_) {
        removeTrackingArea(*tracking_);
    }
    tracking_ = addTrackingArea({.options = platform::TrackingArea::enteredAndExited |
                                            platform::TrackingArea::activeAlways |
                                            platform::TrackingArea::inVisibleRect});
}

void WindowPreviewView::mouseEntered() {
    if (onPointer) {
        onPointer(true);
    }
}

void WindowPreviewView::mouseExited() {
    if (onPointer) {
        onPointer(false);
    }
}

platform::AccessibleElement *WindowPreviewView::accessibilityElement() { return element_.get(); }

// ---- The hint ----

PictureHintView::PictureHintView(const platform::Fonts &fonts)
    : label_(std::make_shared<platform::Label>(fonts)),
      button_(std::make_shared<platform::PushButton>(fonts, StringTables::lookup("Grant…"))) {
    label_->font = platform::Font::system(11);
    label_->textColor = platform::SystemColor::secondaryLabel;
    label_->wraps = true;
    label_->maximumLines = 2;
    const std::string permission = StringTables::lookup(
        platform::Platform::current().systemMajorVersion >= 27 ? "Screen & System Audio Recording"
                                                               : "Screen Recording");
    label_->text =
        formatText("%@: %@", {permission, StringTables::lookup("Not granted (optional)")});
    button_->controlSize = platform::ControlSize::small;
    button_->action = [this] { grant(); };
    addSubview(label_);
    addSubview(button_);
}

void PictureHintView::grant() {
    if (onGrant) {
        onGrant();
    }
}

void PictureHintView::layout() {
    const Rect area = bounds();
    const Size fitting = button_->fittingSize();
    const double buttonWidth = std::min(fitting.width, area.width());
    button_->setFrame({{std::max(area.width() - buttonWidth, 0.0),
                        std::round((area.height() - fitting.height) / 2)},
                       {buttonWidth, fitting.height}});
    const double labelWidth = std::max(button_->frame().minX() - 8, 0.0);
    label_->setFrame({{0, 0}, {labelWidth, area.height()}});
    const double labelHeight = std::min(label_->fittingSize(labelWidth).height, area.height());
    label_->setFrame(
        {{0, std::round((area.height() - labelHeight) / 2)}, {labelWidth, labelHeight}});
}

} // namespace moorlane
