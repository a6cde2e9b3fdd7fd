// Presets: a whole arrangement of docks kept in slot 1, 2 or 3 to be brought back later, with the
// display sets it is chosen for and the targets opened when it is loaded.
//
//     PresetContent content = PresetContent::capturing(settings);   // the 36 arrangement fields
//     DockPreset preset{1, "Desk", {{"A", "B"}}, content, DockPreset::cleanedTargets(items)};
//     settings.presets.push_back(preset);
//     later.presets[0].content.apply(later);     // the 25 document-wide fields stay as they are
//
// PresetContent holds exactly the fields that travel with a preset (PresetContent::keys); every
// other field of the settings document (DockSettings::globalKeys) stays where it is when a preset
// is loaded. The records store what they are given: limits and cleaning are applied by the
// document's operations and normalisation.
#pragma once

#include "foundation/Coding.h"
#include "core/model/ActiveAppClickAction.h"
#include "core/model/CameraHousingMode.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockConfig.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "core/model/IconScrollAction.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockSettings;

// The arrangement a preset restores: the docks, the shared tab set and the global appearance and
// behaviour options, each with the meaning and range of the settings document's field of the
// same name.
class PresetContent {
  public:
    static constexpr std::size_t fieldCount = 36;
    static const std::array<std::string_view, fieldCount> keys;

    // Copied, moved and destroyed out of line: the fields' own copies would otherwise be
    // compiled again in every source that passes a preset around.
    PresetContent(const PresetContent &other);
    PresetContent(PresetContent &&other) noexcept;
    PresetContent &operator=(const PresetContent &other);
    PresetContent &operator=(PresetContent &&other) noexcept;
    ~PresetContent();

    // The 36 fields of the document, unchanged.
    static PresetContent capturing(const DockSettings &settings);
    // The same, taking the fields over from a document that is no longer needed.
    static PresetContent capturing(DockSettings &&settings);
    // Writes the 36 fields into the document; the document-wide fields stay as they are.
    // Normalising the result is the caller's business.
    void apply(DockSettings &settings) const &;
    void apply(DockSettings &settings) &&;
    // The content as a normalised document holds it: applied to the default document, whose
    // options and stored values are normalised, then captured again.
    PresetContent normalized() const &;
    PresetContent normalized() &&;
    // Whether capturing(settings) would equal this content, without making that copy.
    bool matches(const DockSettings &settings) const;

    std::vector<DockConfig> docks;
    DockTabSet sharedTabs;
    double iconSize;
    bool magnification;
    double magnifiedSize;
    double spacing;
    double edgeMargin;
    DockAppearance appearance;
    double backgroundOpacity;
    DockBackgroundTint backgroundTint;
    bool fadeWhenOverlapped;
    double roundness;
    bool showIndicators;
    bool showLabels;
    bool showBadges;
    std::vector<std::string> disabledBadgeBundleIDs;
    bool showRunningApps;
    bool bounceOnLaunch;
    bool autohide;
    double autohideDelay;
    double autohideHideDelay;
    FullScreenBehavior fullScreenBehavior;
    TabStripVisibility tabStripVisibility;
    CameraHousingMode cameraHousingMode;
    bool keepWindowsClear;
    bool magicSwitch;
    WindowPlacementMode windowPlacement;
    std::optional<std::string> windowPlacementDisplayUUID;
    bool windowPreviews;
    double windowPreviewDelay;
    double windowPreviewSize;
    IconScrollAction scrollOnIcon;
    ActiveAppClickAction clickOnActiveApp;
    double stackIconSize;
    bool stackThumbnails;
    bool dropIntoFolders;

    // ---- Derived views ----

    // The display UUIDs of every dock, and the window placement display when there is one.
    std::set<std::string> displayUUIDs() const;
    // Copies of every layout: the shared tabs in order, then dock by dock the tabs of each
    // initialised own set.
    std::vector<DockLayout> layouts() const;
    // The layout of the shared set's primary tab; empty when no tab or several tabs carry the
    // primary ID, and then a write changes nothing.
    DockLayout sharedLayout() const;
    void setSharedLayout(DockLayout layout);

    // Every field; texts by canonical equivalence, numbers numerically (so a NaN equals
    // nothing), tab sets down to each tab's content revision.
    friend bool operator==(const PresetContent &a, const PresetContent &b);

    // One key per field; "backgroundTint" only when not none, "windowPlacementDisplayUUID" only
    // when present; the docks as the settings document writes its docks.
    void encode(Encoder &encoder) const;
    // Read as the arrangement part of a settings document (missing keys take the default
    // document's values, older forms are accepted) and brought into range.
    static PresetContent decode(const Decoder &decoder) { return decode(decoder, false); }
    static PresetContent decode(const Decoder &decoder, bool ignoringWindowSettings);

  private:
    // Filled field by field by capturing().
    PresetContent() = default;
};

struct DockPreset {
    static constexpr std::int64_t maxOpenOnLoad = 12;

    std::int64_t slot;
    std::string name;
    std::vector<std::vector<std::string>> displaySets;
    PresetContent content;
    std::vector<DockItem> openOnLoad;

    // The targets that may be opened when a preset loads: at most 12, in input order, the first
    // of equal targets winning. Applications, folders and files need an absolute path within the
    // document's limits and without control characters; links need their exact stored address.
    // Each target is rebuilt with only the fields opening it needs and a cleaned name.
    static std::vector<DockItem> cleanedTargets(const std::vector<DockItem> &items);

    friend bool operator==(const DockPreset &a, const DockPreset &b);

    // "slot", "name", "displaySets" and "content" always; "openOnLoad" only when not empty.
    void encode(Encoder &encoder) const;

    // "slot" and "content" are required; a missing "name" is empty, missing "displaySets" none;
    // "openOnLoad" that cannot be read gives no targets. Display sets are taken as written.
    // Ignoring window settings reads the content in its form from before the window features.
    static DockPreset decode(const Decoder &decoder) { return decode(decoder, false); }
    static DockPreset decode(const Decoder &decoder, bool ignoringWindowSettings);
};

// A preset stored before the window features: its content read with window settings ignored.
// Only read.
struct PreWindowDockPreset {
    DockPreset value;

    static PreWindowDockPreset decode(const Decoder &decoder) {
        return {DockPreset::decode(decoder, true)};
    }
};

template <> struct Coder<PresetContent> {
    static void encode(Encoder &encoder, const PresetContent &value) { value.encode(encoder); }
    static PresetContent decode(const Decoder &decoder) { return PresetContent::decode(decoder); }
};
template <> struct Coder<DockPreset> {
    static void encode(Encoder &encoder, const DockPreset &value) { value.encode(encoder); }
    static DockPreset decode(const Decoder &decoder) { return DockPreset::decode(decoder); }
};

} // namespace moorlane
