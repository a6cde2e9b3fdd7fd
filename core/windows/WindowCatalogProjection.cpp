/*
 * Matches Accessibility windows to window-list records and judges what the pairs prove about
 * displays and desktops. join builds evidence from both readings and takes the display from the
 * window-list frame; state then judges the evidence's age and stamp, and matches its place.
 * runningApp works from window-list records alone and needs no join. Doubt is carried through as
 * an empty optional, unknown or fallbackUnknown, so a missing fact is not mistaken for a negative
 * one.
 */
#include "core/windows/WindowCatalogProjection.h"

#include <cmath>

namespace moorlane {

namespace {

// Both frames usable and each measure within the tolerance.
bool framesAgree(const Rect &a, const Rect &b) {
    // With a tolerance of 2, x values of 100 and 102 agree, while 100 and 103 do not.
    return WindowCatalogProjection::isUsable(a) && WindowCatalogProjection::isUsable(b) &&
           a.matches(b, WindowCatalogProjection::frameTolerance);
}

} // namespace

bool WindowCatalogProjection::isUsable(const Rect &rect) {
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double width = rect.size.width;
    const double height = rect.size.height;
    // The sums are tested as well because two finite values can overflow: 1e308 + 1e308 is
    // infinite.
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
           std::isfinite(x + width) && std::isfinite(y + height) && width > 0 && height > 0;
}

bool WindowCatalogProjection::isFresh(double capturedAt, double now) {
    if (!std::isfinite(capturedAt) || !std::isfinite(now)) {
        return false;
    }
    const double age = now - capturedAt;
    // A reading from 10.0 is fresh at 12.0 but not at 12.5; at 9.5 its age is negative, so a
    // capture time in the future is refused too.
    return age >= 0 && age <= freshnessLimit;
}

std::optional<std::string>
WindowCatalogProjection::display(const Rect &rect, const std::vector<CatalogDisplay> &displays) {
    if (!isUsable(rect) || displays.empty()) {
        return std::nullopt;
    }
    const CatalogDisplay *best = nullptr;
    double bestArea = 0;
    // Tells whether the largest area so far is shared. Areas of 300, 300 and 500 set it and then
    // clear it, so the third display wins; 500, 300, 300 never sets it.
    bool tie = false;
    for (const CatalogDisplay &display : displays) {
        if (!isUsable(display.bounds) || !rect.intersects(display.bounds)) {
            continue;
        }
        const Rect common = rect.intersection(display.bounds);
        // An overlap without area must not reach the comparison below, where 0 would equal the
        // initial bestArea and count as a tie.
        if (!(common.size.width > 0 && common.size.height > 0)) {
            continue;
        }
        const double area = common.size.width * common.size.height;
        // An overflowed area cannot be ranked, so the whole answer is given up rather than this
        // one display.
        if (!std::isfinite(area)) {
            return std::nullopt;
        }
        if (area > bestArea) {
            best = &display;
            bestArea = area;
            tie = false;
        } else if (area == bestArea) {
            tie = true;
        }
    }
    if (tie || best == nullptr) {
        return std::nullopt;
    }
    return best->uuid;
}

std::unordered_map<WindowActionToken, WindowLocationEvidence>
WindowCatalogProjection::join(const std::vector<AXWindowRecord> &ax,
                              const std::vector<CGWindowRecord> &cg, const CatalogStamp &stamp,
                              const std::vector<CatalogDisplay> &displays, double now) {
    std::unordered_map<WindowActionToken, WindowLocationEvidence> located;
    for (const AXWindowRecord &window : ax) {
        if (!isFresh(window.capturedAt, now)) {
            continue;
        }
        const CGWindowRecord *candidate = nullptr;
        bool ambiguous = false;
        for (const CGWindowRecord &record : cg) {
            // Freshness is not asked here: an old record with an agreeing frame still makes the
            // match ambiguous, so the fresh one beside it is not picked.
            if (record.process == window.process && framesAgree(window.frame, record.frame)) {
                ambiguous = candidate != nullptr;
                candidate = &record;
                if (ambiguous) {
                    break;
                }
            }
        }
        if (candidate == nullptr || ambiguous || !isFresh(candidate->capturedAt, now)) {
            continue;
        }
        // The counter-check: one window-list record never lends its place to two windows.
        int lookAlikes = 0;
        // The window itself is among those counted, so 1 means no rival; stale windows count as
        // rivals too. This pass is needed because agreement within a tolerance does not carry
        // over: windows at x 0 and 4 disagree with each other, yet both agree with a record at 2.
        for (const AXWindowRecord &other : ax) {
            if (other.process == candidate->process && framesAgree(other.frame, candidate->frame)) {
                ++lookAlikes;
            }
        }
        if (lookAlikes != 1) {
            continue;
        }
        // The display may be empty, as on a tie, and the evidence is still stored with its
        // on-screen flag.
        located.insert_or_assign(
            window.token, WindowLocationEvidence{.displayUUID = display(candidate->frame, displays),
                                                 .isOnScreen = candidate->isOnScreen,
                                                 .axCapturedAt = window.capturedAt,
                                                 .cgCapturedAt = candidate->capturedAt,
                                                 .stamp = stamp});
    }
    return located;
}

WindowLocationState
WindowCatalogProjection::state(const std::optional<WindowLocationEvidence> &evidence,
                               const CatalogStamp &stamp, double now) {
    if (!evidence || !evidence->stamp.sameLocationState(stamp)) {
        return WindowLocationState::unknown;
    }
    if (!std::isfinite(now) || !std::isfinite(evidence->axCapturedAt) ||
        !std::isfinite(evidence->cgCapturedAt)) {
        return WindowLocationState::unknown;
    }
    const double axAge = now - evidence->axCapturedAt;
    const double cgAge = now - evidence->cgCapturedAt;
    // A negative age gives unknown, not outdated; the finite tests catch a subtraction that
    // overflowed.
    if (!(axAge >= 0) || !(cgAge >= 0) || !std::isfinite(axAge) || !std::isfinite(cgAge)) {
        return WindowLocationState::unknown;
    }
    // One old reading is enough: ages of 0.5 and 2.5 give outdated.
    if (axAge > freshnessLimit || cgAge > freshnessLimit) {
        return WindowLocationState::outdated;
    }
    return WindowLocationState::current;
}

bool WindowCatalogProjection::matches(const WindowLocationEvidence &evidence,
                                      const WindowSpatialFilter &filter) {
    // Evidence without a display differs from any requested one and so fails.
    if (filter.displayUUID && evidence.displayUUID != filter.displayUUID) {
        return false;
    }
    return !filter.onCurrentDesktops || evidence.isOnScreen == true;
}

RunningAppFilterDecision WindowCatalogProjection::runningApp(
    const ProcessInstanceID &process, const std::vector<CGWindowRecord> &cg,
    CatalogSourceStatus status, const CatalogStamp & /*stamp*/,
    const std::vector<CatalogDisplay> &displays, const WindowSpatialFilter &filter, double now) {
    if (!filter.isSpatial()) {
        return RunningAppFilterDecision::include;
    }
    // A partial reading passes on, since a single record in it can still prove include.
    if (status == CatalogSourceStatus::unavailable || status == CatalogSourceStatus::stale) {
        return RunningAppFilterDecision::fallbackUnknown;
    }
    if (filter.displayUUID) {
        bool known = false;
        for (const CatalogDisplay &display : displays) {
            if (display.uuid == *filter.displayUUID && isUsable(display.bounds)) {
                known = true;
                break;
            }
        }
        // Without usable bounds for the requested display, no window could be shown to be on or
        // off it.
        if (!known) {
            return RunningAppFilterDecision::fallbackUnknown;
        }
    }
    // Once set, this stays set and rules out exclude, but not include.
    bool uncertain = status == CatalogSourceStatus::partial;
    for (const CGWindowRecord &record : cg) {
        if (record.process != process) {
            continue;
        }
        if (!isUsable(record.frame) || !isFresh(record.capturedAt, now)) {
            uncertain = true;
            continue;
        }
        const auto holder = display(record.frame, displays);
        // The negation asks whether the on-screen flag is absent; a flag known to be false is
        // handled below as a proven failure.
        if ((filter.displayUUID && !holder) || (filter.onCurrentDesktops && !record.isOnScreen)) {
            uncertain = true;
            continue;
        }
        if ((filter.displayUUID && holder != filter.displayUUID) ||
            (filter.onCurrentDesktops && record.isOnScreen == false)) {
            continue;
        }
        // One passing window settles it, even after uncertain records.
        return RunningAppFilterDecision::include;
    }
    // A complete reading with no record of the process ends in exclude, as does one whose only
    // window is known to be off screen when current desktops are asked for. Add a stale record and
    // the answer becomes fallbackUnknown.
    return uncertain ? RunningAppFilterDecision::fallbackUnknown
                     : RunningAppFilterDecision::exclude;
}

} // namespace moorlane
