// The whole content of the settings window: the sidebar column at its fixed width beside the
// detail column, which shows the model's page with its toast over the bottom and the tour card
// under it; the model's confirmation as an alert over everything; and the model's requests for
// a rating turned into the platform's rating request, once each.
//
//     ui::Node root = SettingsRootView{model};
//     ui::Host host(std::move(root), loop, fonts);
//
// Every action goes to the model, held weakly. Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "core/layout/ArrangementMap.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>

namespace moorlane {

class SettingsModel;

struct SettingsRootView {
    std::shared_ptr<SettingsModel> model;
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewRevealsControls = false;
    bool previewMapFocused = false;
    // Asks the user to rate the application; nothing: the platform's request.
    std::function<void()> requestReview{};

    // The sidebar column's width at the model's raw text scale.
    static double sidebarWidth(double textScale) { return (textScale - 1) * 86 + 214; }
    static constexpr double minWidth = 900;
    static constexpr double minHeight = 600;
    // How long a toast stays once nothing holds it.
    static constexpr double toastLifetime = 12;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
