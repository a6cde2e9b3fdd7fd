#include "platform/sim/SimulatedMenuHost.h"

#include "platform/input/KeyCodes.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkItem.h"

#include <algorithm>
#include <utility>

namespace moorlane::platform::sim {

MenuScript &MenuScript::open(std::vector<std::string> path) {
    steps_.push_back({Step::Kind::open, std::move(path), 0});
    return *this;
}

MenuScript &MenuScript::wait(double seconds) {
    steps_.push_back({Step::Kind::wait, {}, seconds});
    return *this;
}

MenuScript &MenuScript::choose(std::vector<std::string> path) {
    steps_.push_back({Step::Kind::choose, std::move(path), 0});
    return *this;
}

MenuScript &MenuScript::close() {
    steps_.push_back({Step::Kind::close, {}, 0});
    return *this;
}

// One open menu and the script it plays. Shared with the work it posts, which
// may still be queued when popUp has returned.
struct SimulatedMenuHost::Tracking {
    // One open menu of the chain from the top menu to the innermost submenu.
    struct Level {
        std::shared_ptr<Menu> menu;
        // The item of the level above whose submenu this is.
        std::size_t parentItem = 0;
        std::optional<std::size_t> highlighted{};
    };

    MainLoop *loop = nullptr;
    std::shared_ptr<Menu> root;
    Point at{};
    std::vector<Level> chain;
    std::vector<MenuScript::Step> steps;
    std::size_t next = 0;
    std::vector<std::shared_ptr<Menu>> opened;
    std::shared_ptr<MenuItem> chosen;
    std::optional<std::vector<std::string>> chosenPath;
    bool closed = false;
    WorkItem waiting;
    // Where the person's pointer was last, and the turn that gives the rows under it the
    // highlight once it rests on the way to a submenu.
    std::optional<Point> pointer;
    WorkItem aimRest;

    void open(const std::shared_ptr<Menu> &menu) {
        if (std::find(opened.begin(), opened.end(), menu) != opened.end()) {
            return;
        }
        opened.push_back(menu);
        // The delegate may fill the menu in or close it (cancelTracking).
        if (auto delegate = menu->delegate) {
            delegate->menuNeedsUpdate(*menu);
            delegate->menuWillOpen(*menu);
        }
    }

    // Opens the submenu of the item of the level, closing what was open below it.
    void openBelow(std::size_t level, std::size_t item) {
        chain.resize(level + 1);
        chain[level].highlighted = item;
        const auto submenu = chain[level].menu->items[item]->submenu;
        open(submenu);
        chain.push_back({submenu, item, std::nullopt});
    }

    // The menu at the end of `titles`, each one opened; null when a title is
    // missing or names no submenu.
    std::shared_ptr<Menu> walk(const std::vector<std::string> &titles, std::size_t count) {
        chain.resize(1);
        for (std::size_t i = 0; i < count; ++i) {
            const auto &items = chain.back().menu->items;
            const auto found = std::find_if(items.begin(), items.end(), [&](const auto &item) {
                return item && item->title == titles[i];
            });
            if (found == items.end() || !(*found)->submenu) {
                return nullptr;
            }
            openBelow(chain.size() - 1, static_cast<std::size_t>(found - items.begin()));
        }
        return chain.back().menu;
    }

    void choose(const std::vector<std::string> &path) {
        if (path.empty()) {
            return;
        }
        const auto menu = walk(path, path.size() - 1);
        const auto item = menu ? menu->item(path.back()) : nullptr;
        if (item && item->enabled && !item->separator && !item->submenu) {
            chosen = item;
            chosenPath = path;
        }
    }

    // The item of the level chosen: the titles from the top menu down, and the close.
    void chooseAt(std::size_t level, std::size_t item) {
        std::vector<std::string> path;
        for (std::size_t j = 1; j <= level; ++j) {
            path.push_back(chain[j - 1].menu->items[chain[j].parentItem]->title);
        }
        chosen = chain[level].menu->items[item];
        path.push_back(chosen->title);
        chosenPath = std::move(path);
        closed = true;
    }

    // What a click on the item does: its submenu opens, an enabled item is chosen.
    void activate(std::size_t level, std::size_t item) {
        const auto &entry = chain[level].menu->items[item];
        if (!entry || !entry->enabled || entry->separator) {
            return;
        }
        if (entry->submenu) {
            openBelow(level, item);
        } else {
            chooseAt(level, item);
        }
    }

