/*
 * Carries settings exports in and out: one path takes a document from a file or standard input and
 * returns a parsed JSON object, the other puts finished bytes under a name the user chose. Both
 * expand the typed path first and check it against the sandbox container before touching the file.
 * Writing also compares the target with the app's own files, under names and under identities, and
 * then stages and publishes the bytes. The failures handled here become a ControlError whose hint
 * says that nothing was changed or written, so the checks have to come before the first lasting
 * change.
 */
#include "control/cli/TransferFiles.h"
#include "foundation/SystemError.h"

#include "control/foundation/CallStyle.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/JSONParseError.h"
#include "control/foundation/TextFold.h"
#include "control/store/ControlStore.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsStore.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/system/StandardPaths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace moorlane {

namespace {

// Tells the receiver of an error which argument it is about; the helpers below attach it.
JSONObject fileDetail() { return JSONObject{{"parameter", "file"}}; }

// A path shown in a message.
std::string shownPath(std::string_view path) { return TextFold::shown(path, 200); }

// A path inside a suggested shell command: cut, then quoted so that the shell passes it on as
// one word and runs nothing of it.
std::string shellPath(std::string_view path) {
    // The cut has to come before the quoting: cutting a quoted text could drop its closing quote
    // and leave the suggested command open.
    return CallStyle::shellLiteral(TextFold::shown(path, 1024));
}

// Builds the error without throwing it, so call sites keep a visible throw.
ControlError invalidDocument(std::string message, std::string hint) {
    return ControlError(ControlErrorCode::invalidDocument, std::move(message), std::move(hint),
                        fileDetail());
}

// The reason is set between a colon and a final period, so callers pass it without a period of its
// own, as in "the file is write-protected".
ControlError writeFailed(std::string_view path, std::string_view reason, std::string hint) {
    return ControlError(ControlErrorCode::writeFailed,
                        "The export cannot be written to " + shownPath(path) + ": " +
                            std::string(reason) + ".",
                        std::move(hint), fileDetail());
}

// Reads the whole file and turns both exception types of the store's reader into a ControlError.
// The path must already be expanded; source is its display form and is used in messages only.
Bytes readFile(const TransferFiles::Services &machine, const std::string &path,
               const std::string &source) {
    // A path that cannot be examined is left to the read, which names the reason.
    if (const Result<platform::FileFacts> facts = machine.files.facts(path, true);
        facts && !facts->exists) {
        throw ControlError(ControlErrorCode::pathNotFound, "There is no file at " + source + ".",
                           "Check the path of the export file. Nothing was changed.", fileDetail());
    }
    try {
        return SettingsStore::read(machine.files, Url::fileURL(path));
    } catch (const SettingsStore::StoreError &error) {
        // This kind alone gets the message about file type and size; other store errors keep their
        // own text and point to the permissions.
        if (error.kind() == SettingsStore::StoreError::Kind::notReadable) {
            throw invalidDocument(source + " is not a regular file, or it is larger than " +
                                      std::to_string(TransferFiles::readLimit) +
                                      " bytes, the most the app reads.",
                                  "Pass the path of an export file. Nothing was changed.");
        }
        throw invalidDocument("The file cannot be read: " + source + " (" + error.what() + ").",
                              "Check the permissions of the file. Nothing was changed.");
    } catch (const SettingsStore::FileReadError &error) {
        throw invalidDocument("The file cannot be read: " + source + " (" +
                                  SystemError::textOf(error.code()) + ").",
                              "Check the permissions of the file. Nothing was changed.");
    }
}

// Whether the process may not replace the file. Root passes every access check, so a file
// whose owner took away its own write permission counts as protected too, as the commit of the
// settings file treats it.
} // namespace

// One of three conditions is enough. Mode 0444 has no owner write bit (0444 & 0200 is 0), so the
// file counts as protected even where access() succeeds, as it does for root; mode 0644 passes
// this part.
bool TransferFiles::isWriteProtected(const std::string &path, const platform::FileFacts &facts) {
    return ::access(path.c_str(), W_OK) != 0 || (facts.mode & 0200) == 0 || facts.onReadOnlyVolume;
}

