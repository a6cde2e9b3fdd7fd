// One dock: where it sits, what it shows (the shared tab set, its own tab set or the items of the
// macOS Dock), and the options in which it differs from the document's global options.
//
//     DockConfig dock({.id = Uuid::random(), .displayUUID = "D", .items = DockLayout()});
//     dock.setUsesOwnIconSize(true);   // the override record follows: iconSize 52
//     dock.setIconSize(64);            // ... and 64
//     dock.contentSource();            // DockContentSource::shared
//     encodeValue(dock);               // the stored form; decodeValue<DockConfig> reads it back
//
// The dock's own icon size and magnification are older fields that the appearance override
// record mirrors while the dock has one: assigning them through their setters keeps the record
// in step. Assigning the record, or its members, never changes the dock's own fields.
//
// Reading accepts the earlier forms of a dock (a plain item list instead of a tab set, the
// single tab-selection style, icon size and magnification as plain fields) and brings them into
// the current form; it is lenient with options whose loss is harmless and strict with the fields
// that identify and place a dock.
#pragma once

#include "foundation/Coding.h"
#include "foundation/Uuid.h"
#include "core/model/DockAppearanceOverrides.h"
#include "core/model/DockFloat.h"
#include "core/model/DockLayout.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "core/model/DockZone.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class DockConfig {
  public:
    // The icon size of a stored dock that names none.
    static constexpr double defaultIconSize = 52.0;
    // What a stored dock may hold in "rows" and "columns".
    static constexpr std::int64_t maxRows = 4;
    static constexpr std::int64_t maxColumns = 12;
    // The name of the one tab of a set made from a plain item list.
    static constexpr std::string_view singleTabName = "Dock";

    // The values a new dock is made from; fields left out take the values a stored dock gets
    // when it names none. (Every field has an initialiser, so designated initialisation may
    // leave any of them out without a warning.)
    struct Init {
        Uuid id{};
        std::string displayUUID{};
        DockEdge edge = DockEdge::bottom;
        DockAlignment alignment = DockAlignment::center;
        bool enabled = true;
        bool usesOwnItems = false;
        // Given: the dock's own tab set, one tab holding these items. Absent: no own set yet.
        std::optional<DockLayout> items{};
        bool usesOwnIconSize = false;
        double iconSize = defaultIconSize;
        std::optional<FullScreenBehavior> fullScreenBehavior{};
        std::optional<bool> autohide{};
        // Only true is kept.
        std::optional<bool> mirrorsSystemDock{};
        RunningAppMonitorScope runningAppMonitorScope = RunningAppMonitorScope::allDisplays;
        bool runningAppsOnCurrentDesktops = false;
        std::optional<DockZone> zone{};
        std::optional<bool> magnification{};
    };

    // The document's global icon size and magnification, given to the writer of a dock so that
    // older readers find the dock's override values in the plain fields they know.
    struct LegacyDefaults {
        double iconSize;
        bool magnification;
    };

    // A new dock with an override record in which only the icon size (when the dock uses its
    // own) and the magnification are set.
    explicit DockConfig(const Init &init);
    // Copied, moved and destroyed out of line: the members' own copies would otherwise be
    // compiled again in every source that passes a configuration around.
    DockConfig(const DockConfig &other);
    DockConfig(DockConfig &&other) noexcept;
    DockConfig &operator=(const DockConfig &other);
    DockConfig &operator=(DockConfig &&other) noexcept;
    ~DockConfig();

    Uuid id;
    std::string displayUUID;
    DockEdge edge = DockEdge::bottom;
    DockAlignment alignment = DockAlignment::center;
    bool enabled = true;
    // Whether the dock shows its own tab set instead of the shared one.
    bool usesOwnItems = false;
    // Kept while the dock shows the shared list.
    OwnTabs ownTabs = OwnTabs::uninitialized();
    // Absent: the set's primary tab.
    std::optional<Uuid> selectedOwnTabID;
    std::optional<Uuid> selectedSharedTabID;
    // Absent: the global option.
    std::optional<TabStripVisibility> tabStripVisibility;
    // Absent: start.
    std::optional<TabSwitcherPlacement> tabSwitcher;
    // True: the dock shows the items of the macOS Dock.
    std::optional<bool> mirrorsSystemDock;
    std::optional<DockAppearanceOverrides> appearanceOverrides;
    std::optional<FullScreenBehavior> fullScreenBehavior;
    std::optional<bool> autohide;
    RunningAppMonitorScope runningAppMonitorScope = RunningAppMonitorScope::allDisplays;
    bool runningAppsOnCurrentDesktops = false;
    // Set: the bar floats at this position instead of lying along its edge.
    std::optional<DockFloat> floating;
    std::optional<std::int64_t> rows;
    // Set: a free dock filling this area of its display.
    std::optional<DockZone> zone;
    std::optional<std::int64_t> columns;
    std::optional<bool> captions;
    std::optional<DockViewMode> viewMode;
    std::optional<WindowViewGrouping> windowGrouping;
    std::optional<bool> actionPad;

    // ---- Fields mirrored into the override record ----

    bool usesOwnIconSize() const { return usesOwnIconSize_; }
    double iconSize() const { return iconSize_; }
    // Absent: the global option.
    std::optional<bool> magnification() const { return magnification_; }

    // With an override record: its icon size becomes the dock's own (true) or absent (false).
    void setUsesOwnIconSize(bool value);
    // With an override record and the dock's own size in use: a changed size (NaN always
    // counts as changed) is passed on to the record.
    void setIconSize(double value);
    // With an override record: its magnification becomes the value, absent included.
    void setMagnification(std::optional<bool> value);
    // The dock's own size alone, for the range normalisation of a document, which must leave
    // the override record exactly as it was.
    void setIconSizeUnmirrored(double value) { iconSize_ = value; }

    // ---- Derived values ----

    // The layout of the own set's primary tab; empty without an own set or a single primary
    // tab.
    const DockLayout &items() const;
    // Replaces the primary tab's layout, or makes the own set from it when there is none; a set
    // without a single primary tab is left alone.
    void setItems(DockLayout layout);

    DockContentSource contentSource() const;
    bool isFloating() const { return floating.has_value() || zone.has_value(); }
    bool isActionPad() const { return actionPad == true; }
    // One tile per open window instead of the dock's items; an Action Pad and a mirror of the
    // macOS Dock keep their own tiles.
    bool wantsWindowView() const {
        return viewMode == DockViewMode::windows && !isActionPad() && mirrorsSystemDock != true;
    }
    // 1 to 4.
    std::int64_t rowCount() const;

    TabSwitcherPlacement effectiveTabSwitcher() const {
        return tabSwitcher.value_or(TabSwitcherPlacement::start);
    }
    // start is kept as no value.
    void setEffectiveTabSwitcher(TabSwitcherPlacement placement);

    // The older single choice: strip for a tab bar that always shows without a switcher tile,
    // else nothing (never tile).
    std::optional<DockTabSelectionStyle> tabSelectionStyle() const;
    // strip sets the tab bar to always and the switcher off; tile or nothing clears both.
    void setTabSelectionStyle(std::optional<DockTabSelectionStyle> style);
    DockTabSelectionStyle effectiveTabSelectionStyle() const {
        return tabSelectionStyle().value_or(DockTabSelectionStyle::tile);
    }
    void setEffectiveTabSelectionStyle(DockTabSelectionStyle style) { setTabSelectionStyle(style); }

    // ---- Helpers ----

    // What a dock stores of its rows and columns: nothing below 2, at most 4 and 12.
    static std::optional<std::int64_t> storedRows(std::optional<std::int64_t> rows);
    static std::optional<std::int64_t> storedColumns(std::optional<std::int64_t> columns);
    // The position of the tab whose ID is the set's primary tab ID, when exactly one tab has it.
    static std::optional<std::size_t> primaryIndex(const DockTabSet &set);
    // A new set with fresh IDs and one primary tab named "Dock" holding the layout.
    static DockTabSet singleTabSet(DockLayout layout);

    // Every stored field; the display UUID by canonical equivalence, sizes numerically.
    friend bool operator==(const DockConfig &a, const DockConfig &b);

    // ---- Coding ----

    // The current form. With legacy defaults and an override record, the plain icon-size and
    // magnification fields are written as older readers understand them, the dock's own values
    // kept aside in "legacyAppearance".
    void encode(Encoder &encoder) const { encode(encoder, std::nullopt); }
    void encode(Encoder &encoder, std::optional<LegacyDefaults> legacyDefaults) const;

    static DockConfig decode(const Decoder &decoder) { return decode(decoder, false); }
    // Ignoring window settings leaves the running-application scope, the desktop filter, the
    // view mode and the window grouping unread, at their defaults.
    static DockConfig decode(const Decoder &decoder, bool ignoringWindowSettings);

  private:
    bool usesOwnIconSize_ = false;
    double iconSize_ = defaultIconSize;
    std::optional<bool> magnification_;
};

// A dock together with the global icon size and magnification of its document, written as the
// dock's own object with those values as legacy defaults. Only written.
struct LegacyAppearanceProjection {
    DockConfig dock;
    double iconSize;
    bool magnification;

    void encode(Encoder &encoder) const {
        dock.encode(encoder, DockConfig::LegacyDefaults{iconSize, magnification});
    }
};

template <> struct Coder<LegacyAppearanceProjection> {
    static void encode(Encoder &encoder, const LegacyAppearanceProjection &value) {
        value.encode(encoder);
    }
};

// A dock stored before the window features: read with window settings ignored. Only read.
struct PreWindowDockConfig {
    DockConfig value;

    static PreWindowDockConfig decode(const Decoder &decoder) {
        return {DockConfig::decode(decoder, true)};
    }
};

} // namespace moorlane
