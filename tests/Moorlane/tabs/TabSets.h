// A tab set for the tab tests: one tab per name, fresh identifiers, the first tab primary.
#pragma once

#include "core/model/DockTab.h"

#include <string>
#include <utility>
#include <vector>

namespace moorlane::testing {

inline DockTabSet tabSetNamed(const std::vector<std::string> &names) {
    DockTabSet set;
    set.id = Uuid::random();
    for (const std::string &name : names) {
        DockTab tab;
        tab.id = Uuid::random();
        tab.name = name;
        set.tabs.push_back(std::move(tab));
    }
    set.primaryTabID = set.tabs.empty() ? Uuid::random() : set.tabs[0].id;
    return set;
}

} // namespace moorlane::testing
