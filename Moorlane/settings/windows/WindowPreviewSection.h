// The Windows page's "Window previews" section: the switch of the hover previews with their
// delay and size, and, while they are on, the screen-recording permission's row with what the
// previews do without it, the paused row with "Try again", and what the Accessibility
// permission adds to a click on a picture. Where neither pictures nor the window list can work
// here, the section is only the availability row.
//
//     ui::Node section = WindowPreviewSection{model, WindowPictureStatus::shared()};
//
// The section keeps no state: it draws again when the model or the picture status changes.
// Main thread.
#pragma once

#include "core/environment/Availability.h"
#include "core/environment/Permission.h"
#include "platform/ui/Node.h"

#include <memory>
#include <string>

namespace moorlane {

class SettingsModel;
class WindowPictureStatus;

struct WindowPreviewSection {
    std::shared_ptr<SettingsModel> model;
    WindowPictureStatus *status = nullptr;

    // What the previews show while pictures wait for the permission, by the window list's
    // availability.
    static std::string withoutPicturesNote(const Availability &windowList);
    static ui::Node pausedRow(WindowPictureStatus &status);
    static ui::Node windowControlNote(const std::shared_ptr<SettingsModel> &model,
                                      Permission permission);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
