// The status sentence and the next step the macOS Dock page offers for each state of the helper
// link, and the page's "Moorlane Helper" section that shows them.
//
//     HelperText::message(HelperLinkState::absent());   // "Requires the free Moorlane Helper"
//     HelperText::step(state)->title();                 // "Open System Settings"
//     ui::Node section = HelperSection{HelperLink::shared()};
//
// Texts are looked up, then filled. Main thread.
#pragma once

#include "Moorlane/helper/HelperLink.h"
#include "platform/ui/Node.h"

#include <optional>
#include <string>

namespace moorlane {

namespace HelperText {

struct Step {
    enum class Kind { openSettings, learnMore, openHelper, retry };
    Kind kind = Kind::learnMore;
    // openSettings: the permission the helper lacks.
    HelperPermission permission = HelperPermission::accessibility;

    std::string title() const;
    // Performs the step on the link.
    void perform(HelperLink &link) const;
    bool operator==(const Step &) const = default;
};

std::string message(const HelperLinkState &state);
std::optional<Step> step(const HelperLinkState &state);

} // namespace HelperText

// The section's title is the helper's name, never translated. Each time it comes on screen it
// says hello to the helper again.
struct HelperSection {
    HelperLink &link;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
