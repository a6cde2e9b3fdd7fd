#include "platform/drawing/FrameDamage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace moorlane::platform {

bool DrawnNode::sameAs(const DrawnNode &other, std::size_t index, std::size_t otherIndex) const {
    return !volatileDrawing && !other.volatileDrawing && end - index == other.end - otherIndex &&
           state == other.state && calls == other.calls;
}

namespace {

// The whole pixels a box touches, within the frame; nothing when it lies outside.
std::optional<Rect> pixelsOf(Rect box, Size size) {
    if (!std::isfinite(box.minX()) || !std::isfinite(box.minY()) || !std::isfinite(box.maxX()) ||
        !std::isfinite(box.maxY())) {
        return Rect{{0, 0}, size};
    }
    // A pixel of slack each way for antialiased edges.
    const double left = std::max(0.0, std::floor(box.minX()) - 1);
    const double top = std::max(0.0, std::floor(box.minY()) - 1);
    const double right = std::min(size.width, std::ceil(box.maxX()) + 1);
    const double bottom = std::min(size.height, std::ceil(box.maxY()) + 1);
    if (!(right > left) || !(bottom > top)) {
        return std::nullopt;
    }
    return Rect{{left, top}, {right - left, bottom - top}};
}

void addChanged(const FrameNodes &frame, std::size_t index, Size size, FrameDamage &damage) {
    const DrawnNode &node = frame.nodes[index];
    if (node.unbounded) {
        damage.whole = true;
        return;
    }
    if (const auto box = pixelsOf(node.reach, size)) {
        damage.boxes.push_back(*box);
    }
    for (std::ptrdiff_t owner = node.shadowOwner; owner >= 0;) {
        const DrawnNode &caster = frame.nodes[static_cast<std::size_t>(owner)];
        if (const auto box = pixelsOf(
                caster.reach.insetBy(-caster.shadowMargin, -caster.shadowMargin), size)) {
            damage.boxes.push_back(*box);
        }
        // Above the caster only: a caster is never its own next.
        owner = caster.shadowAbove < owner ? caster.shadowAbove : -1;
    }
}

} // namespace

FrameDamage FrameDamage::between(const FrameNodes &before, const FrameNodes &now, Size size) {
    FrameDamage damage;
    const std::size_t common = std::min(before.nodes.size(), now.nodes.size());
    for (std::size_t i = 0; i < common && !damage.whole; ++i) {
        if (!before.nodes[i].sameAs(now.nodes[i], i, i)) {
            addChanged(before, i, size, damage);
            addChanged(now, i, size, damage);
        }
    }
    for (std::size_t i = common; i < before.nodes.size() && !damage.whole; ++i) {
        addChanged(before, i, size, damage);
    }
    for (std::size_t i = common; i < now.nodes.size() && !damage.whole; ++i) {
        addChanged(now, i, size, damage);
    }
    if (damage.whole) {
        damage.boxes.clear();
    }
    return damage;
}

RetainedFrames &RetainedFrames::shared() {
    // Destroyed with the module: the drawing module may be unloaded before the process ends.
    static RetainedFrames frames;
    return frames;
}

std::optional<RetainedFrames::Frame> RetainedFrames::take(const Window &window, int width,
                                                          int height, double scale) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(kept_.begin(), kept_.end(),
                                    [&](const Kept &kept) { return kept.window == &window; });
    if (found == kept_.end()) {
        return std::nullopt;
    }
    Frame frame = std::move(found->frame);
    kept_.erase(found);
    if (frame.width != width || frame.height != height || frame.scale != scale) {
        return std::nullopt;
    }
    return frame;
}

void RetainedFrames::keep(const Window &window, Frame frame) {
    const std::lock_guard lock(mutex_);
    std::erase_if(kept_, [&](const Kept &kept) { return kept.window == &window; });
    kept_.push_back({&window, ++clock_, std::move(frame)});
    const auto pixels = [this] {
        long long total = 0;
        for (const Kept &kept : kept_) {
            total += static_cast<long long>(kept.frame.width) * kept.frame.height;
        }
        return total;
    };
    while (kept_.size() > 1 && (kept_.size() > mostWindows || pixels() > mostPixels)) {
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const Kept &a, const Kept &b) {
            return a.used < b.used;
        }));
    }
}

void RetainedFrames::forgetAll() {
    const std::lock_guard lock(mutex_);
    kept_.clear();
}

} // namespace moorlane::platform
