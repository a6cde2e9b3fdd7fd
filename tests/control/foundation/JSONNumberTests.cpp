/*
 * A single table runs each text through the shape check and the integer reader, which part ways
 * only where a whole number does not fit in 64 bits.
 */
#include "control/foundation/JSONNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The grammar is wider than that of JSON numbers: a plus sign and leading zeros pass, so 007 reads
// as 7. An exponent is refused even when the value is whole, as in 1e3.
TEST(JSONNumber, DecimalIntegersAreReadWithAnOverflowCheck) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // Its magnitude is one more than max, so a reader that collected the digits as a positive
    // value and negated it afterwards would overflow.
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        // Holds its length, so the two-byte row ending in a NUL is tested whole and not as "1".
        std::string text;
        bool shaped;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"+42", true, 42},
        {"007", true, 7},
        {"9223372036854775807", true, max},
        {"-9223372036854775808", true, min},
        // Whole numbers beyond 64 bits keep their shape but have no value.
        {"9223372036854775808", true, std::nullopt},
        {"-9223372036854775809", true, std::nullopt},
        {"99999999999999999999", true, std::nullopt},
        {std::string(1000, '9'), true, std::nullopt},
        {"", false, std::nullopt},
        {"+", false, std::nullopt},
        {"-", false, std::nullopt},
        {"+-1", false, std::nullopt},
        {" 1", false, std::nullopt},
        {"1 ", false, std::nullopt},
        {"1.0", false, std::nullopt},
        {"1e3", false, std::nullopt},
        {"0x10", false, std::nullopt},
        {"\xD9\xA3", false, std::nullopt}, // an Arabic-Indic digit: decimal digits are ASCII
        {std::string("1\0", 2), false, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JSONNumber::isDecimalInteger(c.text), c.shaped) << c.text;
        EXPECT_EQ(JSONNumber::readInteger(c.text), c.value) << c.text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
