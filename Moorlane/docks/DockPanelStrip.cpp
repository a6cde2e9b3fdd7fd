// The tab strip's share of the panel: what a dock's strip and switcher show, the room a strip
// takes, where it lies beside the bar, when a strip shown on demand is revealed and concealed,
// the short reveal that confirms a tab change, and what becomes of the strip's commands.
#include "Moorlane/docks/DockPanelController.h"

#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

namespace {

// How long a revealed on-demand strip stays after nothing wants it any more.
constexpr double stripConcealGrace = 0.5;
// How long a tab change keeps an on-demand strip revealed.
constexpr double tabChangeConfirmation = 1.5;

} // namespace

// Finds the set that holds the shown tab by its ID, among the shared tabs first and then the
// dock's own. A dock that is missing, mirrors the system Dock or shows no tab has no content, nor
// has one whose shown set is neither of these.
std::optional<DockPanelController::TabStripContent>
DockPanelController::tabContent(const Uuid &dockID, const DockSettings &settings) {
    const std::optional<DockConfig> dock = settings.dock(dockID);
    if (!dock || dock->mirrorsSystemDock == true) {
        return std::nullopt;
    }
    const auto shown = settings.shownTab(dockID);
    if (!shown) {
        return std::nullopt;
    }
    // May point into the local dock above, so it must not outlive this function.
    const DockTabSet *set = nullptr;
    if (settings.sharedTabs.id == shown->setID) {
        set = &settings.sharedTabs;
    } else if (const DockTabSet *own = dock->ownTabs.set(); own && own->id == shown->setID) {
        set = own;
    }
    // With fewer than two tabs there is nothing to switch between.
    if (set == nullptr || set->tabs.size() < 2) {
        return std::nullopt;
    }
    return TabStripContent{
        .tabs = set->tabs, .selectedTabID = shown->tabID, .shared = !dock->usesOwnItems};
}

// Adds the visibility setting to tabContent, which ignores it: a dock whose strip is never shown
// still has tab content there, but none here.
std::optional<DockPanelController::TabStripContent>
DockPanelController::tabStripContent(const Uuid &dockID, const DockSettings &settings) {
    if (!settings.dock(dockID) ||
        settings.tabStripVisibilityFor(dockID) == TabStripVisibility::never) {
        return std::nullopt;
    }
    return tabContent(dockID, settings);
}

// Only a strip that is always visible, on a dock at neither the top nor the bottom edge, has a
// depth here. A strip shown on demand gives 0.
double DockPanelController::tabStripDepth(const Uuid &dockID, const DockSettings &settings,
                                          Rect area) {
    const std::optional<DockConfig> dock = settings.dock(dockID);
    if (!dock || dock->edge == DockEdge::top || dock->edge == DockEdge::bottom) {
        return 0;
    }
    if (settings.tabStripVisibilityFor(dockID) != TabStripVisibility::always) {
        return 0;
    }
    const std::optional<TabStripContent> content = tabStripContent(dockID, settings);
    if (!content) {
        return 0;
    }
    // The strip may use a quarter of the area's width, at most 132, and its full height: a width
    // of 400 allows 100, a width of 1000 allows 132.
    const auto layout = DockTabsView::measure(content->tabs, content->selectedTabID, dock->edge,
                                              {std::min(area.width() / 4, 132.0), area.height()});
    return layout ? layout->metrics.depth : 0;
}

// The offset runs along the bar, from minX for a top or bottom dock and from maxY for the others.
// With a side bar's maxY at 500 and a strip 30 wide and 200 high whose maxY is 470, the offset is
// 30, the length 200 and the depth 30.
std::optional<DockBarView::TabStripPlacement>
DockPanelController::tabStripPlacement(const std::optional<Rect> &strip, Rect bar, DockEdge edge) {
    if (!strip) {
        return std::nullopt;
    }
    if (edge == DockEdge::top || edge == DockEdge::bottom) {
        return DockBarView::TabStripPlacement{.axisOffset = strip->minX() - bar.minX(),
                                              .length = strip->width(),
                                              .depth = strip->height()};
    }
    return DockBarView::TabStripPlacement{.axisOffset = bar.maxY() - strip->maxY(),
                                          .length = strip->height(),
                                          .depth = strip->width()};
}

// The index comes before a trash item in last place, so the trash stays at the end: five tiles
// give 4 with a trailing trash and 5 without. Trash anywhere else makes no difference.
std::size_t DockPanelController::switcherEndIndex(const std::vector<Tile> &tiles) {
    if (tiles.empty()) {
        return 0;
    }
    const Tile &last = tiles.back();
    if (last.source.kind == Tile::Source::Kind::item && last.source.item &&
        last.source.item->kind == DockItemKind::trash) {
        return tiles.size() - 1;
    }
    return tiles.size();
}

bool DockPanelController::wantsStrip() const {
    if (!overlayStripFrame || isParked || barView_->slideProgress < 1) {
        return false;
    }
    // The reason is compared as text, so hold() must be given exactly this word for the strip to
    // appear.
    const bool keyboard = std::any_of(extraHolds.begin(), extraHolds.end(),
                                      [](const auto &hold) { return hold.second == "keyboard"; });
    return pointerInside || menuOpen || dragging || confirmsTabChange || keyboard;
}

