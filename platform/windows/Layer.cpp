#include "platform/windows/Layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane::platform {

namespace {

double eased(Timing timing, double t) {
    switch (timing) {
    case Timing::linear:
        break;
    case Timing::easeIn:
        return t * t;
    case Timing::easeOut:
        return t * (2 - t);
    case Timing::easeInEaseOut:
        return t * t * (3 - 2 * t);
    }
    return t;
}

} // namespace

std::optional<double> LayerAnimation::valueAt(double time) const {
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(time) || time < beginTime) {
        return std::nullopt;
    }
    std::vector<double> points = values;
    if (kind == Kind::fadeTransition) {
        points = {0, 1};
    }
    if (points.empty()) {
        return std::nullopt;
    }
    const double elapsed = (time - beginTime) / duration;
    const double repeats = std::isnan(repeatCount) || repeatCount <= 0 ? 1 : repeatCount;
    if (elapsed >= repeats) {
        return std::nullopt;
    }
    const double phase = elapsed - std::floor(elapsed);
    if (points.size() == 1) {
        return points.front();
    }
    std::vector<double> times = keyTimes;
    if (kind != Kind::keyframe || times.size() != points.size()) {
        times.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            times.push_back(static_cast<double>(i) / static_cast<double>(points.size() - 1));
        }
    }
    if (phase <= times.front()) {
        return points.front();
    }
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (phase <= times[i]) {
            const double span = times[i] - times[i - 1];
            double share = span > 0 ? (phase - times[i - 1]) / span : 1;
            share = eased(i - 1 < timing.size() ? timing[i - 1] : Timing::linear, share);
            return points[i - 1] + (points[i] - points[i - 1]) * share;
        }
    }
    return points.back();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    if (!layer || layer.get() == this) {
        return;
    }
    const auto keep = layer;
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.push_back(std::move(layer));
}

void Layer::removeFromSuperlayer() {
    if (superlayer_ == nullptr) {
        return;
    }
    Layer *from = std::exchange(superlayer_, nullptr);
    std::erase_if(from->sublayers_,
                  [this](const std::shared_ptr<Layer> &layer) { return layer.get() == this; });
}

std::vector<Layer *> Layer::drawingOrder() const {
    std::vector<Layer *> order;
    for (const auto &layer : sublayers_) {
        order.push_back(layer.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer *a, const Layer *b) { return a->zPosition < b->zPosition; });
    return order;
}

void Layer::addAnimation(std::string key, LayerAnimation animation) {
    animations_[std::move(key)] = std::move(animation);
}

void Layer::removeAnimation(const std::string &key) { animations_.erase(key); }

const LayerAnimation *Layer::animation(const std::string &key) const {
    const auto found = animations_.find(key);
    return found == animations_.end() ? nullptr : &found->second;
}

Rect Layer::frame() const {
    const Rect own = bounds.standardized();
    return {{position.x - own.width() / 2, position.y - own.height() / 2}, own.size};
}

} // namespace moorlane::platform
