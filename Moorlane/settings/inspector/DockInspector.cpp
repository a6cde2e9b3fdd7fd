/*
 * Builds the inspector column for one dock: entries() assembles the sections in display order and
 * body() stacks them. The dock is a copied DockConfig, so drawing reads that copy, while the
 * buttons written here act on the shared model by dock id. Sections that show no zone size go
 * through a memo keyed on ZonelessInputs; the others are built at each call. Visibility comes from
 * two places: the status line reads the reasons the model publishes, and the recovery row asks the
 * manager's rebuild plan.
 */
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/DockAppearanceSection.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/docks/DockGlyph.h"
#include "Moorlane/settings/docks/DocksPage.h"
#include "Moorlane/settings/inspector/DockTabsSection.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "Moorlane/settings/inspector/SelectedDockPreviewSection.h"
#include "Moorlane/settings/tilelist/DockItemsSection.h"
#include "Moorlane/settings/windows/DockWindowFilterCopy.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/support/DockTitles.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"

#include <utility>

namespace moorlane {

namespace inspector {

bool sandboxed(const SettingsModel &model) { return model.state().environment().sandboxed(); }

// The same string names the probe and the anchor, so it is passed on unmoved the first time and
// moved only at its last use.
ui::Node probed(ui::Node content, std::string name) {
    return probeFrame(std::move(content), name).anchor(std::move(name));
}

// Does nothing once the model is gone. The closure owns its copy of the id and the change itself,
// so it refers to nothing of the caller's.
void updateDock(const std::weak_ptr<SettingsModel> &model, const Uuid &dockID,
                std::function<void(DockConfig &)> change) {
    const std::shared_ptr<SettingsModel> live = model.lock();
    if (!live) {
        return;
    }
    live->mutate(std::nullopt, [dockID, change = std::move(change)](DockSettings &settings) {
        settings.updateDock(dockID, change);
    });
}

// Offers the control twice: first at its ideal size, then free to shrink where that is too wide.
// The first needs its own copy because both candidates are moved into the same list.
ui::Node fitting(ui::Node control) {
    ui::Node ideal = control;
    return ui::viewThatFits(ui::Axis::horizontal,
                            {std::move(ideal).fixedSize(), std::move(control)});
}

// The heading's visible text doubles as its jump anchor, so changing or translating the words
// changes the anchor too, and two headings with equal text would share one.
ui::Node heading(const std::string &text) {
    return settingsAnchor(
        settingsFont(ui::text(text).accessibilityHeading(), 13, platform::FontWeight::semibold),
        text);
}

// Fixed vertically but not horizontally: the text follows the width it is given and takes the full
// height its wrapped lines need.
ui::Node caption(const std::string &text) {
    return settingsCaptionStyle(ui::text(text)).fixedSize(false, true);
}

ui::Node column(double spacing, std::vector<ui::Node> rows) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = spacing}, std::move(rows));
}

} // namespace inspector

namespace {

ui::Node section(std::optional<std::string> title, std::vector<ui::Node> rows, std::string probe) {
    return inspector::probed(SettingsSection{std::move(title), std::nullopt, std::move(rows)},
                             std::move(probe));
}

// What the sections that never show a zone's size read: the dock they show and change, the
// document with the free docks' zones (and the remembered arrangements, which follow them) set
// aside, and what the model publishes of the running system. While it stays equal those sections
// are kept as built, so that dragging an area's size builds only what shows the size.
struct ZonelessInputs {
    // The defaulted comparison covers each field, so a field added here takes part at once.
    // Anything a kept section reads that is not held here can change without that section being
    // built again.
    struct Read {
        Uuid dock;
        DockSettings document;
        // The empty facts merely make Read default constructible for make_shared; of() overwrites
        // them.
        RuntimeEnvironment environment{RuntimeFacts{}};
        std::vector<DisplaySnapshot> displays;
        std::map<Uuid, std::string> hiddenReasons;
        SystemDockMirror::Access systemDockAccess{};
        bool operator==(const Read &) const = default;
    };
    // Shared and const, so copying the inputs into several memos copies a pointer and not the
    // whole document.
    std::shared_ptr<const Read> read;

