// The system dock of the simulated desktop: its preference domain, its process and its
// restart. On a live desktop a written value is kept in the domain and shows once the dock has
// restarted (Desktop::restartSystemDock); on a read desktop writes are refused.
//
// With a home, the domain is a real XML property list at
// <home>/Library/Preferences/com.apple.dock.plist, so that another process over the same
// desktop (the control command, a later launch, the relaunch fallback) sees what was written.
// Until it exists the world's domain serves, and the first write seeds it from there; it is
// read afresh at every domain() call and written whole through Files::replace under the lock
// file beside it. The world keeps a copy of what
// was written, so that the dock shows it after a restart.
//
//     DesktopSystemDock dock(desktop, DesktopSystemDock::Home{home, &clock, &queues});
//
// Logged under "systemDock": "setValue" {key, "removed" or ""}, "synchronize", "restart".
#pragma once

#include "foundation/Path.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/sim/Desktop.h"

#include <memory>
#include <optional>

namespace moorlane::platform {
class Clock;
class Files;
class Queues;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class DesktopSystemDock final : public SystemDockHost {
  public:
    struct Home {
        Path folder;
        // For waiting on the lock of the preference file; without them one attempt is made.
        Clock *clock = nullptr;
        Queues *queues = nullptr;
    };

    // How long a write waits for another process's write of the domain file.
    static constexpr double lockTimeout = 2.0;

    explicit DesktopSystemDock(std::shared_ptr<Desktop> desktop,
                               std::optional<Home> home = std::nullopt);
    ~DesktopSystemDock() override;

    std::optional<RawValue> domain() const override;
    bool setValue(std::string_view key, std::optional<RawValue> value) override;
    bool synchronize() override;
    std::optional<std::int32_t> processID() const override;
    bool restart() override;
    std::optional<Path> home() const override;

    // <home>/Library/Preferences/com.apple.dock.plist
    static Path domainFile(const Path &home);
    // The domain the file under the home holds: a dictionary, else nothing.
    static std::optional<RawValue> readDomain(Files &files, const Path &home);
    // Where the file under the home exists and holds a dictionary, the world's dock has it as
    // its domain and shows it, as a dock that started with it.
    static void preferDomainFile(DesktopWorld &world, Files &files, const Path &home);

  private:
    Files &files() const;
    bool domainFileExists() const;
    std::optional<RawValue> worldDomain() const;
    bool writeDomainValue(std::string_view key, const std::optional<RawValue> &value);

    std::shared_ptr<Desktop> desktop_;
    std::optional<Home> home_;
    std::unique_ptr<Files> ownFiles_;
};

} // namespace moorlane::platform::sim
