#include "platform/drawing/FrameDamage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <variant>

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

// A change under a shadow changes the shadow: the casters' reaches, with their margins.
void addShadows(const FrameNodes &frame, const DrawnNode &node, Size size, FrameDamage &damage) {
    for (std::ptrdiff_t owner = node.shadowOwner; owner >= 0;) {
        const DrawnNode &caster = frame.nodes[static_cast<std::size_t>(owner)];
        if (const auto box =
                pixelsOf(caster.reach.insetBy(-caster.shadowMargin, -caster.shadowMargin), size)) {
            damage.boxes.push_back(*box);
        }
        // Above the caster only: a caster is never its own next.
        owner = caster.shadowAbove < owner ? caster.shadowAbove : -1;
    }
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
    addShadows(frame, node, size, damage);
}

// The calls a view made itself, compared as the nested groups their saves and restores make:
// where only some of a large drawing changed (a control of a hosted view tree), only what those
// calls reach, before and now, is damaged.
class CallDiff {
  public:
    CallDiff(const DrawnNode &before, const DrawnNode &now, Size size, FrameDamage &damage)
        : sides_{Side(before), Side(now)}, size_(size), damage_(damage) {}

    void run() { level(0, sides_[0].reaches.size(), 0, sides_[1].reaches.size()); }

  private:
    using Call = RecordingCanvas::Call;
    struct Side {
        explicit Side(const DrawnNode &node) : calls(node.calls), reaches(node.reaches) {
            // Each save's restore (or the end): a group lies between them.
            closing.assign(reaches.size(), reaches.size());
            std::vector<std::size_t> open;
            for (std::size_t i = 0; i < reaches.size(); ++i) {
                const Call &call = calls[reaches[i].begin];
                if (std::holds_alternative<RecordingCanvas::Save>(call)) {
                    open.push_back(i);
                } else if (std::holds_alternative<RecordingCanvas::Restore>(call) &&
                           !open.empty()) {
                    closing[open.back()] = i;
                    open.pop_back();
                }
            }
        }
        const std::vector<Call> &calls;
        const std::vector<DrawnNode::CallReach> &reaches;
        std::vector<std::size_t> closing;
    };
    // One call, or a group from its save to its restore: [from, to) of the side's reaches.
    struct Item {
        std::size_t from = 0;
        std::size_t to = 0;
        bool group = false;
        // It changes how the calls after it draw (a transform, a clip, a shadow, a blend).
        bool state = false;
    };

    std::vector<Item> items(const Side &side, std::size_t from, std::size_t to) const {
        std::vector<Item> out;
        for (std::size_t i = from; i < to;) {
            const Call &call = side.calls[side.reaches[i].begin];
            if (std::holds_alternative<RecordingCanvas::Save>(call)) {
                const std::size_t end = std::min(to, side.closing[i] + 1);
                out.push_back({i, end, true, false});
                i = end;
                continue;
            }
            const bool state = std::holds_alternative<RecordingCanvas::Concat>(call) ||
                               std::holds_alternative<RecordingCanvas::Clip>(call) ||
                               std::holds_alternative<RecordingCanvas::SetShadow>(call) ||
                               std::holds_alternative<RecordingCanvas::SetBlendMode>(call) ||
                               std::holds_alternative<RecordingCanvas::Restore>(call);
            out.push_back({i, i + 1, false, state});
            ++i;
        }
        return out;
    }

    bool same(const Item &a, const Item &b) const {
        const Side &x = sides_[0];
        const Side &y = sides_[1];
        const std::size_t xFrom = x.reaches[a.from].begin, xTo = x.reaches[a.to - 1].end;
        const std::size_t yFrom = y.reaches[b.from].begin, yTo = y.reaches[b.to - 1].end;
        return xTo - xFrom == yTo - yFrom && std::equal(x.calls.begin() + std::ptrdiff_t(xFrom),
                                                        x.calls.begin() + std::ptrdiff_t(xTo),
                                                        y.calls.begin() + std::ptrdiff_t(yFrom));
    }

