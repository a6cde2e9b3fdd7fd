/*
 * Pins down how maps from image digest to Base64 text are checked, counted and combined. Two
 * helpers turn a thrown AppIconAssetError into an optional kind, so a table row can state
 * acceptance as nullopt and refusal as a kind. Budget tests work mainly on synthetic texts under
 * numbered keys, while import, diagnostics and merge tests encode real pictures and take key and
 * text from the same bytes. Several rows break more than one rule, and the kind they expect fixes
 * the order in which the checks run.
 */
#include "core/icons/AppIconAssets.h"

#include "foundation/Base64.h"
#include "foundation/Sha256.h"
#include "core/icons/AppIconImageCodec.h"
#include "tests/core/icons/TestImages.h"

#include <gtest/gtest.h>

#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = AppIconAssetError::Kind;
using AppIconAssets::AssetMap;

// The text decodes to exactly this many bytes. Sizes 1048576 and 1048577 both encode to 1398104
// characters and differ only in padding, two '=' against one, so the cases around 1 MiB cannot be
// told apart by text length.
std::string asset(std::size_t bytes) {
    return Base64::encode(std::vector<std::uint8_t>(bytes, 0x5a));
}

// Pads on the left to 64 characters, so 7 becomes 63 zeros and a 7. Different n give different
// keys; n must not be negative, or the minus sign would land behind the padding.
std::string id(int n) {
    std::string text = std::to_string(n);
    return std::string(64 - text.size(), '0') + text;
}

std::optional<Kind> failure(const AssetMap &assets, const std::set<std::string> &references = {}) {
    try {
        AppIconAssets::validateBudgets(assets, references);
        return std::nullopt;
    } catch (const AppIconAssetError &error) {
        return error.kind();
    }
}

TEST(AppIconAssets, BudgetsInOrder) {
    AssetMap full;
    for (int i = 0; i < 128; ++i) {
        full[id(i)] = "AAAA";
    }
    AssetMap tooMany = full;
    tooMany[std::string(300, 'a')] = "x"; // the count is checked before any text

    const std::string oneMiB = asset(1048576);
    const std::string invalidLong(AppIconAssets::maxValueBytes, '!');
    // Two 1 MiB assets make 2796208 characters and 2097152 decoded bytes, which is just allowed.
    // Four more characters overrun only the decoded total. With 600 more both totals are overrun,
    // and textLimit is reported because texts are measured before decoded sizes.
    const struct {
        const char *name;
        AssetMap assets;
        std::set<std::string> references;
        std::optional<Kind> expected;
    } cases[] = {
        {"128 assets", full, {}, std::nullopt},
        {"129 assets", tooMany, {}, Kind::assetCount},
        {"key of 200 bytes", {{std::string(200, 'a'), "AAAA"}}, {}, std::nullopt},
        {"key of 201 bytes", {{std::string(201, 'a'), "AAAA"}}, {}, Kind::textLimit},
        {"reference of 201 bytes", {}, {std::string(201, 'a')}, Kind::textLimit},
        {"value one byte too long",
         {{id(1), std::string(AppIconAssets::maxValueBytes + 1, 'A')}},
         {},
         Kind::textLimit},
        {"exactly 1 MiB", {{id(1), oneMiB}}, {}, std::nullopt},
        {"one byte more", {{id(1), asset(1048577)}}, {}, Kind::assetByteLimit},
        {"invalid text is estimated, never over one asset's limit",
         {{id(1), invalidLong}},
         {},
         std::nullopt},
        {"two MiB in all", {{id(1), oneMiB}, {id(2), oneMiB}}, {}, std::nullopt},
        {"past two MiB",
         {{id(1), oneMiB}, {id(2), oneMiB}, {id(3), "AAAA"}},
         {},
         Kind::totalByteLimit},
        {"an invalid text's estimate counts toward the total",
         {{id(1), oneMiB}, {id(2), oneMiB}, {id(3), "A"}},
         {},
         Kind::totalByteLimit},
        {"all texts together too long",
         {{id(1), oneMiB}, {id(2), oneMiB}, {id(3), std::string(600, '!')}},
         {},
         Kind::textLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.assets, c.references), c.expected);
    }
}

