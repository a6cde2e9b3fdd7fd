// How tabs are named: the automatic name of a new tab ("Tab 4"), the name of a copy ("Work
// copy") and how a typed name is cleaned.
//
//     TabNaming naming;                                   // the looked-up wording
//     naming.freshDefaultName(set, std::nullopt);         // "Tab 4" in a set of three
//     naming.copyName("Work");                            // "Work copy"
//     TabNaming::cleanedName("  Mail \n");                // "Mail"; nothing for blanks
//
// Names are at most 200 bytes of UTF-8, cut between scalars.
#pragma once

#include "foundation/Uuid.h"
#include "core/model/DockTab.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

struct TabNaming {
    // "Tab %d" looked up, with the number.
    static std::string standardDefaultName(std::int64_t number);
    // "%@ copy" looked up, with the name.
    static std::string standardCopyFormat(std::string_view name);

    std::function<std::string(std::int64_t)> defaultName = &standardDefaultName;
    std::function<std::string(std::string_view)> copyFormat = &standardCopyFormat;

    // The default name for the excluded tab's position (or the count + 1) that no other tab of
    // the set carries, trying the following numbers. A wording without a number names every
    // tab alike: after as many tries as there are tabs, the English wording is used instead, so
    // a free name is always found.
    std::string freshDefaultName(const DockTabSet &set, const std::optional<Uuid> &excluding) const;
    // The copy's name, the original clipped so that the suffix still fits.
    std::string copyName(std::string_view name) const;
    // Trimmed, cleaned and clipped; nothing when nothing is left.
    static std::optional<std::string> cleanedName(std::string_view typed);
};

} // namespace moorlane
