/*
 * Filters a loosely typed window list down to records and gathers the reasons a reading is
 * incomplete. projectCG settles whether there is a list at all, compares the processes bound at
 * the start with those in the registry now, then walks the entries. An entry is tested for layer,
 * owner, window number, frame and size in that order, and a failure drops that entry alone. The
 * order decides what is noted: an odd frame on another layer goes unmentioned.
 */
#include "Moorlane/catalog/WindowListProjection.h"

#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "core/coexistence/WindowList.h"
#include "core/windows/WindowCatalogProjection.h"
#include "platform/desktop/WindowServer.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

namespace keys = platform::windowKeys;

// A whole, finite number within the signed 64-bit range that is no boolean. Reals are judged as
// doubles before any conversion, which would be undefined outside the range.
std::optional<std::int64_t> integralNumber(const RawValue *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->kind()) {
    case RawValue::Kind::integer:
        return value->integer();
    case RawValue::Kind::real: {
        const double number = *value->real();
        constexpr double signedLimit = 9223372036854775808.0; // 2^63
        // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. So 3.0
        // gives 3, whereas 3.5, NaN and 2^63 give nothing.
        if (!std::isfinite(number) || number < -signedLimit || number >= signedLimit ||
            number != std::trunc(number)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

std::map<std::int32_t, ProcessInstanceID>
instancesByPid(const std::map<std::int32_t, CatalogProcess> &processes) {
    std::map<std::int32_t, ProcessInstanceID> instances;
    for (const auto &[pid, process] : processes) {
        instances.insert_or_assign(pid, process.instance);
    }
    return instances;
}

} // namespace

CGQueryResult
projectCG(const std::optional<RawValue> &list, const CatalogQueryContext &context,
          const CatalogProcessRegistry &registry, double now,
          const std::optional<std::map<std::int32_t, CatalogProcess>> &boundProcesses) {
    const RawValue::Array *entries = list ? list->array() : nullptr;
    if (entries == nullptr) {
        return CGQueryResult{.status = CatalogSourceStatus::unavailable,
                             .issues = {CatalogIssue::systemRefused},
                             .capturedAt = now,
                             .context = context};
    }
    CGQueryResult result{.capturedAt = now, .context = context};
    // An issue turns the whole reading partial, but the records gathered so far stay and the loop
    // goes on.
    const auto note = [&result](CatalogIssue issue) {
        result.status = CatalogSourceStatus::partial;
        if (std::find(result.issues.begin(), result.issues.end(), issue) == result.issues.end()) {
            result.issues.push_back(issue);
        }
    };

    const auto current = instancesByPid(registry.snapshot());
    const auto bound = boundProcesses ? instancesByPid(*boundProcesses) : current;
    // Any difference counts, including a process bound since the read began, whether or not the
    // list holds a window of it.
    if (bound != current) {
        note(CatalogIssue::appEnded);
    }
    // The limit itself counts: a list of exactly 2048 entries is reported as partial, although all
    // of it is examined.
    if (entries->size() >= windowListEntryLimit) {
        note(CatalogIssue::metadataLimit);
    }
    const std::size_t examined = std::min(entries->size(), windowListEntryLimit);
    for (std::size_t index = 0; index < examined; ++index) {
        const RawValue &entry = (*entries)[index];
        // A missing or non-integral layer gives nullopt, which compares unequal to 0, so such an
        // entry is skipped too.
        if (integralNumber(entry.find(keys::layer)) != 0) {
            continue;
        }
        const auto pid = integralNumber(entry.find(keys::ownerPID));
        if (!pid || *pid < 1 || *pid > 2147483647) {
            continue;
        }
        const auto owner = static_cast<std::int32_t>(*pid);
        const auto boundOwner = bound.find(owner);
        const auto currentOwner = current.find(owner);
        // Both maps must hold the same instance for the pid. If a pid was reused during the read,
        // the instances differ and the window could belong to either process.
        if (boundOwner == bound.end() || currentOwner == current.end() ||
            currentOwner->second != boundOwner->second) {
            continue;
        }
        const auto number = integralNumber(entry.find(keys::number));
        // This range makes the later cast to 32 bits lossless: 4294967295 passes, while 0 and
        // 4294967296 are noted and skipped.
        if (!number || *number < 1 || *number > 4294967295) {
            note(CatalogIssue::invalidFrame);
            continue;
        }
        const auto frame = WindowList::bounds(entry);
        if (!frame || !WindowCatalogProjection::isUsable(*frame)) {
            note(CatalogIssue::invalidFrame);
            continue;
        }
        // Being small is an ordinary exclusion and adds no issue. A 99 by 400 window is dropped, a
        // 100 by 100 one is kept.
        if (frame->size.width < windowListMinimumSide ||
            frame->size.height < windowListMinimumSide) {
            continue;
        }
        // A missing key stays nullopt rather than false, which keeps unknown apart from off
        // screen.
        const RawValue *onScreen = entry.find(keys::isOnscreen);
        result.records.push_back(
            CGWindowRecord{.windowID = static_cast<std::uint32_t>(*number),
                           .process = boundOwner->second,
                           .frame = *frame,
                           .isOnScreen = onScreen != nullptr ? onScreen->boolean() : std::nullopt,
                           .capturedAt = now});
    }
    return result;
}

} // namespace moorlane
