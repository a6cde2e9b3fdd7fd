/*
 * Builds the add-tile grid of an Action Pad, the two sheets that ask for more before adding, the
 * collapsible group around it and the row that picks the layout. A plain tile builds its item in
 * the click handler and appends it through the model at once. An audio or weather tile first
 * stores the dock's shown content in a state that both sheets share, then opens its sheet, and the
 * item is appended at that stored place when a choice is made. Sheets are drawn from component
 * state, so setting or clearing a state is what opens or closes them.
 */
#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "Moorlane/actionpad/ModelObservation.h"

#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/WidgetKinds.h"
#include "Moorlane/widgets/DockWeatherLocationPicker.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "QuilletUI/SettingsForm.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace moorlane {

namespace {

// The widgets every Action Pad is offered, after the actions, with their symbols.
struct OfferedWidget {
    DockWidget widget;
    std::string_view symbol;
    // Empty: titled by widgetTitle.
    std::string_view title{};
};
// The cells appear in this order, after the actions. Weather is not in the table, because its tile
// needs a place first: tilesBody adds that cell last, with a handler of its own.
constexpr OfferedWidget offeredWidgets[] = {
    {DockWidget::bluetoothBattery, "battery.100percent"},
    {DockWidget::gpu, "cpu"},
    {DockWidget::timer, "timer"},
    {DockWidget::ipAddress, "network"},
    {DockWidget::battery, "battery.75percent", "Battery"},
    {DockWidget::shelf, "tray", "Shelf"},
    {DockWidget::clock, "clock", "Clock"},
    {DockWidget::date, "calendar", "Date"},
    {DockWidget::calendar, "calendar", "Calendar"},
};

// Handles to the state of the tiles component, passed by value. Click handlers keep their own
// copies, and a set through a copy reaches the same component state, so a handler can open or
// close a sheet long after the draw that made it.
struct TilesStates {
    // Nothing while no sheet shows.
    ui::State<std::shared_ptr<const AudioDevicePick>> devicePick;
    ui::State<bool> showWeather;
    // Where the open sheet will add its tile. Both kinds of sheet use it, so it has to be set on
    // every opening, before the sheet shows; otherwise a choice would land at the place of an
    // earlier one.
    ui::State<std::optional<ContentContext>> insertionContext;
};

// These two kinds need a device's uid in their action, so their tiles open a sheet instead of
// adding at once.
bool isAudioDeviceKind(DockActionKind kind) {
    return kind == DockActionKind::audioOutput || kind == DockActionKind::audioInput;
}

// The title an addition is announced with.
std::string addedTitle(const DockItem &item) {
    // The action decides before the widget; an item with neither gives an empty title.
    if (item.action) {
        return StringTables::lookup(titleKey(item.action->kind));
    }
    if (item.widget) {
        return widgetTitle(*item.widget);
    }
    return {};
}

// Adds at the content the dock shows at this moment and announces only what the model accepted.
// The choices made in a sheet do not come through here: they append by themselves, at the stored
// context.
void add(SettingsModel &model, const Uuid &dockID, const DockItem &item) {
    if (!model.appendStreamDeckItem(item, dockID, model.shownContent(dockID))) {
        return;
    }
    model.announce(formatText("Added: %@", {addedTitle(item)}));
}

// One listing: the devices, or the text of its failure.
struct Listing {
    std::vector<DockAudioDevice> devices;
    std::optional<std::string> error;
};
// Turns a throwing device source into a value, so that pickDevice can treat a failure and an empty
// list alike and the retry on the main loop does not throw for a source's std::exception.
Listing list(const StreamDeckTiles::DeviceList &devices, bool input) {
    try {
        return {devices ? devices(input) : DockActionServices::shared().audio().devices(input),
                std::nullopt};
    } catch (const std::exception &failure) {
        return {{}, std::string(failure.what())};
    }
}

// Lists the devices up to twice and then opens the sheet. A first listing with devices is shown at
// once. After an empty or failed one the second result is shown whatever it is, so the text of a
// first failure is dropped and the sheet can open with no devices.
void pickDevice(TilesStates states, DockActionKind kind, std::shared_ptr<SettingsModel> model,
                const Uuid &dockID, const StreamDeckTiles::DeviceList &devices) {
    // Taken before any listing: the sheet may open only after the retry delay, and the dock may
    // show other content by then.
    states.insertionContext.set(model->shownContent(dockID));
    const bool input = kind == DockActionKind::audioInput;
    // Owns copies of all it uses, since it may run from the main loop after pickDevice has
    // returned. Setting a new pick is what makes the sheet appear at the next draw.
    auto present = [states, kind](Listing listing) mutable {
        states.devicePick.set(std::make_shared<const AudioDevicePick>(
            AudioDevicePick{.id = Uuid::random(),
                            .kind = kind,
                            .devices = std::move(listing.devices),
                            .error = std::move(listing.error)}));
    };
    Listing first = list(devices, input);
    if (!first.error && !first.devices.empty()) {
        present(std::move(first));
        return;
    }
    // A device list just after a change can come back empty: ask once more a moment later, on
    // the main loop rather than by blocking it.
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    // Without a main loop there is nothing to wait on, so the second listing follows immediately.
    if (loop == nullptr) {
        present(list(devices, input));
        return;
    }
    // `devices` came in by reference and is copied into the closure here, as the caller's function
    // may be gone when the delay ends.
    loop->postAfter(StreamDeckTiles::retryDelay,
                    [present, devices, input]() mutable { present(list(devices, input)); });
}

ui::Node tileButton(std::string title, std::string_view symbol, std::string id,
                    std::function<void()> action) {
    return ui::button(ui::label(std::move(title), std::string(symbol)), std::move(action))
        .id(std::move(id));
}

ui::Node tileNote(std::string_view text) {
    return ui::text(StringTables::lookup(text))
        .font(ui::TextStyle::caption)
        .foreground(ui::Shade::secondary);
}

// Draws one pick: the title of its kind, a failure text if there is one, a button for each device
// and Cancel. The list is the one taken at the click; devices connected later do not appear until
// the tile is clicked again.
ui::Node audioSheet(TilesStates states, const AudioDevicePick &pick,
                    std::shared_ptr<SettingsModel> model, const Uuid &dockID) {
    std::vector<ui::Node> rows;
    rows.push_back(
        ui::text(StringTables::lookup(titleKey(pick.kind))).font(ui::TextStyle::headline));
    if (pick.error) {
        rows.push_back(ui::text(*pick.error));
    }
    // A failed listing carries no devices either, so this note then stands below the failure text.
    if (pick.devices.empty()) {
        rows.push_back(ui::text(StringTables::lookup("No matching audio devices are connected")));
    }
    for (const DockAudioDevice &device : pick.devices) {
        // The handler copies the device and the kind because `pick` is only borrowed for this
        // draw, while the button lives on.
        rows.push_back(
            ui::button(device.name, [states, model, dockID, device, kind = pick.kind]() mutable {
                DockItem item{.id = Uuid::random(),
                              .kind = DockItemKind::action,
                              .name = device.name,
                              .action = DockAction(kind, device.uid)};
                // Uses the context stored at the click on the tile, not the content shown now. The
                // sheet closes after the append whether or not the model took the item.
                model->appendStreamDeckItem(item, dockID, states.insertionContext.get());
                states.devicePick.set(nullptr);
            }).id(device.uid));
    }
    rows.push_back(ui::hstack({}, ui::spacer(),
                              ui::button(StringTables::lookup("Cancel"),
                                         [states]() mutable { states.devicePick.set(nullptr); })));
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 12}, std::move(rows))
        .padding(20)
        .frame({.minWidth = 340})
        .anchor("audioDeviceSheet");
}

