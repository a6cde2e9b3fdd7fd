// The settings document: every dock, the shared tab set, what is remembered about displays, every
// global option, the preset slots and the first-run flags, as one value.
//
//     DockSettings settings;                          // the default document, fresh UUIDs
//     settings.iconSize = 64;
//     const DockLayout &shown = settings.layout(dockID);
//     for (const TabLayoutRecord &tab : settings.tabLayouts(true)) ...   // presets included
//     std::string text = writeDocument(encodeValue(settings));
//
// Everything that changes the configuration works on a copy and replaces the stored document as
// a whole. The record itself keeps no invariant: reading and normalisation bring options into
// their ranges and names into their limits, and the settings store validates before it writes.
#pragma once

#include "core/environment/Capability.h"
#include "core/icons/AppIconAssets.h"
#include "core/model/ActiveAppClickAction.h"
#include "core/model/CameraHousingMode.h"
#include "core/model/ContentContext.h"
#include "core/model/DockAppearanceOverrides.h"
#include "core/model/DockBackgroundTint.h"
#include "core/model/DockConfig.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "core/model/IconScrollAction.h"
#include "core/model/SettingsReadIssue.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "core/settings/DisplayArrangements.h"
#include "core/settings/DisplayDeviceIdentity.h"
#include "core/settings/DockPreset.h"
#include "core/settings/PresetList.h"
#include "core/settings/PresetSwitching.h"
#include "core/settings/SettingsEncoding.h"
#include "foundation/Coding.h"
#include "foundation/TextMap.h"
#include "foundation/Uuid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DecodeLedger;
class LegacyIdentityContext;

// One tab's layout and where it lies, as a walk over every tab of a document reports it.
struct TabLayoutRecord {
    ArrangementScope arrangement;
    Uuid setID;
    Uuid tabID;
    DockLayout layout;

    bool operator==(const TabLayoutRecord &) const = default;
};

class DockSettings {
  public:
    // ---- Limits and constants ----

    using Range = DockAppearanceOverrides::Range;
    struct SlotRange {
        std::int64_t lower;
        std::int64_t upper;
        constexpr bool contains(std::int64_t slot) const { return slot >= lower && slot <= upper; }
    };

    static constexpr std::int64_t currentVersion = 5;
    static constexpr std::array<std::int64_t, 2> supportedTabsVersions = {4, 5};
    static constexpr std::string_view schemaName = "moorlane-tabs";
    static constexpr double defaultAutohideHideDelay = 0.1;

    static constexpr std::int64_t maxDocks = 64;
    static constexpr std::int64_t maxTabsPerSet = 12;
    static constexpr std::int64_t maxItemsPerList = DockLayout::maxItemsPerList;
    static constexpr std::int64_t maxGroupMembers = DockLayout::maxGroupMembers;
    static constexpr std::int64_t maxGroupMembersPerList = DockLayout::maxGroupMembersPerList;
    static constexpr std::int64_t maxNameLength = DockItem::maxNameLength;
    static constexpr std::int64_t maxPathLength = DockItem::maxPathLength;
    static constexpr std::int64_t maxBookmarkSize = DockItem::maxBookmarkSize;
    static constexpr std::int64_t maxSymbolLength = DockItem::maxSymbolLength;
    static constexpr std::int64_t maxFileSize = SettingsEncoding::maxFileSize;
    static constexpr std::int64_t maxPresets = 3;
    static constexpr SlotRange presetSlots{1, maxPresets};
    static constexpr std::int64_t maxDisplaySetsPerPreset = 8;
    static constexpr auto maxDisplaysPerSet = static_cast<std::int64_t>(DisplaySet::maxDisplays);

    // The closed ranges of the real-valued options (a dock's own icon size included).
    static constexpr Range iconSizeRange = DockAppearanceOverrides::iconSizeRange;
    static constexpr Range magnifiedSizeRange = DockAppearanceOverrides::magnifiedSizeRange;
    static constexpr Range spacingRange = DockAppearanceOverrides::spacingRange;
    static constexpr Range edgeMarginRange = DockAppearanceOverrides::edgeMarginRange;
    static constexpr Range opacityRange = DockAppearanceOverrides::backgroundOpacityRange;
    static constexpr Range roundnessRange = DockAppearanceOverrides::roundnessRange;
    static constexpr Range autohideDelayRange{0, 2};
    static constexpr Range autohideHideDelayRange{0, 2};
    static constexpr Range windowPreviewDelayRange{0, 2};
    static constexpr Range windowPreviewSizeRange{140, 360};
    static constexpr Range stackIconSizeRange{32, 128};

