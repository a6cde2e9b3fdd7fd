#include "platform/ui/PagePatch.h"

#include <string_view>
#include <unordered_map>

namespace moorlane::ui {
namespace {

using Box = HtmlRenderer::Box;

struct Side {
    const RenderedPage &page;

    std::string_view bytes(std::size_t from, std::size_t to) const {
        return page.html.substr(from, to - from);
    }
    std::string_view text(std::size_t box) const {
        return bytes(page.boxes[box].start, page.boxes[box].end);
    }
    std::string_view identity(std::size_t box) const {
        return page.html.substr(page.boxes[box].identityStart, page.boxes[box].identityLength);
    }
    // The box after this one and everything inside it.
    std::size_t next(std::size_t box) const { return box + 1 + page.boxes[box].descendants; }
};

// A run of sibling boxes, [first, end) in the list, with what lies around them, [from, to) in
// the page: a box's inside, or the whole page.
struct Run {
    std::size_t first;
    std::size_t end;
    std::size_t from;
    std::size_t to;
};

Run inside(const Side &side, std::size_t box) {
    const Box &b = side.page.boxes[box];
    return {box + 1, side.next(box), b.start, b.end};
}

// Whether the two runs have the same boxes, by identity and in order, with the same markup
// around and between them: then only what is inside those boxes differs.
bool sameFrame(const Side &old, Run a, const Side &now, Run b) {
    std::size_t i = a.first;
    std::size_t j = b.first;
    std::size_t at = a.from;
    std::size_t bt = b.from;
    for (; i < a.end && j < b.end; i = old.next(i), j = now.next(j)) {
        if (old.bytes(at, old.page.boxes[i].start) != now.bytes(bt, now.page.boxes[j].start) ||
            old.identity(i) != now.identity(j)) {
            return false;
        }
        at = old.page.boxes[i].end;
        bt = now.page.boxes[j].end;
    }
    return i == a.end && j == b.end && old.bytes(at, a.to) == now.bytes(bt, b.to);
}

// Collects the boxes of the new run that differ from their old ones; sameFrame holds for the
// runs. False once they take more than the budget.
bool collect(const Side &old, Run a, const Side &now, Run b, std::vector<std::size_t> &changed,
             std::size_t &budget) {
    for (std::size_t i = a.first, j = b.first; i < a.end; i = old.next(i), j = now.next(j)) {
        if (old.text(i) == now.text(j)) {
            continue;
        }
        if (sameFrame(old, inside(old, i), now, inside(now, j))) {
            if (!collect(old, inside(old, i), now, inside(now, j), changed, budget)) {
                return false;
            }
            continue;
        }
        const std::size_t size = now.text(j).size();
        if (size > budget) {
            return false;
        }
        budget -= size;
        changed.push_back(j);
    }
    return true;
}

} // namespace

std::optional<std::vector<std::string_view>>
pagePatches(const RenderedPage &old, const RenderedPage &now, std::size_t budget) {
    const Side a{old};
    const Side b{now};
    const Run wholeOld{0, old.boxes.size(), 0, old.html.size()};
    const Run wholeNow{0, now.boxes.size(), 0, now.html.size()};
    if (!sameFrame(a, wholeOld, b, wholeNow)) {
        return std::nullopt;
    }
    std::vector<std::size_t> changed;
    if (!collect(a, wholeOld, b, wholeNow, changed, budget)) {
        return std::nullopt;
    }
    std::vector<std::string_view> patches;
    if (changed.empty()) {
        return patches;
    }
    // The page finds each box it replaces by its identity: another box of the same one, in
    // either page, would be found instead.
    std::unordered_map<std::string_view, int> count;
    for (const std::size_t box : changed) {
        count.emplace(b.identity(box), 0);
    }
    for (const Side *side : {&a, &b}) {
        for (std::size_t box = 0; box < side->page.boxes.size(); ++box) {
            const auto found = count.find(side->identity(box));
            if (found != count.end() && ++found->second > 2) {
                return std::nullopt;
            }
        }
    }
    for (const std::size_t box : changed) {
        if (count.at(b.identity(box)) != 2) {
            return std::nullopt;
        }
        patches.push_back(b.text(box));
    }
    return patches;
}

} // namespace moorlane::ui
