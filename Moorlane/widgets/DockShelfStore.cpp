#include "Moorlane/widgets/DockShelfStore.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "core/widgets/LocaleFormat.h"
#include "core/widgets/WidgetContent.h"
#include "foundation/Coding.h"
#include "foundation/TextHygiene.h"
#include "foundation/Time.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Bookmarks.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <iostream>
#include <string_view>
#include <utility>

namespace moorlane {

namespace {

bool shelfSandboxed() { return AppEnvironment::current().sandboxed(); }

double shelfWallClock() {
    platform::Clock *clock = platform::Platform::current().clock.get();
    return clock != nullptr ? clock->wall() : 0;
}

void shelfLogLine(const std::string &line) { std::cerr << line << '\n'; }

platform::Files *shelfFiles() { return platform::Platform::current().files.get(); }

// The failures that may pass when the file is read again a moment later.
bool isTransient(int code) { return code == EIO || code == EMFILE || code == ENOMEM; }

// How many shelves the file's "shelves" object names, whether or not they decode.
std::size_t shelvesNamed(std::span<const std::uint8_t> bytes) {
    const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr,
                                                          /*allow_exceptions=*/false);
    if (!document.is_object()) {
        return document.is_discarded() && !bytes.empty() ? 1 : 0;
    }
    const auto shelves = document.find("shelves");
    return shelves != document.end() && shelves->is_object() ? shelves->size() : 0;
}

} // namespace

DockShelfStore &DockShelfStore::shared() {
    // Never destroyed: a write-back may still be queued while the process ends.
    static const std::shared_ptr<DockShelfStore> *owner =
        new std::shared_ptr<DockShelfStore>(make());
    return **owner;
}

std::shared_ptr<DockShelfStore> DockShelfStore::make() { return make(Environment{}); }

std::shared_ptr<DockShelfStore> DockShelfStore::make(Environment environment) {
    return std::make_shared<DockShelfStore>(Token{}, std::move(environment));
}

DockShelfStore::DockShelfStore(Token, Environment environment)
    : contents_(ShelfContents{}),
      sandboxed_(environment.sandboxed ? std::move(environment.sandboxed)
                                       : std::function<bool()>(shelfSandboxed)),
      now_(environment.now ? std::move(environment.now) : std::function<double()>(shelfWallClock)),
      log_(environment.log ? std::move(environment.log)
                           : std::function<void(const std::string &)>(shelfLogLine)) {}

void DockShelfStore::bind(const Path &file) {
    fileURL = file;
    unread_.reset();
    unsaved_.setIfChanged(false);
    ShelfContents read;
    if (platform::Files *files = shelfFiles()) {
        // One byte more than the cap tells a file that is too large.
        const Result<Bytes> bytes = files->read(file, maxFileBytes + 1);
        if (!bytes) {
            if (bytes.error().code != ENOENT) {
                unread_ = Unread{isTransient(bytes.error().code)};
            }
        } else if (bytes->size() > maxFileBytes) {
            unread_ = Unread{};
        } else {
            read = ShelfContents::decode(std::span<const std::uint8_t>(*bytes));
            // Shelves that did not decode (a damaged one, or a newer version's) would be lost
            // with the next save.
            if (read.shelves().size() < shelvesNamed(*bytes)) {
                unread_ = Unread{};
            }
        }
    }
    contents_.set(std::move(read));
    announceChange();
}

void DockShelfStore::change(ShelfContents next) {
    contents_.set(std::move(next));
    save();
    announceChange();
}

void DockShelfStore::announceChange() const {
    // A copy: the hook may replace itself.
    if (const auto hook = onChange) {
        hook();
    }
}

std::string DockShelfStore::displayName(const Path &file) const {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    std::string name =
        workspace != nullptr ? workspace->displayName(file) : file.filename().native();
    return TextHygiene::clipped(TextHygiene::clean(std::move(name)), maxNameBytes);
}

std::optional<ShelfEntry> DockShelfStore::makeEntry(const Path &file, bool &refused) {
    refused = false;
    const std::string path = absoluteStandardizedPath(file.native());
    // The file is JSON: such a path cannot be stored, and a repaired one names another file.
    if (!unicode::isValidUtf8(path)) {
        refused = true;
        return std::nullopt;
    }
    platform::Files *files = shelfFiles();
    // Something dropped that is no longer there would only show as missing.
    if (files == nullptr) {
        return std::nullopt;
    }
    if (const auto facts = files->facts(path, /*followLinks=*/false); !facts || !facts->exists) {
        return std::nullopt;
    }
    std::optional<Bytes> bookmark;
    if (platform::Bookmarks *bookmarks = platform::Platform::current().bookmarks.get()) {
        // No security scopes here: one kind of record serves inside and outside the sandbox.
        bookmark = bookmarks->create(path);
    }
    if (!bookmark && sandboxed_()) {
        return std::nullopt;
    }
    return ShelfEntry{.id = Uuid::random(),
                      .path = path,
                      .name = displayName(path),
                      .bookmark = std::move(bookmark)};
}

