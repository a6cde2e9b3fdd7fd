// Test support: one dock panel controller over the simulated application, with a host whose
// manager is the test itself: its settings, whether it runs, the accessibility options, and a
// record of what the controller asked (diagnostics events, poll updates, pointer pushes, edits).
//
//     PanelFixture::SetUp();  pass(/*parks=*/true);   // laid out and parked at once
//     app.time.advance(0.2);
#pragma once

#include "Moorlane/docks/DockPanelController.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace moorlane::testing {

// Keeps the answers a dock panel controller wants from its host as plain members, so a test steers
// the controller by assigning them and reads its requests from counters and logs. SetUp() puts one
// bottom dock on the first screen into the settings and makes four app tiles; the controller is
// built later, on the first call of controller() or pass(). The callbacks made by host() capture
// this and read the members when called, so a flag changed between two passes counts without a new
// controller.
class PanelFixture : public ::testing::Test {
  protected:
    using Kind = DockDiagnostics::Kind;
    using State = DockDiagnostics::State;
    using Reason = DockDiagnostics::Reason;

    struct Event {
        Kind kind;
        State before;
        State after;
        Reason reason;
        std::string dockID;
        std::optional<std::string> displayID;
        bool operator==(const Event &) const = default;
    };

    // Until this has run there is no dock for dockID to name, so a derived fixture that overrides
    // it has to call it before dock() or pass().
    void SetUp() override {
        screen = app.record->screens->screens().front();
        display = screen.displayUUID;
        settings.autohideDelay = 0.2;
        dockID = *settings.addDock(display, DockEdge::bottom);
        for (int i = 0; i < 4; ++i) {
            Tile tile;
            tile.source = Tile::Source::ofItem(
                DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
            tile.title = "App " + std::to_string(i);
            tiles.push_back(tile);
        }
    }

    DockPanelHost host() {
        DockPanelHost made = DockPanelController::defaultHost();
        // Hands out the member itself, not a copy, so an accepted edit shows at the next read.
        made.settings = [this] { return &settings; };
        made.runs = [this] { return running; };
        made.didShutDown = [this] { return shutDown; };
        made.updatePollConditions = [this] { ++pollUpdates; };
        made.firePollsOnReveal = [this] { ++revealPolls; };
        made.recordEvent = [this](Kind kind, State before, State after, Reason reason,
                                  const std::string &dock,
                                  const std::optional<std::string> &displayID) {
            events.push_back({kind, before, after, reason, dock, displayID});
        };
        made.systemDockHomeEdge = [this] { return homeEdge; };
        made.pointerPushes = [this](DockEdge edge, const std::string &uuid) {
            pushes.emplace_back(edge, uuid);
        };
        made.pointerStoppedPushing = [this] { ++pushStops; };
        made.applyEdit = [this](DockSettings edited) {
            // Counted before the refusal, so edits holds attempts: one refused edit gives 1 and
            // leaves settings as they were.
            ++edits;
            if (refuseEdits) {
                return false;
            }
            settings = std::move(edited);
            return true;
        };
        made.reduceMotion = [this] { return reduceMotion; };
        made.reduceTransparency = [this] { return reduceTransparency; };
        made.increaseContrast = [this] { return increaseContrast; };
        made.renderContext = [this](const Uuid &) { return context; };
        return made;
    }

    // Returns the owning pointer by reference, so a test can reset it to end the controller; the
    // next call then builds a new one for the same dock.
    std::shared_ptr<DockPanelController> &controller() {
        if (!controller_) {
            controller_ = std::make_shared<DockPanelController>(dockID, host());
        }
        return controller_;
    }
    // A copy of the dock as configured now; the dock must still be in settings.
    DockConfig dock() const { return *settings.dock(dockID); }
    void pass(bool parks = false) { controller()->update(screen, dock(), tiles, settings, parks); }
    // Puts the simulated pointer at a point of the screen (origin bottom left).
    void movePointer(Point screenPoint) {
        // The conversion works on rectangles, so the point travels as one of zero size and its
        // origin is read back.
        app.desktop->change([&](platform::sim::DesktopWorld &world) {
            world.input.pointer =
                platform::toListSpace(Rect{screenPoint, {0, 0}}, world.firstScreenHeight()).origin;
        });
    }
    // Another tab of the shared set, so the dock shows a switcher and may show a strip.
    DockTab addSharedTab(std::string name, std::optional<TabColor> color = std::nullopt) {
        DockTab tab;
        tab.id = Uuid::random();
        tab.name = std::move(name);
        tab.color = color;
        // The set keeps its own copy; changing the returned tab later does not reach the settings,
        // but its id finds the stored one.
        settings.sharedTabs.tabs.push_back(tab);
        return tab;
    }
    // The render context of the tab the dock shows.
    RenderContext shownContext() const {
        const auto shown = settings.shownTab(dockID);
        return RenderContext{.content = settings.context(shown->setID, shown->tabID,
                                                         ArrangementScope::current(),
                                                         StoreIdentity::unboundSource(), 0),
                             .dockID = dockID,
                             .selectionGeneration = 0};
    }
    // Copies in the order recorded, empty when nothing of that kind happened.
    std::vector<Event> eventsOf(Kind kind) const {
        std::vector<Event> found;
        for (const Event &event : events) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }

    SimulatedApplication app;
    platform::ScreenRecord screen;
    std::string display;
    DockSettings settings;
    Uuid dockID;
    std::vector<Tile> tiles;
    // Given for whatever id the controller asks about; empty until a test sets it.
    std::optional<RenderContext> context;

    bool running = true;
    bool shutDown = false;
    bool refuseEdits = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool increaseContrast = false;
    std::optional<DockEdge> homeEdge;
    int pollUpdates = 0;
    int revealPolls = 0;
    int pushStops = 0;
    int edits = 0;
    std::vector<std::pair<DockEdge, std::string>> pushes;
    std::vector<Event> events;

  private:
    // Declared last and so destroyed first, while the settings, logs and application its callbacks
    // use still exist.
    std::shared_ptr<DockPanelController> controller_;
};

} // namespace moorlane::testing
