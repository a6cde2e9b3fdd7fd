// The login item as an XDG autostart entry: <autostartDir>/moorlane.desktop, which desktop
// sessions read at login and which starts the executable.
//
//     LinuxLoginItemService loginItems(files, paths.autostartDir(),
//     "/opt/Moorlane.app/.../moorlane"); loginItems.setEnabled(true);     // writes the entry (mode
//     0600)
//
// The entry counts as enabled only while it is a regular file that starts this very executable
// and is not hidden: an entry left by another copy, or one the desktop's own settings switched
// off, is not this application's login item. The system's list is the autostart folder, shown
// in the file viewer through `reveal`.
//
// The executable's path stands quoted in its Exec line by the Desktop Entry rules, so that a path
// with spaces, quotes, "$", backslashes or "%" starts exactly that file.
#pragma once

#include "foundation/Path.h"
#include "platform/files/Files.h"
#include "platform/system/LoginItemService.h"

#include <functional>
#include <string>

namespace moorlane::platform {

class LinuxLoginItemService final : public LoginItemService {
  public:
    static constexpr const char *fileName = "moorlane.desktop";

    // The files must outlive the service.
    LinuxLoginItemService(Files &files, Path autostartFolder, Path executable,
                          std::function<void(const Path &folder)> reveal = {})
        : files_(files), folder_(std::move(autostartFolder)), file_(folder_ / fileName),
          executable_(std::move(executable)), reveal_(std::move(reveal)) {}

    // An entry larger than this is not one this service wrote.
    static constexpr std::size_t entryLimit = 65536;

    bool isEnabled() const override;
    Result<void> setEnabled(bool enabled) override;
    // Reveals the autostart folder; false without a way to reveal it.
    bool openSystemSettings() override;

    // The value of the Exec key that runs the program at `path` without arguments; nothing for
    // a path that is not valid UTF-8, which an entry cannot hold.
    static std::optional<std::string> execValue(const Path &path);

  private:
    Files &files_;
    Path folder_;
    Path file_;
    Path executable_;
    std::function<void(const Path &folder)> reveal_;
};

} // namespace moorlane::platform