    void damage(const Side &side, const Item &item) {
        for (std::size_t i = item.from; i < item.to; ++i) {
            if (const auto &reach = side.reaches[i].reach) {
                if (const auto box = pixelsOf(*reach, size_)) {
                    damage_.boxes.push_back(*box);
                }
            }
        }
    }

    // Two levels whose drawing starts from the same state: what they hold alike at their
    // starts and ends is left, and of the rest the groups in the same place are compared
    // within, the other items damaged.
    void level(std::size_t aFrom, std::size_t aTo, std::size_t bFrom, std::size_t bTo) {
        const std::vector<Item> a = items(sides_[0], aFrom, aTo);
        const std::vector<Item> b = items(sides_[1], bFrom, bTo);
        std::size_t head = 0;
        while (head < a.size() && head < b.size() && same(a[head], b[head])) {
            ++head;
        }
        std::size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               same(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
            ++tail;
        }
        const auto changesState = [&](const std::vector<Item> &list) {
            return std::any_of(list.begin() + std::ptrdiff_t(head),
                               list.end() - std::ptrdiff_t(tail),
                               [](const Item &item) { return item.state; });
        };
        // The items of a side from the head to `end`.
        const auto damageFromHead = [&](const Side &side, const std::vector<Item> &list,
                                        std::size_t end) {
            for (std::size_t i = head; i < end; ++i) {
                damage(side, list[i]);
            }
        };
        if (changesState(a) || changesState(b)) {
            // What follows draws otherwise too, to the level's end.
            damageFromHead(sides_[0], a, a.size());
            damageFromHead(sides_[1], b, b.size());
            return;
        }
        const std::size_t aMiddle = a.size() - tail;
        const std::size_t bMiddle = b.size() - tail;
        if (aMiddle - head == bMiddle - head) {
            for (std::size_t i = head; i < aMiddle; ++i) {
                if (same(a[i], b[i])) {
                    continue;
                }
                if (a[i].group && b[i].group) {
                    // Inside the saves and before the restores.
                    const std::size_t aEnd = closingOf(sides_[0], a[i]);
                    const std::size_t bEnd = closingOf(sides_[1], b[i]);
                    level(a[i].from + 1, aEnd, b[i].from + 1, bEnd);
                    continue;
                }
                damage(sides_[0], a[i]);
                damage(sides_[1], b[i]);
            }
            return;
        }
        damageFromHead(sides_[0], a, aMiddle);
        damageFromHead(sides_[1], b, bMiddle);
    }

    static std::size_t closingOf(const Side &side, const Item &group) {
        return std::min(group.to, side.closing[group.from]);
    }

    Side sides_[2];
    Size size_;
    FrameDamage &damage_;
};

// Both draw themselves with calls whose reaches are known, from the same state: the damage of
// the calls that differ, else nothing (the caller damages them whole).
bool addChangedCalls(const FrameNodes &before, std::size_t index, const FrameNodes &now, Size size,
                     FrameDamage &damage) {
    const DrawnNode &a = before.nodes[index];
    const DrawnNode &b = now.nodes[index];
    if (a.reaches.empty() || b.reaches.empty() || a.volatileDrawing || b.volatileDrawing ||
        a.state != b.state || a.end != b.end) {
        return false;
    }
    CallDiff(a, b, size, damage).run();
    addShadows(before, a, size, damage);
    addShadows(now, b, size, damage);
    return true;
}

} // namespace

FrameDamage FrameDamage::between(const FrameNodes &before, const FrameNodes &now, Size size) {
    FrameDamage damage;
    const std::size_t common = std::min(before.nodes.size(), now.nodes.size());
    for (std::size_t i = 0; i < common && !damage.whole; ++i) {
        if (!before.nodes[i].sameAs(now.nodes[i], i, i) &&
            !addChangedCalls(before, i, now, size, damage)) {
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