    // The fields no preset carries; with PresetContent::keys they name every field.
    static constexpr std::size_t globalFieldCount = 25;
    static const std::array<std::string_view, globalFieldCount> globalKeys;

    // ---- Construction ----

    // The default document: no docks, the shared set holding one empty tab, every option at its
    // default. Each call makes new UUIDs.
    DockSettings();
    // Copied, moved and destroyed out of line: the members' own copies would otherwise be
    // compiled again in every source that passes a document around.
    DockSettings(const DockSettings &other);
    DockSettings(DockSettings &&other) noexcept;
    DockSettings &operator=(const DockSettings &other);
    DockSettings &operator=(DockSettings &&other) noexcept;
    ~DockSettings();

    // A set of one primary tab named "Dock", no colour, inherit, revision 0, holding the layout.
    static DockTabSet singleSharedTabSet(DockLayout layout);
    // 1 to 200 bytes of ASCII letters, digits, "-" and ".".
    static bool isValidBadgeBundleID(std::string_view text);

    // ---- Validation of tab sets and items (TabValidation.cpp) ----
    // Each throws the first fault as a TabError whose path names the offending value below
    // `path`; the checks run in a fixed order, so several faults always report the same one.

    // The tabs, their items and members, and the set's totals (300 items, 600 members).
    static void validateSet(const DockTabSet &set, const std::string &path);
    // The rules every top-level item and group member keeps: name, weather place, bundle ID,
    // bookmark size.
    static void validateItemCommon(const DockItem &item, const std::string &path);
    // The file path of an item that opens a file system object: absolute, at most 4096 bytes,
    // valid UTF-8 without control characters.
    static void checkTarget(const DockItem &item, const std::string &path);
    // Clean text of at most 200 bytes.
    static void checkText(std::string_view text, const std::string &path);
    // Whether checkText accepts the text: a caller with many texts makes their paths only for a
    // fault.
    static bool isAcceptedText(std::string_view text);

    // ---- Validation of the whole document (DocumentValidation.cpp) ----

    // Schema, display records, presets and, in the current arrangement and every preset, every
    // dock, set, tab and item. Throws the first fault: a TabError, or the error of the display
    // arrangement or icon asset check. Run before every write. `valid`: presets that passed it
    // in a document before, which are not checked again while this document's are that list.
    void validateTabs(const PresetList *valid = nullptr) const;

    // Keeps only the icon assets named in `references` (by default, those some item names).
    void reclaimAppIconAssets(std::optional<std::set<std::string>> references = std::nullopt);

    // ---- Normalisation (Normalization.cpp) ----
    // Every producer of a document runs these before the document is used or stored. They only
    // replace values and never fail; no dock or tab is ever removed.

    // normalizeOptions(), normalizeStoredValues(), normalizePresets(), then the icon assets that
    // no item refers to are dropped.
    void normalize();
    // Whether normalize() leaves the known displays as they are: their one rule is that every
    // key and name is in its limited form, and no other part's normalisation reads them.
    bool knownDisplaysWithinRules() const;
    // Every global option and every dock's own icon size in range; every dock given appearance
    // overrides (from its own older fields when it had none), brought into range.
    void normalizeOptions();
    // The magnified size normalisation makes of `chosen` in this document (at least the icon
    // size), every other field as it is: whether a stored size was the user's choice or a raise.
    double normalizedMagnifiedSize(double chosen) const;
    // The texts of docks, tabs, items, known displays and display identities cleaned and cut to
    // 200 bytes; map entries whose cleaned keys collide keep the first in key order.
    void normalizeStoredValues();
    // Every preset's content and targets in their normal form; slots, names, display sets and
    // the order of the list stay.
    void normalizePresets();

    // ---- Tab operations (TabOperations.cpp) ----
    // A tab's content is read and changed through a ContentContext naming the document,
    // arrangement, set, tab and content revision the caller planned on. An edit whose context no
    // longer describes the document is refused with a TabError. The edits are all-or-nothing:
    // the present document is validated and encoded, the edit runs on a copy, the tab's revision
    // is raised by one, and the copy replaces the document only once it validates and encodes.
    //
    //     auto ctx = settings.context(setID, tabID, ArrangementScope::current(), url, 0);
    //     settings.updateLayout(ctx, [](DockLayout &layout) { layout.items.pop_back(); });
    //     settings.updateLayout(ctx, ...);   // TabError staleContent: make a new context

