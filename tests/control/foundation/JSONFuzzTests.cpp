// Seeded mutations of JSON texts run through the reader, the writer and the scanner: every input
// is either read or refused with JSONParseError, and the three parts agree with each other.
#include "control/foundation/JSONScan.h"
#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <random>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const char *const seeds[] = {
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"add_dock","arguments":{"edge":"left","dry_run":true}}})",
    R"({"id":"a\"b\u00e9\ud83d\ude00","list":[1,-2.5e-3,1e400,0,-0,true,false,null,[],{}]})",
    R"([[[[[[[[[[[[[[[[["deep"]]]]]]]]]]]]]]]]])",
    R"({"b":1,"a":2,"a":3,"\u0061":4,"é":"😀","":""})",
    R"("\t\n\r\b\f\/\\\u0000\u001f\u2028\uFEFF text")",
    R"({"id":1.50,"x":12345678901234567890123,"y":9223372036854775807,"z":-9223372036854775808})",
    " \t\n[ 1 , 2 , { \"k\" : [ \"v\" ] } ]\r\n",
    "{\"k\":\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\"}",
};

// Bytes that matter to the grammar and to UTF-8, chosen more often than random ones.
const char interesting[] = "{}[]\",:\\/-+.0123456789eEtrufalsn \t\n\x80\xBF\xC3\xED\xF0\xF4\xFF";

std::string mutate(std::string text, std::mt19937_64 &random) {
    const auto pick = [&](std::size_t bound) {
        return bound == 0 ? std::size_t{0}
                          : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const auto byte = [&]() -> char {
        return pick(3) == 0 ? static_cast<char>(pick(256))
                            : interesting[pick(sizeof interesting - 1)];
    };
    const std::size_t steps = 1 + pick(2);
    for (std::size_t step = 0; step < steps; ++step) {
        switch (pick(7)) {
        case 0:
            if (!text.empty()) {
                text[pick(text.size())] = byte();
            }
            break;
        case 1:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(pick(text.size() + 1)), byte());
            break;
        case 2:
            if (!text.empty()) {
                const std::size_t at = pick(text.size());
                text.erase(at, 1 + pick(8));
            }
            break;
        case 3: {
            // Repeat a slice, which nests containers and doubles members.
            const std::size_t at = pick(text.size() + 1);
            const std::string slice = text.substr(at, pick(32));
            text.insert(pick(text.size() + 1), slice);
            break;
        }
        case 4: {
            const std::string other = seeds[pick(std::size(seeds))];
            const std::size_t at = pick(other.size());
            text.insert(pick(text.size() + 1), other.substr(at, 1 + pick(24)));
            break;
        }
        case 5:
            text.resize(pick(text.size() + 1));
            break;
        default:
            if (!text.empty()) {
                text[pick(text.size())] ^= static_cast<char>(1 << pick(8));
            }
            break;
        }
    }
    return text;
}

TEST(JSONFuzz, EveryMutationIsReadOrRefusedAndTheScannerAgrees) {
    std::mt19937_64 random(0x6D6F6F726C616E65ULL);
    // Texts that were read are mutated further, so the loop reaches deeper than one step from
    // the seeds while staying mostly near valid JSON.
    std::vector<std::string> pool(std::begin(seeds), std::end(seeds));
    // Both sides of the nesting limit, so that mutations cross it.
    for (std::size_t levels : {510, 512}) {
        pool.push_back(std::string(levels, '[') + "{\"id\":1e308}" + std::string(levels, ']'));
    }
    std::size_t read = 0;
    std::size_t refused = 0;
    for (int round = 0; round < 10000; ++round) {
        const std::string text = mutate(
            pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)], random);
        SCOPED_TRACE(::testing::PrintToString(text));

        const JSONScan::Result scan = JSONScan::scan(text);
        const std::optional<JSONValue> id = JSONScan::topLevelID(text, scan);
        if (id) {
            EXPECT_TRUE(id->stringValue() || id->intValue() || id->exactNumberText());
        }
        try {
            const JSONValue value = JSONValue::parse(text);
            ++read;
            if (text.size() < 4096) {
                if (pool.size() < 512) {
                    pool.push_back(text);
                } else {
                    pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)] =
                        text;
                }
            }
            // Whatever is read is valid syntax, and writes text that reads back equal.
            EXPECT_TRUE(scan.isValid);
            for (bool pretty : {false, true}) {
                const std::string written = value.serialized(pretty);
                const JSONValue again = JSONValue::parse(written);
                EXPECT_EQ(again.serialized(pretty), written);
                EXPECT_EQ(again, value);
            }
        } catch (const JSONParseError &error) {
            ++refused;
            EXPECT_FALSE(error.description.empty());
            EXPECT_LE(error.offset, text.size());
            // Valid syntax is refused only at the reader's limits.
            if (scan.isValid) {
                EXPECT_TRUE(error.kind == JSONParseError::Kind::tooDeep ||
                            error.kind == JSONParseError::Kind::numberOutOfRange)
                    << error.description;
            }
        }
    }
    // The mutations must reach both outcomes for the loop to mean anything.
    EXPECT_GT(read, 1000u);
    EXPECT_GT(refused, 1000u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
