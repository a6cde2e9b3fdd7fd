// The read ladder: which file is read, what its bytes are taken for, and the sentence the user
// reads when they cannot be used.
#include "core/store/SettingsReader.h"

#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/SettingsEncoding.h"
#include "core/store/SettingsStore.h"
#include "foundation/Alongside.h"
#include "foundation/Coding.h"
#include "foundation/TextHygiene.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace moorlane {

namespace {

using HeaderKind = SettingsReader::Header::Kind;

constexpr std::string_view currentFile = "The settings file ";
constexpr std::string_view olderFile = "The older settings file ";

std::string cleanedTabName(std::string_view name) {
    return TextHygiene::clipped(TextHygiene::clean(std::string(name)), TextHygiene::maxNameBytes);
}

// A file's path as the user knows it; a source that is no file by its text.
std::string pathOf(const Url &url) {
    return url.isFileURL() ? url.filePath() : url.absoluteString();
}

SettingsRead unusable(const SettingsLocation &location, std::string reason) {
    return SettingsRead{location, SettingsRead::Outcome::recoveryRequired(std::move(reason))};
}

// Whether the decoded document can be written back: the store's own encoding with its size
// limit, measured rather than written, since the bytes would be thrown away. The document's
// validateTabs() has just passed, and a document near the size limit is not validated twice.
struct WriteBackProof {
    std::optional<std::int64_t> tooLargeBytes;
    std::optional<std::string> failure;
    // The bytes it would be written as are the ones it was read from.
    bool sameBytes = false;
    // What it measured, when it can be written back.
    std::optional<SettingsEncoding::Measure> measure;
};

// `known`: presets the settings may still share, measured as their text.
WriteBackProof proveWritable(const DockSettings &settings,
                             std::optional<std::span<const std::uint8_t>> read = std::nullopt,
                             const WrittenPresets *known = nullptr) {
    WriteBackProof proof;
    try {
        if (read) {
            proof.measure = SettingsEncoding::measureValidated(settings, *read, known);
            proof.sameBytes = proof.measure->sameBytes;
        } else {
            (void)SettingsEncoding::measureValidated(settings, known);
        }
    } catch (const SettingsStore::StoreError &error) {
        if (error.kind() == SettingsStore::StoreError::Kind::tooLarge) {
            proof.tooLargeBytes = error.bytes();
        } else {
            proof.failure = SettingsReader::describe(error);
        }
    } catch (const std::exception &error) {
        proof.failure = SettingsReader::describe(error);
    }
    return proof;
}

using Examined = SettingsDocumentReader::Examined;

// The size of a document from which it is validated and measured on two threads.
constexpr std::size_t twoThreadsFrom = 256 * 1024;

// The current file's bytes, classified by their header; the caller adds the bytes themselves.
// `compared`: whether the document's encoding is compared with the bytes, for storedAsRead and
// the measure; a caller that wants only the outcome and the settings is spared the comparison.
SettingsRead targetRead(Examined examined, std::span<const std::uint8_t> bytes,
                        const SettingsLocation &location, std::string_view defaultTabName,
                        std::optional<SettingsTargetBinding> binding, bool compared = true) {
    const SettingsReader::Header &top = examined.header;
    const std::string prefix = std::string(currentFile) + pathOf(location.effectiveURL);
    SettingsRead read{location, SettingsRead::Outcome::ready()};
    read.targetBinding = std::move(binding);
    const auto refuse = [&](std::string reason) {
        read.outcome = SettingsRead::Outcome::recoveryRequired(std::move(reason));
        return read;
    };

    read.sourceSchema = examined.originalSchema;
    // Kept for the publication, which asks whether a new document adds a top-level member.
    if (examined.document && examined.document->root().kind == JsonTree::Kind::object) {
        read.topLevelKeys = Decoder(*examined.document).keys();
    }
    read.presetsSpan = examined.presets;
    switch (top.kind) {
    case HeaderKind::notADocument:
        return refuse(prefix + " is not a settings document (" + top.reason +
                      "). It stays as it is.");
    case HeaderKind::unusableTabsHeader:
        return refuse(prefix + " has an unusable tabs header: " + top.reason + ".");
    case HeaderKind::legacy:
    case HeaderKind::otherSchema:
        return refuse(prefix +
                      " has no Moorlane tabs header. It stays as it is and is not migrated.");
    case HeaderKind::tabs:
        break;
    }
    if (top.version > DockSettings::currentVersion) {
        read.outcome = SettingsRead::Outcome::unsupportedSchema(top.version);
        return read;
    }
    if (std::ranges::find(DockSettings::supportedTabsVersions, top.version) ==
        DockSettings::supportedTabsVersions.end()) {
        return refuse(prefix + " names tabs schema " + std::to_string(top.version) +
                      ", which no version wrote.");
    }

    SettingsReader::DecodedDocument decoded;
    try {
        decoded = SettingsDocumentReader::decodeExamined(
            examined, bytes, location.legacySourceURL.value_or(location.effectiveURL),
            defaultTabName);
        // The tree is not needed past the decode: freed here, it does not add to the peak while
        // the settings are checked and measured.
        examined.document.reset();
    } catch (const std::exception &error) {
        return refuse(prefix + " is damaged: " + SettingsReader::describe(error) + ".");
    }
    // A document that can be written back is validated and measured at once, each reading the
    // settings only; the proof of one that fails its validation is dropped. Near the size limit
    // either takes milliseconds, a thread's start microseconds.
    const bool writable = decoded.dropped < 1;
    const bool apart = writable && bytes.size() >= twoThreadsFrom;
    WriteBackProof proof;
    try {
        if (apart && compared && examined.presets &&
            examined.presets->begin + examined.presets->length <= bytes.size()) {
            // Near the size limit the presets are most of the document, and encoding them most
            // of the proof: one thread compares their encoding with their text while the other
            // validates the document and compares the rest of its encoding, taking the presets
            // as that text. Presets written otherwise leave the whole proof to be made again.
            const std::string_view text =
                textOf(bytes).substr(examined.presets->begin, examined.presets->length);
            bool presetsWritten = false;
            alongside(
                true,
                [&] {
                    try {
                        presetsWritten =
                            SettingsEncoding::writesPresets(decoded.settings.presets, text);
                    } catch (const std::exception &) {
                        // The whole proof below reports what fails.
                    }
                },
                [&] {
                    decoded.settings.validateTabs();
                    const WrittenPresets asRead{&decoded.settings.presets, text};
                    proof = proveWritable(decoded.settings, bytes, &asRead);
                });
            if (!presetsWritten) {
                proof = proveWritable(decoded.settings, bytes);
            }
        } else {
            alongside(
                apart,
                [&] {
                    decoded.settings.validateTabs(
                        examined.knownPresets ? examined.knownPresets->presets : nullptr);
                },
                [&] {
                    if (writable) {
                        proof = compared ? proveWritable(decoded.settings, bytes)
                                         : proveWritable(decoded.settings, std::nullopt,
                                                         examined.knownPresets);
                    }
                });
        }
    } catch (const std::exception &error) {
        return refuse(prefix + " is damaged: " + SettingsReader::describe(error) + ".");
    }
    if (!writable) {
        read = refuse(prefix + " holds " + std::to_string(decoded.dropped) +
                      " entries this version cannot read. It stays read-only until it is "
                      "recovered.");
        read.settings = std::move(decoded.settings);
        read.audit = std::move(decoded.audit);
        return read;
    }
    if (proof.failure) {
        return refuse(prefix + " cannot be written again: " + *proof.failure + ".");
    }
    read.outcome =
        proof.tooLargeBytes ? SettingsRead::Outcome::capacityExceeded(*proof.tooLargeBytes)
        : top.version == DockSettings::currentVersion ? SettingsRead::Outcome::ready()
                                                      : SettingsRead::Outcome::upgradePending();
    read.storedAsRead = proof.sameBytes && !proof.tooLargeBytes && decoded.audit.empty();
    read.measure = proof.measure;
    read.settings = std::move(decoded.settings);
    read.audit = std::move(decoded.audit);
    return read;
}

// An older file's bytes, classified by their header; the caller adds the bytes themselves.
SettingsRead legacyRead(Examined examined, std::span<const std::uint8_t> bytes, const Url &source,
                        const SettingsLocation &location, std::string_view defaultTabName) {
    const SettingsReader::Header &top = examined.header;
    const std::string prefix = std::string(olderFile) + pathOf(source);
    SettingsRead read{location, SettingsRead::Outcome::migrationPending()};
    const auto refuse = [&](std::string reason) {
        read.outcome = SettingsRead::Outcome::recoveryRequired(std::move(reason));
        return read;
    };

    read.sourceSchema = examined.originalSchema;
    if (top.kind == HeaderKind::notADocument) {
        return refuse(prefix + " is not a settings document (" + top.reason +
                      "); nothing was migrated.");
    }
    if (top.kind != HeaderKind::legacy) {
        return refuse(prefix +
                      " does not hold settings of version 3 or older; it is not migrated.");
    }

    SettingsReader::DecodedDocument decoded;
    try {
        decoded = SettingsDocumentReader::decodeExamined(examined, bytes, source, defaultTabName);
        examined.document.reset();
    } catch (const std::exception &error) {
        return refuse(prefix + " cannot be migrated: " + SettingsReader::describe(error) + ".");
    }
    if (!decoded.capacity.empty()) {
        const SettingsReadIssue &first = decoded.capacity.front();
        read = refuse(prefix + " cannot be migrated without cutting valid content: " + first.path +
                      " " + first.reason);
        read.settings = std::move(decoded.settings);
        read.audit = std::move(decoded.audit);
        read.audit.insert(read.audit.end(), decoded.capacity.begin(), decoded.capacity.end());
        return read;
    }
    try {
        decoded.settings.validateTabs();
    } catch (const std::exception &error) {
        read = refuse(prefix + " cannot be migrated: " + SettingsReader::describe(error) + ".");
        read.audit = std::move(decoded.audit);
        return read;
    }
    const WriteBackProof proof = proveWritable(decoded.settings);
    if (proof.failure) {
        read = refuse(prefix + " cannot be migrated: " + *proof.failure + ".");
        read.audit = std::move(decoded.audit);
        return read;
    }
    if (proof.tooLargeBytes) {
        read.outcome = SettingsRead::Outcome::capacityExceeded(*proof.tooLargeBytes);
    }
    read.settings = std::move(decoded.settings);
    read.audit = std::move(decoded.audit);
    return read;
}

} // namespace

