// Reading a settings document: classification of the header, the strict reading of a tabs
// document, the tolerant reading of older documents and the hand-over to their repair.
#include "core/settings/DockSettings.h"

#include "core/icons/AppIconAssets.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/model/StoredTabs.h"
#include "core/settings/DocumentFields.h"
#include "core/settings/SettingsReadError.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace moorlane {

namespace {

std::string pathOf(const Decoder &decoder, std::string_view key) {
    return renderCodingPath(decoder.codingPath(key));
}

// A raw text that names a case gives it; anything else, a value that is not text included, gives
// the fallback. For options whose loss is harmless.
template <RawEnumeration E>
std::optional<E> leniently(const Decoder &decoder, std::string_view key) {
    const auto member = decoder.ifPresent(key);
    if (!member || !member->isString()) {
        return std::nullopt;
    }
    return fromRaw<E>(member->stringValue());
}

// Reads each option from its own key; missing or null keeps the default document's value. The
// overload taken by a field's type decides whether a value of the wrong kind fails the document
// or falls back to the default, so a field added to the lists without a rule does not compile.
class OptionReader {
  public:
    OptionReader(const Decoder &decoder, bool readsWindowSwitcherShortcut)
        : decoder_(decoder), readsWindowSwitcherShortcut_(readsWindowSwitcherShortcut) {}

    void operator()(std::string_view key, double &field) const { strictly(key, field); }
    void operator()(std::string_view key, bool &field) const { strictly(key, field); }
    void operator()(std::string_view key, std::vector<std::string> &field) const {
        strictly(key, field);
    }
    void operator()(std::string_view key, std::optional<std::string> &field) const {
        strictly(key, field);
    }
    void operator()(std::string_view key, DockAppearance &field) const { strictly(key, field); }
    void operator()(std::string_view key, DockBackgroundTint &field) const { strictly(key, field); }
    void operator()(std::string_view key, FullScreenBehavior &field) const { strictly(key, field); }
    void operator()(std::string_view key, WindowPlacementMode &field) const {
        strictly(key, field);
    }
    void operator()(std::string_view key, std::optional<WindowSwitcherShortcut> &field) const {
        // Documents from before the window features may hold a shortcut of another meaning.
        if (key == "windowSwitcherShortcut" && !readsWindowSwitcherShortcut_) {
            return;
        }
        strictly(key, field);
    }

    void operator()(std::string_view key, TabStripVisibility &field) const {
        field = leniently<TabStripVisibility>(decoder_, key).value_or(field);
    }
    void operator()(std::string_view key, CameraHousingMode &field) const {
        field = leniently<CameraHousingMode>(decoder_, key).value_or(field);
    }
    void operator()(std::string_view key, IconScrollAction &field) const {
        field = leniently<IconScrollAction>(decoder_, key).value_or(field);
    }
    void operator()(std::string_view key, ActiveAppClickAction &field) const {
        field = leniently<ActiveAppClickAction>(decoder_, key).value_or(field);
    }
    void operator()(std::string_view key, PresetSwitching &field) const {
        field = leniently<PresetSwitching>(decoder_, key).value_or(field);
    }
    // The macOS Dock is never on top; an unusable choice is no choice.
    void operator()(std::string_view key, std::optional<DockEdge> &field) const {
        const auto edge = leniently<DockEdge>(decoder_, key);
        field = edge == DockEdge::top ? std::nullopt : edge;
    }

    // Read in their own steps, or never: the version fields are fixed after reading.
    void operator()(std::string_view, std::int64_t &) const {}
    void operator()(std::string_view, std::string &) const {}
    void operator()(std::string_view, Uuid &) const {}
    void operator()(std::string_view, std::vector<DockConfig> &) const {}
    void operator()(std::string_view, DockTabSet &) const {}
    void operator()(std::string_view, std::map<std::string, std::string> &) const {}
    void operator()(std::string_view, TextMap &) const {}
    void operator()(std::string_view, std::map<std::string, DisplayDeviceIdentity> &) const {}
    void operator()(std::string_view, DisplayArrangements &) const {}
    void operator()(std::string_view, PresetList &) const {}

