/*
 * Holds one dock's settings and converts them to and from the stored form, including the forms
 * older readers and older files use. The icon size and magnification live twice, as plain fields
 * and in the appearance override record; the setters carry changes from the former to the latter,
 * while decoding fills both separately. Encoding states the record's values through the plain
 * fields for older readers and keeps the dock's own plain values aside when the two differ.
 * Decoding first settles whether the dock has a tab set or an older item list, because its
 * identity and tabs both depend on that.
 */
#include "core/model/DockConfig.h"

#include "foundation/Unicode.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/model/StoredTabs.h"

#include <algorithm>

namespace moorlane {

DockConfig::DockConfig(const DockConfig &other) = default;
DockConfig::DockConfig(DockConfig &&other) noexcept = default;
DockConfig &DockConfig::operator=(const DockConfig &other) = default;
DockConfig &DockConfig::operator=(DockConfig &&other) noexcept = default;
DockConfig::~DockConfig() = default;

// Items given here become a tab set with one tab and new random IDs, so two docks built from the
// same Init with items do not compare equal. A mirrorsSystemDock of false is stored as absent, the
// same form decoding produces.
DockConfig::DockConfig(const Init &init)
    : id(init.id), displayUUID(init.displayUUID), edge(init.edge), alignment(init.alignment),
      enabled(init.enabled), usesOwnItems(init.usesOwnItems),
      ownTabs(init.items ? OwnTabs::initialized(singleTabSet(*init.items))
                         : OwnTabs::uninitialized()),
      mirrorsSystemDock(init.mirrorsSystemDock == true ? std::optional<bool>(true) : std::nullopt),
      appearanceOverrides(DockAppearanceOverrides()), fullScreenBehavior(init.fullScreenBehavior),
      autohide(init.autohide), runningAppMonitorScope(init.runningAppMonitorScope),
      runningAppsOnCurrentDesktops(init.runningAppsOnCurrentDesktops), zone(init.zone),
      usesOwnIconSize_(init.usesOwnIconSize), iconSize_(init.iconSize),
      magnification_(init.magnification) {
    // The record starts empty. The size enters it only when the dock uses its own, since a present
    // iconSize would stop the dock from following the global one.
    if (usesOwnIconSize_) {
        appearanceOverrides->iconSize = iconSize_;
    }
    appearanceOverrides->magnification = magnification_;
}

// ---- Mirrored fields ----

void DockConfig::setUsesOwnIconSize(bool value) {
    // Turning this off removes the size from the record but keeps iconSize_, so turning it on
    // again restores the earlier size: with 64 stored, the override goes from absent back to 64.
    usesOwnIconSize_ = value;
    if (appearanceOverrides) {
        appearanceOverrides->iconSize = value ? std::optional<double>(iconSize_) : std::nullopt;
    }
}

void DockConfig::setIconSize(double value) {
    // Written as a negation so that NaN, old or new, counts as a change.
    const bool changed = !(value == iconSize_);
    // Storing the same size again leaves the record alone. The two can differ after decoding: with
    // a plain size of 48 and an override of 96, setting 48 keeps the 96, while setting 50 replaces
    // it.
    iconSize_ = value;
    if (changed && usesOwnIconSize_ && appearanceOverrides) {
        appearanceOverrides->iconSize = value;
    }
}

void DockConfig::setMagnification(std::optional<bool> value) {
    // Unlike the icon size, this is copied even when unchanged, and an absent value clears the
    // override so that the global option applies again.
    magnification_ = value;
    if (appearanceOverrides) {
        appearanceOverrides->magnification = value;
    }
}

// ---- Derived values ----

const DockLayout &DockConfig::items() const {
    // Static, because the method returns a reference that must outlive the call. It stands in both
    // for a dock without a tab set and for a set without a single primary tab.
    static const DockLayout empty;
    const DockTabSet *set = ownTabs.set();
    if (set == nullptr) {
        return empty;
    }
    const auto primary = primaryIndex(*set);
    return primary ? set->tabs[*primary].layout : empty;
}

// Replaces only the primary tab's layout; other tabs, IDs and names stay. A dock without a tab set
// gets a new one, and a set without a single primary tab is left as it is, matching the empty list
// items() reports for it.
void DockConfig::setItems(DockLayout layout) {
    DockTabSet *set = ownTabs.set();
    if (set == nullptr) {
        ownTabs = OwnTabs::initialized(singleTabSet(std::move(layout)));
        return;
    }
    if (const auto primary = primaryIndex(*set)) {
        set->tabs[*primary].layout = std::move(layout);
    }
}

// Mirroring wins over usesOwnItems, which keeps its value and counts again once mirroring is off.
DockContentSource DockConfig::contentSource() const {
    if (mirrorsSystemDock == true) {
        return DockContentSource::macOSDock;
    }
    return usesOwnItems ? DockContentSource::own : DockContentSource::shared;
}

// Clamps on reading, because the field itself may hold something outside the range: absent, 0 and
// -3 all give 1.
std::int64_t DockConfig::rowCount() const {
    return rows ? std::clamp<std::int64_t>(*rows, 1, maxRows) : 1;
}

// The start placement is stored as absent, so that the default has one form. Equality compares the
// stored field, and two forms would make equal docks differ.
void DockConfig::setEffectiveTabSwitcher(TabSwitcherPlacement placement) {
    tabSwitcher = placement == TabSwitcherPlacement::start
                      ? std::nullopt
                      : std::optional<TabSwitcherPlacement>(placement);
}

// Only this exact pair counts as a strip. A tab bar shown on demand with the switcher off gives no
// style here, although encode() writes a strip for it.
std::optional<DockTabSelectionStyle> DockConfig::tabSelectionStyle() const {
    if (tabStripVisibility == TabStripVisibility::always &&
        tabSwitcher == TabSwitcherPlacement::off) {
        return DockTabSelectionStyle::strip;
    }
    return std::nullopt;
}

// Any choice other than strip clears both fields, including a visibility or placement that the
// single style cannot express.
void DockConfig::setTabSelectionStyle(std::optional<DockTabSelectionStyle> style) {
    if (style == DockTabSelectionStyle::strip) {
        tabStripVisibility = TabStripVisibility::always;
        tabSwitcher = TabSwitcherPlacement::off;
    } else {
        tabStripVisibility.reset();
        tabSwitcher.reset();
    }
}

// ---- Helpers ----

namespace {

// One is the default count, so 1, 0 and negative numbers are stored as absent. With a most of 4, a
// count of 9 becomes 4 and a count of 3 stays.
std::optional<std::int64_t> storedCount(std::optional<std::int64_t> count, std::int64_t most) {
    if (!count || *count < 2) {
        return std::nullopt;
    }
    return std::min(*count, most);
}

} // namespace

std::optional<std::int64_t> DockConfig::storedRows(std::optional<std::int64_t> rows) {
    return storedCount(rows, maxRows);
}

std::optional<std::int64_t> DockConfig::storedColumns(std::optional<std::int64_t> columns) {
    return storedCount(columns, maxColumns);
}

// Scans the whole list instead of stopping at the first match, since a second tab with the same ID
// makes the choice ambiguous. For tabs A, B, A, a primary of B gives index 1 and a primary of A
// gives nothing.
std::optional<std::size_t> DockConfig::primaryIndex(const DockTabSet &set) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < set.tabs.size(); ++i) {
        if (set.tabs[i].id == set.primaryTabID) {
            if (found) {
                return std::nullopt; // ambiguous: no tab is the primary one
            }
            found = i;
        }
    }
    return found;
}

