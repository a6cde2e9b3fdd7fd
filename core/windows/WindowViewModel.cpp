/*
 * Keeps window records in step with an asynchronous source and derives dock entries from them.
 * refresh() leads through startFetch() to fetched(), which hands the answer to apply() to be
 * merged and reported. fetching_ and fetchAgain_ hold back overlapping requests, and generation_
 * tells a current answer from a stale one. The source may answer within the call and onChange may
 * call back in, so the order in which these fields are set matters. The sizing functions at the
 * end keep no state.
 */
#include "core/windows/WindowViewModel.h"

#include "core/environment/RuntimeEnvironment.h"
#include "core/layout/DockMetrics.h"
#include "core/model/DockConfig.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace moorlane {

std::shared_ptr<WindowViewModel> WindowViewModel::create(Source source) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<WindowViewModel>(new WindowViewModel(std::move(source)));
}

WindowViewModel::WindowViewModel(Source source) : source_(std::move(source)) {}

void WindowViewModel::refresh() {
    if (fetching_) {
        fetchAgain_ = true;
        return;
    }
    startFetch();
}

void WindowViewModel::startFetch() {
    // Set before the call, as the source may answer within it and fetched() clears the flag.
    fetching_ = true;
    const std::uint64_t tag = generation_;
    source_.fetch([weak = weak_from_this(), tag](std::vector<WindowViewRecord> fetched) {
        if (const std::shared_ptr<WindowViewModel> model = weak.lock()) {
            model->fetched(tag, std::move(fetched));
        }
    });
}

void WindowViewModel::fetched(std::uint64_t tag, std::vector<WindowViewRecord> fetched) {
    // fetching_ is left alone here: after a reset it may already stand for a newer fetch.
    if (tag != generation_) {
        // Asked for before a reset(): what it read may belong to windows already forgotten.
        return;
    }
    // Cleared before apply(), so that a refresh() made from onChange starts a fetch instead of
    // only being noted.
    fetching_ = false;
    apply(std::move(fetched));
    if (!fetchAgain_) {
        return;
    }
    fetchAgain_ = false;
    if (fetching_) {
        // onChange started a fetch of its own; it owes the one asked for.
        fetchAgain_ = true;
        return;
    }
    startFetch();
}

// Records A, B, C and a fetch of C, D, A give A, C, D: survivors in their old order with fresh
// contents, then newcomers in fetch order.
void WindowViewModel::apply(std::vector<WindowViewRecord> fetched) {
    // The first record of each id wins; later ones are the source's duplicates.
    std::unordered_map<std::string, std::size_t> byID;
    std::vector<WindowViewRecord> unique;
    unique.reserve(fetched.size());
    for (WindowViewRecord &record : fetched) {
        if (byID.emplace(record.id, unique.size()).second) {
            unique.push_back(std::move(record));
        }
    }
    std::vector<WindowViewRecord> next;
    next.reserve(unique.size());
    std::unordered_set<std::string> kept;
    for (const WindowViewRecord &current : records_) {
        const auto found = byID.find(current.id);
        if (found != byID.end()) {
            // Copied rather than moved, because the loop below still reads the id of every record
            // in unique.
            next.push_back(unique[found->second]);
            kept.insert(current.id);
        }
    }
    for (WindowViewRecord &record : unique) {
        if (!kept.contains(record.id)) {
            next.push_back(std::move(record));
        }
    }
    if (next == records_) {
        return;
    }
    records_ = std::move(next);
    if (onChange) {
        onChange();
    }
}

void WindowViewModel::reset() {
    assert(generation_ < std::numeric_limits<std::uint64_t>::max());
    ++generation_;
    // A stale answer does not clear this flag, so it is cleared here; otherwise every later
    // refresh() would only be noted.
    fetching_ = false;
    fetchAgain_ = false;
    if (!records_.empty()) {
        records_.clear();
        if (onChange) {
            onChange();
        }
    }
}

