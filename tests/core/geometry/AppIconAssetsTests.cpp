/*
 * Checks the limits that AppIconAssets::validateBudgets() sets on a map from asset id to Base64
 * text: the number of assets, the length of keys, references and values, and the decoded size of
 * one asset and of them together. Small builders make ids and texts, and failure() turns the
 * thrown AppIconAssetError into its Kind so that one table can hold both passing and failing
 * input. Some cases break more than one limit, to fix which is reported first.
 */
#include "core/geometry/AppIconAssets.h"

#include "core/foundation/Base64.h"

#include <gtest/gtest.h>

#include <optional>

namespace moorlane {
namespace {

using Kind = AppIconAssetError::Kind;
using AppIconAssets::AssetMap;

std::string asset(std::size_t bytes) {
    return Base64::encode(std::vector<std::uint8_t>(bytes, 0x5a));
}

std::string id(int n) {
    std::string text = std::to_string(n);
    // Pads the number with zeros to 64 characters, so ids differ by number and stay well under the
    // 200-byte key limit.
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
    // Text length can't tell 1 MiB from one byte more: 1048576 and 1048577 bytes both encode to
    // 349526 groups of four, or 1398104 characters, and differ only in padding. The limit for one
    // asset therefore has to be judged by decoded size. The total allows 2097152 bytes, so the
    // three bytes of AAAA already exceed it.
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

TEST(AppIconAssets, ErrorNamesItsCase) {
    EXPECT_STREQ(AppIconAssetError(Kind::totalByteLimit).what(), "totalByteLimit");
    EXPECT_STREQ(AppIconAssetError(Kind::malformedID).what(), "malformedID");
}

} // namespace
} // namespace moorlane
