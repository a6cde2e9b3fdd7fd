/*
 * Measures an asset map in two passes, string lengths first and decoded sizes second, so nothing
 * is decoded until the lengths are known to be bounded. Both passes only read the map and throw
 * AppIconAssetError at the first excess.
 */
#include "core/geometry/AppIconAssets.h"

#include "core/foundation/Base64.h"

namespace moorlane {

const char *AppIconAssetError::what() const noexcept { return rawValue(kind_).data(); }

namespace AppIconAssets {

namespace {

void validateTextLimits(const AssetMap &assets, const std::set<std::string> &references) {
    if (assets.size() > maxAssetCount) {
        throw AppIconAssetError(AppIconAssetError::Kind::assetCount);
    }
    std::size_t total = 0;
    for (const auto &[id, value] : assets) {
        // The subtraction cannot wrap, because total never passes maxTotalValueBytes. After two
        // values of 1398104 bytes total is 2796208, which leaves room for 508 more.
        if (id.size() > maxIDBytes || value.size() > maxValueBytes ||
            value.size() > maxTotalValueBytes - total) {
            throw AppIconAssetError(AppIconAssetError::Kind::textLimit);
        }
        total += value.size();
    }
    for (const auto &reference : references) {
        if (reference.size() > maxIDBytes) {
            throw AppIconAssetError(AppIconAssetError::Kind::textLimit);
        }
    }
}

} // namespace

void validateBudgets(const AssetMap &assets, const std::set<std::string> &references) {
    validateTextLimits(assets, references);
    std::size_t total = 0;
    for (const auto &[id, value] : assets) {
        std::size_t size = 0;
        if (auto bytes = Base64::decode(value)) {
            size = bytes->size();
            if (size > maxAssetBytes) {
                throw AppIconAssetError(AppIconAssetError::Kind::assetByteLimit);
            }
        } else {
            // The estimate counts toward the total only: 1398104 undecodable characters count as
            // 1048578 bytes and are not held against maxAssetBytes.
            size = Base64::decodedSizeEstimate(value.size());
        }
        // The text limits keep every size and the sum far below overflow.
        total += size;
        if (total > maxTotalAssetBytes) {
            throw AppIconAssetError(AppIconAssetError::Kind::totalByteLimit);
        }
    }
}

} // namespace AppIconAssets
} // namespace moorlane
