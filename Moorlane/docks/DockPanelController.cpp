// Construction, the layout pass and its state key, and the label. The frame rules are in
// DockPanelFrame.cpp, the reveal and park machine in DockPanelReveal.cpp, the tab strip's share
// in DockPanelStrip.cpp.
#include "Moorlane/docks/DockPanelController.h"

#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/kit/SystemWindows.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/DockPlacement.h"
#include "core/settings/DockSettings.h"
#include "core/windows/WindowViewModel.h"
#include "foundation/RawEnum.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace moorlane {

namespace {

// The state key is the canonical text of every input of the pass, each field length-prefixed,
// so that two different inputs never give one text (a digest could collide and keep a stale
// dock on screen).
class StateKey {
  public:
    // The prefix counts bytes, so a ':' or ';' inside a value cannot pass for a boundary: "a;"
    // then "b" gives "2:a;;1:b;", while "a" then ";b" gives "1:a;2:;b;".
    StateKey &text(std::string_view value) {
        key_ += std::to_string(value.size());
        key_ += ':';
        key_ += value;
        key_ += ';';
        return *this;
    }
    // to_chars writes the shortest text that reads back as the same double, free of the locale, so
    // two different sizes never share a text. 48.0 becomes "2:48;". The shortest form of a double
    // fits well within 32 characters.
    StateKey &number(double value) {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        return text(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
    }
    StateKey &integer(std::int64_t value) { return text(std::to_string(value)); }
    StateKey &flag(bool value) { return text(value ? "1" : "0"); }
    StateKey &rect(const Rect &value) {
        return number(value.origin.x)
            .number(value.origin.y)
            .number(value.size.width)
            .number(value.size.height);
    }
    // Holds the place of an absent optional. No formatted number or flag is a lone "-", so unset
    // columns differ from every set count.
    StateKey &none() { return text("-"); }
    // Moves the text out, so the builder is finished after this call.
    std::string take() { return std::move(key_); }

  private:
    std::string key_;
};

std::string rectText(const Rect &rect) {
    StateKey key;
    key.rect(rect);
    return key.take();
}

// The localised title of a dock's kind, for the panel title.
std::string panelKindTitle(const DockConfig &config) {
    return StringTables::lookup(config.isActionPad() ? "Action Pad" : "Dock");
}

} // namespace

// Hooks left empty here count as absent: the code below tests a hook before calling it and falls
// back to false, null or doing nothing. dockWindowLevel is read once, when the host is built,
// while the lambdas look the platform up at each call.
DockPanelController::Host DockPanelController::defaultHost() {
    return {
        .makeWindow = systemWindows::make,
        .presentWindow = [](platform::Window &window) { window.orderFrontRegardless(); },
        .after =
            [](double delay, std::function<void()> work) {
                // Without a main loop the work is never posted, and the caller gets an empty
                // WorkItem.
                platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
                return loop ? loop->postAfter(delay, std::move(work)) : platform::WorkItem{};
            },
        .observers = [] { return std::vector<BarObserver *>{}; },
        .pointerPushes = {},
        .pointerStoppedPushing = {},
        .systemDockHomeEdge = {},
        .dockWindowLevel = systemWindows::dockLevel(),
        .settings = {},
        .runs = {},
        .didShutDown = {},
        .updatePollConditions = {},
        .firePollsOnReveal = {},
        .recordEvent = {},
        .windowTrackingAvailable = {},
        .renderContext = {},
        .keyWindow = []() -> std::shared_ptr<platform::Window> {
            platform::WindowSystem *windows = platform::Platform::current().windows.get();
            return windows ? windows->keyWindow() : nullptr;
        },
        .orderOutKeyWindow =
            [](const std::shared_ptr<platform::Window> &window) {
                if (window) {
                    window->orderOut();
                }
            },
        .applyEdit = {},
        .pointerLocation = []() -> std::optional<Point> {
            platform::Screens *screens = platform::Platform::current().screens.get();
            return screens ? std::optional<Point>(screens->pointerLocation()) : std::nullopt;
        },
        .reduceMotion = {},
        .reduceTransparency = {},
        .increaseContrast = {},
        .iconBitmap = {},
        .iconCached = {},
        .shownContent = {},
        .refusesEditing = {},
        .requireCurrent = {},
        .reportTabRejection = {},
        .showTab = {},
        .runTabCommand = {},
        .trackMenu = {},
    };
}

// Members are initialised in the order of their declaration, so host_ must be declared before
// panel_ and delayedHide_, which both read it. Without a makeWindow hook the panel has no window,
// which is why later code asks hasWindow() first. The metrics are only starting values (icon size
// 48, margin 4, one row) until a full layout pass replaces them.
DockPanelController::DockPanelController(Uuid dockID, Host host)
    : dockID_(dockID), host_(std::move(host)),
      panel_(host_.makeWindow ? host_.makeWindow(DockPanel::style(host_.dockWindowLevel))
                              : nullptr),
      barView_(std::make_shared<DockBarView>()),
      delayedHide_(DockSettings::defaultAutohideHideDelay, host_.after),
      metrics_(48, 4, 0.08, 0.3, 1, std::nullopt, false) {
    LabelWindow::Services labelServices = LabelWindow::Services::system();
    // The label's window comes from the same hook as the panel's. With the system dock at level
    // 20, the panel is created at 22 and the label starts at 23.
    labelServices.makeWindow = host_.makeWindow;
    // One level above its panel.
    labelServices.initialLevel = host_.dockWindowLevel + DockPanel::levelAboveSystemDock + 1;
    label_ = std::make_unique<LabelWindow>(std::move(labelServices));
    // The bar view exists even without a window, so a layout pass can configure it either way.
    if (panel_.hasWindow()) {
        panel_.window().setContentView(barView_);
    }
}

// Cancels the work still scheduled for this controller. The label's timer also holds just a weak
// reference, so it does nothing if it runs late.
DockPanelController::~DockPanelController() {
    labelHide_.cancel();
    pendingReveal_.cancel();
    pendingStripHide_.cancel();
    pendingConfirmEnd_.cancel();
}

// Two seconds plus 0.06 per character, kept between 4 and 15: 20 characters come to 3.2 and are
// raised to 4, 100 give 8, 300 come to 20 and are cut to 15. Graphemes are counted, so an emoji
// made of several code points counts once.
double DockPanelController::flashDuration(const std::string &text) {
    const double characters = static_cast<double>(unicode::graphemeCount(text));
    return std::max(4.0, std::min(15.0, 0.06 * characters + 2));
}

// ---- Helpers of every part ----

bool DockPanelController::runs() const { return host_.runs && host_.runs(); }

bool DockPanelController::reduceMotion() const {
    return host_.reduceMotion && host_.reduceMotion();
}

// May be null, when there is no hook or the hook has no settings, so callers must test the result.
const DockSettings *DockPanelController::currentSettings() const {
    return host_.settings ? host_.settings() : nullptr;
}

// One reason is enough. Each has its own flag, so the end of a drag, say, does not release a dock
// that a menu still holds.
bool DockPanelController::isEngaged() const {
    return pointerInside || menuOpen || dragging || isHeldByShortcut || !extraHolds.empty();
}

DockDiagnostics::State DockPanelController::visibility() const {
    return panel_.isVisible() ? DockDiagnostics::State::visible : DockDiagnostics::State::hidden;
}

// The display is looked up in the current settings, not in config_. If there are none, or they no
// longer hold this dock, the event goes out without a display.
void DockPanelController::record(DockDiagnostics::Kind kind, DockDiagnostics::State before,
                                 DockDiagnostics::State after,
                                 DockDiagnostics::Reason reason) const {
    if (!host_.recordEvent) {
        return;
    }
    std::optional<std::string> displayID;
    if (const DockSettings *settings = currentSettings()) {
        if (const auto dock = settings->dock(dockID_)) {
            displayID = dock->displayUUID;
        }
    }
    host_.recordEvent(kind, before, after, reason, dockID_.text(), displayID);
}

// ---- The layout pass ----

void DockPanelController::update(const platform::ScreenRecord &screen, const DockConfig &config,
                                 const std::vector<Tile> &tiles, const DockSettings &settings,
                                 bool parksNow) {
    // weak_from_this gives nothing useful in the constructor, where no shared_ptr owns the object
    // yet, so the link is made at each pass. It is weak because the controller already holds the
    // view strongly, and a strong link back would keep both alive.
    barView_->controller = weak_from_this();
    connectTabStrip();
    // Set at every pass, ahead of the early return below, because the state key does not carry it.
    barView_->reduceMotion = reduceMotion();
    // A pass counts as reopening, so the closed mark and its reason go even if the state key turns
    // out unchanged.
    closed_ = false;
    closeReason_.reset();
    config_ = config;
    // Asked once, so that the icon key, the state key and the card drawn later agree within one
    // pass.
    const bool increaseContrast = host_.increaseContrast && host_.increaseContrast();
    const bool reduceTransparency = host_.reduceTransparency && host_.reduceTransparency();

    // 1-2. Window view, and the tiles without any switcher tile they came with.
    const bool windowView = config.wantsWindowView() && host_.windowTrackingAvailable &&
                            host_.windowTrackingAvailable();
    // Dropping incoming switcher tiles leaves the decision to step 3 alone: the list never ends up
    // with two, and a window view ends up with none. The extra reserved place is for the tile that
    // step may insert.
    std::vector<Tile> list;
    list.reserve(tiles.size() + 1);
    for (const Tile &tile : tiles) {
        if (tile.source.kind != Tile::Source::Kind::tabSelection) {
            list.push_back(tile);
        }
    }

    // 3. The tab switcher tile.
    const std::optional<TabStripContent> switcher =
        windowView || config.tabSwitcher == TabSwitcherPlacement::off
            ? std::nullopt
            : tabContent(dockID_, settings);
    if (switcher) {
        const auto &tabs = switcher->tabs;
        const auto found = std::find_if(tabs.begin(), tabs.end(), [&](const DockTab &tab) {
            return tab.id == switcher->selectedTabID;
        });
        // A selected tab that is not among the tabs yields no switcher tile.
        if (found != tabs.end()) {
            // Zero-based here and in the icon key, one-based in the status: the second of three
            // tabs is position(2, 3) but "1/3" in the key.
            const auto index = static_cast<std::int64_t>(found - tabs.begin());
            const auto count = static_cast<std::int64_t>(tabs.size());
            Tile tile;
            tile.source = Tile::Source::tabSelection();
            tile.slot = TileSlot::icon;
            tile.title = found->name;
            tile.status = TabCopy::position(index + 1, count);
            // Colour, position and contrast are part of the key, so a change in one of them gives
            // a different key. A tab without a colour leaves its field empty, as in "||1/3|hc0".
            tile.iconKey = "tab-selection|" + found->id.text() + "|" +
                           (found->color ? std::string(rawValue(*found->color)) : std::string()) +
                           "|" + std::to_string(index) + "/" + std::to_string(count) + "|hc" +
                           (increaseContrast ? "1" : "0");
            // Placements other than end put the tile first. The index must not exceed list.size(),
            // or the iterator built from it is invalid.
            const std::size_t at =
                config.tabSwitcher == TabSwitcherPlacement::end ? switcherEndIndex(list) : 0;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(tile));
        }
    }