// Reveals at once but conceals only after the grace. Further calls during the grace do not extend
// it, and without a timer from the host a revealed strip stays.
void DockPanelController::refreshStripReveal() {
    if (!overlayStripFrame) {
        return;
    }
    if (wantsStrip()) {
        // Done even when the strip is already out, so a pointer that returns within the grace
        // keeps it there without a fade.
        pendingStripHide_.cancel();
        pendingStripHide_ = {};
        if (isStripRevealed) {
            return;
        }
        isStripRevealed = true;
        stripInFrame = true;
        // Makes the completion of an earlier fade out of date; it would otherwise take the strip
        // out of the frame.
        ++stripGeneration;
        applyFrame();
        barView_->setStripConcealed(false, true, nullptr);
        return;
    }
    if (!isStripRevealed || pendingStripHide_.pending() || !host_.after) {
        return;
    }
    pendingStripHide_ = host_.after(stripConcealGrace, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->pendingStripHide_ = {};
        if (self->isStripRevealed && !self->wantsStrip()) {
            self->concealStrip();
        }
    });
}

// Concealing has two stages: the strip stops being revealed now, and leaves the frame when its
// fade has ended.
void DockPanelController::concealStrip() {
    isStripRevealed = false;
    const std::uint64_t generation = ++stripGeneration;
    // Still in the frame while it fades, but no longer pointer area.
    applyFrame();
    barView_->setStripConcealed(true, true, [weak = weak_from_this(), generation] {
        const auto self = weak.lock();
        // The flag alone is not enough. If generation 5 is fading, a reveal makes it 6 and a
        // second conceal 7; the strip is then unrevealed again, but the completion of 5 must not
        // cut the fade of 7 short.
        if (self && self->stripGeneration == generation && !self->isStripRevealed) {
            self->stripInFrame = false;
            self->applyFrame();
        }
    });
}

// Conceals without a fade and leaves applyFrame to the caller. Testing stripInFrame too catches a
// strip that is still fading out.
void DockPanelController::dropStripReveal() {
    pendingStripHide_.cancel();
    pendingStripHide_ = {};
    if (isStripRevealed || stripInFrame) {
        isStripRevealed = false;
        stripInFrame = false;
        ++stripGeneration;
        barView_->setStripConcealed(true, false, nullptr);
    }
}

// When nothing else wants the strip, it begins to fade about 2 s after the last change: 1.5 s of
// confirmation, then the grace of 0.5 s.
void DockPanelController::confirmTabChange() {
    if (!overlayStripFrame || isParked) {
        return;
    }
    // A second change restarts the time.
    pendingConfirmEnd_.cancel();
    pendingConfirmEnd_ = {};
    confirmsTabChange = true;
    refreshStripReveal();
    if (!host_.after) {
        return;
    }
    pendingConfirmEnd_ = host_.after(tabChangeConfirmation, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->pendingConfirmEnd_ = {};
        self->confirmsTabChange = false;
        // Concealed after the grace unless something else wants the strip.
        self->refreshStripReveal();
    });
}

void DockPanelController::performTabCommand(const TabCommand &command,
                                            const RenderContext &context) {
    // Selecting a tab skips the editing and staleness checks that the other commands must pass.
    if (command.kind == TabCommand::Kind::select) {
        if (host_.showTab) {
            host_.showTab(command.tabID, dockID_, context);
        }
        return;
    }
    if (host_.refusesEditing && host_.refusesEditing(dockID_)) {
        return;
    }
    std::exception_ptr refusal;
    // A context of another dock is refused without asking the host. The refusal is carried as an
    // exception pointer and never thrown here; null means the command may run.
    if (context.dockID != dockID_) {
        refusal = std::make_exception_ptr(TabError::of(TabError::Kind::staleContent));
    } else if (host_.requireCurrent) {
        refusal = host_.requireCurrent(context);
    }
    if (refusal) {
        if (host_.reportTabRejection) {
            host_.reportTabRejection(refusal, dockID_);
        }
        return;
    }
    if (host_.runTabCommand) {
        host_.runTabCommand(command, context);
    }
}

// Connects once, taking a set onCommand as the sign that it is done. The handlers hold the
// controller weakly, because the strip is reached through the bar view that the controller itself
// holds.
void DockPanelController::connectTabStrip() {
    DockTabsView &strip = barView_->tabsView();
    if (strip.onCommand) {
        return;
    }
    const std::weak_ptr<DockPanelController> weak = weak_from_this();
    strip.onCommand = [weak](const TabCommand &command, const RenderContext &context) {
        if (const auto self = weak.lock()) {
            self->performTabCommand(command, context);
        }
    };
    strip.onMenuTracking = [weak](bool tracking) {
        if (const auto self = weak.lock()) {
            self->setMenuOpen(tracking);
        }
    };
    // The menu must open in either case, so without a tracker, or with the controller gone, it is
    // shown directly.
    strip.menuTracker = [weak](const std::function<void()> &show) {
        const auto self = weak.lock();
        if (self && self->host_.trackMenu) {
            self->host_.trackMenu(self->panel(), show);
        } else {
            show();
        }
    };
    // The strip's context click and its menu key open the bar's menu for the whole bar.
    strip.onShowMenu = [weak](const platform::Event *event) {
        const auto self = weak.lock();
        if (!self || !self->barView_) {
            return;
        }
        // The menu is placed at the middle of the bar: bounds of 600 by 60 from the origin give
        // (300, 30).
        const Rect bounds = self->barView_->bounds();
        self->barView_->showMenu(Point{bounds.midX(), bounds.midY()}, event, /*forBar=*/true,
                                 /*selectingTab=*/false);
    };
    strip.focusContent = [weak] {
        const auto self = weak.lock();
        if (self && self->panel_.hasWindow()) {
            self->panel_.window().makeFirstResponder(self->barView_.get());
        }
    };
}

} // namespace moorlane
