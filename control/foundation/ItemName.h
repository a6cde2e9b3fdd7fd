// The name a dock item is shown by in control reports and messages: its own name when it has
// one, else what its kind makes of its path, link, widget or action.
//
//     ItemName::of(DockItem::app("/Applications/Safari.app"))   // "Safari"
//     ItemName::of(DockItem::trash())                            // "Trash"
#pragma once

#include "core/model/DockItem.h"

#include <string>
#include <string_view>

namespace moorlane::ItemName {

std::string of(const DockItem &item);

// The last path component without its extension: "/Applications/Safari.app" gives "Safari".
std::string baseName(std::string_view path);

} // namespace moorlane::ItemName
