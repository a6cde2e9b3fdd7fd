// The line under a setting that the free helper application provides: a small symbol, "Requires
// the free Moorlane Helper" and a "Learn More" link to the helper's support page.
#pragma once

#include "platform/ui/Node.h"

#include <functional>

namespace moorlane {

struct HelperHint {
    // Opens the helper's support page; by default through the application's helper link.
    std::function<void()> learnMore{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
