// The switch executor's three actions on the window a switch request names: validate it with a
// fresh read, carry out one step (unhide, restore, make main, raise, activate), and check that it
// became the focused window of the active application. A request names its window only by its
// context's token, resolved through the catalogue's bindings; the resolution refuses a token given
// back, an ended process, or a changed safety context or selection, and binds the request's
// permit to the token, so that giving the token back stops the request at its next step.
//
//     SystemDockWindows::catalogValidate(context, query, permit, [](auto answer) { ... });
//     SystemDockWindows::catalogPerform(WindowMutation::raise, context, permit, done);
//     SystemDockWindows::catalogFocused(context, permit, [](WindowFocusResult) { ... });
//
// Main thread; every completion runs once there, at once for refusals and the steps that need
// neither Accessibility nor the helper (or when the helper answers at once), else later.
#pragma once

#include "Moorlane/catalog/CatalogBindings.h"
#include "core/windows/WindowSwitchContext.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace moorlane::SystemDockWindows {

// A successful validation: the target as just read (with the request's token) and all of its
// application's windows (at most 64, without titles; the others with fresh tokens).
struct CatalogValidatedRead {
    ValidatedWindow window;
    AXWindowRecord target;
    std::vector<AXWindowRecord> records{};
};
using CatalogValidation = std::variant<CatalogValidatedRead, WindowValidationFailure>;
using CatalogResolution = std::variant<CatalogAXBinding, WindowValidationFailure>;

// The context's binding, the permit then bound to its token; else the first check that failed.
CatalogResolution catalogActionBinding(const WindowSwitchContext &context,
                                       const std::shared_ptr<CatalogReadPermit> &permit);

// Runs the bound read and finds the expected window in it. Blocks as the table does.
CatalogValidation validateCatalogRead(const WindowIdentity &expected,
                                      const WindowActionToken &token, const CatalogProcess &process,
                                      const CatalogQueryContext &context,
                                      const CatalogAXReadIO &io);

void catalogValidate(const WindowSwitchContext &context, const CatalogQueryContext &query,
                     std::shared_ptr<CatalogReadPermit> permit,
                     std::function<void(CatalogValidation)> completion);
void catalogPerform(WindowMutation mutation, const WindowSwitchContext &context,
                    std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(WindowStepResult)> completion);
void catalogFocused(const WindowSwitchContext &context, std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(WindowFocusResult)> completion);

// The step result of an Accessibility answer.
WindowStepResult catalogStepResult(platform::AXError error);

} // namespace moorlane::SystemDockWindows