DockShelfStore::Addition DockShelfStore::add(const std::vector<Path> &files, const Uuid &shelf) {
    std::vector<ShelfEntry> entries;
    std::int64_t unstorable = 0;
    for (const Path &file : files) {
        bool refused = false;
        if (auto entry = makeEntry(file, refused)) {
            entries.push_back(std::move(*entry));
        }
        unstorable += refused ? 1 : 0;
    }
    const double at = now_();
    ShelfContents next = contents_.value();
    const ShelfContents::Addition added = next.add(entries, shelf, at);
    if (added.added > 0) {
        change(std::move(next));
    }
    return {.added = static_cast<std::int64_t>(added.added),
            .refused = static_cast<std::int64_t>(added.refused) + unstorable,
            .saved = !unsaved_.value()};
}

std::vector<DockShelfStore::Resolved> DockShelfStore::entries(const Uuid &shelf) {
    std::vector<Resolved> list;
    std::vector<ShelfEntry> changed;
    for (const ShelfEntry &entry : contents_->entries(shelf)) {
        auto [url, moved] = locate(entry);
        if (moved) {
            changed.push_back(*moved);
        }
        list.push_back({moved ? std::move(*moved) : entry, std::move(url)});
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!changed.empty() && loop != nullptr) {
        // Never inside a listing: the tile builder and the popover read while they draw.
        loop->post([weak = weak_from_this(), shelf, changed = std::move(changed)]() mutable {
            if (const auto self = weak.lock()) {
                self->writeBack(shelf, std::move(changed));
            }
        });
    }
    return list;
}

void DockShelfStore::writeBack(const Uuid &shelf, std::vector<ShelfEntry> changed) {
    bool any = false;
    for (const ShelfEntry &entry : changed) {
        ShelfContents next = contents_.value();
        if (next.update(entry, shelf)) {
            contents_.set(std::move(next));
            any = true;
        }
    }
    if (any) {
        save();
    }
}

std::pair<std::optional<Path>, std::optional<ShelfEntry>>
DockShelfStore::locate(const ShelfEntry &entry) {
    if (const auto cached = located_.find(entry.id); cached != located_.end() &&
                                                     cached->second.bookmark == entry.bookmark &&
                                                     isAtHand(cached->second.url)) {
        return {cached->second.url, std::nullopt};
    }
    const bool sandboxed = sandboxed_();
    std::optional<Path> url;
    std::optional<Bytes> renewed;
    if (entry.bookmark && sandboxed) {
        url = BookmarkResolver::url(*entry.bookmark);
        const auto &renewals = BookmarkResolver::renewed();
        if (const auto found = renewals.find(*entry.bookmark); found != renewals.end()) {
            renewed = found->second;
        }
    } else if (entry.bookmark) {
        platform::Bookmarks *bookmarks = platform::Platform::current().bookmarks.get();
        if (const auto resolved =
                bookmarks != nullptr ? bookmarks->resolve(*entry.bookmark) : std::nullopt) {
            url = resolved->path;
            if (resolved->stale) {
                renewed = bookmarks->create(resolved->path);
            }
        }
    }
    // Only a bookmark that finds nothing falls back to the path: a bookmark that finds the file
    // in the Trash makes it missing, whatever now lies at the old path.
    if (!url && !sandboxed_()) {
        url = Path(entry.path);
    }
    if (!url || !isAtHand(*url)) {
        located_.erase(entry.id);
        return {std::nullopt, std::nullopt};
    }
    located_[entry.id] = Located{*url, renewed ? renewed : entry.bookmark};
    const std::string current = absoluteStandardizedPath(url->native());
    if (current == entry.path && (!renewed || renewed == entry.bookmark)) {
        return {url, std::nullopt};
    }
    if (!unicode::isValidUtf8(current)) {
        // Found, but under a name the file cannot hold: shown where it is, stored as it was.
        return {url, std::nullopt};
    }
    ShelfEntry moved = entry;
    moved.path = current;
    moved.name = displayName(current);
    if (renewed) {
        moved.bookmark = std::move(renewed);
    }
    return {url, std::move(moved)};
}