SettingsRead SettingsReader::newDocument(const SettingsLocation &location,
                                         std::string_view defaultTabName) {
    DockSettings settings;
    if (!settings.sharedTabs.tabs.empty()) {
        settings.sharedTabs.tabs.front().name = cleanedTabName(defaultTabName);
    }
    return SettingsRead{location, SettingsRead::Outcome::missing(), std::move(settings)};
}

SettingsRead SettingsReader::evaluateTarget(Bytes bytes, const SettingsLocation &location,
                                            std::string_view defaultTabName,
                                            std::optional<SettingsTargetBinding> binding) {
    SettingsRead read = targetRead(SettingsDocumentReader::examine(bytes), bytes, location,
                                   defaultTabName, std::move(binding));
    read.effectiveBytes = std::move(bytes);
    return read;
}

SettingsRead SettingsReader::evaluateTargetView(std::span<const std::uint8_t> bytes,
                                                const SettingsLocation &location,
                                                std::string_view defaultTabName) {
    return targetRead(SettingsDocumentReader::examine(bytes), bytes, location, defaultTabName,
                      std::nullopt);
}

SettingsRead SettingsReader::evaluateTargetOutcome(std::span<const std::uint8_t> bytes,
                                                   const SettingsLocation &location,
                                                   std::string_view defaultTabName,
                                                   const WrittenPresets *known) {
    return targetRead(SettingsDocumentReader::examine(bytes, known), bytes, location,
                      defaultTabName, std::nullopt, false);
}