DockTabSet DockConfig::singleTabSet(DockLayout layout) {
    DockTab tab;
    tab.id = Uuid::random();
    tab.name = std::string(singleTabName);
    tab.runningApps = RunningAppsChoice::inherit;
    tab.contentRevision = 0;
    tab.layout = std::move(layout);
    // The tab's ID is copied into the set as the primary one before the tab is moved into the
    // list.
    DockTabSet set{Uuid::random(), tab.id, {}};
    set.tabs.push_back(std::move(tab));
    return set;
}

// Compares what is stored, not what is shown: rows absent and rows of 1 differ although rowCount()
// is 1 for both. The plain fields and the record are compared separately, and a NaN icon size
// makes a dock unequal even to itself. A new field has to be added here by hand, or changes to it
// go unnoticed.
bool operator==(const DockConfig &a, const DockConfig &b) {
    return a.id == b.id && unicode::textEquals(a.displayUUID, b.displayUUID) && a.edge == b.edge &&
           a.alignment == b.alignment && a.enabled == b.enabled &&
           a.usesOwnItems == b.usesOwnItems && a.ownTabs == b.ownTabs &&
           a.selectedOwnTabID == b.selectedOwnTabID &&
           a.selectedSharedTabID == b.selectedSharedTabID &&
           a.tabStripVisibility == b.tabStripVisibility && a.tabSwitcher == b.tabSwitcher &&
           a.mirrorsSystemDock == b.mirrorsSystemDock &&
           a.appearanceOverrides == b.appearanceOverrides &&
           a.usesOwnIconSize_ == b.usesOwnIconSize_ && a.iconSize_ == b.iconSize_ &&
           a.fullScreenBehavior == b.fullScreenBehavior && a.autohide == b.autohide &&
           a.runningAppMonitorScope == b.runningAppMonitorScope &&
           a.runningAppsOnCurrentDesktops == b.runningAppsOnCurrentDesktops &&
           a.floating == b.floating && a.rows == b.rows && a.zone == b.zone &&
           a.columns == b.columns && a.captions == b.captions && a.viewMode == b.viewMode &&
           a.windowGrouping == b.windowGrouping && a.actionPad == b.actionPad &&
           a.magnification_ == b.magnification_;
}

