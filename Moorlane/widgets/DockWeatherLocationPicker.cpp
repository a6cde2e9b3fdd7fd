/*
 * Builds the sheet for choosing a weather place and runs the city search behind it. The handles in
 * PickerStates are copied into the closures, so the Search button, the geocoder's answer and the
 * closing of the view work on the same states. A press on Search goes through startSearch, which
 * ends the running search, clears the old result and hands the geocoder a callback; that callback
 * fills the matches or the error, from which body draws its rows. A shared PickerSearch ties an
 * answer to its search, so a late answer finds its own flag set and leaves the states alone.
 */
#include "Moorlane/widgets/DockWeatherLocationPicker.h"

#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/windows/WindowSystem.h"
#include "weather/DockCityGeocoder.h"
#include "weather/ForecastHost.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

constexpr std::string_view noCity = "No city found. Try adding a country.";
constexpr std::string_view searchFailed =
    "The city search failed. Check your internet connection and try again.";

// One search: cancelled when a newer one starts, Cancel is pressed or the view goes; a
// cancelled search writes nothing.
struct PickerSearch {
    platform::CancelToken token;
    // Read by the answer before it touches a state. The token goes to the geocoder, while this
    // flag also stops an answer that was already on its way when the token was cancelled.
    bool cancelled = false;
};

// The view's states, read and written by the search and its answer.
struct PickerStates {
    ui::State<std::string> city;
    ui::State<std::vector<DockWeatherLocation>> matches;
    ui::State<std::optional<std::string>> error;
    ui::State<bool> searching;
    // The search whose answer is awaited. It is compared by pointer, so two searches for the same
    // city still count as different ones.
    ui::State<std::shared_ptr<PickerSearch>> job;
    // Null when the platform has no place search; startSearch then reports a failed search.
    ui::State<std::shared_ptr<DockCityGeocoding>> geocoder;
    ui::State<bool> agreed;
};

// Spoken in the key window; with no window to speak in, not at all.
void announce(const std::string &text) {
    const platform::Platform &platform = platform::Platform::current();
    if (!platform.windows || !platform.accessibility || !platform.windows->keyWindow()) {
        return;
    }
    platform.accessibility->announce(text, platform::AnnouncementPriority::high);
}

// Ends whatever runs and may be called when nothing does: each part is tested before it is
// touched. The matches and the error stay as they are; startSearch clears those itself.
void cancelSearch(PickerStates states) {
    if (const std::shared_ptr<PickerSearch> &job = states.job.get()) {
        // The flag is set before the token is cancelled, so that an answer delivered from within
        // the cancelling already counts as cancelled.
        job->cancelled = true;
        job->token.cancel();
        states.job.set(nullptr);
    }
    if (const std::shared_ptr<DockCityGeocoding> &geocoder = states.geocoder.get()) {
        geocoder->cancel();
    }
    if (states.searching.get()) {
        states.searching.set(false);
    }
}

// What can be stored of the places found: valid coordinates, and a name.
std::vector<DockWeatherLocation> storable(std::vector<DockWeatherLocation> places,
                                          std::string_view searched) {
    std::vector<DockWeatherLocation> kept;
    // Trimmed once for the whole list: a search for " Oslo " names a nameless place "Oslo". The
    // Search button asks for at least two characters after trimming, so a search started there has
    // a fallback that is not empty.
    const std::string fallback(unicode::trimWhitespaceAndNewlines(searched));
    for (DockWeatherLocation &place : places) {
        if (!place.isValid()) {
            continue;
        }
        // A name of nothing but spaces counts as missing, since it would give a button without a
        // readable label. A name with other characters is kept untrimmed.
        if (unicode::trimWhitespaceAndNewlines(place.name).empty()) {
            place.name = fallback;
        }
        kept.push_back(std::move(place));
    }
    return kept;
}

