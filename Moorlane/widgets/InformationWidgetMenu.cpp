/*
 * Appends the entries of an information tile to a menu the caller owns, behind whatever it already
 * holds. The widget kind selects a helper, which asks the ticker for its current values and adds
 * them as disabled text lines, commands or, for countdown lengths, a submenu. Commands reach the
 * ticker again only when chosen, so they act on its state at that moment and not on the state the
 * titles were made from. Showing addresses from this menu leads through a confirming alert, while
 * hiding them takes effect directly.
 */
#include "Moorlane/widgets/InformationWidgetMenu.h"

#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "core/widgets/WidgetContent.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/input/Menus.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace moorlane::InformationWidgetMenu {

namespace {

// Readings and explanations: disabled, without action.
void addInformation(platform::Menu &menu, std::string text) {
    // Inserting at the current size puts the item last, so entries appear in the order of the
    // calls.
    menu.insert(std::make_shared<platform::MenuItem>(
                    platform::MenuItem{.title = std::move(text), .enabled = false}),
                menu.items.size());
}

// Runs the ticker's command while the ticker is still there.
void addCommand(platform::Menu &menu, std::string title,
                const std::shared_ptr<WidgetTicker> &ticker,
                std::function<void(WidgetTicker &)> command) {
    // The closure owns the command but not the ticker: a menu that outlives the ticker does not
    // keep it alive, and choosing the entry then does nothing.
    auto item = ActionMenuItem::make(
        std::move(title), platform::MenuItemState::off, true, nullptr,
        [weak = std::weak_ptr<WidgetTicker>(ticker), command = std::move(command)] {
            // The locked pointer holds the ticker until the command has returned.
            if (const auto held = weak.lock()) {
                command(*held);
            }
        });
    if (platform::Platform::current().systemMajorVersion >= 27) {
        item->preferredImageVisibility = 1;
    }
    // The item is moved away here, so its properties have to be set before this line.
    menu.insert(std::move(item), menu.items.size());
}

// Shared by the menu and the alert, so both write an address the same way.
std::string addressLine(const LocalInterfaceAddress &address) {
    return address.interface + ": " + address.address;
}

void appendBluetooth(platform::Menu &menu, WidgetTicker &ticker) {
    addInformation(menu,
                   StringTables::lookup(
                       "Connected Bluetooth input devices; battery levels depend on the device."));
    // An empty list means that no device was found; a device without a percent still gets its own
    // line below.
    const auto readings = ticker.information().bluetoothBatteries();
    if (readings.empty()) {
        addInformation(menu, StringTables::lookup("No battery level available"));
        return;
    }
    const std::string locale = WidgetTicker::sessionLocale();
    for (const BluetoothBatteryReading &reading : readings) {
        // The test is on the optional, not on the number, so a reported 0 is written as a percent
        // and only a missing value reads "Unavailable".
        addInformation(menu,
                       reading.name + ": " +
                           (reading.percent ? WidgetContent::percentText(*reading.percent, locale)
                                            : StringTables::lookup("Unavailable")));
    }
}

// Takes the shared pointer, unlike the Bluetooth helper, because its commands need a weak pointer
// made from it.
void appendTimer(platform::Menu &menu, const std::shared_ptr<WidgetTicker> &ticker) {
    addInformation(menu,
                   StringTables::lookup("One countdown for all docks; resets when the app quits."));
    // The title is fixed by whether the countdown runs now, while the action is a toggle evaluated
    // when chosen.
    addCommand(menu,
               StringTables::lookup(ticker->countdownRunning() ? "Pause Countdown"
                                                               : "Start or Resume Countdown"),
               ticker, [](WidgetTicker &held) { held.toggleCountdown(); });
    // A submenu has its own setting for automatic enabling; with it off, the entries keep the
    // enabled flag they were made with.
    auto lengths = std::make_shared<platform::Menu>();
    lengths->autoenablesItems = false;
    // Each closure copies its own length in minutes, so the third entry calls startCountdown(15).
    for (const std::int64_t minutes : {1, 5, 15, 25, 60}) {
        addCommand(*lengths, formatText("%d min", {minutes}), ticker,
                   [minutes](WidgetTicker &held) { held.startCountdown(minutes); });
    }
    menu.insert(std::make_shared<platform::MenuItem>(platform::MenuItem{
                    .title = StringTables::lookup("Start Countdown"), .submenu = lengths}),
                menu.items.size());
    addCommand(menu, StringTables::lookup("Reset Countdown"), ticker,
               [](WidgetTicker &held) { held.resetCountdown(); });
}

// While addresses are hidden this returns before the source is asked, so none are read just to
// build the menu.
void appendAddresses(platform::Menu &menu, const std::shared_ptr<WidgetTicker> &ticker) {
    if (!ticker->localAddressesEnabled()) {
        addInformation(menu, StringTables::lookup(
                                 "Local addresses are hidden. No external service is contacted."));
        // The request checks the setting again when chosen, so if addresses have been switched on
        // meanwhile it lists them instead of asking.
        addCommand(menu, StringTables::lookup("Show Local Addresses…"), ticker,
                   [](WidgetTicker &held) { requestLocalAddresses(held); });
        return;
    }
    addCommand(menu, StringTables::lookup("Hide Local Addresses"), ticker,
               [](WidgetTicker &held) { held.setLocalAddressesEnabled(false); });
    const auto addresses = ticker->information().localAddresses();
    if (addresses.empty()) {
        addInformation(menu, StringTables::lookup("No active network interface"));
    }
    for (const LocalInterfaceAddress &address : addresses) {
        addInformation(menu, addressLine(address));
    }
}

} // namespace