SettingsRead SettingsReader::evaluateLegacy(Bytes bytes, const Url &source,
                                            const SettingsLocation &location,
                                            std::string_view defaultTabName) {
    SettingsRead read =
        legacyRead(SettingsDocumentReader::examine(bytes), bytes, source, location, defaultTabName);
    read.legacyBytes = std::move(bytes);
    return read;
}

SettingsRead SettingsReader::readPresentTarget(platform::Files &files,
                                               const SettingsLocation &location,
                                               std::string_view defaultTabName) {
    try {
        auto bound = SettingsStore::readWithBinding(files, location.effectiveURL);
        return evaluateTarget(std::move(bound.bytes), location, defaultTabName,
                              std::move(bound.binding));
    } catch (const std::exception &error) {
        return unusable(location, std::string(currentFile) + pathOf(location.effectiveURL) +
                                      " cannot be read (" + describe(error) + ").");
    }
}

SettingsRead SettingsReader::read(platform::Files &files, const SettingsLocation &location,
                                  std::string_view defaultTabName) {
    if (fileIsPresent(files, Path(location.effectiveURL.filePath()))) {
        return readPresentTarget(files, location, defaultTabName);
    }
    if (location.legacySourceURL &&
        fileIsPresent(files, Path(location.legacySourceURL->filePath()))) {
        const Url &source = *location.legacySourceURL;
        Bytes bytes;
        try {
            bytes = SettingsStore::read(files, source);
        } catch (const std::exception &error) {
            return unusable(location, std::string(olderFile) + pathOf(source) +
                                          " cannot be read (" + describe(error) +
                                          "); nothing was migrated.");
        }
        return evaluateLegacy(std::move(bytes), source, location, defaultTabName);
    }
    return newDocument(location, defaultTabName);
}