using namespace testimages;

const Rgba teal{0, 128, 128, 255};

std::string digestOf(const Bytes &bytes) { return Sha256::hex(Sha256::hash(bytes)); }

// The map entry of an image: its digest and its Base64 text.
std::pair<std::string, std::string> entryOf(const Bytes &png) {
    // The digest covers the PNG bytes, not the Base64 text. Both come from the same bytes, so
    // damage made before this call never shows up as a hash mismatch.
    return {digestOf(png), Base64::encode(png)};
}

Bytes iconPng(int side, Rgba colour = teal) {
    return encodeTestPng(TestPixels::filled(side, side, colour));
}

// Does for any call what failure does for validateBudgets. The call's return value is dropped, so
// a caller who needs it assigns it inside the lambda. An AppIconImageError is not caught here and
// would fail the test.
template <class F> std::optional<Kind> assetFailure(F &&call) {
    try {
        call();
        return std::nullopt;
    } catch (const AppIconAssetError &error) {
        return error.kind();
    }
}

TEST(AppIconAssets, PrepareMakesADockSizedIconWithItsDigestAndText) {
    const auto asset = AppIconAssets::prepare(encodeTestJpeg(TestPixels::filled(1000, 500, teal)));
    EXPECT_EQ(asset.id, digestOf(asset.pngBytes));
    EXPECT_TRUE(AppIconAssets::isWellFormedID(asset.id));
    EXPECT_EQ(asset.encodedPNG, Base64::encode(asset.pngBytes));
    const auto icon = AppIconImageCodec::decodeStoredPNG(asset.pngBytes);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 128);
    EXPECT_EQ(
        AppIconAssets::validateImport({{asset.id, asset.encodedPNG}}, {asset.id}).encodedValues,
        (AssetMap{{asset.id, asset.encodedPNG}}));

    const std::string text = "not an image at all";
    try {
        // An unreadable source surfaces as the codec's own error, not as AppIconAssetError, so
        // assetFailure would not catch it. The span only borrows the text, which outlives the
        // call.
        AppIconAssets::prepare(
            std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
        ADD_FAILURE() << "text was accepted";
    } catch (const AppIconImageError &error) {
        EXPECT_EQ(error.kind(), AppIconImageError::Kind::invalidImage);
    }
}

TEST(AppIconAssets, LocalStructureIsTheBudgets) {
    AssetMap tooMany;
    for (int i = 0; i < 129; ++i) {
        tooMany[id(i)] = "AAAA";
    }
    EXPECT_EQ(assetFailure([&] { AppIconAssets::validateLocalStructure(tooMany, {}); }),
              Kind::assetCount);
    // Budgets only: damage that the full check refuses passes here.
    EXPECT_EQ(assetFailure([] {
                  AppIconAssets::validateLocalStructure({{"ID", "%%"}}, {std::string(64, 'f')});
              }),
              std::nullopt);
}

