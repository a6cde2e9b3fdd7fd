// Every change a user makes to a dock's tabs, as one command planned against the current
// settings before anything changes: the complete candidate settings, whether only the dock's
// selection changes (with the patch that undoes it), or a question to ask first.
//
//     auto plan = TabCommandPlanner::plan(TabCommand::rename("Mail"), settings, render, false,
//                                         TabNaming{});
//     if (plan.question) ask(*plan.question); else apply(plan.candidate);
//     DockSettings back = plan.selectionPatch->applied(plan.candidate, /*reversing=*/true);
//
// Planning is pure: it reads its arguments and the text bundle. It throws TabError (also the
// settings' own operations' errors) or TabCommandRefusal; the caller reports them.
#pragma once

#include "Moorlane/tabs/TabNaming.h"
#include "core/model/ContentContext.h"
#include "core/model/DockTab.h"
#include "core/settings/DockSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane {

// Every command acts on the tab the dock shows, named by the render context.
struct TabCommand {
    enum class Kind { rename, color, runningApps, move, select, create, duplicate, remove };

    Kind kind = Kind::create;
    // rename: as typed.
    std::string name{};
    // color: none removes it.
    std::optional<TabColor> color{};
    RunningAppsChoice runningApps = RunningAppsChoice::inherit;
    // move: the position the tab takes, from 0.
    std::int64_t toIndex = 0;
    // select: a tab of the same set.
    Uuid tabID{};

    static TabCommand rename(std::string name) { return {.kind = Kind::rename, .name = name}; }
    static TabCommand setColor(std::optional<TabColor> color) {
        return {.kind = Kind::color, .color = color};
    }
    static TabCommand setRunningApps(RunningAppsChoice choice) {
        return {.kind = Kind::runningApps, .runningApps = choice};
    }
    static TabCommand move(std::int64_t toIndex) {
        return {.kind = Kind::move, .toIndex = toIndex};
    }
    static TabCommand select(Uuid tabID) { return {.kind = Kind::select, .tabID = tabID}; }
    static TabCommand create() { return {.kind = Kind::create}; }
    static TabCommand duplicate() { return {.kind = Kind::duplicate}; }
    static TabCommand remove() { return {.kind = Kind::remove}; }

    bool operator==(const TabCommand &) const = default;
};

// A change of one dock's selected tab, applied or taken back.
struct TabSelectionPatch {
    Uuid dockID{};
    // The dock's own set, else the shared set.
    bool own = false;
    Uuid setID{};
    // None: the dock had no stored selection and showed the set's primary tab.
    std::optional<Uuid> before{};
    Uuid after{};

    bool operator==(const TabSelectionPatch &) const = default;

    // The settings with the dock's selection field set to `after` (or back to `before`);
    // nothing else changes. Throws TabError.
    DockSettings applied(const DockSettings &settings, bool reversing) const;
};

namespace TabCommandPlanner {

struct Question {
    std::string title{};
    std::string message{};
    std::string confirmTitle{};

    bool operator==(const Question &) const = default;
};

struct Plan {
    // The whole settings after the command; the given ones when nothing changes or a question
    // is asked.
    DockSettings candidate;
    bool selectionOnly = false;
    // Present exactly when selectionOnly.
    std::optional<TabSelectionPatch> selectionPatch{};
    // Present: nothing is applied until the user confirms.
    std::optional<Question> question{};
};

Plan plan(const TabCommand &command, const DockSettings &settings, const RenderContext &context,
          bool confirmed, const TabNaming &naming);

} // namespace TabCommandPlanner

} // namespace moorlane