    // 4. The title, set only when it differs.
    std::string displayName = screen.localizedName;
    // A name saved for the display wins over the one the screen reports, unless it is empty.
    if (const auto known = settings.knownDisplays.find(config.displayUUID);
        known != settings.knownDisplays.end() && !known->second.empty()) {
        displayName = known->second;
    }
    // Done before the state key is compared, because the key does not hold the display name: a
    // rename alone would otherwise leave the old title.
    if (panel_.hasWindow()) {
        std::string title = formatText("%@ on %@", {panelKindTitle(config), displayName});
        if (panel_.window().title() != title) {
            panel_.window().setTitle(std::move(title));
        }
    }

    // 5-8. Where the dock may stand. The screens report no camera housing.
    const std::optional<DisplayCameraHousing> housing;
    const DockAlignment alignment = DockPlacement::alignment(config, settings, housing);
    const Rect barArea = DockGeometry::barArea(screen.frame, screen.visibleFrame);
    const Rect area = DockPlacement::area(
        screen.frame, screen.visibleFrame, config, settings,
        [&](const Uuid &id) { return tabStripDepth(id, settings, barArea); }, housing);

    // 9-14. Appearance, rows, slots and the template metrics.
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(dockID_);
    lastFadesWhenOverlapped_ = appearance.fadeWhenOverlapped;
    // Unset or 0 becomes 1, and 9 becomes 4. The state key records this clamped number, so raising
    // rows from 4 to 9 does not by itself cause a new layout.
    const std::int64_t rows = std::clamp<std::int64_t>(config.rows.value_or(1), 1, 4);
    const bool firstRowInside = config.edge == DockEdge::bottom || config.edge == DockEdge::right;
    std::vector<TileSlot> slots;
    std::vector<bool> pinned;
    slots.reserve(list.size());
    pinned.reserve(list.size());
    // slots and pinned must stay aligned with list index by index, since the placement's
    // keptIndices point back into list.
    for (const Tile &tile : list) {
        slots.push_back(tile.slot);
        pinned.push_back(tile.source.kind == Tile::Source::Kind::item ||
                         tile.source.kind == Tile::Source::Kind::tabSelection);
    }
    // These are the wished-for metrics. The placement returns its own, which step 26 adopts and
    // the bar is drawn with.
    DockMetrics templateMetrics(appearance.iconSize, appearance.edgeMargin, appearance.spacing,
                                appearance.roundness, rows, config.columns, firstRowInside);
    // 12. Window entries of a one-row bar along the bottom or top share the zone's length.
    if (windowView && WindowViewLayout::usesWideEntries(config.edge, rows)) {
        const Rect zoneArea = config.zone ? config.zone->frame(area) : area;
        templateMetrics.iconLengthFactor = WindowViewLayout::entryLengthFactor(
            static_cast<std::int64_t>(list.size()), templateMetrics,
            DockGeometry::availableLength(zoneArea, config.edge, 12));
    }
    // A window view is never magnified, whatever the appearance says.
    const std::optional<double> magnified = appearance.magnification && !windowView
                                                ? std::optional<double>(appearance.magnifiedSize)
                                                : std::nullopt;

