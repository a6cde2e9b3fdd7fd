/*
 * Puts the applications of a simulated world over a real file store. A path inside the desktop
 * folders is turned by onDisk() into one below root_ before the inner files see it, and paths that
 * come back are turned round by fromDisk() or canonicalPath(). Reads, facts and listings ask the
 * disk first and fall back to shown() or shownNames() when it lacks the path. Changes and
 * descriptors go straight to the inner files. The listed applications are fetched anew for each
 * lookup, so no copy of them is held here.
 */
#include "platform/sim/DesktopFiles.h"

#include "foundation/Fnv1a.h"
#include "foundation/PropertyList.h"
#include "foundation/RawValue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace moorlane::platform::sim {

namespace {

// The path with "." and ".." taken by name and no final "/", as the world's paths are written.
std::string normal(const Path &path) {
    // Works on the text alone, so links on disk are not followed: "/Applications/x/../Mail.app/"
    // becomes "/Applications/Mail.app". The loop stops at one character, which keeps "/" itself.
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Strictly below: a folder is not below itself. The slash test keeps "/Applications2" from
// counting as below "/Applications", and the size test comes first so that the index is in range.
bool below(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// No information means a folder, so callers pass nullopt for one. The identity is made from the
// path, so the same path gives the same identity on each call.
FileFacts shownFacts(const std::string &path, const std::optional<Bytes> &information) {
    FileFacts facts;
    facts.exists = true;
    facts.isDirectory = !information;
    facts.isRegular = information.has_value();
    facts.size = information ? information->size() : 0;
    facts.links = 1;
    facts.mode = information ? 0644 : 0755;
    facts.uid = static_cast<std::uint32_t>(getuid());
    // No device has number 0: a listed bundle is never taken for a file on disk.
    facts.identity = {0, fnv1a64(path)};
    return facts;
}

} // namespace

DesktopFiles::DesktopFiles(std::shared_ptr<Files> inner, Path root, Applications applications)
    : inner_(std::move(inner)), root_(std::move(root)), applications_(std::move(applications)) {}

// An application both installed and running in the folders appears twice. As the installed ones
// come first and shown() stops at the first match, the installed entry, with its icon, decides the
// property list.
std::vector<InstalledApplication> DesktopFiles::applicationsOf(const DesktopWorld &world) {
    std::vector<InstalledApplication> shown = world.installed;
    for (const SimulatedApplication &running : world.applications) {
        if (running.bundlePath && isBundleInFolders(*running.bundlePath)) {
            shown.push_back({.bundlePath = *running.bundlePath,
                             .bundleID = running.bundleID,
                             .name = running.name.value_or(""),
                             .icon = std::nullopt});
        }
    }
    return shown;
}

// Compares text only, so a caller must bring the path to normal form first: "/Applications/../etc"
// would pass here as it stands.
bool DesktopFiles::inDesktopFolders(std::string_view path) {
    for (const std::string_view folder : {"/Applications", "/System"}) {
        if (path == folder || below(path, folder)) {
            return true;
        }
    }
    return false;
}

bool DesktopFiles::isBundleInFolders(std::string_view path) {
    // A final slash fails the ".app" test, "//" means an empty component, and "/.app" at the end
    // is a bundle with no name before its extension.
    if (!inDesktopFolders(path) || !path.ends_with(".app") || path.find("//") != path.npos ||
        path.ends_with("/.app")) {
        return false;
    }
    // Steps from slash to slash and looks at the component after each. In
    // "/Applications/../Mail.app" the pieces are "Applications", then "..", which ends the check.
    for (std::size_t at = path.find('/'); at != path.npos; at = path.find('/', at + 1)) {
        const std::string_view rest = path.substr(at + 1);
        const std::string_view piece = rest.substr(0, rest.find('/'));
        if (piece == "." || piece == "..") {
            return false;
        }
    }
    return true;
}

Bytes DesktopFiles::informationOf(const InstalledApplication &application) {
    // The name is written even when empty, as for a running application without one. The
    // identifier and icon are left out when absent, so a reader can tell a missing key from an
    // empty value.
    RawValue::Dictionary info{{"CFBundleName", application.name},
                              {"CFBundlePackageType", std::string("APPL")}};
    if (application.bundleID) {
        info.emplace("CFBundleIdentifier", *application.bundleID);
    }
    if (application.icon) {
        info.emplace("CFBundleIconName", *application.icon);
    }
    return PropertyList::write(RawValue(std::move(info)), PropertyList::Format::xml);
}

Path DesktopFiles::onDisk(const Path &path) const {
    const std::string text = normal(path);
    // The test uses the normal form, so "/Applications/../etc/hosts" counts as "/etc/hosts" and is
    // handed back unchanged, in the caller's own spelling.
    if (!path.is_absolute() || !inDesktopFolders(text)) {
        return path;
    }
    // The leading slash must go: joining an absolute path with "/" would replace root_ altogether.
    // "/System/Library" becomes root_ followed by "System/Library".
    return root_ / text.substr(1);
}

Path DesktopFiles::fromDisk(const Path &path) const {
    const std::string text = normal(path);
    const std::string root = normal(root_);
    if (below(text, root)) {
        // Cutting off only the root's length leaves the slash in front, so what remains is already
        // an absolute desktop path. With root "/r", "/r/System/A" gives "/System/A", while
        // "/r/other" is returned as it came.
        const std::string inside = text.substr(root.size());
        if (inDesktopFolders(inside)) {
            return Path(inside);
        }
    }
    return path;
}

std::optional<DesktopFiles::Shown> DesktopFiles::shown(const std::string &path) const {
    if (!inDesktopFolders(path)) {
        return std::nullopt;
    }
    for (const InstalledApplication &application : applications_()) {
        const std::string &bundle = application.bundlePath;
        if (path == bundle + "/Contents/Info.plist") {
            return Shown{.folder = false, .information = informationOf(application)};
        }
        // The last test also shows the folders leading to a bundle:
        // "/System/Applications/Mail.app" makes "/System" and "/System/Applications" folders, even
        // with nothing on disk.
        if (path == bundle || path == bundle + "/Contents" || below(bundle, path)) {
            return Shown{.folder = true, .information = std::nullopt};
        }
    }
    return std::nullopt;
}

std::vector<std::string> DesktopFiles::shownNames(const std::string &folder) const {
    // A set, because many bundles share a parent and its name must appear once.
    std::set<std::string> names;
    if (!inDesktopFolders(folder)) {
        return {};
    }
    for (const InstalledApplication &application : applications_()) {
        const std::string &bundle = application.bundlePath;
        if (below(bundle, folder)) {
            // Only the first component after the folder is a direct child. For "/System" and the
            // bundle "/System/Applications/Mail.app", rest is "Applications/Mail.app" and the name
            // is "Applications".
            const std::string rest = bundle.substr(folder.size() + 1);
            names.insert(rest.substr(0, rest.find('/')));
        } else if (folder == bundle) {
            names.insert("Contents");
        } else if (folder == bundle + "/Contents") {
            names.insert("Info.plist");
        }
    }
    return {names.begin(), names.end()};
}

// Takes the disk's answer, error included, and adds the names the world shows. With no such names
// the answer passes through untouched, in the order the inner files gave.
Result<std::vector<DirEntry>> DesktopFiles::merged(const Path &folder,
                                                   Result<std::vector<DirEntry>> onDisk) const {
    const std::string path = normal(folder);
    const std::vector<std::string> names = shownNames(path);
    if (names.empty()) {
        return onDisk;
    }
    std::vector<DirEntry> entries;
    if (onDisk) {
        entries = std::move(*onDisk);
    } else if (onDisk.error().code != ENOENT) {
        return onDisk;
    }
    for (const std::string &name : names) {
        // An entry on disk keeps its own facts. Adding the world's as well would list the same
        // name twice.
        const bool there = std::any_of(entries.begin(), entries.end(), [&](const DirEntry &entry) {
            return entry.rawName == name;
        });
        if (!there) {
            const std::string child = path + "/" + name;
            const std::optional<Shown> found = shown(child);
            entries.push_back({name, shownFacts(child, found ? found->information : std::nullopt)});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.rawName < b.rawName; });
    return entries;
}

Result<Bytes> DesktopFiles::read(const Path &file, std::size_t maxBytes, ReadFrom from) {
    // The local onDisk hides the method of that name, hence this-> in the call.
    Result<Bytes> onDisk = inner_->read(this->onDisk(file), maxBytes, from);
    // Only "no such file" lets the world answer. Any other error concerns something on disk and is
    // returned.
    if (onDisk || onDisk.error().code != ENOENT || !file.is_absolute()) {
        return onDisk;
    }
    const std::optional<Shown> found = shown(normal(file));
    if (!found) {
        return onDisk;
    }
    if (!found->information) {
        return SystemError::fromErrno(EISDIR);
    }
    const Bytes &bytes = *found->information;
    // At most the file's size, so both iterators stay within it. For 300 bytes and a limit of 100,
    // reading from the end starts at byte 200. A limit above 300 gives the whole file either way.
    const std::size_t kept = std::min(bytes.size(), maxBytes);
    const auto start =
        from == ReadFrom::start ? bytes.begin() : bytes.end() - static_cast<std::ptrdiff_t>(kept);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(kept));
}

Result<void> DesktopFiles::replace(const Path &file, std::span<const std::uint8_t> bytes,
                                   const ReplaceOptions &options) {
    return inner_->replace(onDisk(file), bytes, options);
}

Result<FileFacts> DesktopFiles::facts(const Path &path, bool followLinks) const {
    Result<FileFacts> onDisk = inner_->facts(this->onDisk(path), followLinks);
    // A missing path is told by exists being false in a good result, not by an error as in read(),
    // so errors and found files both return here.
    if (!onDisk || onDisk->exists || !path.is_absolute()) {
        return onDisk;
    }
    const std::string text = normal(path);
    if (const std::optional<Shown> found = shown(text)) {
        return shownFacts(text, found->information);
    }
    return onDisk;
}

Result<std::vector<DirEntry>> DesktopFiles::list(const Path &folder) {
    Result<std::vector<DirEntry>> onDisk = inner_->list(this->onDisk(folder));
    // onDisk() leaves a relative path alone, so its listing gets nothing from the world either.
    return folder.is_absolute() ? merged(folder, std::move(onDisk)) : std::move(onDisk);
}

Result<void> DesktopFiles::forEachEntry(const Path &folder, const EntryVisitor &visit) {
    // Without names to add, the inner files walk the folder themselves and no list is built.
    if (!folder.is_absolute() || shownNames(normal(folder)).empty()) {
        return inner_->forEachEntry(onDisk(folder), visit);
    }
    // Few entries in these folders: the merged listing, one at a time.
    Result<std::vector<DirEntry>> entries = list(folder);
    if (!entries) {
        return entries.error();
    }
    for (const DirEntry &entry : *entries) {
        // A visitor that returns false ends the walk early, and that still counts as success.
        if (!visit(entry)) {
            break;
        }
    }
    return {};
}

bool DesktopFiles::mayChangeEntries(const Path &folder) const {
    return inner_->mayChangeEntries(onDisk(folder));
}

Path DesktopFiles::resolveLinks(const Path &path) const {
    // Translated on the way in and back out. A link that leads out of root_ yields the real path
    // it reaches.
    return fromDisk(inner_->resolveLinks(onDisk(path)));
}

Result<Path> DesktopFiles::canonicalPath(const Path &path) const {
    Result<Path> onDisk = inner_->canonicalPath(this->onDisk(path));
    if (onDisk) {
        // The folder on disk may itself be reached through a link (a home folder elsewhere).
        if (const Result<Path> root = inner_->canonicalPath(root_)) {
            // Both sides must be canonical to be compared. If root_ is "/home/a/sim" and "/home/a"
            // links to "/data/a", the answer "/data/a/sim/Applications/X" is below "/data/a/sim"
            // and becomes "/Applications/X". Compared with root_ as written, it would not match.
            const std::string text = normal(*onDisk);
            const std::string canonicalRoot = normal(*root);
            if (below(text, canonicalRoot) && inDesktopFolders(text.substr(canonicalRoot.size()))) {
                return Path(text.substr(canonicalRoot.size()));
            }
        }
        return fromDisk(*onDisk);
    }
    // A bundle known only to the world has no links to follow, so its normal form is its canonical
    // path.
    if (onDisk.error().code == ENOENT && path.is_absolute()) {
        const std::string text = normal(path);
        if (shown(text)) {
            return Path(text);
        }
    }
    return onDisk;
}

Result<void> DesktopFiles::makeFolder(const Path &folder, mode_t mode, bool intermediates) {
    return inner_->makeFolder(onDisk(folder), mode, intermediates);
}

MoveOutcome DesktopFiles::moveNoReplace(const Path &item, const Path &intoFolder,
                                        std::optional<FileIdentity> expectedFolder) {
    // Each end is translated on its own, so an item can move between an ordinary folder and a
    // desktop one.
    return inner_->moveNoReplace(onDisk(item), onDisk(intoFolder), expectedFolder);
}

MoveOutcome DesktopFiles::renameNoReplace(const Path &from, const Path &to) {
    return inner_->renameNoReplace(onDisk(from), onDisk(to));
}

MoveOutcome DesktopFiles::copyNoReplace(const Path &item, const Path &intoFolder) {
    return inner_->copyNoReplace(onDisk(item), onDisk(intoFolder));
}

Result<void> DesktopFiles::remove(const Path &path, bool recursive) {
    // Takes away just what is on disk. A bundle the world lists is still shown afterwards, from
    // the world.
    return inner_->remove(onDisk(path), recursive);
}

Result<void> DesktopFiles::setMode(const Path &path, mode_t mode) {
    return inner_->setMode(onDisk(path), mode);
}

Result<FileHandle> DesktopFiles::openForReading(const Path &file, bool followLinks) {
    return inner_->openForReading(onDisk(file), followLinks);
}

Result<FileHandle> DesktopFiles::openFolder(const Path &folder) {
    return inner_->openFolder(onDisk(folder));
}

Result<FileFacts> DesktopFiles::openedFacts(const FileHandle &opened) const {
    // A handle already stands for something the inner files opened, so from here on there is no
    // path to translate, except in openForAppending().
    return inner_->openedFacts(opened);
}

Result<Bytes> DesktopFiles::readOpened(const FileHandle &opened, std::size_t maxBytes,
                                       ReadFrom from) {
    return inner_->readOpened(opened, maxBytes, from);
}

Result<FileHandle> DesktopFiles::openForAppending(const Path &file, mode_t createMode) {
    return inner_->openForAppending(onDisk(file), createMode);
}

Result<void> DesktopFiles::writeOpened(const FileHandle &opened,
                                       std::span<const std::uint8_t> bytes) {
    return inner_->writeOpened(opened, bytes);
}

Result<StagedFile> DesktopFiles::stage(const FileHandle &folder, std::string_view destinationName,
                                       std::span<const std::uint8_t> bytes, mode_t mode) {
    // The name is relative to the opened folder, which is already the one on disk, so it is passed
    // as it is.
    return inner_->stage(folder, destinationName, bytes, mode);
}

Result<void> DesktopFiles::publish(StagedFile &staged, Publication how) {
    return inner_->publish(staged, how);
}

Result<void> DesktopFiles::restage(StagedFile &staged, std::string_view destinationName) {
    return inner_->restage(staged, destinationName);
}

} // namespace moorlane::platform::sim
