// A syntax check of raw JSON bytes that builds no values, and the recovery of a message's id.
//
// The MCP server reads each line with the strict reader (JSONValue::parse). When the reader
// refuses a line, the scan tells text that is not JSON at all (a parse error, answered without
// an id) from JSON beyond the reader's limits (an invalid request, answered with the line's own
// id). An id is given back exactly as written, so that a reply carries the client's spelling.
//
//     const JSONScan::Result scan = JSONScan::scan(line);
//     if (scan.isValid) {
//         std::optional<JSONValue> id = JSONScan::topLevelID(line, scan);  // 7, "abc", 1.50
//     }
//     JSONScan::idWrittenAs("2.50e0");   // the exact number 2.50e0
//
// Unlike the JSON grammar alone, the scan counts a \u escape of an unpaired surrogate as
// invalid, just as it does bytes that are not UTF-8: neither can become text, so the reader's
// refusal of such a line is a parse error rather than a limit.
#pragma once

#include "control/foundation/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace moorlane {

struct JSONScan {
    // Half-open byte offsets into the scanned data.
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    struct Result {
        // Exactly one JSON text, with no limit on nesting or on the size of numbers, in UTF-8.
        bool isValid = false;
        // The value of the top-level object's last "id" member when it is a string (quotes
        // included) or a number; kept when a fault follows it.
        std::optional<Range> idRange;
    };

    enum class Frame : std::uint8_t { array, object };

    // One pass; never fails and never recurses, however deep the nesting, and its memory does
    // not grow with the number of values.
    static Result scan(std::string_view data);

    // The id noted by scan(data), as idWrittenAs reads it.
    static std::optional<JSONValue> topLevelID(std::string_view data, const Result &result);
    // The id written as `text` (a JSON string with its quotes, or a number): the string, an int
    // when the number is a plain integer that fits 64 bits, otherwise an exact number holding
    // the text as written; nothing for other text.
    static std::optional<JSONValue> idWrittenAs(std::string_view text);
};

} // namespace moorlane