    // 15. The first placement, without a strip.
    const DockPlacement first =
        DockPlacement::compute(area, config.edge, alignment, slots, pinned, templateMetrics,
                               magnified, std::nullopt, config.floating, config.zone);

    // 16. What the tab strip would show, and in how much room.
    const std::optional<RenderContext> context =
        host_.renderContext ? host_.renderContext(dockID_) : std::nullopt;
    // Without a render context, or in a window view, there is no strip, and the visibility below
    // becomes never regardless of the setting.
    const std::optional<TabStripContent> content =
        !context || windowView ? std::nullopt : tabStripContent(dockID_, settings);
    const TabStripVisibility visibilityChoice =
        content ? settings.tabStripVisibilityFor(dockID_) : TabStripVisibility::never;
    const Rect stripArea = config.zone ? config.zone->frame(area) : area;
    const bool across = config.edge == DockEdge::bottom || config.edge == DockEdge::top;
    // The strip's room depends on the bar's length, and the final placement depends on the strip's
    // metrics. The first placement breaks that circle by supplying a length computed without a
    // strip.
    const double firstLength = across ? first.barFrame.width() : first.barFrame.height();
    // Along the bottom or top the strip may be as long as the bar, but at least 360, and never
    // longer than the area: a bar of 200 offers 360, one of 900 offers 900, and an area of 300
    // limits both to 300. At the sides it gets a quarter of the width up to 132, so 400 gives 100
    // and 1440 gives 132.
    const Size available = across
                               ? Size{std::min(std::max(360.0, firstLength), stripArea.width()), 0}
                               : Size{std::min(stripArea.width() / 4, 132.0), stripArea.height()};
    const std::optional<DockGeometry::TabStripLayout> stripLayout =
        content
            ? DockTabsView::measure(content->tabs, content->selectedTabID, config.edge, available)
            : std::nullopt;