// The result refers to the running platform's file service and does not own it, so it must not be
// used after that platform is gone. The home path is passed in as text, which lets other callers
// supply a different home.
TransferFiles::Services TransferFiles::Services::system() {
    platform::Platform &live = platform::Platform::current();
    return Services{*live.files, live.paths->home().native()};
}

// Trims the typed path, puts the home folder in place of a leading "~", and makes the result
// absolute. With home "/home/u", " ~/a.json " becomes "/home/u/a.json". Only "~" alone and "~/"
// are replaced: "~bob/a.json" is taken as an ordinary relative name.
std::string TransferFiles::expanded(std::string_view path, std::string_view home) {
    std::string text(unicode::trimWhitespaceAndNewlines(path));
    if (text == "~") {
        text = std::string(home);
    } else if (text.starts_with("~/")) {
        text = appendingPathComponent(home, text.substr(2));
    }
    return absoluteStandardizedPath(text);
}

// Collects input until it ends or has passed readLimit. It does not report an oversized input
// itself: the loop goes on while the size is at most readLimit, so a longer input comes back with
// more than readLimit bytes, and readDocument refuses it by that. The result exceeds the limit by
// at most one chunk, which bounds the memory for endless input.
Bytes TransferFiles::readAll(int descriptor) {
    Bytes bytes;
    std::uint8_t chunk[chunkSize];
    while (bytes.size() <= readLimit) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0) {
            // A signal interrupted the call before it delivered anything; the bytes gathered so
            // far stay valid and the read is repeated.
            if (errno == EINTR) {
                continue;
            }
            throw invalidDocument("Standard input cannot be read (" + SystemError::textOf(errno) +
                                      ").",
                                  "Pipe the export file in: radozov import - < file. Nothing was "
                                  "changed.");
        }
        if (count == 0) {
            break;
        }
        // A pipe may deliver less than a full chunk, so only the count bytes just read are
        // appended; the rest of the buffer is stale.
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    return bytes;
}

// Returns quietly without a container, or when the path is the container or lies inside it. The
// comparison is on the path as given, so callers pass the expanded form. The shellForm is the
// complete command for the hint, in which the shell opens the file and hands the program an open
// stream.
void TransferFiles::refuseOutsideContainer(std::string_view path,
                                           const std::optional<std::string> &container,
                                           std::string_view shellForm) {
    if (!container || path == *container || isInsideFolder(path, *container)) {
        return;
    }
    throw ControlError(
        ControlErrorCode::unavailable,
        "Inside the App Sandbox this program cannot open " + shownPath(path) +
            ": it reaches only its own container.",
        "Let the shell open the file instead: " + std::string(shellForm) + ". Nothing was changed.",
        JSONObject{{"parameter", "file"}, {"unavailable_code", "unavailable:sandbox"}});
}

// Gives the form in which two paths can be compared as text: absolute first, then with links
// resolved, then in the canonical name. Both sides of a comparison must go through it.
std::string TransferFiles::canonicalPath(const platform::Files &files, std::string_view path) {
    const Url url = Url::fileURL(absoluteStandardizedPath(path));
    return SettingsMigration::canonicalName(files, SettingsStore::resolvingLinks(files, url));
}

// Compares in two passes. Canonical names come first because they can match even when the target
// does not exist yet; identities come second and catch an existing file that is reached under a
// name the first pass sees as different. A candidate whose facts cannot be had is passed over in
// the second pass.
bool TransferFiles::isSameFile(const platform::Files &files, std::string_view path,
                               const std::vector<std::string> &candidates) {
    if (candidates.empty()) {
        return false;
    }
    const std::string name = canonicalPath(files, path);
    for (const std::string &candidate : candidates) {
        if (canonicalPath(files, candidate) == name) {
            return true;
        }
    }
    // Without an existing target there is no identity to compare, and the names have already been
    // found different.
    const Result<platform::FileFacts> facts = files.facts(std::string(path), true);
    if (!facts || !facts->exists) {
        return false;
    }
    for (const std::string &candidate : candidates) {
        const Result<platform::FileFacts> other = files.facts(candidate, true);
        if (other && other->exists && other->identity == facts->identity) {
            return true;
        }
    }
    return false;
}

