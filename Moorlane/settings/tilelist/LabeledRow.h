// A row of the tile option editors: the title at its natural width, at least 8 points of space,
// then the control, centred vertically and 10 points apart. The whole row is a jump target of
// the settings search under its title.
//
//     ui::Node row = LabeledRow::view(StringTables::lookup("Sort by"), std::move(picker));
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <string>

namespace moorlane {

struct LabeledRow {
    LabeledRow() = delete;

    // The title is shown as given, never truncated or wrapped.
    static ui::Node view(std::string title, ui::Node content);
};

} // namespace moorlane
