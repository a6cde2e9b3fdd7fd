// Shows maps of texts in test failures as their entries instead of their bytes.
#pragma once

#include "foundation/TextMap.h"

#include <ostream>

namespace moorlane {

inline void PrintTo(const TextMap &map, std::ostream *os) {
    *os << "{";
    const char *separator = "";
    for (const auto &[key, value] : map) {
        *os << separator << "{\"" << key << "\", \"" << value << "\"}";
        separator = ", ";
    }
    *os << "}";
}

} // namespace moorlane
