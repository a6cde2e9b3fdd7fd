// What the settings store's load found, and its decode of bytes that belong to
// no file. Apart from SettingsStore.h because they hold a DockSettings, whose
// header includes the store's.
//
//     SettingsStore::LoadReport report = store.loadReporting();
//     switch (report.result.kind()) {
//     case SettingsStore::LoadResult::Kind::loaded:  use(*report.result.settings()); break;
//     case SettingsStore::LoadResult::Kind::corrupt: tell(report.result.movedTo()); break;
//     case SettingsStore::LoadResult::Kind::missing: startFresh(); break;
//     }
//
//     auto [settings, dropped] = SettingsStore::decode(importedBytes);
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Url.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace moorlane {

struct SettingsStore::Decoded {
    DockSettings settings;
    // Entries the decoder left out because this version cannot read them.
    std::int64_t dropped = 0;
};

class SettingsStore::LoadResult {
  public:
    enum class Kind {
        loaded,
        // The file could not be used; movedTo() is where it now lies, when it
        // was moved aside.
        corrupt,
        // There is no settings file.
        missing,
    };

    static LoadResult loaded(DockSettings settings) {
        return LoadResult(Kind::loaded, std::move(settings), std::nullopt);
    }
    static LoadResult corrupt(std::optional<Url> movedTo) {
        return LoadResult(Kind::corrupt, std::nullopt, std::move(movedTo));
    }
    static LoadResult missing() { return LoadResult(Kind::missing, std::nullopt, std::nullopt); }

    Kind kind() const { return kind_; }
    // For loaded; absent otherwise.
    const std::optional<DockSettings> &settings() const { return settings_; }
    // For corrupt; absent otherwise.
    const std::optional<Url> &movedTo() const { return movedTo_; }

    bool operator==(const LoadResult &) const = default;

  private:
    LoadResult(Kind kind, std::optional<DockSettings> settings, std::optional<Url> movedTo)
        : kind_(kind), settings_(std::move(settings)), movedTo_(std::move(movedTo)) {}

    Kind kind_;
    std::optional<DockSettings> settings_;
    std::optional<Url> movedTo_;
};

struct SettingsStore::LoadReport {
    LoadResult result;
    // Entries the decoder left out.
    std::int64_t dropped = 0;
    // The copy kept because entries were left out.
    std::optional<Url> unreadCopy = {};
    // The copy kept of a document from before version 1.0.
    std::optional<Url> before10Copy = {};
    // The bytes that were decoded.
    std::optional<Bytes> bytes = {};

    bool operator==(const LoadReport &) const = default;
};

} // namespace moorlane
