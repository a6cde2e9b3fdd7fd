/*
 * Keeps a list of files for each item ID in memory; a batch is appended by add, which then calls
 * the save hook at most once, and is read back through entries, empty for an unknown item.
 */
#include "Moorlane/docks/DockShelfStore.h"

#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <algorithm>

namespace moorlane {

namespace {

bool shelfReadable(const Path &file) {
    platform::Files *files = platform::Platform::current().files.get();
    return files != nullptr && files->openForReading(file).ok();
}

} // namespace

DockShelfStore &DockShelfStore::shared() {
    static DockShelfStore store;
    return store;
}

ShelfAddition DockShelfStore::add(const std::vector<Path> &files, const Uuid &itemID) {
    ShelfAddition result;
    std::vector<Path> &shelf = shelves_[itemID];
    for (const Path &file : files) {
        // Skipped files are not counted as refused. With 99 entries, three new readable files give
        // one added and two refused.
        if (std::find(shelf.begin(), shelf.end(), file) != shelf.end() || !shelfReadable(file)) {
            continue;
        }
        if (static_cast<std::int64_t>(shelf.size()) >= capacity) {
            ++result.refused;
            continue;
        }
        shelf.push_back(file);
        ++result.added;
    }
    if (result.added > 0 && save) {
        result.saved = save();
    }
    return result;
}

std::vector<Path> DockShelfStore::entries(const Uuid &itemID) const {
    const auto found = shelves_.find(itemID);
    return found == shelves_.end() ? std::vector<Path>{} : found->second;
}

} // namespace moorlane