    // Where the tab a dock shows lies.
    struct ShownTab {
        Uuid setID;
        Uuid tabID;
        bool operator==(const ShownTab &) const = default;
    };
    // Top-level items and their group members, counted over tabs of one set.
    struct TabUsage {
        std::int64_t items = 0;
        std::int64_t members = 0;
        bool operator==(const TabUsage &) const = default;
    };
    using LayoutEdit = std::function<void(DockLayout &)>;
    using TabEdit = std::function<void(DockTab &)>;
    // A document that passed validateTabs() and measured as `measure` since it last changed,
    // such as the settings a read has just proven it can write back. An edit of a document equal
    // to it starts from that instead of validating and measuring its present document again.
    struct ProvenForm {
        const DockSettings *document;
        SettingsEncoding::Measure measure;
    };

    // The selected tab of the set the dock uses, else its primary tab; nothing for an unknown
    // dock, one mirroring the macOS Dock, one whose own set is not made, or when neither tab
    // exists.
    std::optional<ShownTab> shownTab(const Uuid &dockID) const;
    // The layout of the shared tab the dock has selected (else the primary shared tab),
    // whatever the dock shows; empty when none qualifies or the dock is unknown.
    const DockLayout &sharedSelectionLayout(const Uuid &dockID) const;
    // The address of a tab as it stands now (its present revision); throws missingSet,
    // missingTab or invalidStructure ("presets.slot", "sets.id", "tabs.id").
    ContentContext context(const Uuid &setID, const Uuid &tabID,
                           const ArrangementScope &arrangement, const Url &storeURL,
                           std::uint64_t arrangementGeneration) const;
    // The addressed tab's layout; throws wrongDocument, staleContent and the address errors.
    const DockLayout &layout(const ContentContext &context) const;
    // What the other tabs of the addressed tab's set hold; throws as layout(context) does.
    TabUsage usageOfOtherTabs(const ContentContext &context) const;
    // The guarded edit of the addressed tab's layout. Throws the present document's validation
    // or encoding error, the address errors, revisionOverflow, the edit's own error, or the
    // edited document's validation or encoding error; any throw leaves the document unchanged.
    void updateLayout(const ContentContext &context, const LayoutEdit &edit,
                      const ProvenForm *proven = nullptr);
    // The same with the whole tab; an edit that changes the tab's id or revision is refused
    // (invalidStructure "tab.id" or "tab.contentRevision").
    void updateTab(const ContentContext &context, const TabEdit &edit,
                   const ProvenForm *proven = nullptr);
    // The guarded edit of the tab the dock shows now; missingDock for an unknown dock, missingSet
    // when it shows no tab.
    void updateShownTab(const Uuid &dockID, const LayoutEdit &edit);

    // ---- Dock and display operations (DockOperations.cpp) ----
    // Refused operations are silent and change nothing. Only updateDock, setIconSize and
    // setAppearanceOverride normalise the document; the others leave that to their caller.
    // A display UUID whose limited form is empty names no display: no dock is placed on it and
    // it is not registered.

    // A change made to a copy of one dock.
    using DockChange = std::function<void(DockConfig &dock)>;

    // A copy of the first edge dock on that display and edge; free docks never match.
    std::optional<DockConfig> dock(std::string_view displayUUID, DockEdge edge) const;
    // A new edge dock on the display and edge; nothing at 64 docks, on an edge that an edge
    // dock holds, or for a display UUID that names no display.
    std::optional<Uuid> addDock(std::string displayUUID, DockEdge edge);
    // A new free dock with its own one-tab set, filling the zone; nothing at 64 docks or for a
    // display UUID that names no display.
    std::optional<Uuid> addFreeDock(std::string displayUUID, const DockZone &zone, bool actionPad);
    // Applies the change to a copy of the first dock with that ID (which keeps its ID), writes
    // it back and normalises. A change that would put an edge dock onto an edge another edge
    // dock holds, or any dock onto a display UUID that names no display, leaves the dock where
    // it was, free or on its edge, and keeps the rest.
    void updateDock(const Uuid &dockID, const DockChange &change);
    // Removes every dock with that ID, the last dock included.
    void removeDock(const Uuid &dockID);
    // Puts the dock on that display and edge; an edge dock swaps places with the edge dock
    // there, a free dock swaps with nobody. A display UUID that names no display moves nothing.
    void moveDock(const Uuid &dockID, std::string displayUUID, DockEdge edge);

    // The effective values for one dock; the document's for an unknown dock.
    double iconSizeFor(const Uuid &dockID) const;
    bool magnificationFor(const Uuid &dockID) const;
    TabStripVisibility tabStripVisibilityFor(const Uuid &dockID) const;
    bool autohideFor(const Uuid &dockID) const;