    // 17. The state key over every input, in order.
    StateKey key;
    // This is the list with the switcher tile added and before the placement drops any tile.
    for (const Tile &tile : list) {
        key.text(tile.signature());
    }
    // Tab content and arrangement enter the key through revision and generation counters. A
    // content change that raises none of them and alters no other field counts as no change.
    if (context) {
        key.text(context->content.store.documentID.text())
            .text(context->content.store.effectiveURL.absoluteString())
            .integer(context->content.arrangement.slot().value_or(-1))
            .flag(context->content.arrangement.isCurrent())
            .text(context->content.setID.text())
            .text(context->content.tabID.text())
            .text(std::to_string(context->content.contentRevision))
            .text(std::to_string(context->content.arrangementGeneration))
            .text(context->dockID.text())
            .text(std::to_string(context->selectionGeneration));
    } else {
        key.none();
    }
    if (content) {
        key.text(content->selectedTabID.text())
            .flag(content->shared)
            .flag(settings.showRunningApps);
        for (const DockTab &tab : content->tabs) {
            key.text(tab.id.text()).text(tab.name);
            if (tab.color) {
                key.text(rawValue(*tab.color));
            } else {
                key.none();
            }
            key.text(rawValue(tab.runningApps)).text(std::to_string(tab.contentRevision));
        }
    }
    if (stripLayout) {
        // Indexed by the enumerator's value, so the names must follow the order of the form
        // enumeration. A new form needs an entry here, or the read goes past the end.
        static constexpr const char *forms[] = {"row", "column", "popUp"};
        key.text(forms[static_cast<int>(stripLayout->form)])
            .integer(static_cast<std::int64_t>(stripLayout->shown.size()));
        // The count written just before marks where the shown indices stop and the widths begin.
        for (const std::int64_t shown : stripLayout->shown) {
            key.integer(shown);
        }
        for (const double width : stripLayout->widths) {
            key.number(width);
        }
        key.flag(stripLayout->overflow)
            .number(stripLayout->metrics.depth)
            .number(stripLayout->metrics.length);
    }
    key.text(rawValue(visibilityChoice)).rect(area);
    key.text(rawValue(config.edge)).text(rawValue(alignment));
    key.integer(rows);
    // The conditional serves as a statement: one arm writes the value, the other the absent mark,
    // so this position is filled either way. Two columns give "1:2;", unset columns "1:-;".
    config.columns ? key.integer(*config.columns) : key.none();
    config.captions ? key.flag(*config.captions) : key.none();
    key.flag(firstRowInside);
    config.floating ? key.text("float").number(config.floating->x()).number(config.floating->y())
                    : key.none();
    config.zone ? key.text("zone").text(rectText(config.zone->rect())) : key.none();
    key.number(appearance.iconSize)
        .flag(appearance.magnification)
        .number(appearance.magnifiedSize)
        .number(appearance.spacing)
        .number(appearance.edgeMargin)
        .text(rawValue(appearance.appearance))
        .number(appearance.backgroundOpacity)
        .text(rawValue(appearance.backgroundTint))
        .flag(appearance.fadeWhenOverlapped)
        .number(appearance.roundness)
        .flag(appearance.showIndicators)
        .flag(appearance.showLabels)
        .flag(appearance.showBadges);
    key.flag(settings.bounceOnLaunch)
        .number(settings.autohideDelay)
        .number(settings.autohideHideDelay);
    // With parksNow in the key, a change of it alone gets past the early return and reaches
    // setParks.
    key.flag(parksNow).number(screen.backingScale).flag(increaseContrast).flag(reduceTransparency);
    // The parked band's depth follows the edge guard: a change of it alone must reach the frame.
    key.number(edgeGuardDepth);
    std::string stateKey = key.take();

