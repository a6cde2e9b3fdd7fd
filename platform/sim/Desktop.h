// The one simulated desktop behind every seam that Linux lacks: screens and
// displays, the window server, the workspace, the system dock's preferences
// and the permissions all read one world from here, and every call they take
// on its behalf goes into one log.
//
//     auto desktop = sim::Desktop::described(files, configFolder / sim::DesktopFile::name);
//     DesktopScreens screens(desktop);          // reads the file afresh at each question
//     auto fixed = sim::Desktop::of(sim::DesktopWorld::standard());
//
// The world comes from a source at each question, so the control command and
// the application, each with its own Desktop over the same file, see the same
// desktop, and a test that rewrites the file is seen at once. Safe on any
// thread: the source is asked under no lock of ours, the log has its own.
#pragma once

#include "core/foundation/Path.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/DesktopWorld.h"

#include <functional>
#include <memory>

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

    DesktopWorld world() const { return source_(); }
    CallLog &log() { return log_; }

  private:
    Source source_;
    CallLog log_;
};

} // namespace moorlane::platform::sim
