// A table of one column with rows of a fixed height, shown inside a ScrollView, and the cell view
// its rows are usually made of: an image and two labels. The data source gives the row count
// and a new view for each row; every reload asks again for every row (no reuse).
//
//     auto table = std::make_shared<TableView>();
//     table->rowHeight = 36;
//     table->dataSource.numberOfRows = [&] { return rows.size(); };
//     table->dataSource.viewForRow = [&](std::size_t row) { return cell(rows[row]); };
//     table->doubleAction = [&] { open(table->clickedRow()); };
//     scroll->setDocumentView(table);
//     table->reloadData();
//     table->selectRow(0);
//     table->scrollRowToVisible(0);
//
// A click selects the row under it and is its clicked row; the second click of a double click
// runs the double action. Up and down move the selection while the table has the keyboard; Tab
// goes to the next key view. Main thread only.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/windows/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class AccessibleElement;
class Fonts;
class Image;
class Label;
struct Event;

// An image scaled down to fit its bounds, keeping its proportions, centred; never scaled up.
class ImageView final : public View {
  public:
    std::shared_ptr<const Image> image{};
    void draw(Canvas &canvas) override;
};

// A row's view: an image at the leading edge, the text field beside it, and a detail label at
// the trailing edge that keeps its fitting width, all centred vertically; stacked, the detail
// sits under the text field instead, both as wide as the room beside the image. A screen reader
// sees one element with the role row, named by the accessibility label.
class TableCellView final : public View {
  public:
    enum class Layout { beside, stacked };
    // Stacked: the text field's top below the cell's top, the detail's top below the text
    // field's bottom and its bottom at least this far above the cell's bottom.
    static constexpr double stackedTop = 4;
    static constexpr double stackedGap = 1;
    static constexpr double stackedBottom = 4;
    static constexpr double stackedImageLeading = 8;

    static constexpr double imageSide = 24;
    static constexpr double imageLeading = 6;
    // From the image's trailing edge to the text field.
    static constexpr double textSpacing = 10;
    // At least this between the text field and the detail.
    static constexpr double detailSpacing = 8;
    static constexpr double detailTrailing = 8;

    explicit TableCellView(const Fonts &fonts);
    ~TableCellView() override;

    const std::shared_ptr<ImageView> imageView;
    const std::shared_ptr<Label> textField;
    const std::shared_ptr<Label> detailField;
    std::string accessibilityLabel{};
    // Set by the table while the row is selected.
    bool selected = false;
    Layout arrangement = Layout::beside;

    void layout() override;
    AccessibleElement *accessibilityElement() override;

  private:
    std::unique_ptr<AccessibleElement> element_;
};

// Disabled, it takes no clicks, no keys and no keyboard focus.
class TableView final : public Control {
  public:
    // Inset: the rows keep this margin from the sides, with rounded selection.
    enum class Style { plain, inset };
    static constexpr double insetMargin = 10;

    TableView();
    ~TableView() override;

    double rowHeight = 24;
    Style style = Style::plain;
    bool hasHeader = true;
    // False: once there are rows, the selection can be changed but not emptied.
    bool allowsEmptySelection = true;
    // The identifier of its one column.
    std::string columnIdentifier{};
    std::string accessibilityLabel{};

    struct DataSource {
        std::function<std::size_t()> numberOfRows{};
        // nullptr: the row shows nothing.
        std::function<std::shared_ptr<View>(std::size_t row)> viewForRow{};
        // Unset: every row is rowHeight tall. Asked at every reload.
        std::function<double(std::size_t row)> heightOfRow{};
    };
    DataSource dataSource{};
    // A double click on a row.
    std::function<void()> doubleAction{};
    // After the selected row changed: by a click, a key, selectRow or a reload that emptied it.
    std::function<void()> selectionDidChange{};
    // Asked first with the key code of every key the table gets: true takes the key.
    std::function<bool(std::uint16_t keyCode)> onKey{};

    // Asks the data source for the count and a view for every row; the selection keeps its
    // index when it is still a row, else becomes empty. The table's height follows its rows and
    // its scroll view hears of it.
    void reloadData();
    std::size_t numberOfRows() const { return rows_.size(); }
    std::optional<std::size_t> selectedRow() const { return selected_; }
    // The row of the last click; nothing after a click between rows or a reload.
    std::optional<std::size_t> clickedRow() const { return clicked_; }
    // Replaces the selection; a row out of range changes nothing, and nothing empties it only
    // where that is allowed.
    void selectRow(std::optional<std::size_t> row);
    // Scrolls the enclosing scroll view as little as it takes to show the row.
    void scrollRowToVisible(std::size_t row);
    // In the table's coordinates (flipped: row 0 on top).
    Rect rectOfRow(std::size_t row) const;
    // The view shown for the row; nullptr for none.
    View *viewAtRow(std::size_t row) const;
    std::optional<std::size_t> rowAtPoint(Point inTable) const;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return enabled; }
    // The table takes the clicks on its rows' views.
    View *hitTest(Point inSuperview) override;
    void mouseDown(const Event &event) override;
    void keyDown(const Event &event) override;
    void layout() override;
    void draw(Canvas &canvas) override;
    // A table with its rows' elements as children.
    AccessibleElement *accessibilityElement() override;

  private:
    void placeRows();
    void markSelection();

    std::vector<std::shared_ptr<View>> rows_;
    // Where each row starts, and one entry more for the end of the last.
    std::vector<double> offsets_{0};
    std::optional<std::size_t> selected_;
    std::optional<std::size_t> clicked_;
    std::unique_ptr<AccessibleElement> element_;
};

} // namespace moorlane::platform
