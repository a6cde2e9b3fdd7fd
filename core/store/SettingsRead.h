// What one read of the settings found: the location read, the outcome, the
// document (when one could be decoded), the bytes as read, what was repaired
// or left out, the schema version named, and the identity of the file read.
// The dock manager keeps the read its settings came from; every writer starts
// from one through requireWritableSettings().
//
//     const DockSettings &start = read.requireWritableSettings();   // or throws
//     if (read.outcome.kind() == SettingsRead::Outcome::Kind::upgradePending) ...
//
// Immutable once made; safe to hand across threads.
#pragma once

#include "core/model/SettingsReadIssue.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsTargetBinding.h"
#include "foundation/Bytes.h"
#include "foundation/JsonTree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct SettingsRead {
    class Outcome {
      public:
        enum class Kind {
            // Cannot be used as it is; reason() is a sentence for the user.
            recoveryRequired,
            // The current file names a tabs schema above 5: left alone.
            unsupportedSchema,
            // The document would encode to more than the size limit.
            capacityExceeded,
            // No settings file: the settings are a new default document.
            missing,
            // A valid document of schema version 5.
            ready,
            // Only an older file exists and was converted; still to be written.
            migrationPending,
            // A valid document of schema version 4; still to be written as 5.
            upgradePending,
        };

        static Outcome recoveryRequired(std::string reason) {
            return Outcome(Kind::recoveryRequired, std::move(reason), 0);
        }
        static Outcome unsupportedSchema(std::int64_t version) {
            return Outcome(Kind::unsupportedSchema, {}, version);
        }
        static Outcome capacityExceeded(std::int64_t bytes) {
            return Outcome(Kind::capacityExceeded, {}, bytes);
        }
        static Outcome missing() { return Outcome(Kind::missing, {}, 0); }
        static Outcome ready() { return Outcome(Kind::ready, {}, 0); }
        static Outcome migrationPending() { return Outcome(Kind::migrationPending, {}, 0); }
        static Outcome upgradePending() { return Outcome(Kind::upgradePending, {}, 0); }

        Kind kind() const { return kind_; }
        // migrationPending or upgradePending: a document still to be written.
        bool pendsMigration() const {
            return kind_ == Kind::migrationPending || kind_ == Kind::upgradePending;
        }
        // For recoveryRequired; empty otherwise.
        const std::string &reason() const { return reason_; }
        // For unsupportedSchema; 0 otherwise.
        std::int64_t version() const { return kind_ == Kind::unsupportedSchema ? number_ : 0; }
        // For capacityExceeded: the encoded size; 0 otherwise.
        std::int64_t bytes() const { return kind_ == Kind::capacityExceeded ? number_ : 0; }

        bool operator==(const Outcome &) const = default;

      private:
        Outcome(Kind kind, std::string reason, std::int64_t number)
            : kind_(kind), reason_(std::move(reason)), number_(number) {}

        Kind kind_;
        std::string reason_;
        std::int64_t number_;
    };

    // The location read (for bytes decoded alone, the one made from their source).
    SettingsLocation location;
    Outcome outcome;
    // The decoded or new document. A recoveryRequired read may carry one for
    // showing only.
    std::optional<DockSettings> settings = {};
    // The bytes of the current file as read.
    std::optional<Bytes> effectiveBytes = {};
    // The bytes of the older file, or of bytes decoded as an older document.
    std::optional<Bytes> legacyBytes = {};
    // Repairs and entries left out, in the order met.
    std::vector<SettingsReadIssue> audit = {};
    // The tabs header's version, or an older document's top-level "version".
    std::optional<std::int64_t> sourceSchema = {};
    // The exact current file read; only when a current file was evaluated.
    std::optional<SettingsTargetBinding> targetBinding = {};
    // Ready or upgradePending bytes of a current file that are exactly what storing its settings
    // writes: the reader changed nothing of them.
    bool storedAsRead = false;
    // For a ready or upgradePending read of a current file: what storing its settings measured
    // when the read proved they can be written back (their validateTabs() had passed).
    std::optional<SettingsEncoding::Measure> measure = {};
    // The member names at the top level of the document the current file's bytes parsed to,
    // sorted, when the read parsed them as an object; nothing otherwise.
    std::optional<std::vector<std::string>> topLevelKeys = {};
    // Where the top-level "presets" value lies in the current file's bytes, when the read parsed
    // them and the document has one.
    std::optional<JsonTree::Span> presetsSpan = {};

    bool operator==(const SettingsRead &) const = default;

    // The bytes the document was read from: the current file's, else the older file's.
    const std::optional<Bytes> &bytesRead() const {
        return effectiveBytes ? effectiveBytes : legacyBytes;
    }

    // The document a writer may start from: the settings of a missing, ready,
    // migrationPending or upgradePending read. Throws the SettingsReadError
    // matching any other outcome, and recoveryRequired "No readable
    // settings." when the settings are absent.
    const DockSettings &requireWritableSettings() const;

    // The settings with what the read proved of them, for an edit that starts from them: a ready
    // or upgradePending read whose settings were validated and measured; nothing otherwise.
    std::optional<DockSettings::ProvenForm> provenForm() const;

    // The presets as the bytes read hold them, for a ready read stored as read (its bytes are
    // exactly its settings' encoding): a copy of the settings that still shares their list is
    // encoded, and other bytes that hold the same text are read, with that text as it is.
    std::optional<WrittenPresets> writtenPresets() const;
};

} // namespace moorlane