// Without a ticker the menu stays untouched. The switch has no default label, so a compiler that
// checks enum switches can point out a kind added later.
void append(platform::Menu &menu, DockWidget widget, const std::shared_ptr<WidgetTicker> &ticker) {
    if (!ticker) {
        return;
    }
    switch (widget) {
    case DockWidget::battery:
        // An empty spoken text on the battery face is taken as the sign that there is no battery;
        // otherwise this kind adds nothing.
        if (ticker->face(DockWidget::battery).spoken.empty()) {
            addInformation(menu, StringTables::lookup("This Mac has no battery."));
        }
        return;
    case DockWidget::bluetoothBattery:
        appendBluetooth(menu, *ticker);
        return;
    case DockWidget::gpu:
        addInformation(menu,
                       StringTables::lookup(
                           "Highest reported GPU load. Some drivers do not provide this value."));
        return;
    case DockWidget::timer:
        appendTimer(menu, ticker);
        return;
    case DockWidget::ipAddress:
        appendAddresses(menu, ticker);
        return;
    case DockWidget::clock:
    case DockWidget::date:
    case DockWidget::calendar:
    case DockWidget::weather:
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::shelf:
        return;
    }
}

// Without a dialog service nothing can be asked, so the setting stays as it is.
void requestLocalAddresses(WidgetTicker &ticker) {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (dialogs == nullptr) {
        return;
    }
    platform::Alert alert{.style = platform::AlertStyle::informational,
                          .message = StringTables::lookup("Local IP Addresses")};
    if (ticker.localAddressesEnabled()) {
        std::string lines;
        // Line breaks go only between addresses. Every line contains at least ": ", so an empty
        // result can only mean that there were no addresses, which the informative text below
        // relies on.
        for (const LocalInterfaceAddress &address : ticker.information().localAddresses()) {
            if (!lines.empty()) {
                lines += '\n';
            }
            lines.append(addressLine(address));
        }
        alert.informative =
            lines.empty() ? StringTables::lookup("No active network interface") : lines;
        alert.buttons = {{StringTables::lookup("OK")}};
        dialogs->runModal(alert);
        return;
    }
    alert.informative = StringTables::lookup(
        "Show addresses assigned to this Mac’s local network interfaces. They may identify your "
        "network and be visible to people looking at your screen. No external service is "
        "contacted and no address is saved. This setting resets when the app quits.");
    // The response counts from firstButton in this order: Cancel is firstButton, showing is
    // firstButton + 1. Reordering the buttons means changing the comparison below too.
    alert.buttons = {{StringTables::lookup("Cancel")},
                     {StringTables::lookup("Show Local Addresses")}};
    // Only the second button switches them on; closing or cancelling keeps them hidden.
    if (dialogs->runModal(alert).response == platform::Alert::firstButton + 1) {
        ticker.setLocalAddressesEnabled(true);
    }
}

} // namespace moorlane::InformationWidgetMenu