    // The size of a dock that has its own (by its flag or an override), else the global size;
    // then normalises.
    void setIconSize(double size, const Uuid &dockID);
    // Sets (a value) or clears (nothing) one of the thirteen overrides of a dock, giving a dock
    // without a record one captured from its present look first; then normalises. The icon
    // size and magnification overrides carry the dock's own fields along.
    //     settings.setAppearanceOverride(std::optional(false), id,
    //                                    &DockAppearanceOverrides::showLabels);
    template <class T>
    void setAppearanceOverride(std::optional<T> value, const Uuid &dockID,
                               std::optional<T> DockAppearanceOverrides::*field);

    // Records a connected display under its limited UUID and name. With the UUIDs of every
    // connected display, a new display that is recognised as exactly one unconnected known
    // display (by device identity, else by name) takes over everything bound to it; otherwise a
    // new display gets a bottom dock when the document asks for one.
    void registerDisplay(std::string uuid, std::string name,
                         std::optional<DisplayDeviceIdentity> identity = std::nullopt,
                         const std::optional<std::set<std::string>> &connectedUUIDs = std::nullopt);
    struct ConnectedDisplay {
        std::string uuid;
        std::string name;
        std::optional<DisplayDeviceIdentity> identity;
    };
    // registerDisplay for each display in turn, with all of them as the connected set; the work
    // grows with the displays, not with their square.
    void registerConnectedDisplays(const std::vector<ConnectedDisplay> &connected);

    // ---- List and content-source operations (ContentSourceOperations.cpp) ----
    // Switching docks between the macOS Dock's items, the shared list and a list of their own.
    // Every switch but makeOwnList is silent and all-or-nothing: it is kept only when the
    // document before and after it can be encoded as a settings file. Action Pads never switch.

    // Whether the dock exists and mirrors the macOS Dock.
    bool isMirroringSystemDock(const Uuid &dockID) const;
    // The docks, in document order, that show the shared list.
    std::vector<DockConfig> docksShowingSharedList() const;
    // mirrored when every dock but the Action Pads shows the shared list, individual when each
    // shows its own; nothing for a mixture, a dock mirroring the macOS Dock, or no such dock.
    std::optional<DockMode> uniformMode() const;
    // Switches the first dock with the ID. A dock that gets its own list for the first time gets
    // one tab named `tabName` holding fresh copies of the macOS Dock's items when it mirrored
    // them and they are given, else a copy of the shared list with fresh IDs.
    void setContentSource(DockContentSource source, const Uuid &dockID,
                          const std::optional<DockLayout> &systemDock, const std::string &tabName);
    void setUsesOwnItems(bool usesOwnItems, const Uuid &dockID);
    // Every dock but the Action Pads to the shared list (mirrored) or its own (individual).
    void setMode(DockMode mode);
    // In a document where no dock has touched its content source yet, switches the first dock
    // (on the main display's bottom edge, else on the main display, else the first of all) to
    // the macOS Dock's items; its ID when that took.
    std::optional<Uuid>
    mirrorSystemDockInFirstDock(const std::optional<std::string> &mainDisplayUUID);
    // The shared list becomes a copy (fresh IDs) of the dock's own list; shared selections
    // follow to the new primary tab.
    void adoptAsShared(const Uuid &dockID);
    // The dock's own list becomes a copy (fresh IDs) of the shared list.
    void resetToShared(const Uuid &dockID);
    // Turns a dock mirroring the macOS Dock into one with its own list holding fresh copies of
    // `items` (in the tab it shows, when it has its own list already). Throws the validation,
    // tab update or encoding error and then changes nothing; a dock that is unknown or does not
    // mirror changes nothing.
    void makeOwnList(const DockLayout &items, const Uuid &dockID, const std::string &tabName);

    // ---- Preset slot operations (PresetOperations.cpp) ----

    // "The preset of slot s" is the first preset in the list whose slot is s. A refused
    // operation leaves the document as it was and says so only by its result.

    // A copy of the preset of the slot.
    std::optional<DockPreset> preset(std::int64_t slot) const;
    // The slot of the first preset bound to the canonical form of `displays` (order and
    // repetition do not matter); none for an empty set.
    std::optional<std::int64_t> presetSlot(const std::vector<std::string> &displays) const;
    // The slot of the first preset whose content equals the current arrangement, tab content
    // revisions included; none means the arrangement on screen is unsaved.
    std::optional<std::int64_t> loadedPresetSlot() const;