  private:
    template <class T> void strictly(std::string_view key, T &field) const {
        if (auto member = decoder_.ifPresent(key)) {
            field = member->as<T>();
        }
    }
    template <class T> void strictly(std::string_view key, std::optional<T> &field) const {
        field = decoder_.decodeIfPresent<T>(key);
    }

    const Decoder &decoder_;
    bool readsWindowSwitcherShortcut_;
};

// One entry of "displays" in documents from before docks were stored.
struct LegacyDisplay {
    std::string uuid;
    std::optional<std::string> name;
    std::optional<bool> enabled;
    std::optional<DockEdge> edge;

    static LegacyDisplay decode(const Decoder &decoder) {
        return {decoder.decode<std::string>("uuid"), decoder.decodeIfPresent<std::string>("name"),
                decoder.decodeIfPresent<bool>("enabled"),
                decoder.decodeIfPresent<DockEdge>("edge")};
    }
};

// Every dock object of a tabs document states its own tab set, so that a dock written by an
// older version cannot slip into the current form with a made-up set.
void checkCanonicalDockShapes(const Decoder &docks) {
    const std::size_t count = docks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Decoder dock = docks[i];
        if (!dock.isObject()) {
            throw dock.typeMismatch("dictionary");
        }
        if (!dock.contains("ownTabs")) {
            throw CanonicalStructureError(pathOf(dock, "ownTabs"),
                                          "a dock of a tabs document needs its set state");
        }
    }
}

// A preset of a tabs document carries a current arrangement; without its shared tab set it would
// be read as an older one and get a fresh set.
void checkCanonicalPresetShapes(const Decoder &presets) {
    const std::size_t count = presets.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Decoder preset = presets[i];
        if (!preset.isObject()) {
            throw preset.typeMismatch("dictionary");
        }
        if (!preset.contains("content")) {
            continue;
        }
        const Decoder content = preset["content"];
        if (!content.isObject()) {
            throw content.typeMismatch("dictionary");
        }
        if (!content.contains("sharedTabs")) {
            throw CanonicalStructureError(pathOf(content, "sharedTabs"),
                                          "a preset of a tabs document needs its shared tab set");
        }
    }
}

// Tab sets of the current form in a document without a schema header, whether at the top, in a
// dock or in a preset's content. No version wrote such a mix, and the repair of older documents
// only makes sets of the lists older versions wrote: these would be taken unrepaired and could
// leave a document that cannot be written again.
// Entries of a list that is not one are left to the reading proper, which reports them.
template <class Visit> void eachObjectOf(const Decoder &parent, std::string_view key, Visit visit) {
    const auto list = parent.ifPresent(key);
    if (!list || !list->isArray()) {
        return;
    }
    const std::size_t count = list->size();
    for (std::size_t i = 0; i < count; ++i) {
        const Decoder entry = (*list)[i];
        if (entry.isObject()) {
            visit(entry);
        }
    }
}

void refuseTabSetsIn(const Decoder &arrangement) {
    constexpr std::string_view reason = "tab sets without a schema header";
    if (arrangement.contains("sharedTabs")) {
        throw CanonicalStructureError(pathOf(arrangement, "sharedTabs"), std::string(reason));
    }
    eachObjectOf(arrangement, "docks", [&](const Decoder &dock) {
        if (dock.contains("ownTabs")) {
            throw CanonicalStructureError(pathOf(dock, "ownTabs"), std::string(reason));
        }
    });
}

void refuseTabSetsWithoutHeader(const Decoder &document) {
    refuseTabSetsIn(document);
    eachObjectOf(document, "presets", [](const Decoder &preset) {
        if (const auto content = preset.ifPresent("content"); content && content->isObject()) {
            refuseTabSetsIn(*content);
        }
    });
}

