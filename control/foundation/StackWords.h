// The words control calls use for how a folder sorts and what its tile shows, and the stored
// values they stand for. Callers type "date_added" and "folder"; documents store dateAdded and
// standard.
//
//     StackWords::word(StackSortKey::dateAdded)   // "date_added"
//     StackWords::sortKey("date_added")           // StackSortKey::dateAdded; exact words only
//     StackWords::word(StackTileIcon::standard)   // "folder"
//
// The tables are in the order of the enumerations, which is also the order of the word lists
// the operation table offers.
#pragma once

#include "foundation/RawEnum.h"
#include "core/model/DockItem.h"

#include <optional>
#include <string_view>

namespace moorlane::StackWords {

inline constexpr RawEnumEntry<StackSortKey> sort[] = {{StackSortKey::name, "name"},
                                                      {StackSortKey::dateAdded, "date_added"},
                                                      {StackSortKey::dateModified, "date_modified"},
                                                      {StackSortKey::dateCreated, "date_created"},
                                                      {StackSortKey::kind, "kind"}};

inline constexpr RawEnumEntry<StackTileIcon> icons[] = {{StackTileIcon::standard, "folder"},
                                                        {StackTileIcon::stack, "stack"}};

namespace internal {
template <class E, std::size_t N>
constexpr std::string_view word(const RawEnumEntry<E> (&table)[N], E value) {
    for (const auto &entry : table) {
        if (entry.value == value) {
            return entry.raw;
        }
    }
    return rawValue(value);
}
template <class E, std::size_t N>
constexpr std::optional<E> value(const RawEnumEntry<E> (&table)[N], std::string_view word) {
    for (const auto &entry : table) {
        if (entry.raw == word) {
            return entry.value;
        }
    }
    return std::nullopt;
}
} // namespace internal

constexpr std::string_view word(StackSortKey key) { return internal::word(sort, key); }
constexpr std::string_view word(StackTileIcon icon) { return internal::word(icons, icon); }
constexpr std::optional<StackSortKey> sortKey(std::string_view word) {
    return internal::value(sort, word);
}
constexpr std::optional<StackTileIcon> tileIcon(std::string_view word) {
    return internal::value(icons, word);
}

} // namespace moorlane::StackWords