    // Stores the arrangement on screen, normalised, into the slot: an occupied slot keeps its
    // display sets and targets (and its name unless `name` is given), an empty one gets a new
    // preset at the end of the list. The whole document is normalised. False, and no change, for
    // a slot outside 1 to 3.
    bool savePreset(std::int64_t slot, const std::optional<std::string> &name);
    // The same, kept only when the result can still be written: throws invalidStructure
    // "presets.slot" for a slot outside 1 to 3, else what SettingsEncoding::encode throws, and then
    // leaves the document as it was.
    void storePreset(std::int64_t slot, const std::optional<std::string> &name);
    // Puts the preset's arrangement on screen (the document-wide fields stay) and normalises;
    // false for an empty slot.
    bool loadPreset(std::int64_t slot);

    // Removes the preset of the slot, with the display sets bound to it, and returns it.
    std::optional<DockPreset> clearPreset(std::int64_t slot);
    // Names the preset of the slot by the naming rule (the empty name included); nothing
    // without a preset.
    void renamePreset(std::int64_t slot, std::string_view name);
    // The cleaned targets (DockPreset::cleanedTargets) become the preset's targets; false when
    // the slot is empty.
    bool setOpenOnLoad(const std::vector<DockItem> &items, std::int64_t slot);

    // Binds the connected set to the preset, taking it from any other preset; true when it is
    // bound to this preset afterwards. False for an unstable or empty fingerprint, an empty slot,
    // or a preset that already holds the most display sets.
    bool claimDisplaySet(const DisplaySet::Fingerprint &fingerprint, std::int64_t slot);
    // Claims the set for a preset just stored, but only while presets switch at all, the preset
    // has no display sets yet and no preset holds the set; true when this call bound it.
    bool adoptDisplaySetOnSave(const DisplaySet::Fingerprint &fingerprint, std::int64_t slot);
    // Unbinds the canonical form of `displays` from the preset of the slot.
    void releaseDisplaySet(const std::vector<std::string> &displays, std::int64_t slot);

    // Every display something in the document still refers to: each dock's display, the window
    // placement display, the displays of every preset's content and of every display set bound
    // to a preset. The display the macOS Dock is pinned to does not count.
    std::set<std::string> referencedDisplayUUIDs() const;

    // The name a preset gets when `proposed` is asked for: cleaned, clipped to 200 bytes and
    // trimmed; when another preset (any but `excludingSlot`) already has it, ignoring case, the
    // first free of "name 2", "name 3", ... still within 200 bytes. Blank names give "".
    std::string uniquePresetName(std::string_view proposed,
                                 std::optional<std::int64_t> excludingSlot = std::nullopt) const;

    // ---- Arrangement memory and preset switching (ArrangementMemory.cpp) ----

    // Saves where the docks stand under the active display set; nothing without one.
    void rememberDisplayArrangement();
    // Makes the connected display set the active one: saves the positions of the set being
    // left, puts the docks back where they stood when this set was last active (unless a preset
    // bound to it is left to preset switching) and remembers them under it. An unusable
    // fingerprint only clears the active set. Throws TabError when the restored docks would
    // share an edge or the saved arrangements would not validate; the document is then
    // unchanged except that no set is active.
    void activateDisplaySet(const DisplaySet::Fingerprint &fingerprint);

    // What to do now that `connected` is the connected display set: load or offer the preset
    // bound to it, or stay. Stays while switching is manual, for an unstable or empty set, for
    // the set decided on last (`lastEvaluated`, kept by the caller), when no preset is bound to
    // it or the arrangement already equals that preset. An unsaved arrangement is never replaced
    // without asking. (PresetDecision.cpp)
    PresetDecision
    presetDecision(const DisplaySet::Fingerprint &connected,
                   const std::optional<std::vector<std::string>> &lastEvaluated) const;

    // ---- Reading and legacy repair (DocumentReading.cpp, LegacyRepair.cpp) ----

