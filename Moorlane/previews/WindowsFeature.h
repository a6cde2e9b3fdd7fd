// The window behaviour of application tiles: a click on the tile of the application already in
// front does what the user chose (hide it, minimise its windows or step to its next window), a
// scroll over an application tile steps through its windows or hides and shows it, and resting
// the pointer on it shows previews of its windows (WindowPreviewController, which it owns, seen
// through WindowPreviews).
//
//     std::make_shared<WindowsFeature>(&windowsHost);   // the manager's feature list
//
// A window list arrives later; it is dropped when the manager's runtime-access generation moved
// on in between, or when the feature or the manager is gone. Main thread only.
#pragma once

#include "Moorlane/catalog/CatalogWindowReads.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/previews/WindowBackend.h"
#include "Moorlane/previews/WindowPreviewSources.h"
#include "Moorlane/previews/WindowPreviews.h"
#include "Moorlane/previews/WindowsHost.h"
#include "core/model/ScrollStepper.h"
#include "core/windows/WindowCycle.h"
#include "foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <> struct std::hash<moorlane::SystemDockWindows::WindowIdentity> {
    std::size_t operator()(const moorlane::SystemDockWindows::WindowIdentity &window) const;
};

namespace moorlane {

class DockPanelController;
class ScreenCaptureKitSource;

class WindowsFeature final : public DockFeature,
                             public BarObserver,
                             public std::enable_shared_from_this<WindowsFeature> {
  public:
    static constexpr std::string_view featureName = "windows";
    // How long a press counts for the click that follows it.
    static constexpr double pressLifetime = 10.0;

    using HostFor =
        std::function<std::shared_ptr<WindowsHost>(const std::shared_ptr<DockManager> &manager)>;
    using MakePreviews = std::function<std::shared_ptr<WindowPreviews>(
        std::shared_ptr<WindowsHost> host, std::weak_ptr<WindowsFeature> feature,
        WindowPreviewSources sources)>;
    using App = WindowBackend::App;
    using Window = WindowBackend::Window;

    // The window state of one bar.
    struct BarState {
        // The tile whose hover the previews accepted last.
        std::optional<std::string> hoveredIdentity{};
        // The previews were told that no tile is hovered, and nothing was hovered since.
        bool reportedEmpty = false;
        // The tile whose scroll gesture runs now.
        std::optional<std::string> scrollIdentity{};
        bool dragging = false;
        ScrollStepper stepper{};
    };

    // The clock gives monotonic seconds (the application's clock by default).
    explicit WindowsFeature(HostFor hostFor, WindowBackend backend = WindowBackend::system(),
                            std::function<double()> clock = {},
                            WindowPreviewSources previewSources = {});
    ~WindowsFeature() override;

    // Replaceable providers. Whether the window switcher is open; false until the switcher
    // answers it.
    std::function<bool()> isWindowSwitcherOpen;
    // The mouse buttons held down, as a bit set; by default the system's.
    std::function<std::uint32_t()> pressedMouseButtons;
    // Makes the hover previews at start; by default a WindowPreviewController.
    MakePreviews makePreviews;

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    BarObserver *barObserver() override { return this; }
    // Lets pictures of closed previews expire.
    void tick(double now) override;

    // Routes the pointer over a bar to the previews; nothing while a button is held or a drag
    // runs.
    void pointerMoved(const BarInteraction &interaction) override;
    void hoverEnded(const Uuid &dockID) override;
    // Closes a preview and notes whether the pressed tile's application was in front; never
    // takes the event.
    bool mouseDown(const BarInteraction &interaction) override;
    // "Show Windows" for a tile that can be previewed; the menu always closes a preview first.
    std::vector<MenuSection> menuSections(const BarInteraction &interaction) override;
    void dragBegan(const Uuid &dockID) override;
    void dragEnded(const Uuid &dockID) override;
    // The next pointer move counts as a new hover; a preview of an application that has quit
    // closes.
    void barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) override;

