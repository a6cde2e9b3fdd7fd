// Limits on the custom app-icon assets a settings document carries: a map from asset ID to the
// Base64 text of a PNG, and the set of asset IDs that tiles refer to.
//
//     try {
//         AppIconAssets::validateBudgets(settings.appIconAssets, references);
//     } catch (const AppIconAssetError &error) {
//         if (error.kind() == AppIconAssetError::Kind::totalByteLimit) ...
//     }
//
// The budgets bound what a document can make the application hold in memory; they decode no
// image and do not check that IDs are digests (that is the full validation of imports).
#pragma once

#include "core/foundation/RawEnum.h"

#include <cstddef>
#include <exception>
#include <map>
#include <set>
#include <string>

namespace moorlane {

// The failures of the asset functions. They carry no text for people: the application words
// them; what() is the case name.
class AppIconAssetError : public std::exception {
  public:
    enum class Kind {
        assetCount,
        textLimit,
        assetByteLimit,
        totalByteLimit,
        malformedID,
        invalidBase64,
        hashMismatch,
        invalidImage,
        missingReference,
        collision,
    };

    explicit AppIconAssetError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const char *what() const noexcept override;

  private:
    Kind kind_;
};

template <> struct RawEnumTable<AppIconAssetError::Kind> {
    using K = AppIconAssetError::Kind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, assetCount),       MOORLANE_RAW_CASE(K, textLimit),
        MOORLANE_RAW_CASE(K, assetByteLimit),   MOORLANE_RAW_CASE(K, totalByteLimit),
        MOORLANE_RAW_CASE(K, malformedID),      MOORLANE_RAW_CASE(K, invalidBase64),
        MOORLANE_RAW_CASE(K, hashMismatch),     MOORLANE_RAW_CASE(K, invalidImage),
        MOORLANE_RAW_CASE(K, missingReference), MOORLANE_RAW_CASE(K, collision)};
};

namespace AppIconAssets {

using AssetMap = std::map<std::string, std::string>;

inline constexpr std::size_t maxAssetCount = 128;
// Limits of IDs and values count UTF-8 bytes.
inline constexpr std::size_t maxIDBytes = 200;
// The Base64 length of 1 MiB.
inline constexpr std::size_t maxValueBytes = 1398104;
// 512 more than the Base64 length of 2 MiB.
inline constexpr std::size_t maxTotalValueBytes = 2796716;
inline constexpr std::size_t maxAssetBytes = 1048576;
inline constexpr std::size_t maxTotalAssetBytes = 2097152;

// Applies the count and text limits, then the decoded-size budgets, in that order, and throws
// the first failure. A value that is not valid Base64 is not refused here; it counts three
// bytes per group of four characters (a partial group counted whole) toward the total.
void validateBudgets(const AssetMap &assets, const std::set<std::string> &references);

} // namespace AppIconAssets

} // namespace moorlane
