/*
 * Checks that the identities of content, rendering and items survive being written as JSON and
 * read back, and that an arrangement scope has exactly one valid JSON shape. The first test sends
 * whole values through encoder, writer, parser and decoder, then checks equality and hashing. The
 * second feeds hand-written JSON to the scope decoder, including shapes it must refuse.
 */
#include "core/model/ContentContext.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Each call draws new random identifiers, so two results differ even for the same generation. The
// large number is the highest unsigned 64-bit value; it would change if the JSON path went through
// a double or a signed integer.
ContentContext context(std::uint64_t generation) {
    return {{Uuid::random(), StoreIdentity::unboundSource()},
            ArrangementScope::preset(2),
            Uuid::random(),
            Uuid::random(),
            18446744073709551615ull,
            generation};
}

TEST(ContentContext, RoundTripsEveryValue) {
    const ContentContext content = context(7);
    const RenderContext render{content, Uuid::random(), 3};
    const QualifiedItemIdentity item{content.store, ArrangementScope::current(), content.setID,
                                     content.tabID, Uuid::random()};
    // Goes through real text instead of stopping at the JSON value, so a loss in the writer or
    // parser shows up too.
    const auto back = [](const auto &value) {
        using T = std::decay_t<decltype(value)>;
        return decodeValue<T>(parseDocument(writeDocument(encodeValue(value))));
    };
    EXPECT_EQ(back(content), content);
    EXPECT_EQ(back(render), render);
    EXPECT_EQ(back(item), item);
    EXPECT_EQ(encodeValue(content)["store"]["effectiveURL"], "moorlane-unbound:settings");

    // Copied so that the generation is the one difference; that alone must make the values
    // unequal.
    ContentContext other = content;
    other.arrangementGeneration = 8;
    EXPECT_NE(other, content);
    // Two equal values and one different value leave two entries, which needs equal values to have
    // equal hashes.
    EXPECT_EQ(std::unordered_set<ContentContext>({content, content, other}).size(), 2u);
}

TEST(ArrangementScope, ReadsExactlyOneOfItsKeys) {
    const struct {
        const char *json;
        // Absent means that decoding must fail. Keys that are not scope names are not counted, so
        // "current" beside "other" is accepted, while none or both of the known keys is an error.
        std::optional<ArrangementScope> scope;
    } cases[] = {
        {R"({"preset":{"slot":2}})", ArrangementScope::preset(2)},
        {R"({"current":{}})", ArrangementScope::current()},
        {R"({"current":{"x":1},"other":3})", ArrangementScope::current()},
        {R"({})", std::nullopt},
        {R"({"current":{},"preset":{"slot":1}})", std::nullopt},
    };
    for (const auto &c : cases) {
        if (c.scope) {
            EXPECT_EQ(decodeValue<ArrangementScope>(parseDocument(c.json)), *c.scope) << c.json;
            continue;
        }
        // Caught by hand because the kind and the text of the error are checked, which
        // EXPECT_THROW alone cannot do.
        try {
            decodeValue<ArrangementScope>(parseDocument(c.json));
            FAIL() << c.json;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
        }
    }
    // One known key is not enough: its slot must be a number, and text holding digits is refused.
    EXPECT_THROW(decodeValue<ArrangementScope>(parseDocument(R"({"preset":{"slot":"2"}})")),
                 DecodingError);
    EXPECT_EQ(writeCompact(encodeValue(ArrangementScope::current())), R"({"current":{}})");
    EXPECT_EQ(writeCompact(encodeValue(ArrangementScope::preset(3))), R"({"preset":{"slot":3}})");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
