// The Docks settings page: the header with "Switch All", "Add Dock" and the removal button, the
// overview card (DocksMapCard.h) or its folded row, the list of docks and the inspector column,
// and how the window's height is shared between them; the Action Pad editor as a sheet while the
// model asks for it. Every change goes through one operation of the model.
//
//     ui::Node page = DocksPage{model};
//     DocksPageLayout::content(1000, 700, 1, true, true, m, p).listWidth;   // 280
//
// Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/layout/ArrangementMap.h"
#include "core/model/DockConfig.h"
#include "core/model/DockZone.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockManager;
class DockSettings;
class SettingsModel;

// The settings as SettingsModel::settings() gives them, read where the manager keeps them rather
// than copied: a page reads them several times a build, and a document of many docks is large.
// Holds the manager while it lives; the document is empty once the manager is gone.
class LiveSettings {
  public:
    explicit LiveSettings(const SettingsModel &model);
    const DockSettings &operator*() const { return *settings_; }
    const DockSettings *operator->() const { return settings_; }

  private:
    std::shared_ptr<DockManager> manager_;
    const DockSettings *settings_;
};

// The sizes the page's content takes for the width and height offered below the header.
struct DocksContentMetrics {
    double mapWidth = 0;
    double listWidth = 0;
    double mapHeight = 0;
    // The lower row's minimum and ideal height.
    double lowerMinimum = 0;

    bool operator==(const DocksContentMetrics &) const = default;
};

namespace DocksPageLayout {
// `minimumMap` and `preferredMap` are the map's heights at the map width; `scale` the clamped
// text scale; the overview taking its room only while docks exist and it is shown.
DocksContentMetrics content(double width, double height, double scale, bool hasDocks,
                            bool arrangementShown, double minimumMap, double preferredMap);
// The display a first dock is offered on: the main one, else the first; none without displays.
std::optional<DisplaySnapshot> firstDockDisplay(const std::vector<DisplaySnapshot> &displays);
// Where a new free area or Action Pad goes on its display.
DockZone newFreeZone();
// The header's controls stack in a column above this raw text scale.
inline constexpr double rowScaleLimit = 1.25;
} // namespace DocksPageLayout

// The one control that removes a dock, wherever it stands.
struct RemoveDockButton {
    std::shared_ptr<SettingsModel> model;
    std::optional<DockConfig> dock;
    bool showsSymbol = false;

    // "Remove…" when the removal asks first, else "Remove".
    static std::string title(const std::optional<DockConfig> &dock, const SettingsModel &model);
    static bool isAvailable(const std::optional<DockConfig> &dock) { return dock.has_value(); }
    static std::string help(const std::optional<DockConfig> &dock);
    // The same as a menu entry (a row's context menu).
    static ui::MenuItem menuItem(const std::shared_ptr<SettingsModel> &model,
                                 const DockConfig &dock);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

namespace DocksMenus {
// "All Docks: The Shared List" and "All Docks: A List of Their Own", each disabled while every
// dock already shows that.
std::vector<ui::MenuItem> allDocks(const std::shared_ptr<SettingsModel> &model);
// The entries that add a dock on the display: a free area, the four edges (a taken one
// disabled), a divider and an Action Pad; the edges alone in the sandboxed edition.
std::vector<ui::MenuItem> edgeButtons(const std::shared_ptr<SettingsModel> &model,
                                      const DisplaySnapshot &display);
// The description line under each of allDocks' entries, by its title.
std::string allDocksDescription(const std::string &title);
} // namespace DocksMenus

struct DocksPage {
    std::shared_ptr<SettingsModel> model;
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewMapFocused = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
