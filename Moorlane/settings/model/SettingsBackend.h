// The settings model's one seam to the running system. The dock manager's adapter implements it
// over itself; tests give a fake that behaves like the manager's funnel (it reports each apply
// back to the model, synchronously, from inside the call).
#pragma once

#include "Moorlane/settings/model/SettingsChange.h"
#include "core/settings/DockSettings.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

struct ConfirmationRequest;
struct TabSelectionPatch;

class SettingsBackend {
  public:
    virtual ~SettingsBackend() = default;

    // The manager's current document, shared: history entries keep it without a copy.
    virtual std::shared_ptr<const DockSettings> settings() const = 0;
    // Checks, writes (with `persist`) and publishes; throws what the manager's funnel throws.
    virtual void applyChecked(DockSettings settings, bool persist, SettingsChange change) = 0;
    // Tells the user why a change was refused or failed.
    virtual void reportApplyFailure(std::exception_ptr error) = 0;
    // Applies a tab-selection patch (or its reverse) to the current document as an edit; throws
    // TabError when its dock, set or tab is gone.
    virtual void applySelectionPatch(const TabSelectionPatch &patch, bool reversing) = 0;
    // Shows a refused tab change next to the dock.
    virtual void reportTabRejection(std::exception_ptr error, const Uuid &dockID) = 0;

    virtual int automaticDepth() const = 0;
    virtual int replacementDepth() const = 0;
    // Raises (+1) or lowers (-1) the replacement depth around a wholesale replacement.
    virtual void changeReplacementDepth(int delta) = 0;
    virtual bool didShutDown() const = 0;
    virtual std::optional<std::string> readOnlyReason() const = 0;

    // Stores the text as the last announcement and posts it to the accessibility system.
    virtual void announce(const std::string &text) = 0;
    // The manager's own alert, for a question asked while the settings window is not shown.
    virtual void ask(const ConfirmationRequest &request) = 0;

    // Monotonic seconds: the merge window of undo steps.
    virtual double now() const = 0;
};

} // namespace moorlane
