#include "platform/windows/TableView.h"

#include "platform/access/AccessibleElement.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace moorlane::platform {

namespace {

Rect onScreen(const View &view) {
    const Window *shown = view.window();
    const Rect inWindow = view.convertToView(view.bounds(), nullptr);
    return shown ? Rect{shown->convertToScreen(inWindow.origin), inWindow.size} : Rect{};
}

class TableCellElement final : public AccessibleElement {
  public:
    explicit TableCellElement(TableCellView &cell) : cell_(cell) {}

    AccessibleRole role() const override { return AccessibleRole::row; }
    std::optional<std::string> label() const override { return cell_.accessibilityLabel; }
    std::string identifier() const override { return cell_.identifier; }
    bool enabled() const override { return true; }
    bool selected() const override { return cell_.selected; }
    Rect screenFrame() const override { return onScreen(cell_); }
    AccessibleElement *parent() const override {
        for (View *up = cell_.superview(); up != nullptr; up = up->superview()) {
            if (dynamic_cast<TableView *>(up) != nullptr) {
                return up->accessibilityElement();
            }
        }
        return nullptr;
    }

  private:
    TableCellView &cell_;
};

class TableElement final : public AccessibleElement {
  public:
    explicit TableElement(TableView &table) : table_(table) {}

    AccessibleRole role() const override { return AccessibleRole::table; }
    std::optional<std::string> label() const override { return table_.accessibilityLabel; }
    std::string identifier() const override { return table_.identifier; }
    bool enabled() const override { return table_.enabled; }
    bool focused() const override {
        const Window *shown = table_.window();
        return shown != nullptr && shown->firstResponder() == &table_;
    }
    Rect screenFrame() const override { return onScreen(table_); }
    AccessibleElement *parent() const override { return nullptr; }
    std::vector<AccessibleElement *> children() const override {
        std::vector<AccessibleElement *> rows;
        for (std::size_t row = 0; row < table_.numberOfRows(); ++row) {
            if (View *view = table_.viewAtRow(row)) {
                if (AccessibleElement *element = view->accessibilityElement()) {
                    rows.push_back(element);
                }
            }
        }
        return rows;
    }

  private:
    TableView &table_;
};

// The scroll view the table is the document of, through its clip view.
ScrollView *enclosingScrollView(const View &view) {
    const View *clip = view.superview();
    return clip != nullptr ? dynamic_cast<ScrollView *>(clip->superview()) : nullptr;
}

} // namespace

void ImageView::draw(Canvas &canvas) {
    if (!image) {
        return;
    }
    const Size size = image->size();
    const Rect room = bounds();
    if (!(size.width > 0) || !(size.height > 0)) {
        return;
    }
    const double scale = std::min({1.0, room.width() / size.width, room.height() / size.height});
    if (!(scale > 0)) {
        return;
    }
    const Size fitted{size.width * scale, size.height * scale};
    canvas.drawImage(*image,
                     {{room.midX() - fitted.width / 2, room.midY() - fitted.height / 2}, fitted});
}

TableCellView::TableCellView(const Fonts &fonts)
    : imageView(std::make_shared<ImageView>()), textField(std::make_shared<Label>(fonts)),
      detailField(std::make_shared<Label>(fonts)) {
    addSubview(imageView);
    addSubview(textField);
    addSubview(detailField);
}

TableCellView::~TableCellView() = default;

void TableCellView::layout() {
    const Rect b = bounds();
    const auto centred = [&](double height) { return b.minY() + (b.height() - height) / 2; };
    imageView->setFrame({{b.minX() + imageLeading, centred(imageSide)}, {imageSide, imageSide}});
    const Size detail = detailField->fittingSize();
    const double detailX = b.maxX() - detailTrailing - detail.width;
    detailField->setFrame({{detailX, centred(detail.height)}, detail});
    const double titleX = imageView->frame().maxX() + textSpacing;
    const Size title = textField->fittingSize();
    const double room = std::max(0.0, detailX - detailSpacing - titleX);
    textField->setFrame(
        {{titleX, centred(title.height)}, {std::min(title.width, room), title.height}});
}

AccessibleElement *TableCellView::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<TableCellElement>(*this);
    }
    return element_.get();
}

TableView::TableView() = default;

TableView::~TableView() = default;