void startSearch(PickerStates states) {
    cancelSearch(states);
    // A copy, because the user can go on typing while the search runs: the fallback name must come
    // from the text that was sent, not from what the field holds when the answer arrives.
    const std::string text = states.city.get();
    states.searching.set(true);
    // Cleared before the request, so that places of the previous search cannot be pressed while
    // the new one is under way.
    states.matches.set({});
    states.error.set(std::nullopt);
    auto job = std::make_shared<PickerSearch>();
    // Stored before the geocoder is asked, so that Cancel or a closing view can reach this search
    // from its first moment.
    states.job.set(job);
    const std::shared_ptr<DockCityGeocoding> geocoder = states.geocoder.get();
    if (!geocoder) {
        states.error.set(StringTables::lookup(searchFailed));
        states.searching.set(false);
        announce(StringTables::lookup(searchFailed));
        return;
    }
    geocoder->cities(
        text, job->token, [states, job, text](DockCityGeocoding::Result result) mutable {
            if (job->cancelled) {
                return;
            }
            if (auto *places = std::get_if<std::vector<DockWeatherLocation>>(&result)) {
                std::vector<DockWeatherLocation> found = storable(std::move(*places), text);
                // Both values are taken before the list is moved into the state, as a list that
                // was moved from no longer tells how many places it held.
                const bool none = found.empty();
                const std::size_t count = found.size();
                states.matches.set(std::move(found));
                // A search that succeeds with no storable place is told apart from a failed one:
                // it asks for a country instead of blaming the connection.
                states.error.set(none ? std::optional<std::string>(StringTables::lookup(noCity))
                                      : std::nullopt);
                announce(none ? StringTables::lookup(noCity)
                              : formatText("%d places found", {count}));
            } else {
                const auto &failure = std::get<DockCityGeocoding::Failure>(result);
                const auto *geocode = std::get_if<platform::GeocodeError>(&failure);
                if (geocode == nullptr ||
                    geocode->kind == platform::GeocodeError::Kind::cancelled) {
                    return;
                }
                states.error.set(StringTables::lookup(searchFailed));
                announce(StringTables::lookup(searchFailed));
            }
            states.searching.set(false);
            // Cleared only while it still names this search, so that an answer never drops the
            // record of a newer one.
            if (states.job.get() == job) {
                states.job.set(nullptr);
            }
        });
}

// A factory given by the caller wins, even when it returns null. Without one, the platform's place
// search is wrapped, or null is returned if there is none.
std::shared_ptr<DockCityGeocoding>
makeGeocoder(const DockWeatherLocationPicker::Geocoding &geocoding) {
    if (geocoding) {
        return geocoding();
    }
    platform::Geocoder *search = platform::Platform::current().geocoder.get();
    return search != nullptr ? std::make_shared<DockCityGeocoder>(*search) : nullptr;
}