    // 18. Whether the panel stays beside full-screen applications.
    const unsigned behavior = hidesBar(settings.fullScreenBehaviorFor(dockID_), config.isFloating())
                                  ? platform::CollectionBehavior::docks
                                  : platform::CollectionBehavior::docksBesideFullScreen;
    // This must stay above the key comparison: the full-screen behaviour is not in the key, so a
    // change of it alone would be lost after the early return.
    if (panel_.hasWindow() && panel_.window().collectionBehavior() != behavior) {
        panel_.window().setCollectionBehavior(behavior);
    }

    // 19-20. An unchanged pass only brings back a panel that was ordered out.
    screen_ = screen;
    // An equal key leaves placement, strip and bar as they are. An input added to the pass must
    // therefore also go into the key, or be applied above this point.
    if (stateKey == lastStateKey_) {
        if (!panel_.isVisible()) {
            orderFront();
        }
        return;
    }

    // 21. The new inputs take effect.
    lastStateKey_ = std::move(stateKey);
    edge_ = config.edge;
    delayedHide_.update(settings.autohideHideDelay);
    // A reveal already pending was timed with the old delay, so it is cancelled. The
    // scheduleReveal call at the end of the pass comes after the new delay is stored.
    if (revealDelay != settings.autohideDelay) {
        revealDelay = settings.autohideDelay;
        cancelReveal();
    }