bool WindowViewModel::activate(const std::string &id) {
    const bool known = std::any_of(records_.begin(), records_.end(),
                                   [&](const WindowViewRecord &record) { return record.id == id; });
    if (!known) {
        return false;
    }
    const bool activated = source_.activate(id);
    // A fetch already in flight may have read the windows before the activation; refresh() then
    // queues another.
    refresh();
    return activated;
}

std::vector<WindowViewEntry>
WindowViewModel::entries(WindowViewGrouping grouping,
                         const std::optional<std::string> &displayUUID) const {
    std::vector<const WindowViewRecord *> shown;
    for (const WindowViewRecord &record : records_) {
        if (!displayUUID || !record.displayUUID || *record.displayUUID == *displayUUID) {
            shown.push_back(&record);
        }
    }
    if (grouping == WindowViewGrouping::app) {
        // One group per process, in the order each first occurs; a stable sort by that rank
        // keeps each group's own order.
        std::unordered_map<std::int32_t, std::size_t> rank;
        for (const WindowViewRecord *record : shown) {
            // emplace leaves an existing rank alone: pids 7, 3, 7 give 7 rank 0 and 3 rank 1, and
            // the windows come out as 7, 7, 3.
            rank.emplace(record->pid, rank.size());
        }
        std::stable_sort(shown.begin(), shown.end(),
                         [&](const WindowViewRecord *a, const WindowViewRecord *b) {
                             return rank.at(a->pid) < rank.at(b->pid);
                         });
    }
    std::vector<WindowViewEntry> entries;
    entries.reserve(shown.size());
    for (const WindowViewRecord *record : shown) {
        std::string appName =
            TextHygiene::clipped(TextHygiene::clean(record->appName), TextHygiene::maxNameBytes);
        // Trimmed last, since clipping can leave white space at the end.
        std::string title(unicode::trimWhitespaceAndNewlines(
            TextHygiene::clipped(TextHygiene::clean(record->title), TextHygiene::maxNameBytes)));
        if (title.empty()) {
            title = appName;
        }
        entries.push_back({.id = record->id,
                           .pid = record->pid,
                           .appName = std::move(appName),
                           .title = std::move(title),
                           .isMinimized = record->isMinimized,
                           .isFocused = record->isFocused});
    }
    return entries;
}

double WindowViewLayout::entryLengthFactor(std::int64_t count, const DockMetrics &metrics,
                                           double available) {
    if (count <= 0 || !(metrics.iconSize > 0)) {
        return entryLengthRange.upperBound;
    }
    // Margins and gaps stay doubles: with a scale of 0 they are infinite, and the factor then
    // is not a number rather than an undefined conversion.
    const double scale = metrics.layoutScale;
    const double unscaled = metrics.iconSize / scale;
    const double margin = std::max(6.0, std::round(0.155 * unscaled));
    const double gap = std::max(1.0, std::round(unscaled * metrics.spacingFactor));
    const auto entries = static_cast<double>(count);
    // Solves available = 2 margins + n entries + (n - 1) gaps for the entry length in icon sizes.
    // With icon size 50, scale 1, spacing factor 0.1 and 4 entries in 631 points, the margin is 8,
    // the gap 5 and the factor 600 / 200 = 3.
    const double factor = (available - 2 * margin * scale - (entries - 1) * gap * scale) /
                          (entries * metrics.iconSize);
    // std::clamp would hand NaN through, as it fails both comparisons.
    if (std::isnan(factor)) {
        return entryLengthRange.lowerBound;
    }
    return std::clamp(factor, entryLengthRange.lowerBound, entryLengthRange.upperBound);
}

bool WindowViewLayout::usesWideEntries(DockEdge edge, std::int64_t rows) {
    return isHorizontal(edge) && rows < 2;
}

// The environment is asked only when the dock wants its windows shown.
bool showsWindowView(const DockConfig &dock, const RuntimeEnvironment &environment) {
    return dock.wantsWindowView() && environment.usable(Capability::windowTracking).isAvailable();
}

} // namespace moorlane
