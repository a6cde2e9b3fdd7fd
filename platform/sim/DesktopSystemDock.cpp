/*
 * Keeps the simulated system dock's preference domain and restarts the dock. With a home, the
 * domain lives in a property list file once that exists; without one, or before the first write,
 * the preferences in the desktop's world serve. A write with a home goes to the file and then to
 * the world, where it changes the preferences but not the applied ones. restart() reloads the file
 * into the world before the desktop restarts the dock. Writes need a live desktop with a dock in
 * its world, and the script can refuse them.
 */
#include "platform/sim/DesktopSystemDock.h"

#include "foundation/PropertyList.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/linux/LinuxFiles.h"

#include <variant>

namespace moorlane::platform::sim {

namespace {

// The lock has a file of its own, so taking it never makes domainFileExists() true.
Path domainLockFile(const Path &home) {
    return home / "Library" / "Preferences" / "com.apple.dock.plist.lock";
}

// The lock of the domain file, its folder made; nothing when it was not taken in time.
std::optional<FileLock> lockDomainFile(Files &files, const DesktopSystemDock::Home &home) {
    if (!files.makeFolder(DesktopSystemDock::domainFile(home.folder).parent_path(), 0700, true)) {
        return std::nullopt;
    }
    auto taken = home.clock != nullptr && home.queues != nullptr
                     ? FileLock::acquire(domainLockFile(home.folder),
                                         DesktopSystemDock::lockTimeout, *home.clock, *home.queues)
                     : FileLock::tryExclusive(domainLockFile(home.folder), 0600);
    // Whichever call was used, an outcome other than a lock becomes nothing: callers learn that
    // locking failed, but not why.
    if (auto *lock = std::get_if<FileLock>(&taken)) {
        return std::move(*lock);
    }
    return std::nullopt;
}

} // namespace

DesktopSystemDock::DesktopSystemDock(std::shared_ptr<Desktop> desktop, std::optional<Home> home)
    : desktop_(std::move(desktop)), home_(std::move(home)) {
    // files() dereferences the desktop's files when ownFiles_ is empty, so this must come before
    // domainFileExists() below.
    if (desktop_->files() == nullptr) {
        ownFiles_ = std::make_unique<LinuxFiles>();
    }
    if (home_ && desktop_->isLive() && domainFileExists()) {
        // A dock that ran before this desktop left its domain there: it shows it.
        desktop_->change(
            [&](DesktopWorld &world) { preferDomainFile(world, files(), home_->folder); });
    }
}

DesktopSystemDock::~DesktopSystemDock() = default;

Path DesktopSystemDock::domainFile(const Path &home) {
    return home / "Library" / "Preferences" / "com.apple.dock.plist";
}

// Unreadable, malformed and non-dictionary files all give nothing, so a caller that must tell an
// absent file from a bad one asks domainFileExists() first.
std::optional<RawValue> DesktopSystemDock::readDomain(Files &files, const Path &home) {
    const auto bytes = files.read(domainFile(home), PropertyList::maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        RawValue domain = PropertyList::read(*bytes);
        if (domain.dictionary() == nullptr) {
            return std::nullopt;
        }
        return domain;
    } catch (const PropertyListError &) {
        return std::nullopt;
    }
}

void DesktopSystemDock::preferDomainFile(DesktopWorld &world, Files &files, const Path &home) {
    if (!world.systemDock) {
        return;
    }
    if (auto domain = readDomain(files, home)) {
        // Copied first, since the next line moves the domain away. Both end up equal, so no change
        // is left waiting for a restart.
        world.systemDock->appliedPreferences = *domain;
        world.systemDock->preferences = std::move(domain);
    }
}

Files &DesktopSystemDock::files() const { return ownFiles_ ? *ownFiles_ : *desktop_->files(); }

// Counting such a file as present keeps domain() from falling back to the world and
// writeDomainValue() from seeding over it.
bool DesktopSystemDock::domainFileExists() const {
    const auto facts = files().facts(domainFile(home_->folder), false);
    // One that cannot be examined is there but unreadable.
    return !facts || facts->exists;
}

std::optional<RawValue> DesktopSystemDock::worldDomain() const {
    const auto world = desktop_->world();
    if (!world->systemDock) {
        return std::nullopt;
    }
    return world->systemDock->preferences;
}

// Reads, changes and replaces the file under one lock, held until return, then puts the result
// into the world. A failure returns false before the world is touched. With no file yet and a
// world domain of {a: 1}, setting b writes both a and b.
bool DesktopSystemDock::writeDomainValue(std::string_view key,
                                         const std::optional<RawValue> &value) {
    const Path file = domainFile(home_->folder);
    const std::optional<FileLock> lock = lockDomainFile(files(), *home_);
    if (!lock) {
        return false;
    }
    // Read again under the lock: another process may have written since. The first write
    // seeds the file from the world, so that reading alone leaves nothing behind.
    std::optional<RawValue> domain =
        domainFileExists() ? readDomain(files(), home_->folder) : worldDomain();
    // A file that exists but does not hold a readable dictionary ends the write here, rather than
    // being overwritten.
    if (!domain || domain->dictionary() == nullptr) {
        return false;
    }
    RawValue::Dictionary &values = *domain->dictionary();
    if (value) {
        values[std::string(key)] = *value;
    } else {
        values.erase(std::string(key));
    }
    Bytes bytes;
    try {
        bytes = PropertyList::write(*domain, PropertyList::Format::xml);
    } catch (const PropertyListError &) {
        return false;
    }
    if (!files().replace(file, bytes, ReplaceOptions{.mode = 0600})) {
        return false;
    }
    desktop_->change([&](DesktopWorld &changed) {
        if (changed.systemDock) {
            changed.systemDock->preferences = std::move(domain);
        }
    });
    return true;
}

// Once the file exists it decides alone: if it cannot be read the result is nothing, not the
// world's copy.
std::optional<RawValue> DesktopSystemDock::domain() const {
    if (home_ && domainFileExists()) {
        return readDomain(files(), home_->folder);
    }
    return worldDomain();
}

// Checks the live state, the script and the dock first, then writes through the file or, without a
// home, straight into the world, where a dictionary must already be present. Refusals are logged
// too, with the key but not the value.
bool DesktopSystemDock::setValue(std::string_view key, std::optional<RawValue> value) {
    const ScriptEffect effect = desktop_->script().consult("systemDock", "setValue");
    const auto world = desktop_->world();
    bool writable = desktop_->isLive() && !effect.refuse && world->systemDock;
    if (writable && home_) {
        writable = writeDomainValue(key, value);
    } else if (writable) {
        writable = world->systemDock->preferences &&
                   world->systemDock->preferences->dictionary() != nullptr;
        if (writable) {
            desktop_->change([&](DesktopWorld &changed) {
                RawValue::Dictionary &values = *changed.systemDock->preferences->dictionary();
                if (value) {
                    values[std::string(key)] = *value;
                } else {
                    values.erase(std::string(key));
                }
            });
        }
    }
    desktop_->log().record({"systemDock",
                            "setValue",
                            {std::string(key), value ? "" : "removed"},
                            writable ? "" : "refused"});
    return writable;
}

// Writes nothing itself: setValue() has stored its value before it returns, so the script and the
// live state alone decide the result.
bool DesktopSystemDock::synchronize() {
    const bool refused = desktop_->script().consult("systemDock", "synchronize").refuse;
    desktop_->log().record({"systemDock", "synchronize", {}, refused ? "refused" : ""});
    return desktop_->isLive() && !refused;
}

std::optional<std::int32_t> DesktopSystemDock::processID() const {
    const auto world = desktop_->world();
    // A process ID of zero or below is reported as no process.
    if (!world->systemDock || world->systemDock->pid <= 0) {
        return std::nullopt;
    }
    return world->systemDock->pid;
}

bool DesktopSystemDock::restart() {
    if (home_ && desktop_->isLive()) {
        // The dock starts with what the file holds now, whoever wrote it.
        if (auto written = readDomain(files(), home_->folder)) {
            desktop_->change([&](DesktopWorld &changed) {
                if (changed.systemDock) {
                    changed.systemDock->preferences = std::move(written);
                }
            });
        }
    }
    // Must follow the reload above, so that the dock starts with the file's domain; if the file
    // could not be read, the world's preferences stay in place. On a desktop that is not live no
    // restart is attempted.
    const bool restarted = desktop_->isLive() && desktop_->restartSystemDock();
    desktop_->log().record({"systemDock", "restart", {}, restarted ? "" : "refused"});
    return restarted;
}

std::optional<Path> DesktopSystemDock::home() const {
    if (!home_) {
        return std::nullopt;
    }
    return home_->folder;
}

} // namespace moorlane::platform::sim
