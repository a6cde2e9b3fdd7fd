// Matching the displays an export refers to with the displays of this machine.
#include "foundation/Unicode.h"
#include "core/transfer/SettingsImport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace moorlane {

namespace {

// "Studio " and "studio" come out alike. A name of blanks alone becomes empty, and both name rules
// skip sources with an empty name.
std::string normalizedName(const ExportedDisplay &display) {
    return unicode::lowercased(unicode::trimSpacesAndTabs(display.name));
}

// An unknown width or height matches nothing, not even another unknown one. Sizes are compared in
// whole units: 1919.6 and 1920.2 agree at 1920, while 1920.4 and 1920.6 differ as 1920 and 1921.
bool sameSize(const ExportedDisplay &a, const ExportedDisplay &b) {
    return a.width && a.height && b.width && b.height &&
           std::round(*a.width) == std::round(*b.width) &&
           std::round(*a.height) == std::round(*b.height);
}

// Left to right by origin (none counting as 0), then by UUID.
bool sortsBefore(const ExportedDisplay &a, const ExportedDisplay &b) {
    const double ax = a.x.value_or(0);
    const double bx = b.x.value_or(0);
    if (ax != bx) {
        return ax < bx;
    }
    return a.uuid < b.uuid;
}

// The state of one matching: the decisions taken so far and the targets still free.
class Matching {
  public:
    Matching(std::vector<ExportedDisplay> sources, std::vector<ExportedDisplay> targets)
        : sources_(std::move(sources)), remaining_(std::move(targets)) {}

    const std::vector<ExportedDisplay> &sources() const { return sources_; }
    const std::vector<ExportedDisplay> &remaining() const { return remaining_; }
    bool tookAny() const { return !decisions_.empty(); }

    bool isOpen(const ExportedDisplay &source) const { return !decisions_.contains(source.uuid); }

    std::vector<const ExportedDisplay *> openSources() const {
        std::vector<const ExportedDisplay *> open;
        for (const ExportedDisplay &source : sources_) {
            if (isOpen(source)) {
                open.push_back(&source);
            }
        }
        return open;
    }

    // The target is copied first: taking it removes it from the remaining targets.
    void take(const ExportedDisplay &source, ExportedDisplay target, DisplayMatchReason reason) {
        // Erasing by UUID means that a target goes to one source at most, since the later rules
        // look only at the remaining ones.
        decisions_[source.uuid] = {DisplayResolution::display(target.uuid), reason};
        std::erase_if(remaining_,
                      [&](const ExportedDisplay &display) { return display.uuid == target.uuid; });
    }

    const std::pair<DisplayResolution, DisplayMatchReason> *
    decision(const std::string &uuid) const {
        const auto found = decisions_.find(uuid);
        return found == decisions_.end() ? nullptr : &found->second;
    }