    // Works on a copy of the settings, so blanking the zones leaves the model's document
    // untouched. The dock's id is stored before the loop, whose variable hides the parameter of
    // the same name.
    static ZonelessInputs of(const Uuid &dock, const SettingsModelState &state) {
        auto read = std::make_shared<Read>();
        read->dock = dock;
        read->document = state.settings();
        for (DockConfig &dock : read->document.docks) {
            // Each zone present becomes the same unit rectangle. A zone dragged from width 0.4 to
            // 0.5 therefore compares equal before and after, while a dock that gains or loses its
            // zone still compares as different.
            if (dock.zone) {
                dock.zone = DockZone(Rect{{0, 0}, {1, 1}});
            }
        }
        read->document.displayArrangements = {};
        read->environment = state.environment();
        read->displays = state.displays();
        read->hiddenReasons = state.hiddenReasons();
        read->systemDockAccess = state.systemDockAccess();
        return {std::move(read)};
    }
    // Copies of one snapshot match by pointer. Snapshots from separate calls of of() have
    // different pointers and are compared field by field; an empty one equals only another empty
    // one.
    bool operator==(const ZonelessInputs &other) const {
        return read == other.read || (read && other.read && *read == *other.read);
    }
};

} // namespace

// Looks the dock up by id in the published reasons; no entry gives nullopt, which the status line
// shows as visible.
std::optional<std::string> DockInspector::hiddenReason() const {
    const auto &reasons = model->state().hiddenReasons();
    const auto found = reasons.find(dock.id);
    return found == reasons.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> DockInspector::filterReason() const {
    return DockWindowFilterCopy::reason(model->state().settings(), dock,
                                        model->state().environment(),
                                        model->state().isConnected(dock.displayUUID));
}

// The presence of a reason decides, not its text: "display asleep" gives "Not visible: display
// asleep" in the untranslated wording, and even an empty string would count as hidden.
std::string DockInspector::statusText(const std::optional<std::string> &reason) {
    return reason ? formatText("Not visible: %@", {*reason}) : StringTables::lookup("Visible");
}

// A light orange for dark backgrounds and a deep rust for light ones, so that the warning stays
// readable in both.
platform::Color DockInspector::warningColor(platform::Appearance scheme) {
    return scheme == platform::Appearance::dark ? platform::Color{1.0, 0.7, 0.36, 1}
                                                : platform::Color{0.62, 0.28, 0, 1};
}

// The order of the checks matters. A dock on a disconnected display gets the button even while it
// is turned off; on a connected display, a turned-off dock gets no recovery, since the header's
// switch already brings it back.
std::optional<DockInspector::Recovery> DockInspector::recovery() const {
    if (!model->state().isConnected(dock.displayUUID)) {
        return Recovery{.explains = false};
    }
    if (!dock.enabled) {
        return std::nullopt;
    }
    const std::shared_ptr<DockManager> manager = model->manager();
    if (!manager) {
        return std::nullopt;
    }
    // The plan supplies the reason as an enum value, which the choice below needs; the published
    // reasons hold only display text.
    const std::optional<HiddenReason> reason = manager->rebuildPlan().reason(dock);
    if (!reason) {
        return std::nullopt;
    }
    // The text speaks of the macOS Dock keeping the edge; for the other reasons the status line
    // already says why, and the button stands alone.
    return Recovery{.explains = *reason == HiddenReason::systemDockVisible ||
                                *reason == HiddenReason::systemDockKept};
}

// The component's closure captures copies of the model pointer and the dock, not this inspector,
// so it can run after the inspector is gone. It then builds a new inspector from them to reach the
// other methods.
ui::Node DockInspector::header() const {
    const std::shared_ptr<SettingsModel> shared = model;
    const DockConfig shown = dock;
    return ui::component("inspector.header", [shared, shown](ui::Context &ctx) {
        const DockInspector inspector{shared, shown};
        const DockConfig &dock = inspector.dock;
        const std::optional<std::string> reason = inspector.hiddenReason();
        const platform::Appearance scheme = ctx.environment().colorScheme;

        ui::Node status = ui::empty();
        if (reason) {
            const platform::Color warning = warningColor(scheme);
            status = ui::label(statusText(reason), "eye.slash.fill").foreground(warning);
        } else {
            status =
                ui::hstack({.align = ui::Alignment::center, .spacing = 4},
                           ui::image("circle.fill")
                               .font(ui::TextStyle::caption2)
                               .foreground(platform::Color{0.2, 0.78, 0.35, 1})
                               .accessibilityHidden(),
                           ui::text(statusText(std::nullopt)).foreground(ui::Shade::secondary));
        }
        // The explicit Node around the glyph gives both branches of the conditional one type.
        ui::Node glyph = dock.isActionPad() ? ui::image("square.grid.2x2.fill")
                                                  .font(ui::TextStyle::title2)
                                                  .foreground(ui::Shade::secondary)
                                                  .frame(30, 30)
                                                  .accessibilityHidden()
                                            : ui::Node(DockGlyph{dock.edge, 30});
        ui::Node titleLine = ui::hstack(
            {.align = ui::Alignment::center, .spacing = 7},
            settingsFont(ui::text(kindTitle(dock)), ui::TextStyle::headline),
            ui::text(shared->displayName(dock.displayUUID)).foreground(ui::Shade::secondary));
        ui::Node lines =
            inspector::column(3, {std::move(titleLine),
                                  settingsFont(std::move(status), ui::TextStyle::subheadline)
                                      .fixedSize(false, true)})
                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        std::vector<ui::Node> rows;
        // Glyph, title and status are read out as one element, so the status is heard together
        // with the dock it belongs to.
        rows.push_back(ui::hstack({.align = ui::Alignment::center, .spacing = 11}, std::move(glyph),
                                  std::move(lines))
                           .accessibilityCombine());
        rows.push_back(ToggleRow{StringTables::lookup("Show this dock"), std::nullopt, std::nullopt,
                                 shared->dockBinding(dock.id, DockFields::enabled, true)});
        if (const std::optional<Recovery> recovery = inspector.recovery()) {
            std::vector<ui::Node> row;
            if (recovery->explains) {
                row.push_back(
                    inspector::caption(
                        StringTables::lookup("The macOS Dock sits at this edge, so this "
                                             "dock makes room for it. Move it to a free "
                                             "edge, or change this under “macOS Dock”."))
                        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
            }
            // The button's action holds the model weakly, so a node that is still around does not
            // keep the model alive.
            const std::weak_ptr<SettingsModel> weak = shared;
            // Decides only whether the button is enabled. The slot itself is not kept, because the
            // action looks it up again when pressed.
            const bool destination = shared->state().freeEdgeDestination(dock.id).has_value();
            row.push_back(ui::button(StringTables::lookup("Move to a Free Edge"),
                                     [weak, id = dock.id] {
                                         const auto live = weak.lock();
                                         if (!live) {
                                             return;
                                         }
                                         // Asked again: the arrangement may have changed since
                                         // the row was drawn.
                                         if (const std::optional<MapSlot> slot =
                                                 live->state().freeEdgeDestination(id)) {
                                             live->state().moveDock(id, *slot);
                                         }
                                     })
                              .environment(ui::controlSizeKey(), ui::ControlSize::small)
                              .disabled(!destination)
                              .anchor("inspector.recover"));
            rows.push_back(
                ui::hstack({.align = ui::Alignment::center, .spacing = 10}, std::move(row)));
        }
        return inspector::column(12, std::move(rows));
    });
}

ui::Node DockInspector::addTileSection() const {
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> rows;
    rows.push_back(
        ui::button(ui::label(StringTables::lookup("Add App"), "plus"), [weak, id = dock.id] {
            if (const auto live = weak.lock()) {
                live->openActionPadEditor(id);
            }
        }).environment(ui::controlSizeKey(), ui::ControlSize::small));
    rows.push_back(StreamDeckTiles::picker(model, dock));
    return inspector::column(12, std::move(rows));
}

// Each group but the last is followed by a divider. The running windows group brings its own, so
// an action pad shows three groups with two dividers and other docks four groups with three, with
// no doubled line.
ui::Node DockInspector::moreOptions() const {
    std::vector<ui::Node> groups;
    groups.push_back(placementOptionsSection());
    groups.push_back(ui::divider());
    if (!dock.isActionPad()) {
        groups.push_back(runningWindowsSection());
        groups.push_back(ui::divider());
    }
    groups.push_back(fullScreenSection());
    groups.push_back(ui::divider());
    groups.push_back(autohideSection());
    return DisclosureRow{StringTables::lookup("More Options"),
                         inspector::column(16, std::move(groups))
                             .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})};
}

