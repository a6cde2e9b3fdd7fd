// The hover preview of an application's windows: resting the pointer on an application tile
// opens, after the user's delay, a panel beside the tile with one cell per window; moving along
// the dock switches previews at once, a short trip from the tile into the panel keeps it, and it
// closes shortly after the pointer left both. "Show Windows" opens it pinned, with the keyboard.
//
//     auto previews = WindowPreviewController::make(host, feature);
//     previews->hover(tile, bar);            // every pointer move over a bar
//     previews->hover(std::nullopt, bar);    // the pointer left the tiles
//     previews->showPinned(tile, bar);       // at once, until dismissed
//
// One preview at a time, shown as the one tile popover through the manager's coordinator.
// Every load and every close advance `generation`, so that late answers are dropped. Work
// items, callbacks and observers hold the controller weakly. Main thread only.
#pragma once

#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/previews/WindowBackend.h"
#include "Moorlane/previews/WindowImageSource.h"
#include "Moorlane/previews/WindowPreviewSources.h"
#include "Moorlane/previews/WindowPreviews.h"
#include "Moorlane/tiles/Tile.h"
#include "core/widgets/MediaPlayer.h"
#include "core/windows/PreviewHoverMachine.h"
#include "core/windows/ThumbnailCache.h"
#include "core/windows/WindowPreviewLayout.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace moorlane {

class DockPanelController;
class DockSettings;
class WindowsFeature;
class WindowsHost;

namespace platform {
class EffectView;
class Image;
} // namespace platform
class MediaBarView;
class MediaPlayerBridge;
class PictureHintView;
class WindowPreviewView;
struct WindowPreviewCell;

// The panel of the preview and its views, made once: the rounded background (the panel's
// content view) holding the list of cells and the hint.
struct WindowPreviewSurface {
    static constexpr double cornerRadius = 14;
    static constexpr double fadeSeconds = 0.12;

    WindowPreviewSurface();
    ~WindowPreviewSurface();
    WindowPreviewSurface(const WindowPreviewSurface &) = delete;
    WindowPreviewSurface &operator=(const WindowPreviewSurface &) = delete;

    // Brings a panel shown transparent to full opacity over 0.12 s.
    void fadeIn();

    DockPopoverPanel panel{};
    std::shared_ptr<platform::EffectView> effect;
    std::shared_ptr<WindowPreviewView> preview;
    std::shared_ptr<MediaBarView> media;
    std::shared_ptr<PictureHintView> hint;
};

