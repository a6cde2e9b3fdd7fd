// The login item as an XDG autostart entry: <autostartDir>/moorlane.desktop, which desktop
// sessions read at login and which starts the executable.
//
//     LinuxLoginItemService loginItems(files, paths.autostartDir(),
//     "/opt/Moorlane.app/.../moorlane"); loginItems.setEnabled(true);     // writes the entry (mode
//     0600)
//
// The executable's path stands quoted in its Exec line by the Desktop Entry rules, so that a path
// with spaces, quotes, "$", backslashes or "%" starts exactly that file.
#pragma once

#include "foundation/Path.h"
#include "platform/files/Files.h"
#include "platform/system/LoginItemService.h"

#include <string>

namespace moorlane::platform {

class LinuxLoginItemService final : public LoginItemService {
  public:
    static constexpr const char *fileName = "moorlane.desktop";

    // The files must outlive the service.
    LinuxLoginItemService(Files &files, Path autostartFolder, Path executable)
        : files_(files), file_(std::move(autostartFolder) / fileName),
          executable_(std::move(executable)) {}

    bool isEnabled() const override;
    Result<void> setEnabled(bool enabled) override;

    // The value of the Exec key that runs the program at `path` without arguments; nothing for
    // a path that is not valid UTF-8, which an entry cannot hold.
    static std::optional<std::string> execValue(const Path &path);

  private:
    Files &files_;
    Path file_;
    Path executable_;
};

} // namespace moorlane::platform
