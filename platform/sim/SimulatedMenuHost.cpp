#include "platform/sim/SimulatedMenuHost.h"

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
    MainLoop *loop = nullptr;
    std::shared_ptr<Menu> root;
    std::vector<MenuScript::Step> steps;
    std::size_t next = 0;
    std::vector<std::shared_ptr<Menu>> opened;
    std::shared_ptr<MenuItem> chosen;
    std::optional<std::vector<std::string>> chosenPath;
    bool closed = false;
    WorkItem waiting;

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

    // The menu at the end of `titles`, each one opened; null when a title is
    // missing or names no submenu.
    std::shared_ptr<Menu> walk(const std::vector<std::string> &titles, std::size_t count) {
        std::shared_ptr<Menu> menu = root;
        for (std::size_t i = 0; i < count && menu; ++i) {
            const auto item = menu->item(titles[i]);
            menu = item ? item->submenu : nullptr;
            if (menu) {
                open(menu);
            }
        }
        return menu;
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

SimulatedMenuHost::SimulatedMenuHost(MainLoop &loop) : loop_(loop) {}

SimulatedMenuHost::~SimulatedMenuHost() = default;

void SimulatedMenuHost::play(MenuScript script) { scripts_.push_back(std::move(script)); }

void SimulatedMenuHost::popUp(std::shared_ptr<Menu> menu, Point screen) {
    if (!menu) {
        return;
    }
    auto tracking = std::make_shared<Tracking>();
    tracking->loop = &loop_;
    tracking->root = menu;
    if (!scripts_.empty()) {
        tracking->steps = scripts_.front().steps();
        scripts_.pop_front();
    }
    const auto outer = std::exchange(tracking_, tracking);
    tracking->open(menu);
    std::weak_ptr<Tracking> weak = tracking;
    loop_.post(
        [weak] {
            if (auto self = weak.lock()) {
                Tracking::play(self);
            }
        },
        RunLoopModes::eventTracking);
    loop_.runNested(RunLoopModes::eventTracking, [tracking] { return tracking->closed; });
    tracking->waiting.cancel();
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
            host_.popUp(shown, {frame_.origin.x, frame_.origin.y + frame_.size.height});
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
    nextStatusItemX_ -= 24;
    auto item = std::make_shared<Item>(*this, std::move(autosaveName),
                                       Rect{{nextStatusItemX_, 0}, {24, 24}});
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

void SimulatedMenuHost::cancelTracking() {
    if (tracking_) {
        tracking_->closed = true;
    }
}

} // namespace moorlane::platform::sim
