/*
 * Sorts its own copy of the entries with a comparator chosen by the key. Names, kinds and dates
 * each have their own comparison, and the name comparison also settles ties for the other two.
 * Dates pass through one helper that picks the field and drops unusable values, so the comparator
 * sees only real numbers or nothing.
 */
#include "core/stacks/StackSorter.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// The path decides only when the names compare as equal.
bool nameBefore(const StackEntry &a, const StackEntry &b) {
    const int order = unicode::naturalCompare(a.name, b.name);
    if (order != 0) {
        return order < 0;
    }
    return unicode::textLess(a.path, b.path);
}

// An absent kind description sorts as the empty kind.
std::string_view kindText(const StackEntry &entry) {
    // The view points into the entry's own string, so it must not outlive the entry.
    return entry.kindDescription ? std::string_view(*entry.kindDescription) : std::string_view();
}

// A date that is not a number would make the order inconsistent, which leaves a sort
// undefined; it is read as no date.
std::optional<double> dateFor(const StackEntry &entry, StackSortKey key) {
    std::optional<double> date;
    switch (key) {
    case StackSortKey::dateAdded:
        // Only this key has a fallback: an entry without a usable added date but created at 100
        // sorts as 100. The fallback may itself be NaN, which the check after the switch catches.
        date =
            entry.dateAdded && !std::isnan(*entry.dateAdded) ? entry.dateAdded : entry.dateCreated;
        break;
    case StackSortKey::dateModified:
        date = entry.dateModified;
        break;
    case StackSortKey::dateCreated:
        date = entry.dateCreated;
        break;
    case StackSortKey::name:
    case StackSortKey::kind:
        break;
    }
    if (date && std::isnan(*date)) {
        return std::nullopt;
    }
    return date;
}

} // namespace

std::vector<StackEntry> StackSorter::sorted(std::vector<StackEntry> entries, StackSortKey key,
                                            bool ascending) {
    switch (key) {
    case StackSortKey::name:
        if (ascending) {
            std::stable_sort(entries.begin(), entries.end(), nameBefore);
        } else {
            // Descending swaps the arguments instead of negating the result. A negated comparison
            // would call equal entries before each other, which std::stable_sort does not allow.
            std::stable_sort(
                entries.begin(), entries.end(),
                [](const StackEntry &a, const StackEntry &b) { return nameBefore(b, a); });
        }
        break;
    case StackSortKey::kind:
        std::stable_sort(entries.begin(), entries.end(),
                         [ascending](const StackEntry &a, const StackEntry &b) {
                             const int order = unicode::naturalCompare(kindText(a), kindText(b));
                             if (order != 0) {
                                 return ascending ? order < 0 : order > 0;
                             }
                             return nameBefore(a, b);
                         });
        break;
    case StackSortKey::dateAdded:
    case StackSortKey::dateModified:
    case StackSortKey::dateCreated:
        std::stable_sort(entries.begin(), entries.end(),
                         [key, ascending](const StackEntry &a, const StackEntry &b) {
                             const auto dateA = dateFor(a, key);
                             const auto dateB = dateFor(b, key);
                             // Decided before the direction is looked at: 5, none, 9 becomes 9, 5,
                             // none when descending.
                             if (dateA.has_value() != dateB.has_value()) {
                                 return dateA.has_value();
                             }
                             // Here both dates are present or both absent, so testing dateA alone
                             // makes the dereferences valid.
                             if (!dateA || *dateA == *dateB) {
                                 return nameBefore(a, b);
                             }
                             return ascending ? *dateA < *dateB : *dateA > *dateB;
                         });
        break;
    }
    return entries;
}

} // namespace moorlane
