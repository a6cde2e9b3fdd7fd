// Files, folders and applications reach the docks as paths (dropped on a bar, chosen in an open
// panel, taken from the default layout or a stack). ItemFactory makes the item of the right kind
// with a clean name, the application's bundle identifier and, in the sandbox, a bookmark; and
// tells where an item's target is now. BookmarkResolver resolves each bookmark once per process
// and collects renewed records for stale ones; BundleIdentifiers caches the bundle identifier of
// a bundle path.
//
//     DockItem item = ItemFactory::item("/home/a/Applications/Atlas.app");   // app "Atlas"
//     std::optional<Path> target = ItemFactory::resolvedURL(item);
//     for (auto &[old, fresh] : BookmarkResolver::takeRenewed()) ...         // the stacks' tick
//
// Sandboxed means that AppEnvironment::current() reports sandbox evidence; Linux never shows
// any, so bookmarks are made and consulted only where a test says so. Every question reaches the
// installed platform (workspace, files, bookmarks). Main thread only: the caches have no lock.
#pragma once

#include "core/model/DockItem.h"
#include "foundation/Bytes.h"
#include "foundation/Path.h"

#include <map>
#include <optional>
#include <string>

namespace moorlane {

struct ItemFactory {
    ItemFactory() = delete;

    // An application item for an application bundle (or a link to one), else a folder or file
    // item.
    static DockItem item(const Path &url);
    // The path itself when it is an application bundle, else its link-resolved target when that
    // is one; nothing otherwise.
    static std::optional<Path> applicationURL(const Path &url);
    // The path or its link-resolved target is an application bundle.
    static bool isApplication(const Path &url);
    // Where the item's target is now: for an application its stored path when something is
    // there, else the installed copy of its bundle identifier inside the application folders,
    // else the stored path; for anything else the bookmark's target when sandboxed, else the
    // stored path. Nothing without a path.
    static std::optional<Path> resolvedURL(const DockItem &item);
};

struct BookmarkResolver {
    BookmarkResolver() = delete;

    // Bookmarks in the order of their bytes, compared as text: GCC 12 warns falsely about the
    // memcmp that ordering the vectors themselves inlines in an optimised build.
    struct ByteOrder {
        bool operator()(const Bytes &a, const Bytes &b) const { return textOf(a) < textOf(b); }
    };
    using Renewals = std::map<Bytes, Bytes, ByteOrder>;

    // The target of a bookmark, resolved once per process; a stale one is renewed once.
    static std::optional<Path> url(const Bytes &bookmark);
    // Stale bookmarks mapped to their renewed records, emptied by the call.
    static Renewals takeRenewed();
    static const Renewals &renewed();
    // Forgets every resolution; for tests, which each start from a fresh process's state.
    static void reset();
};

struct BundleIdentifiers {
    BundleIdentifiers() = delete;

    // The bundle identifier of the bundle at the path; a miss is remembered as well.
    static std::optional<std::string> identifier(const Path &path);
    static void reset();
};

} // namespace moorlane
