/*
 * Hands out what a finished read supports: the settings a writer may start from, their proven
 * form, and the presets as text. The results point into the read itself, so it must outlive them.
 */
#include "core/store/SettingsRead.h"

#include "core/settings/SettingsReadError.h"

namespace moorlane {

const DockSettings &SettingsRead::requireWritableSettings() const {
    switch (outcome.kind()) {
    case Outcome::Kind::recoveryRequired:
        throw SettingsReadError::recoveryRequired(outcome.reason());
    case Outcome::Kind::unsupportedSchema:
        throw SettingsReadError::unsupportedSchema(outcome.version());
    case Outcome::Kind::capacityExceeded:
        throw SettingsReadError::capacityExceeded(outcome.bytes());
    case Outcome::Kind::missing:
    case Outcome::Kind::ready:
    case Outcome::Kind::migrationPending:
    case Outcome::Kind::upgradePending:
        break;
    }
    // A permitted outcome does not by itself guarantee a document, and dereferencing an empty
    // optional is undefined.
    if (!settings) {
        throw SettingsReadError::recoveryRequired("No readable settings.");
    }
    return *settings;
}

std::optional<DockSettings::ProvenForm> SettingsRead::provenForm() const {
    const bool proven =
        outcome.kind() == Outcome::Kind::ready || outcome.kind() == Outcome::Kind::upgradePending;
    if (!proven || !settings || !measure) {
        return std::nullopt;
    }
    return DockSettings::ProvenForm{&*settings, *measure};
}

std::optional<WrittenPresets> SettingsRead::writtenPresets() const {
    // The span must end within the bytes, because substr throws for a start past the end and
    // silently shortens an overlong length: of 100 bytes, begin 90 with length 10 passes, length
    // 11 does not.
    if (outcome.kind() != Outcome::Kind::ready || !storedAsRead || !settings || !effectiveBytes ||
        !presetsSpan || presetsSpan->begin + presetsSpan->length > effectiveBytes->size()) {
        return std::nullopt;
    }
    return WrittenPresets{&settings->presets,
                          textOf(*effectiveBytes).substr(presetsSpan->begin, presetsSpan->length)};
}

} // namespace moorlane