// ---- Coding ----

namespace {

// The dock's own icon-size fields, kept aside when the plain fields were rewritten for older
// readers.
struct LegacyAppearance {
    bool usesOwnIconSize = false;
    double iconSize = DockConfig::defaultIconSize;
    std::optional<bool> magnification;

    // encode() uses this comparison to decide whether the dock's own values must be stored beside
    // the projected ones.
    bool operator==(const LegacyAppearance &) const = default;

    void encode(Encoder &encoder) const {
        encoder.encode("usesOwnIconSize", usesOwnIconSize);
        encoder.encode("iconSize", iconSize);
        encoder.encodeIfPresent("magnification", magnification);
    }
    static LegacyAppearance decode(const Decoder &decoder) {
        return {decoder.decode<bool>("usesOwnIconSize"), decoder.decode<double>("iconSize"),
                decoder.decodeIfPresent<bool>("magnification")};
    }
};

// The icon-size fields as older readers understand them: the override record's values stated
// through the plain fields and the global options.
LegacyAppearance projected(const DockConfig &dock,
                           std::optional<DockConfig::LegacyDefaults> defaults) {
    // Starts from the dock's own values and changes only what an older reader would show
    // differently. Without defaults or without a record there is nothing to compare, and the
    // values go out unchanged.
    LegacyAppearance plain{dock.usesOwnIconSize(), dock.iconSize(), dock.magnification()};
    if (!defaults || !dock.appearanceOverrides) {
        return plain;
    }
    const DockAppearanceOverrides &overrides = *dock.appearanceOverrides;

    // The size an older reader would show. With the own size off, a global size of 48 and an
    // override of 96, it would show 48, so the plain fields become "on" and 96.
    const double shown = dock.usesOwnIconSize() ? dock.iconSize() : defaults->iconSize;
    if (shown != overrides.iconSize.value_or(defaults->iconSize)) {
        plain.usesOwnIconSize = overrides.iconSize.has_value();
        // When the override is absent, switching the flag off is enough; the dock's own size stays
        // in the field, though not in use.
        plain.iconSize = overrides.iconSize.value_or(dock.iconSize());
    }

    // Older readers give a free dock without its own value no magnification.
    const bool shownMagnification =
        dock.magnification().value_or(dock.zone ? false : defaults->magnification);
    // For a free dock without its own value and a global option of true, an older reader shows
    // false while true is wanted, so true is written. When both agree, an absent value stays
    // absent.
    const bool wanted = overrides.magnification.value_or(defaults->magnification);
    if (shownMagnification != wanted) {
        plain.magnification = wanted;
    }
    return plain;
}

// Gives false and absent the same stored form, so that a switched-off option neither appears in
// the file nor makes docks differ after reading.
std::optional<bool> onlyTrue(std::optional<bool> value) {
    return value == true ? value : std::nullopt;
}

// A dock with a tab set must have an ID and must not carry the older item list, as two sources for
// its tabs could disagree. The older form may lack an ID; it then comes from the legacy context if
// there is one.
Uuid decodeIdentity(const Decoder &decoder, bool hasTabSet) {
    const auto member = decoder.ifPresent("id");
    if (hasTabSet) {
        if (!member) {
            throw CanonicalStructureError(renderCodingPath(decoder.codingPath("id")),
                                          "a dock with a tab set needs its ID");
        }
        if (decoder.contains("items")) {
            throw CanonicalStructureError(renderCodingPath(decoder.codingPath("items")),
                                          "a legacy list is stored next to the dock's tab set");
        }
        return member->as<Uuid>();
    }
    if (member) {
        return member->as<Uuid>();
    }
    if (LegacyIdentityContext *legacy = LegacyIdentityContext::of(decoder)) {
        // Reading the same older file again gives the dock the same identifier.
        return legacy->missingID(renderCodingPath(decoder.codingPath()));
    }
    // Without that context, each reading of the same data gives the dock a different ID.
    return Uuid::random();
}

// An absent list and an empty one are not the same: absent leaves the tabs uninitialized, while a
// present but empty list gives a set with one empty tab.
OwnTabs decodeOwnTabs(const Decoder &decoder, bool hasTabSet) {
    if (hasTabSet) {
        return decoder.decode<StoredOwnTabs>("ownTabs").value;
    }
    auto layout = decoder.decodeIfPresent<DockLayout>("items");
    if (!layout) {
        return OwnTabs::uninitialized();
    }
    if (LegacyIdentityContext *legacy = LegacyIdentityContext::of(decoder)) {
        return OwnTabs::initialized(legacy->legacySet(std::move(*layout)));
    }
    return OwnTabs::initialized(DockConfig::singleTabSet(std::move(*layout)));
}

// A selection that is not a tab ID falls back to the primary tab instead of failing the dock.
std::optional<Uuid> decodeSelectedTab(const Decoder &decoder, std::string_view key) {
    const auto text = decoder.decodeIfPresent<std::string>(key);
    if (!text) {
        return std::nullopt;
    }
    if (auto id = Uuid::parse(*text)) {
        return id;
    }
    // The fallback happens with or without a ledger; the ledger only adds a note of it.
    if (DecodeLedger *ledger = DecodeLedger::of(decoder)) {
        ledger->record({renderCodingPath(decoder.codingPath(key)),
                        "the selected tab is not a tab ID; the primary tab is shown", 0});
    }
    return std::nullopt;
}

} // namespace

