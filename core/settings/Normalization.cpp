// Bringing a document's values into range before it is used or stored. Documents come from older
// files, imports, the control command and editors that set anything; the steps here replace what
// is out of range or unclean and never fail, so a damaged value never costs the whole document.
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

constexpr std::size_t maxDisabledBadgeBundleIDs = 300;

// For ranges whose lower bound is not 0: what cannot be compared falls to the floor.
double clampWithFloorFallback(double value, DockSettings::Range range) {
    if (!std::isfinite(value) || value < range.lower) {
        return range.lower;
    }
    return value > range.upper ? range.upper : value;
}

// For ranges from 0: negative zero and what cannot be compared become plain 0.
double clampFromZero(double value, double upper) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return value > upper ? upper : value;
}

// Printable ASCII is clean and whole scalars: only its length can put it outside the limit, and
// a document's tens of thousands of display names are checked without a copy of each.
bool isLimited(std::string_view text) {
    if (TextHygiene::isPrintableAscii(text)) {
        return text.size() <= static_cast<std::size_t>(TextHygiene::maxNameBytes);
    }
    return TextHygiene::limited(std::string(text)) == text;
}

void limitDisabledBadgeBundleIDs(std::vector<std::string> &ids) {
    std::erase_if(ids,
                  [](const std::string &id) { return !DockSettings::isValidBadgeBundleID(id); });
    // The valid identifiers are ASCII, so the string order is the byte order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > maxDisabledBadgeBundleIDs) {
        ids.resize(maxDisabledBadgeBundleIDs);
    }
}

} // namespace

void DockSettings::normalize() {
    normalizeOptions();
    normalizeStoredValues();
    normalizePresets();
    reclaimAppIconAssets();
}

double DockSettings::normalizedMagnifiedSize(double chosen) const {
    // Before docks had records, a dock using its own larger size kept the magnified size from
    // falling below it; that floor holds as long as some dock still has no record.
    double legacySizeFloor = 0;
    const bool someDockWithoutRecord =
        std::any_of(docks.begin(), docks.end(),
                    [](const DockConfig &dock) { return !dock.appearanceOverrides; });
    if (someDockWithoutRecord) {
        for (const DockConfig &dock : docks) {
            if (dock.usesOwnIconSize()) {
                legacySizeFloor = std::max(legacySizeFloor, dock.iconSize());
            }
        }
    }
    return std::max(clampWithFloorFallback(chosen, magnifiedSizeRange),
                    std::max(iconSize, legacySizeFloor));
}

void DockSettings::normalizeOptions() {
    iconSize = clampWithFloorFallback(iconSize, iconSizeRange);
    if (windowPlacementDisplayUUID) {
        windowPlacementDisplayUUID = TextHygiene::limited(std::move(*windowPlacementDisplayUUID));
    }
    if (pinSystemDockDisplayUUID) {
        pinSystemDockDisplayUUID = TextHygiene::limited(std::move(*pinSystemDockDisplayUUID));
        if (pinSystemDockDisplayUUID->empty()) {
            pinSystemDockDisplayUUID.reset();
        }
    }
    if (systemDockEdgeChoice == DockEdge::top) {
        systemDockEdgeChoice.reset();
    }
    // The override records stay as they are: a clamped own size is not passed on to them.
    for (DockConfig &dock : docks) {
        dock.setIconSizeUnmirrored(clampWithFloorFallback(dock.iconSize(), iconSizeRange));
    }

    magnifiedSize = normalizedMagnifiedSize(magnifiedSize);

    spacing = clampWithFloorFallback(spacing, spacingRange);
    edgeMargin = clampFromZero(edgeMargin, edgeMarginRange.upper);
    roundness = clampFromZero(roundness, roundnessRange.upper);
    backgroundOpacity = clampWithFloorFallback(backgroundOpacity, opacityRange);
    autohideDelay = clampFromZero(autohideDelay, autohideDelayRange.upper);
    autohideHideDelay = clampFromZero(autohideHideDelay, autohideHideDelayRange.upper);
    limitDisabledBadgeBundleIDs(disabledBadgeBundleIDs);
    windowPreviewDelay = clampFromZero(windowPreviewDelay, windowPreviewDelayRange.upper);
    windowPreviewSize = clampWithFloorFallback(windowPreviewSize, windowPreviewSizeRange);
    stackIconSize = clampWithFloorFallback(stackIconSize, stackIconSizeRange);

    for (DockConfig &dock : docks) {
        if (!dock.appearanceOverrides) {
            // The values the dock showed without a record (its own size when it uses it; no
            // magnification in a free zone unless it says so), taken from this dock itself
            // rather than looked up by ID, so that a repeated ID cannot give it another dock's.
            const double effectiveIconSize = dock.usesOwnIconSize() ? dock.iconSize() : iconSize;
            const bool effectiveMagnification =
                dock.magnification().value_or(dock.zone ? false : magnification);
            DockAppearanceOverrides record;
            if (effectiveIconSize != iconSize) {
                record.iconSize = effectiveIconSize;
            }
            if (effectiveMagnification != magnification) {
                record.magnification = effectiveMagnification;
            }
            dock.appearanceOverrides = record;
        }
        dock.appearanceOverrides->normalize();
    }
}

void DockSettings::normalizeStoredValues() {
    for (DockConfig &dock : docks) {
        dock.displayUUID = TextHygiene::limited(std::move(dock.displayUUID));
        if (DockTabSet *own = dock.ownTabs.set()) {
            *own = std::move(*own).withCleanValues();
        }
    }
    sharedTabs = std::move(sharedTabs).withCleanValues();
    normalizeDisplayIdentities();
    limitTextMap(knownDisplays);
}

namespace {

bool isLimitedTextMap(const TextMap &map) {
    return std::all_of(map.begin(), map.end(), [](const TextMap::Entry &entry) {
        return isLimited(entry.first) && isLimited(entry.second);
    });
}

} // namespace

bool DockSettings::knownDisplaysWithinRules() const { return isLimitedTextMap(knownDisplays); }

void DockSettings::limitTextMap(TextMap &map) {
    if (isLimitedTextMap(map)) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> limited;
    limited.reserve(map.size());
    for (const auto &[key, value] : map) {
        limited.emplace_back(TextHygiene::limited(std::string(key)),
                             TextHygiene::limited(std::string(value)));
    }
    map = TextMap(std::move(limited));
}

void DockSettings::normalizeDisplayIdentities() {
    std::map<std::string, DisplayDeviceIdentity> rebuilt;
    for (auto &[key, identity] : displayIdentities) {
        DisplayDeviceIdentity clean = identity;
        clean.name = TextHygiene::limited(std::move(clean.name));
        // A negative size is never real; 0 keeps the rest of the identity usable where dropping
        // it would forget the display.
        clean.pixelWidth = std::max<std::int64_t>(clean.pixelWidth, 0);
        clean.pixelHeight = std::max<std::int64_t>(clean.pixelHeight, 0);
        rebuilt.try_emplace(TextHygiene::limited(key), std::move(clean));
    }
    displayIdentities = std::move(rebuilt);
}

void DockSettings::normalizePresets() {
    for (DockPreset &preset : presets) {
        preset.content = std::move(preset.content).normalized();
        preset.openOnLoad = DockPreset::cleanedTargets(preset.openOnLoad);
    }
}

PresetContent PresetContent::normalized() const & { return PresetContent(*this).normalized(); }

PresetContent PresetContent::normalized() && {
    DockSettings settings;
    std::move(*this).apply(settings);
    settings.normalizeOptions();
    settings.normalizeStoredValues();
    return capturing(std::move(settings));
}

} // namespace moorlane