    // Clears every dock's tab selection that names no tab of its set; with a ledger, each is
    // recorded at `documentPath` + "docks[i].selected...TabID". Never fails.
    void repairSelections(const CodingPath &documentPath, DecodeLedger *ledger);
    // The repair of an older arrangement read without a context: display UUIDs cleaned, one edge
    // dock per display edge, at most 64 docks, unique dock IDs (random), lists within their
    // limits, options and stored values normalised. Records nothing.
    void normalizeLegacyArrangement();
    // Finishes a document read in an older form with a context: presets (slots, names, display
    // sets), the arrangement of the document and of every preset, the known displays. Every
    // generated ID is derived from the context's source, so the same file gives the same IDs;
    // every change is recorded in the context's repairs or capacity list.
    void finalizeLegacyDocument(LegacyIdentityContext &context);
    // The read's issues from a context that read this document: one per supplied identifier
    // the document uses (docks, preset docks, items and members of every layout), in the order
    // supplied, followed by the context's repairs.
    std::vector<SettingsReadIssue> legacyIdentityAudit(const LegacyIdentityContext &context) const;
    // At most 256 known displays unless referenced, keys and names in their limited form, and
    // display identities only for known displays.
    void normalizeLegacyKnownDisplays();
    // The presets of an older document read without a context: valid slots, each once, in slot
    // order; clean, unique names; canonical, distinct display sets (8 per preset); normalised
    // contents and targets.
    void normalizeLegacyPresets();

    // Reads a whole document: a tabs document of schema 4 or 5, strictly in structure, or an
    // older document without a schema header, repaired. Either comes back with its options in
    // range; an older one fully normalised. With a DecodeLedger in the decoder unreadable list
    // entries are left out and recorded; with a LegacyIdentityContext an older document gets
    // identifiers derived from its file and a report of every repair. Throws
    // CanonicalStructureError, SettingsReadError (unsupportedSchema, for schema 6 and above),
    // DecodingError, AppIconAssetError or DecodeLedger::TooManyDropped; nothing partial.
    static DockSettings decode(const Decoder &decoder);
    // Whether the top-level object is a tabs document (true) or an older one (false); throws
    // for a header that is neither, and for an older one that carries tab sets of the current
    // form ("sharedTabs", a dock's "ownTabs", also in a preset's content).
    static bool readsAsTabsDocument(const Decoder &decoder);
    // The arrangement part (shared tab set, docks, known displays and every global option) read
    // into the default document. `canonical`: true for a tabs document, false for an older one,
    // absent to let the presence of "sharedTabs" decide. Ignoring window settings reads the
    // docks in their older form and leaves "windowSwitcherShortcut" unread.
    static DockSettings decodeArrangement(const Decoder &decoder, std::optional<bool> canonical,
                                          bool ignoringWindowSettings);

    // ---- Wanted capabilities and custom app icons (WantedCapabilities.cpp,
    //      AppIconOperations.cpp) ----

    // For every capability that an option, a dock or a tile of the current arrangement asks
    // for, the keys of the settings that ask ("docks." and a dock field's name; "docks" for the
    // docks' content and overrides), in rule order. Presets do not count.
    std::map<Capability, std::vector<std::string>> wantedCapabilities() const;

    // Gives the application tile `itemID` of the addressed tab (at the top level or in a group)
    // the custom icon, or with nothing returns it to its standard icon; unreferenced assets are
    // reclaimed. Throws AppIconAssignmentError, AppIconAssetError, the TabError of the layout
    // update or the settings encoder's error, and then changes nothing.
    void setAppIcon(const std::optional<PreparedAppIconAsset> &asset, const Uuid &itemID,
                    const ContentContext &context);

    // The PNG of an application tile's custom icon, or nothing when it has none or its asset is
    // missing or damaged (the tile then shows its standard icon).
    std::optional<Bytes> appIconPNG(const DockItem &item) const;

    // ---- Stored properties, in document order ----

