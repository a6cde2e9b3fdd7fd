// The system window list, as the window server hands it out (loosely typed dictionaries that may
// describe windows of processes that just quit or were never bound, and may hold odd values),
// turned into window-list records attributed to process instances, with what cannot be trusted
// recorded as issues.
//
//     auto list = windowServer.windowList(0);
//     CGQueryResult reading = projectCG(list, context, registry, clock(), boundAtStart);
//
// Only normal windows (layer 0) of bound processes at least 100 by 100 points become records.
// Numbers count as integers only when they are not booleans, finite and whole within the signed
// 64-bit range. Never fails: a missing list is unavailable with systemRefused; appEnded,
// metadataLimit and invalidFrame make a reading partial, each listed once.
#pragma once

#include "core/windows/CatalogQuery.h"
#include "foundation/RawValue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace moorlane {

class CatalogProcessRegistry;

// Entries examined from one list.
inline constexpr std::size_t windowListEntryLimit = 2048;
// Smaller windows (palettes, badges) are left out.
inline constexpr double windowListMinimumSide = 100;

// `boundProcesses` are the processes as bound when the read began; without them the registry's
// current ones stand in. A window of a process bound differently now is left out, and the
// reading carries appEnded.
CGQueryResult
projectCG(const std::optional<RawValue> &list, const CatalogQueryContext &context,
          const CatalogProcessRegistry &registry, double now,
          const std::optional<std::map<std::int32_t, CatalogProcess>> &boundProcesses);

} // namespace moorlane
