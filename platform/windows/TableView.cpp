/*
 * Builds a column of row views from the data source, stacks them by a running sum of heights and
 * keeps at most one row selected. reloadData fills offsets_ and then rows_; placement, point
 * lookup, scrolling and drawing take their geometry from offsets_. Clicks and arrow keys both end
 * in selectRow, which marks the cells and then notifies. Each cell view arranges its own image and
 * labels inside the frame the table gives it, and the accessibility elements read the live views
 * instead of keeping copies.
 */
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
    // Collected anew at each call, in row order, because a reload replaces the row views. Rows
    // whose view offers no element are left out, so an index here need not be the row number.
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
    // The 1.0 caps the scale, so small images keep their size. A 48 by 24 image in a 24 by 24 view
    // gets min(1, 0.5, 1) = 0.5 and is drawn 24 by 12, with 6 free above and below.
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
    if (arrangement == Layout::stacked) {
        // Image centred at the leading edge; title from the top, the detail right under it.
        // A cell is not flipped: its top is its maximum y.
        imageView->setFrame(
            {{b.minX() + stackedImageLeading, b.minY() + (b.height() - imageSide) / 2},
             {imageSide, imageSide}});
        const double x = imageView->frame().maxX() + textSpacing;
        const double width = std::max(0.0, b.maxX() - detailTrailing - x);
        const double titleHeight = textField->fittingSize(width).height;
        const double titleTop = b.maxY() - stackedTop;
        textField->setFrame({{x, titleTop - titleHeight}, {width, titleHeight}});
        const double detailTop = titleTop - titleHeight - stackedGap;
        // The detail gives way when the cell is low. In a cell 30 high with a title of 16, the
        // title spans 10 to 26, the detail's top is at 9 and its height at most 9 - 4 = 5.
        const double detailHeight = std::max(0.0, std::min(detailField->fittingSize().height,
                                                           detailTop - (b.minY() + stackedBottom)));
        detailField->setFrame({{x, detailTop - detailHeight}, {width, detailHeight}});
        return;
    }
    const auto centred = [&](double height) { return b.minY() + (b.height() - height) / 2; };
    imageView->setFrame({{b.minX() + imageLeading, centred(imageSide)}, {imageSide, imageSide}});
    const Size detail = detailField->fittingSize();
    // The detail is placed first, since the title gets what it leaves. In a cell 200 wide with a
    // detail of 40, detailX is 152, titleX is 40 and room is 152 - 8 - 40 = 104, so a title of 130
    // is narrowed to 104.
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
    // A running sum that starts at 0: heights 36, 36 and 20 give 0, 36, 72, 92. The size ends up
    // one above the row count.
    offsets_.assign(1, 0);
    const double fixed = std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight : 0;
    for (std::size_t row = 0; row < count; ++row) {
        double height = dataSource.heightOfRow ? dataSource.heightOfRow(row) : fixed;
        // Unusable heights count as 0, so offsets_ never decreases; the binary search in
        // rowAtPoint needs that order.
        if (!std::isfinite(height) || height < 0) {
            height = 0;
        }
        offsets_.push_back(offsets_.back() + height);
    }
    for (std::size_t row = 0; row < count; ++row) {
        std::shared_ptr<View> view = dataSource.viewForRow ? dataSource.viewForRow(row) : nullptr;
        // A blank view stands in for a missing one, so that rows_ and offsets_ stay matched by
        // index.
        if (!view) {
            view = std::make_shared<View>();
        }
        addSubview(view);
        rows_.push_back(std::move(view));
    }
    // Noted here but reported last, so that the handler finds the rows placed and the cells
    // marked. The selection is dropped directly because selectRow can refuse to empty it.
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
    // The table's own frame comes first because rectOfRow takes the row width from bounds(). The
    // scroll view is told last, once the height and the rows are set.
    setFrame({frame().origin, {width, offsets_.back()}});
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
    const double margin = style == Style::inset ? insetMargin : 0;
    const double width = std::max(0.0, bounds().width() - 2 * margin);
    // offsets_ holds at least its leading 0, so count does not wrap. With three rows ending at 92
    // and a rowHeight of 24, row 4 starts at 92 + 24 * (4 - 3) = 116.
    if (row + 1 >= offsets_.size()) {
        // Past the rows: where a row of the fixed height would be.
        const double height = std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight : 0;
        const std::size_t count = offsets_.size() - 1;
        const double start = offsets_.back() + height * static_cast<double>(row - count);
        return {{margin, start}, {width, height}};
    }
    return {{margin, offsets_[row]}, {width, offsets_[row + 1] - offsets_[row]}};
}

