/*
 * Builds a page of interactive examples whose values live in states taken from a ui::Context. The
 * outer component draws a bar on a canvas and places three nested components, for presented views,
 * draggable rows and key presses. Handlers set states, and the nodes are built from what those
 * states hold. Both drags follow one pattern: `changed` stores the movement so far, `ended` writes
 * the lasting result, and `reset` clears the movement. Handlers capture their states by value,
 * because the locals they copy are gone once the building function has returned.
 */
#include "Moorlane/look/GalleryLookPage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// The canvas frame and the limits that hold the bar inside it both come from these sizes, so a
// change here moves the two together. With 360 and 60 the bar's centre may run from 30 to 330.
constexpr double canvasWidth = 360;
constexpr double canvasHeight = 120;
constexpr double barWidth = 60;
constexpr double barHeight = 16;
// A list row's height: a line of body text and the row's insets.
constexpr double rowPitch = 15.6 + 2 * ui::ListMetrics::rowInsetY;

// The result starts with a space so that it can follow a key code directly, and it is empty when
// no modifier is held. Shift and command together give " with shift and command".
std::string modifierWords(platform::ModifierFlags modifiers) {
    std::string words;
    // The order of this table is the order of the words, whichever key went down first.
    const std::pair<platform::Modifier, const char *> names[] = {
        {platform::Modifier::shift, "shift"},
        {platform::Modifier::control, "control"},
        {platform::Modifier::option, "option"},
        {platform::Modifier::command, "command"}};
    for (const auto &[flag, name] : names) {
        if (modifiers.contains(flag)) {
            words += std::string(words.empty() ? " with " : " and ") + name;
        }
    }
    return words;
}

// The presenting examples: a menu, a popover, a sheet and an alert, each telling what it did.
ui::Node presenting(ui::Context &ctx) {
    // The menus and the alert all report through `said`, which the text below the buttons shows.
    ui::State<std::string> said = ctx.state<std::string>("said", "Nothing chosen yet");
    ui::State<bool> popover = ctx.state<bool>("popover", false);
    // The sheet's item; empty while none is shown.
    ui::State<std::string> sheetItem = ctx.state<std::string>("sheet", "");
    // Turns the plain string into the optional that the sheet works with: "" reads as no item, and
    // setting no item stores "". An item with an empty id could therefore not be shown.
    const ui::Binding<std::optional<std::string>> sheet{
        [sheetItem] {
            const std::string item = sheetItem.get();
            return item.empty() ? std::optional<std::string>() : std::optional<std::string>(item);
        },
        [sheetItem](std::optional<std::string> item) mutable { sheetItem.set(item.value_or("")); }};
    ui::State<bool> renaming = ctx.state<bool>("renaming", false);
    ui::State<std::string> name = ctx.state<std::string>("name", "");
    // Makes a handler for one message: calling tell("Cleared") changes nothing yet, it returns the
    // function that later sets `said`. Each menu item gets its own copy of the text.
    const auto tell = [said](std::string what) {
        return [said, what]() mutable { said.set(what); };
    };
    ui::Node actions =
        ui::menu(
            "Actions",
            {ui::MenuItem{.title = "Duplicate", .action = tell("Chose Duplicate")},
             ui::submenu("Arrange",
                         {ui::MenuItem{.title = "Zoom In", .action = tell("Chose Zoom In")},
                          ui::MenuItem{.title = "Zoom Out", .action = tell("Chose Zoom Out")}}),
             ui::menuDivider(), ui::MenuItem{.title = "Remove", .enabled = false}})
            .anchor("gallery-menu");
    // The button and the popover share one state: the button flips it, and the popover receives it
    // as a binding, so a second click on the button asks for the opposite of what the state then
    // holds.
    ui::Node info =
        ui::button("Info", [popover]() mutable { popover.set(!popover.get()); })
            .popover(popover.binding(), ui::Edge::bottom, ui::text("A popover under its button"))
            .anchor("gallery-popover");
    ui::Node opener = ui::button("Open Sheet", [sheetItem]() mutable {
                          sheetItem.set("first");
                      }).anchor("gallery-open-sheet");
    // The item serves as its own id. "Done" closes the sheet by storing "", the same value that
    // the binding above writes when it is set to no item.
    ui::Node sheetView = ui::sheet<std::string>(
        sheet, [](const std::string &id) { return id; },
        [sheetItem](const std::string &id) {
            return ui::vstack({.spacing = 10}, ui::text("A sheet for " + id),
                              ui::button("Done", [sheetItem]() mutable { sheetItem.set(""); }))
                .padding(20);
        });
    ui::Node rename = ui::button("Rename…", [renaming]() mutable {
                          renaming.set(true);
                      }).anchor("gallery-rename");
    // The binding is written out by hand instead of taken from `renaming` because closing has a
    // second effect: the setter also empties `name`, so the next alert starts with a blank field.
    // The Rename action reads `name`, so it depends on running before that setter is called with
    // false. Cancel has no action and leaves `said` as it was.
    ui::Node alertView =
        ui::alert(ui::Binding<bool>{[renaming] { return renaming.get(); },
                                    [renaming, name](bool shown) mutable {
                                        renaming.set(shown);
                                        if (!shown) {
                                            name.set("");
                                        }
                                    }},
                  "Rename", "A new name for the example.", {{"Name", name.binding()}},
                  {{"Rename", [said, name]() mutable { said.set("Renamed to " + name.get()); }},
                   {"Cancel", {}, ui::AlertRole::cancel}});
    return ui::vstack(
        {.align = ui::Alignment::leading, .spacing = 8},
        ui::hstack({.spacing = 12}, std::move(actions), std::move(info), std::move(opener),
                   std::move(rename)),
        ui::text(said.get()).anchor("gallery-said"),
        ui::text("Secondary-click for a menu")
            .contextMenu([tell] {
                // The items are made when this function is called, not while the page is being
                // built.
                return std::vector<ui::MenuItem>{
                    ui::MenuItem{.title = "Clear", .action = tell("Cleared")},
                    ui::submenu("Mark", {ui::MenuItem{.title = "As Read",
                                                      .action = tell("Marked as read")}})};
            })
            .anchor("gallery-context"),
        std::move(sheetView), std::move(alertView));
}