    std::int64_t version = currentVersion;
    std::string schema{schemaName};
    std::int64_t schemaVersion = currentVersion;
    Uuid documentID;
    std::vector<DockConfig> docks;
    DockTabSet sharedTabs;
    // Asset ID to the Base64 text of the image.
    std::map<std::string, std::string> appIconAssets;
    DisplayArrangements displayArrangements;
    bool offerLoginAtFirstSetup = false;
    // Display UUID to the display's name as last seen.
    TextMap knownDisplays;
    std::map<std::string, DisplayDeviceIdentity> displayIdentities;
    double iconSize = DockConfig::defaultIconSize;
    bool magnification = true;
    double magnifiedSize = 80.0;
    double spacing = 0.08;
    double edgeMargin = 4.0;
    DockAppearance appearance = DockAppearance::glass;
    double backgroundOpacity = 1.0;
    DockBackgroundTint backgroundTint = DockBackgroundTint::none;
    bool fadeWhenOverlapped = false;
    double roundness = 0.3;
    bool showIndicators = true;
    bool showLabels = true;
    bool showBadges = true;
    std::vector<std::string> disabledBadgeBundleIDs;
    bool showRunningApps = true;
    bool bounceOnLaunch = true;
    bool autohide = false;
    double autohideDelay = 0.2;
    double autohideHideDelay = defaultAutohideHideDelay;
    FullScreenBehavior fullScreenBehavior = FullScreenBehavior::reveal;
    TabStripVisibility tabStripVisibility = TabStripVisibility::never;
    CameraHousingMode cameraHousingMode = CameraHousingMode::show;
    bool keepWindowsClear = true;
    bool magicSwitch = true;
    bool avoidSystemDock = true;
    bool showMenuBarIcon = true;
    bool addDockForNewDisplays = true;
    bool toggleShortcut = true;
    bool focusShortcut = true;
    std::optional<WindowSwitcherShortcut> windowSwitcherShortcut;
    std::optional<WindowSwitcherShortcut> launcherShortcut;
    bool assistantAccess = true;
    WindowPlacementMode windowPlacement = WindowPlacementMode::system;
    std::optional<std::string> windowPlacementDisplayUUID;
    bool windowPreviews = false;
    double windowPreviewDelay = 0.5;
    double windowPreviewSize = 220.0;
    IconScrollAction scrollOnIcon = IconScrollAction::none;
    ActiveAppClickAction clickOnActiveApp = ActiveAppClickAction::activate;
    double stackIconSize = 64.0;
    bool stackThumbnails = true;
    bool dropIntoFolders = true;
    bool hideSystemDock = true;
    bool pinSystemDock = false;
    std::optional<std::string> pinSystemDockDisplayUUID;
    // Never top.
    std::optional<DockEdge> systemDockEdgeChoice;
    PresetSwitching presetSwitching = PresetSwitching::manual;
    PresetList presets;
    bool didInitialImport = false;
    bool didOnboard = false;

    // ---- Derived values ----

    // The layout of the shared set's primary tab; empty when no tab or several tabs carry the
    // primary ID, and then a write is ignored.
    const DockLayout &sharedLayout() const;
    void setSharedLayout(DockLayout layout);

    // The layout the dock shows: its selected tab, else the primary tab, of the set it uses;
    // empty for an unknown dock, a dock mirroring the macOS Dock, or one whose own set is not
    // made yet.
    const DockLayout &layout(const Uuid &dockID) const;
    // A copy of the first dock with that ID.
    std::optional<DockConfig> dock(const Uuid &dockID) const;
    // The docks on that display, in document order.
    std::vector<DockConfig> docksOn(std::string_view displayUUID) const;
    // The dock's own behaviour, else the document's (also for an unknown dock).
    FullScreenBehavior fullScreenBehaviorFor(const Uuid &dockID) const;
    // The thirteen appearance values that apply to a dock: its overrides where it has a record,
    // else its own icon size and magnification; the global values for no dock or an unknown
    // one. The magnified size is never below the icon size. Never fails.
    EffectiveDockAppearance effectiveAppearance(std::optional<Uuid> dockID = std::nullopt) const;

    // ---- Walks over every tab layout ----

    // Given a tab's layout and where it lies, the layout to store in its place.
    using TabLayoutTransform =
        std::function<DockLayout(DockLayout layout, const ArrangementScope &arrangement,
                                 const Uuid &setID, const Uuid &tabID)>;

    // Every tab in walk order: the current arrangement, then the presets by ascending slot (equal
    // slots in list order); within one, the shared set's tabs, then dock by dock the tabs of
    // each initialised own set.
    std::vector<TabLayoutRecord> tabLayouts(bool includePresets) const;
    // A copy with every layout, presets included, replaced by the transform's result; nothing
    // else changes, revisions included. What the transform throws is passed on.
    DockSettings mapTabLayouts(const TabLayoutTransform &transform) const;

    // A copy with every item of every tab layout, presets included, replaced by the transform's
    // result or dropped (DockLayout::compactMapItems, so group members too), and every preset's
    // targets to open replaced the same way, without visiting their members. The tabs stay.
    DockSettings compactMapAllItems(const DockLayout::ItemTransform &transform) const &;
    // The same without a copy, for a document given up: what the transform throws leaves it
    // half changed.
    DockSettings compactMapAllItems(const DockLayout::ItemTransform &transform) &&;

    // The custom icon asset IDs that some item, or some member of a group, refers to in any tab
    // layout, presets included.
    std::set<std::string> appIconReferences() const;

    // Every stored property; texts by canonical equivalence, numbers numerically.
    friend bool operator==(const DockSettings &a, const DockSettings &b);