    // Where a preview panel of the bar's dock may lie: the visible frame of its display less
    // the other docks there (not those that park off screen). Screen space.
    std::optional<Rect> previewRegion(const DockPanelController &bar) const;
    // The hover previews; nullptr before start.
    const std::shared_ptr<WindowPreviews> &previews() const { return previews_; }
    // "Show Windows" of a bar's tile: whether it can be offered, and opening it pinned.
    bool canShowWindows(const Uuid &dockID, const std::string &identity) const;
    bool showWindows(const Uuid &dockID, const std::string &identity);

    // The manager's question before it activates an application tile: true when the click was
    // handled here.
    bool handleClick(const Tile &tile, const Uuid &dockID, const ActivationContext &context);
    bool clickApp(const Tile &tile, const Uuid &dockID, bool wasActive);
    // Raises the next (direction at least 1) or previous window of the application.
    void cycleWindows(const App &app, const std::vector<Window> &windows, int direction);
    // A scroll sample over the tile under the pointer (none over a gap).
    void handleScroll(const ScrollSample &sample, const std::optional<Tile> &tile,
                      const Uuid &dockID);
    // One scroll step (+1 up, -1 down) over the tile.
    void scroll(const Tile &tile, int step, const Uuid &dockID);

    void settingsChanged(const DockSettings &from, const DockSettings &to) override;

    // Short notices at the dock. Stepping through windows needs a permission: once per run.
    void explainMissingWindowControl(const std::optional<Uuid> &dockID);
    // Previews have no source, or no source listed an application's windows: once until
    // previews are switched on again, or whenever the user asked (`always`).
    void explainMissingPreviewSources(const std::optional<Uuid> &dockID, bool always);
    void explainMissingPictures(const std::optional<Uuid> &dockID, bool always);
    // Answers to a preview the user asked for: each time.
    void explainUnansweredWindowList(const Tile &tile, const std::optional<Uuid> &dockID);
    void explainNoWindows(const Tile &tile, const std::optional<Uuid> &dockID);

    // Publishes whether window pictures are paused (WindowPictureStatus) when that changed:
    // pictures are available and the previews' in-process source has paused. Without that
    // source nothing happens.
    void refreshPictureStatus();
    // The in-process picture source of the previews, held weakly: its state changes refresh the
    // picture status, and "Try again" resumes it.
    void usePictureSource(const std::shared_ptr<ScreenCaptureKitSource> &source);

    // Whether window pictures may be taken; by default the current environment's usable
    // `windowPictures`.
    std::function<bool()> picturesAvailable;

    const WindowBackend &backend() const { return backend_; }
    std::optional<BarState> barState(const Uuid &dockID) const;

  private:
    struct Press {
        Uuid dockID{};
        std::string identity{};
        bool wasActive = false;
        double time = 0;
    };
    struct Cycle {
        App app{};
        WindowCycle<SystemDockWindows::WindowIdentity> cycle{};
    };

    bool accessGranted() const;
    // Asks for the application's windows; the completion runs only while nothing went stale.
    void withWindows(const App &app,
                     std::function<void(WindowsFeature &, std::vector<Window>)> then);

    // The bar's tile of that identity, with its controller.
    std::optional<std::pair<Tile, std::shared_ptr<DockPanelController>>>
    barTile(const Uuid &dockID, const std::string &identity) const;

    HostFor hostFor_;
    WindowBackend backend_;
    std::function<double()> clock_;
    WindowPreviewSources previewSources_;
    std::shared_ptr<WindowsHost> host_{};
    std::shared_ptr<WindowPreviews> previews_{};
    std::map<std::int32_t, Cycle> cycles_{};
    std::map<Uuid, BarState> bars_{};
    std::optional<Press> pressed_{};
    bool didExplainWindowControl_ = false;
    bool didExplainPreviewSources_ = false;
    bool didExplainMissingPictures_ = false;
    std::weak_ptr<ScreenCaptureKitSource> pictureSource_{};
};

} // namespace moorlane
