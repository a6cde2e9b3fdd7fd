/*
 * Builds dock items from paths and finds their targets again later. Creation asks the workspace
 * whether the path or its link target is an application, and otherwise asks the file system
 * whether it is a folder. Lookup goes the other way, from the stored path, bundle identifier or
 * bookmark back to a path. Resolved bookmarks and bundle identifiers are kept in two process-wide
 * caches that live until their reset() is called.
 */
#include "Moorlane/support/ItemFactory.h"

#include "Moorlane/support/AppEnvironment.h"
#include "control/store/EnvironmentProbe.h"
#include "core/model/ApplicationFolders.h"
#include "foundation/TextHygiene.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Bookmarks.h"
#include "platform/files/Files.h"

namespace moorlane {

namespace {

constexpr std::string_view applicationSuffix = ".app";

// The first map leads from a bookmark to its path, the second from a stale bookmark to its
// replacement. They are separate so that collecting the renewals leaves the resolutions in place.
struct BookmarkState {
    std::map<Bytes, Path, BookmarkResolver::ByteOrder> resolved;
    BookmarkResolver::Renewals renewed;
};

BookmarkState &bookmarkState() {
    static BookmarkState state;
    return state;
}

// The inner optional separates a path that was asked about and has no identifier from one that was
// never asked about.
std::map<std::string, std::optional<std::string>> &knownIdentifiers() {
    static std::map<std::string, std::optional<std::string>> known;
    return known;
}

bool sandboxed() { return AppEnvironment::current().sandboxed(); }

bool bundleIsApplication(const Path &candidate) {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    if (workspace == nullptr) {
        return false;
    }
    const auto facts = workspace->bundleFacts(candidate);
    return facts && facts->isApplication;
}

// The URL itself, else its link-resolved target, whichever is an application first.
std::optional<Path> applicationTarget(const Path &url) {
    if (bundleIsApplication(url)) {
        return url;
    }
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return std::nullopt;
    }
    // The target is asked about only when it differs from the given path, which has already been
    // turned down.
    const Path resolved = files->resolveLinks(url);
    if (resolved != url && bundleIsApplication(resolved)) {
        return resolved;
    }
    return std::nullopt;
}

std::string displayName(const Path &path) {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    std::string name =
        workspace ? workspace->displayName(path) : std::string(lastPathComponent(path.native()));
    // Cleaned before it is clipped, so the byte limit applies to the text that is kept.
    return TextHygiene::clipped(TextHygiene::clean(std::move(name)), TextHygiene::maxNameBytes);
}

bool exists(const Path &path) {
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return false;
    }
    const auto facts = files->facts(path);
    return facts && facts->exists;
}

} // namespace

std::optional<Path> ItemFactory::applicationURL(const Path &url) { return applicationTarget(url); }

bool ItemFactory::isApplication(const Path &url) { return applicationTarget(url).has_value(); }

DockItem ItemFactory::item(const Path &url) {
    // Tested before the folder check, since an application bundle is itself a directory and would
    // otherwise become a folder item.
    if (const auto application = applicationTarget(url)) {
        // The path the user gave, standardised: a link to an application stays that link.
        const std::string path = absoluteStandardizedPath(url.native());
        std::string name = displayName(path);
        // "Atlas.app" becomes "Atlas". The comparison is case-sensitive, so "Atlas.APP" keeps its
        // ending.
        if (name.ends_with(applicationSuffix)) {
            name.resize(name.size() - applicationSuffix.size());
        }
        // The identifier is read from the resolved application, while the item keeps the path of
        // the link.
        return DockItem::app(path, BundleIdentifiers::identifier(*application), std::move(name));
    }

    const std::string path = absoluteStandardizedPath(url.native());
    DockItem item;
    item.id = Uuid::random();
    item.kind = DockItemKind::file;
    if (platform::Files *files = platform::Platform::current().files.get()) {
        // A directory flag that cannot be read leaves the item a file.
        const auto facts = files->facts(url, /*followLinks=*/true);
        if (facts && facts->exists && facts->isDirectory) {
            item.kind = DockItemKind::folder;
        }
    }
    item.path = path;
    item.name = displayName(path);
    if (sandboxed()) {
        if (platform::Bookmarks *bookmarks = platform::Platform::current().bookmarks.get()) {
            item.bookmark = bookmarks->create(url);
        }
    }
    return item;
}

