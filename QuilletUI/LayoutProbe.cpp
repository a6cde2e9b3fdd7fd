/*
 * Keeps one process-wide record of named rectangles, together with the view wrappers that feed it.
 * probeFrame writes a view's rectangle straight into the record, while sectionExtent sends its
 * rectangle up the view tree as a preference, where sectionExtentKey joins the pieces by name. The
 * record functions do nothing while probing is off, but setAnchors and reset work either way.
 */
#include "QuilletUI/LayoutProbe.h"

#include "QuilletUI/SettingsMetrics.h"

#include <utility>

namespace moorlane {

namespace {

struct ProbeState {
    bool enabled = false;
    ProbeFrames views;
    ProbeFrames sections;
    ProbeFrames anchors;
};

ProbeState &probeState() {
    static ProbeState state;
    return state;
}

} // namespace

bool LayoutProbe::isEnabled() { return probeState().enabled; }
void LayoutProbe::setEnabled(bool enabled) { probeState().enabled = enabled; }

ProbeFrames LayoutProbe::frames() {
    const ProbeState &state = probeState();
    // Starting from the sections gives them precedence: were the views copied first, insert()
    // would drop a section's rectangle in favour of a view of the same name.
    ProbeFrames merged = state.sections;
    // insert() keeps a section's rectangle where a view has the same name.
    merged.insert(state.views.begin(), state.views.end());
    return merged;
}

const ProbeFrames &LayoutProbe::anchors() { return probeState().anchors; }
void LayoutProbe::setAnchors(ProbeFrames anchors) { probeState().anchors = std::move(anchors); }

void LayoutProbe::record(const std::string &name, Rect frame) {
    if (isEnabled()) {
        probeState().views[name] = frame;
    }
}

void LayoutProbe::recordSections(ProbeFrames sections) {
    if (isEnabled()) {
        probeState().sections = std::move(sections);
    }
}

void LayoutProbe::recordAnchors(ProbeFrames anchors) {
    if (isEnabled()) {
        probeState().anchors = std::move(anchors);
    }
}

void LayoutProbe::reset() {
    ProbeState &state = probeState();
    state.views.clear();
    state.sections.clear();
    state.anchors.clear();
}

ui::Node probeFrame(ui::Node content, std::string name) {
    return std::move(content)
        .environment(sectionProbeKey(), std::optional<std::string>(name))
        .probe(name)
        .onGeometry([name](Rect frame) { LayoutProbe::record(name, frame); });
}

const ui::PreferenceKey<ProbeFrames> &sectionExtentKey() {
    static const ui::PreferenceKey<ProbeFrames> key{
        "SectionExtentKey", {}, [](ProbeFrames current, ProbeFrames next) {
            // Two pieces of one name, the first from y 0 to 40 and the second from 40 to 100, end
            // as one entry from 0 to 100; a name met for the first time is taken over as it is.
            for (auto &entry : next) {
                const auto found = current.find(entry.first);
                if (found == current.end()) {
                    current.insert(std::move(entry));
                } else {
                    found->second = found->second.unionWith(entry.second);
                }
            }
            return current;
        }};
    return key;
}

ui::Node sectionExtent(ui::Node content, std::optional<std::string> name) {
    if (!name) {
        return content;
    }
    return ui::component("sectionExtent", [content = std::move(content),
                                           name = *name](ui::Context &ctx) {
        // The frame is known only after a layout: until then nothing is reported, so that no
        // made-up rectangle enters the union.
        ui::State<std::optional<Rect>> frame =
            ctx.state<std::optional<Rect>>("frame", std::nullopt);
        ui::Node measured = ui::Node(content).onGeometry([frame](Rect now) mutable {
            // Only a changed frame is stored, so a layout that gives the same rectangle again does
            // not set the state once more.
            if (frame.get() != std::optional<Rect>(now)) {
                frame.set(now);
            }
        });
        // The extent reported is the one an earlier layout stored, so the first drawing reports
        // none.
        if (const auto &known = frame.get()) {
            return std::move(measured).preference(sectionExtentKey(), ProbeFrames{{name, *known}});
        }
        return measured;
    });
}

} // namespace moorlane
