// The live keystroke controller of the action tiles: copy, paste, undo and redo go to the one
// application the user works in, named by its process identifier at the click, and only while
// it is still a regular, running, frontmost application other than this one.
//
//     PIDBoundDockKeyboard keyboard(std::make_unique<NativeDockKeyboardEnvironment>());
//     keyboard.send(DockActionKind::paste, frontmostPID);          // throws DockActionError
//
// Where the runtime environment says the helper serves keyboard commands, the keystroke goes to
// it and `send` returns at once; a failed reply only beeps. Main thread.
#pragma once

#include "Moorlane/actions/DockActionServices.h"
#include "core/environment/HelperOperation.h"

#include <cstdint>
#include <memory>

namespace moorlane {

class DockKeyboardEnvironment {
  public:
    virtual ~DockKeyboardEnvironment() = default;

    // Delivers the keystroke in process; throws DockActionError.
    virtual void post(std::uint16_t key, std::uint64_t flags, std::int32_t pid) = 0;
    // Hands the keystroke to the helper and returns at once; beeps on a failed reply.
    virtual void sendViaHelper(HelperKeyCommand command, std::int32_t pid);
};

// The live environment, over the installed platform and the shared helper link.
class NativeDockKeyboardEnvironment final : public DockKeyboardEnvironment {
  public:
    void post(std::uint16_t key, std::uint64_t flags, std::int32_t pid) override;
};

class PIDBoundDockKeyboard final : public DockKeyboardControlling {
  public:
    explicit PIDBoundDockKeyboard(
        std::unique_ptr<DockKeyboardEnvironment> environment,
        DockActionServices::Runtime runtime = DockActionServices::probedRuntime());

    void send(DockActionKind kind, std::int32_t targetPID) override;
    std::optional<std::string> unavailableReason(std::optional<std::int32_t> targetPID) override;

    struct Keystroke {
        std::uint16_t key = 0;
        std::uint64_t flags = 0;
    };
    // Nothing for a kind that is not a keystroke.
    static std::optional<Keystroke> keystroke(DockActionKind kind);

  private:
    std::unique_ptr<DockKeyboardEnvironment> environment_;
    DockActionServices::Runtime runtime_;
};

// Whether the process is a regular, running application, frontmost now and not this one.
bool isKeystrokeTarget(std::int32_t pid);

} // namespace moorlane
