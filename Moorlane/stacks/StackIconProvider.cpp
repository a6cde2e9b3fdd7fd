/*
 * Keeps a picture for each folder item drawn as a stack, composed from the thumbnails of its first
 * three entries at most. sync() matches the records to the settings and starts a listing and a
 * watch for each new one; a change lists the folder again, and a listing with new leading entries
 * goes to compose(). icon() hands out the finished picture with a key for caches. Late answers are
 * dropped unless their record is still the one stored under its identity.
 */
#include "Moorlane/stacks/StackIconProvider.h"

#include "Moorlane/stacks/FolderWatcher.h"
#include "Moorlane/stacks/StacksHost.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace moorlane {

// The state of one tile. Path and sort order stay fixed for its lifetime; when they change, sync()
// puts a new record in its place.
struct StackIconProvider::Record {
    std::string path;
    StackSortKey sortKey = StackSortKey::name;
    bool ascending = true;
    std::shared_ptr<FolderWatcher> watcher;
    std::optional<FolderLister::Token> listing;
    ThumbnailLoader::ImageRef image;
    // Goes up each time the picture is replaced or dropped, so that no two pictures of a record
    // share a key.
    std::uint64_t revision = 0;
    // The paths the current picture was made from, compared with each new listing to avoid
    // composing the same picture again.
    std::vector<std::string> top;
    std::vector<ThumbnailLoader::Token> loading;
    // The folder vanished: nothing more is heard of it, so a later sync makes a new record once
    // the folder is back.
    bool stale = false;

    // icon() appends the revision, as in "/home/docs|stack|3", so this prefix matches the keys of
    // all revisions for the path.
    std::string keyPrefix() const { return path + "|stack|"; }
};

namespace {

// The thumbnails of one composition as they come in.
struct StackComposition {
    std::vector<ThumbnailLoader::ImageRef> results;
    std::vector<bool> finished;
    // True while thumbnails are still being requested. Should every answer come during that loop,
    // finishing there would clear the record's tokens before they were even stored.
    bool requesting = true;

    bool done() const {
        return !requesting &&
               std::all_of(finished.begin(), finished.end(), [](bool f) { return f; });
    }
};

// Also false when the platform has no files module, in which case sync() leaves a stale record
// alone.
bool folderExists(const std::string &path) {
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return false;
    }
    const auto facts = files->facts(Path(path), true);
    return facts && facts->exists && facts->isDirectory;
}

} // namespace

// The provider is not owned by a shared_ptr itself, so callbacks hold this small cell weakly; it
// expires with the provider.
StackIconProvider::StackIconProvider() : self_(std::make_shared<StackIconProvider *>(this)) {}

StackIconProvider::~StackIconProvider() { stop(); }

StackIconProvider &StackIconProvider::shared() {
    // Not deleted at exit, so stop() does not run during static destruction, when the objects it
    // uses may be gone.
    static StackIconProvider *const provider = new StackIconProvider();
    return *provider;
}

void StackIconProvider::setHost(std::weak_ptr<StacksHost> host) { host_ = std::move(host); }

// Compares the record itself, not just the identity: after a replacement the identity is still
// found, but with another record behind it.
bool StackIconProvider::isCurrent(const QualifiedItemIdentity &identity,
                                  const std::shared_ptr<Record> &record) const {
    const auto found = records_.find(identity);
    return found != records_.end() && found->second == record;
}

void StackIconProvider::rebuild() {
    if (const auto host = host_.lock()) {
        host->rebuildPanels();
    }
}

// Ends all work of the record and removes its bitmaps, but leaves it in records_; the caller
// erases or replaces it.
void StackIconProvider::tearDown(Record &record) {
    if (record.watcher) {
        record.watcher->stop();
        record.watcher.reset();
    }
    if (record.listing) {
        FolderLister::shared().cancel(*record.listing);
        record.listing.reset();
    }
    for (const auto &token : record.loading) {
        ThumbnailLoader::shared().cancel(token);
    }
    record.loading.clear();
    if (const auto host = host_.lock()) {
        host->removeBitmaps(record.keyPrefix());
    }
}

