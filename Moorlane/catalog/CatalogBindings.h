// The catalogue's read entry for one application and what ties a handed-out token to the window
// it names: the binding table (at most 512 tokens, each with its window's identity, its
// application and the safety context of its read) and the action permits that stop a switch
// once its token is given back.
//
//     SystemDockWindows::catalogWindows(app, process, context, permit,
//                                       [](AXQueryResult result) { ... });   // main thread
//     SystemDockWindows::releaseCatalogTokens(tokens);   // the bindings go, bound permits end
//
// Main thread; the in-process read runs on the catalogue queue and shares only its permit.
#pragma once

#include "Moorlane/catalog/CatalogWindowReads.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace moorlane::SystemDockWindows {

// The window a token names and the context it was read in.
struct CatalogAXBinding {
    WindowIdentity identity;
    // Asked for its state (terminated, active, hidden) when the binding is used.
    std::shared_ptr<platform::RunningApplication> application;
    ProcessInstanceID process;
    std::uint64_t safetyGeneration = 0;
    std::optional<Uuid> selectionID{};
};

inline constexpr std::size_t maxCatalogBindings = 512;

using CatalogTokens = std::unordered_set<WindowActionToken>;

// Every live token's binding.
std::unordered_map<WindowActionToken, CatalogAXBinding> &catalogBindings();

// The read permits of the switches acting on each token, held weakly.
class CatalogActionTokenPermits {
  public:
    void bind(const std::shared_ptr<CatalogReadPermit> &permit, const WindowActionToken &token);
    // Withdraws every permit still bound to the tokens, and forgets them.
    void release(const CatalogTokens &tokens);
    // The permits bound to the token, gone ones not yet dropped included.
    std::size_t members(const WindowActionToken &token) const;

  private:
    std::unordered_map<WindowActionToken,
                       std::map<const CatalogReadPermit *, std::weak_ptr<CatalogReadPermit>>>
        permits_;
};
CatalogActionTokenPermits &catalogActionPermits();

CatalogIssue catalogIssue(HelperFailure failure);

// The completion runs exactly once on the main thread: at once when the read cannot begin or
// the helper answers at once, else later.
void catalogWindows(const std::shared_ptr<platform::RunningApplication> &app,
                    const CatalogProcess &process, const CatalogQueryContext &context,
                    std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(AXQueryResult)> completion);
void releaseCatalogTokens(const CatalogTokens &tokens);

// Binds what fits of a read's records (512 in all); a focused token left out is cleared.
AXQueryResult bindCatalog(AXQueryResult result,
                          const std::unordered_map<WindowActionToken, AppWindow> &windows,
                          const std::shared_ptr<platform::RunningApplication> &app,
                          const CatalogProcess &process, const CatalogQueryContext &context);

} // namespace moorlane::SystemDockWindows
