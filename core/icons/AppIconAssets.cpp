/*
 * Turns pictures into assets keyed by digest and admits assets into a map under shared limits. The
 * public functions that take a map all run validateBudgets before anything else, so lengths are
 * bounded before any value is decoded. A foreign map goes through validateImport, whose result
 * type is what merging accepts; a new picture goes through prepare, whose result goes to
 * inserting. Both paths end in unionInto, which builds a new map and leaves its inputs as they
 * were.
 */
#include "core/icons/AppIconAssets.h"

#include "foundation/Base64.h"
#include "foundation/Sha256.h"
#include "core/icons/AppIconImageCodec.h"

#include <algorithm>
#include <array>
#include <optional>

namespace moorlane {

const char *AppIconAssetError::what() const noexcept { return rawValue(kind_).data(); }

const char *AppIconAssignmentError::what() const noexcept { return rawValue(kind_).data(); }

namespace AppIconAssets {

namespace {

using AssetErrorKind = AppIconAssetError::Kind;

void validateTextLimits(const AssetMap &assets, const std::set<std::string> &references) {
    if (assets.size() > maxAssetCount) {
        throw AppIconAssetError(AssetErrorKind::assetCount);
    }
    std::size_t total = 0;
    for (const auto &[id, value] : assets) {
        // Comparing with the room left, not with a sum, keeps the arithmetic from wrapping; total
        // is at most maxTotalValueBytes on every pass, so the difference is never negative.
        if (id.size() > maxIDBytes || value.size() > maxValueBytes ||
            value.size() > maxTotalValueBytes - total) {
            throw AppIconAssetError(AssetErrorKind::textLimit);
        }
        total += value.size();
    }
    for (const auto &reference : references) {
        if (reference.size() > maxIDBytes) {
            throw AppIconAssetError(AssetErrorKind::textLimit);
        }
    }
}

// Base64::decode accepts only the text its encoder writes, so a value that decodes is also in
// its canonical form: no missing padding, line breaks or stray bits.
std::optional<Bytes> decodeCanonical(const std::string &value) { return Base64::decode(value); }

std::string digestHex(std::span<const std::uint8_t> bytes) {
    return Sha256::hex(Sha256::hash(bytes));
}

// The base is checked on its own first, so a local map over budget fails even when there is
// nothing to add. A clash of texts is thrown before the result's budgets are looked at.
AssetMap unionInto(const AssetMap &base, const AssetMap &additions) {
    validateBudgets(base, {});
    AssetMap result = base;
    for (const auto &[id, value] : additions) {
        // When the ID is already present, emplace changes nothing and at points to the existing
        // entry. An equal text is then accepted silently, so adding the same picture twice gives
        // the same map.
        const auto [at, inserted] = result.emplace(id, value);
        if (!inserted && at->second != value) {
            throw AppIconAssetError(AssetErrorKind::collision);
        }
    }
    // Two maps within the limits can exceed them together: 100 assets joined with 100 others make
    // 200, over the 128 allowed.
    validateBudgets(result, {});
    return result;
}

} // namespace

bool isWellFormedID(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

PreparedAppIconAsset prepare(std::span<const std::uint8_t> source) {
    Bytes png = AppIconImageCodec::normalize(source, /*dockSize=*/true);
    // The digest is of the normalized PNG, not of the source file, so files that normalize to the
    // same bytes share one ID. Both texts must be made before png is moved into the result.
    std::string id = digestHex(png);
    std::string encoded = Base64::encode(png);
    return PreparedAppIconAsset{std::move(id), std::move(encoded), std::move(png)};
}

void validateBudgets(const AssetMap &assets, const std::set<std::string> &references) {
    validateTextLimits(assets, references);
    std::size_t total = 0;
    for (const auto &[id, value] : assets) {
        std::size_t size = 0;
        // The decoded bytes live for one pass of the loop, so only one asset is held decoded at a
        // time.
        if (auto bytes = Base64::decode(value)) {
            size = bytes->size();
            if (size > maxAssetBytes) {
                throw AppIconAssetError(AssetErrorKind::assetByteLimit);
            }
        } else {
            size = Base64::decodedSizeEstimate(value.size());
        }
        // The text limits keep every size and the sum far below overflow.
        total += size;
        // Reaching the limit exactly is allowed: two assets of 1048576 bytes make 2097152 and
        // pass.
        if (total > maxTotalAssetBytes) {
            throw AppIconAssetError(AssetErrorKind::totalByteLimit);
        }
    }
}

void validateLocalStructure(const AssetMap &assets, const std::set<std::string> &references) {
    validateBudgets(assets, references);
}

ValidatedAppIconAssets validateImport(const AssetMap &assets,
                                      const std::set<std::string> &references) {
    validateBudgets(assets, references);
    // The decoded bytes are kept for the image stage; the budgets bound them to 2 MiB in all.
    std::vector<Bytes> decoded;
    decoded.reserve(assets.size());
    for (const auto &[id, value] : assets) {
        if (!isWellFormedID(id)) {
            throw AppIconAssetError(AssetErrorKind::malformedID);
        }
        // Only one text is accepted for given bytes, so two validated maps that share an ID share
        // its text too, and unionInto finds no collision between them.
        auto bytes = decodeCanonical(value);
        if (!bytes) {
            throw AppIconAssetError(AssetErrorKind::invalidBase64);
        }
        if (digestHex(*bytes) != id) {
            throw AppIconAssetError(AssetErrorKind::hashMismatch);
        }
        decoded.push_back(std::move(*bytes));
    }
    // This runs one way only: an asset that no reference names is not refused.
    for (const auto &reference : references) {
        if (!isWellFormedID(reference)) {
            throw AppIconAssetError(AssetErrorKind::malformedID);
        }
        if (!assets.contains(reference)) {
            throw AppIconAssetError(AssetErrorKind::missingReference);
        }
    }
    // The stored-image check refuses anything but one complete PNG of 128 or 512 pixels a side,
    // animations included.
    for (const Bytes &png : decoded) {
        // Only success matters here; the decoded bitmap is dropped.
        if (!AppIconImageCodec::decodeStoredPNG(png)) {
            throw AppIconAssetError(AssetErrorKind::invalidImage);
        }
    }
    return ValidatedAppIconAssets{assets};
}

std::vector<AppIconAssetDiagnostic> localDiagnostics(const AssetMap &assets,
                                                     const std::set<std::string> &references) {
    validateBudgets(assets, references);
    constexpr auto kindCount = rawEnumEntries<AppIconAssetDiagnosticKind>().size();
    // One slot per kind, indexed by caseIndex and starting at zero.
    std::array<std::int64_t, kindCount> counts{};
    const auto count = [&](AppIconAssetDiagnosticKind kind) { ++counts[caseIndex(kind)]; };

    for (const auto &[id, value] : assets) {
        const bool wellFormed = isWellFormedID(id);
        if (!wellFormed) {
            count(AppIconAssetDiagnosticKind::invalidAssetID);
        }
        const auto bytes = decodeCanonical(value);
        if (!bytes) {
            count(AppIconAssetDiagnosticKind::invalidBase64);
            continue;
        }
        // An ID of the wrong form could never equal a digest, so it is counted once as invalid and
        // not again as a mismatch.
        if (wellFormed && digestHex(*bytes) != id) {
            count(AppIconAssetDiagnosticKind::hashMismatch);
        }
    }
    for (const auto &reference : references) {
        if (!isWellFormedID(reference)) {
            count(AppIconAssetDiagnosticKind::invalidReferenceID);
        }
        // Both checks apply to each reference: "abc" absent from the map adds one to
        // invalidReferenceID and one to missingReference.
        if (!assets.contains(reference)) {
            count(AppIconAssetDiagnosticKind::missingReference);
        }
    }

    std::vector<AppIconAssetDiagnostic> diagnostics;
    // Walking the enum's table fixes the order of the result; kinds with a zero count are left
    // out, so a map without such damage gives an empty vector.
    for (const auto &entry : rawEnumEntries<AppIconAssetDiagnosticKind>()) {
        if (const auto n = counts[caseIndex(entry.value)]; n > 0) {
            diagnostics.push_back({entry.value, n});
        }
    }
    return diagnostics;
}

AssetMap merging(const AssetMap &local, const ValidatedAppIconAssets &foreign) {
    return unionInto(local, foreign.encodedValues);
}

// The ID and text are taken as prepare made them, without hashing again; pngBytes does not enter
// the map.
AssetMap inserting(const PreparedAppIconAsset &asset, const AssetMap &assets) {
    return unionInto(assets, {{asset.id, asset.encodedPNG}});
}

} // namespace AppIconAssets
} // namespace moorlane