std::optional<Path> ItemFactory::resolvedURL(const DockItem &item) {
    if (item.kind == DockItemKind::app) {
        // An existing stored path wins, even when the workspace knows another copy with the same
        // identifier.
        if (item.path && exists(*item.path)) {
            return Path(*item.path);
        }
        if (item.bundleID) {
            platform::Workspace *workspace = platform::Platform::current().workspace.get();
            if (const auto found =
                    workspace ? workspace->applicationPath(*item.bundleID) : std::nullopt) {
                const std::string standardized = absoluteStandardizedPath(found->native());
                // A copy found elsewhere, such as on a mounted volume, is not taken. The stored
                // path is then returned although nothing was found there, so a result does not
                // prove that the target exists.
                if (ApplicationFolders::contains(standardized,
                                                 EnvironmentProbe::shared().realHomeDirectory())) {
                    return Path(standardized);
                }
            }
        }
        return item.path ? std::optional<Path>(*item.path) : std::nullopt;
    }
    // A bookmark that cannot be resolved falls through to the stored path.
    if (sandboxed() && item.bookmark) {
        if (auto target = BookmarkResolver::url(*item.bookmark)) {
            return target;
        }
    }
    return item.path ? std::optional<Path>(*item.path) : std::nullopt;
}

std::optional<Path> BookmarkResolver::url(const Bytes &bookmark) {
    BookmarkState &state = bookmarkState();
    if (const auto known = state.resolved.find(bookmark); known != state.resolved.end()) {
        return known->second;
    }
    platform::Bookmarks *bookmarks = platform::Platform::current().bookmarks.get();
    if (bookmarks == nullptr) {
        return std::nullopt;
    }
    const auto found = bookmarks->resolve(bookmark);
    // A failure is not cached, so the next call tries this bookmark again.
    if (!found) {
        return std::nullopt;
    }
    state.resolved[bookmark] = found->path;
    // The old bookmark is cached already, so renewal is tried once, even if creating the new one
    // fails. The fresh record is cached under its own bytes as well, so an item that has taken it
    // over needs no second resolution.
    if (found->stale) {
        if (auto fresh = bookmarks->create(found->path); fresh && *fresh != bookmark) {
            state.renewed[bookmark] = *fresh;
            state.resolved[*fresh] = found->path;
        }
    }
    return found->path;
}

BookmarkResolver::Renewals BookmarkResolver::takeRenewed() {
    // Hands over the collected pairs and leaves an empty map. Since the resolutions stay cached, a
    // pair taken here is not produced again before reset(), and the caller must store it.
    return std::exchange(bookmarkState().renewed, {});
}

const BookmarkResolver::Renewals &BookmarkResolver::renewed() { return bookmarkState().renewed; }

void BookmarkResolver::reset() { bookmarkState() = {}; }

std::optional<std::string> BundleIdentifiers::identifier(const Path &path) {
    auto &known = knownIdentifiers();
    if (const auto found = known.find(path.native()); found != known.end()) {
        return found->second;
    }
    std::optional<std::string> identifier;
    if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
        if (const auto facts = workspace->bundleFacts(path)) {
            identifier = facts->bundleID;
        }
    }
    // Stored even when it is empty, including when there was no workspace to ask; only reset()
    // makes the path be asked about again.
    known[path.native()] = identifier;
    return identifier;
}

void BundleIdentifiers::reset() { knownIdentifiers().clear(); }

} // namespace moorlane
