// Laying an export onto this machine's settings.
#include "core/transfer/SettingsImport.h"

#include "foundation/Url.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <unordered_map>

namespace moorlane {

namespace {

using Resolutions = std::map<std::string, DisplayResolution>;

// Fallback edges for a dock whose own edge is taken on its new display. place tries them in this
// order, so the order decides where a displaced dock ends up.
constexpr std::array<DockEdge, 4> edgeOrder = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                               DockEdge::right};

// The positions of the presets in ascending slot order, equal slots in list order.
std::vector<std::size_t> presetOrder(const std::vector<DockPreset> &presets) {
    // Positions are sorted and not the presets themselves, so apply can visit presets by slot
    // while their stored order stays as it is. Slots 3, 1, 1 give the positions 1, 2, 0.
    std::vector<std::size_t> order(presets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(
        order, [&](std::size_t a, std::size_t b) { return presets[a].slot < presets[b].slot; });
    return order;
}

// The kind is part of the key, so a file and a folder recorded under the same path stay two
// separate known items.
std::string itemKey(DockItemKind kind, const std::string &path) {
    return std::string(rawValue(kind)) + "|" + path;
}

// Keeps the order of first appearance. An application used by several tiles is thus reported once,
// provided its reported kind and name are equal.
template <class T> void appendOnce(std::vector<T> &list, T value) {
    if (std::ranges::find(list, value) == list.end()) {
        list.push_back(std::move(value));
    }
}

// One run of the import: its inputs, its working tables and the report it fills.
class ImportRun {
  public:
    // The context and the report are held by reference and must outlive the run. The resolutions
    // are taken by value because the body below adjusts them.
    ImportRun(const SettingsExport &exported, const DockSettings &current, Resolutions resolutions,
              MissingAppPolicy missingApps, UnlistedTargetPolicy unlistedTargets,
              const ImportContext &context, ImportReport &report)
        : resolutions_(std::move(resolutions)), missingApps_(missingApps),
          unlistedTargets_(unlistedTargets), context_(context), report_(report),
          sourceHome_(exported.homeDirectory),
          localHome_(SettingsExport::cleanHome(context.homeDirectory)) {
        // Must be filled before the resolutions are checked, since that check asks which displays
        // are connected.
        for (const ExportedDisplay &display : context.displays) {
            connected_.insert(display.uuid);
        }
        // A target that is not connected here cannot take the docks: they wait on their own.
        for (auto &[uuid, resolution] : resolutions_) {
            // Only targets are tested here. If A was to go to B and B is not among the context's
            // displays, A becomes keep, and its docks stay under A's UUID.
            if (resolution.kind == DisplayResolution::Kind::display &&
                !connected_.contains(resolution.displayUUID)) {
                resolution = DisplayResolution::keep();
            }
        }
        // Known items: the first item of each kind and path that the current settings hold.
        (void)current.compactMapAllItems([&](DockItem item) {
            if (item.path) {
                // The item is copied whole, because convertFileItem later takes the bookmark from
                // this copy. try_emplace leaves an earlier entry with the same key alone.
                known_.try_emplace(itemKey(item.kind, *item.path), item);
            }
            // The walk serves only to visit the items: each one is handed back unchanged and the
            // walk's result is discarded. The move has to come after the copy into the table.
            return std::optional<DockItem>(std::move(item));
        });
    }

    bool isConnected(const std::string &uuid) const { return connected_.contains(uuid); }

    // Null means that no proposal covers the UUID, which callers treat like keep. The pointer
    // stays valid for the whole run, as the table does not change after construction.
    const DisplayResolution *resolution(const std::string &uuid) const {
        const auto found = resolutions_.find(uuid);
        return found == resolutions_.end() ? nullptr : &found->second;
    }

    // Turns one item of the document into one for this machine, or into nothing when it is to be
    // left out. Whatever is left out on the way is entered in the report by the branch that
    // decides it.
    std::optional<DockItem> convert(DockItem item) {
        // No bookmark from the document gets through. Only a sandboxed file or folder gets one
        // again, from the current settings.
        item.bookmark.reset();
        // The path is moved to the local home first, because the known items and the context's
        // folder checks below are asked about paths on this machine.
        if (item.path) {
            rehome(*item.path);
        }
        switch (item.kind) {
        case DockItemKind::group: {
            // Members that are left out are dropped; the group itself always stays.
            item.members = convert(std::move(item.members).value_or(std::vector<DockItem>{}));
            // Each member went through the same conversion, nested groups included. A group that
            // came without a member list leaves with an empty one.
            return item;
        }
        case DockItemKind::trash:
            if (context_.sandboxed) {
                report_.inaccessibleItems.push_back(reported(item));
                return std::nullopt;
            }
            return item;
        case DockItemKind::app:
            return convertApplication(std::move(item));
        case DockItemKind::folder:
        case DockItemKind::file:
            return convertFileItem(std::move(item));
        // Other kinds have no target to check and pass through, with their path already moved to
        // the local home if they have one.
        default:
            return item;
        }
    }

    // Keeps the order of the items that remain. The input is consumed, so a caller has to store
    // the returned list in its place.
    std::vector<DockItem> convert(std::vector<DockItem> items) {
        std::vector<DockItem> kept;
        kept.reserve(items.size());
        for (DockItem &item : items) {
            if (auto converted = convert(std::move(item))) {
                kept.push_back(std::move(*converted));
            }
        }
        return kept;
    }

    // Only the items inside the tabs change. A tab whose items are all left out remains, as an
    // empty tab.
    void convert(DockTabSet &set) {
        for (DockTab &tab : set.tabs) {
            tab.layout.items = convert(std::move(tab.layout.items));
        }
    }

    // Used for the live arrangement and again for each preset's content. The list of placed docks
    // starts empty each time, so docks of different presets never compete for an edge.
    void convert(PresetContent &content) {
        convert(content.sharedTabs);
        std::vector<DockConfig> placed;
        for (DockConfig &dock : content.docks) {
            // Before the dock's own fate: the items of a dock left out still count.
            if (DockTabSet *own = dock.ownTabs.set()) {
                convert(*own);
            }
            // The dock is compared only with those placed before it, so the earlier dock in the
            // list wins a contested edge.
            if (auto kept = place(std::move(dock), placed)) {
                placed.push_back(std::move(*kept));
            }
        }
        content.docks = std::move(placed);

        // A display resolved as keep, or one without a resolution, leaves both the UUID and the
        // mode untouched.
        if (content.windowPlacementDisplayUUID) {
            if (const auto *found = resolution(*content.windowPlacementDisplayUUID)) {
                if (found->kind == DisplayResolution::Kind::display) {
                    content.windowPlacementDisplayUUID = found->displayUUID;
                } else if (found->kind == DisplayResolution::Kind::drop) {
                    content.windowPlacementDisplayUUID.reset();
                    // The specific display mode needs a display to name, so it falls back to the
                    // system mode once that display is dropped. Other modes stay as they are.
                    if (content.windowPlacement == WindowPlacementMode::specificDisplay) {
                        content.windowPlacement = WindowPlacementMode::system;
                    }
                }
            }
        }
    }

    // The preset's display sets as this machine's displays; a set with a dropped display, an
    // empty one and one some preset of this run already took are left out.
    std::vector<std::vector<std::string>>
    mapDisplaySets(const std::vector<std::vector<std::string>> &sets) {
        std::vector<std::vector<std::string>> mapped;
        for (const std::vector<std::string> &set : sets) {
            std::vector<std::string> uuids;
            bool dropped = false;
            for (const std::string &uuid : set) {
                const DisplayResolution *found = resolution(uuid);
                if (found != nullptr && found->kind == DisplayResolution::Kind::drop) {
                    // One dropped display discards the whole set: with B dropped, the set of A and
                    // B does not shrink to A alone, which would stand for a different combination
                    // of displays.
                    dropped = true;
                    break;
                }
                uuids.push_back(found != nullptr && found->kind == DisplayResolution::Kind::display
                                    ? found->displayUUID
                                    : uuid);
            }
            if (dropped) {
                continue;
            }
            // The canonical form is what gets compared and stored, so it has to be made after the
            // UUIDs are mapped and before the lookup of sets already seen.
            std::vector<std::string> canonical = DisplaySet::canonical(std::move(uuids));
            // If A and B both map to C, the sets holding only A and only B become the same set,
            // and the second one is left out. The insert copies the set, so it can still be moved
            // into the result afterwards.
            if (canonical.empty() || !seenSets_.insert(canonical).second) {
                continue;
            }
            mapped.push_back(std::move(canonical));
        }
        return mapped;
    }

  private:
    // Does nothing when either home is unknown or both are the same, and leaves paths outside the
    // source home alone. The counter goes up only for a path that was really rewritten, members of
    // groups included.
    void rehome(std::string &path) {
        if (sourceHome_.empty() || localHome_.empty() || sourceHome_ == localHome_) {
            return;
        }
        if (path == sourceHome_) {
            path = localHome_;
        } else if (isInsideFolder(path, sourceHome_)) {
            // The rest of the path keeps its leading separator. From /home/old to /home/new,
            // /home/old/Docs/a.txt has the rest /Docs/a.txt and becomes /home/new/Docs/a.txt.
            path = localHome_ + path.substr(sourceHome_.size());
        } else {
            return;
        }
        ++report_.rewrotePaths;
    }

    // Kind and path must both match, so an item without a path is never known. The returned
    // pointer leads into the run's own table.
    const DockItem *knownItem(DockItemKind kind, const std::optional<std::string> &path) const {
        if (!path) {
            return nullptr;
        }
        const auto found = known_.find(itemKey(kind, *path));
        return found == known_.end() ? nullptr : &found->second;
    }

    // The label for the report: the item's own name, else the file name without its extension, so
    // /Applications/Editor.app gives Editor. With neither, the name is empty.
    static ReportedItem reported(const DockItem &item) {
        if (item.name) {
            return {item.kind, *item.name};
        }
        if (item.path) {
            return {item.kind, lastPathComponent(deletingPathExtension(*item.path))};
        }
        return {item.kind, ""};
    }

    // The item is reported under both policies; the policy decides only whether it stays. The
    // report's outsideItemsKept flag tells a reader which of the two happened.
    std::optional<DockItem> noteOutside(DockItem item) {
        appendOnce(report_.outsideItems, reported(item));
        if (unlistedTargets_ == UnlistedTargetPolicy::keepAll) {
            return item;
        }
        return std::nullopt;
    }

    // Finds the application on this machine first, then checks where it lies. Both checks can
    // report the same tile: a missing application that is kept may also count as outside.
    std::optional<DockItem> convertApplication(DockItem item) {
        if (auto found = context_.resolveApp(item.path, item.bundleID)) {
            item.path = std::move(found->path);
            // The bundle identifier from the document survives when the lookup brings none,
            // whereas path and name are replaced in any case.
            if (found->bundleID) {
                item.bundleID = std::move(found->bundleID);
            }
            item.name = std::move(found->name);
        } else {
            // Reported before the policy is consulted, so the list names missing applications that
            // were kept as well as those left out.
            appendOnce(report_.missingApps, reported(item));
            if (missingApps_ == MissingAppPolicy::drop) {
                return std::nullopt;
            }
            // Without a path there is no location to check, and the test below reads the path
            // unconditionally.
            if (!item.path) {
                return item;
            }
        }
        // An application in the usual folders needs no further permission. One elsewhere passes
        // without a report only if the current settings already hold it at the same path.
        if (context_.isInApplicationFolders(*item.path) ||
            knownItem(DockItemKind::app, item.path) != nullptr) {
            return item;
        }
        return noteOutside(std::move(item));
    }

    // In a sandbox this first settles on a path that can be reached, then applies the same rule
    // for unlisted files as outside one.
    std::optional<DockItem> convertFileItem(DockItem item) {
        if (context_.sandboxed) {
            // Only what this machine has handed over can be reached: a place the current
            // settings hold (with its bookmark), else a Downloads folder.
            std::vector<std::string> candidates;
            if (item.path) {
                candidates.push_back(*item.path);
                // The same place is also tried inside the container. With the local home /home/new
                // and the container /data/box, /home/new/Docs gives the second candidate
                // /data/box/Docs.
                if (context_.containerDirectory && !localHome_.empty() &&
                    isInsideFolder(*item.path, localHome_)) {
                    candidates.push_back(*context_.containerDirectory +
                                         item.path->substr(localHome_.size()));
                }
            }
            // All candidates are tested against the known items before any is tested for
            // Downloads. A known place in the container therefore wins over a home path that
            // merely lies in Downloads.
            const auto reachable = std::ranges::find_if(candidates, [&](const std::string &c) {
                return knownItem(item.kind, c) != nullptr;
            });
            const auto chosen = reachable != candidates.end()
                                    ? reachable
                                    : std::ranges::find_if(candidates, [&](const std::string &c) {
                                          return context_.isInDownloads(c);
                                      });
            // An item without a path has no candidates and ends here too.
            if (chosen == candidates.end()) {
                report_.inaccessibleItems.push_back(reported(item));
                return std::nullopt;
            }
            item.path = *chosen;
            // Looked up again because the chosen path may have qualified through Downloads alone.
            // There is then no holder, and the item goes on without a bookmark.
            const DockItem *holder = knownItem(item.kind, item.path);
            item.bookmark = holder != nullptr ? holder->bookmark : std::nullopt;
        }
        // Folders are never treated as outside items. A file has to be known, so one accepted
        // through Downloads alone still falls under the policy for unlisted targets.
        if (item.kind == DockItemKind::folder ||
            knownItem(DockItemKind::file, item.path) != nullptr) {
            return item;
        }
        return noteOutside(std::move(item));
    }

    // Whether an edge dock of this content already stands there.
    static bool taken(const std::vector<DockConfig> &placed, const std::string &display,
                      DockEdge edge) {
        // Zone docks hold no edge and never block one. Disabled docks are not exempt: they occupy
        // their edge like the others.
        return std::ranges::any_of(placed, [&](const DockConfig &dock) {
            return !dock.zone && dock.displayUUID == display && dock.edge == edge;
        });
    }

    // Decides a dock's display and edge against the docks already placed in the same content. Each
    // dock left out adds to droppedDocks, and a dock that is kept adds at most once to
    // waitingDocks.
    std::optional<DockConfig> place(DockConfig dock, const std::vector<DockConfig> &placed) {
        bool waits = false;
        const DisplayResolution *found = resolution(dock.displayUUID);
        if (found != nullptr && found->kind == DisplayResolution::Kind::drop) {
            ++report_.droppedDocks;
            return std::nullopt;
        }
        if (found != nullptr && found->kind == DisplayResolution::Kind::display) {
            const std::string &target = found->displayUUID;
            // A zone dock competes for no edge, so it changes display and nothing else.
            if (dock.zone) {
                dock.displayUUID = target;
            } else {
                // The dock's own edge comes first, then the fixed order. For a left dock that is
                // left, bottom, top, left, right; the repeated edge does no harm, as it was
                // already found taken.
                std::vector<DockEdge> edges = {dock.edge};
                edges.insert(edges.end(), edgeOrder.begin(), edgeOrder.end());
                const auto free = std::ranges::find_if(
                    edges, [&](DockEdge edge) { return !taken(placed, target, edge); });
                if (free != edges.end()) {
                    // Only a change of edge counts as moved, not the change of display. A left
                    // dock that finds left taken and bottom free goes to the bottom and counts
                    // once.
                    if (*free != dock.edge) {
                        ++report_.movedDocks;
                    }
                    dock.displayUUID = target;
                    dock.edge = *free;
                } else {
                    // All four edges of the target are taken, so the dock keeps the display and
                    // edge it had in the document. The check below still applies to that place.
                    waits = true;
                }
            }
        } else if (!isConnected(dock.displayUUID)) {
            // Reached with keep or with no resolution. The dock stays under its UUID, and it waits
            // only because that display is not connected here; a connected one needs no waiting.
            waits = true;
        }
        // A dock whose place is taken is left out, and then counts as left out only, not also
        // as waiting for a display it will never reach.
        if (!dock.zone && taken(placed, dock.displayUUID, dock.edge)) {
            ++report_.droppedDocks;
            return std::nullopt;
        }
        if (waits) {
            ++report_.waitingDocks;
        }
        return dock;
    }

    // After construction, every target display in this table is connected.
    Resolutions resolutions_;
    MissingAppPolicy missingApps_;
    UnlistedTargetPolicy unlistedTargets_;
    const ImportContext &context_;
    ImportReport &report_;
    // Empty when the home is not known; rehome then rewrites nothing.
    std::string sourceHome_;
    std::string localHome_;
    std::set<std::string> connected_;
    std::unordered_map<std::string, DockItem> known_;
    // Shared by all presets of the run, so the first preset converted keeps a display set that
    // several claim.
    std::set<std::vector<std::string>> seenSets_;
};

// The effective resolution of every proposed display: the caller's where it names one.
Resolutions effectiveResolutions(const std::vector<DisplayProposal> &proposals,
                                 const Resolutions &chosen) {
    Resolutions effective;
    for (const DisplayProposal &proposal : proposals) {
        const auto found = chosen.find(proposal.source.uuid);
        effective[proposal.source.uuid] =
            found != chosen.end() ? found->second : proposal.resolution;
    }
    return effective;
}

// The settings as the JSON object of their own coding; nothing when they do not encode.
std::optional<nlohmann::json> encodedObject(const DockSettings &settings) {
    try {
        nlohmann::json object = encodeValue(settings);
        if (object.is_object()) {
            return object;
        }
    } catch (const std::exception &) {
    }
    // A failed encoding and a value that is not an object both end here. keeping then returns its
    // target as it was, since it needs an object to exchange keys in.
    return std::nullopt;
}

// The global options a user switches: not the per-machine ones, the presets or the icons.
bool isSwitch(std::string_view key) {
    return key != "presets" && key != "appIconAssets" &&
           std::ranges::find(SettingsExport::excludedKeys, key) ==
               SettingsExport::excludedKeys.end();
}

// The switch options of a document, written by the document's own coding with every other
// member left out: a document near the limit is compared without building all of it as JSON.
std::optional<nlohmann::json> switchesOf(const DockSettings &settings) {
    try {
        // Built once, on first use. It is the complement of the switches: the keys of the
        // arrangement plus the global keys that isSwitch refuses.
        static const std::vector<std::string_view> others = [] {
            std::vector<std::string_view> keys(PresetContent::keys.begin(),
                                               PresetContent::keys.end());
            std::ranges::copy_if(DockSettings::globalKeys, std::back_inserter(keys),
                                 [](std::string_view key) { return !isSwitch(key); });
            return keys;
        }();
        // The document goes through text and back, so both sides of a comparison have the form the
        // coding gives them. A failure in either direction gives nothing.
        return parseDocument(encodeDocument(internal::SettingsWithout{settings, others}).text());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

SettingsImport::Result
SettingsImport::apply(const SettingsExport &exported, const DockSettings &current,
                      const std::map<std::string, DisplayResolution> &resolutions,
                      MissingAppPolicy missingApps, UnlistedTargetPolicy unlistedTargets,
                      const std::set<std::string> &preserving, const ImportContext &context) {
    // The result starts as a copy of the exported settings. The two references below lead into it,
    // so the later steps and the run fill the returned value directly.
    Result result{exported.settings, ImportReport()};
    ImportReport &report = result.report;
    DockSettings &working = result.settings;
    report.missingAppsDropped = missingApps == MissingAppPolicy::drop;
    report.outsideItemsKept = unlistedTargets == UnlistedTargetPolicy::keepAll;
    report.droppedItems = exported.droppedItems;
    report.sourceSchema = exported.sourceSchema;
    report.issues = exported.readIssues;

    // Kept beyond the resolutions, since the names of the source displays are needed again further
    // down.
    const std::vector<DisplayProposal> proposals = proposeDisplays(exported, context);
    ImportRun run(exported, current, effectiveResolutions(proposals, resolutions), missingApps,
                  unlistedTargets, context, report);

    // The live docks and shared tabs go through the same conversion as a preset's content, then
    // back into the settings.
    PresetContent arrangement = PresetContent::capturing(working);
    run.convert(arrangement);
    arrangement.apply(working);

    std::int64_t displaySetsBefore = 0;
    // The lowest slot goes first and so keeps a display set that several presets claim. Presets
    // are changed in place, which leaves their stored order alone.
    for (std::size_t index : presetOrder(working.presets)) {
        DockPreset &preset = working.presets[index];
        run.convert(preset.content);
        preset.openOnLoad = run.convert(std::move(preset.openOnLoad));
        // Has to be counted before the mapping, which already leaves sets out.
        displaySetsBefore += static_cast<std::int64_t>(preset.displaySets.size());
        preset.displaySets = run.mapDisplaySets(preset.displaySets);
    }

    // This machine's own values never come from elsewhere.
    working.version = current.version;
    working.schema = current.schema;
    working.schemaVersion = current.schemaVersion;
    working.documentID = current.documentID;
    working.hideSystemDock = current.hideSystemDock;
    working.pinSystemDock = current.pinSystemDock;
    working.pinSystemDockDisplayUUID = current.pinSystemDockDisplayUUID;
    working.systemDockEdgeChoice = current.systemDockEdgeChoice;
    working.assistantAccess = current.assistantAccess;
    working.didOnboard = current.didOnboard;
    working.offerLoginAtFirstSetup = current.offerLoginAtFirstSetup;
    working.displayArrangements = current.displayArrangements;
    working.displayIdentities = current.displayIdentities;
    // Set and not copied: after an import this machine counts as having had its initial one,
    // whatever the current value says.
    working.didInitialImport = true;

    // Remembered names grow; none is replaced.
    working.knownDisplays = current.knownDisplays;
    // The order gives precedence: names already remembered, then the displays of this machine,
    // then those of the document. A later source only fills in a missing UUID.
    for (const ExportedDisplay &display : context.displays) {
        working.knownDisplays.try_emplace(display.uuid, display.name);
    }
    for (const DisplayProposal &proposal : proposals) {
        // An empty name would occupy the entry and keep out a real one offered later.
        if (!proposal.source.name.empty()) {
            working.knownDisplays.try_emplace(proposal.source.uuid, proposal.source.name);
        }
    }

    // Comes before the normalising steps, so that values taken from the current settings are
    // normalised together with the imported ones.
    working = keeping(preserving, current, std::move(working));
    working.normalizeOptions();
    working.normalizeStoredValues();
    working.normalizePresets();
    // Comes last because conversion, preserved keys and normalising all affect which icons the
    // tiles still use.
    working.reclaimAppIconAssets();

    // From here on the counts are taken from the finished settings, after everything that could
    // remove a preset, a dock or a set.
    report.presets = static_cast<std::int64_t>(working.presets.size());
    std::int64_t displaySetsAfter = 0;
    report.docks = static_cast<std::int64_t>(working.docks.size());
    for (const DockPreset &preset : working.presets) {
        displaySetsAfter += static_cast<std::int64_t>(preset.displaySets.size());
        report.docks += static_cast<std::int64_t>(preset.content.docks.size());
    }
    // Covers sets lost in the mapping and in normalising alike: with 5 before, one left out by
    // each step leaves 3, and 2 are reported.
    report.droppedDisplaySets = displaySetsBefore - displaySetsAfter;
    // The content counts cover every tab layout, presets' included, once each.
    report.content = contentCounts(working);
    for (const ContentCount &count :
         {report.content.active, report.content.dormant, report.content.presets}) {
        report.items += count.mainItems + count.members;
    }
    // Counts only the docks of the live arrangement, while report.docks also includes those of the
    // presets.
    report.visibleDocks = std::ranges::count_if(working.docks, [&](const DockConfig &dock) {
        return dock.enabled && run.isConnected(dock.displayUUID);
    });
    report.changedSwitches = changedSwitches(current, working);
    return result;
}

DockSettings SettingsImport::keeping(const std::set<std::string> &keys, const DockSettings &source,
                                     DockSettings target) {
    if (keys.empty()) {
        return target;
    }
    const std::optional<nlohmann::json> from = encodedObject(source);
    std::optional<nlohmann::json> into = encodedObject(target);
    if (!from || !into) {
        return target;
    }
    // The exchange happens in the JSON copy. The target itself stays intact, so it can still be
    // returned if the mixed object does not decode.
    for (const std::string &key : keys) {
        if (const auto found = from->find(key); found != from->end()) {
            (*into)[key] = *found;
        } else {
            into->erase(key);
        }
    }
    try {
        return decodeValue<DockSettings>(*into);
    } catch (const std::exception &) {
        return target;
    }
}

std::vector<std::string> SettingsImport::changedSwitches(const DockSettings &from,
                                                         const DockSettings &to) {
    const std::optional<nlohmann::json> before = switchesOf(from);
    const std::optional<nlohmann::json> after = switchesOf(to);
    // Either side failing gives an empty list, which a caller cannot tell apart from no changes.
    if (!before || !after || !before->is_object() || !after->is_object()) {
        return {};
    }
    // A missing key reads as null, so an option left out on one side and written as null on the
    // other does not count as changed.
    const auto valueOf = [](const nlohmann::json &object, std::string_view key) {
        const auto found = object.find(key);
        return found == object.end() ? nlohmann::json() : *found;
    };
    std::vector<std::string> changed;
    // Walking the fixed key list, and not the objects, gives the result a stable order.
    for (std::string_view key : DockSettings::globalKeys) {
        if (isSwitch(key) && valueOf(*before, key) != valueOf(*after, key)) {
            changed.emplace_back(key);
        }
    }
    return changed;
}

} // namespace moorlane
