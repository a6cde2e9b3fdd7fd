// A titled row that shows or hides further settings. A click opens or closes it; a jump of the
// settings search that names its title opens it (never closes it), once per jump; a page's
// preview shows it open. The row is a jump target under its title.
//
//     ui::Node more = DisclosureRow{"More Options", ui::vstack({}, rows)};
//
// Whether it is open is the row's own state, lost with the row. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <string>

namespace moorlane {

struct DisclosureRow {
    std::string title;
    ui::Node content{};
    // Open when the row is first shown.
    bool initiallyOpen = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