    std::vector<MenuLayout> layouts(const Fonts &fonts, const std::vector<Rect> &displays) const {
        Rect display;
        for (const Rect &frame : displays) {
            if (frame.contains(at) || (display.isEmpty() && frame.standardized().maxY() == at.y)) {
                display = frame;
            }
        }
        if (display.isEmpty() && !displays.empty()) {
            display = displays.front();
        }
        std::vector<MenuLayout> out;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            out.push_back(i == 0 ? MenuLayout::place(chain[i].menu, at, fonts, display)
                                 : MenuLayout::beside(chain[i].menu, out.back(),
                                                      chain[i].parentItem, fonts, display));
            out.back().highlighted = chain[i].highlighted;
        }
        return out;
    }

    // The innermost level whose menu holds the point, and the item under it.
    std::optional<std::pair<std::size_t, std::optional<std::size_t>>>
    hit(Point screen, const Fonts &fonts, const std::vector<Rect> &displays) const {
        const std::vector<MenuLayout> laid = layouts(fonts, displays);
        for (std::size_t level = laid.size(); level-- > 0;) {
            if (laid[level].frame.contains(screen)) {
                return std::pair{level, laid[level].itemAt(screen)};
            }
        }
        return std::nullopt;
    }

    // The pointer on its way from `from` to the open submenu beside the menu it is in: within the
    // triangle from `from` to the submenu's near edge. Crossing the rows between, it leaves the
    // submenu open, as a person heading for it crosses them along the diagonal.
    bool headsForSubmenu(Point from, Point to, const Fonts &fonts,
                         const std::vector<Rect> &displays) const {
        if (chain.size() < 2 || from == to) {
            return false;
        }
        const std::vector<MenuLayout> laid = layouts(fonts, displays);
        std::size_t submenu = laid.size() - 1;
        for (std::size_t level = laid.size(); level-- > 0;) {
            if (laid[level].frame.contains(to)) {
                if (level + 1 >= laid.size()) {
                    return false;
                }
                submenu = level + 1;
                break;
            }
        }
        const Rect target = laid[submenu].frame.standardized();
        double nearX;
        if (from.x <= target.minX()) {
            nearX = target.minX();
        } else if (from.x >= target.maxX()) {
            nearX = target.maxX();
        } else {
            return false;
        }
        const Point top{nearX, target.maxY()};
        const Point bottom{nearX, target.minY()};
        // The sides of the triangle: `to` lies on the same side of each as the third corner.
        const auto side = [](Point a, Point b, Point p) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        const double d1 = side(from, top, to);
        const double d2 = side(top, bottom, to);
        const double d3 = side(bottom, from, to);
        const bool anyBelow = d1 < 0 || d2 < 0 || d3 < 0;
        const bool anyAbove = d1 > 0 || d2 > 0 || d3 > 0;
        return !(anyBelow && anyAbove);
    }

    // What the pointer at that point does to the open menus.
    void pointAt(Point screen, const Fonts &fonts, const std::vector<Rect> &displays) {
        const auto found = hit(screen, fonts, displays);
        if (!found) {
            // Off every menu: the innermost one loses its highlight, unless it leads to a submenu.
            chain.back().highlighted.reset();
            return;
        }
        const auto [level, item] = *found;
        Level &at = chain[level];
        const auto &entry = item ? at.menu->items[*item] : nullptr;
        if (!entry || !entry->enabled || entry->separator) {
            chain.resize(level + 1);
            chain[level].highlighted.reset();
            return;
        }
        if (entry->submenu) {
            if (chain.size() <= level + 1 || chain[level + 1].parentItem != *item) {
                openBelow(level, *item);
            }
            return;
        }
        chain.resize(level + 1);
        chain[level].highlighted = *item;
    }

    // The next enabled, shown item of the innermost menu after (or before) the highlighted one.
    void step(bool down) {
        Level &level = chain.back();
        const auto &items = level.menu->items;
        const auto usable = [&](std::size_t i) {
            return items[i] && items[i]->enabled && !items[i]->separator &&
                   MenuLayout::isShown(*items[i]);
        };
        const std::size_t count = items.size();
        std::optional<std::size_t> at = level.highlighted;
        for (std::size_t tried = 0; tried < count; ++tried) {
            std::size_t candidate;
            if (!at) {
                candidate = down ? 0 : count - 1;
            } else if (down) {
                if (*at + 1 >= count) {
                    return;
                }
                candidate = *at + 1;
            } else {
                if (*at == 0) {
                    return;
                }
                candidate = *at - 1;
            }
            at = candidate;
            if (usable(candidate)) {
                level.highlighted = candidate;
                return;
            }
        }
    }

