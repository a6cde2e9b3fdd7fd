// `moorlane --look PAGE`: the application as `./scripts/run` starts it, with one of its views
// served live to a browser. Once the launch has started the manager, the page the registry names
// is built over it and served by a `ui::Viewer`, and one line `look: <url>` goes to standard
// output; clicks, typing and keys in the browser reach the running application.
//
//     if (const auto page = LookOption::requestedPage(arguments)) {
//         if (const auto refusal = LookOption::check(*page, pages)) return 2;  // names listed
//     }
//     ...after the launch: session = LookOption::start(*page, pages, manager, record, out);
//
// It is a development option: the application is the same one, taking its instance lock, so a
// look while it runs says so and ends as a second instance does.
#pragma once

#include "Moorlane/look/LookPages.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane::platform {
struct Platform;
}
namespace moorlane::ui {
class Viewer;
}

namespace moorlane {

class DockManager;

class LookOption {
  public:
    LookOption() = delete;

    static constexpr std::string_view flag = "--look";
    // The simulated desktop itself, live: served by the shell (DesktopViewer), not the registry.
    static constexpr std::string_view desktopPage = "desktop";

    // The page asked for when the first word is the flag (empty when no name follows).
    static std::optional<std::string> requestedPage(std::span<const std::string> arguments);

    // Nothing when the page is the desktop or the registry has it; otherwise the line that names
    // the pages, the desktop last.
    static std::optional<std::string> check(const std::string &page, const LookPages &pages);

    // A page being served; announcements, and the menus its own clicks pop up, reach it until
    // it is destroyed.
    struct Session {
        std::unique_ptr<ui::Viewer> viewer;
        std::shared_ptr<ui::Viewer *> announcer;
        ~Session();
    };

    // Builds the page over the manager and serves it; the URL line goes to `out`. Nothing when
    // no viewer could be started (the reason goes to `err`). The session must be destroyed
    // before the record. Spoken announcements of the record reach the page too, and so do the
    // menus the record's menu host is asked to pop up while the page's actions run.
    static std::unique_ptr<Session> start(const std::string &page, const LookPages &pages,
                                          DockManager &manager, platform::Platform &record,
                                          const std::function<void(std::string_view)> &out,
                                          const std::function<void(std::string_view)> &err);
};

} // namespace moorlane