ui::Node weatherSheet(TilesStates states, std::shared_ptr<SettingsModel> model,
                      const Uuid &dockID) {
    return StreamDeckTiles::weatherPicker(std::move(model), dockID, states.insertionContext.get(),
                                          [states]() mutable { states.showWeather.set(false); })
        .anchor("weatherSheet");
}

ui::Node tilesBody(ui::Context &context, const std::shared_ptr<SettingsModel> &model,
                   const DockConfig &dock, const StreamDeckTiles::DeviceList &devices) {
    // Comes first so that any later change of the settings draws the tiles again and asks the
    // model anew which actions it offers.
    observeModel(context, *model);
    TilesStates states{
        context.state<std::shared_ptr<const AudioDevicePick>>("devicePick", nullptr),
        context.state<bool>("showWeather", false),
        context.state<std::optional<ContentContext>>("insertionContext", std::nullopt),
    };
    // Handlers keep only the id of the dock, not the configuration given to this draw, and ask the
    // model for the shown content when they run.
    const Uuid dockID = dock.id;
    const std::vector<DockActionKind> offered = model->availableStreamDeckActions();
    std::vector<ui::Node> cells;
    for (const DockActionKind kind : offered) {
        std::function<void()> action;
        // Audio kinds go through the sheet. Every other action is complete with its kind alone and
        // is added directly, with a fresh id for each click.
        if (isAudioDeviceKind(kind)) {
            action = [states, kind, model, dockID, devices] {
                pickDevice(states, kind, model, dockID, devices);
            };
        } else {
            action = [model, dockID, kind] {
                add(*model, dockID,
                    DockItem{.id = Uuid::random(),
                             .kind = DockItemKind::action,
                             .action = DockAction(kind)});
            };
        }
        cells.push_back(tileButton(StringTables::lookup(titleKey(kind)), symbolName(kind),
                                   std::string(rawValue(kind)), std::move(action))
                            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
    }
    for (const OfferedWidget &widget : offeredWidgets) {
        const DockWidget kind = widget.widget;
        // A title in the table is a key to look up, as \"Battery\" for the battery; an empty one,
        // as for the timer, falls back to widgetTitle.
        cells.push_back(tileButton(
            widget.title.empty() ? widgetTitle(kind) : StringTables::lookup(widget.title),
            widget.symbol, std::string(rawValue(kind)),
            [model, dockID, kind] { add(*model, dockID, DockItem::widgetItem(kind)); }));
    }
    cells.push_back(tileButton(StringTables::lookup("Weather"), "cloud.sun",
                               std::string(rawValue(DockWidget::weather)),
                               [states, model, dockID]() mutable {
                                   // The context is stored before the sheet is shown, because
                                   // weatherSheet reads it while drawing and hands it to the
                                   // picker.
                                   states.insertionContext.set(model->shownContent(dockID));
                                   states.showWeather.set(true);
                               }));

    // Holds `offered` by reference, so it may be used only within this draw and must not be kept
    // in a handler.
    const auto offers = [&offered](DockActionKind kind) {
        return std::find(offered.begin(), offered.end(), kind) != offered.end();
    };
    std::vector<ui::Node> rows;
    rows.push_back(ui::grid({.columns = 2, .minColumnWidth = 10, .align = ui::Alignment::leading},
                            std::move(cells)));
    // Undo stands for the whole group of keystroke actions here: if it is not offered, the note
    // explains the absence of all four.
    if (!offers(DockActionKind::undo)) {
        rows.push_back(
            tileNote("Undo, Redo, Copy and Paste send keystrokes to the active app. That "
                     "needs the Accessibility permission and is not available in the App "
                     "Sandbox (App Store edition), so these buttons are not offered here."));
    }
    if (offers(DockActionKind::copy)) {
        rows.push_back(
            tileNote("Keyboard actions apply to the active application. Unsupported device "
                     "controls show why they are unavailable."));
    }
    rows.push_back(tileNote("Brightness controls apply to the main display."));
    rows.push_back(tileNote(
        "Drop files on a Shelf tile to park them; it keeps only references, never copies."));
    if (const std::shared_ptr<const AudioDevicePick> &pick = states.devicePick.get()) {
        // The random id of the pick becomes the identity of the sheet's content, so two clicks on
        // the same tile do not share one sheet's state.
        rows.push_back(ui::sheet(audioSheet(states, *pick, model, dockID).id(pick->id.text())));
    }
    if (states.showWeather.get()) {
        rows.push_back(ui::sheet(weatherSheet(states, model, dockID)));
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(rows));
}

} // namespace

