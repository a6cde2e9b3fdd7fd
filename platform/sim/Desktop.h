// The one simulated desktop behind every seam that Linux lacks: screens and
// displays, the window server, the workspace, the system dock's preferences
// and the permissions all read one world from here, and every call they take
// on its behalf goes into one log.
//
//     auto desktop = sim::Desktop::described(files, configFolder / sim::DesktopFile::name);
//     DesktopScreens screens(desktop);          // reads the file afresh at each question
//     {
//         Subscription call = desktop->hold();  // one reading for every question until it ends
//         screens.screens(); screens.display(1);
//     }
//     auto fixed = sim::Desktop::of(sim::DesktopWorld::standard());
//
// The world comes from a source at each question, so the control command and
// the application, each with its own Desktop over the same file, see the same
// desktop, and a test that rewrites the file is seen at once. A hold makes one
// reading serve every question asked while it lasts: a control call asks once
// or more per display, and reading the whole description for each answer made
// its cost grow with the square of the displays. Safe on any thread: the
// source is asked under no lock of ours, the log has its own.
#pragma once

#include "core/foundation/Path.h"
#include "platform/runtime/Subscription.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/DesktopWorld.h"

#include <functional>
#include <memory>
#include <mutex>

namespace moorlane::platform {
class Files;
}

namespace moorlane::platform::sim {

class Desktop {
  public:
    using Source = std::function<DesktopWorld()>;

    explicit Desktop(Source source) : source_(std::move(source)) {}

    // The same world at every question.
    static std::shared_ptr<Desktop> of(DesktopWorld world);
    // The world the file describes (DesktopFile), read at every question.
    static std::shared_ptr<Desktop> described(std::shared_ptr<Files> files, Path file);

    // The world now: a new reading of the source, or the held one.
    std::shared_ptr<const DesktopWorld> world() const;
    // Until the returned subscription ends (and every other hold with it), every question is
    // answered from one reading of the source, taken at the first question. Holds nest.
    Subscription hold();

    CallLog &log() { return log_; }

  private:
    std::shared_ptr<const DesktopWorld> read() const;

    // Shared with the holds, which may end after the desktop.
    struct Held {
        std::mutex mutex;
        int holds = 0;
        std::shared_ptr<const DesktopWorld> world;
    };

    Source source_;
    CallLog log_;
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

} // namespace moorlane::platform::sim
