// Shows a RawValue in test failures as readable text instead of its bytes.
#pragma once

#include "foundation/RawValue.h"

#include <ostream>

namespace moorlane {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RawValue. Each case dereferences only the accessor of the kind just tested, which is what makes
// the dereference valid.
inline void PrintTo(const RawValue &value, std::ostream *out) {
    switch (value.kind()) {
    case RawValue::Kind::null:
        *out << "null";
        return;
    case RawValue::Kind::boolean:
        *out << (*value.boolean() ? "true" : "false");
        return;
    case RawValue::Kind::integer:
        *out << *value.integer();
        return;
    case RawValue::Kind::unsignedInteger:
        *out << *value.unsignedInteger() << "u";
        return;
    // The suffix keeps kinds apart that would look alike: integer 1 prints as 1 and real 1.0 as
    // 1r, so a failed comparison of the two is understandable.
    case RawValue::Kind::real:
        *out << *value.real() << "r";
        return;
    case RawValue::Kind::string:
        *out << '"' << *value.string() << '"';
        return;
    case RawValue::Kind::data:
        *out << "<" << value.data()->size() << " bytes>";
        return;
    case RawValue::Kind::date:
        *out << "@" << value.date()->sinceReferenceDate;
        return;
    case RawValue::Kind::array: {
        *out << "[";
        // Empty before the first item only, so an empty array prints as [].
        const char *separator = "";
        for (const RawValue &item : *value.array()) {
            *out << separator;
            PrintTo(item, out);
            separator = ", ";
        }
        *out << "]";
        return;
    }
    case RawValue::Kind::dictionary: {
        *out << "{";
        const char *separator = "";
        for (const auto &[key, item] : *value.dictionary()) {
            *out << separator << key << ": ";
            PrintTo(item, out);
            separator = ", ";
        }
        *out << "}";
        return;
    }
    // Nothing of the content is shown, so two different values of this kind look the same in a
    // failure message.
    case RawValue::Kind::other:
        *out << "other";
        return;
    }
}

} // namespace moorlane
