// The one JSON form of an item in every control report, and of a whole list.
//
//     ItemReports reports(construction);
//     reports.itemJSON(item, 0);     // {"index":1,"id":"…","kind":"folder","name":"Downloads",…}
//     reports.itemsJSON(layout);     // [{"index":1,…},{"index":2,…}]
//
// Keys come in a fixed order: "index", "id", "kind", "name", "bundle_id" and "path" when the
// item has them, the keys of its kind with the words of unset options ("automatic", "name",
// "folder", "none", …), and last the risk flag. The object does not depend on the list the item
// is shown from. Nothing here fails.
#pragma once

#include "control/engine/ItemConstruction.h"
#include "control/foundation/JSONValue.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"

#include <cstddef>

namespace moorlane {

class ItemReports {
  public:
    // The construction (for the risk flags) must outlive this value.
    explicit ItemReports(const ItemConstruction &construction) : construction_(construction) {}

    // `index` is the item's zero-based position in the list it is shown from (a member's in its
    // group).
    JSONValue itemJSON(const DockItem &item, std::size_t index) const;
    JSONValue itemsJSON(const DockLayout &layout) const;

  private:
    const ItemConstruction &construction_;
};

} // namespace moorlane