// Strict lists: in a tabs document one unreadable dock or preset fails the whole document.
std::vector<DockConfig> readDocks(const Decoder &list, bool ignoringWindowSettings) {
    const std::size_t count = list.size();
    std::vector<DockConfig> docks;
    docks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        docks.push_back(DockConfig::decode(list[i], ignoringWindowSettings));
    }
    return docks;
}

std::vector<DockPreset> readPresets(const Decoder &list, bool ignoringWindowSettings) {
    const std::size_t count = list.size();
    std::vector<DockPreset> presets;
    presets.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        presets.push_back(DockPreset::decode(list[i], ignoringWindowSettings));
    }
    return presets;
}

// The docks of a document from before docks were stored: one per entry of "displays", in the
// order of the entries' UUIDs and then their keys, with the known display names they carry.
void readLegacyDisplays(const Decoder &decoder, LegacyIdentityContext *context,
                        DockSettings &settings) {
    std::map<std::string, LegacyDisplay> displays;
    std::optional<Decoder> displaysDecoder = decoder.ifPresent("displays");
    if (displaysDecoder) {
        displays = displaysDecoder->as<std::map<std::string, LegacyDisplay>>();
    }
    const bool individual = decoder.decodeIfPresent<std::string>("mode") == "individual";
    std::map<std::string, DockLayout> layouts;
    if (auto member = decoder.ifPresent("displayLayouts")) {
        layouts = member->as<std::map<std::string, DockLayout>>();
    }

    std::vector<const std::pair<const std::string, LegacyDisplay> *> order;
    order.reserve(displays.size());
    for (const auto &entry : displays) {
        order.push_back(&entry);
    }
    std::sort(order.begin(), order.end(), [](const auto *a, const auto *b) {
        return std::tie(a->second.uuid, a->first) < std::tie(b->second.uuid, b->first);
    });

    for (const auto *entry : order) {
        const std::string &key = entry->first;
        const LegacyDisplay &display = entry->second;
        const Uuid id =
            context ? context->missingID(pathOf(*displaysDecoder, key)) : Uuid::random();
        DockConfig dock({.id = id,
                         .displayUUID = key,
                         .edge = display.edge.value_or(DockEdge::bottom),
                         .alignment = DockAlignment::center,
                         .enabled = display.enabled.value_or(true),
                         .usesOwnItems = individual,
                         .usesOwnIconSize = false,
                         .iconSize = settings.iconSize});
        auto layout = layouts.find(key);
        DockLayout items = layout == layouts.end() ? DockLayout() : layout->second;
        dock.ownTabs = OwnTabs::initialized(context ? context->legacySet(std::move(items))
                                                    : DockConfig::singleTabSet(std::move(items)));
        dock.appearanceOverrides.reset();
        settings.docks.push_back(std::move(dock));
        settings.knownDisplays.emplace(display.uuid, display.name.value_or(""));
    }
}

} // namespace

bool DockSettings::readsAsTabsDocument(const Decoder &decoder) {
    if (!decoder.contains("schema") && !decoder.contains("schemaVersion")) {
        refuseTabSetsWithoutHeader(decoder);
        return false;
    }
    if (decoder.decode<std::string>("schema") != schemaName) {
        throw CanonicalStructureError(pathOf(decoder, "schema"), "not the Moorlane tabs schema");
    }
    const auto version = decoder.decode<std::int64_t>("schemaVersion");
    if (version >= 6) {
        throw SettingsReadError::unsupportedSchema(version);
    }
    if (std::find(supportedTabsVersions.begin(), supportedTabsVersions.end(), version) ==
        supportedTabsVersions.end()) {
        throw CanonicalStructureError(pathOf(decoder, "schemaVersion"),
                                      "tabs schema " + std::to_string(version) +
                                          " was never written");
    }
    return true;
}

