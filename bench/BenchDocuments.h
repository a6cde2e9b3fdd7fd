// What the benchmarks share: item lists of every kind and settings documents near the settings
// file's size limit (the timers for ratios are in BenchTiming.h).
#pragma once

#include "bench/BenchTiming.h"
#include "core/model/DockLayout.h"
#include "core/model/DockLink.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsExport.h"

#include <algorithm>
#include <string>

namespace moorlane::bench {

// One item of a mix of every kind: applications, stacks, groups, widgets, links, actions,
// files, spacers, separators and the trash; `i` varies names and kinds.
inline DockItem mixedItem(int i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
    case 0:
        return DockItem::app("/Applications/App " + n + ".app", "com.example.app" + n, "App " + n);
    case 1: {
        DockItem folder = DockItem::app("/Users/someone/Documents/Project " + n);
        folder.kind = DockItemKind::folder;
        folder.stackStyle = StackStyle::grid;
        folder.sortKey = StackSortKey::dateModified;
        folder.tint = StackTint::teal;
        folder.bookmark = Bytes(96, static_cast<std::uint8_t>(i));
        return folder;
    }
    case 2: {
        std::vector<DockItem> members;
        for (int m = 0; m < 2; ++m) {
            members.push_back(
                DockItem::app("/Applications/Member " + n + "-" + std::to_string(m) + ".app",
                              "com.example.member" + n + "." + std::to_string(m)));
        }
        DockItem group = DockItem::group("Gr\u00fcppe " + n, std::move(members));
        group.symbol = "star.fill";
        return group;
    }
    case 3: {
        DockItem weather = DockItem::widgetItem(DockWidget::weather);
        weather.weatherLocation = DockWeatherLocation{"Troms\u00f8", 69.65, 18.96};
        return weather;
    }
    case 4:
        return DockItem::link(*DockLink::url("example" + n + ".com/docs?page=" + n), "Docs " + n);
    case 5: {
        DockItem item{.id = Uuid::random(), .kind = DockItemKind::action};
        item.action = DockAction(
            DockActionKind::sequence, std::nullopt,
            std::vector<DockActionStep>{{DockAction(DockActionKind::copy), 0.5},
                                        {DockAction(DockActionKind::audioOutput, "Speakers"), 1},
                                        {DockAction(DockActionKind::paste)}});
        item.name = "Macro " + n;
        return item;
    }
    case 6: {
        DockItem file = DockItem::app("/Users/someone/Desktop/Report " + n + ".pdf");
        file.kind = DockItemKind::file;
        return file;
    }
    case 7:
        return DockItem::spacer(i % 20 == 7 ? SpacerSize::flexible : SpacerSize::small);
    case 8:
        return DockItem::widgetItem(DockWidget::cpu);
    default:
        return i % 20 == 9 ? DockItem::separator() : DockItem::trash();
    }
}

// `count` mixed items, starting at the mix's position `first`.
inline DockLayout mixedLayout(int count, int first = 0) {
    DockLayout layout;
    for (int i = first; i < first + count; ++i) {
        layout.items.push_back(mixedItem(i));
    }
    return layout;
}

// A tab set of `tabs` tabs of `itemsPerTab` mixed items each.
inline DockTabSet mixedSet(int tabs, int itemsPerTab) {
    DockTabSet set{Uuid::random(), Uuid::random(), {}};
    for (int t = 0; t < tabs; ++t) {
        set.tabs.push_back(DockTab{
            t == 0 ? set.primaryTabID : Uuid::random(), "Tab " + std::to_string(t), std::nullopt,
            RunningAppsChoice::inherit, 0, mixedLayout(itemsPerTab, t * itemsPerTab)});
    }
    return set;
}

// 64 edge docks on 16 displays, a full shared set (12 tabs, 300 items), own sets on the first
// `ownSets` docks and three presets that each hold the whole arrangement.
inline DockSettings documentWithOwnSets(int ownSets) {
    DockSettings settings;
    settings.sharedTabs = mixedSet(12, 25);
    constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::left, DockEdge::right, DockEdge::top};
    for (int d = 0; d < DockSettings::maxDocks; ++d) {
        DockConfig dock({.id = Uuid::random(),
                         .displayUUID = "DISPLAY-" + std::to_string(d / 4),
                         .edge = edges[d % 4]});
        if (d < ownSets) {
            dock.usesOwnItems = true;
            dock.ownTabs = OwnTabs::initialized(mixedSet(4, 25));
        }
        settings.docks.push_back(std::move(dock));
        settings.knownDisplays["DISPLAY-" + std::to_string(d / 4)] = "Display " + std::to_string(d);
    }
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        settings.presets.push_back(DockPreset{slot,
                                              "Preset " + std::to_string(slot),
                                              {{"DISPLAY-" + std::to_string(slot)}},
                                              PresetContent::capturing(settings),
                                              {}});
    }
    return settings;
}

// The largest n up to `most` for which `fits(n)` holds (it holds for 0), by bisection.
template <class Fits> int largestFitting(int most, Fits &&fits) {
    int low = 0; // fits
    int high = most + 1;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

// The most own sets (0 to 64) for which `fits` holds: the documents of that shape grow with
// their own sets.
template <class Fits> int mostOwnSets(Fits &&fits) {
    return largestFitting(DockSettings::maxDocks, fits);
}

inline bool encodesWithinLimit(const DockSettings &settings) {
    try {
        (void)SettingsStore::encodedSize(settings);
        return true;
    } catch (const SettingsStore::StoreError &) {
        return false;
    }
}

// The document of that shape with the most own sets that still encodes within the limit.
inline const DockSettings &nearLimitDocument() {
    static const DockSettings document = documentWithOwnSets(
        mostOwnSets([](int ownSets) { return encodesWithinLimit(documentWithOwnSets(ownSets)); }));
    return document;
}

// The default document that knows `count` displays, each a UUID and a name.
inline DockSettings documentWithKnownDisplays(int count) {
    DockSettings settings;
    for (int i = 0; i < count; ++i) {
        std::string serial = std::to_string(i);
        serial.insert(0, 12 - std::min<std::size_t>(serial.size(), 12), '0');
        settings.knownDisplays["4C4C4544-0042-4D10-8035-" + serial] =
            "Studio Display " + std::to_string(i) + " (left of the desk, second floor)";
    }
    return settings;
}

// The other shape of a large document: thousands of known displays, as many as fit.
inline const DockSettings &nearLimitDisplaysDocument() {
    static const DockSettings document = documentWithKnownDisplays(largestFitting(
        100000, [](int count) { return encodesWithinLimit(documentWithKnownDisplays(count)); }));
    return document;
}

// The export of the document of that shape with the most own sets whose export document still
// fits the limit (it is one level deeper, so written a little larger than the settings file).
inline const SettingsExport &nearLimitExport() {
    static const SettingsExport exported = [] {
        const auto made = [](int ownSets) {
            return SettingsExport::make(documentWithOwnSets(ownSets), {}, "/home/someone",
                                        std::nullopt, {}, "1.0", "bench");
        };
        return made(mostOwnSets([&](int ownSets) {
            try {
                (void)made(ownSets).encoded();
                return true;
            } catch (const SettingsExport::ImportError &) {
                return false;
            }
        }));
    }();
    return exported;
}

} // namespace moorlane::bench
