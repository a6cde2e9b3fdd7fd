// The fields of the settings document named once: the 36 that a preset carries and the 25 that
// stay with the document, and the one notion of field equality both records use. Capturing,
// applying and comparing walk these lists, so a field added to one record and forgotten in the
// list shows up as a missing key in the tests rather than as a silently dropped option.
//
// Only the .cpp files of the settings document and presets include this.
#pragma once

#include "foundation/Coding.h"
#include "foundation/Unicode.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockConfig.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// In the order of PresetContent::keys.
#define MOORLANE_PRESET_CONTENT_FIELDS(X)                                                          \
    X(docks)                                                                                       \
    X(sharedTabs)                                                                                  \
    X(iconSize)                                                                                    \
    X(magnification)                                                                               \
    X(magnifiedSize)                                                                               \
    X(spacing)                                                                                     \
    X(edgeMargin)                                                                                  \
    X(appearance)                                                                                  \
    X(backgroundOpacity)                                                                           \
    X(backgroundTint)                                                                              \
    X(fadeWhenOverlapped)                                                                          \
    X(roundness)                                                                                   \
    X(showIndicators)                                                                              \
    X(showLabels)                                                                                  \
    X(showBadges)                                                                                  \
    X(disabledBadgeBundleIDs)                                                                      \
    X(showRunningApps)                                                                             \
    X(bounceOnLaunch)                                                                              \
    X(autohide)                                                                                    \
    X(autohideDelay)                                                                               \
    X(autohideHideDelay)                                                                           \
    X(fullScreenBehavior)                                                                          \
    X(tabStripVisibility)                                                                          \
    X(cameraHousingMode)                                                                           \
    X(keepWindowsClear)                                                                            \
    X(magicSwitch)                                                                                 \
    X(windowPlacement)                                                                             \
    X(windowPlacementDisplayUUID)                                                                  \
    X(windowPreviews)                                                                              \
    X(windowPreviewDelay)                                                                          \
    X(windowPreviewSize)                                                                           \
    X(scrollOnIcon)                                                                                \
    X(clickOnActiveApp)                                                                            \
    X(stackIconSize)                                                                               \
    X(stackThumbnails)                                                                             \
    X(dropIntoFolders)

// In the order of DockSettings::globalKeys.
#define MOORLANE_GLOBAL_SETTINGS_FIELDS(X)                                                         \
    X(version)                                                                                     \
    X(schema)                                                                                      \
    X(schemaVersion)                                                                               \
    X(documentID)                                                                                  \
    X(knownDisplays)                                                                               \
    X(displayIdentities)                                                                           \
    X(showMenuBarIcon)                                                                             \
    X(appIconAssets)                                                                               \
    X(displayArrangements)                                                                         \
    X(offerLoginAtFirstSetup)                                                                      \
    X(addDockForNewDisplays)                                                                       \
    X(toggleShortcut)                                                                              \
    X(focusShortcut)                                                                               \
    X(windowSwitcherShortcut)                                                                      \
    X(launcherShortcut)                                                                            \
    X(assistantAccess)                                                                             \
    X(avoidSystemDock)                                                                             \
    X(hideSystemDock)                                                                              \
    X(pinSystemDock)                                                                               \
    X(pinSystemDockDisplayUUID)                                                                    \
    X(systemDockEdgeChoice)                                                                        \
    X(presetSwitching)                                                                             \
    X(presets)                                                                                     \
    X(didInitialImport)                                                                            \
    X(didOnboard)

namespace moorlane::internal {

// Texts by canonical equivalence, doubles numerically (NaN equals nothing), everything else by
// its own operator==.
inline bool fieldEquals(const std::string &a, const std::string &b) {
    // The same text can be stored in different bytes: "é" as the single code point U+00E9 and as
    // "e" followed by U+0301 compare equal here, while the strings' own == would call them
    // different.
    return unicode::textEquals(a, b);
}
// The fallback for types without an overload of their own, such as numbers, enumerations, IDs and
// whole docks. A text inside such a type is compared by that type's operator==, not by the text
// rule above.
template <class T> bool fieldEquals(const T &a, const T &b) { return a == b; }
// As the texts compare, in order; copies that share their lists are equal without a look.
bool fieldEquals(const TextMap &a, const TextMap &b);
// The container overloads are declared before any of their bodies because they call each other for
// nested types. Argument-dependent lookup on standard types searches only namespace std, so an
// overload declared later would not be found: an optional holding a list of texts would fall back
// to the plain == and compare bytes.
template <class T> bool fieldEquals(const std::optional<T> &a, const std::optional<T> &b);
template <class T> bool fieldEquals(const std::vector<T> &a, const std::vector<T> &b);
template <class T>
bool fieldEquals(const std::map<std::string, T> &a, const std::map<std::string, T> &b);

// An absent value and a present but empty one differ: nullopt against "" is unequal.
template <class T> bool fieldEquals(const std::optional<T> &a, const std::optional<T> &b) {
    // Once both sides are known to agree on presence, testing a alone is enough: either both are
    // empty and equal, or both can be dereferenced.
    return a.has_value() == b.has_value() && (!a || fieldEquals(*a, *b));
}

// Order counts: {"a", "b"} and {"b", "a"} are unequal, even for lists whose order has no visible
// effect.
template <class T> bool fieldEquals(const std::vector<T> &a, const std::vector<T> &b) {
    // Equal sizes are what allow b[i] below to be indexed by the bounds of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!fieldEquals(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Keys are compared as texts too, which the map's own == would not do. Entries are paired by their
// position in the key order, not by lookup.
template <class T>
bool fieldEquals(const std::map<std::string, T> &a, const std::map<std::string, T> &b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Only i is tested against its end; j stays in range because the sizes were found equal above.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (!fieldEquals(i->first, j->first) || !fieldEquals(i->second, j->second)) {
            return false;
        }
    }
    return true;
}

// The docks of an arrangement, each written with the arrangement's icon size and magnification
// as the defaults older readers fall back on. Holds references: written at once, never kept.
struct ProjectedDocks {
    // Refers to the arrangement's own list, so the arrangement must outlive this value and its
    // docks must not change until the write is done.
    const std::vector<DockConfig> &docks;
    // Held by value, unlike the docks. Member order matters, as encodeArrangementFields fills both
    // members by position.
    DockConfig::LegacyDefaults defaults;
};

} // namespace moorlane::internal

