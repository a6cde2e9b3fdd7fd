// Bookmarks of a simulated platform, by path: a record names its path and resolves to it
// whether or not anything is there, until the test says the object moved.
//
//     SimulatedBookmarks bookmarks(desktop->log(), desktop->script());
//     auto stored = bookmarks.create("/Users/me/report.txt");
//     bookmarks.moved("/Users/me/report.txt", "/Users/me/final.txt");
//     bookmarks.resolve(*stored);            // {"/Users/me/final.txt", stale: true}
//
// Logged under "bookmarks" as "create" {path} and "resolve" {path} (result: the path found,
// "refused" or "none"). A script rule for "bookmarks" "create" or "resolve" that refuses makes
// the call give nothing. Safe on any thread.
#pragma once

#include "platform/files/Bookmarks.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/Script.h"

#include <map>
#include <mutex>

namespace moorlane::platform::sim {

class SimulatedBookmarks final : public Bookmarks {
  public:
    SimulatedBookmarks(CallLog &log, Script &script) : log_(log), script_(script) {}

    // Nothing for a relative or empty path, or when the script refuses.
    std::optional<Bytes> create(const Path &path) override;
    std::optional<ResolvedBookmark> resolve(const Bytes &bookmark) override;

    // From now on a record of `from` finds the object at `to`, stale.
    void moved(const Path &from, const Path &to);

  private:
    CallLog &log_;
    Script &script_;
    std::mutex mutex_;
    std::map<Path, Path> moves_;
};

} // namespace moorlane::platform::sim
