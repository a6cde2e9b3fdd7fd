// The load of a control call: the file read through the core reader, refused when it belongs to
// another program or a later version, read-only when it cannot be written back, and a new
// document with fixed identifiers when there is none.
#include "control/store/ControlStore.h"
#include "foundation/SystemError.h"

#include "control/foundation/JSONParseError.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/TextFold.h"
#include "control/store/ControlEnvironment.h"
#include "control/store/SettingsAudit.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <system_error>

namespace moorlane {

namespace {

using Kind = SettingsRead::Outcome::Kind;

// "\"a\", \"b\", \"c\", \"d\", …": the first four names, each cut at 40 characters.
std::string shownKeys(const std::vector<std::string> &names) {
    std::string shown;
    const std::size_t count = std::min<std::size_t>(names.size(), 4);
    for (std::size_t index = 0; index < count; ++index) {
        shown += (index == 0 ? "\"" : ", \"") + TextFold::shown(names[index], 40) + "\"";
    }
    if (names.size() > 4) {
        shown += ", …";
    }
    return shown;
}

std::optional<JSONValue> parsedOrNothing(const std::optional<Bytes> &bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return JSONValue::parse(std::span<const std::uint8_t>(*bytes));
    } catch (const JSONParseError &) {
        return std::nullopt;
    }
}

// What the reader changed on its own: the comparison of the two documents, then, for a file in
// the current format, the reader's own issues at keys the comparison did not name. `raw` is
// `bytes` parsed.
std::vector<SettingsRepair> audit(const DockSettings &settings, const std::optional<JSONValue> &raw,
                                  const std::optional<Bytes> &bytes, const SettingsRead &read) {
    if (!bytes || !raw) {
        return {};
    }
    std::vector<SettingsRepair> repairs = SettingsAudit::compare(*raw, settings).repairs;
    if (read.effectiveBytes) {
        const std::size_t compared = repairs.size();
        for (SettingsRepair &repair : SettingsAudit::repairs(read.audit, &*raw)) {
            const bool named = std::any_of(
                repairs.begin(), repairs.begin() + static_cast<std::ptrdiff_t>(compared),
                [&](const SettingsRepair &seen) { return seen.key == repair.key; });
            if (!named) {
                repairs.push_back(std::move(repair));
            }
        }
    }
    return repairs;
}

} // namespace

Url ControlStore::fileRead(const SettingsRead &read) const {
    const SettingsLocation &location = read.location;
    if (read.effectiveBytes || !location.legacySourceURL) {
        return location.effectiveURL;
    }
    if (read.legacyBytes) {
        return *location.legacySourceURL;
    }
    // No bytes at all: the reader turns to the older file only when nothing is at the current
    // file's name, so anything there (a file it may not read, a folder, a socket, a dangling
    // link) is what could not be read. Blaming the older file would report a file that may not
    // exist, or a conflict when it reads well, which a caller would retry for ever.
    return SettingsReader::fileIsPresent(services_.files, Path(location.effectiveURL.filePath()))
               ? location.effectiveURL
               : *location.legacySourceURL;
}

ControlStore::Snapshot ControlStore::load(ControlEnvironment &environment) const {
    return load(environment, bind());
}

ControlError ControlStore::changedWhileReading(const Url &file) const {
    return ControlError(
        ControlErrorCode::conflict,
        "The settings file changed while it was being read: " + shownPath(file.filePath()) + ".",
        "Nothing was written. Call again to read the current state.", settingsFileDetail());
}

ControlError ControlStore::notAFile(const platform::FileFacts &facts, const Url &file) const {
    return unreadable(
        facts.isDirectory ? "this is a folder, not a file" : "this is not a regular file", file);
}

ControlError ControlStore::diagnoseUnreadable(const Url &file) const {
    platform::Files &files = services_.files;
    const std::string path = file.filePath();
    try {
        SettingsStore::read(files, file);
        return changedWhileReading(file);
    } catch (const SettingsStore::StoreError &error) {
        if (error.kind() == SettingsStore::StoreError::Kind::conflict) {
            return changedWhileReading(file);
        }
        const auto facts = files.facts(path, true);
        if (!facts) {
            return unreadable(SystemError::textOf(facts.error().code), file);
        }
        if (facts->isRegular) {
            return corrupt(std::to_string(facts->size) + " bytes; the app reads at most " +
                               std::to_string(maxFileSize),
                           file);
        }
        return notAFile(*facts, file);
    } catch (...) {
        // A socket cannot even be opened (ENXIO): what it is says more than that errno's text.
        if (const auto facts = files.facts(path, true);
            facts && facts->exists && !facts->isRegular) {
            return notAFile(*facts, file);
        }
        const auto opened = files.openForReading(path, true);
        if (!opened) {
            return unreadable(SystemError::textOf(opened.error().code), file);
        }
        return unreadable("read error", file);
    }
}