ui::Node StreamDeckTiles::view(std::shared_ptr<SettingsModel> model, DockConfig dock,
                               DeviceList devices) {
    // The component owns the model, the dock and the device source, because its body runs again on
    // each redraw, after this call has returned.
    return ui::component("streamDeckTiles", [model = std::move(model), dock = std::move(dock),
                                             devices = std::move(devices)](ui::Context &context) {
        return tilesBody(context, model, dock, devices);
    });
}

ui::Node StreamDeckTiles::weatherPicker(std::shared_ptr<SettingsModel> model, Uuid dockID,
                                        std::optional<ContentContext> context,
                                        std::function<void()> close) {
    // `close` is copied into both callbacks, as either a chosen place or a cancel may end the
    // search.
    return DockWeatherLocationPicker::view(
        [model = std::move(model), dockID, context, close](const DockWeatherLocation &place) {
            DockItem item = DockItem::widgetItem(DockWidget::weather);
            item.weatherLocation = place;
            model->appendStreamDeckItem(item, dockID, context);
            // Chosen with the box ticked: the consent holds whatever became of the tile.
            WeatherConsent::set(true);
            close();
        },
        close);
}

ui::Node StreamDeckTiles::picker(std::shared_ptr<SettingsModel> model, DockConfig dock,
                                 DeviceList devices) {
    return ui::component("streamDeckPicker", [model = std::move(model), dock = std::move(dock),
                                              devices = std::move(devices)](ui::Context &context) {
        ui::State<bool> expanded = context.state<bool>("expanded", false);
        const bool open = expanded.get();
        std::vector<ui::Node> rows;
        // The handler reads the state again when clicked instead of using `open`, which holds the
        // value of the draw that made the button.
        rows.push_back(
            ui::button(ui::text(StringTables::lookup("Actions and information"))
                           .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                       [expanded]() mutable { expanded.set(!expanded.get()); })
                .buttonStyle(ui::ButtonStyle::plain)
                .contentShape("rectangle")
                .accessibilityValue(StringTables::lookup(open ? "Expanded" : "Collapsed")));
        // The tiles exist only while the group is open. Collapsing it takes their component out of
        // the tree, and their subscription to the model ends with it. The arguments are copied,
        // not moved, since this body runs for every draw.
        if (open) {
            rows.push_back(view(model, dock, devices).padding({.top = 8}));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 0}, std::move(rows));
    });
}

ui::Node ActionPadOrientationRow::view(std::shared_ptr<SettingsModel> model, DockConfig dock) {
    const Uuid dockID = dock.id;
    // The choice's value means vertical: a dock on a horizontal edge gives false and selects
    // \"Horizontal\". The selection comes from the configuration passed in, so the caller has to
    // build the row again with the new one for a change to show.
    ChoiceBar<bool> bar{.label = StringTables::lookup("Layout"),
                        .options = {{false, StringTables::lookup("Horizontal")},
                                    {true, StringTables::lookup("Vertical")}},
                        .selection = !isHorizontal(dock.edge),
                        .select = [model = std::move(model), dockID](bool vertical) {
                            model->setActionPadVertical(vertical, dockID);
                        }};
    return SettingsRow{StringTables::lookup("Layout"), std::nullopt, bar};
}

} // namespace moorlane