  private:
    // Not changed after construction, so the pointers from openSources() stay valid while take()
    // runs.
    std::vector<ExportedDisplay> sources_;
    // Shrinks with each take(), which invalidates pointers and iterators into it. The rules
    // therefore pick a target, take it, and search again for the next source.
    std::vector<ExportedDisplay> remaining_;
    std::map<std::string, std::pair<DisplayResolution, DisplayMatchReason>> decisions_;
};

void matchSameUUID(Matching &matching) {
    for (const ExportedDisplay *source : matching.openSources()) {
        const auto &targets = matching.remaining();
        const auto target = std::ranges::find_if(
            targets, [&](const ExportedDisplay &t) { return t.uuid == source->uuid; });
        if (target != targets.end()) {
            matching.take(*source, *target, DisplayMatchReason::sameUUID);
        }
    }
}

// Pairs the built-in displays only when exactly one is open on each side. With two on either side
// there is no telling which belongs to which, and the later rules decide.
void matchBuiltIn(Matching &matching) {
    std::vector<const ExportedDisplay *> sources;
    for (const ExportedDisplay *source : matching.openSources()) {
        if (source->builtIn) {
            sources.push_back(source);
        }
    }
    std::vector<const ExportedDisplay *> targets;
    for (const ExportedDisplay &target : matching.remaining()) {
        if (target.builtIn) {
            targets.push_back(&target);
        }
    }
    if (sources.size() == 1 && targets.size() == 1) {
        matching.take(*sources.front(), *targets.front(), DisplayMatchReason::builtIn);
    }
}

// Pairs displays of the same name and size by their position. Sources go from left to right and
// each takes the leftmost fitting target still free. With two equal sources at x 0 and 1920 and
// two equal targets at -1920 and 0, the source at 0 gets the target at -1920 and the source at
// 1920 gets the one at 0.
void matchNameAndSize(Matching &matching) {
    std::vector<const ExportedDisplay *> sources = matching.openSources();
    std::ranges::stable_sort(sources, [](const ExportedDisplay *a, const ExportedDisplay *b) {
        return sortsBefore(*a, *b);
    });
    for (const ExportedDisplay *source : sources) {
        const std::string name = normalizedName(*source);
        if (name.empty()) {
            continue;
        }
        // Points into the remaining targets, so it holds only until the take() after the loop.
        const ExportedDisplay *best = nullptr;
        for (const ExportedDisplay &target : matching.remaining()) {
            if (sameSize(*source, target) && unicode::textEquals(normalizedName(target), name) &&
                (best == nullptr || sortsBefore(target, *best))) {
                best = &target;
            }
        }
        if (best != nullptr) {
            matching.take(*source, *best, DisplayMatchReason::nameAndSize);
        }
    }
}

// Drops the size condition but demands a name that is unique on both sides. Two open sources
// called "Desk" and one free target "Desk" give no match. If an earlier rule has settled one of
// the two, the other gets the target.
void matchName(Matching &matching) {
    for (const ExportedDisplay *source : matching.openSources()) {
        const std::string name = normalizedName(*source);
        if (name.empty() || !matching.isOpen(*source)) {
            continue;
        }
        const auto named = [&](const ExportedDisplay &display) {
            return unicode::textEquals(normalizedName(display), name);
        };
        const ExportedDisplay *target = nullptr;
        std::size_t targets = 0;
        for (const ExportedDisplay &candidate : matching.remaining()) {
            if (named(candidate)) {
                target = &candidate;
                ++targets;
            }
        }
        // The count includes the source itself, so 1 means that no other open source shares its
        // name.
        const auto sources = std::ranges::count_if(matching.sources(), [&](const auto &other) {
            return matching.isOpen(other) && named(other);
        });
        if (targets == 1 && sources == 1) {
            matching.take(*source, *target, DisplayMatchReason::name);
        }
    }
}

// The last resort, for when no other rule matched anything: a single source goes to this machine's
// main display, or to its first one if none is marked main. The other sources stay undecided.
// Since nothing has been taken, the full target list equals the remaining one.
void matchMainFallback(Matching &matching, const std::vector<ExportedDisplay> &targets,
                       const DockSettings &settings) {
    const auto &sources = matching.sources();
    if (matching.tookAny() || targets.empty() || sources.empty()) {
        return;
    }
    const auto main = std::ranges::find_if(targets, &ExportedDisplay::main);
    const ExportedDisplay &target = main != targets.end() ? *main : targets.front();

    // Sources that hold a dock of the current settings come first. Docks in presets don't count
    // here, so a display used only by presets is chosen only if no source carries a current dock.
    std::vector<const ExportedDisplay *> carrying;
    for (const ExportedDisplay &source : sources) {
        if (std::ranges::any_of(settings.docks, [&](const DockConfig &dock) {
                return dock.displayUUID == source.uuid;
            })) {
            carrying.push_back(&source);
        }
    }
    // Needs a list with at least one entry, because front() on an empty one is undefined. An empty
    // `carrying` is replaced by `all`, which has entries after the early return above.
    const auto firstMainOrFirst = [](const std::vector<const ExportedDisplay *> &among) {
        const auto found =
            std::ranges::find_if(among, [](const ExportedDisplay *d) { return d->main; });
        return found != among.end() ? *found : among.front();
    };
    std::vector<const ExportedDisplay *> all;
    for (const ExportedDisplay &source : sources) {
        all.push_back(&source);
    }
    const ExportedDisplay *source = firstMainOrFirst(carrying.empty() ? all : carrying);
    matching.take(*source, target, DisplayMatchReason::mainFallback);
}

} // namespace

// Gives one proposal for each display the settings refer to: first those with a row, in document
// order, then those without one, in UUID order. Rows nothing refers to are left out.
std::vector<DisplayProposal> SettingsImport::proposeDisplays(const SettingsExport &exported,
                                                             const ImportContext &context) {
    const DockSettings &settings = exported.settings;
    const std::set<std::string> referenced = settings.referencedDisplayUUIDs();

    std::vector<ExportedDisplay> sources;
    std::set<std::string> withRow;
    for (const ExportedDisplay &row : exported.displays) {
        // A repeated row would be a second source for the same decisions.
        if (referenced.contains(row.uuid) && withRow.insert(row.uuid).second) {
            sources.push_back(row);
        }
    }
    for (const std::string &uuid : referenced) {
        if (!withRow.contains(uuid)) {
            // With an empty name, a placeholder is passed over by both name rules. It can still
            // match by UUID.
            sources.push_back({uuid, ""});
        }
    }

    // Counts current and preset docks together: two current docks and one in each of two presets
    // on the same display make 4.
    std::map<std::string, std::int64_t> dockCounts;
    for (const DockConfig &dock : settings.docks) {
        ++dockCounts[dock.displayUUID];
    }
    for (const DockPreset &preset : settings.presets) {
        for (const DockConfig &dock : preset.content.docks) {
            ++dockCounts[dock.displayUUID];
        }
    }

    // The order is the priority, as each rule sees only what the earlier ones left open. If names
    // were matched before UUIDs, a display could lose its own exact counterpart to a namesake.
    Matching matching(sources, context.displays);
    matchSameUUID(matching);
    matchBuiltIn(matching);
    matchNameAndSize(matching);
    matchName(matching);
    matchMainFallback(matching, context.displays, settings);

    std::vector<DisplayProposal> proposals;
    proposals.reserve(sources.size());
    for (const ExportedDisplay &source : sources) {
        // A source without a decision keeps its own UUID and has no reason.
        DisplayProposal proposal{source, DisplayResolution::keep()};
        if (const auto *decision = matching.decision(source.uuid)) {
            proposal.resolution = decision->first;
            proposal.reason = decision->second;
        }
        const auto count = dockCounts.find(source.uuid);
        proposal.dockCount = count == dockCounts.end() ? 0 : count->second;
        proposals.push_back(std::move(proposal));
    }
    return proposals;
}

} // namespace moorlane
