// The view of a weather tile's popover: before the user agreed to send the place to the
// forecast service it explains what goes where and asks; afterwards it shows the tile's reading,
// a failure with "Try again" and a progress indicator while a reading loads. It always names the
// forecast service and its licence, and redraws whenever the weather store announces a change.
//
//     DockWeatherPopover view{.item = tile, .store = store, .onContentChange = refit};
//     auto popover = DockInformationPopover::make(view.body());
//
// Texts are looked up each time the view is drawn; the place name and the failure text are
// shown as they stand. Main thread only.
#pragma once

#include "Moorlane/widgets/popovers/PopoverTime.h"
#include "core/model/DockItem.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class DockWeatherStore;

struct DockWeatherPopover {
    // The out-of-date note's colour in the dark and the light appearance.
    static constexpr platform::Color outOfDateDark{1.0, 0.7, 0.36, 1};
    static constexpr platform::Color outOfDateLight{0.62, 0.28, 0.0, 1};

    DockItem item;
    std::shared_ptr<DockWeatherStore> store;
    // Called after the user agreed to the transfer, so that the popover refits.
    std::function<void()> onContentChange{};
    PopoverTime time = PopoverTime::system();

    // The consent text, a lookup key that names the forecast service's host.
    static std::string consentText();
    // The forecast service's licence page.
    static std::string licenceAddress();

    ui::Node body() const;
};

} // namespace moorlane
