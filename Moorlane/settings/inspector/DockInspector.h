// The inspector of the dock selected on the Docks page: which dock it is and whether it shows,
// the switch that turns it on and off and the recovery of a dock that cannot show, its place,
// what it shows, its layout, its tabs, its options and its removal, as the eleven entries of the
// page's form column. It keeps no state: the page builds it afresh for every change, and every
// change goes through one operation of the model.
//
//     for (ui::Node &entry : DockInspector{model, dock}.entries()) sections.push_back(entry);
//     DockInspector::warningColor(platform::Appearance::dark);   // sRGB (1.0, 0.7, 0.36)
//
// The sections decide what to show from the dock handed over; the content choice and the
// per-dock bindings read the live document, the dock found again by its ID. Main thread.
#pragma once

#include "core/model/CameraHousingMode.h"
#include "core/model/DockConfig.h"
#include "core/model/DockOptions.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

struct DockInspector {
    std::shared_ptr<SettingsModel> model;
    DockConfig dock;

    // The eleven entries top to bottom, those that do not apply left out.
    std::vector<ui::Node> entries() const;
    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // ---- Frame and header (DockInspector.cpp) ----

    // Why the dock is not shown, as the model publishes it; none while it shows.
    std::optional<std::string> hiddenReason() const;
    // Why the dock's running-app filters cannot work now; none when they can.
    std::optional<std::string> filterReason() const;
    // "Visible", or "Not visible: %@" with the reason.
    static std::string statusText(const std::optional<std::string> &reason);
    // The status line's colour while the dock does not show.
    static platform::Color warningColor(platform::Appearance scheme);
    // Whether the recovery row stands, and whether it explains the reason beside its button.
    struct Recovery {
        bool explains = false;
    };
    std::optional<Recovery> recovery() const;
    ui::Node header() const;
    ui::Node addTileSection() const;
    ui::Node moreOptions() const;
    ui::Node removeSection() const;

    // ---- Placement (InspectorPlacement.cpp) ----

    ui::Node placementSection() const;
    ui::Node displayPicker() const;
    ui::Node placementOptionsSection() const;
    ui::Binding<bool> floatingBinding() const;
    ui::Node zoneSizeControls() const;
    enum class ZoneAxis { width, height };
    ui::Binding<double> zoneExtent(ZoneAxis axis) const;
    // The note for a top dock whose alignment the camera housing overrides; none otherwise.
    static std::optional<std::string> cameraHousingAlignmentNote(const DockConfig &dock,
                                                                 CameraHousingMode mode);
    // Where a dock of the edge starts to float, in fractions of its display.
    static DockFloat defaultFloat(DockEdge edge);
    // The shown tab's list has a flexible spacer at its top level.
    bool hasFlexibleSpacer() const;

    // ---- Full screen and automatic hiding (InspectorHiding.cpp) ----

    ui::Node fullScreenSection() const;
    ui::Binding<std::optional<FullScreenBehavior>> fullScreenSelection() const;
    ui::Node autohideSection() const;
    ui::Binding<std::optional<bool>> autohideSelection() const;

    // ---- Content source (InspectorContent.cpp) ----

    ui::Node contentSection() const;
    ui::Binding<DockContentSource> contentChoice() const;
    std::string subtitle(DockContentSource source) const;

    // ---- Layout and running apps (InspectorLayout.cpp) ----

    bool offersGrid() const;
    ui::Node gridControls() const;
    ui::Node viewModeControls() const;
    ui::Node gridRows() const;
    ui::Node runningWindowsSection() const;
    // The same with the reason given and whether the window catalogue shows fallback content.
    ui::Node runningWindowsSection(const std::optional<std::string> &reason, bool uncertain) const;
};

// The guide that walks the sandboxed edition through its one-time grant of the macOS Dock's
// preferences file; on success the dock switches to showing the macOS Dock.
struct SystemDockConnectionSteps {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;

    // "Reconnect" after the grant was lost, else "Connect the macOS Dock…".
    std::string buttonTitle() const;
    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