    // ---- Coding ----

    // One key per property, optional and empty ones left out as the format says; the docks are
    // written with the document's icon size and magnification as older readers' defaults. The
    // settings store sorts keys and pretty-prints.
    void encode(Encoder &encoder) const;
    // The same, taking `written`'s text for presets that are still the list it was written
    // from.
    void encode(Encoder &encoder, const WrittenPresets *written) const;

  private:
    // ---- Private: document validation ----
    static void validateArrangement(const DockTabSet &shared, const std::vector<DockConfig> &docks,
                                    const std::string &prefix);

    // ---- Private: normalisation ----

    // Keys and names in their limited form, negative pixel sizes 0; the map is rebuilt.
    void normalizeDisplayIdentities();
    // Keys and values in their limited form; left alone when already clean, else rebuilt with
    // the first entry in key order winning a cleaned key that several share.
    static void limitTextMap(TextMap &map);

    // ---- Private: tab operations ----

    // Where a bound tab lies in one document value; valid only for that value, until it
    // changes.
    struct BoundTabLocation {
        // Position in `presets`; absent for the current arrangement.
        std::optional<std::size_t> preset;
        // Position in the arrangement's docks of the dock owning the set; absent for the shared
        // set.
        std::optional<std::size_t> dock;
        std::size_t tab = 0;
    };

    static std::optional<Uuid> shownTabID(const DockTabSet &set,
                                          const std::optional<Uuid> &selected);
    // Absent stays absent, a tab of the set stays, anything else becomes the primary tab ID.
    static std::optional<Uuid> validSelection(const std::optional<Uuid> &selection,
                                              const DockTabSet &set);
    BoundTabLocation locateBoundTab(const ArrangementScope &arrangement, const Uuid &setID,
                                    const Uuid &tabID) const;
    const DockTabSet &boundSet(const BoundTabLocation &location) const;
    void setBoundTab(DockTab tab, const BoundTabLocation &location);
    BoundTabLocation resolveCurrent(const ContentContext &context) const;

    // ---- Private: dock and display operations ----

    // Moves every reference to display `from` over to `to`, presets and saved arrangements
    // included, when the result still validates; false (and nothing changed) otherwise.
    bool transferDisplay(const std::string &from, const std::string &to);
    // registerDisplay's work, with the unconnected known displays a new one may take over (none
    // to take over without them); a display taken over leaves the candidates.
    void recordDisplay(std::string uuid, std::string name,
                       std::optional<DisplayDeviceIdentity> identity,
                       std::vector<std::string> *candidates);
    // The known displays, other than those given (limited UUIDs), a new display may take over.
    std::vector<std::string> unconnectedKnownDisplays(const std::set<std::string> &connected) const;

    // ---- Private: list and content-source operations ----

    // Applies the change to a copy and keeps it only when both the document and the copy can
    // be encoded as a settings file.
    void commitWholeDocument(const std::function<void(DockSettings &)> &change);
    void applyContentSourceUnchecked(DockContentSource source, std::size_t dockIndex,
                                     const std::optional<DockLayout> &systemDock,
                                     const std::string &tabName);

    // ---- Private: preset slot operations ----
    const DockPreset *presetIn(std::int64_t slot) const;
    DockPreset *presetIn(std::int64_t slot);
    // A normalised copy with the arrangement on screen stored into the slot.
    DockSettings withStoredPreset(std::int64_t slot, const std::optional<std::string> &name) const;

    // ---- Private: arrangement memory and preset switching ----

    // ---- Private: reading and legacy repair ----

    // The arrangement repair of finalizeLegacyDocument for the document itself ("current") or a
    // preset's content ("preset:" + slot); every path recorded starts with `pathPrefix`.
    void repairLegacyArrangement(const std::string &scope, const std::string &pathPrefix,
                                 LegacyIdentityContext &context);
    // The finished form of a tab set the reading made for an older item list (a placeholder of
    // the context): derived IDs, the list within its limits, what changed recorded at `path`.
    // Any other set is returned as it is.
    static DockTabSet finishLegacySet(const DockTabSet &set, const std::string &idNamespace,
                                      const std::string &path, LegacyIdentityContext &context);

    DockSettings traverseTabLayouts(bool includePresets, const TabLayoutTransform &transform) const;
};

template <> struct Coder<DockSettings> {
    static void encode(Encoder &encoder, const DockSettings &value) { value.encode(encoder); }
    static DockSettings decode(const Decoder &decoder) { return DockSettings::decode(decoder); }
};

} // namespace moorlane