// Without a picture this does nothing, so a folder that keeps failing to list does not rebuild the
// panels each time.
void StackIconProvider::dropPicture(Record &record) {
    if (!record.image) {
        return;
    }
    if (const auto host = host_.lock()) {
        host->removeBitmaps(record.keyPrefix());
    }
    record.image = nullptr;
    record.top.clear();
    // The next picture gets yet another number: dropped at revision 3 this becomes 4, and the
    // picture after it is 5.
    ++record.revision;
    rebuild();
}

void StackIconProvider::forgetOtherPlatforms() {
    // The main loop's address stands for the installed platform. When it differs, the records are
    // cleared without tearDown(), since their work was started through the earlier platform.
    const void *installed = platform::Platform::current().mainLoop.get();
    if (installed != platform_) {
        records_.clear();
        platform_ = installed;
    }
}

void StackIconProvider::sync(const std::unordered_set<ContentContext> &contexts,
                             const DockSettings &settings) {
    forgetOtherPlatforms();
    std::unordered_map<QualifiedItemIdentity, DockItem> wanted;
    for (const ContentContext &context : contexts) {
        const DockLayout *layout = nullptr;
        try {
            layout = &settings.layout(context);
        } catch (const std::exception &) {
            continue; // a tab that no longer stands where the context says
        }
        for (const DockItem &item : layout->items) {
            if (item.kind == DockItemKind::folder &&
                item.effectiveTileIcon() == StackTileIcon::stack) {
                wanted.emplace(QualifiedItemIdentity{context.store, context.arrangement,
                                                     context.setID, context.tabID, item.id},
                               item);
            }
        }
    }
    // Runs before the host is needed, so records no longer wanted are torn down even when there is
    // no host.
    for (auto it = records_.begin(); it != records_.end();) {
        if (wanted.count(it->first) == 0) {
            tearDown(*it->second);
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
    const auto host = host_.lock();
    if (!host) {
        return;
    }
    for (const auto &[identity, item] : wanted) {
        const auto url = host->resolvedURL(item);
        // An item that does not resolve now keeps the record it already has, if any.
        if (!url) {
            continue;
        }
        const std::string path = url->native();
        const StackSortKey sortKey = item.effectiveSortKey();
        const bool ascending = item.effectiveSortAscending();
        if (const auto found = records_.find(identity); found != records_.end()) {
            const Record &old = *found->second;
            const bool same =
                old.path == path && old.sortKey == sortKey && old.ascending == ascending;
            // An unchanged record stays unless its folder vanished and is there again. The disk is
            // asked only for stale records, so the usual sync costs no file access here.
            if (same && (!old.stale || !folderExists(path))) {
                continue;
            }
            tearDown(*found->second);
        }
        auto record = std::make_shared<Record>();
        // A replacing record counts on from the old one: a key that came back would name the
        // old picture to every cache that still holds it.
        if (const auto found = records_.find(identity); found != records_.end()) {
            record->revision = found->second->revision;
        }
        record->path = path;
        record->sortKey = sortKey;
        record->ascending = ascending;
        // Stored before the next two calls, because both look the record up by identity and their
        // callbacks check it with isCurrent().
        records_[identity] = std::move(record);
        relist(identity);
        watch(identity);
    }
}

void StackIconProvider::relist(const QualifiedItemIdentity &identity) {
    const auto found = records_.find(identity);
    if (found == records_.end()) {
        return;
    }
    const std::shared_ptr<Record> record = found->second;
    // A listing still under way is cancelled, so that its older answer cannot arrive after the new
    // one.
    if (record->listing) {
        FolderLister::shared().cancel(*record->listing);
        record->listing.reset();
    }
    const std::weak_ptr<StackIconProvider *> weakSelf = self_;
    const std::weak_ptr<Record> weakRecord = record;
    // The lister applies the limit before sorting, so in a folder with more entries than
    // listingLimit the leading three are the first of those read, not of the whole folder.
    const FolderLister::Request request{.url = Path(record->path),
                                        .sortKey = record->sortKey,
                                        .ascending = record->ascending,
                                        .wantsKind = record->sortKey == StackSortKey::kind,
                                        .limit = listingLimit};
    record->listing = FolderLister::shared().list(
        request, [weakSelf, weakRecord, identity](const FolderListing &listing) {
            const auto self = weakSelf.lock();
            const auto record = weakRecord.lock();
            if (!self || !record || !(*self)->isCurrent(identity, record)) {
                return;
            }
            StackIconProvider &provider = **self;
            switch (listing.kind) {
            // The token is kept here, so tearDown() or a new relist() can still cancel the read.
            case FolderListing::Kind::timedOut:
                return; // the real answer follows
            case FolderListing::Kind::entries: {
                record->listing.reset();
                std::vector<std::string> top;
                for (std::size_t i = 0; i < listing.entries.size() && i < 3; ++i) {
                    top.push_back(listing.entries[i].path);
                }
                // A new file that sorts fourth changes nothing here. Without a picture, as when no
                // thumbnail could be loaded, the same paths are tried again.
                if (top == record->top && record->image) {
                    return;
                }
                provider.compose(identity, record, std::move(top));
                return;
            }
            // A folder that cannot be listed shows no old picture, but its watcher stays, so a
            // later change lists it again.
            case FolderListing::Kind::unreadable:
            case FolderListing::Kind::missing:
            case FolderListing::Kind::denied:
                record->listing.reset();
                provider.dropPicture(*record);
                return;
            }
        });
}

void StackIconProvider::watch(const QualifiedItemIdentity &identity) {
    const auto found = records_.find(identity);
    if (found == records_.end()) {
        return;
    }
    const std::shared_ptr<Record> record = found->second;
    const std::weak_ptr<StackIconProvider *> weakSelf = self_;
    const std::weak_ptr<Record> weakRecord = record;
    // Called once per record, while relist() runs again for each reported change; the back-off
    // spaces those out for a busy folder.
    record->watcher = FolderWatcher::start(
        Path(record->path), watchDebounce, true, [weakSelf, weakRecord, identity](bool gone) {
            const auto self = weakSelf.lock();
            const auto record = weakRecord.lock();
            if (!self || !record || !(*self)->isCurrent(identity, record)) {
                return;
            }
            if (gone) {
                // The watcher reports nothing after this, so the record can recover only by being
                // replaced in sync().
                record->stale = true;
                (*self)->dropPicture(*record);
                return;
            }
            (*self)->relist(identity);
        });
}

void StackIconProvider::compose(const QualifiedItemIdentity &identity,
                                const std::shared_ptr<Record> &record,
                                std::vector<std::string> top) {
    // Thumbnails for the previous leading entries are cancelled first, so that an older
    // composition does not finish over this one.
    for (const auto &token : record->loading) {
        ThumbnailLoader::shared().cancel(token);
    }
    record->loading.clear();
    if (top.empty()) {
        dropPicture(*record);
        return;
    }
    const auto host = host_.lock();
    // Without a host the scale falls back to 2; the picture itself still needs a host when the
    // thumbnails are in.
    const double scale = host ? host->largestBackingScale() : 2;
    auto composition = std::make_shared<StackComposition>();
    composition->results.resize(top.size());
    composition->finished.assign(top.size(), false);
    const std::weak_ptr<StackIconProvider *> weakSelf = self_;
    const std::weak_ptr<Record> weakRecord = record;
    // Called after each finished thumbnail and once after the request loop; it goes past the first
    // check only when all of them are in.
    const auto finish = [weakSelf, weakRecord, identity, composition, top] {
        if (!composition->done()) {
            return;
        }
        const auto self = weakSelf.lock();
        const auto record = weakRecord.lock();
        if (!self || !record || !(*self)->isCurrent(identity, record)) {
            return;
        }
        StackIconProvider &provider = **self;
        record->loading.clear();
        std::vector<ThumbnailLoader::ImageRef> images;
        // Entries without a thumbnail are skipped and the others keep their order: if the second
        // of three fails, the icon is made from the first and third.
        for (const auto &image : composition->results) {
            if (image) {
                images.push_back(image);
            }
        }
        const auto host = provider.host_.lock();
        if (!host) {
            return;
        }
        ThumbnailLoader::ImageRef picture;
        if (images.empty()) {
            // No thumbnail and no earlier picture means nothing to change. With an earlier
            // picture, the empty one below replaces it, as it shows entries that no longer lead.
            if (!record->image) {
                return;
            }
        } else {
            picture = host->stackIcon(images);
        }
        // The old bitmaps go before the rebuild, and the revision is raised before it too, so that
        // the panels ask for the new key.
        host->removeBitmaps(record->keyPrefix());
        record->image = std::move(picture);
        record->top = top;
        ++record->revision;
        provider.rebuild();
    };
    std::vector<ThumbnailLoader::Token> tokens;
    for (std::size_t i = 0; i < top.size(); ++i) {
        tokens.push_back(ThumbnailLoader::shared().image(
            Path(top[i]), std::nullopt, points, scale, false,
            [composition, i, finish] {
                // No image comes with this call, so the result stays null or keeps one delivered
                // earlier.
                composition->finished[i] = true;
                finish();
            },
            [composition, i, finish](const ThumbnailLoader::ImageRef &image, bool last) {
                // An image that is not the last may be replaced by a later one, so it is stored
                // without counting as finished.
                composition->results[i] = image;
                if (last) {
                    composition->finished[i] = true;
                    finish();
                }
            }));
    }
    // The tokens are stored before requesting ends, because finish() may complete at once and
    // clear them. The call below is needed for the case where every answer came during the loop.
    record->loading = std::move(tokens);
    composition->requesting = false;
    finish();
}

std::optional<StackIconProvider::Picture>
StackIconProvider::icon(const Uuid &itemID, const std::optional<ContentContext> &context,
                        const Path &folder) const {
    const Record *record = nullptr;
    if (context) {
        const auto found = records_.find(QualifiedItemIdentity{
            context->store, context->arrangement, context->setID, context->tabID, itemID});
        record = found == records_.end() ? nullptr : found->second.get();
    } else {
        // Without a context the tab is unknown, so the first record with this item and folder
        // serves.
        for (const auto &[identity, candidate] : records_) {
            if (identity.itemID == itemID && candidate->path == folder.native()) {
                record = candidate.get();
                break;
            }
        }
    }
    // A record found by context may still be for the item's previous folder until the next sync;
    // its picture is not shown for the new one.
    if (!record || record->path != folder.native() || !record->image) {
        return std::nullopt;
    }
    return Picture{record->image, record->keyPrefix() + std::to_string(record->revision)};
}

void StackIconProvider::stop() {
    try {
        // Leaves only records of the installed platform for tearDown(). The destructor calls this
        // too, so a missing platform must not throw out of here.
        forgetOtherPlatforms();
    } catch (const std::logic_error &) {
        records_.clear(); // no platform: nothing of it is left to stop
    }
    for (auto &[identity, record] : records_) {
        tearDown(*record);
    }
    records_.clear();
}

std::size_t StackIconProvider::recordCount() const { return records_.size(); }

// None means there is no record; 0 means a record whose picture has not been set yet.
std::optional<std::uint64_t>
StackIconProvider::revision(const QualifiedItemIdentity &identity) const {
    const auto found = records_.find(identity);
    if (found == records_.end()) {
        return std::nullopt;
    }
    return found->second->revision;
}

} // namespace moorlane
