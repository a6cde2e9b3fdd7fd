/*
 * Pairs listed windows with capture windows in passes from strict to loose, then turns the pairs
 * into panel entries. match() works on positions: a pair found is struck out on both sides at
 * once, so later windows and looser passes meet fewer rivals. plan() reduces the capture windows
 * to descriptors in the same order, so a position returned by match() also indexes its own
 * candidates.
 */
#include "core/windows/WindowMatcher.h"

#include <unordered_set>

namespace moorlane {

namespace {

bool matcherSameFrame(const WindowDescriptor &a, const WindowDescriptor &b) {
    return a.frame.matches(b.frame, WindowMatcher::tolerance);
}

// An untitled window says nothing about which picture is its own.
bool matcherSameTitle(const WindowDescriptor &listed, const WindowDescriptor &candidate) {
    return !listed.title.empty() && listed.title == candidate.title;
}

} // namespace

std::vector<std::optional<std::int64_t>>
WindowMatcher::match(const std::vector<WindowDescriptor> &listed,
                     const std::vector<WindowDescriptor> &candidates) {
    std::vector<std::optional<std::int64_t>> matched(listed.size());
    std::vector<bool> used(candidates.size(), false);
    using Predicate = bool (*)(const WindowDescriptor &, const WindowDescriptor &);
    // The strict pass goes first because it settles what the looser ones cannot: two windows
    // titled Notes at different places are ambiguous by title alone, but title and frame together
    // pair each with its own picture.
    const Predicate passes[] = {
        [](const WindowDescriptor &l, const WindowDescriptor &c) {
            return matcherSameTitle(l, c) && matcherSameFrame(l, c);
        },
        matcherSameFrame,
        matcherSameTitle,
    };
    for (const Predicate fits : passes) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (matched[i]) {
                continue;
            }
            // A second fit ends the search and overwrites this, so it counts only while ambiguous
            // is false.
            std::optional<std::size_t> only;
            bool ambiguous = false;
            for (std::size_t j = 0; j < candidates.size() && !ambiguous; ++j) {
                if (!used[j] && fits(listed[i], candidates[j])) {
                    ambiguous = only.has_value();
                    only = j;
                }
            }
            if (!only || ambiguous) {
                continue;
            }
            // The candidate must fit no other unmatched window either.
            bool shared = false;
            // Two listed windows with one frame and a single fitting candidate both go without;
            // otherwise the earlier in the list would take it.
            for (std::size_t k = 0; k < listed.size() && !shared; ++k) {
                shared = k != i && !matched[k] && fits(listed[k], candidates[*only]);
            }
            if (!shared) {
                matched[i] = static_cast<std::int64_t>(*only);
                used[*only] = true;
            }
        }
    }
    return matched;
}

std::vector<PreviewEntryPlan>
WindowMatcher::plan(const std::optional<std::vector<WindowDescriptor>> &listed,
                    const std::vector<CaptureWindow> &candidates) {
    std::vector<PreviewEntryPlan> plans;
    // An empty list is not the same as none: it goes on below and yields only off-screen, titled
    // capture windows, while none yields every capture window.
    if (!listed) {
        plans.reserve(candidates.size());
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            plans.push_back({std::nullopt, static_cast<std::int64_t>(j)});
        }
        return plans;
    }
    std::vector<WindowDescriptor> descriptors;
    descriptors.reserve(candidates.size());
    for (const CaptureWindow &candidate : candidates) {
        descriptors.push_back(candidate.window);
    }
    const std::vector<std::optional<std::int64_t>> matched = match(*listed, descriptors);
    std::vector<bool> used(candidates.size(), false);
    // A window without a picture is already in the panel; a capture window of its title would
    // show it twice.
    std::unordered_set<std::string> unmatchedTitles;
    for (std::size_t i = 0; i < listed->size(); ++i) {
        plans.push_back({static_cast<std::int64_t>(i), matched[i]});
        if (matched[i]) {
            used[static_cast<std::size_t>(*matched[i])] = true;
        } else {
            unmatchedTitles.insert((*listed)[i].title);
        }
    }
    for (std::size_t j = 0; j < candidates.size(); ++j) {
        const CaptureWindow &candidate = candidates[j];
        // Titles of matched windows do not count here: with one Notes window paired, a second,
        // off-screen Notes still gets an entry.
        if (!used[j] && !candidate.isOnScreen && !candidate.window.title.empty() &&
            !unmatchedTitles.contains(candidate.window.title)) {
            plans.push_back({std::nullopt, static_cast<std::int64_t>(j)});
        }
    }
    return plans;
}

} // namespace moorlane
