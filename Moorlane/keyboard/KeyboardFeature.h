// Keyboard navigation of the docks: a highlight that the keyboard alone moves across the tiles of
// every visible dock and their tab strips, type-ahead, opening a tile or its menu, moving it
// within its list, and leaving with the keyboard handed back to whoever had it before.
//
//     auto feature = std::make_shared<KeyboardFeature>(&keyboardHost);   // the manager's host
//     feature->toggle();                        // the focus shortcut: on, or off with return
//     feature->keyDown(event, bar);             // the bar's keys; false: pass the key on
//     feature->state().identity;                // the highlighted tile, read by edit mode
//
// The feature reaches the dock manager only through KeyboardHost, which the manager's module
// provides. The decisions (what a key means, the next tile, the focus order, type-ahead matching)
// are KeyboardNavigation's; the feature keeps the state and applies them. Observers, monitors
// and deferred checks hold the feature weakly. Main thread only.
#pragma once

#include "Moorlane/keyboard/PresentationRequest.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/kit/TurnAwayWatch.h"
#include "foundation/Uuid.h"
#include "core/model/KeyboardNavigation.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct ContentContext;
class DockBarView;
struct DockLayout;
class DockPanelController;
class KeyFocusController;
class PopoverCoordinator;
struct DockItem;

namespace platform {
class RunningApplication;
class View;
class Window;
} // namespace platform

// What keyboard navigation asks of the dock manager.
class KeyboardHost {
  public:
    virtual ~KeyboardHost() = default;

    // The current settings; nullptr once the manager is gone or shut down.
    virtual const DockSettings *settings() const = 0;
    // The environment offers keyboard navigation now.
    virtual bool navigationAvailable() const = 0;
    // The connected displays; the main one first.
    virtual std::vector<DisplayInfo> displays() const = 0;
    virtual std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const = 0;
    // The manager's key-focus holders and popovers; nullptr once the manager is gone.
    virtual KeyFocusController *keyFocus() = 0;
    virtual PopoverCoordinator *popovers() = 0;
    // Edit mode is editing a dock now.
    virtual bool isEditing() const = 0;
    virtual bool refusesEditing(const Uuid &dockID) = 0;
    // The address of the tab the dock shows; throws when it has none.
    virtual ContentContext contentContext(const Uuid &dockID) const = 0;
    // The guarded edit of that tab's list; throws the address errors.
    virtual void change(const ContentContext &context, const Uuid &dockID,
                        const std::function<void(DockLayout &)> &edit) = 0;
    virtual void reportTabRejection(std::exception_ptr error, const Uuid &dockID) = 0;
};

class KeyboardFeature final : public DockFeature,
                              public BarObserver,
                              public std::enable_shared_from_this<KeyboardFeature> {
  public:
    static constexpr std::string_view featureName = "keyboard";
    // What a presenter of a stack, folder or group follows when the keyboard opened it.
    using PresentationRequest = moorlane::PresentationRequest;
    using HostFor =
        std::function<std::shared_ptr<KeyboardHost>(const std::shared_ptr<DockManager> &manager)>;

    struct State {
        bool active = false;
        // The dock that has focus.
        std::optional<Uuid> dockID{};
        // The highlighted tile's position in that dock's bar, and its identity, which the
        // highlight follows across rebuilds.
        std::int64_t index = 0;
        std::optional<std::string> identity{};
        // Focus is on the dock's tab strip rather than its tiles.
        bool onStrip = false;

        bool operator==(const State &) const = default;
    };

    // Where focus can rest in a dock, in this order.
    enum class Stop { strip, content };
    struct Place {
        Uuid dockID;
        Stop stop = Stop::content;
        bool operator==(const Place &) const = default;
    };

    explicit KeyboardFeature(HostFor hostFor = {});
    ~KeyboardFeature() override;

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    // Ends navigation without handing the keyboard back.
    void shutdown() override;
    void tick(double now) override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    void environmentChanged() override;
    BarObserver *barObserver() override { return this; }

    // Ends navigation (without handing the keyboard back) and lets the click go on.
    bool mouseDown(const BarInteraction &interaction) override;
    void dragBegan(const Uuid &dockID) override;
    void barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) override;
    void barsRebuilt() override;
    void barWillClose(const Uuid &dockID) override;

    const State &state() const { return state_; }
    // Starts navigation on the dock under the pointer (else the first in focus order), or ends
    // it, handing the keyboard back, when it is on.
    void toggle();
    // One key pressed in a dock; false when it is not for navigation and goes on along the
    // responder chain.
    bool keyDown(const platform::Event &event, DockBarView &bar);
    // A request to present the item's stack, folder or group from the keyboard: only for the
    // highlighted item of the focused dock; it stays current while the highlight, the dock, the
    // navigation and the item stay as they were.
    std::shared_ptr<PresentationRequest> presentationRequest(const DockItem &item,
                                                             const Uuid &dockID);
    // The place one step forward or back from `from` among the stops of the docks in `order`
    // (a dock's strip before its tiles), wrapping at both ends; the first place when `from` is
    // not among them; nothing without places.
    static std::optional<Place> route(const Place &from, bool forward,
                                      const std::vector<Uuid> &order,
                                      const std::map<Uuid, std::vector<Stop>> &stops);
    // Ends navigation; with `returnFocus` the keyboard goes back to the window and responder
    // (or the control being edited) that had it, or, when that window is gone, hidden or cannot
    // turn key, to the application that was in front.
    void end(bool returnFocus);

    // Grows at each start and end of navigation.
    std::uint64_t generation() const { return generation_; }

  private:
    bool isAllowed() const;
    bool focus(const Uuid &dockID, Stop stop);
    bool focusStrip(DockPanelController &controller, const Uuid &dockID);
    void stripStep(int step, const Uuid &dockID);
    void select(std::optional<std::int64_t> index);
    bool move(const Place &from, bool forward);
    void shiftItem(std::int64_t step);
    void typeAhead(const std::string &text, double now, const DockBarView &bar);
    // The docks that can take focus, as the focus order sees them.
    std::vector<KeyboardNavigation::Bar<Uuid>> bars() const;
    std::vector<Stop> stops(DockPanelController &controller) const;
    // Focuses the first dock in focus order, but `except`; ends navigation when none takes it.
    void focusFirst(const std::optional<Uuid> &except);
    void installObservers();
    void removeObservers();
    void resignKeyCheck(std::uint64_t generation);
    void dropPresentation();
    // Takes the held dock's ring, strip focus and hold away.
    void releaseDock(DockPanelController &controller);

    HostFor hostFor_;
    std::shared_ptr<KeyboardHost> host_;
    State state_;
    TypeAheadBuffer typeAhead_;
    std::optional<Uuid> focusToken_;
    std::optional<Uuid> visibilityToken_;
    std::weak_ptr<DockPanelController> heldController_;
    std::weak_ptr<platform::Window> previousWindow_;
    std::weak_ptr<platform::View> previousResponder_;
    std::weak_ptr<platform::View> previousControl_;
    std::shared_ptr<platform::RunningApplication> previousApp_;
    platform::Subscription keyObserver_;
    TurnAwayWatch turnAway_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<PresentationRequest> presentation_;
};

} // namespace moorlane
