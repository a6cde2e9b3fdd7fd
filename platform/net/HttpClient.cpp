/*
 * Finds header fields by name and checks header text for bytes that would break a header line.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>

namespace moorlane::platform {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   // Only A to Z fold, whatever the locale; other bytes must match exactly.
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

const std::string *findHeader(const std::vector<HttpHeaderField> &fields, std::string_view name) {
    for (const HttpHeaderField &field : fields) {
        if (equalsIgnoringAsciiCase(field.name, name)) {
            return &field.value;
        }
    }
    return nullptr;
}

bool isSafeHeaderText(std::string_view text) {
    // The explicit length keeps the NUL in the set; a view of the bare literal would stop before
    // it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace moorlane::platform
