// The folder lister until the stacks' own one replaces it: reads a folder's entries on the
// "Moorlane.FolderLister" pool through the platform's files, sorted by name, at most `limit` of
// them, with no kind descriptions, and hands the listing to the main thread.
//
//     const auto token = FolderLister::shared().list({.url = folder, .limit = 2000},
//         [](const FolderListing &listing) { ... });     // main thread, maybe twice
//     FolderLister::shared().cancel(token);              // no more results for it
//
// A read that has not answered 3 seconds after the call is answered with `timedOut` first, then
// with its result when it ends. Each call reads the platform installed at that moment.
//
// Main thread.
#pragma once

#include "foundation/Path.h"
#include "core/model/DockItem.h"
#include "core/stacks/StackEntry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct FolderListing {
    enum class Kind { entries, unreadable, missing, denied, timedOut };

    Kind kind = Kind::entries;
    std::vector<StackEntry> entries{};
    // The folder holds more entries than the request's limit; exactly `limit` came back.
    bool truncated = false;
    // For `unreadable`: why.
    std::string text{};
};

class FolderLister {
  public:
    struct Request {
        Path url;
        StackSortKey sortKey = StackSortKey::name;
        bool ascending = true;
        bool wantsKind = false;
        std::size_t limit = 2000;
    };
    using Token = std::uint64_t;
    using Update = std::function<void(const FolderListing &listing)>;

    static constexpr double timeout = 3;
    static constexpr std::string_view poolLabel = "Moorlane.FolderLister";

    static FolderLister &shared();

    Token list(const Request &request, Update update);
    void cancel(Token token);

    // The name cleaned of invisible and control characters; "Untitled" when nothing but white
    // space is left.
    static std::string displayName(std::string_view name);
    // Reads the folder now, on the calling thread.
    static FolderListing read(const Request &request);

  private:
    Token nextToken_ = 1;
    // Tokens whose results still count.
    std::shared_ptr<std::set<Token>> live_ = std::make_shared<std::set<Token>>();
};

} // namespace moorlane
