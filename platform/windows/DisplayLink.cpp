#include "platform/windows/DisplayLink.h"

#include <algorithm>

namespace moorlane::platform {

class DisplayLinks::Link final : public DisplayLink {
  public:
    Link(DisplayLinks &owner, std::function<void(double)> tick)
        : owner_(owner), tick_(std::move(tick)) {
        owner_.links_.push_back(this);
    }
    ~Link() override {
        std::erase(owner_.links_, this);
        owner_.changed();
    }
    void resume() override {
        paused_ = false;
        owner_.changed();
    }
    void pause() override {
        paused_ = true;
        owner_.changed();
    }
    bool paused() const override { return paused_; }

    void fire(double timestamp) {
        if (!paused_ && tick_) {
            tick_(timestamp);
        }
    }

  private:
    DisplayLinks &owner_;
    std::function<void(double)> tick_;
    bool paused_ = true;
};

DisplayLinks::~DisplayLinks() = default;

std::unique_ptr<DisplayLink> DisplayLinks::make(View &, std::function<void(double)> tick) {
    return std::make_unique<Link>(*this, std::move(tick));
}

void DisplayLinks::changed() {
    const bool wanted =
        std::any_of(links_.begin(), links_.end(), [](const Link *link) { return !link->paused(); });
    if (wanted && !ticking_) {
        ticking_ = true;
        startTicking();
    } else if (!wanted && ticking_) {
        ticking_ = false;
        stopTicking();
    }
}

Subscription DisplayLinks::watchTicks(std::function<void()> afterTick) {
    const std::uint64_t id = ++watchersMade_;
    watchers_.emplace_back(id, std::move(afterTick));
    return Subscription([this, id] {
        std::erase_if(watchers_, [id](const auto &watcher) { return watcher.first == id; });
    });
}

void DisplayLinks::tickAll(double timestamp) {
    // A tick may pause, resume or end links, its own among them: only links still there are
    // called.
    const std::vector<Link *> current = links_;
    for (Link *link : current) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
            link->fire(timestamp);
        }
    }
    // As with the links: a watcher may end watches, and only those still there are called.
    const auto watchers = watchers_;
    for (const auto &[id, afterTick] : watchers) {
        if (std::any_of(watchers_.begin(), watchers_.end(),
                        [id = id](const auto &watcher) { return watcher.first == id; })) {
            afterTick();
        }
    }
}

} // namespace moorlane::platform