SettingsRead SettingsReader::decode(Bytes bytes, const Url &legacySourceURL,
                                    std::string_view defaultTabName) {
    // Bytes of no file (the unbound source) have no sibling: they stand for themselves.
    const bool file = legacySourceURL.isFileURL() || legacySourceURL.scheme().empty();
    const Url url =
        file ? Url::fileURL(absoluteStandardizedPath(legacySourceURL.filePath())) : legacySourceURL;
    const Url current =
        !file || lastPathComponent(url.filePath()).ends_with(SettingsLocation::tabsSuffix)
            ? url
            : SettingsLocation::siblingURL(url);
    const SettingsLocation location{url, current, url, url};
    if (static_cast<std::int64_t>(bytes.size()) > SettingsStore::maxFileSize) {
        SettingsRead read =
            unusable(location, "The settings are larger than " +
                                   std::to_string(SettingsStore::maxFileSize) + " bytes.");
        read.legacyBytes = std::move(bytes);
        return read;
    }
    Examined examined = SettingsDocumentReader::examine(bytes);
    const HeaderKind kind = examined.header.kind;
    if (kind == HeaderKind::tabs || kind == HeaderKind::unusableTabsHeader) {
        SettingsRead read =
            targetRead(std::move(examined), bytes, location, defaultTabName, std::nullopt);
        read.effectiveBytes = std::move(bytes);
        return read;
    }
    SettingsRead read = legacyRead(std::move(examined), bytes, url, location, defaultTabName);
    read.legacyBytes = std::move(bytes);
    return read;
}

} // namespace moorlane
