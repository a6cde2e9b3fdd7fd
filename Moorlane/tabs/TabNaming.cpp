/*
 * Makes tab names that keep to the byte limit and finds default names that are still free in a
 * set. The wording comes from two replaceable functions, and what they return is cleaned and
 * clipped as typed names are.
 */
#include "Moorlane/tabs/TabNaming.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <vector>

namespace moorlane {

namespace {

std::string limited(std::string text) {
    return TextHygiene::clipped(TextHygiene::clean(std::move(text)), TextHygiene::maxNameBytes);
}

} // namespace

std::string TabNaming::standardDefaultName(std::int64_t number) {
    return formatText("Tab %d", {static_cast<long long>(number)});
}

std::string TabNaming::standardCopyFormat(std::string_view name) {
    return formatText("%@ copy", {name});
}

std::string TabNaming::freshDefaultName(const DockTabSet &set,
                                        const std::optional<Uuid> &excluding) const {
    std::vector<std::string_view> taken;
    std::optional<std::int64_t> position;
    for (std::size_t i = 0; i < set.tabs.size(); ++i) {
        const DockTab &tab = set.tabs[i];
        if (excluding && tab.id == *excluding) {
            position = static_cast<std::int64_t>(i) + 1;
            continue;
        }
        taken.push_back(tab.name);
    }
    // A new tab in a set of three starts at 4; renaming the second tab starts at 2. If the three
    // tabs hold "Tab 4" to "Tab 6", the last number tried, 7, is free.
    const std::int64_t first = position.value_or(static_cast<std::int64_t>(set.tabs.size()) + 1);
    const auto freeName = [&](const auto &wording) -> std::optional<std::string> {
        // Among count + 1 numbers one is free of every other name, unless the wording gives
        // the same text for several numbers.
        for (std::int64_t n = first; n <= first + static_cast<std::int64_t>(set.tabs.size()); ++n) {
            // Compared in its cleaned and clipped form, since that is the name returned.
            std::string candidate = limited(wording(n));
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) {
                return candidate;
            }
        }
        return std::nullopt;
    };
    if (auto name = freeName(defaultName)) {
        return *name;
    }
    const auto english = [](std::int64_t n) {
        return fillText("Tab %d", {static_cast<long long>(n)});
    };
    // The English wording holds the number, so one of the numbers tried is free.
    return freeName(english).value_or(english(first));
}

std::string TabNaming::copyName(std::string_view name) const {
    // Formatting an empty name measures the wording's own bytes. If it takes 5 of 200, the name
    // keeps up to 195; a wording over the limit leaves 0, and the last clipping shortens the
    // result.
    const std::size_t budget = TextHygiene::clean(copyFormat("")).size();
    const std::int64_t room =
        std::max<std::int64_t>(0, TextHygiene::maxNameBytes - static_cast<std::int64_t>(budget));
    const std::string clipped = TextHygiene::clipped(std::string(name), room);
    return limited(copyFormat(clipped));
}

std::optional<std::string> TabNaming::cleanedName(std::string_view typed) {
    std::string cleaned = limited(std::string(unicode::trimWhitespaceAndNewlines(typed)));
    // Clipping can cut just after a space, so the end is trimmed again.
    std::string trimmed(unicode::trimWhitespaceAndNewlines(cleaned));
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace moorlane
