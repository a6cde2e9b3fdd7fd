// The shelves of the shelf information tiles: files put aside on a tile, each shelf holding up
// to `capacity` entries. Until the information widgets keep their shelves in a file, the store
// holds them in memory only, so they last until the application quits.
//
//     const ShelfAddition added = DockShelfStore::shared().add(files, shelfItem.id);
//     if (added.refused > 0) ...   // the shelf was full
//
// Main thread only.
#pragma once

#include "Moorlane/docks/DropServices.h"
#include "foundation/Path.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace moorlane {

class DockShelfStore {
  public:
    static constexpr std::int64_t capacity = 100;

    // The one store of the application.
    static DockShelfStore &shared();

    // Adds the readable files to the item's shelf, in order, refusing those beyond the
    // capacity (a file already on it is not added twice); saves when something was added, and
    // answers whether nothing is left unsaved.
    ShelfAddition add(const std::vector<Path> &files, const Uuid &itemID);
    // The files on the item's shelf, in the order they were added.
    std::vector<Path> entries(const Uuid &itemID) const;
    // Writes the shelves; true when they are safe. Empty: there is nothing to write to, so
    // nothing is ever left unsaved.
    std::function<bool()> save;

  private:
    std::map<Uuid, std::vector<Path>> shelves_;
};

} // namespace moorlane
