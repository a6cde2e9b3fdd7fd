/*
 * Offers to move the running bundle into an Applications folder, installs the copy and hands over
 * to a second process that opens it. offerIfNeeded drives the sequence through Services: it builds
 * a Plan, asks, and then calls move, relaunch and terminateForRelaunch in that order. move works
 * in a staging folder beside the destination and reaches it only by renames, so each step can be
 * undone until the previous copy is in the Trash. relaunch passes its data as command-line
 * arguments, which runRelaunch parses in the new process into a RelaunchWait. Errors travel as
 * Failure exceptions up to offerIfNeeded, which shows them.
 */
#include "Moorlane/shell/MoveToApplications.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/PropertyList.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "platform/system/AppBundle.h"
#include "platform/system/Processes.h"
#include "platform/system/StandardPaths.h"

#include <nlohmann/json.hpp>

#include <sys/xattr.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>

namespace moorlane {

namespace {

// The path without "." and ".." and without a trailing separator, as paths are compared here.
std::string standardized(const Path &path) {
    // Normalizing alone keeps a trailing separator, so "/Applications/./" becomes "/Applications/"
    // and the loop then cuts it to "/Applications". The size test keeps the root "/" from becoming
    // empty.
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Joins the step that failed and the system's text into one message, such as "copying /a/b: "
// followed by the text. It never returns, so callers need no code after it.
[[noreturn]] void fail(const std::string &what, const SystemError &error) {
    throw MoveToApplications::Failure(MoveToApplications::Failure::Kind::system,
                                      what + ": " + error.text);
}

void check(const Result<void> &done, const std::string &what) {
    if (!done) {
        fail(what, done.error());
    }
}

// A MoveOutcome carries its code and text directly, so they are wrapped in a SystemError to share
// the same failure path as a Result.
void check(const platform::MoveOutcome &moved, const std::string &what) {
    if (!moved.ok()) {
        fail(what, SystemError{moved.code, moved.text});
    }
}

// A new folder beside the destination, on its file system, so that installing is a rename.
Path makeStaging(platform::Files &files, const Path &folder) {
    // The process number keeps two running instances apart and the attempt number steps past
    // leftovers: process 4321 tries ".Moorlane-install-4321-0", then "-1" and so on.
    const std::string stem =
        ".Moorlane-install-" + std::to_string(static_cast<long long>(::getpid())) + "-";
    for (int attempt = 0;; ++attempt) {
        const Path staging = folder / (stem + std::to_string(attempt));
        const Result<void> made = files.makeFolder(staging, 0700, false);
        // Only EEXIST leads to another attempt. Success, a different error, or the attempt
        // numbered 1000 leaves the loop through check, which throws unless the folder was made, so
        // a returned path is always a folder this call created.
        if (made || made.error().code != EEXIST || attempt >= 1000) {
            check(made, "staging folder " + staging.native());
            return staging;
        }
    }
}

// Reads the identifier out of the contents of an information file, in JSON or property-list form.
// Malformed data, a missing key and a value that is not a string all give nullopt and no
// exception.
std::optional<std::string> identifierIn(const Bytes &bytes, bool json) {
    if (json) {
        // The last argument turns exceptions off: malformed text gives a discarded value, which is
        // not an object and so falls through to nullopt.
        const auto info = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        const auto found = info.is_object() ? info.find("CFBundleIdentifier") : info.end();
        if (info.is_object() && found != info.end() && found->is_string()) {
            return found->get<std::string>();
        }
        return std::nullopt;
    }
    try {
        const RawValue info = PropertyList::read(bytes);
        if (const RawValue *id = info.dictionary() ? info.find("CFBundleIdentifier") : nullptr;
            id && id->string()) {
            return *id->string();
        }
    } catch (const PropertyListError &) {
        // Unreadable information names no identifier.
    }
    return std::nullopt;
}

} // namespace

// The text argument is used for Kind::system only; the other kinds look up their own wording and
// ignore it.
MoveToApplications::Failure::Failure(Kind kind, std::string text) : kind_(kind) {
    switch (kind) {
    case Kind::signature:
        text_ = StringTables::lookup("The copy could not be verified.");
        break;
    case Kind::otherEdition:
        text_ = StringTables::lookup("The Applications folder already contains another edition "
                                     "of Moorlane. It stays unchanged.");
        break;
    case Kind::system:
        text_ = std::move(text);
        break;
    }
}

// The order of the buttons matters: offerIfNeeded takes the first one as consent and any other
// response as a refusal.
platform::Alert MoveToApplications::offerAlert() {
    return {
        .style = platform::AlertStyle::informational,
        .message = StringTables::lookup("Move Moorlane to the Applications folder?"),
        .informative = StringTables::lookup(
            "Moorlane is running from a disk image or another folder. In the Applications "
            "folder it stays available after you eject the disk image and can be updated."),
        .buttons = {{StringTables::lookup("Move and Relaunch")},
                    {StringTables::lookup("Don’t Move")}},
    };
}

platform::Alert MoveToApplications::failureAlert(std::string_view description) {
    return {
        .style = platform::AlertStyle::warning,
        .message = StringTables::lookup("Moorlane could not be moved to the Applications folder."),
        .informative = formatText(
            "Drag Moorlane into the Applications folder in the Finder instead. (macOS says: %@)",
            {description}),
        .buttons = {{StringTables::lookup("OK")}},
    };
}

MoveToApplications::Services
MoveToApplications::Services::system(std::weak_ptr<DockManager> manager) {
    // Builds a getter that asks the platform anew on each call. The fallback stands in when there
    // is no paths service or its list is too short for the index: with one folder listed, index 1
    // gives the fallback.
    const auto folder = [](std::size_t index, const char *fallback) {
        return [index, fallback] {
            const platform::StandardPaths *paths = platform::Platform::current().paths.get();
            const auto folders = paths ? paths->applicationFolders() : std::vector<Path>{};
            return index < folders.size() ? folders[index] : Path(fallback);
        };
    };
    // Without a dialog service the response is Alert::closed, which offerIfNeeded treats as not
    // agreeing, so nothing is moved without an answer.
    const auto ask = [](const platform::Alert &alert) {
        platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
        return dialogs ? dialogs->runModal(alert).response : platform::Alert::closed;
    };
    return {
        // A program is not installed on Linux by moving its bundle into an Applications folder,
        // and "/Applications" is root's: the running copy never counts as a bundle to move.
        .runningBundle = [] { return std::optional<Path>(); },
        .sandboxed = [] { return AppEnvironment::current().sandboxed(); },
        .volumeIsReadOnly =
            [](const Path &bundle) {
                platform::Files *files = platform::Platform::current().files.get();
                const auto facts = files ? files->facts(bundle) : SystemError{EIO, "no files"};
                return !facts || !facts->exists || facts->onReadOnlyVolume;
            },
        .systemApplications = folder(0, "/Applications"),
        .homeApplications = folder(1, "Applications"),
        .isWritable = [](const Path &path) { return ::access(path.c_str(), W_OK) == 0; },
        .askToMove = [ask] { return ask(offerAlert()); },
        .showFailure = [ask](const std::string &description) { ask(failureAlert(description)); },
        .move = [](const Path &source,
                   const Plan &plan) { MoveToApplications::move(source, plan, Install::system()); },
        .relaunch = [](const Path &installed) { MoveToApplications::relaunch(installed); },
        .terminateForRelaunch =
            [manager] {
                // The manager is held weakly, so these services do not keep it alive. If it or the
                // delegate is gone, nothing is asked to terminate.
                const auto live = manager.lock();
                const auto delegate = AppDelegate::shared();
                if (!live || !delegate) {
                    return false;
                }
                // The flag is set before terminate so that it already holds while termination
                // runs. If the application does not end, it is cleared again, because the session
                // then goes on as usual.
                live->isRelaunching = true;
                delegate->terminate();
                if (!delegate->didTerminate()) {
                    live->isRelaunching = false;
                }
                return delegate->didTerminate();
            },
    };
}

// Runs the cheap exclusions first, then builds the plan, asks, and carries it out. Each early
// return leaves the disk and the remembered refusal untouched.
bool MoveToApplications::offerIfNeeded(const Services &services) {
    if (services.sandboxed()) {
        return false;
    }
    const std::optional<Path> bundle = services.runningBundle();
    if (!bundle) {
        return false;
    }
    const bool readOnly = services.volumeIsReadOnly(*bundle);
    const Path systemFolder = services.systemApplications();
    const Path homeFolder = services.homeApplications();
    const std::string path = standardized(*bundle);
    // The added separator keeps the match to whole folder names:
    // "/Applications/Tools/Moorlane.app" counts as installed, while "/Applications
    // Old/Moorlane.app" does not.
    if (path.starts_with(standardized(systemFolder) + "/") ||
        path.starts_with(standardized(homeFolder) + "/")) {
        return false;
    }
    const bool translocated = path.find(translocationMarker) != std::string::npos;
    Plan plan;
    // Only a copy on a writable volume and outside a translocated path can be put in the Trash or
    // have its refusal remembered. For the others the question comes again on each call, and the
    // original stays.
    if (!readOnly && !translocated) {
        // The refusal is tied to the exact standardized path, so a copy that has been put
        // somewhere else is asked about again.
        if (MachineState::string(MachineState::Key::declinedMoveToApplicationsPath) == path) {
            return false;
        }
        plan.removesOriginal = true;
    }
    // A system folder that is missing or not writable sends the copy to the home folder, which
    // move creates when needed. The bundle keeps its own file name in either place.
    plan.destination =
        (services.isWritable(systemFolder) ? systemFolder : homeFolder) / Path(path).filename();

    if (services.askToMove() != platform::Alert::firstButton) {
        if (plan.removesOriginal) {
            MachineState::set(path, MachineState::Key::declinedMoveToApplicationsPath);
        }
        return false;
    }
    try {
        // The order is fixed: relaunch needs the copy in place, and the process it starts must
        // exist before this one ends. An exception from either call keeps the application running.
        services.move(*bundle, plan);
        services.relaunch(plan.destination);
    } catch (const std::exception &error) {
        services.showFailure(error.what());
        return false;
    }
    services.terminateForRelaunch();
    return true;
}

MoveToApplications::Install MoveToApplications::Install::system() {
    return {
        .files = platform::Platform::current().files.get(),
        .isValidCopy = [](const Path &copy) { return hasSameSignature(copy); },
        .trash =
            [](const Path &item) {
                platform::TrashService *trash = platform::Platform::current().trash.get();
                const Result<Path> moved =
                    trash ? trash->moveToTrash(item)
                          : Result<Path>(SystemError{ENOSYS, "there is no Trash here"});
                // A refused move to the Trash must become an exception, because move relies on one
                // to start its rollback.
                if (!moved) {
                    fail("moving " + item.native() + " to the Trash", moved.error());
                }
            },
    };
}

// Copies into staging, checks the copy, sets an existing bundle aside, renames the new one into
// place and only then discards the old one. While parked has a value, staging holds the previous
// copy and must not be deleted.
void MoveToApplications::move(const Path &source, const Plan &plan, const Install &install) {
    if (install.files == nullptr) {
        throw Failure(Failure::Kind::system, "files cannot be reached here");
    }
    platform::Files &files = *install.files;
    const Path folder = plan.destination.parent_path();
    const Path name = plan.destination.filename();
    check(files.makeFolder(folder, 0755, true), "creating " + folder.native());
    const Path staging = makeStaging(files, folder);

    std::optional<Path> parked;
    // An undo that failed: what is thrown instead, and the staging folder, which still holds
    // the previous copy, stays.
    std::exception_ptr undoFailure;
    const auto undo = [&](const platform::MoveOutcome &moved, const std::string &what) {
        // Keeps only the first failed undo, and returns the outcome so that callers can stop
        // before a step that depends on it.
        if (!moved.ok() && !undoFailure) {
            undoFailure =
                std::make_exception_ptr(Failure(Failure::Kind::system, what + ": " + moved.text));
        }
        return moved.ok();
    };
    try {
        check(files.copyNoReplace(source, staging), "copying " + source.native());
        Path copy = staging / source.filename();
        // The copy arrives under the source's name. Giving it the final name inside staging leaves
        // a single rename for the installation itself.
        if (source.filename() != name) {
            check(files.renameNoReplace(copy, staging / name), "naming the copy");
            copy = staging / name;
        }
        // Checked while the destination is still untouched, so a rejected copy costs no more than
        // the staging folder.
        if (install.isValidCopy && !install.isValidCopy(copy)) {
            throw Failure(Failure::Kind::signature);
        }
        releaseFromQuarantine(files, copy);

        const auto existing = files.facts(plan.destination, false);
        if (existing && existing->exists) {
            // Compared before the existing bundle is moved, so another edition is never displaced,
            // not even briefly.
            if (bundleIdentifier(files, plan.destination) != bundleIdentifier(files, source)) {
                throw Failure(Failure::Kind::otherEdition);
            }
            // The new copy already occupies this name directly in staging, so the previous one
            // needs a subfolder of its own.
            check(files.makeFolder(staging / "previous", 0700, false), "parking folder");
            check(files.renameNoReplace(plan.destination, staging / "previous" / name),
                  "setting the previous copy aside");
            // Set only after the rename has succeeded; from here on the cleanup below knows that
            // staging holds the previous copy.
            parked = staging / "previous" / name;
        }

        if (const auto installed = files.renameNoReplace(copy, plan.destination); !installed.ok()) {
            // The destination is empty at this point, so the previous copy can go straight back.
            // The check below then reports the installation error, unless the undo failed too.
            if (parked && undo(files.renameNoReplace(*parked, plan.destination),
                               "putting the previous copy back")) {
                parked.reset();
            }
            check(installed, "installing " + plan.destination.native());
        }
        if (parked) {
            try {
                install.trash(*parked);
                parked.reset();
            } catch (...) {
                // The Trash error is captured first, so that it can be thrown again after the two
                // renames of the rollback.
                const std::exception_ptr trashFailure = std::current_exception();
                // The new copy has to leave the destination before the previous one can return,
                // since neither rename replaces anything. If the first fails, the second is not
                // tried, and parked keeps its value.
                if (undo(files.renameNoReplace(plan.destination, copy), "taking the copy back") &&
                    undo(files.renameNoReplace(*parked, plan.destination),
                         "putting the previous copy back")) {
                    parked.reset();
                }
                std::rethrow_exception(trashFailure);
            }
        }
        // The original goes last, once the new copy is in place and the previous one is dealt
        // with, so a failure earlier never costs the user the running copy.
        if (plan.removesOriginal) {
            try {
                install.trash(source);
            } catch (const std::exception &) {
                // The installed copy is what counts; the original merely stays where it was.
            }
        }
    } catch (...) {
        // An empty parked means that staging holds at most the new copy, which can be discarded.
        // Otherwise deleting it would destroy the previous installation.
        if (!parked) {
            static_cast<void>(files.remove(staging, true));
        }
        // A failed undo outranks the error that caused it, since it leaves the destination without
        // its previous copy.
        if (undoFailure) {
            std::rethrow_exception(undoFailure);
        }
        throw;
    }
    static_cast<void>(files.remove(staging, true));
}

bool MoveToApplications::hasSameSignature(const Path &) { return false; }

void MoveToApplications::releaseFromQuarantine(platform::Files &files, const Path &bundle) {
    // An explicit stack takes the place of recursion, so deeply nested folders do not use up the
    // call stack.
    std::vector<Path> pending{bundle};
    while (!pending.empty()) {
        const Path item = std::move(pending.back());
        pending.pop_back();
        if (::lremovexattr(item.c_str(), quarantineAttribute.data()) != 0 && errno != ENODATA &&
            errno != ENOTSUP) {
            fail("releasing " + item.native(), SystemError::fromErrno(errno));
        }
        const auto facts = files.facts(item, false);
        // Links are not descended into, which keeps the walk inside the bundle and stops a link to
        // a parent folder from looping forever.
        if (facts && facts->isDirectory && !facts->isSymlink) {
            const auto entries = files.list(item);
            if (!entries) {
                fail("listing " + item.native(), entries.error());
            }
            for (const auto &entry : *entries) {
                pending.push_back(item / entry.rawName);
            }
        }
    }
}

std::optional<std::string> MoveToApplications::bundleIdentifier(platform::Files &files,
                                                                const Path &bundle) {
    // The first file that can be read decides. If Info.json is readable but names no identifier,
    // the result is nullopt and Info.plist is not consulted.
    for (const std::string_view info : infoFiles) {
        const auto bytes = files.read(bundle / Path(std::string(info)), maxInfoBytes);
        if (bytes) {
            return identifierIn(*bytes, info.ends_with(".json"));
        }
    }
    return std::nullopt;
}

void MoveToApplications::relaunch(const Path &installed) {
    platform::Platform &live = platform::Platform::current();
    if (!live.processes || !live.bundle) {
        throw Failure(Failure::Kind::system, "processes cannot be started here");
    }
    // These five arguments must stay in step with isRelaunchRequest and runRelaunch: program name,
    // keyword, process number, bundle path and seconds to wait.
    const Result<std::int32_t> started = live.processes->spawnDetached(
        live.bundle->executablePath(),
        {live.bundle->executablePath().filename().native(), std::string(relaunchArgument),
         std::to_string(live.processes->currentProcessID()), installed.native(), "30"});
    if (!started) {
        fail("starting the relaunch", started.error());
    }
}

bool MoveToApplications::isRelaunchRequest(std::span<const std::string> arguments) {
    // The count includes the program name, and testing it first makes the access to arguments[1]
    // valid.
    return arguments.size() == 5 && arguments[1] == relaunchArgument;
}

int MoveToApplications::runRelaunch(std::span<const std::string> arguments) {
    if (!isRelaunchRequest(arguments)) {
        return 2;
    }
    RelaunchWait wait;
    const auto number = [](const std::string &text, auto &value) {
        // The whole text has to be a number: "30" passes, while "30s", an empty text or a value
        // too large for the type is rejected.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    // Zero and negative numbers do not name a single process. The upper bound of 3600 seconds also
    // keeps the poll limit in run small, at 18000.
    if (!number(arguments[2], wait.pid) || !number(arguments[4], wait.seconds) || wait.pid <= 0 ||
        wait.seconds < 0 || wait.seconds > 3600 || arguments[3].empty() ||
        arguments[3].front() != '/') {
        return 2;
    }
    wait.bundle = arguments[3];
    platform::Platform &live = platform::Platform::current();
    wait.isAlive = [&live](std::int32_t pid) {
        return live.processes && live.processes->isAlive(pid);
    };
    wait.open = [&live](const Path &bundle) {
        if (!live.workspace) {
            return false;
        }
        live.workspace->openApplication(bundle, {.activates = true});
        return true;
    };
    wait.sleep = [](double seconds) {
        // Splits the time into whole seconds and nanoseconds: 0.2 becomes 0 s and 200,000,000 ns.
        timespec left{
            static_cast<time_t>(seconds),
            static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
        // When a signal interrupts the sleep, nanosleep writes the remaining time into left, so
        // the loop waits only for the rest.
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    };
    wait.log = [](const std::string &line) {
        ::openlog("Moorlane", LOG_PID, LOG_USER);
        ::syslog(LOG_NOTICE, "%s", line.c_str());
        ::closelog();
    };
    return wait.run();
}

int RelaunchWait::run() const {
    // Five polls a second match the pollInterval of 0.2 s: 30 seconds give 150 polls, and a
    // process still alive at the 151st check ends the wait with 1. With 0 seconds, the first check
    // that finds it alive does so.
    const std::int64_t limit = seconds * 5;
    std::int64_t polls = 0;
    while (isAlive(pid)) {
        if (++polls > limit) {
            log("Relaunch: process " + std::to_string(pid) + " still running after " +
                std::to_string(seconds) + " s; not opening " + bundle.native());
            return 1;
        }
        sleep(pollInterval);
    }
    // Reached only once the old process is gone, so the two copies do not run side by side. A
    // failed open is tried again after retryInterval.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (open(bundle)) {
            return 0;
        }
        sleep(retryInterval);
    }
    log("Relaunch: opening " + bundle.native() + " failed");
    return 2;
}

} // namespace moorlane