// Returns a JSON object or throws; the caller never sees an array, a bare value or partial
// content. The descriptor in input is read only when the path is "-".
JSONValue TransferFiles::readDocument(const Services &machine, std::string_view path, int input,
                                      const std::optional<std::string> &container) {
    std::string source;
    Bytes bytes;
    // Spaces and tabs around the dash are ignored. A file that is really named "-" can still be
    // reached as "./-", which does not equal "-" and goes the file way.
    if (unicode::trimSpacesAndTabs(path) == "-") {
        source = "standard input";
        bytes = readAll(input);
    } else {
        const std::string file = expanded(path, machine.home);
        source = shownPath(file);
        refuseOutsideContainer(file, container, "radozov import - < " + shellPath(path));
        bytes = readFile(machine, file, source);
    }
    // Needed above all for standard input, since readAll stops just past the limit without an
    // error. It must come before parsing, because an input cut off there would otherwise be
    // reported as broken JSON.
    if (bytes.size() > readLimit) {
        throw invalidDocument("The document from " + source + " is larger than " +
                                  std::to_string(readLimit) + " bytes, the most the app reads.",
                              "Nothing was changed.");
    }
    try {
        JSONValue document = JSONValue::parse(std::span<const std::uint8_t>(bytes));
        // Valid JSON of another type, such as [1, 2], falls out of the try block and ends in the
        // same error as text that does not parse.
        if (document.objectValue()) {
            return document;
        }
    } catch (const JSONParseError &) {
    }
    throw invalidDocument("The content of " + source + " is not a JSON object" +
                              (bytes.empty() ? " (it is empty)" : "") + ".",
                          "An export file is made with radozov export --file <path> or with "
                          "\"Export\" in the Moorlane settings window. Nothing was changed.");
}

