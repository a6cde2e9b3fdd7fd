// The pictures of folder tiles set to show a stack: the first three entries of the folder in its
// sort order, composed into one picture that follows the folder's changes.
//
//     provider.sync(manager.visibleTabContexts(), settings);   // at start and on every change
//     if (auto picture = provider.icon(item.id, context, folder)) use(picture->image,
//     picture->key); provider.stop();                                          // at shutdown
//
// One record per such tile in a visible tab, by its qualified identity; it lists its folder with
// the shared lister, watches it (2 s, spaced out) and asks the shared thumbnail loader for the
// entries' icons. The key of a picture is the folder path, "|stack|" and a revision that rises
// with every change of the picture; a change drops the cached bitmaps of the older ones by
// prefix and asks for one rebuild of the docks. An unchanged top three asks for nothing. A folder
// that vanished marks its record stale: the next sync makes a new one when the folder is back.
//
// Main thread.
#pragma once

#include "Moorlane/stacks/FolderLister.h"
#include "Moorlane/stacks/ThumbnailLoader.h"
#include "core/model/ContentContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace moorlane {

class DockSettings;
class FolderWatcher;
class StacksHost;

class StackIconProvider {
  public:
    static constexpr std::size_t listingLimit = 20000;
    static constexpr double points = 128;
    static constexpr double watchDebounce = 2.0;

    struct Picture {
        ThumbnailLoader::ImageRef image;
        std::string key;
    };

    StackIconProvider();
    ~StackIconProvider();
    StackIconProvider(const StackIconProvider &) = delete;
    StackIconProvider &operator=(const StackIconProvider &) = delete;

    static StackIconProvider &shared();

    // Held weakly; without one no rebuild is asked for and pictures are not composed.
    void setHost(std::weak_ptr<StacksHost> host);
    void sync(const std::unordered_set<ContentContext> &contexts, const DockSettings &settings);
    std::optional<Picture> icon(const Uuid &itemID, const std::optional<ContentContext> &context,
                                const Path &folder) const;
    void stop();

    // For tests and diagnostics: records and the revision of one.
    std::size_t recordCount() const;
    std::optional<std::uint64_t> revision(const QualifiedItemIdentity &identity) const;

    struct Record;

  private:
    void tearDown(Record &record);
    void dropPicture(Record &record);
    void relist(const QualifiedItemIdentity &identity);
    void watch(const QualifiedItemIdentity &identity);
    void compose(const QualifiedItemIdentity &identity, const std::shared_ptr<Record> &record,
                 std::vector<std::string> top);
    bool isCurrent(const QualifiedItemIdentity &identity,
                   const std::shared_ptr<Record> &record) const;
    void rebuild();
    // Records made through another platform than the installed one are let go untouched.
    void forgetOtherPlatforms();

    std::weak_ptr<StacksHost> host_;
    std::unordered_map<QualifiedItemIdentity, std::shared_ptr<Record>> records_;
    // Callbacks hold the provider through this, weakly.
    std::shared_ptr<StackIconProvider *> self_;
    const void *platform_ = nullptr;
};

} // namespace moorlane
