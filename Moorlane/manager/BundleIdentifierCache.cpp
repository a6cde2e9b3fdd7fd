/*
 * Each lookup first asks for the bundle's present facts, and goes on to the reader only when
 * known_ holds no entry for them. Both functions are supplied at construction; the ones from
 * system() fetch the current platform on every call and keep no pointer to it. Storing a new entry
 * first removes those of the same path, so the map holds at most one per path.
 */
#include "Moorlane/manager/BundleIdentifierCache.h"

#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"

namespace moorlane {

BundleIdentifierCache::BundleIdentifierCache(Read read, Facts facts)
    : read_(std::move(read)), facts_(std::move(facts)) {}

std::optional<std::string> BundleIdentifierCache::identifier(const Path &bundle) {
    // An empty std::function throws when called, so both functions are tested first; without
    // facts_ each call reads and nothing is stored.
    const auto facts = facts_ ? facts_(bundle) : std::nullopt;
    if (!facts || !facts->exists) {
        // Nothing there to remember it by: read each time.
        return read_ ? read_(bundle) : std::nullopt;
    }
    // A bundle modified at 100 and later at 200 gives two different keys: the second lookup
    // misses, drops the entry for 100 and stores one for 200, so size() stays the same.
    const Key key{bundle.native(), facts->identity.device, facts->identity.inode, facts->modified};
    // The stored value may itself be empty: that is a hit as well, and the bundle is not read
    // again until its facts change.
    if (const auto found = known_.find(key); found != known_.end()) {
        return found->second;
    }
    // An older entry of the same path describes a bundle that is no longer there.
    std::erase_if(known_,
                  [&](const auto &entry) { return std::get<0>(entry.first) == std::get<0>(key); });
    auto identifier = read_ ? read_(bundle) : std::nullopt;
    known_.emplace(key, identifier);
    return identifier;
}

BundleIdentifierCache BundleIdentifierCache::system() {
    return BundleIdentifierCache(
        [](const Path &bundle) -> std::optional<std::string> {
            platform::Workspace *workspace = platform::Platform::current().workspace.get();
            if (!workspace) {
                return std::nullopt;
            }
            const auto facts = workspace->bundleFacts(bundle);
            return facts ? facts->bundleID : std::nullopt;
        },
        [](const Path &bundle) -> std::optional<platform::FileFacts> {
            platform::Files *files = platform::Platform::current().files.get();
            if (!files) {
                return std::nullopt;
            }
            auto facts = files->facts(bundle);
            return facts ? std::optional<platform::FileFacts>(*facts) : std::nullopt;
        });
}

} // namespace moorlane