// Returns the expanded path that was written. The checks run from the argument itself to the app's
// own files, the folder and the existing target, and only then is anything staged, so each refusal
// can say that nothing was written.
std::string TransferFiles::write(const Services &machine, std::span<const std::uint8_t> bytes,
                                 std::string_view path, const std::optional<std::string> &container,
                                 const ProtectedFiles &protectedFiles) {
    platform::Files &files = machine.files;
    const std::string file = expanded(path, machine.home);
    // Tests the typed text, since expansion turns even an empty value into an absolute path.
    if (unicode::trimWhitespaceAndNewlines(path).empty()) {
        throw ControlError(ControlErrorCode::invalidArgument,
                           "--file needs a path, but the value is empty.",
                           "Example: radozov export --file moorlane-settings.json", fileDetail());
    }
    refuseOutsideContainer(file, container, "radozov export > " + shellPath(path));
    // The settings file first: the store's list of its copies names the file itself too.
    if (isSameFile(files, file, protectedFiles.settings)) {
        throw writeFailed(file,
                          "that is a file of Moorlane itself (its settings file, or the copy kept "
                          "before an import); an export has another format and would replace it",
                          "Nothing was written. Name another file, e.g. --file "
                          "moorlane-settings.json.");
    }
    if (isSameFile(files, file, protectedFiles.copies)) {
        throw writeFailed(file,
                          "that is a file of Moorlane itself (a copy it keeps of its settings: for "
                          "recovery, of an earlier or unreadable file, or an earlier state for "
                          "undo); an export has another format and would replace it",
                          "Nothing was written. Name another file, e.g. --file "
                          "moorlane-settings.json.");
    }
    const std::string folder = deletingLastPathComponent(file);
    // Facts that cannot be obtained count as a missing folder.
    const Result<platform::FileFacts> folderFacts = files.facts(folder, true);
    if (!folderFacts || !folderFacts->exists || !folderFacts->isDirectory) {
        throw writeFailed(file, "the folder " + shownPath(folder) + " does not exist",
                          "Nothing was written. Create the folder first, or name a file in an "
                          "existing folder.");
    }
    // A target that does not exist is the normal case and skips these checks. If its facts cannot
    // be read, the write goes on and the steps below report their own reason.
    const Result<platform::FileFacts> existing = files.facts(file, false);
    if (existing && existing->exists) {
        if (!existing->isRegular) {
            throw writeFailed(
                file, existing->isDirectory ? "that is a folder" : "that is not a regular file",
                "Nothing was written. Name a file, e.g. --file "
                "moorlane-settings.json.");
        }
        if (isWriteProtected(file, *existing)) {
            throw writeFailed(file, "the file is write-protected",
                              "Nothing was written. Choose another name, or make the file "
                              "writable (chmod u+w).");
        }
    }
    // Staged beside the target, flushed, and renamed over it with the folder flushed after, so
    // that a crash leaves the old file or the whole new one, never a part.
    Result<platform::FileHandle> opened = files.openFolder(folder);
    if (!opened) {
        throw writeFailed(file, opened.error().text, "Nothing was written.");
    }
    // Mode 0600 lets only the owner read and write the export.
    Result<platform::StagedFile> staged =
        files.stage(*opened, lastPathComponent(file), bytes, 0600);
    if (!staged) {
        throw writeFailed(file, staged.error().text, "Nothing was written.");
    }
    // A failed publication counts as an error only while the staged file is still pending, that
    // is, before it has taken the target's name.
    if (const Result<void> published = files.publish(*staged, platform::Publication::replacing);
        !published && staged->isPending()) {
        throw writeFailed(file, published.error().text, "Nothing was written.");
    }
    // Otherwise only flushing the folder after the rename may have failed: the whole export is
    // in place under its name, and saying that nothing was written would be wrong.
    return file;
}

// Gathers the names that an export must not replace. The store's URL is entered before anything
// that can throw, and each later step adds to the lists, so an exception costs only the names not
// yet gathered.
TransferFiles::ProtectedFiles TransferFiles::protectedFiles(const ControlStore &store) {
    const platform::Files &files = store.services().files;
    std::vector<Url> named{store.url()};
    std::vector<std::string> kept;
    try {
        kept = store.keptFiles();
        const SettingsLocation location = store.bind();
        named.push_back(location.effectiveURL);
        if (location.legacySourceURL) {
            named.push_back(*location.legacySourceURL);
        }
        if (location.resolvedLegacySourceURL) {
            named.push_back(*location.resolvedLegacySourceURL);
        }
    } catch (...) {
        // An unbindable request still protects the file it names.
    }
    std::vector<std::string> paths;
    for (const Url &url : named) {
        // Each URL counts both as named and with links resolved, and each of these brings the
        // import copy beside it. If /a/settings.json links to /b/main.json, the four entries are
        // these two and settings.before-import.json in /a and in /b. Duplicates do no harm, since
        // the list is only searched for a match.
        for (const std::string &path :
             {url.filePath(), SettingsStore::resolvingLinks(files, url).filePath()}) {
            paths.push_back(path);
            paths.push_back(
                (std::filesystem::path(path).parent_path() / "settings.before-import.json")
                    .native());
        }
    }
    return {std::move(paths), std::move(kept)};
}

// The same two tests that write makes, for callers that need a yes or no and not the separate
// messages.
bool TransferFiles::isProtected(const platform::Files &files, std::string_view path,
                                const ProtectedFiles &protectedFiles) {
    return isSameFile(files, path, protectedFiles.settings) ||
           isSameFile(files, path, protectedFiles.copies);
}

} // namespace moorlane
