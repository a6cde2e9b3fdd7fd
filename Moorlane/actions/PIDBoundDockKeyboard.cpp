/*
 * Delivers an editing action as a keystroke to one process, provided that process may receive it.
 * send turns a reason from unavailableReason into a DockActionError, maps the kind to a key and
 * flags, and then picks the environment's helper hand-off or its in-process post. The in-process
 * route carries the target check along as a callback, since the front application can change after
 * the first check.
 */
#include "Moorlane/actions/PIDBoundDockKeyboard.h"

#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/helper/HelperLink.h"
#include "control/store/EnvironmentProbe.h"
#include "helperkit/KeyCommandCore.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"

#include <unistd.h>

namespace moorlane {

namespace {

constexpr const char *selectTarget = "Select the target application before using this action";
constexpr std::uint64_t commandFlag = 0x100000;
constexpr std::uint64_t shiftFlag = 0x20000;

} // namespace

bool isKeystrokeTarget(std::int32_t pid) {
    // Zero and negative numbers name no single process, and this process is refused so that its
    // own keystroke cannot come back to it.
    if (pid <= 0 || pid == static_cast<std::int32_t>(::getpid())) {
        return false;
    }
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    if (workspace == nullptr) {
        return false;
    }
    // Holds its own reference, so the application outlives the list it was found in. It stays null
    // for a process that has ended and left the list.
    std::shared_ptr<platform::RunningApplication> target;
    for (const auto &application : workspace->runningApplications()) {
        if (application->pid() == pid) {
            target = application;
            break;
        }
    }
    if (!target || target->isTerminated() ||
        target->policy() != platform::ActivationPolicy::regular) {
        return false;
    }
    const auto front = workspace->frontmost();
    return front && front->pid() == pid;
}

// NativeDockKeyboardEnvironment does not override this and so uses this body. The reply handler
// captures nothing and may outlive the environment.
void DockKeyboardEnvironment::sendViaHelper(HelperKeyCommand command, std::int32_t pid) {
    HelperLink::shared().perform(
        HelperRequest::key(command, pid), false, [](const HelperReply &reply) {
            platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
            if (!reply.isDone() && dialogs != nullptr) {
                dialogs->beep();
            }
        });
}

void NativeDockKeyboardEnvironment::post(std::uint16_t key, std::uint64_t flags, std::int32_t pid) {
    // This asks the shared probe, not the runtime given to PIDBoundDockKeyboard, so both have to
    // allow keyboard commands on this route.
    if (const auto refusal = keyboardRefusal(EnvironmentProbe::shared().runtime())) {
        throw DockActionError(std::string(*refusal));
    }
    // Asked at the last moment: the front may have moved since the click.
    const auto recheck = [pid] {
        return isKeystrokeTarget(pid) && EnvironmentProbe::shared()
                                             .runtime()
                                             .availability(Capability::keyboardCommands)
                                             .isAvailable();
    };
    platform::Platform &platform = platform::Platform::current();
    if (!platform.monitors) {
        throw DockActionError("Keyboard command could not be created");
    }
    const KeyCommandCore::Services services{platform.ax.get(), *platform.monitors};
    // Narrowing the flags to 32 bits loses nothing for the values keystroke returns, the largest
    // being 0x120000.
    switch (KeyCommandCore::send(
        key, platform::ModifierFlags::fromRaw(static_cast<std::uint32_t>(flags)), pid, recheck,
        services)) {
    case KeyCommandCore::Outcome::sent:
        return;
    case KeyCommandCore::Outcome::eventsUnavailable:
        throw DockActionError("Keyboard command could not be created");
    case KeyCommandCore::Outcome::targetRefused:
        throw DockActionError(selectTarget);
    }
}

PIDBoundDockKeyboard::PIDBoundDockKeyboard(std::unique_ptr<DockKeyboardEnvironment> environment,
                                           DockActionServices::Runtime runtime)
    : environment_(std::move(environment)), runtime_(std::move(runtime)) {}

std::optional<PIDBoundDockKeyboard::Keystroke>
PIDBoundDockKeyboard::keystroke(DockActionKind kind) {
    switch (kind) {
    case DockActionKind::copy:
        return Keystroke{8, commandFlag};
    case DockActionKind::paste:
        return Keystroke{9, commandFlag};
    case DockActionKind::undo:
        return Keystroke{6, commandFlag};
    case DockActionKind::redo:
        // Redo is undo's key with shift added: 0x100000 | 0x20000 gives 0x120000.
        return Keystroke{6, commandFlag | shiftFlag};
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
PIDBoundDockKeyboard::unavailableReason(std::optional<std::int32_t> targetPID) {
    // A refusal by the environment comes before the target check, because selecting another
    // application would not lift it.
    if (const auto refusal = keyboardRefusal(runtime_())) {
        return std::string(*refusal);
    }
    if (!targetPID || !isKeystrokeTarget(*targetPID)) {
        return selectTarget;
    }
    return std::nullopt;
}

void PIDBoundDockKeyboard::send(DockActionKind kind, std::int32_t targetPID) {
    if (auto reason = unavailableReason(targetPID)) {
        throw DockActionError(std::move(*reason));
    }
    // Looked up before the route is chosen, so an unsupported kind reaches neither the helper nor
    // post.
    const auto stroke = keystroke(kind);
    if (!stroke) {
        throw DockActionError("Unsupported keyboard action");
    }
    const RuntimeEnvironment environment = runtime_();
    if (environment.source(Capability::keyboardCommands) == CapabilitySource::helper) {
        // The helper's command is found by the raw value it shares with the action kind, so the
        // two enumerations must keep equal values. A kind without a counterpart falls through to
        // the in-process post.
        if (const auto command = fromRaw<HelperKeyCommand>(rawValue(kind))) {
            environment_->sendViaHelper(*command, targetPID);
            return;
        }
    }
    environment_->post(stroke->key, stroke->flags, targetPID);
}

} // namespace moorlane
