// The sheet in which the user chooses the place of a new weather tile: it says what leaves the
// machine, asks the user to agree to that transfer, searches for a city by name and offers the
// places found as buttons. It hands the chosen place back and writes nothing itself: the caller
// adds the tile, records the consent and closes the sheet.
//
//     ui::Node sheet = DockWeatherLocationPicker::view(
//         [&](const DockWeatherLocation &place) { add(place); close(); },
//         [&] { close(); });
//
// Only places with valid coordinates are offered, and a place found without a name is named by
// the trimmed search text, so that whatever is chosen can be stored. The places can be pressed
// only while the box is ticked. A search started anew, Cancel or the view going away ends the
// one before, which then changes nothing and announces nothing. Main thread only.
#pragma once

#include "core/model/DockWeatherLocation.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string_view>

namespace moorlane {

class DockCityGeocoding;

class DockWeatherLocationPicker {
  public:
    DockWeatherLocationPicker() = delete;

    static constexpr double width = 420;

    // The place search each picker makes for itself; unset: the city geocoder over the
    // installed platform's place search.
    using Geocoding = std::function<std::shared_ptr<DockCityGeocoding>()>;

    static ui::Node view(std::function<void(const DockWeatherLocation &place)> onSelect,
                         std::function<void()> onCancel, Geocoding geocoding = {});

    // Whether Search (and Return) may start a search.
    static bool searchEnabled(bool agreed, bool searching, std::string_view city);
};

} // namespace moorlane
