// All shelves of the shelf tiles: files the user put aside on a tile, each remembered by its
// path, a display name and a bookmark that finds it again after it was renamed or moved. The
// store keeps them in "shelf.json" beside the settings file, written only through an owner-only
// temporary file that is flushed and renamed over it.
//
//     DockShelfStore &store = DockShelfStore::shared();
//     store.bind(settingsFolder / "shelf.json");          // the dock manager, at start
//     const DockShelfStore::Addition added = store.add(droppedFiles, shelfItem.id);
//     WidgetFace face = store.face(shelfItem);            // count, missing ones, spoken summary
//
// Locating an entry costs one existence test while its bookmark is unchanged and its file is
// still at hand; an entry whose file is gone, or lies in a Trash, counts as missing. When a file
// is found under a new path, the listing shows it at once and the stored entry follows on a
// later turn of the main loop, saved once.
//
// A shelf file that exists but cannot be read whole is never overwritten: before the first save
// replaces it, it is renamed aside to "shelf.unread-<UTC time>.json". Paths stay raw bytes while
// files are located; a path that is not UTF-8 cannot be stored and is refused as it stands.
//
// Main thread only.
#pragma once

#include "core/model/DockItem.h"
#include "core/widgets/ShelfContents.h"
#include "core/widgets/WidgetFace.h"
#include "foundation/Bytes.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Published.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

class DockShelfStore : public std::enable_shared_from_this<DockShelfStore> {
  public:
    // One entry of a shelf with where its file is now; none when it cannot be found.
    struct Resolved {
        ShelfEntry entry{};
        std::optional<Path> url{};

        bool isMissing() const { return !url; }
        bool operator==(const Resolved &) const = default;
    };

    struct Addition {
        std::int64_t added = 0;
        // Refused because the shelf was full, or because the path cannot be stored.
        std::int64_t refused = 0;
        // Nothing is left unsaved.
        bool saved = true;

        bool operator==(const Addition &) const = default;
    };

    struct Environment {
        // Whether the process runs in a sandbox, asked at each use; empty: the application's
        // environment says so.
        std::function<bool()> sandboxed{};
        // Unix seconds; empty: the platform's wall clock.
        std::function<double()> now{};
        // One diagnostic line; empty: standard error.
        std::function<void(const std::string &)> log{};
    };

    static constexpr std::size_t maxFileBytes = 4'194'304;
    static constexpr std::int64_t maxNameBytes = 200;
    static constexpr const char *fileName = "shelf.json";

    // The store of the application, with the default environment.
    static DockShelfStore &shared();
    static std::shared_ptr<DockShelfStore> make();
    static std::shared_ptr<DockShelfStore> make(Environment environment);

    struct Token {};
    DockShelfStore(Token, Environment environment);
    DockShelfStore(const DockShelfStore &) = delete;
    DockShelfStore &operator=(const DockShelfStore &) = delete;

    // Called after a change the user made (`add` or `change`), and once when the store is bound.
    std::function<void()> onChange;
    // The shelf file; while none, nothing is ever written.
    std::optional<Path> fileURL;

    // Every change announced before it is stored.
    const platform::Published<ShelfContents> &contents() const { return contents_; }
    void setContents(ShelfContents contents) { contents_.set(std::move(contents)); }
    // Stores a change the user made (entries added or removed), saves it and calls `onChange`.
    void change(ShelfContents next);
    [[nodiscard]] platform::Subscription
    onContentsWillChange(std::function<void(const ShelfContents &next)> observer) {
        return contents_.onWillChange(std::move(observer));
    }
    // The last save failed.
    const platform::Published<bool> &unsaved() const { return unsaved_; }
    void setUnsaved(bool unsaved) { unsaved_.setIfChanged(unsaved); }
    [[nodiscard]] platform::Subscription
    onUnsavedWillChange(std::function<void(const bool &next)> observer) {
        return unsaved_.onWillChange(std::move(observer));
    }
    double now() const { return now_(); }

    // Binds the store to its file: `fileURL`, `unsaved` false, the contents read from it (empty
    // when it is missing or cannot be read), then the old hook called once. The caller installs
    // its own hook afterwards.
    void bind(const Path &file);

    Addition add(const std::vector<Path> &files, const Uuid &shelf);
    std::vector<Resolved> entries(const Uuid &shelf);
    WidgetFace face(const DockItem &item);
    void save();

    // Replaces the target with the bytes through a new owner-only file in its folder (made
    // 0700 with its missing parents), flushed, renamed over it, and the folder flushed.
    static Result<void> writePrivately(std::span<const std::uint8_t> bytes, const Path &target);
    static std::string summary(std::int64_t count, std::int64_t missing);

  private:
    void announceChange() const;
    struct Located {
        Path url;
        std::optional<Bytes> bookmark;
    };
    // A shelf file that exists but could not be read whole, kept aside before the first save.
    struct Unread {
        bool transient = false;
    };

    std::optional<ShelfEntry> makeEntry(const Path &file, bool &refused);
    std::pair<std::optional<Path>, std::optional<ShelfEntry>> locate(const ShelfEntry &entry);
    bool isAtHand(const Path &file) const;
    std::string displayName(const Path &file) const;
    void writeBack(const Uuid &shelf, std::vector<ShelfEntry> changed);
    // 0, or the errno that kept the unread file from being set aside: then nothing may replace
    // it.
    int keepUnread();

    platform::Published<ShelfContents> contents_{};
    platform::Published<bool> unsaved_{false};
    std::map<Uuid, Located> located_{};
    std::optional<Unread> unread_{};
    const std::function<bool()> sandboxed_;
    const std::function<double()> now_;
    const std::function<void(const std::string &)> log_;
};

} // namespace moorlane