    static void play(const std::shared_ptr<Tracking> &self) {
        while (!self->closed && self->next < self->steps.size()) {
            const MenuScript::Step step = self->steps[self->next++];
            switch (step.kind) {
            case MenuScript::Step::Kind::open:
                self->walk(step.path, step.path.size());
                break;
            case MenuScript::Step::Kind::wait: {
                std::weak_ptr<Tracking> weak = self;
                self->waiting = self->loop->postAfter(
                    step.seconds,
                    [weak] {
                        if (auto again = weak.lock()) {
                            play(again);
                        }
                    },
                    RunLoopModes::eventTracking);
                return;
            }
            case MenuScript::Step::Kind::choose:
                self->choose(step.path);
                self->closed = true;
                return;
            case MenuScript::Step::Kind::close:
                self->closed = true;
                return;
            }
        }
        self->closed = true;
    }
};

SimulatedMenuHost::SimulatedMenuHost(MainLoop &loop, std::function<Rect()> menuBarScreen)
    : loop_(loop), menuBarScreen_(std::move(menuBarScreen)) {}

SimulatedMenuHost::~SimulatedMenuHost() = default;

void SimulatedMenuHost::play(MenuScript script) { scripts_.push_back(std::move(script)); }

void SimulatedMenuHost::popUp(std::shared_ptr<Menu> menu, Point screen) {
    if (!menu) {
        return;
    }
    auto tracking = std::make_shared<Tracking>();
    tracking->loop = &loop_;
    tracking->root = menu;
    tracking->at = screen;
    std::optional<std::size_t> first = menu->highlightedOnOpen;
    if (first && (*first >= menu->items.size() || !menu->items[*first] ||
                  menu->items[*first]->separator || !MenuLayout::isShown(*menu->items[*first]))) {
        first.reset();
    }
    tracking->chain.push_back({menu, 0, first});
    const bool held = scripts_.empty() && holdOpen_;
    if (!scripts_.empty()) {
        tracking->steps = scripts_.front().steps();
        scripts_.pop_front();
    }
    const auto outer = std::exchange(tracking_, tracking);
    tracking->open(menu);
    std::weak_ptr<Tracking> weak = tracking;
    if (held) {
        // The person closes it; whoever drives the person goes on from inside the menu.
        if (whenHeldOpen_) {
            loop_.post(
                [weak, hook = whenHeldOpen_] {
                    if (const auto self = weak.lock(); self && !self->closed) {
                        hook();
                    }
                },
                RunLoopModes::eventTracking);
        }
    } else {
        loop_.post(
            [weak] {
                if (auto self = weak.lock()) {
                    Tracking::play(self);
                }
            },
            RunLoopModes::eventTracking);
    }
    loop_.runNested(RunLoopModes::eventTracking, [tracking] { return tracking->closed; });
    tracking->waiting.cancel();
    tracking->aimRest.cancel();
    tracking_ = outer;
    for (auto it = tracking->opened.rbegin(); it != tracking->opened.rend(); ++it) {
        if (auto delegate = (*it)->delegate) {
            delegate->menuDidClose(**it);
        }
    }
    shown_.push_back({menu->title, screen, tracking->chosenPath, menu});
    if (tracking->chosen && tracking->chosen->handler) {
        // A copy: the handler may remove its own item.
        const auto handler = tracking->chosen->handler;
        handler();
    } else if (tracking->chosen && !tracking->chosen->action.empty()) {
        performedActions_.push_back(tracking->chosen->action);
    }
}

class SimulatedMenuHost::Item final : public StatusItem {
  public:
    Item(SimulatedMenuHost &host, std::string name, Rect frame)
        : host_(host), name_(std::move(name)), frame_(frame) {}

    const std::string &autosaveName() const override { return name_; }
    Rect buttonFrame() const override { return frame_; }
    bool isRemoved() const override { return removed_; }
    void performClick() override {
        if (removed_) {
            return;
        }
        if (menu) {
            // A copy: the menu may be detached while it tracks.
            const auto shown = menu;
            // Below the button: its lower left corner, y up.
            host_.popUp(shown, frame_.origin);
        } else if (action) {
            const auto run = action;
            run();
        }
    }
    void markRemoved() { removed_ = true; }

  private:
    SimulatedMenuHost &host_;
    std::string name_;
    Rect frame_;
    bool removed_ = false;
};

