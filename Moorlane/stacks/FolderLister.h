// Reads the direct contents of folders for everything that shows them (stack panels, stack tile
// pictures, folder menus, folder tile activation), never on the main thread.
//
//     const auto token = FolderLister::shared().list({.url = folder, .limit = 2000},
//         [](const FolderListing &listing) { ... });     // main thread, maybe twice
//     FolderLister::shared().cancel(token);              // no more results for it
//
// What callers may rely on:
// - Equal requests share one read; at most `maxRunning` reads run at once on the pool
//   "Moorlane.FolderLister", the others wait in arrival order. A read still running
//   `timeout` seconds after it started stops counting against that limit, so that reads
//   stuck on a mount that does not answer cannot starve every other listing.
// - `update` runs on the main thread: once with the final listing, and before that once with
//   `timedOut` when the listing has not come `timeout` seconds after the call. It never runs
//   after `cancel` of its token, not even while other waiters of the same read are told.
// - A read abandoned by all its callers stops at its next entry; wanted again before it ended,
//   it runs on, or starts over, and never answers a new caller with the abandoned `timedOut`.
// - Hidden names (a leading "."), the contents of subfolders and of applications are never
//   listed. A folder whose extension is "app" in any case is an application, named by its
//   bundle's display name when it has one; a symbolic link is an alias (never a folder), and
//   one whose target cannot be reached is in `broken`. Paths keep their raw bytes; names are
//   cleaned for display.
// - The limit applies in the order the file system gives entries, before sorting.
// - With `wantsKind`, each entry has the system's description of its kind
//   (platform/system/FileKinds.h), a document's from its name alone; without it, or without the
//   kinds' module, none.
//
// Main thread, except `read`, which runs wherever it is called (the pool, or a test).
#pragma once

#include "core/model/DockItem.h"
#include "core/stacks/StackEntry.h"
#include "foundation/Path.h"
#include "foundation/SystemError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct FolderListing {
    enum class Kind { entries, unreadable, missing, denied, timedOut };

    Kind kind = Kind::entries;
    // In the requested order.
    std::vector<StackEntry> entries{};
    // The folder holds more visible entries than the request's limit; exactly `limit` came back.
    bool truncated = false;
    // The paths of aliases whose target cannot be reached.
    std::set<std::string> broken{};
    // For `unreadable`: why, in words for the user.
    std::string text{};

    bool operator==(const FolderListing &) const = default;
};

class FolderLister {
  public:
    struct Request {
        Path url{};
        StackSortKey sortKey = StackSortKey::name;
        bool ascending = true;
        // Whether each entry's kind description is read (for sorting by kind, or a list).
        bool wantsKind = false;
        std::size_t limit = 2000;
    };
    // Orders requests by the raw bytes of their paths, then every other field.
    struct RequestOrder {
        bool operator()(const Request &a, const Request &b) const;
    };
    struct Token {
        std::uint64_t id = 0;
        Request request{};
    };
    using Update = std::function<void(const FolderListing &listing)>;
    // Performs one read; `isCancelled` is asked between entries.
    using Reader = std::function<FolderListing(const Request &request,
                                               const std::function<bool()> &isCancelled)>;

    static constexpr double timeout = 3;
    static constexpr int maxRunning = 4;
    static constexpr int poolHardCap = 16;
    static constexpr std::size_t maxKnownCounts = 512;
    static constexpr std::size_t maxAliasChecks = 500;
    static constexpr std::string_view poolLabel = "Moorlane.FolderLister";

    FolderLister();
    ~FolderLister();
    FolderLister(const FolderLister &) = delete;
    FolderLister &operator=(const FolderLister &) = delete;

    static FolderLister &shared();

    Token list(const Request &request, Update update);
    void cancel(const Token &token);

    // The entry count of each folder's last complete listing, by the path as requested.
    const std::map<std::string, std::size_t> &knownCounts() const;
    // Reads started since this lister was made (or since the installed platform changed).
    std::uint64_t readsStarted() const;
    // Reads that count against `maxRunning` now.
    int running() const;

    // `read` by default; a test drives the scheduling with another.
    Reader reader;

    // Reads the folder now, through the installed platform's files, on the calling thread.
    static FolderListing read(const Request &request, const std::function<bool()> &isCancelled);
    // A failure to read a folder as the listing that tells it.
    static FolderListing classify(const SystemError &error);
    // The name cleaned for display; "Untitled" when nothing visible is left.
    static std::string displayName(std::string_view name);

    struct State;

  private:
    // Replaced when the installed platform changes: its reads belong to the old one.
    std::shared_ptr<State> state_;
    std::shared_ptr<State> currentState();
};

} // namespace moorlane