namespace moorlane {
// A specialization has to be declared in the template's own namespace, hence the reopened
// moorlane, and ahead of the code that first uses it. Only encode is declared: the projection is a
// form for writing, and docks are read back through DockConfig::decode.
template <> struct Coder<internal::ProjectedDocks> {
    static void encode(Encoder &encoder, const internal::ProjectedDocks &value);
};
} // namespace moorlane

namespace moorlane::internal {

// The 36 arrangement fields as both the settings document and a preset's content write them.
template <class Arrangement> void encodeArrangementFields(Encoder &e, const Arrangement &a) {
    // The keys are spelled out here instead of walking the field list, so a new preset field needs
    // its own line in this function; without one it would be compared and read but not written.
    // The temporary lives until the end of this statement, long enough for its reference. With an
    // icon size of 64, each dock is handed 64 as its legacy default.
    e.encode("docks", ProjectedDocks{a.docks, {a.iconSize, a.magnification}});
    // Must be written even when the set is empty. PresetContent::decode tells a current
    // arrangement from an older one by the presence of this key alone, and a tabs document is
    // refused if a preset's content lacks it.
    e.encode("sharedTabs", a.sharedTabs);
    // Plain options are written even when they hold the default. The reader fills a missing key
    // from a default DockSettings, so leaving one out would tie the stored value to whatever the
    // default is at the time of reading.
    e.encode("iconSize", a.iconSize);
    e.encode("magnification", a.magnification);
    e.encode("magnifiedSize", a.magnifiedSize);
    e.encode("spacing", a.spacing);
    e.encode("edgeMargin", a.edgeMargin);
    e.encode("appearance", a.appearance);
    e.encode("backgroundOpacity", a.backgroundOpacity);
    // The exception to writing defaults: no tint leaves no key. That reads back unchanged only as
    // long as a default DockSettings has none as its tint.
    if (a.backgroundTint != DockBackgroundTint::none) {
        e.encode("backgroundTint", a.backgroundTint);
    }
    e.encode("fadeWhenOverlapped", a.fadeWhenOverlapped);
    e.encode("roundness", a.roundness);
    e.encode("showIndicators", a.showIndicators);
    e.encode("showLabels", a.showLabels);
    e.encode("showBadges", a.showBadges);
    e.encode("disabledBadgeBundleIDs", a.disabledBadgeBundleIDs);
    e.encode("showRunningApps", a.showRunningApps);
    e.encode("bounceOnLaunch", a.bounceOnLaunch);
    e.encode("autohide", a.autohide);
    e.encode("autohideDelay", a.autohideDelay);
    e.encode("autohideHideDelay", a.autohideHideDelay);
    // The presence of this key also keeps the reader from consulting the older "hideInFullScreen",
    // which it turns into hide or show only when this one is missing or null.
    e.encode("fullScreenBehavior", a.fullScreenBehavior);
    // This option, like the camera housing mode and the scroll and click actions, is read
    // leniently: a raw text that names no case gives the default instead of failing the document.
    e.encode("tabStripVisibility", a.tabStripVisibility);
    // Leaving this out would change its meaning. When the key is missing, decodeArrangement sets
    // hide if a dock sits on the top edge, not floating, without a zone and not centred. An
    // arrangement with such a dock and another mode would therefore come back as hide.
    e.encode("cameraHousingMode", a.cameraHousingMode);
    e.encode("keepWindowsClear", a.keepWindowsClear);
    e.encode("magicSwitch", a.magicSwitch);
    e.encode("windowPlacement", a.windowPlacement);
    // An empty optional writes no key, and the reader turns a missing key back into an empty
    // optional, so the two sides still compare equal.
    e.encodeIfPresent("windowPlacementDisplayUUID", a.windowPlacementDisplayUUID);
    e.encode("windowPreviews", a.windowPreviews);
    e.encode("windowPreviewDelay", a.windowPreviewDelay);
    e.encode("windowPreviewSize", a.windowPreviewSize);
    e.encode("scrollOnIcon", a.scrollOnIcon);
    e.encode("clickOnActiveApp", a.clickOnActiveApp);
    e.encode("stackIconSize", a.stackIconSize);
    e.encode("stackThumbnails", a.stackThumbnails);
    e.encode("dropIntoFolders", a.dropIntoFolders);
}

} // namespace moorlane::internal