View *TableView::viewAtRow(std::size_t row) const {
    return row < rows_.size() ? rows_[row].get() : nullptr;
}

std::optional<std::size_t> TableView::rowAtPoint(Point inTable) const {
    // Written as negations so that NaN coordinates are refused too. The whole table's width
    // counts, so a point in the inset margin still finds its row.
    if (!(inTable.y >= 0) || !(inTable.x >= 0) || !(inTable.x < bounds().width())) {
        return std::nullopt;
    }
    // The first row that ends below the point.
    const auto end = std::upper_bound(offsets_.begin() + 1, offsets_.end(), inTable.y);
    if (end == offsets_.end()) {
        return std::nullopt;
    }
    // With offsets 0, 36, 72, 92, a y of 36 finds the end 72 at index 2, hence row 1: a row owns
    // its top edge but not its bottom one. Rows of height 0 are never found.
    const auto row = static_cast<std::size_t>(end - offsets_.begin() - 1);
    return row < rows_.size() ? std::optional(row) : std::nullopt;
}

void TableView::selectRow(std::optional<std::size_t> row) {
    if (row && *row >= rows_.size()) {
        return;
    }
    if (!row && !allowsEmptySelection && !rows_.empty()) {
        return;
    }
    // Choosing the selected row again sets the marks but does not notify. The new value is stored
    // before the callback, so a handler reads it from selectedRow().
    const bool changed = selected_ != row;
    selected_ = row;
    markSelection();
    if (changed && selectionDidChange) {
        selectionDidChange();
    }
}

void TableView::markSelection() {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // Row views of other types get no mark. Unselected cells have both label colours reset, so
        // a colour the data source gave either label does not last.
        if (auto *cell = dynamic_cast<TableCellView *>(rows_[row].get())) {
            cell->selected = selected_ == row;
            // On the selection's fill both texts turn white, as the title and its detail would
            // otherwise fall short of a readable contrast there.
            const std::optional<Color> ink =
                cell->selected ? std::optional(Color::white()) : std::nullopt;
            cell->textField->color = ink;
            cell->detailField->color = ink;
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

// The base class decides whether the point hits at all; only the answering view changes, so a
// control inside a row gets no clicks by this route.
View *TableView::hitTest(Point inSuperview) {
    return View::hitTest(inSuperview) != nullptr ? this : nullptr;
}

void TableView::mouseDown(const Event &event) {
    if (!enabled) {
        return;
    }
    // Stored before the callbacks run, so that they can read clickedRow(). A click below the last
    // row clears it and leaves the selection alone.
    clicked_ = rowAtPoint(convertFromView(event.locationInWindow, nullptr));
    if (!clicked_) {
        return;
    }
    selectRow(clicked_);
    // Exactly 2, so a third quick click does not run the action again.
    if (event.clickCount == 2 && doubleAction) {
        doubleAction();
    }
}

void TableView::keyDown(const Event &event) {
    // The hook hears every key, also while the table is disabled: its owner decides.
    if (onKey) {
        // Held: the hook may replace itself.
        const auto hook = onKey;
        if (hook(event.keyCode)) {
            return;
        }
    }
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
        // With nothing selected, either arrow picks row 0. At the ends the row is clamped, so it
        // stays selected and is scrolled into view again.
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
    canvas.fill(shape, systemColor(SystemColor::selectedContentBackground, effectiveAppearance()));
}

AccessibleElement *TableView::accessibilityElement() {
    // Created on first request and then reused. The element refers back to the table, which owns
    // it.
    if (!element_) {
        element_ = std::make_unique<TableElement>(*this);
    }
    return element_.get();
}

} // namespace moorlane::platform