// Rows dragged up or down by whole rows.
ui::Node reordering(ui::Context &ctx) {
    // A row's text is also its identity: the drop looks it up by text, `moving` is compared with
    // it, and the anchor is made from it. The texts must therefore be distinct; of two equal rows,
    // the drop would move the first.
    ui::State<std::vector<std::string>> rows =
        ctx.state<std::vector<std::string>>("rows", {"Alpha", "Beta", "Gamma"});
    ui::State<double> lifted = ctx.state<double>("lifted", 0);
    ui::State<std::string> moving = ctx.state<std::string>("moving", "");
    std::vector<ui::Node> cells;
    const std::vector<std::string> order = rows.get();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string row = order[i];
        ui::DragGesture drag{
            .minimumDistance = 2,
            .space = ui::CoordinateSpace::local(),
            .changed =
                [lifted, moving, row](const ui::DragValue &value) mutable {
                    // `moving` names the lifted row and `lifted` tells how far it has gone. The
                    // order in `rows` stays untouched until the drop.
                    moving.set(row);
                    lifted.set(value.translation.height);
                },
            .ended =
                [rows, row](const ui::DragValue &value) mutable {
                    // Reads the order afresh instead of using the one the cells were built from,
                    // so a change made since then is kept. A row that is no longer there is left
                    // out without any change.
                    std::vector<std::string> now = rows.get();
                    const auto at = std::find(now.begin(), now.end(), row);
                    if (at == now.end()) {
                        return;
                    }
                    const auto from = static_cast<long>(at - now.begin());
                    // Rounds the movement to whole rows and keeps the target among the existing
                    // places. Alpha, at 0, dragged down by 1.6 pitches goes to 0 + 2 = 2; dragged
                    // by 5 pitches it is held at 2 as well. A movement of less than half a pitch
                    // puts the row back where it was.
                    const long to = std::clamp(
                        from + static_cast<long>(std::lround(value.translation.height / rowPitch)),
                        0L, static_cast<long>(now.size()) - 1);
                    // `from` was taken as an index beforehand because erasing invalidates `at`.
                    // The target counts places in the finished list, so it fits the shortened one:
                    // without Alpha, [Beta, Gamma] takes an insertion at 2, its end, and gives
                    // [Beta, Gamma, Alpha].
                    now.erase(at);
                    now.insert(now.begin() + to, row);
                    rows.set(std::move(now));
                },
            .reset =
                [lifted, moving]() mutable {
                    // Both states are cleared here and not in `ended`, which returns early when
                    // the row is gone.
                    lifted.set(0);
                    moving.set("");
                }};
        ui::Node cell = ui::text(row)
                            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                            .gesture(std::move(drag))
                            .anchor("gallery-row-" + row);
        // Only the lifted row is shifted, by the exact distance dragged; the others keep their
        // places, with no gap opening for it.
        if (moving.get() == row) {
            cell = ui::Node(std::move(cell).offset(0, lifted.get()));
        }
        cells.push_back(std::move(cell));
    }
    // The height is that of the three starting rows, so it has to grow with the list above.
    return ui::list(std::move(cells)).frame(160, 3 * rowPitch);
}