ControlStore::Snapshot ControlStore::load(ControlEnvironment &environment,
                                          const SettingsLocation &location) const {
    SettingsRead read = [&] {
        try {
            return SettingsReader::read(services_.files, location, defaultTabName);
        } catch (const std::exception &failure) {
            throw unreadable(failure.what());
        }
    }();

    // Read in place: a copy of a file near the size limit is not free. `read` is moved away only
    // into the snapshot that is returned.
    const std::optional<Bytes> &bytes = read.bytesRead();
    const Url readFile = fileRead(read);
    // A file that is exactly what storing its settings writes holds nothing the reader changed
    // and no other program's keys: the audit's own parse of it would find nothing.
    const std::optional<JSONValue> raw = read.storedAsRead ? std::nullopt : parsedOrNothing(bytes);

    if (raw) {
        if (const auto foreign = SettingsAudit::foreignKeys(*raw)) {
            throw corrupt("this is not a Moorlane settings file: its keys (" + shownKeys(*foreign) +
                              ") are not the app's",
                          readFile,
                          "The file was left untouched; it looks like the file of another "
                          "program. Pass the path of a Moorlane settings file, or a path where "
                          "no file exists yet.");
        }
    }

    // Called once, as the last use of `read` (and of `bytes`, which lie in it): `read` moves
    // into the snapshot.
    const auto loaded = [&](std::int64_t dropped, std::optional<ControlError> refusal) {
        Snapshot snapshot{.settings = *read.settings, .read = std::move(read)};
        snapshot.settingsAsRead = true;
        const SettingsRead &kept = snapshot.read;
        snapshot.fileExists = true;
        snapshot.repairs = audit(snapshot.settings, raw, kept.bytesRead(), kept);
        snapshot.dropped = dropped;
        snapshot.writeRefusal = std::move(refusal);
        return snapshot;
    };

    switch (read.outcome.kind()) {
    case Kind::unsupportedSchema:
        throw corrupt("it uses tabs schema " + std::to_string(read.outcome.version()) +
                          " of a later version of Moorlane; it stays as it is",
                      readFile, "The file was left untouched. Update Moorlane to read it.");
    case Kind::capacityExceeded: {
        if (!read.settings) {
            throw corrupt("no settings could be read", readFile);
        }
        const std::int64_t size = read.outcome.bytes();
        return loaded(
            0, ControlError(
                   ControlErrorCode::limitReached,
                   "The settings would be " + std::to_string(size) +
                       " bytes as a tabs document; the app writes at most " +
                       std::to_string(maxFileSize) +
                       ". They can be read and exported as they are, but nothing can be "
                       "changed from here.",
                   "Nothing was written. Remove items, docks or presets in the app's settings "
                   "window, or export the original file first.",
                   JSONObject{{"allowed", JSONObject{{"max", maxFileSize}}},
                              {"settings_file", shownPath(url_.filePath())}}));
    }
    case Kind::ready:
    case Kind::migrationPending:
    case Kind::upgradePending: {
        if (!read.settings) {
            throw corrupt("no settings could be read", readFile);
        }
        std::int64_t dropped = 0;
        if (read.outcome.kind() == Kind::migrationPending && bytes) {
            try {
                dropped = SettingsStore::decode(*bytes).dropped;
            } catch (...) {
                dropped = 0;
            }
        }
        return loaded(dropped, std::nullopt);
    }
    case Kind::missing:
        return newDocument(environment, std::move(read));
    case Kind::recoveryRequired:
        break;
    }

    if (!bytes) {
        throw diagnoseUnreadable(readFile);
    }
    const std::string reason = TextFold::shown(read.outcome.reason(), 600);
    if (read.settings && read.effectiveBytes) {
        Snapshot snapshot = loaded(0, corrupt(reason, readFile,
                                              "Nothing was written. The file stays read-only "
                                              "until it is recovered in the app; reading works."));
        snapshot.repairs.clear();
        return snapshot;
    }
    throw corrupt(reason, readFile);
}

ControlStore::Snapshot ControlStore::newDocument(ControlEnvironment &environment,
                                                 SettingsRead read) const {
    const SettingsLocation &location = read.location;
    DockSettings settings = read.settings.value_or(DockSettings());
    const std::vector<ControlDisplay> displays = environment.displays();
    for (const ControlDisplay &display : displays) {
        settings.registerDisplay(display.uuid, display.name);
    }
    std::vector<std::size_t> positions(settings.docks.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    SettingsAudit::assignStableIDs(settings, positions);

    // Every load of the same missing file makes the same set and tab, so that a tab-bound call
    // can name them before the first file exists.
    const Uuid tabID =
        SettingsReader::deterministicID(location.effectiveURL, "new-document/shared/tab:0");
    DockTab tab;
    tab.id = tabID;
    tab.name = settings.sharedTabs.tabs.empty() ? std::string(defaultTabName)
                                                : settings.sharedTabs.tabs.front().name;
    DockTabSet shared;
    shared.id = SettingsReader::deterministicID(location.effectiveURL, "new-document/shared/set");
    shared.primaryTabID = tabID;
    shared.tabs.push_back(std::move(tab));
    settings.sharedTabs = std::move(shared);

    Snapshot snapshot{.settings = std::move(settings), .read = std::move(read)};
    snapshot.startedWithoutDisplays = displays.empty();
    return snapshot;
}

} // namespace moorlane
