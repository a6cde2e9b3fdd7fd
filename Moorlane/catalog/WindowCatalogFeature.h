// The window catalogue: other applications' windows read in bounded rounds for the switcher and
// window-based docks. The manager is given one or builds one with its defaults; until the
// catalogue is built it only takes its place among the manager's features and does nothing.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "core/windows/PanelCatalogSnapshot.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane {

class WindowCatalogFeature : public DockFeature {
  public:
    static constexpr std::string_view featureName = "windowCatalog";

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}

    // Whether the dock shows running applications that no item matched: never on an Action
    // Pad; otherwise the shown tab's choice when it says on or off, else the global option. The
    // shown set is looked up among the docks' own sets in dock order, then the shared set.
    static bool showsRunningApps(const DockSettings &settings, const Uuid &dockID);
    // The docks whose running applications depend on windows, in the order of the settings'
    // docks: enabled, on a connected display, not mirroring the macOS Dock, showing running
    // applications limited to their display or the current desktops, with a rendered context.
    static std::vector<CatalogDockConsumer>
    dockConsumers(const DockSettings &settings, const std::set<std::string> &connected,
                  const std::set<Uuid> &visible, const std::map<Uuid, RenderContext> &contexts);
    // Whether an unmatched running application joins the dock; until the catalogue decides per
    // dock and process, every one does.
    bool includeExtra(const platform::RunningApplication & /*app*/, const Uuid & /*dockID*/) const {
        return true;
    }
    // A visible dock asks for window data that only a periodic read keeps fresh.
    virtual bool wantsMetadataPoll() const { return false; }
    // One periodic read of the windows' data.
    virtual void pollMetadata() {}
};

} // namespace moorlane