class WindowPreviewController final : public DockPopover,
                                      public WindowPreviews,
                                      public std::enable_shared_from_this<WindowPreviewController> {
  public:
    using App = WindowBackend::App;
    using Window = WindowBackend::Window;
    using Picture = std::shared_ptr<const platform::Image>;
    using Machine = PreviewHoverMachine<std::string>;

    static constexpr std::size_t maxEntries = 64;
    // How long the window list may take before the load goes on without it.
    static constexpr double listTimeout = 1.0;
    static constexpr const char *holdReason = "window preview";
    static constexpr int parallelCaptures = 2;
    static constexpr double refreshInterval = 2.0;
    static constexpr int maxRefreshes = 15;
    // Pictures of closed previews go this long after the panel closed.
    static constexpr double expiryDelay = 121;
    // After a window was closed or minimised from the panel.
    static constexpr double reloadDelay = 0.4;

    // One window of the preview.
    struct Entry {
        // Display text; may be empty.
        std::string title{};
        bool isMinimized = false;
        // Present when the window list knows the window: window actions need it.
        std::optional<Window> window{};
        // Present when a picture source knows the window.
        std::optional<WindowImageToken> token{};
    };

    struct Candidate {
        std::string key{};
        Tile tile{};
        std::weak_ptr<DockPanelController> controller{};
    };

    struct Shown {
        std::string key{};
        Tile tile{};
        App app{};
        std::weak_ptr<DockPanelController> controller{};
        std::vector<Entry> entries{};
        WindowPreviewLayout layout{};
        std::optional<MediaPlayer> player{};
        // The bar hold taken for this preview.
        std::optional<Uuid> hold{};
    };

    using Sources = WindowPreviewSources;

    // The controller of the feature's manager (through the host).
    static std::shared_ptr<WindowPreviewController> make(std::shared_ptr<WindowsHost> host,
                                                         std::weak_ptr<WindowsFeature> feature,
                                                         Sources sources = {});

    WindowPreviewController(const WindowPreviewController &) = delete;
    WindowPreviewController &operator=(const WindowPreviewController &) = delete;
    ~WindowPreviewController() override;

    // The preview key of a tile on a bar: the dock ID, "|", the tile's identity.
    static std::string key(const Uuid &dockID, const Tile &tile);

    // ---- Hover, requests and dismissing ----
    bool canPreview(const Tile &tile) const override;
    // The tile under the pointer on this bar (none: no previewable tile); true when it became
    // the candidate.
    bool hover(const std::optional<Tile> &tile,
               const std::shared_ptr<DockPanelController> &bar) override;
    // The pointer entered or left the panel.
    void panelHover(bool inside);
    void showPinned(const Tile &tile, const std::shared_ptr<DockPanelController> &bar) override;
    void dismiss() override;
    void settingsChanged(const DockSettings &settings) override;
    bool isVisible() const override;
    App shownApp() const override { return shown_ ? shown_->app : nullptr; }
    void expirePictures() override { cache_.expire(now()); }

    // ---- The popover ----
    DockPopoverPanel &panel() override { return surface_.panel; }
    bool blocksHoverPreviews() const override { return pinned_; }
    // The panel's pictures are not to be recorded by other applications.
    void willPresent(const PopoverAnchor &anchor) override;
    void didDismiss(PopoverDismissReason reason) override;
    bool staysOpenAcrossRebuilds() const override { return false; }

    // ---- The window list ----
    // Asks both sources at once; the answer presents, unless it went stale meanwhile.
    void load(const std::string &key, const Tile &tile,
              const std::shared_ptr<DockPanelController> &bar);
    // The window list and the picture source's list joined into at most 64 entries.
    static std::vector<Entry> merge(const std::optional<std::vector<Window>> &listed,
                                    const std::optional<std::vector<ImageSourceWindow>> &pictures);

    // ---- Presenting ----
    void present(const std::string &key, const Tile &tile, const App &app,
                 const std::shared_ptr<DockPanelController> &bar, std::vector<Entry> entries);
    // After its bar was rebuilt: shows the open preview again; false when it cannot.
    bool representAfterRebuild();
    std::optional<WindowPreviewLayout> layout(std::int64_t windowCount, const Tile &tile,
                                              const DockPanelController &bar) const;
    PopoverAnchor anchor(const Tile &tile, const DockPanelController &bar) const;
    // The cells of the shown entries: at most the layout's windows, then the overflow cell.
    std::vector<WindowPreviewCell> cells(const std::vector<Entry> &entries, const Tile &tile,
                                         const WindowPreviewLayout &layout);
    // A pinned preview selects its first cell (or keeps a selection); a hover preview none.
    void focusFirstCellIfKeyboard(bool keep);
    // The bar rectangle previews are placed against: the bar with its tab strip, grown away
    // from the edge by the magnified tiles.
    static Rect previewBarFrame(const DockPanelController &bar);

    // ---- Window actions, by cell index ----
    // Raises the cell's window (or brings the application forward), or opens the overflow menu.
    void activate(std::int64_t index);
    void closeWindow(std::int64_t index);
    void toggleMinimized(std::int64_t index);
    // The hint's button: closes the preview and shows the settings about windows.
    void showPictureSettings();

    // The menu of the windows the panel has no cell for; the panel stays while it tracks.
    void showOverflowMenu();

    // ---- The media bar of a music player ----
    static constexpr double mediaRefreshDelay = 0.35;
    // Reads what the player plays and shows it.
    void refreshMedia();
    // Play or pause shows the other state at once; a failure is told at the dock.
    void mediaCommand(MediaCommand command);

    // ---- Pictures ----
    // Queues captures of the shown windows without a fresh picture (all of them when forced).
    void captureImages(bool force);
    // The size in pixels a picture of the cell is asked for at that scale.
    static Size pictureSize(double previewSize, double scale);

    // ---- State, for the feature and for tests ----
    const Machine &machine() const { return machine_; }
    const std::optional<Shown> &shown() const { return shown_; }
    const std::optional<Candidate> &candidate() const { return candidate_; }
    std::shared_ptr<DockPanelController> hoverOwner() const { return hoverOwner_.lock(); }
    bool pinned() const { return pinned_; }
    std::uint64_t generation() const { return generation_; }
    double now() const { return clock_(); }
    ThumbnailCache<WindowImageToken, Picture> &cache() { return cache_; }
    const WindowPreviewSurface &surface() const { return surface_; }
    // A hover deadline is scheduled.
    bool hasDeadline() const { return deadlineWork_.pending(); }
    // A window list is being loaded for the current generation.
    bool isLoading() const { return loadingGeneration_ == generation_; }
    // What the panel shows is still to change without the pointer moving: a hover deadline, a
    // load or a capture is under way (a refresh tick to come does not count).
    bool isSettling() const {
        return hasDeadline() || isLoading() || runningCaptures_ > 0 || !pendingCaptures_.empty();
    }
    int runningCaptures() const { return runningCaptures_; }
    std::size_t queuedCaptures() const { return pendingCaptures_.size(); }
    int refreshes() const { return refreshes_; }
    bool expiryPending() const { return expiryWork_.pending(); }

  private:
    struct Made {};

  public:
    WindowPreviewController(Made, std::shared_ptr<WindowsHost> host,
                            std::weak_ptr<WindowsFeature> feature, Sources sources);

  private:
    struct Load;

    bool isBlocked(const DockPanelController &bar) const;
    void apply(const std::optional<Machine::Effect> &effect);
    void schedule();
    bool isLive(const DockPanelController &bar) const;
    bool isCurrentPopover() const;
    void close();
    void finishClosing();
    void releaseBar(const std::optional<Shown> &shown);
    void resetMachine();
    void complete(const std::shared_ptr<Load> &load);
    void failPresentation();
    // The permission hint takes the media bar's place: pictures need screen recording.
    bool wantsPictureHint() const;
    // The panel's title, frame and views from the shown preview.
    void configureSurface(const Tile &tile, const DockPanelController &bar);
    void watchKey();
    void pumpCaptures();
    void scheduleRefresh();
    void armExpiry();
    void reloadSoon();
    // Empties the cache; a capture started before is not stored any more.
    void emptyCache();
    bool lowPowerMode() const;
    std::shared_ptr<MediaPlayerBridge> mediaBridge() const;

    std::shared_ptr<WindowsHost> host_;
    std::weak_ptr<WindowsFeature> feature_;
    std::shared_ptr<WindowImageSource> imageSource_;
    std::shared_ptr<WindowImageSource> helperImageSource_;
    std::function<double()> clock_;
    std::function<double()> wallClock_;
    std::function<void(const std::string &)> debugLog_;
    std::function<bool()> lowPowerMode_;
    std::shared_ptr<MediaPlayerBridge> mediaBridge_;
    Machine machine_;
    ThumbnailCache<WindowImageToken, Picture> cache_{};
    WindowPreviewSurface surface_{};
    platform::WorkItem deadlineWork_{};
    platform::WorkItem refreshWork_{};
    platform::WorkItem expiryWork_{};
    int refreshes_ = 0;
    std::deque<std::pair<WindowImageToken, std::uint64_t>> pendingCaptures_{};
    int runningCaptures_ = 0;
    std::unordered_set<WindowImageToken> capturing_{};
    // Raised whenever the cache is emptied for a new size or because previews went off.
    std::uint64_t cacheEpoch_ = 0;
    std::uint64_t generation_ = 0;
    // The generation of the load under way; none when it completed.
    std::optional<std::uint64_t> loadingGeneration_{};
    std::optional<Candidate> candidate_{};
    std::weak_ptr<DockPanelController> hoverOwner_{};
    bool pinned_ = false;
    double cachedForSize_ = 0;
    bool closing_ = false;
    platform::Subscription resignObserver_{};
    std::optional<Shown> shown_{};
};

} // namespace moorlane