// The rows with two faults show budgets ahead of Base64 and references, and both of those ahead of
// images, even when the faults sit in different entries.
TEST(AppIconAssets, ImportAcceptsOnlyWholeSquareStoredPngsUnderTheirDigest) {
    const auto small = entryOf(iconPng(128));
    const auto large = entryOf(iconPng(512, {200, 10, 10, 128}));
    const auto odd = entryOf(iconPng(256));
    const auto jpeg = entryOf(encodeTestJpeg(TestPixels::filled(128, 128, teal)));
    const auto animated = entryOf(animatedPng(TestPixels::filled(128, 128, teal)));
    std::string upper = small.first;
    for (char &c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string unpadded = small.second;
    // A PNG whose length is a multiple of 3 has no padding to remove. The ASSERT_NE below then
    // stops the test rather than let the row try unchanged text.
    while (unpadded.back() == '=') {
        unpadded.pop_back();
    }
    // 60 is a multiple of 4, so the break falls between two Base64 groups and splits none; it must
    // be refused even there.
    const std::string broken = small.second.substr(0, 60) + "\n" + small.second.substr(60);
    ASSERT_NE(unpadded, small.second);
    const std::string absent(64, 'a');

    const struct {
        const char *name;
        AssetMap assets;
        std::set<std::string> references;
        std::optional<Kind> expected;
    } cases[] = {
        {"128 and 512 pixels, referenced",
         {small, large},
         {small.first, large.first},
         std::nullopt},
        {"nothing at all", {}, {}, std::nullopt},
        {"256 pixels", {odd}, {}, Kind::invalidImage},
        {"a JPEG", {jpeg}, {}, Kind::invalidImage},
        {"an animated PNG", {animated}, {}, Kind::invalidImage},
        {"upper-case ID", {{upper, small.second}}, {}, Kind::malformedID},
        {"an ID that is a path",
         {{"../../" + std::string(58, 'a'), small.second}},
         {},
         Kind::malformedID},
        {"Base64 without padding", {{small.first, unpadded}}, {}, Kind::invalidBase64},
        {"Base64 with a line break", {{small.first, broken}}, {}, Kind::invalidBase64},
        {"another picture's digest", {{large.first, small.second}}, {}, Kind::hashMismatch},
        {"malformed reference", {small}, {"ABC"}, Kind::malformedID},
        {"missing reference", {small}, {absent}, Kind::missingReference},
        {"reference of 201 bytes counts before it is missing",
         {small},
         {std::string(201, 'a')},
         Kind::textLimit},
        {"entries before references before images", {odd}, {absent}, Kind::missingReference},
        {"Base64 before images", {odd, {absent, "%%%%"}}, {}, Kind::invalidBase64},
        {"an undecodable text counts toward the total first",
         {{id(1), asset(1048576)}, {id(2), asset(1048576)}, {id(3), "%"}},
         {},
         Kind::totalByteLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a result from an earlier row cannot stand in for one that a
        // throwing call never assigned.
        std::optional<ValidatedAppIconAssets> result;
        EXPECT_EQ(
            assetFailure([&] { result = AppIconAssets::validateImport(c.assets, c.references); }),
            c.expected);
        if (!c.expected) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->encodedValues, c.assets);
        }
    }
}

// Damaged pictures under their true digest reach the image stage: each passes or is refused as an
// invalid image, and none may crash or hang the check.
TEST(AppIconAssets, ImportOfMutatedPicturesPassesOrIsAnInvalidImage) {
    const Bytes original = encodeTestPng(TestPixels::noise(128, 128, 7, false));
    std::uint32_t state = 12345;
    // A linear congruential generator modulo 2^32 with a fixed start, so a failing round can be
    // replayed. Its low bits repeat quickly (the lowest merely alternates), so eight are shifted
    // away, leaving 24-bit values.
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        Bytes png = original;
        const int flips = 1 + int(next() % 8);
        for (int i = 0; i < flips; ++i) {
            png[next() % png.size()] = static_cast<std::uint8_t>(next());
        }
        // Every fourth round, 50 in all, also cuts the file. The remainder makes the new length
        // smaller than the old one, possibly zero.
        if (round % 4 == 0) {
            png.resize(next() % png.size());
        }
        const auto entry = entryOf(png);
        const auto failure = assetFailure([&] { AppIconAssets::validateImport({entry}, {}); });
        ASSERT_TRUE(!failure || *failure == Kind::invalidImage) << "round " << round;
        refused += failure ? 1 : 0;
    }
    // Guards against a loop in which the damage never mattered.
    EXPECT_GT(refused, 0);
}

