// The Docks page's overview card: the row that folds it, the arrangement map, the map's hint
// row, the docks whose display is not connected and the legend that counts docks by what they
// show and says why docks are hidden. The map's height gives way to the legend's reasons.
//
//     DocksMapCardMetrics card = DocksPageLayout::card(700, 1, 315, 200);   // unit 38
//     ui::Node node = DocksMapCard{model, card, mapFocus, ...};
//
// Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/layout/ArrangementMap.h"
#include "core/model/DockConfig.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class MapSceneMemo;
class SettingsModel;

// Whether the window is the key window, active, or behind another application's.
const ui::EnvironmentKey<ControlActiveState> &controlActiveStateKey();
// The height the legend's list of reasons takes in the legend, the largest one reported.
const ui::PreferenceKey<double> &legendReasonsHeightKey();

// The heights the card shares between the map and the legend.
struct DocksMapCardMetrics {
    // The legend's unit, ⌈38 × scale⌉.
    double unit = 0;
    double mapHeight = 0;
    double minimumMapHeight = 0;
    double reasonFloor = 0;
    double reasonLimit = 0;

    bool operator==(const DocksMapCardMetrics &) const = default;
};

namespace DocksPageLayout {
// For the content's height `height` (below the header), the clamped text scale, the map's
// share `mapHeight` and its minimum `minimumMap` from the content's metrics.
DocksMapCardMetrics card(double height, double scale, double mapHeight, double minimumMap);
// The map's ideal height once the legend reported `legendReasons` points of reasons: what the
// reasons take comes off the map, down to the floor.
double mapIdealHeight(const DocksMapCardMetrics &card, double legendReasons);
// The disconnected row's height and a chip's least height.
double disconnectedRowHeight(double scale);
double chipMinimumHeight(double scale);
} // namespace DocksPageLayout

// One dock that is not visible: which one, and why.
struct DockLegendReason {
    Uuid id;
    std::string title;
    std::string status;

    bool operator==(const DockLegendReason &) const = default;
};

// One entry of the legend's key.
struct LegendItem {
    std::string title;
    bool individual = false;
    bool dashed = false;
    // Laid out but not drawn nor announced: the "not visible" entry without hidden docks.
    bool shown = true;

    bool operator==(const LegendItem &) const = default;
};

struct DockOverviewLegend {
    int mirrored = 0;
    int individual = 0;
    int macOSDock = 0;
    std::vector<DockLegendReason> reasons{};
    double reasonLimit = 0;

    // From the model's docks in document order and its hidden reasons.
    static DockOverviewLegend make(const SettingsModel &model, double reasonLimit);
    // The key's entries, in order.
    std::vector<LegendItem> items() const;
    // The list of reasons' height for its content's measured height.
    static double reasonsHeight(double contentHeight, double limit);
    // The content height the list assumes for each reason until its content is measured, and
    // the room between two reasons.
    static constexpr double firstContentHeight = 32;
    static constexpr double reasonSpacing = 8;
    // The content height the whole list assumes until it is measured.
    double firstContentHeightOf() const;
    // What the legend reports of its reasons (legendReasonsHeightKey) before that measure:
    // nothing without reasons.
    double firstReport() const;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// A capsule that selects one disconnected dock.
struct DisconnectedDockChip {
    std::string title;
    std::string label;
    bool selected = false;
    std::function<void()> action{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The row that folds and unfolds the overview, naming the selected dock while folded.
struct ArrangementDisclosure {
    ui::Binding<bool> collapsed = ui::Binding<bool>::constant(false);
    std::optional<std::string> selection{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The line under the map that tells how it is used, by pointer or by keyboard.
struct MapHintRow {
    bool keyboard = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The card itself, with what the page hands it.
struct DocksMapCard {
    std::shared_ptr<SettingsModel> model;
    // The card keeps what the legend last reported of its reasons' height: a new report
    // builds the card again, not the page around it.
    DocksMapCardMetrics metrics{};
    // The page's focus on the map.
    ui::Binding<bool> mapFocused = ui::Binding<bool>::constant(false);
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewMapFocused = false;
    // The scenes of the page's build, handed to the map.
    std::shared_ptr<MapSceneMemo> scenes{};

    // The folding row as the page builds it, for the card and for the folded overview.
    static ArrangementDisclosure disclosure(const std::shared_ptr<SettingsModel> &model);
    // "Office screen · Bottom": the display's name and the dock's place.
    static std::string disconnectedTitle(const SettingsModel &model, const DockConfig &dock);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