// A plate that takes the focus when clicked and shows the last key it heard.
ui::Node keyPlate(ui::Context &ctx) {
    // `heard` links the two parts of this example: the plate's key handler writes it and the text
    // underneath shows it.
    ui::State<std::string> heard = ctx.state<std::string>("heard", "No key yet");
    ui::FocusState<bool> focus = ctx.focusState<bool>("focus");
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 6},
                      ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                 .cornerRadius = 6,
                                 .fill = platform::Color{0.9, 0.93, 1, 1}})
                          .frame(160, 30)
                          .onKeyPress([heard](const ui::KeyPress &press) mutable {
                              // The key is shown by its numeric code, not its character: code 8
                              // with shift held reads "Last key 8 with shift".
                              heard.set("Last key " + std::to_string(press.keyCode) +
                                        modifierWords(press.modifiers));
                              return true;
                          })
                          .focused(focus, true)
                          .focusable()
                          .accessibilityLabel("Key plate")
                          .anchor("gallery-keys"),
                      ui::text(heard.get()).anchor("gallery-heard"));
}

} // namespace

LookPage galleryLookPage() {
    ui::Node root = ui::component("gallery", [](ui::Context &ctx) {
        // The bar's centre on the canvas; while a drag runs, how far it has moved.
        ui::State<double> barX = ctx.state<double>("barX", 80);
        ui::State<double> dragged = ctx.state<double>("dragged", 0);
        // Limits the bar's centre, not its left edge, hence half a width at each end. It is used
        // both for drawing and for storing, so the two agree.
        const auto held = [](double x) {
            return std::clamp(x, barWidth / 2, canvasWidth - barWidth / 2);
        };
        // The sum is limited, not its parts: from 80, a drag of 300 to the right gives 380 and
        // shows 330. Once `barX` has taken in a finished drag, `dragged` must return to 0, or the
        // movement would count twice.
        const double shownX = held(barX.get() + dragged.get());
        // Movement is measured in the canvas's named space, which does not move along with the
        // bar. The name must match the one given to coordinateSpace below.
        ui::DragGesture drag{.space = ui::CoordinateSpace::named("gallery-canvas"),
                             .changed =
                                 [dragged](const ui::DragValue &value) mutable {
                                     dragged.set(value.translation.width);
                                 },
                             .ended =
                                 [barX, held](const ui::DragValue &value) mutable {
                                     // Stores the limited position. Were 380 kept instead of 330,
                                     // the next drag to the left would have to cover 50 before the
                                     // bar moved.
                                     barX.set(held(barX.get() + value.translation.width));
                                 },
                             .reset = [dragged]() mutable { dragged.set(0); }};
        ui::Node canvas = ui::zstack({ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                                 .cornerRadius = 8,
                                                 .fill = platform::Color{1, 1, 1, 1},
                                                 .stroke = platform::Color{0, 0, 0, 0.15},
                                                 .strokeWidth = 1}),
                                      ui::shape({.shape = ui::ShapeKind::capsule,
                                                 .fill = platform::Color{0, 0.48, 1, 1}})
                                          .frame(barWidth, barHeight)
                                          .position(shownX, canvasHeight / 2)
                                          .zIndex(1)
                                          .gesture(std::move(drag))
                                          .accessibilityLabel("Bar")
                                          .anchor("gallery-bar")})
                              .frame(canvasWidth, canvasHeight)
                              .coordinateSpace("gallery-canvas")
                              .anchor("gallery-canvas");
        ui::Node dashed = ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                     .cornerRadius = 10,
                                     .stroke = platform::Color{0, 0, 0, 0.45},
                                     .strokeWidth = 1.5,
                                     .dash = {3, 2.5}})
                              .frame(160, 60)
                              .anchor("gallery-dashed");
        // The position label rounds the same `shownX` that places the bar, so it follows the drag
        // while it runs. The nested examples are passed as functions, which receive a Context of
        // type ui::Context when they are called.
        return ui::vstack(
                   {.align = ui::Alignment::leading, .spacing = 16},
                   ui::text("View tree gallery").font(ui::TextStyle::title2),
                   ui::text("Drag the bar").font(ui::TextStyle::headline), std::move(canvas),
                   ui::text("Bar at " + std::to_string(static_cast<int>(std::lround(shownX))))
                       .anchor("gallery-bar-position"),
                   ui::text("A dashed edge, 3 on and 2.5 off").font(ui::TextStyle::headline),
                   std::move(dashed),
                   ui::text("Menus, popovers, sheets and alerts").font(ui::TextStyle::headline),
                   ui::component("gallery-presenting", presenting),
                   ui::hstack(
                       {.align = ui::Alignment::top, .spacing = 24},
                       ui::vstack({.align = ui::Alignment::leading, .spacing = 6},
                                  ui::text("Drag a row").font(ui::TextStyle::headline),
                                  ui::component("gallery-rows", reordering)),
                       ui::vstack({.align = ui::Alignment::leading, .spacing = 6},
                                  ui::text("Click, then press a key").font(ui::TextStyle::headline),
                                  ui::component("gallery-keys", keyPlate))),
                   ui::spacer())
            .padding(24)
            .frame({.maxWidth = ui::infinity,
                    .maxHeight = ui::infinity,
                    .align = ui::Alignment::leading});
    });
    return {std::move(root), {980, 720}};
}

} // namespace moorlane