DockSettings DockSettings::decodeArrangement(const Decoder &decoder, std::optional<bool> canonical,
                                             bool ignoringWindowSettings) {
    const bool isCanonical = canonical.value_or(decoder.contains("sharedTabs"));
    LegacyIdentityContext *context = isCanonical ? nullptr : LegacyIdentityContext::of(decoder);
    DockSettings settings;

    if (isCanonical) {
        if (decoder.contains("sharedLayout")) {
            throw CanonicalStructureError(pathOf(decoder, "sharedLayout"),
                                          "a legacy list is stored next to the tab sets");
        }
        settings.sharedTabs = decoder.decode<StoredTabSet>("sharedTabs").value;
    } else {
        DockLayout shared =
            decoder.decodeIfPresent<DockLayout>("sharedLayout").value_or(DockLayout());
        settings.sharedTabs =
            context ? context->legacySet(std::move(shared)) : singleSharedTabSet(std::move(shared));
    }

    const OptionReader read(decoder, isCanonical && !ignoringWindowSettings);
#define MOORLANE_READ_OPTION(field) read(#field, settings.field);
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_READ_OPTION)
    MOORLANE_GLOBAL_SETTINGS_FIELDS(MOORLANE_READ_OPTION)
#undef MOORLANE_READ_OPTION

    if (!decoder.ifPresent("fullScreenBehavior")) {
        if (auto hide = decoder.decodeIfPresent<bool>("hideInFullScreen")) {
            settings.fullScreenBehavior =
                *hide ? FullScreenBehavior::hide : FullScreenBehavior::show;
        }
    }

    if (isCanonical) {
        const auto docks = decoder.ifPresent("docks");
        if (!docks) {
            throw CanonicalStructureError(pathOf(decoder, "docks"), "the docks are missing");
        }
        checkCanonicalDockShapes(*docks);
        settings.docks = readDocks(*docks, ignoringWindowSettings);
        settings.knownDisplays =
            decoder.decodeIfPresent<TextMap>("knownDisplays").value_or(TextMap());
        settings.repairSelections(decoder.codingPath(), decoder.ledger());
    } else if (const auto docks = decoder.ifPresent("docks")) {
        settings.docks = readDocks(*docks, true);
        settings.knownDisplays =
            decoder.decodeIfPresent<TextMap>("knownDisplays").value_or(TextMap());
        // A selection naming no tab is cleared here too: written back as a tabs document it
        // would be cleared on the next read, and a read must give what it reads back.
        settings.repairSelections(decoder.codingPath(), decoder.ledger());
        if (!context) {
            settings.normalizeLegacyArrangement();
        }
    } else {
        readLegacyDisplays(decoder, context, settings);
        if (!context) {
            settings.normalizeLegacyArrangement();
        }
    }

    // Docks in the corners of the top edge were placed beside the camera housing before the
    // option existed; keep them there.
    if (!decoder.contains("cameraHousingMode") &&
        std::any_of(settings.docks.begin(), settings.docks.end(), [](const DockConfig &dock) {
            return dock.edge == DockEdge::top && !dock.floating && !dock.zone &&
                   dock.alignment != DockAlignment::center;
        })) {
        settings.cameraHousingMode = CameraHousingMode::hide;
    }
    return settings;
}