    // 22-23. The placement, with the strip's room when it takes permanent room.
    DockPlacement placed =
        stripLayout
            ? DockPlacement::compute(area, config.edge, alignment, slots, pinned, templateMetrics,
                                     magnified, stripLayout->metrics, config.floating, config.zone)
            : first;
    // An on-demand strip is first placed as if it had permanent room, to learn its frame, and then
    // lies over a placement that reserves none. The frame has to be saved before placed is
    // replaced.
    if (visibilityChoice == TabStripVisibility::onDemand && placed.tabStripFrame) {
        overlayStripFrame = placed.tabStripFrame;
        placed = placed.reservingNoTabStrip(config.edge);
    } else {
        overlayStripFrame.reset();
    }
    placement_ = placed;
    ++stripGeneration;
    // With no overlay strip there is nothing to reveal on demand, so the flag is cleared and a
    // pending hide must not run against the new layout.
    if (!overlayStripFrame) {
        isStripRevealed = false;
        pendingStripHide_.cancel();
        pendingStripHide_ = {};
    }
    stripInFrame = isStripRevealed;
    // Concealed only when an overlay strip exists and is not revealed. A strip with permanent room
    // has no overlay frame, so it is not concealed here.
    barView_->setStripConcealed(!isStripRevealed && overlayStripFrame.has_value(), false, nullptr);

    // 24. The tiles that fit, in placement order.
    std::vector<Tile> kept;
    kept.reserve(placed.keptIndices.size());
    for (const std::int64_t index : placed.keptIndices) {
        // The test for a negative index comes before the cast, which would turn -1 into a huge
        // size.
        if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
            kept.push_back(list[static_cast<std::size_t>(index)]);
        }
    }

    // 25. The switcher card, drawn for the selected tab; a changed card gets a new icon key.
    if (switcher) {
        const auto &tabs = switcher->tabs;
        const auto found = std::find_if(tabs.begin(), tabs.end(), [&](const DockTab &tab) {
            return tab.id == switcher->selectedTabID;
        });
        for (Tile &tile : kept) {
            // The skip also protects the code below, which dereferences found. The placement may
            // have dropped the switcher tile, in which case no tile matches.
            if (tile.source.kind != Tile::Source::Kind::tabSelection || found == tabs.end()) {
                continue;
            }
            const auto count = static_cast<std::int64_t>(tabs.size());
            // The card is drawn this late because its size comes from the final placement, not
            // from the icon size in the settings.
            const double cardIconSize = placed.metrics.iconSize;
            tile.icon = WidgetArtwork::tabSwitcherImage(
                found->name, found->color, found - tabs.begin(), count, cardIconSize,
                screen.backingScale, increaseContrast, StringTables::lookup("Tabs"));
            // The state key was taken before this suffix is added, so the suffix plays no part in
            // the test for an unchanged pass.
            tile.iconKey.append("|").append(
                WidgetArtwork::tabCardPlan(found->name, count, cardIconSize, screen.backingScale)
                    .description());
        }
    }

    // 26. From the placement.
    metrics_ = placed.metrics;
    barFrame = placed.barFrame;
    baseFrame = placed.windowFrame;
    tabStripFrame = placed.tabStripFrame;
    effectiveMagnifiedSize = placed.magnifiedSize;
    growth = placed.growth;
    extraDepth = placed.extraDepth;
    // Without a magnified size there is nothing to expand to.
    if (!effectiveMagnifiedSize) {
        isExpanded = false;
    }

    // 27. The tab strip view.
    if (content && context && (tabStripFrame || overlayStripFrame)) {
        // Gets the same tabs, selection, edge and room that measure received above, so the view
        // and the computed frame start from equal inputs.
        barView_->tabsView().update({
            .tabs = content->tabs,
            .selectedTabID = content->selectedTabID,
            .scopeName =
                StringTables::lookup(content->shared ? "Shared tabs – choosing one changes this "
                                                       "dock only"
                                                     : "This dock’s own tabs"),
            .runningAppsByDefault = settings.showRunningApps,
            .context = *context,
            .edge = config.edge,
            .availableSize = available,
        });
    } else {
        barView_->tabsView().clear();
    }

    // 28. The bar.
    const double barLength = across ? barFrame.width() : barFrame.height();
    // Needs the metrics, magnified size and bar frame adopted in step 26, so it has to follow that
    // step. kept is moved away here and must not be used afterwards. A strip with permanent room
    // supplies the frame if there is one, otherwise the overlay does.
    barView_->configure(std::move(kept), config.edge, metrics_, effectiveMagnifiedSize, settings,
                        barLength,
                        tabStripPlacement(tabStripFrame ? tabStripFrame : overlayStripFrame,
                                          barFrame, config.edge));

    // 29.
    setParks(parksNow);
    // The frame is applied before the panel is ordered in, so a hidden panel does not first appear
    // with its former frame. Hover is reconciled after that, against the new geometry.
    applyFrame();
    orderFront();
    reconcileHover();
    scheduleReveal();
}