std::shared_ptr<StatusItem> SimulatedMenuHost::addStatusItem(std::string autosaveName) {
    ++statusItemsAdded_;
    const Rect screen = menuBarScreen_ ? menuBarScreen_().standardized() : Rect{{0, 0}, {0, 24}};
    const double right = menuBarScreen_ ? screen.maxX() - 240 : 1200;
    auto item = std::make_shared<Item>(
        *this, std::move(autosaveName),
        Rect{{right - 24.0 * statusItemsAdded_, screen.maxY() - 24}, {24, 24}});
    statusItems_.push_back(item);
    return item;
}

void SimulatedMenuHost::removeStatusItem(const std::shared_ptr<StatusItem> &item) {
    const auto found = std::find(statusItems_.begin(), statusItems_.end(), item);
    if (found == statusItems_.end()) {
        return;
    }
    static_cast<Item &>(**found).markRemoved();
    statusItems_.erase(found);
}

std::vector<MenuLayout> SimulatedMenuHost::openMenus(const Fonts &fonts,
                                                     const std::vector<Rect> &displays) const {
    if (!tracking_ || tracking_->closed) {
        return {};
    }
    return tracking_->layouts(fonts, displays);
}

void SimulatedMenuHost::pointerMoved(Point screen, const Fonts &fonts,
                                     const std::vector<Rect> &displays) {
    if (!tracking_ || tracking_->closed) {
        return;
    }
    Tracking &tracking = *tracking_;
    const std::optional<Point> from = std::exchange(tracking.pointer, screen);
    tracking.aimRest.cancel();
    if (from && tracking.headsForSubmenu(*from, screen, fonts, displays)) {
        // Held while the hand keeps moving towards the submenu; once it rests, the row under it
        // takes over.
        tracking.aimRest = loop_.postAfter(
            aimRests,
            [weak = std::weak_ptr<Tracking>(tracking_), screen, &fonts, displays] {
                if (const auto self = weak.lock(); self && !self->closed) {
                    self->pointAt(screen, fonts, displays);
                }
            },
            RunLoopModes::eventTracking);
        return;
    }
    tracking.pointAt(screen, fonts, displays);
}

void SimulatedMenuHost::pointerPressed(Point screen, const Fonts &fonts,
                                       const std::vector<Rect> &displays) {
    if (tracking_ && !tracking_->closed && !tracking_->hit(screen, fonts, displays)) {
        tracking_->closed = true;
    }
}

void SimulatedMenuHost::pointerReleased(Point screen, const Fonts &fonts,
                                        const std::vector<Rect> &displays) {
    if (!tracking_ || tracking_->closed) {
        return;
    }
    const auto hit = tracking_->hit(screen, fonts, displays);
    if (hit && hit->second) {
        tracking_->activate(hit->first, *hit->second);
    }
}

void SimulatedMenuHost::key(std::uint16_t keyCode) {
    if (!tracking_ || tracking_->closed) {
        return;
    }
    Tracking &tracking = *tracking_;
    // The keys move the highlight now: a pointer resting on its way to a submenu takes it no more.
    tracking.aimRest.cancel();
    switch (keyCode) {
    case KeyCode::escape:
        tracking.closed = true;
        break;
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
    case KeyCode::space:
        if (const auto item = tracking.chain.back().highlighted) {
            tracking.activate(tracking.chain.size() - 1, *item);
        }
        break;
    case KeyCode::downArrow:
    case KeyCode::upArrow:
        tracking.step(keyCode == KeyCode::downArrow);
        break;
    case KeyCode::rightArrow:
        if (const auto item = tracking.chain.back().highlighted;
            item && tracking.chain.back().menu->items[*item]->submenu) {
            tracking.openBelow(tracking.chain.size() - 1, *item);
            tracking.step(true);
        }
        break;
    case KeyCode::leftArrow:
        if (tracking.chain.size() > 1) {
            tracking.chain.pop_back();
        }
        break;
    default:
        break;
    }
}

bool SimulatedMenuHost::choose(std::string_view title) {
    if (!tracking_ || tracking_->closed) {
        return false;
    }
    for (std::size_t level = tracking_->chain.size(); level-- > 0;) {
        const auto &items = tracking_->chain[level].menu->items;
        for (std::size_t index = 0; index < items.size(); ++index) {
            const auto &item = items[index];
            if (item && item->title == title && item->enabled && !item->separator &&
                MenuLayout::isShown(*item)) {
                tracking_->activate(level, index);
                return true;
            }
        }
    }
    return false;
}

void SimulatedMenuHost::cancelTracking() {
    if (tracking_) {
        tracking_->closed = true;
    }
}

} // namespace moorlane::platform::sim