DockSettings DockSettings::decode(const Decoder &decoder) {
    const bool tabs = readsAsTabsDocument(decoder);
    const bool ignoringWindowSettings = !tabs || decoder.decode<std::int64_t>("schemaVersion") == 4;
    DockSettings settings = decodeArrangement(decoder, tabs, ignoringWindowSettings);

    if (auto assets = decoder.ifPresent("appIconAssets")) {
        settings.appIconAssets = assets->as<std::map<std::string, std::string>>();
    }
    if (auto identities = decoder.ifPresent("displayIdentities")) {
        settings.displayIdentities = identities->as<std::map<std::string, DisplayDeviceIdentity>>();
    }
    if (auto arrangements = decoder.ifPresent("displayArrangements")) {
        settings.displayArrangements = arrangements->as<DisplayArrangements>();
    }
    // "offerLoginAtFirstSetup" and "presetSwitching" are read with the other options.
    AppIconAssets::validateBudgets(settings.appIconAssets, {});

    LegacyIdentityContext *context = tabs ? nullptr : LegacyIdentityContext::of(decoder);
    // Presets decoded before from the text this document holds, as those of a current
    // document: taken as they are, options already in range.
    const WrittenPresets *known = decoder.context().knownPresets;
    if (known && (!tabs || ignoringWindowSettings)) {
        throw decoder.dataCorrupted("presets", "known presets in a document of another form");
    }
    if (tabs) {
        settings.documentID = decoder.decode<Uuid>("documentID");
        if (known) {
            settings.presets = *known->presets;
        } else if (auto presets = decoder.ifPresent("presets")) {
            checkCanonicalPresetShapes(*presets);
            settings.presets = readPresets(*presets, ignoringWindowSettings);
        }
    } else if (auto presets = decoder.ifPresent("presets")) {
        std::vector<std::int64_t> sourceIndices;
        try {
            const std::size_t count = presets->size();
            for (std::size_t i = 0; i < count; ++i) {
                if (auto preset = Lossy<PreWindowDockPreset>::decode((*presets)[i]).value) {
                    settings.presets.push_back(std::move(preset->value));
                    sourceIndices.push_back(static_cast<std::int64_t>(i));
                }
            }
        } catch (const DecodingError &) {
            // Entries are already left out one by one; this is the list itself being unusable.
            DecodeLedger *ledger = DecodeLedger::of(decoder);
            if (ledger == nullptr) {
                throw;
            }
            ledger->drop(presets->codingPath());
            settings.presets.clear();
            sourceIndices.clear();
        }
        if (context) {
            context->presetSourceIndices = std::move(sourceIndices);
        }
    }

    if (context) {
        settings.documentID =
            LegacyIdentityContext::deterministicID(context->sourceURL(), "document");
        settings.finalizeLegacyDocument(*context);
    }

    if (tabs) {
        // A current document keeps its stored texts as written: only the options are brought
        // into range, in the document and in every preset's content.
        settings.normalizeOptions();
        if (!known) {
            for (DockPreset &preset : settings.presets) {
                DockSettings inRange;
                std::move(preset.content).apply(inRange);
                inRange.normalizeOptions();
                preset.content = PresetContent::capturing(std::move(inRange));
            }
            // The loop's references are gone: copies of the document share the presets.
            settings.presets.settle();
        }
    } else {
        if (!context) {
            settings.normalizeLegacyPresets();
            settings.normalizeLegacyKnownDisplays();
        }
        settings.normalize();
    }
    return settings;
}

// ---- Presets ----

PresetContent PresetContent::decode(const Decoder &decoder, bool ignoringWindowSettings) {
    DockSettings settings =
        DockSettings::decodeArrangement(decoder, std::nullopt, ignoringWindowSettings);
    settings.normalizeOptions();
    return capturing(std::move(settings));
}

DockPreset DockPreset::decode(const Decoder &decoder, bool ignoringWindowSettings) {
    const auto slot = decoder.decode<std::int64_t>("slot");
    std::string name = decoder.decodeIfPresent<std::string>("name").value_or("");
    auto displaySets = decoder.decodeIfPresent<std::vector<std::vector<std::string>>>("displaySets")
                           .value_or(std::vector<std::vector<std::string>>());
    PresetContent content = PresetContent::decode(decoder["content"], ignoringWindowSettings);
    std::vector<DockItem> openOnLoad;
    if (auto targets = decoder.ifPresent("openOnLoad")) {
        // Targets are only opened, never part of the arrangement: a list that cannot be read
        // costs the targets, not the preset. What must end the read still does.
        try {
            openOnLoad = decodeLossyList<DockItem>(*targets);
        } catch (const DecodingError &) {
            openOnLoad.clear();
        }
    }
    return {slot, std::move(name), std::move(displaySets), std::move(content),
            std::move(openOnLoad)};
}

} // namespace moorlane
