// The bundle identifiers of application bundles, read once per bundle as it is on disk: the
// cache is keyed by the path together with the bundle's device, inode and modification time, so
// that another application put at the same path is read afresh rather than taken for the one that
// lay there before.
//
//     BundleIdentifierCache cache(readIdentifier, factsOf);
//     cache.identifier("/Applications/Atlas.app");     // read, then remembered (a miss too)
//
// Main thread.
#pragma once

#include "foundation/Path.h"
#include "platform/files/FileFacts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace moorlane {

class BundleIdentifierCache {
  public:
    using Read = std::function<std::optional<std::string>(const Path &bundle)>;
    // The facts of what the path leads to; nothing when it cannot be read.
    using Facts = std::function<std::optional<platform::FileFacts>(const Path &bundle)>;

    BundleIdentifierCache(Read read, Facts facts);

    std::optional<std::string> identifier(const Path &bundle);
    std::size_t size() const { return known_.size(); }

    // The live form: the workspace's bundle facts and the platform's files.
    static BundleIdentifierCache system();

  private:
    using Key = std::tuple<std::string, std::uint64_t, std::uint64_t, double>;

    Read read_;
    Facts facts_;
    std::map<Key, std::optional<std::string>> known_;
};

} // namespace moorlane
