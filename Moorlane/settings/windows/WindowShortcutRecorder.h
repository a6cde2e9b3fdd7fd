// The settings control that records one global shortcut: the stored shortcut's text, the
// invisible capture element, "Record Shortcut…" and the clear button while idle, "Apply" and
// "Cancel" with a caption while recording.
//
//     WindowShortcutRecorder{settings.launcherShortcut,
//                            [&](auto shortcut) { return model.setLauncherShortcut(shortcut); },
//                            settings.windowSwitcherShortcut, look("Record launcher shortcut")}
//
// Hosts build it anew from the current settings on every update; the recording state lives as
// long as the recorder stays in the tree, and ends (cancelled) when it leaves. Main thread.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "platform/ui/Node.h"

#include <optional>
#include <string>

namespace moorlane {

struct WindowShortcutRecorder {
    // The shortcut stored now; none when unassigned.
    std::optional<WindowSwitcherShortcut> saved{};
    // Stores a shortcut (none clears it); whether it was taken.
    WindowShortcutRecording::Commit commit{};
    // The application's other global shortcut, which this one must differ from.
    std::optional<WindowSwitcherShortcut> reserved{};
    // What assistive clients call the capture element.
    std::string captureLabel{};

    // The shortcut text: the candidate's while there is one, else the saved shortcut's.
    static std::string shortcutText(const WindowShortcutRecording &recording,
                                    const std::optional<WindowSwitcherShortcut> &saved);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