// The sentence follows removalAsksFirst, so what it promises about a question, the list and undo
// has to stay in step with what the remove button does.
ui::Node DockInspector::removeSection() const {
    return SettingsRow{
        StringTables::lookup("Remove this dock"),
        StringTables::lookup(SettingsModelState::removalAsksFirst(dock)
                                 ? "Its own list goes with it; you are asked first."
                                 : "The shared list stays as it is. “Undo” brings the dock back."),
        RemoveDockButton{model, dock, false}};
}

std::vector<ui::Node> DockInspector::entries() const {
    const bool actionPad = dock.isActionPad();
    std::vector<ui::Node> entries;
    // Each entry keeps its identity when another comes or goes, so that the state inside it
    // (the open "More Options" among it) stays with it.
    const auto add = [&entries](ui::Node entry, const char *id) {
        entries.push_back(std::move(entry).id(id));
    };
    // The sections that show no zone's size, built again only when what they read changed.
    const ZonelessInputs zoneless = ZonelessInputs::of(dock.id, model->state());
    // The name gets the "inspector." prefix, so "tabs" becomes "inspector.tabs". Capturing the
    // inputs by reference is fine because this helper is called only inside entries(), but the
    // build functions passed in may outlive the call and must own what they use.
    const auto kept = [&zoneless](const char *name, std::function<ui::Node()> build) {
        return ui::memo(std::string("inspector.") + name, zoneless, std::move(build));
    };
    // Capturing self by value copies the whole inspector, although self is a reference; capturing
    // this instead would leave a kept closure pointing at a destroyed object. After a change of
    // zone size alone, the kept closure still holds the old zone, so a section that shows or uses
    // that size must not go through kept.
    const DockInspector &self = *this;
    // Not kept: the header's recovery row depends on the manager's rebuild plan, which is not
    // among the compared inputs.
    add(section(std::nullopt, {header()}, "inspector.header"), "header");
    add(kept("tabs", [self] { return ui::Node(DockTabsSection{self.model, self.dock}); }), "tabs");
    // A free dock's place shows only that it has a zone, never its size.
    add(kept("position",
             [self] {
                 return section(StringTables::lookup("Position"), {self.placementSection()},
                                "inspector.position");
             }),
        "position");
    if (!actionPad) {
        add(kept("content",
                 [self] {
                     return section(StringTables::lookup("What does this dock show?"),
                                    {self.contentSection()}, "inspector.content");
                 }),
            "content");
    }
    // Built from the current dock at each call, so it can follow a zone while its size is dragged.
    add(section(StringTables::lookup("Selected dock preview"),
                {selectedDockPreviewSection(model, dock)}, "inspector.preview"),
        "preview");
    add(kept("appearance",
             [self] {
                 return ui::Node(DockAppearanceSection{self.model, self.dock.id});
             }),
        "appearance");
    // A dock that offers a grid gets this section in any case. Without a grid, an ordinary dock
    // still gets it, while an action pad or a dock mirroring the system Dock does not.
    if (offersGrid() || !(actionPad || dock.mirrorsSystemDock == true)) {
        add(kept("layout",
                 [self] {
                     return section(StringTables::lookup("Layout"), {self.gridControls()},
                                    "inspector.layout");
                 }),
            "layout");
    }
    if (actionPad) {
        add(section(StringTables::lookup("Add a tile"), {addTileSection()}, "inspector.picker"),
            "picker");
    }
    add(DockItemsSection{model, dock, std::nullopt, &StackEditorRequest::shared()}, "items");
    add(section(std::nullopt, {moreOptions()}, "inspector.options"), "options");
    // Can be kept because its text depends on the dock's own settings, which are part of the
    // compared document.
    add(kept("remove",
             [self] { return section(std::nullopt, {self.removeSection()}, "inspector.remove"); }),
        "remove");
    return entries;
}

ui::Node DockInspector::body() const {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 20}, entries());
}

} // namespace moorlane