// Two versions of the icon-size fields are at work: `own` is what this dock holds, `plain` is what
// older readers should see. The plain keys always carry the second.
void DockConfig::encode(Encoder &encoder, std::optional<LegacyDefaults> legacyDefaults) const {
    const LegacyAppearance own{usesOwnIconSize_, iconSize_, magnification_};
    const LegacyAppearance plain = projected(*this, legacyDefaults);

    encoder.encode("id", id);
    encoder.encode("displayUUID", displayUUID);
    encoder.encode("edge", edge);
    encoder.encode("alignment", alignment);
    encoder.encode("enabled", enabled);
    encoder.encode("usesOwnItems", usesOwnItems);
    encoder.encode("ownTabs", ownTabs);
    encoder.encode("runningAppMonitorScope", runningAppMonitorScope);
    encoder.encode("runningAppsOnCurrentDesktops", runningAppsOnCurrentDesktops);
    encoder.encodeIfPresent("selectedOwnTabID", selectedOwnTabID);
    encoder.encodeIfPresent("selectedSharedTabID", selectedSharedTabID);
    encoder.encodeIfPresent("tabStripVisibility", tabStripVisibility);
    // Keeps the default out of the file even when the field was assigned directly instead of
    // through setEffectiveTabSwitcher().
    if (tabSwitcher && *tabSwitcher != TabSwitcherPlacement::start) {
        encoder.encode("tabSwitcher", *tabSwitcher);
    }
    // Older readers know only the single style. A tab bar shown on demand without a switcher
    // tile is closest to their strip, so it is written as one too.
    if (tabSwitcher == TabSwitcherPlacement::off &&
        (tabStripVisibility == TabStripVisibility::always ||
         tabStripVisibility == TabStripVisibility::onDemand)) {
        // Nothing is lost by calling on-demand a strip: the visibility written above makes
        // decode() pass over this key.
        encoder.encode("tabSelectionStyle", DockTabSelectionStyle::strip);
    }
    encoder.encodeIfPresent("appearanceOverrides", appearanceOverrides);
    // decode() takes these values back in place of the plain keys, so the rewriting for older
    // readers does not alter the dock when it is read again.
    if (!(plain == own)) {
        encoder.encode("legacyAppearance", own);
    }
    encoder.encode("usesOwnIconSize", plain.usesOwnIconSize);
    encoder.encode("iconSize", plain.iconSize);
    encoder.encodeIfPresent("fullScreenBehavior", fullScreenBehavior);
    encoder.encodeIfPresent("autohide", autohide);
    encoder.encodeIfPresent("mirrorsSystemDock", onlyTrue(mirrorsSystemDock));
    encoder.encodeIfPresent("zone", zone);
    encoder.encodeIfPresent("magnification", plain.magnification);
    encoder.encodeIfPresent("floating", floating);
    // Applies the count rules again, since the fields can be assigned without them: a row count of
    // 1 is left out.
    encoder.encodeIfPresent("rows", storedRows(rows));
    encoder.encodeIfPresent("columns", storedColumns(columns));
    encoder.encodeIfPresent("captions", onlyTrue(captions));
    // Only the windows mode is written, as decode() treats any other value like an absent one. The
    // grouping below follows the same rule.
    if (viewMode == DockViewMode::windows) {
        encoder.encode("viewMode", *viewMode);
    }
    if (windowGrouping == WindowViewGrouping::app) {
        encoder.encode("windowGrouping", *windowGrouping);
    }
    encoder.encodeIfPresent("actionPad", onlyTrue(actionPad));
}

