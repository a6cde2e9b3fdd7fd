// The settings window. This copy has no settings window yet: showing it records the request, so
// that the shell's calls (reopen, the show-settings request) can be followed and tested, and the
// log tells the user that nothing opens.
//
//     SettingsWindow window;
//     window.show(std::nullopt);          // counted, nothing drawn
//     window.showCount();                 // 1
//
// Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsWindow {
  public:
    // Opens the window (here: records it), selecting a page when one is named. While it is
    // open the application is a regular one (SystemDock::activation()).
    void show(std::optional<std::string> selecting);
    // Closes it as its close button would.
    void close();
    bool exists() const { return !requests_.empty(); }
    bool isVisible() const { return visible_; }
    int showCount() const { return static_cast<int>(requests_.size()); }
    // The pages asked for, nothing for "no page", in order.
    const std::vector<std::optional<std::string>> &requests() const { return requests_; }

  private:
    std::vector<std::optional<std::string>> requests_;
    bool visible_ = false;
};

} // namespace moorlane