TEST(AppIconAssets, DiagnosticsCountEveryKindOfDamage) {
    using D = AppIconAssetDiagnosticKind;
    const auto good = entryOf(iconPng(128));
    const auto other = entryOf(iconPng(128, {1, 2, 3, 255}));
    std::string upper = other.first;
    // Upper-case letters never occur in the digest, so this key differs from other.first and both
    // entries stay in the map.
    upper[0] = 'A';
    upper[1] = 'B';
    // "AB==" holds one byte in 12 bits: A is 000000 and B is 000001, so the last four bits are not
    // zero, as canonical Base64 requires.
    const AssetMap assets = {
        good,
        {upper, other.second},             // malformed ID; its digest is not compared
        {other.first, good.second},        // digest of another picture
        {std::string(64, 'c'), "AAA"},     // not Base64
        {"short", "AB=="},                 // malformed ID and no canonical Base64
        {std::string(64, 'd'), "not png"}, // not Base64 either
    };
    // "x" counts twice, as malformed and as missing, which together with the absent 64-character
    // ID makes two missing references.
    const std::set<std::string> references = {good.first, "x", std::string(64, 'e')};
    const std::vector<AppIconAssetDiagnostic> expected = {
        {D::invalidAssetID, 2}, {D::invalidReferenceID, 1}, {D::invalidBase64, 3},
        {D::hashMismatch, 1},   {D::missingReference, 2},
    };
    EXPECT_EQ(AppIconAssets::localDiagnostics(assets, references), expected);
    // Kinds that do not occur are left out instead of being reported with a count of zero.
    EXPECT_TRUE(AppIconAssets::localDiagnostics({good}, {good.first}).empty());
    EXPECT_EQ(assetFailure([] { AppIconAssets::localDiagnostics({}, {std::string(201, 'a')}); }),
              Kind::textLimit);
}

TEST(AppIconAssets, UnionKeepsOneTextPerIDWithinTheBudgets) {
    const auto a = entryOf(iconPng(128));
    const auto b = entryOf(iconPng(128, {9, 9, 9, 255}));
    const AssetMap local = {a};
    const auto validated = AppIconAssets::validateImport({a, b}, {});

    // The same ID with the same text is a duplicate, not a collision; only a different text under
    // a known ID is refused, as the third check shows.
    EXPECT_EQ(AppIconAssets::merging(local, ValidatedAppIconAssets{local}), local);
    EXPECT_EQ(AppIconAssets::merging(local, validated), (AssetMap{a, b}));
    EXPECT_EQ(assetFailure([&] {
                  AppIconAssets::merging(local, ValidatedAppIconAssets{{{a.first, b.second}}});
              }),
              Kind::collision);

    const PreparedAppIconAsset prepared{b.first, b.second, iconPng(128, {9, 9, 9, 255})};
    EXPECT_EQ(AppIconAssets::inserting(prepared, local), (AssetMap{a, b}));
    EXPECT_EQ(AppIconAssets::inserting(prepared, {b}), (AssetMap{b}));
    EXPECT_EQ(assetFailure([&] {
                  AppIconAssets::inserting({a.first, b.second, {}}, local);
              }),
              Kind::collision);

    // The result must stay within the budgets, and so must the map it starts from.
    const AssetMap twoMiB = {{id(1), asset(1048576)}, {id(2), asset(1048576)}};
    // The union overruns both totals, yet the text limit is reported because it is checked first.
    EXPECT_EQ(assetFailure([&] { AppIconAssets::merging(twoMiB, validated); }), Kind::textLimit);
    AssetMap crowded;
    for (int i = 0; i < 128; ++i) {
        crowded[id(i)] = "AAAA";
    }
    EXPECT_EQ(assetFailure([&] { AppIconAssets::inserting(prepared, crowded); }), Kind::assetCount);
    // Keys 0 to 127 fill the map; this one makes 129, so even merging nothing into it must fail.
    crowded[id(128)] = "AAAA";
    EXPECT_EQ(assetFailure([&] { AppIconAssets::merging(crowded, ValidatedAppIconAssets{}); }),
              Kind::assetCount);
}

TEST(AppIconAssets, ErrorNamesItsCase) {
    EXPECT_STREQ(AppIconAssetError(Kind::totalByteLimit).what(), "totalByteLimit");
    EXPECT_STREQ(AppIconAssetError(Kind::malformedID).what(), "malformedID");
    EXPECT_STREQ(AppIconAssignmentError(AppIconAssignmentError::Kind::notAnApp).what(), "notAnApp");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