ui::Node body(ui::Context &context,
              const std::function<void(const DockWeatherLocation &)> &onSelect,
              const std::function<void()> &onCancel,
              const DockWeatherLocationPicker::Geocoding &geocoding) {
    // The names are the keys under which the context keeps each state from one build to the next;
    // the second argument is only the starting value. It is still evaluated at every build, so a
    // caller's geocoding factory has to bear being called repeatedly.
    PickerStates states{
        context.state<std::string>("city", {}),
        context.state<std::vector<DockWeatherLocation>>("matches", {}),
        context.state<std::optional<std::string>>("error", std::nullopt),
        context.state<bool>("searching", false),
        context.state<std::shared_ptr<PickerSearch>>("job", nullptr),
        // Made with the view: the one built first serves every search.
        context.state<std::shared_ptr<DockCityGeocoding>>("geocoder", makeGeocoder(geocoding)),
        context.state<bool>("agreed",
                            MachineState::boolean(MachineState::Key::weatherTransferConsent)),
    };
    // Read once per build: the same answer decides on the Search button, its help text and the
    // place buttons, so these cannot disagree within one build.
    const bool agreed = states.agreed.get();
    const bool enabled =
        DockWeatherLocationPicker::searchEnabled(agreed, states.searching.get(), states.city.get());

    std::vector<ui::Node> rows;
    rows.push_back(
        ui::text(StringTables::lookup("Choose a weather location")).font(ui::TextStyle::headline));
    rows.push_back(ui::text(StringTables::lookup(
                                "Enter a city. Its name is sent to Apple for lookup; selected "
                                "coordinates are sent to MET Norway for the forecast. No GPS "
                                "access."))
                       .font(ui::TextStyle::caption));
    rows.push_back(
        ui::text(StringTables::lookup(
                     "Before the first transfer: the city name you search for goes to Apple’s "
                     "place search. After you add the widget, the coordinates of the chosen place "
                     "go to MET Norway (") +
                 std::string(forecastHost) +
                 StringTables::lookup(") with every update; MET Norway also sees your IP "
                                      "address. Nothing is sent without this widget, and nothing "
                                      "before you agree."))
            .font(ui::TextStyle::caption)
            .foreground(ui::Shade::secondary));
    // The box starts from the recorded consent, but ticking it changes only this view's state.
    // Nothing here records the answer; that is left to the caller.
    rows.push_back(
        ui::toggle(StringTables::lookup("I agree to this data transfer"), states.agreed.binding()));
    rows.push_back(
        ui::hstack({.align = ui::Alignment::center},
                   ui::textField(StringTables::lookup("City"), states.city.binding())
                       .accessibilityLabel(StringTables::lookup("City")),
                   ui::button(StringTables::lookup("Search"), [states] { startSearch(states); })
                       .keyboardShortcut(ui::ShortcutRole::defaultAction)
                       .disabled(!enabled)
                       .help(agreed ? std::string()
                                    : StringTables::lookup("Agree to the data transfer first."))));
    if (states.searching.get()) {
        rows.push_back(ui::progress().accessibilityLabel(StringTables::lookup("Searching…")));
    }
    if (const std::optional<std::string> &error = states.error.get()) {
        rows.push_back(ui::text(*error).foreground(ui::Shade::secondary));
    }
    for (const DockWeatherLocation &place : states.matches.get()) {
        // A place stays unpressable while the transfer is not agreed to, so that choosing one
        // never records a consent the user took back.
        rows.push_back(
            ui::button(place.name, [onSelect, place] { onSelect(place); }).disabled(!agreed));
    }
    // The search is ended before the caller is told, because the caller may close the sheet in its
    // callback.
    rows.push_back(
        ui::hstack({}, ui::spacer(), ui::button(StringTables::lookup("Cancel"), [states, onCancel] {
                                         cancelSearch(states);
                                         onCancel();
                                     }).keyboardShortcut(ui::ShortcutRole::cancelAction)));
    // The sheet can also go away without Cancel, for instance when the caller closes it after a
    // place was chosen, so the view's end cancels the search too. After Cancel this second call
    // finds nothing left to stop.
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 12}, std::move(rows))
        .padding(20)
        .frame({.width = DockWeatherLocationPicker::width})
        .onDisappear([states] { cancelSearch(states); });
}

} // namespace

// Characters are counted as the user sees them, after trimming: " é " is one, even when written as
// a letter with a combining accent, and does not suffice, while "Ås" is two and does.
bool DockWeatherLocationPicker::searchEnabled(bool agreed, bool searching, std::string_view city) {
    return agreed && !searching &&
           unicode::graphemeCount(unicode::trimWhitespaceAndNewlines(city)) >= 2;
}

ui::Node
DockWeatherLocationPicker::view(std::function<void(const DockWeatherLocation &place)> onSelect,
                                std::function<void()> onCancel, Geocoding geocoding) {
    // Each callback is held in one shared object, so that the copies of the closures made at every
    // build refer to the same function and whatever it captured. An empty callback is allowed: the
    // wrappers below test it before calling.
    auto select =
        std::make_shared<std::function<void(const DockWeatherLocation &)>>(std::move(onSelect));
    auto cancel = std::make_shared<std::function<void()>>(std::move(onCancel));
    return ui::component("weatherLocationPicker",
                         [select, cancel, geocoding](ui::Context &context) {
                             return body(
                                 context,
                                 [select](const DockWeatherLocation &place) {
                                     if (*select) {
                                         (*select)(place);
                                     }
                                 },
                                 [cancel] {
                                     if (*cancel) {
                                         (*cancel)();
                                     }
                                 },
                                 geocoding);
                         });
}

} // namespace moorlane
