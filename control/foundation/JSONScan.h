// A syntax check of raw JSON bytes that builds no values, and the recovery of a message's id.
//
// The MCP server reads each line with the strict reader (JSONValue::parse). When the reader
// refuses a line, the scan tells text that is not JSON at all (a parse error, answered without
// an id) from JSON beyond the reader's limits (an invalid request, answered with the line's own
// id). When an id was read as a double, the scan gives it back exactly as written, also for each
// message of a batch.
//
//     const JSONScan::Result scan = JSONScan::scan(line);
//     if (scan.isValid) {
//         std::optional<JSONValue> id = JSONScan::topLevelID(line, scan);  // 7, "abc", 1.50
//         std::optional<JSONValue> second = JSONScan::elementID(line, scan, 1);  // in a batch
//     }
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
#include <vector>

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
        // For a top-level array, one entry per element scanned: the value of the element's last
        // "id" member when the element is an object and that value a string or a number.
        std::vector<std::optional<Range>> elementIDRanges;
    };

    enum class Frame : std::uint8_t { array, object };

    // One pass; never fails and never recurses, however deep the nesting.
    static Result scan(std::string_view data);

    // The id noted by scan(data): a string, an int when the number is a plain integer that fits
    // 64 bits, otherwise an exact number holding the text as written.
    static std::optional<JSONValue> topLevelID(std::string_view data, const Result &result);
    // The same for the id of element `index` of a top-level array.
    static std::optional<JSONValue> elementID(std::string_view data, const Result &result,
                                              std::size_t index);

  private:
    static std::optional<JSONValue> idAt(std::string_view data, Range range);
};

} // namespace moorlane
