// Custom app-icon assets as data. A settings document carries them in one map from asset ID to
// the Base64 text of a square PNG; the ID is the SHA-256 of the PNG in lower-case hexadecimal,
// so one picture used by several tiles, tabs or presets is stored once.
//
//     PreparedAppIconAsset asset = AppIconAssets::prepare(fileBytes);   // 128 × 128 PNG
//     AppIconAssets::AssetMap assets = AppIconAssets::inserting(asset, settings.appIconAssets);
//
//     ValidatedAppIconAssets foreign = AppIconAssets::validateImport(imported, references);
//     assets = AppIconAssets::merging(assets, foreign);
//
// The budgets (validateBudgets, validateLocalStructure) bound what a map can make the application
// hold in memory; they decode no image and do not check that IDs are digests. validateImport is
// the full check of assets from outside: well-formed IDs, canonical Base64, matching digests and
// PNGs that the stored-image check of AppIconImageCodec accepts. An ID is never used as anything
// but a key of the map.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Why a tile could not take a custom icon; what() is the case name.
class AppIconAssignmentError : public std::exception {
  public:
    enum class Kind {
        missingItem, // no tile with the ID in the addressed layout
        notAnApp,    // the tile is not an application tile
    };

    explicit AppIconAssignmentError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const char *what() const noexcept override;

  private:
    Kind kind_;
};

template <> struct RawEnumTable<AppIconAssignmentError::Kind> {
    using K = AppIconAssignmentError::Kind;
    static constexpr RawEnumEntry<K> entries[] = {MOORLANE_RAW_CASE(K, missingItem),
                                                  MOORLANE_RAW_CASE(K, notAnApp)};
};

// An icon made from an image file, ready to be put into a document's asset map.
struct PreparedAppIconAsset {
    std::string id;         // the asset ID: SHA-256 of pngBytes, lower-case hexadecimal
    std::string encodedPNG; // the map's value: standard Base64 of pngBytes
    Bytes pngBytes;

    bool operator==(const PreparedAppIconAsset &) const = default;
};

// An asset map that passed AppIconAssets::validateImport.
struct ValidatedAppIconAssets {
    std::map<std::string, std::string> encodedValues;

    bool operator==(const ValidatedAppIconAssets &) const = default;
};

enum class AppIconAssetDiagnosticKind {
    invalidAssetID,
    invalidReferenceID,
    invalidBase64,
    hashMismatch,
    missingReference,
};

template <> struct RawEnumTable<AppIconAssetDiagnosticKind> {
    using K = AppIconAssetDiagnosticKind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, invalidAssetID), MOORLANE_RAW_CASE(K, invalidReferenceID),
        MOORLANE_RAW_CASE(K, invalidBase64), MOORLANE_RAW_CASE(K, hashMismatch),
        MOORLANE_RAW_CASE(K, missingReference)};
};

// How many assets or references show one kind of damage (at least 1).
struct AppIconAssetDiagnostic {
    AppIconAssetDiagnosticKind kind;
    std::int64_t count;

    bool operator==(const AppIconAssetDiagnostic &) const = default;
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

// Exactly 64 characters "0"-"9" and "a"-"f": the form of an asset ID and of a reference.
bool isWellFormedID(std::string_view text);

// The icon of an image file (PNG or JPEG) as a 128 × 128 PNG with its ID and Base64 text.
// Throws the AppIconImageError of AppIconImageCodec::normalize.
PreparedAppIconAsset prepare(std::span<const std::uint8_t> source);

// Applies the count and text limits, then the decoded-size budgets, in that order, and throws
// the first failure. A value that is not valid Base64 is not refused here; it counts three
// bytes per group of four characters (a partial group counted whole) toward the total.
void validateBudgets(const AssetMap &assets, const std::set<std::string> &references);
// What a document must keep to be read and written: exactly the budgets.
void validateLocalStructure(const AssetMap &assets, const std::set<std::string> &references);

// The full check of assets from outside, by stages: the budgets; every entry's ID, Base64 and
// digest; every reference's form and presence; every entry's image. Throws the first failure of
// the first stage that fails; the map comes back unchanged.
ValidatedAppIconAssets validateImport(const AssetMap &assets,
                                      const std::set<std::string> &references);

// Damage counted instead of thrown, one diagnostic per kind that occurs, in kind order. Throws
// only when the budgets fail. Decodes no image.
std::vector<AppIconAssetDiagnostic> localDiagnostics(const AssetMap &assets,
                                                     const std::set<std::string> &references);

// The union of the foreign assets into the local ones. One ID standing for two different texts
// is a collision; the budgets apply to the local map and to the result.
AssetMap merging(const AssetMap &local, const ValidatedAppIconAssets &foreign);
// The map with the asset added, under the same rules as merging.
AssetMap inserting(const PreparedAppIconAsset &asset, const AssetMap &assets);

} // namespace AppIconAssets

} // namespace moorlane
