/*
 * Draws a weather tile's view: the place's name, a middle block, and fixed notes on the source and
 * on rounding. Each draw chooses the middle block from the store, asking for consent until it is
 * given and then showing the state filed under the item's id. An announced change of the states
 * reaches the view through a weakly held observer, which invalidates it. The buttons pass their
 * action on and leave the new look to a later draw.
 */
#include "Moorlane/widgets/popovers/DockWeatherPopover.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "core/widgets/LocaleFormat.h"
#include "platform/runtime/Subscription.h"
#include "weather/ForecastHost.h"

namespace moorlane {

namespace {

// Redraws the view when the store announces a change: the subscription lives as long as the
// view's tree, and reaches the host only while it exists.
struct WeatherObserver {
    // Not set until the component is first drawn; the subscription's callback checks for that.
    std::function<void()> invalidate;
    platform::Subscription subscription;
};

// The letter j in the skeleton asks for the locale's own hour style, 12 or 24 hours. Without a
// pattern for the locale, a fixed one with the year first and 24 hours is used. A time that cannot
// be formatted gives an empty text, so the label before it stands alone.
std::string forecastTimeText(double forecastTime, const WidgetLocale &locale) {
    const std::string pattern =
        LocaleFormat::bestPattern("yMdjmm", locale.locale).value_or("y-MM-dd HH:mm");
    return LocaleFormat::formatDate(forecastTime, pattern, locale.calendar, locale.locale)
        .value_or(std::string());
}

std::vector<ui::Node> consentBlock(const std::shared_ptr<DockWeatherStore> &store,
                                   const std::function<void()> &onContentChange) {
    std::vector<ui::Node> block;
    block.push_back(ui::text(StringTables::lookup("Weather needs your consent"))
                        .font(ui::TextStyle::subheadline)
                        .fontWeight(platform::FontWeight::semibold));
    block.push_back(ui::text(StringTables::lookup(DockWeatherPopover::consentText()))
                        .font(ui::TextStyle::caption)
                        .fixedSize(false, true));
    std::weak_ptr<DockWeatherStore> weak = store;
    block.push_back(
        ui::button(StringTables::lookup("Agree and Load Weather"), [weak, onContentChange] {
            const auto live = weak.lock();
            if (!live) {
                return;
            }
            // Consent is set before the signal goes out, so that whoever measures the content
            // again finds the forecast block chosen. The signal is needed because the two blocks
            // differ in height.
            WeatherConsent::set(true, live.get());
            if (onContentChange) {
                onContentChange();
            }
        }));
    block.push_back(
        ui::text(StringTables::lookup(
                     "You can withdraw your consent at any time in Settings under Privacy."))
            .font(ui::TextStyle::caption2)
            .foreground(ui::Shade::secondary)
            .fixedSize(false, true));
    return block;
}

// Needs a store, which the body checks before calling. Reading, error and loading are tested
// independently, so an older reading can stand above an error and a progress sign at the same
// time.
std::vector<ui::Node> forecastBlock(const DockWeatherPopover &view, platform::Appearance scheme) {
    std::vector<ui::Node> block;
    const DockWeatherStore::States &states = view.store->states().value();
    const auto found = states.find(view.item.id);
    // An item the store holds no state for gets an empty block; the name and the fixed notes are
    // still drawn.
    if (found == states.end()) {
        return block;
    }
    const DockWeatherStore::State &state = found->second;
    // The moment of drawing, for the face and the out-of-date note alike.
    const double now = view.time.now ? view.time.now() : 0;
    if (state.reading) {
        const DockWeatherReading &reading = *state.reading;
        block.push_back(ui::label(view.store->face(view.item, now).value, reading.symbolName())
                            .font(ui::TextStyle::largeTitle));
        block.push_back(ui::text(conditionDescription(reading)).font(ui::TextStyle::caption));
        const WidgetLocale locale = view.time.locale ? view.time.locale() : WidgetLocale{};
        block.push_back(ui::text(StringTables::lookup("Forecast time") + ": " +
                                 forecastTimeText(reading.forecastTime, locale))
                            .font(ui::TextStyle::caption));
        // The moment of expiry already counts as out of date: with `expiresAt` at 1000, a draw at
        // 999 shows no note and one at 1000 does. The reading itself stays visible. Without a
        // clock `now` is 0, so a reading with a positive expiry gets no note.
        if (now >= reading.expiresAt) {
            block.push_back(ui::text(StringTables::lookup("Out of date"))
                                .font(ui::TextStyle::body)
                                .foreground(scheme == platform::Appearance::dark
                                                ? DockWeatherPopover::outOfDateDark
                                                : DockWeatherPopover::outOfDateLight));
        }
    }
    if (state.error) {
        // The error is shown as the store supplies it, without a lookup in the string tables.
        block.push_back(
            ui::text(*state.error).foreground(ui::Shade::secondary).fixedSize(false, true));
        std::weak_ptr<DockWeatherStore> weak = view.store;
        // Copied for the button, which runs after `view` and `state` may have gone out of reach.
        const Uuid id = view.item.id;
        block.push_back(ui::button(StringTables::lookup("Try again"), [weak, id] {
            if (const auto live = weak.lock()) {
                live->retry(id);
            }
        }));
    }
    if (state.loading) {
        block.push_back(ui::progress().accessibilityLabel(StringTables::lookup("Loading weather")));
    }
    return block;
}

} // namespace

// This English text is also the key that consentBlock looks up. Changing a word here, or the value
// of `forecastHost`, changes the key, so the string tables have to follow.
std::string DockWeatherPopover::consentText() {
    return "Before the first transfer: the city name you search for goes to Apple’s place "
           "search. After you add the widget, the coordinates of the chosen place go to MET "
           "Norway (" +
           std::string(forecastHost) +
           ") with every update; MET Norway also sees your IP address. Nothing is sent without "
           "this widget, and nothing before you agree.";
}

// Built from the same host constant as the consent text, so the two cannot name different hosts.
std::string DockWeatherPopover::licenceAddress() {
    return "https://" + std::string(forecastHost) + "/doc/License";
}

ui::Node DockWeatherPopover::body() const {
    auto observer = std::make_shared<WeatherObserver>();
    if (store) {
        // A strong pointer here would make the observer own itself through its subscription, and
        // it would never be released.
        std::weak_ptr<WeatherObserver> weak = observer;
        observer->subscription =
            store->onStatesWillChange([weak](const DockWeatherStore::States &) {
                const auto live = weak.lock();
                if (live && live->invalidate) {
                    live->invalidate();
                }
            });
    }
    // Copied because the component draws after this call has returned; the copy also keeps the
    // store alive.
    const DockWeatherPopover view = *this;
    return ui::component("weather", [view, observer](ui::Context &context) {
        observer->invalidate = context.invalidator();
        std::vector<ui::Node> children;
        // A chosen place's name is shown as it stands; only the prompt used in its absence is
        // looked up.
        children.push_back(ui::text(view.item.weatherLocation
                                        ? view.item.weatherLocation->name
                                        : StringTables::lookup("Choose a weather location"))
                               .font(ui::TextStyle::headline));
        std::vector<ui::Node> block;
        if (view.store) {
            // Asked at every draw, so consent given or withdrawn elsewhere shows at the next one.
            block = view.store->consentGiven()
                        ? forecastBlock(view, context.environment().colorScheme)
                        : consentBlock(view.store, view.onContentChange);
        }
        for (ui::Node &node : block) {
            children.push_back(std::move(node));
        }
        children.push_back(
            ui::text(StringTables::lookup(
                         "Forecast for a manually selected city. No device location is requested."))
                .font(ui::TextStyle::caption)
                .fixedSize(false, true));
        children.push_back(ui::link("MET Norway · CC BY 4.0", licenceAddress()));
        children.push_back(ui::text(StringTables::lookup("Temperature rounded for display."))
                               .font(ui::TextStyle::caption2)
                               .foreground(ui::Shade::secondary));
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(children))
            .padding(18)
            .frame({.width = 320});
    });
}

} // namespace moorlane
