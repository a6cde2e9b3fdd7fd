// The fixed words of item calls: the Trash, separators and spacers (in English and German),
// widgets ("widget:clock") and groups already in a list ("group:Office").
//
//     ItemWords::specialItem(" Papierkorb ")       // {trash, no size}
//     ItemWords::specialItem("abstand:Flexible")   // {spacer, flexible}
//     ItemWords::widgetReference("WIDGET: clock")  // DockWidget::clock
//     ItemWords::widgetReference("widget:nope")    // throws invalid_argument
//     ItemWords::groupReference("Gruppe: Office ") // "Office"
//
// A word is trimmed of white space and line ends and compared in lower case; any other word is
// nothing here (the callers take it for an application name or a path).
#pragma once

#include "core/model/DockItem.h"
#include "core/model/DockWidget.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

struct SpecialItem {
    // trash, separator or spacer.
    DockItemKind kind;
    // Only a spacer word with a size has one.
    std::optional<SpacerSize> size;

    bool operator==(const SpecialItem &) const = default;
};

class ItemWords {
  public:
    ItemWords() = delete;

    static std::optional<SpecialItem> specialItem(std::string_view word);
    // Nothing without the "widget:" prefix; throws invalid_argument for a name that is no
    // widget.
    static std::optional<DockWidget> widgetReference(std::string_view word);
    // The name after "group:" or "gruppe:", trimmed, in the caller's case (possibly empty).
    static std::optional<std::string> groupReference(std::string_view word);
};

} // namespace moorlane
