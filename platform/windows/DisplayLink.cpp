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

void DisplayLinks::tickAll(double timestamp) {
    // A tick may pause, resume or end links, its own among them: only links still there are
    // called.
    const std::vector<Link *> current = links_;
    for (Link *link : current) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
            link->fire(timestamp);
        }
    }
}

} // namespace moorlane::platform
