// A switchable record of where named views, settings sections and jump anchors were drawn, in
// the host's root coordinates (top-left origin), for tests and tools that check a page's layout.
//
//     LayoutProbe::setEnabled(true);
//     probeFrame(SettingsSection(...), "presets.slots");   // named; the section reports its extent
//     LayoutProbe::frames().at("presets.slots");           // header, rows and footer together
//     LayoutProbe::reset();
//
// While probing is off every recording returns at once, sections report no extents and anchors
// report zero rectangles. The state is process-wide and touched by main-thread view code only;
// nothing in the application turns it on.
#pragma once

#include "foundation/Geometry.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Node.h"

#include <map>
#include <optional>
#include <string>

namespace moorlane {

using ProbeFrames = std::map<std::string, Rect>;

class LayoutProbe {
  public:
    LayoutProbe() = delete;

    static bool isEnabled();
    static void setEnabled(bool enabled);
    // The named views merged with the sections; a section's rectangle wins over a view's.
    static ProbeFrames frames();
    static const ProbeFrames &anchors();
    static void setAnchors(ProbeFrames anchors);

    // Each only while probing is on: a view's frame replaces the earlier one of its name; the
    // sections and anchors are replaced as a whole.
    static void record(const std::string &name, Rect frame);
    static void recordSections(ProbeFrames sections);
    static void recordAnchors(ProbeFrames anchors);
    // Empties everything, whether probing is on or not.
    static void reset();
};

// Names the view for the probe: sets sectionProbe for it and everything inside, and records its
// frame when first laid out and whenever it changes.
ui::Node probeFrame(ui::Node content, std::string name);

// Extents reported under a name, merged by union, so a section drawn in pieces reports the
// rectangle that covers them all.
const ui::PreferenceKey<ProbeFrames> &sectionExtentKey();
// With a name, the content reports its frame under it once laid out; without one it is left
// unchanged.
ui::Node sectionExtent(ui::Node content, std::optional<std::string> name);

} // namespace moorlane