// With ignoringWindowSettings, the monitor scope, the current-desktops flag, the view mode and the
// window grouping are not read at all and keep the values of a default Init.
DockConfig DockConfig::decode(const Decoder &decoder, bool ignoringWindowSettings) {
    if (!decoder.isObject()) {
        throw decoder.typeMismatch("dictionary");
    }
    // Decided once and handed to both helpers, so that the identity and the tabs are read by the
    // rules of the same form.
    const bool hasTabSet = decoder.contains("ownTabs");

    DockConfig dock(Init{});
    dock.id = decodeIdentity(decoder, hasTabSet);
    dock.displayUUID = decoder.decode<std::string>("displayUUID");
    dock.edge = decoder.decodeIfPresent<DockEdge>("edge").value_or(DockEdge::bottom);
    dock.alignment =
        decoder.decodeIfPresent<DockAlignment>("alignment").value_or(DockAlignment::center);
    dock.enabled = decoder.decodeIfPresent<bool>("enabled").value_or(true);
    dock.usesOwnItems = decoder.decodeIfPresent<bool>("usesOwnItems").value_or(false);
    dock.ownTabs = decodeOwnTabs(decoder, hasTabSet);

    dock.selectedOwnTabID = decodeSelectedTab(decoder, "selectedOwnTabID");
    dock.selectedSharedTabID = decodeSelectedTab(decoder, "selectedSharedTabID");

    // Either newer key rules out the older single style, even when its own value cannot be used.
    // With only a tabSwitcher of off, the visibility stays absent and tabSelectionStyle is not
    // consulted.
    if (decoder.ifPresent("tabStripVisibility") || decoder.ifPresent("tabSwitcher")) {
        dock.tabStripVisibility = decoder.decodeLeniently<TabStripVisibility>("tabStripVisibility");
        dock.setEffectiveTabSwitcher(decoder.decodeLeniently<TabSwitcherPlacement>("tabSwitcher")
                                         .value_or(TabSwitcherPlacement::start));
    } else {
        dock.setTabSelectionStyle(
            decoder.decodeLeniently<DockTabSelectionStyle>("tabSelectionStyle"));
    }

    // The record is taken as read: what the plain fields say must not be mirrored into it.
    dock.appearanceOverrides =
        decoder.decodeIfPresent<DockAppearanceOverrides>("appearanceOverrides");
    std::optional<LegacyAppearance> kept;
    // Values are kept aside for a dock with a record, because projected() rewrites the plain
    // fields only then.
    if (dock.appearanceOverrides) {
        kept = decoder.decodeIfPresent<LegacyAppearance>("legacyAppearance");
    }
    if (kept) {
        // Assigns the private fields directly. The setters would write into the record just read:
        // a usesOwnIconSize of false would erase its icon size.
        dock.usesOwnIconSize_ = kept->usesOwnIconSize;
        dock.iconSize_ = kept->iconSize;
        dock.magnification_ = kept->magnification;
    } else {
        dock.usesOwnIconSize_ = decoder.decodeIfPresent<bool>("usesOwnIconSize").value_or(false);
        dock.iconSize_ = decoder.decodeIfPresent<double>("iconSize").value_or(defaultIconSize);
    }

    dock.fullScreenBehavior = decoder.decodeLeniently<FullScreenBehavior>("fullScreenBehavior");
    dock.autohide = decoder.decodeIfPresent<bool>("autohide");
    dock.mirrorsSystemDock = onlyTrue(decoder.decodeIfPresent<bool>("mirrorsSystemDock"));

    if (!ignoringWindowSettings) {
        dock.runningAppMonitorScope =
            decoder.decodeIfPresent<RunningAppMonitorScope>("runningAppMonitorScope")
                .value_or(RunningAppMonitorScope::allDisplays);
        dock.runningAppsOnCurrentDesktops =
            decoder.decodeIfPresent<bool>("runningAppsOnCurrentDesktops").value_or(false);
    }

    dock.zone = decoder.decodeIfPresent<DockZone>("zone");
    // When kept values exist, an absent magnification among them means the dock had none. Reading
    // the plain key as well would take the value meant for older readers for the dock's own.
    if (!kept) {
        dock.magnification_ = decoder.decodeIfPresent<bool>("magnification");
    }

    dock.floating = decoder.decodeLeniently<DockFloat>("floating");
    // Counts are brought into the stored form on reading too, so a file with 0 rows gives an
    // absent value.
    dock.rows = storedRows(decoder.decodeLeniently<std::int64_t>("rows"));
    dock.columns = storedColumns(decoder.decodeLeniently<std::int64_t>("columns"));
    dock.captions = onlyTrue(decoder.decodeLeniently<bool>("captions"));

    if (!ignoringWindowSettings) {
        if (decoder.decodeLeniently<DockViewMode>("viewMode") == DockViewMode::windows) {
            dock.viewMode = DockViewMode::windows;
        }
        if (decoder.decodeLeniently<WindowViewGrouping>("windowGrouping") ==
            WindowViewGrouping::app) {
            dock.windowGrouping = WindowViewGrouping::app;
        }
    }
    dock.actionPad = onlyTrue(decoder.decodeLeniently<bool>("actionPad"));
    return dock;
}

} // namespace moorlane
