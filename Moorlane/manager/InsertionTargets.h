// What a tab already holds, so that a drop adds no second tile for the same application, folder,
// file, Trash, widget or web address; and the refusal of a batch that does not fit its list.
//
//     InsertionTargets targets;
//     for (const DockItem &item : layout.items) targets.remember(item);
//     if (!targets.isDuplicate(dropped)) { targets.remember(dropped); keep(dropped); }
#pragma once

#include "core/model/DockItem.h"

#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

// A batch of items refused because the list would hold more than it may.
class ListInsertionRefusal : public std::exception {
  public:
    explicit ListInsertionRefusal(std::int64_t notAdded) : notAdded(notAdded) {}
    const char *what() const noexcept override { return "the list is full"; }

    // How many items were not added.
    std::int64_t notAdded;
};

// Chosen files whose path is not text the settings document can store (bytes that are not
// UTF-8), so they could not be added.
class UnstorablePathRefusal : public std::exception {
  public:
    explicit UnstorablePathRefusal(std::int64_t notAdded) : notAdded(notAdded) {}
    const char *what() const noexcept override { return "a path the document cannot store"; }

    std::int64_t notAdded;
};

struct InsertionTargets {
    std::set<std::string> bundleIDs;
    std::set<std::string> appPaths;
    std::set<std::string> unidentifiedAppPaths;
    std::map<std::string, std::set<std::string>> pathsByKind;
    bool hasTrash = false;
    // Whole widget items: a widget is told apart by its kind and its weather location.
    std::vector<DockItem> widgets;
    std::set<std::string> links;

    void remember(const DockItem &item);
    // Separators, groups, spacers and actions never are.
    bool isDuplicate(const DockItem &item) const;
};

} // namespace moorlane