void DockPanelController::orderFront() {
    if (!panel_.hasWindow()) {
        return;
    }
    // Read before presenting, since afterwards the earlier state can no longer be told.
    const bool wasVisible = panel_.isVisible();
    if (host_.presentWindow) {
        host_.presentWindow(panel_.window());
    } else {
        panel_.window().orderFrontRegardless();
    }
    // Only a panel that was and still is visible goes unrecorded. If presenting leaves a hidden
    // panel hidden, an event is still written, with hidden both before and after.
    if (wasVisible && panel_.isVisible()) {
        return;
    }
    record(DockDiagnostics::Kind::panelVisibility,
           wasVisible ? DockDiagnostics::State::visible : DockDiagnostics::State::hidden,
           visibility(), DockDiagnostics::Reason::configuration);
}

// ---- The label ----

void DockPanelController::hideLabel() { label_->orderOut(); }

// Takes the window's live level, so the label follows a panel whose level has changed. Without a
// window it gives the level the panel would have been created with.
std::int64_t DockPanelController::panelLevel() const {
    return panel_.hasWindow() ? panel_.window().level()
                              : host_.dockWindowLevel + DockPanel::levelAboveSystemDock;
}

void DockPanelController::flash(const std::string &text) {
    flashing = true;
    const std::uint64_t generation = ++flashGeneration_;
    label_->show(text, barFrame, edge_, panelLevel());
    labelHide_.cancel();
    // Without a scheduler this method sets no end to the notice, which stays until something else
    // replaces or hides the label.
    if (!host_.after) {
        return;
    }
    // The generation, not the text, tells whether this notice still owns the label: the same
    // notice flashed again must stay for its own full time.
    labelHide_ = host_.after(flashDuration(text), [weak = weak_from_this(), generation] {
        const auto self = weak.lock();
        // Flashed twice, a notice has timers of generation 1 and 2, and the first finds 2 and
        // leaves the label alone. flashing is already false if showLabel has taken the label over,
        // and hiding it then would remove a tile's label.
        if (!self || !self->flashing || self->flashGeneration_ != generation) {
            return;
        }
        self->flashing = false;
        self->hideLabel();
    });
}

void DockPanelController::showLabel(const std::string &text, Rect viewRect) {
    // Null while the bar is in no window. There is then no way to screen coordinates, and the call
    // is treated as a request to hide.
    platform::Window *window = barView_->window();
    if (!text.empty() && !suppressesLabel && window != nullptr) {
        // A null target view means window coordinates, from which the origin is taken on to the
        // screen. The size is carried over unchanged.
        const Rect inWindow = barView_->convertToView(viewRect, nullptr);
        const Rect onScreen{window->convertToScreen(inWindow.origin), inWindow.size};
        // Ends the notice's claim on the label, so its timer, when it fires, does not hide this
        // text.
        flashing = false;
        label_->show(text, onScreen, edge_, panelLevel());
        return;
    }
    // Reached for empty text, suppressed labels or a missing window. A running notice is left
    // standing, so the pointer leaving a tile does not cut it short.
    if (label_->isVisible() && !flashing) {
        label_->orderOut();
    }
}

} // namespace moorlane
