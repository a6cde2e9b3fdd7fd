// An engine over a fake environment with handlers registered by the test, clean settings to
// start from, and a context for calls on an existing settings file.
//
//     EngineTest test;
//     test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) {
//         call.changeable().iconSize = 50;
//         return ControlEngine::Outcome{.summary = "Changed."};
//     });
//     ControlResult result = test.call("set_mode_for_all", {{"mode", "mirrored"}});
#pragma once

#include "control/engine/ControlEngine.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane::testing {

// The fake with a sandbox container to name.
class ContainerEnvironment : public FakeControlEnvironment {
  public:
    std::optional<std::string> container{};
    std::optional<std::string> containerDirectory() override { return container; }
};

// A normalised document with one dock on a display and an item in the shared list.
inline DockSettings cleanSettings() {
    DockSettings settings;
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = "DISPLAY-1"});
    settings.docks.emplace_back(
        DockConfig::Init{.id = Uuid::random(), .displayUUID = "DISPLAY-2", .edge = DockEdge::left});
    settings.setSharedLayout(DockLayout({DockItem::app("/Applications/Mail.app")}));
    settings.knownDisplays = {{"DISPLAY-1", "Studio"}, {"DISPLAY-2", "Side"}};
    settings.didInitialImport = true;
    settings.normalize();
    return settings;
}

struct EngineTest {
    std::shared_ptr<ContainerEnvironment> environment = std::make_shared<ContainerEnvironment>();
    OperationHandlers handlers{};
    CallStyle style = CallStyle::tool;
    DockSettings settings = cleanSettings();
    ControlContext context{std::string("/home/tester/.config/Moorlane/settings.json"),
                           true,
                           false,
                           {},
                           {},
                           Bytes{'{', '}'}};

    void handle(std::string_view operation, OperationHandlers::Handler handler) {
        handlers.add(operation, std::move(handler));
    }

    ControlEngine engine() {
        return ControlEngine(environment, style,
                             std::make_shared<const OperationHandlers>(handlers));
    }

    ControlResult call(std::string_view operation, JSONObject arguments = {}) {
        return engine().execute(operation, arguments, settings, context);
    }
};

} // namespace moorlane::testing