void TableView::reloadData() {
    for (const auto &row : rows_) {
        row->removeFromSuperview();
    }
    rows_.clear();
    clicked_.reset();
    const std::size_t count = dataSource.numberOfRows ? dataSource.numberOfRows() : 0;
    rows_.reserve(count);
    for (std::size_t row = 0; row < count; ++row) {
        std::shared_ptr<View> view = dataSource.viewForRow ? dataSource.viewForRow(row) : nullptr;
        if (!view) {
            view = std::make_shared<View>();
        }
        addSubview(view);
        rows_.push_back(std::move(view));
    }
    const bool lostSelection = selected_ && *selected_ >= count;
    if (lostSelection) {
        selected_.reset();
    }
    placeRows();
    markSelection();
    if (lostSelection && selectionDidChange) {
        selectionDidChange();
    }
}

void TableView::placeRows() {
    const ScrollView *scroll = enclosingScrollView(*this);
    const double width = scroll != nullptr ? scroll->contentSize().width : frame().width();
    const double height = std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight : 0;
    setFrame({frame().origin, {width, height * static_cast<double>(rows_.size())}});
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        rows_[row]->setFrame(rectOfRow(row));
        rows_[row]->layout();
    }
    if (ScrollView *around = enclosingScrollView(*this)) {
        around->documentSizeChanged();
    }
}

void TableView::layout() { placeRows(); }

Rect TableView::rectOfRow(std::size_t row) const {
    const double height = std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight : 0;
    const double margin = style == Style::inset ? insetMargin : 0;
    return {{margin, height * static_cast<double>(row)},
            {std::max(0.0, bounds().width() - 2 * margin), height}};
}

View *TableView::viewAtRow(std::size_t row) const {
    return row < rows_.size() ? rows_[row].get() : nullptr;
}

std::optional<std::size_t> TableView::rowAtPoint(Point inTable) const {
    if (!(rowHeight > 0) || !(inTable.y >= 0) || !(inTable.x >= 0) ||
        !(inTable.x < bounds().width())) {
        return std::nullopt;
    }
    const auto row = static_cast<std::size_t>(inTable.y / rowHeight);
    return row < rows_.size() ? std::optional(row) : std::nullopt;
}

void TableView::selectRow(std::optional<std::size_t> row) {
    if (row && *row >= rows_.size()) {
        return;
    }
    if (!row && !allowsEmptySelection && !rows_.empty()) {
        return;
    }
    const bool changed = selected_ != row;
    selected_ = row;
    markSelection();
    if (changed && selectionDidChange) {
        selectionDidChange();
    }
}

void TableView::markSelection() {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (auto *cell = dynamic_cast<TableCellView *>(rows_[row].get())) {
            cell->selected = selected_ == row;
        }
    }
}

void TableView::scrollRowToVisible(std::size_t row) {
    if (row >= rows_.size()) {
        return;
    }
    if (ScrollView *scroll = enclosingScrollView(*this)) {
        scroll->scrollRectToVisible(rectOfRow(row));
    }
}

View *TableView::hitTest(Point inSuperview) {
    return View::hitTest(inSuperview) != nullptr ? this : nullptr;
}

void TableView::mouseDown(const Event &event) {
    if (!enabled) {
        return;
    }
    clicked_ = rowAtPoint(convertFromView(event.locationInWindow, nullptr));
    if (!clicked_) {
        return;
    }
    selectRow(clicked_);
    if (event.clickCount == 2 && doubleAction) {
        doubleAction();
    }
}

void TableView::keyDown(const Event &event) {
    if (!enabled) {
        return;
    }
    if (event.keyCode == KeyCode::tab) {
        const std::shared_ptr<View> next = nextKeyView.lock();
        if (Window *shown = window(); shown != nullptr && next) {
            shown->makeFirstResponder(next.get());
        }
        return;
    }
    if ((event.keyCode == KeyCode::downArrow || event.keyCode == KeyCode::upArrow) &&
        !rows_.empty()) {
        const bool down = event.keyCode == KeyCode::downArrow;
        std::size_t row = 0;
        if (selected_) {
            row = down ? std::min(*selected_ + 1, rows_.size() - 1)
                       : (*selected_ > 0 ? *selected_ - 1 : 0);
        }
        selectRow(row);
        scrollRowToVisible(row);
        return;
    }
    View::keyDown(event);
}

void TableView::draw(Canvas &canvas) {
    if (!selected_) {
        return;
    }
    const Rect row = rectOfRow(*selected_);
    const auto shape =
        style == Style::inset ? BezierPath::roundedRect(row, 6) : BezierPath::roundedRect(row, 0);
    canvas.fill(shape, systemColor(SystemColor::controlAccent, effectiveAppearance()));
}

AccessibleElement *TableView::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<TableElement>(*this);
    }
    return element_.get();
}

} // namespace moorlane::platform