bool DockShelfStore::isAtHand(const Path &file) const {
    platform::Files *files = shelfFiles();
    if (files == nullptr) {
        return false;
    }
    if (const auto facts = files->facts(file, /*followLinks=*/true); !facts || !facts->exists) {
        return false;
    }
    // A standardised path has single slashes and no trailing one, so a component ".Trash" shows
    // as "/.Trash/" inside it or "/.Trash" at its end.
    const std::string path = absoluteStandardizedPath(file.native());
    constexpr std::string_view trashFolder = "/.Trash";
    if (path.find("/.Trash/") != std::string::npos || path.ends_with(trashFolder)) {
        return false;
    }
    platform::TrashService *trash = platform::Platform::current().trash.get();
    return trash == nullptr || !trash->holds(path);
}

WidgetFace DockShelfStore::face(const DockItem &item) {
    const std::vector<Resolved> list = entries(item.id);
    std::int64_t missing = 0;
    for (const Resolved &resolved : list) {
        missing += resolved.isMissing() ? 1 : 0;
    }
    const auto count = static_cast<std::int64_t>(list.size());
    return WidgetContent::shelfFace(count, missing, WidgetTicker::sessionLocale(),
                                    summary(count, missing));
}

std::string DockShelfStore::summary(std::int64_t count, std::int64_t missing) {
    std::string text = count == 0   ? StringTables::lookup("Shelf is empty")
                       : count == 1 ? StringTables::lookup("1 item on the shelf")
                                    : formatText("%d items on the shelf", {count});
    if (missing >= 1) {
        text += ", ";
        text += missing == 1 ? StringTables::lookup("1 cannot be found")
                             : formatText("%d cannot be found", {missing});
    }
    return text;
}

int DockShelfStore::keepUnread() {
    if (!unread_ || !fileURL) {
        return 0;
    }
    platform::Files *files = shelfFiles();
    if (files == nullptr) {
        return EIO;
    }
    if (unread_->transient) {
        // It may read now: then its shelves come back, with what was added since on top.
        const Result<Bytes> bytes = files->read(*fileURL, maxFileBytes + 1);
        if (bytes && bytes->size() <= maxFileBytes) {
            ShelfContents again = ShelfContents::decode(std::span<const std::uint8_t>(*bytes));
            if (again.shelves().size() >= shelvesNamed(*bytes)) {
                for (const auto &[key, shelf] : contents_->shelves()) {
                    if (const auto id = Uuid::parse(key)) {
                        again.add(shelf.entries, *id, shelf.modified);
                    }
                }
                contents_.set(std::move(again));
                unread_.reset();
                return 0;
            }
        } else if (!bytes && bytes.error().code == ENOENT) {
            unread_.reset();
            return 0;
        }
    }
    const Path aside = fileURL->parent_path() / ("shelf.unread-" + iso8601UTC(now_()) + ".json");
    const platform::MoveOutcome moved = files->renameNoReplace(*fileURL, aside);
    if (!moved.ok() && moved.code != ENOENT) {
        return moved.code != 0 ? moved.code : EIO;
    }
    if (moved.ok()) {
        (void)files->setMode(aside, 0600);
    }
    unread_.reset();
    return 0;
}

void DockShelfStore::save() {
    if (!fileURL) {
        return;
    }
    std::string failure;
    if (const int kept = keepUnread(); kept != 0) {
        // The file that could not be read stays; nothing replaces it.
        failure = "NSPOSIXErrorDomain " + std::to_string(kept);
    } else {
        try {
            const Bytes bytes = contents_->encoded();
            if (const Result<void> written = writePrivately(bytes, *fileURL); !written) {
                failure = "NSPOSIXErrorDomain " + std::to_string(written.error().code);
            }
        } catch (const EncodingError &) {
            failure = "MoorlaneCodingError " +
                      std::to_string(static_cast<int>(EncodingError::Kind::invalidValue));
        }
    }
    if (failure.empty()) {
        unsaved_.setIfChanged(false);
        return;
    }
    unsaved_.setIfChanged(true);
    log_("Moorlane: shelf could not be saved (" + failure + ")");
}

Result<void> DockShelfStore::writePrivately(std::span<const std::uint8_t> bytes,
                                            const Path &target) {
    platform::Files *files = shelfFiles();
    if (files == nullptr) {
        return SystemError::fromErrno(EIO);
    }
    const Path folder = target.parent_path();
    if (Result<void> made = files->makeFolder(folder, 0700, true); !made) {
        return made.error();
    }
    Result<platform::FileHandle> opened = files->openFolder(folder);
    if (!opened) {
        return opened.error();
    }
    // Exclusive, never through a link, 0600 by fchmod, flushed; then renamed over the target and
    // the folder flushed, so that the new file survives a power loss. A failing step removes the
    // temporary file, and the target is only ever replaced by the rename.
    Result<platform::StagedFile> staged =
        files->stage(*opened, target.filename().native(), bytes, 0600);
    if (!staged) {
        return staged.error();
    }
    return files->publish(*staged, platform::Publication::replacing);
}

} // namespace moorlane
