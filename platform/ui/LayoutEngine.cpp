/*
 * Sizes and places a tree of UI nodes in two steps: measuring answers how large a node would be
 * for a proposal whose width or height may be absent, and placing gives a node its frame and
 * writes the results into the node's `placed...` fields. Both walk the modifiers from the last,
 * outermost one inwards and then switch on the node's kind, so a change to one walk usually needs
 * its twin in the other. Sizes are memoised by node address, so nodes must keep their address and
 * content while an outermost call runs. `Pass` and `Session` count the nesting and drop the memo
 * when the outermost one ends. `placeModals` must come after `place`, because a popover is
 * positioned from its anchor's finished frame.
 */
#include "platform/ui/LayoutEngine.h"

#include "foundation/Unicode.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Host.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <numeric>

namespace moorlane::ui {

namespace {

// A property held as another type counts as missing, so a string stored under `spacing` yields the
// fallback instead of throwing.
double number(const Node &node, std::string_view key, double fallback) {
    const Value *value = node.prop(key);
    const auto *d = value ? std::get_if<double>(value) : nullptr;
    return d ? *d : fallback;
}

// The empty optional keeps "not given" apart from a given 0, which matters to the frame modifier,
// where a width of 0 is a fixed width.
std::optional<double> modifierNumber(const Modifier &m, std::string_view key) {
    const Value *found = findProp(m.props, key);
    const auto *d = found ? std::get_if<double>(found) : nullptr;
    return d ? std::optional<double>(*d) : std::nullopt;
}

// The view returned points into `props` or at a literal, so the properties must outlive it.
// "center" matches no edge name on either axis and therefore centres both ways.
std::string_view layoutAlignment(const Props &props) {
    const auto found = props.find("align");
    if (found == props.end()) {
        return "center";
    }
    const auto *s = std::get_if<std::string>(&found->second);
    return s ? std::string_view(*s) : std::string_view("center");
}

// Where a child of `inner` size sits along one axis of `outer` length.
double alignedOffset(std::string_view align, double outer, double inner, bool vertical) {
    // Edge names are tested per axis, so "top" says nothing about the horizontal one and falls
    // through to centring there: an inner 40 by 40 in an outer 100 by 100 gets x = 30 and y = 0.
    const bool start = vertical ? align == "top" : align == "leading";
    const bool end = vertical ? align == "bottom" : align == "trailing";
    if (start) {
        return 0;
    }
    if (end) {
        return outer - inner;
    }
    // An inner length larger than the outer one gives a negative offset and overhangs both ends
    // equally: 60 in 40 starts at -10.
    return (outer - inner) / 2;
}

double clampTo(double value, std::optional<double> low, std::optional<double> high) {
    if (high && value > *high) {
        value = *high;
    }
    // The lower bound is applied last and so wins where the two contradict each other: 50 with low
    // 80 and high 60 becomes 60, then 80.
    if (low && value < *low) {
        value = *low;
    }
    return value;
}

// Measuring, gap counting, sharing and placing all ask this one question. If they disagreed, a
// stack would count a gap for a child that is never laid out.
bool takesSpace(const Node &node) { return node.kind != Kind::empty && !isModal(node.kind); }

// A vertical stack shares its height by priority only when asked to, so stacks without priorities
// keep giving every child its ideal height.
bool anyChildPrioritised(const Node &stack) {
    // The presence of the modifier is what counts, so even a priority of 0 switches a vertical
    // stack over to sharing its height.
    return std::any_of(stack.children.begin(), stack.children.end(), [](const Node &child) {
        return takesSpace(child) && child.modifier(ModifierKind::layoutPriority) != nullptr;
    });
}

// Whether a safe-area bar lies across the top or the bottom (else down a side).
bool insetAcross(const Node &node) {
    // A missing edge counts as lying across, in step with `placeBase`, which takes "bottom" when
    // the property is absent.
    const Value *edge = node.prop("edge");
    const auto *side = edge ? std::get_if<std::string>(edge) : nullptr;
    return !side || *side == "top" || *side == "bottom";
}

// An absent title comes back as an empty string, which the picker code uses to leave out both the
// title and the gap after it.
std::string titleOf(const Node &node) {
    const Value *title = node.prop("title");
    const auto *s = title ? std::get_if<std::string>(title) : nullptr;
    return s ? *s : std::string();
}

// Whether a scroll area scrolls sideways; forms and lists scroll down.
bool scrollsAcross(const Node &node) {
    // Forms and lists get a null pointer here without a lookup, so an `axis` property on them has
    // no effect. On a scroll node the axis must be held as a string, since `std::get` throws for
    // another type.
    const Value *axis = node.kind == Kind::scroll ? node.prop("axis") : nullptr;
    return axis && std::get<std::string>(*axis) == "horizontal";
}

// The number of children that get a gap between them; n of them need n - 1 gaps, and callers guard
// the counts 0 and 1 themselves.
std::size_t spacedCount(const Node &node) {
    return static_cast<std::size_t>(
        std::count_if(node.children.begin(), node.children.end(), takesSpace));
}

double spacingOf(const Node &node) { return number(node, "spacing", LayoutEngine::defaultSpacing); }

struct GridShape {
    int columns = 1;
    double columnWidth = 0;
    double spacing = LayoutEngine::defaultSpacing;
    double rowSpacing = LayoutEngine::defaultSpacing;
};

// A custom layout's children, measured and placed through the engine.
class EngineSubviews final : public Subviews {
  public:
    // While measuring, `placing` is null and `place` does nothing; while placing, it is the same
    // node as `node`, but mutable. The object keeps references, so a layout must not hold on to it
    // after the call it was passed to.
    EngineSubviews(const LayoutEngine &engine, const Node &node, Node *placing)
        : engine_(engine), node_(node), placing_(placing) {}
    std::size_t size() const override { return node_.children.size(); }
    Size sizeThatFits(std::size_t index, const Proposal &proposal) const override {
        // An index past the children yields a zero size, so a custom layout that counts wrongly
        // reads nothing out of bounds.
        return index < node_.children.size() ? engine_.measure(node_.children[index], proposal)
                                             : Size{};
    }
    void place(std::size_t index, Rect frame) const override {
        if (placing_ && index < placing_->children.size()) {
            engine_.place(placing_->children[index], frame);
        }
    }

  private:
    const LayoutEngine &engine_;
    const Node &node_;
    Node *placing_;
};

} // namespace

// Returns the index of the first candidate whose ideal length fits the offer, with the last one as
// the fallback. For an offered width of 100, candidates of ideal width 180, 120 and 70 give index
// 2; at 50 none fits and the answer is again 2. An empty list gives 0, so callers check for
// emptiness before indexing.
std::size_t LayoutEngine::chosenCandidate(const Node &node, const Proposal &p) const {
    const std::vector<Node> &candidates = node.candidates;
    const Value *axis = node.prop("axis");
    if (axis && std::get<std::string>(*axis) == "both") {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // The empty proposal asks for the ideal size on both axes, and an axis without an
            // offer accepts whatever length comes back.
            const Size ideal = measure(candidates[i], {});
            if ((!p.width || ideal.width <= *p.width) && (!p.height || ideal.height <= *p.height)) {
                return i;
            }
        }
        return candidates.empty() ? 0 : candidates.size() - 1;
    }
    // Without an axis property the width decides.
    const bool horizontal = !axis || std::get<std::string>(*axis) == "horizontal";
    const std::optional<double> offered = horizontal ? p.width : p.height;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // The tested axis is left open to learn the ideal length, while the other keeps its offer
        // because it can change the answer: wrapped text is as tall as the offered width makes it.
        const Size ideal = measure(candidates[i], horizontal ? Proposal{std::nullopt, p.height}
                                                             : Proposal{p.width, std::nullopt});
        // With nothing offered along the tested axis the first candidate is taken at once.
        if (!offered || (horizontal ? ideal.width : ideal.height) <= *offered) {
            return i;
        }
    }
    return candidates.empty() ? 0 : candidates.size() - 1;
}

std::size_t LayoutEngine::hashOf(const MeasureKey &key) noexcept {
    // Zero and minus zero are equal proposals and must meet in one slot.
    const auto bits = [](double d) {
        return d == 0 ? std::uint64_t{0} : std::bit_cast<std::uint64_t>(d);
    };
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.node) * 0x9e3779b97f4a7c15ULL;
    // The modifier count is shifted up by four bits to stay clear of the width flag in bit 2 and
    // the height flag in bit 3. An absent length is stored as 0, so these flags are what tells "no
    // offer" from "offered 0".
    h ^= (static_cast<std::uint64_t>(key.modifiers) << 4) ^ static_cast<std::uint64_t>(key.axis) ^
         (key.hasWidth ? 4u : 0u) ^ (key.hasHeight ? 8u : 0u);
    // Folding the high bits down between multiplications matters because the tables mask the hash
    // and use just its lowest bits.
    h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
    h ^= bits(key.width) * 0x94d049bb133111ebULL;
    h = (h ^ (h >> 31)) * 0x9e3779b97f4a7c15ULL;
    h ^= bits(key.height);
    h = (h ^ (h >> 32)) * 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Each thread keeps one table of its own, so no lock is needed. An engine being destroyed parks
// its table here, and the next engine constructed on that thread takes it over instead of growing
// a new one from nothing.
LayoutEngine::SpareTable *LayoutEngine::spareTable() {
    // Plain flags are never destroyed: an engine outliving the thread's spare finds it gone.
    static thread_local bool closed = false;
    static thread_local struct Kept {
        SpareTable table;
        ~Kept() { closed = true; }
    } kept;
    return closed ? nullptr : &kept.table;
}

LayoutEngine::LayoutEngine(const platform::Fonts &fonts) : fonts_(fonts) {
    if (SpareTable *spare = spareTable(); spare && !spare->slots.empty()) {
        measured_ = std::move(spare->slots);
        // A moved-from vector is emptied outright, as the `empty()` test of the next engine on
        // this thread relies on it.
        spare->slots = {};
        // The generation travels with the slots, since old entries are recognised as stale by
        // their number alone.
        generation_ = spare->generation;
        // Past every generation the table's slots carry.
        nextGeneration();
    }
}

LayoutEngine::~LayoutEngine() {
    // The larger table stays; one that forget() would drop is not kept either.
    SpareTable *spare = spareTable();
    // An engine that never measured has a table of size 0, which is not larger than the spare and
    // so leaves the spare as it is.
    if (spare && measured_.size() > spare->slots.size() && measured_.size() <= largestKeptTable) {
        spare->slots = std::move(measured_);
        spare->generation = generation_;
    }
}

// A slot counts as filled while its generation equals `generation_`, so raising the number empties
// the whole table without touching its memory.
void LayoutEngine::nextGeneration() const {
    // Every slot is empty for a new generation; at the wrap, the slots are emptied by hand.
    if (++generation_ == 0) {
        // After the counter wraps, a slot left from long ago could carry a number that comes up
        // again and would then pass for a current one.
        for (MeasureSlot &slot : measured_) {
            slot.generation = 0;
        }
        // Counting resumes at 1, because 0 now marks the slots just emptied.
        generation_ = 1;
    }
}

// Linear probing: the search starts at the hashed slot and steps on until it meets the key or a
// slot of another generation. It ends because `remember` keeps at least a quarter of the table
// free. The pointer returned goes stale with the next `remember`, which may replace the table.
const Size *LayoutEngine::remembered(const MeasureKey &key) const {
    if (measured_.empty()) {
        return nullptr;
    }
    // The table starts at 256 slots and doubles, so its size is a power of two and size - 1 serves
    // as a bit mask, 255 for 256 slots.
    const std::size_t mask = measured_.size() - 1;
    for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        const MeasureSlot &slot = measured_[i];
        // A free slot proves the key absent, which holds because no single slot is freed within a
        // generation; `endPass` blanks the node in a slot instead of freeing it.
        if (slot.generation != generation_) {
            return nullptr;
        }
        if (slot.key == key) {
            return &slot.size;
        }
    }
}

void LayoutEngine::remember(const MeasureKey &key, Size size) const {
    // Three quarters full is the limit: 256 slots take 192 entries, and the 193rd, with 193 * 4 =
    // 772 > 768, doubles the table first. An empty table passes the same test and gets its first
    // 256 slots here.
    if ((filled_ + 1) * 4 > measured_.size() * 3) {
        // Grown to twice the size, the filled slots move to their places in the larger table.
        std::vector<MeasureSlot> old(std::max<std::size_t>(256, measured_.size() * 2));
        // After the swap `old` holds the filled slots and `measured_` the fresh ones.
        old.swap(measured_);
        // The old slots carry this number, so it is saved before the new table starts counting at
        // 1 again.
        const std::uint32_t live = generation_;
        filled_ = 0;
        generation_ = 1;
        for (const MeasureSlot &slot : old) {
            if (slot.generation == live) {
                // Re-entering through `remember` rehashes each entry for the new mask. It cannot
                // grow the table again: what filled three quarters of the old one fills at most
                // three eighths of the new one.
                remember(slot.key, slot.size);
            }
        }
    }
    const std::size_t mask = measured_.size() - 1;
    for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        MeasureSlot &slot = measured_[i];
        if (slot.generation != generation_) {
            slot = {key, size, generation_};
            ++filled_;
            return;
        }
        if (slot.key == key) {
            // The first size measured stands.
            return;
        }
    }
}

// Moving the vector hands over its buffer, so the retired nodes keep their addresses and the memo
// entries made for them stay unambiguous until `forget` drops both.
void LayoutEngine::retire(std::vector<Node> nodes) const {
    replaced_.push_back(std::make_shared<std::vector<Node>>(std::move(nodes)));
}

std::uint64_t LayoutEngine::nextPass() {
    // Shared by every engine, so a node placed by one host never passes for placed by another.
    static std::atomic<std::uint64_t> passes{0};
    // Relaxed order is enough, since the number has to be unique and publishes no other data.
    // Adding 1 makes the first pass 1 and leaves 0 free to mean "not placed".
    return passes.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Holds the memo over several passes. The extra depth stops the `measure` and `place` calls inside
// from ending as outermost ones, which would forget all sizes after each call.
LayoutEngine::Session::Session(const LayoutEngine &engine) : engine_(engine) {
    ++engine_.depth_;
    if (engine_.sessions_++ == 0) {
        // Nested sessions share the numbers of the outer one. Start and pass are equal at first,
        // so no placement qualifies for reuse until `endPass` has moved `pass_` on.
        engine_.pass_ = nextPass();
        engine_.sessionStart_ = engine_.pass_;
    }
}

LayoutEngine::Session::~Session() {
    if (--engine_.sessions_ == 0) {
        // The list holds plain pointers to nodes that may not outlive the session, so entries not
        // yet handled are dropped here.
        engine_.changed_.clear();
        // A fresh number keeps placements made after the session from carrying the stamp of its
        // last pass.
        engine_.pass_ = nextPass();
    }
    if (--engine_.depth_ == 0) {
        engine_.forget();
    }
}

// Separates two passes of one session. Raising the number makes the nodes placed so far eligible
// for `keepsPlacement`; the nodes reported through `changed` then lose both their placement and
// their sizes, so the next pass works them out afresh.
void LayoutEngine::endPass() const {
    pass_ = nextPass();
    if (changed_.empty()) {
        return;
    }
    // Several geometry readers can report the same ancestors, hence the duplicates. The sorted
    // order is also what the binary search below depends on.
    std::sort(changed_.begin(), changed_.end());
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    // Placed again later in the same pass, such a node still used what it measured before.
    for (Node *node : changed_) {
        node->placedPass = 0;
    }
    // Their slots stay filled, so that the keys probed past them are still found, but match no
    // node any more. A few bits of each node's address pass most slots over without a search.
    const auto bit = [](const Node *node) {
        // The lowest four address bits are skipped, as alignment leaves little difference there,
        // and the next six choose one of 64 bits: address 0x1230 gives 0x123 & 63 = 35.
        return std::uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(node) >> 4) & 63);
    };
    std::uint64_t some = 0;
    for (const Node *node : changed_) {
        some |= bit(node);
    }
    for (MeasureSlot &slot : measured_) {
        // Two nodes can share a bit, so the mask merely rules slots out, and the search in the
        // sorted list decides.
        if (slot.generation == generation_ && (some & bit(slot.key.node)) != 0 &&
            std::binary_search(changed_.begin(), changed_.end(), slot.key.node)) {
            // The size measured next for that node goes into a new slot further along the probe
            // path, as this one no longer equals its key.
            slot.key.node = nullptr;
        }
    }
    changed_.clear();
}

// The stamp 0 lies below any session's start, so the node cannot be reused from now on, while its
// sizes remain until `endPass`. The pointer is written through there again, so the node must still
// be alive at that point.
void LayoutEngine::changed(Node &node) const {
    node.placedPass = 0;
    changed_.push_back(&node);
}

// Invalidates every placement and every size at once. Moving the session's start up to the new
// pass puts all earlier stamps below the range that `keepsPlacement` accepts.
void LayoutEngine::forgetAll() const {
    changed_.clear();
    pass_ = nextPass();
    sessionStart_ = pass_;
    // The nodes replaced stay until the outermost call ends, as their parents may still be
    // being placed; only what was measured goes.
    filled_ = 0;
    nextGeneration();
}

// A placement is reused if an earlier pass of the same session made it for exactly this frame.
// With the session started at 10 and pass 12 running, stamps 10 and 11 qualify; 12 belongs to the
// current pass, in which a parent may place a child again, and 0 or 7 are too old.
bool LayoutEngine::keepsPlacement(const Node &node, Rect frame) const {
    return sessions_ > 0 && node.placedPass >= sessionStart_ && node.placedPass < pass_ &&
           node.placedInput == frame;
}

// `placing_` holds the chain of nodes from the outermost one down to the one being placed, which a
// geometry reader uses to invalidate everything above it.
void LayoutEngine::placeNode(Node &node, Rect frame) const {
    placing_.push_back(&node);
    // A guard object pops the path, so it stays balanced even if a custom layout or a reader
    // callback throws.
    const struct Placed {
        std::vector<Node *> &path;
        ~Placed() { path.pop_back(); }
    } placed{placing_};
    // Starting with the full modifier count means starting at the outermost modifier, the last one
    // in the list.
    placeWith(node, frame, node.modifiers.size(), Axis::none);
}

void LayoutEngine::forget() const {
    // Retired nodes and the sizes keyed by their addresses have to go together. If the nodes were
    // freed earlier, a new node could reuse an address and find sizes that were never its own.
    replaced_.clear();
    filled_ = 0;
    // One unusually large layout should not tie up its memory for good, so an oversized table is
    // released and the next measurement starts a small one.
    if (measured_.size() > largestKeptTable) {
        measured_ = {};
        generation_ = 1;
        return;
    }
    nextGeneration();
}

// Every public measuring or placing call holds one of these. Nested calls raise the depth and
// share the memo, and just the outermost one clears it on return.
LayoutEngine::Pass::Pass(const LayoutEngine &engine) : engine_(engine) { ++engine_.depth_; }

LayoutEngine::Pass::~Pass() {
    if (--engine_.depth_ == 0) {
        engine_.forget();
    }
}

// Enters with no stack axis, so a spacer measured through here reports its minimum length and does
// not stretch.
Size LayoutEngine::measure(const Node &node, const Proposal &proposal) const {
    const Pass pass(*this);
    return measureWith(node, proposal, node.modifiers.size(), Axis::none);
}

// `k` is the number of modifiers still wrapped around the node: the full count stands for the node
// as its parent sees it, and 0 for the bare node. It is part of the key, because one node has a
// different size at each layer. The axis is part of it too, since spacers and dividers answer
// differently in each kind of stack.
Size LayoutEngine::measureWith(const Node &node, const Proposal &p, std::size_t k,
                               Axis axis) const {
    const MeasureKey key{&node,
                         k,
                         axis,
                         p.width.has_value(),
                         p.height.has_value(),
                         p.width.value_or(0),
                         p.height.value_or(0)};
    if (const Size *found = remembered(key)) {
        // Returned by value, because the table the pointer leads into may be replaced by the next
        // entry.
        return *found;
    }
    const Size size = measureFresh(node, p, k, axis);
    remember(key, size);
    return size;
}

void LayoutEngine::place(Node &node, Rect frame) const {
    const Pass pass(*this);
    if (isModal(node.kind)) {
        // Laid over the window by placeModals.
        node.placedFrame = {frame.origin, {}};
        return;
    }
    if (keepsPlacement(node, frame)) {
        return;
    }
    // The requested frame is kept apart from `placedFrame`, which an offset or position modifier
    // may move; reuse has to compare against what the parent asked for.
    node.placedInput = frame;
    // Stamped before descending, so that a geometry reader further down can reset it to 0 through
    // `changed`. Stamping afterwards would overwrite that reset and the next pass would keep an
    // outdated placement.
    node.placedPass = pass_;
    placeNode(node, frame);
}

// Walks the whole tree once the ordinary frames are set. Modals found inside a card that was just
// placed are reached as well, because the recursion goes on through its children.
void LayoutEngine::placeModals(Node &root, Rect window) const {
    const Pass pass(*this);
    // `placeNode` is called directly, as `place` would give a modal an empty frame. Popovers are
    // left to their layered parent, which knows the anchor.
    if (isModal(root.kind) && root.kind != Kind::popover) {
        placeNode(root, window);
    }
    if (root.kind == Kind::layered && root.children.size() == 2 &&
        root.children[1].kind == Kind::popover) {
        placePopover(root.children[1], root.children[0].placedFrame, window);
    }
    for (Node &child : root.children) {
        placeModals(child, window);
    }
}

void LayoutEngine::placePopover(Node &popover, Rect anchor, Rect window) const {
    // The content is measured at its ideal size with no offer at all, then cut to the window so
    // that the clamping below has a valid range.
    const Size ideal = measure(popover.children.empty() ? popover : popover.children.front(), {});
    const Size s{std::min(ideal.width, window.size.width),
                 std::min(ideal.height, window.size.height)};
    const Value *edge = popover.prop("arrowEdge");
    const std::string side = edge ? std::get<std::string>(*edge) : std::string("bottom");
    // Beyond the anchor's edge by the arrow, centred on it, and held inside the window.
    Point at{anchor.midX() - s.width / 2, anchor.maxY() + popoverArrow};
    if (side == "top") {
        // Above the anchor the popover's own height has to be subtracted too, since `at` is its
        // top left corner.
        at.y = anchor.minY() - popoverArrow - s.height;
    } else if (side == "leading" || side == "trailing") {
        at = {side == "leading" ? anchor.minX() - popoverArrow - s.width
                                : anchor.maxX() + popoverArrow,
              anchor.midY() - s.height / 2};
    }
    // `std::clamp` needs an upper bound no lower than the lower one, which the cut to the window's
    // size provides. In a window from 0 to 400, a popover 300 wide that wants x = 250 is held at
    // 100.
    at.x = std::clamp(at.x, window.minX(), window.maxX() - s.width);
    at.y = std::clamp(at.y, window.minY(), window.maxY() - s.height);
    placeNode(popover, {at, s});
}

// Peels off modifier k - 1: it turns the proposal into one for the layer inside, measures that
// with k - 1, and adds its own effect to the answer. Going back through `measureWith` memoises the
// inner layers as well.
Size LayoutEngine::measureFresh(const Node &node, const Proposal &p, std::size_t k,
                                Axis axis) const {
    // Checked before the modifiers, so padding or a frame around an empty node or a modal adds no
    // room either.
    if (!takesSpace(node)) {
        return {};
    }
    if (k == 0) {
        return measureBase(node, p, axis);
    }
    const Modifier &m = node.modifiers[k - 1];
    switch (m.kind) {
    case ModifierKind::padding: {
        const double dx =
            modifierNumber(m, "leading").value_or(0) + modifierNumber(m, "trailing").value_or(0);
        const double dy =
            modifierNumber(m, "top").value_or(0) + modifierNumber(m, "bottom").value_or(0);
        // An axis without an offer stays without one. With 8 on both sides an offer of 100 becomes
        // 84, and a child that answers 60 makes 76. An offer of 10 becomes 0, not -6, and the
        // result may then exceed the offer.
        Proposal inner;
        if (p.width) {
            inner.width = std::max(0.0, *p.width - dx);
        }
        if (p.height) {
            inner.height = std::max(0.0, *p.height - dy);
        }
        const Size s = measureWith(node, inner, k - 1, axis);
        return {s.width + dx, s.height + dy};
    }
    case ModifierKind::frame: {
        const auto width = modifierNumber(m, "width");
        const auto height = modifierNumber(m, "height");
        const auto minW = modifierNumber(m, "minWidth");
        const auto maxW = modifierNumber(m, "maxWidth");
        const auto minH = modifierNumber(m, "minHeight");
        const auto maxH = modifierNumber(m, "maxHeight");
        // Where nothing is offered, an ideal length stands in for the offer.
        const auto idealW = p.width ? std::nullopt : modifierNumber(m, "idealWidth");
        const auto idealH = p.height ? std::nullopt : modifierNumber(m, "idealHeight");
        // The ideal length takes part when there is no offer, and the content is then measured
        // against it as though it had been offered.
        const std::optional<double> offeredW = p.width ? p.width : idealW;
        const std::optional<double> offeredH = p.height ? p.height : idealH;
        Proposal inner;
        // A fixed width beats everything, then comes the offer held between the bounds; with
        // neither, the content chooses for itself.
        inner.width = width ? width
                            : (offeredW ? std::optional<double>(clampTo(*offeredW, minW, maxW))
                                        : std::nullopt);
        inner.height = height ? height
                              : (offeredH ? std::optional<double>(clampTo(*offeredH, minH, maxH))
                                          : std::nullopt);
        const Size child = measureWith(node, inner, k - 1, axis);
        // The first rule that applies decides: fixed length, ideal length, maximum, minimum,
        // content. The two axes are resolved independently of each other.
        const auto resolve = [](std::optional<double> fixed, std::optional<double> low,
                                std::optional<double> high, std::optional<double> offered,
                                double content, std::optional<double> ideal) {
            if (fixed) {
                return *fixed;
            }
            if (ideal) {
                return clampTo(*ideal, low, high);
            }
            // A maximum makes the frame fill its offer and not shrink to the content: with a
            // maximum of 200 and content of 50, an offer of 300 gives 200 and an offer of 120
            // gives 120.
            if (high) {
                return clampTo(offered ? *offered : content, low, high);
            }
            // A lone minimum makes the frame grow without making it greedy: with a minimum of 100,
            // content of 50 gives 100 and content of 130 gives 130.
            if (low) {
                return std::max(*low, content);
            }
            return content;
        };
        return {resolve(width, minW, maxW, p.width, child.width, idealW),
                resolve(height, minH, maxH, p.height, child.height, idealH)};
    }
    case ModifierKind::fixedSize: {
        Proposal inner = p;
        // Missing flags and values that are not booleans count as false, which keeps that axis'
        // offer.
        const auto flag = [&m](const char *key) {
            const auto found = m.props.find(key);
            const auto *b = found == m.props.end() ? nullptr : std::get_if<bool>(&found->second);
            return b && *b;
        };
        // Dropping the offer is what makes the node take its ideal length; a text without a width
        // offer stays on one line and does not wrap.
        if (flag("horizontal")) {
            inner.width.reset();
        }
        if (flag("vertical")) {
            inner.height.reset();
        }
        return measureWith(node, inner, k - 1, axis);
    }
    case ModifierKind::position: {
        // All that is offered; an axis offered nothing takes the node's own length.
        const Size child = measureWith(node, p, k - 1, axis);
        return {p.width.value_or(child.width), p.height.value_or(child.height)};
    }
    // The other modifiers do not alter the size. An offset belongs here, as it moves the node in
    // `placeWith` but leaves the room reserved for it where it was.
    default:
        return measureWith(node, p, k - 1, axis);
    }
}

Size LayoutEngine::measureBase(const Node &node, const Proposal &p, Axis axis) const {
    const double lineHeight = fonts_.lineHeight(node.resolvedFont);
    switch (node.kind) {
    case Kind::empty:
    case Kind::keyCapture:
        // A key capture's point comes from its frame.
        return {};
    case Kind::text:
    case Kind::link: {
        const std::string content = node.text();
        // Scaling is tried before any other rule, since it changes the font that all later
        // measurements use.
        if (p.width && node.modifier(ModifierKind::minimumScaleFactor)) {
            const double scale = fittedScale(node, *p.width, p.height);
            if (scale < 1) {
                // The copy loses its scale modifier, so the nested call does not scale a second
                // time. It goes to `measureBase` directly and not through `measureWith`, which
                // would enter the address of a temporary into the memo.
                Node scaled = node;
                scaled.modifiers.erase(
                    std::remove_if(scaled.modifiers.begin(), scaled.modifiers.end(),
                                   [](const Modifier &m) {
                                       return m.kind == ModifierKind::minimumScaleFactor;
                                   }),
                    scaled.modifiers.end());
                scaled.resolvedFont.size *= scale;
                return measureBase(scaled, p, axis);
            }
        }
        const Size natural = fonts_.measure(content, node.resolvedFont);
        const Modifier *limit = node.modifier(ModifierKind::lineLimit);
        // A count of 0 stands for no limit.
        const double lines = limit ? modifierNumber(*limit, "lines").value_or(0) : 0;
        if (!p.width || natural.width <= *p.width) {
            return natural;
        }
        // A single line too wide for the offer takes all of it, and `placeLines` later cuts the
        // text to that width with an ellipsis.
        if (lines == 1 || node.kind == Kind::link) {
            return {*p.width, natural.height};
        }
        Size wrapped = fonts_.measure(content, node.resolvedFont, *p.width);
        wrapped.width = std::min(wrapped.width, *p.width);
        // With a limit of 2 and a line height of 16, text wrapped to a height of 48 is reported as
        // 32.
        if (lines > 0 && wrapped.height > lines * lineHeight) {
            // Cut short, the last line takes the whole width.
            wrapped = {*p.width, lines * lineHeight};
        }
        return wrapped;
    }
    case Kind::image:
        if (node.picture) {
            const Size own = node.picture->size();
            // A picture without finite dimensions counts as having no size, so infinities do not
            // reach the sums of the surrounding stacks.
            return std::isfinite(own.width) && std::isfinite(own.height) ? own : Size{};
        }
        // An image without a picture takes a square as high as a line of its font.
        return {lineHeight, lineHeight};
    case Kind::label: {
        const Size title = fonts_.measure(node.text(), node.resolvedFont);
        // A square of the line's height, a gap of 6 and the title; `placeBase` lays out the same
        // parts with the same numbers.
        return {lineHeight + 6 + title.width, std::max(lineHeight, title.height)};
    }
    case Kind::toggle: {
        const Size title = fonts_.measure(node.text(), node.resolvedFont);
        // A box of 14 and a gap of 6 before the title, which together are the 20 that `placeBase`
        // indents the title by.
        return {14 + 6 + title.width, std::max(14.0, title.height)};
    }
    case Kind::textField:
        return {p.width.value_or(120), lineHeight + 6};
    case Kind::slider:
        return {p.width.value_or(sliderIdealWidth), sliderHeight};
    case Kind::alert:
    case Kind::sheet:
    case Kind::popover:
        // They take no room where they stand.
        return {};
    case Kind::layered:
        // As large as the node that carries the view.
        return node.children.empty() ? Size{} : measure(node.children.front(), p);
    case Kind::safeAreaInset: {
        // Without a bar that takes space the node is as large as its content, and no spacing is
        // added.
        if (node.children.size() < 2 || !takesSpace(node.children[1])) {
            return node.children.empty() ? Size{} : measure(node.children.front(), p);
        }
        const double spacing = number(node, "spacing", 0);
        if (insetAcross(node)) {
            // The bar is measured first, because the content is offered what it leaves: of a
            // height of 500, a bar of 40 and spacing of 8 leave 452.
            const Size bar = measure(node.children[1], {p.width, std::nullopt});
            Proposal inner = p;
            if (p.height) {
                inner.height = std::max(0.0, *p.height - bar.height - spacing);
            }
            const Size content = measure(node.children.front(), inner);
            return {std::max(content.width, bar.width), content.height + bar.height + spacing};
        }
        // The same with the axes swapped, for a bar down the side.
        const Size bar = measure(node.children[1], {std::nullopt, p.height});
        Proposal inner = p;
        if (p.width) {
            inner.width = std::max(0.0, *p.width - bar.width - spacing);
        }
        const Size content = measure(node.children.front(), inner);
        return {content.width + bar.width + spacing, std::max(content.height, bar.height)};
    }
    case Kind::shape:
        return {p.width.value_or(10), p.height.value_or(10)};
    case Kind::picker:
    case Kind::menu: {
        // A picker as wide as its widest entry, so choosing another one moves nothing; a
        // pull-down always shows its own title, and its entries only once it opens.
        double widest =
            node.kind == Kind::menu ? fonts_.measure(titleOf(node), node.resolvedFont).width : 0;
        // Just text entries count towards a picker's width, each in its own font. For a menu the
        // loop changes nothing.
        for (const Node &entry : node.children) {
            if (node.kind == Kind::picker && entry.kind == Kind::text) {
                widest = std::max(widest, fonts_.measure(entry.text(), entry.resolvedFont).width);
            }
        }
        const std::string title = node.kind == Kind::picker ? titleOf(node) : std::string();
        const double label =
            title.empty() ? 0 : fonts_.measure(title, node.resolvedFont).width + titleGap;
        // A bare menu shows its title alone, without the padding and the arrows of a bordered
        // control.
        if (node.isBareMenu()) {
            return {widest, lineHeight};
        }
        return {label + widest + 2 * buttonPaddingX + popUpArrows, lineHeight + 6};
    }
    case Kind::disclosure: {
        Size title = fonts_.measure(titleOf(node), node.resolvedFont);
        // A title wider than the room wraps under itself rather than running past it.
        if (p.width && disclosureIndent + title.width > *p.width) {
            title = fonts_.measure(titleOf(node), node.resolvedFont,
                                   std::max(1.0, *p.width - disclosureIndent));
        }
        Size size{disclosureIndent + title.width, std::max(lineHeight, title.height)};
        // The content is indented like the title and offered the width that remains. Its height is
        // left open, so it always gets its ideal one.
        if (!node.children.empty()) {
            const Size content =
                measure(node.children.front(),
                        {p.width ? std::optional<double>(std::max(0.0, *p.width - disclosureIndent))
                                 : std::nullopt,
                         std::nullopt});
            size.width = std::max(size.width, disclosureIndent + content.width);
            size.height += defaultSpacing + content.height;
        }
        return size;
    }
    case Kind::progress:
        return {progressSide, progressSide};
    case Kind::spacer: {
        const double least = number(node, "minLength", 0);
        // Along its stack a spacer takes the whole offer but never less than its minimum, and it
        // adds nothing across. With no offer it answers with the minimum, which is how a vertical
        // stack learns its natural height.
        if (axis == Axis::horizontal) {
            return {std::max(least, p.width.value_or(least)), 0};
        }
        if (axis == Axis::vertical) {
            return {0, std::max(least, p.height.value_or(least))};
        }
        return {least, least};
    }
    case Kind::divider:
        // The line runs across the stack: in a horizontal stack it is 1 wide and as tall as
        // offered, and elsewhere 1 tall and as wide as offered.
        if (axis == Axis::horizontal) {
            return {1, p.height.value_or(0)};
        }
        return {p.width.value_or(0), 1};
    case Kind::button: {
        const Value *style = node.prop("style");
        const auto *name = style ? std::get_if<std::string>(style) : nullptr;
        const bool bordered = !name || *name == "bordered";
        const double dx = bordered ? 2 * buttonPaddingX : 0;
        const double dy = bordered ? 2 * buttonPaddingY : 0;
        // The height is never passed on to the button's content, so that content is measured at
        // its ideal height for the reduced width.
        Proposal inner;
        if (p.width) {
            inner.width = std::max(0.0, *p.width - dx);
        }
        const Size content = node.children.empty()
                                 ? Size{}
                                 : measureWith(node.children.front(), inner,
                                               node.children.front().modifiers.size(), Axis::none);
        return {content.width + dx, content.height + dy};
    }
    case Kind::viewThatFits: {
        if (node.candidates.empty()) {
            return {};
        }
        // Measures the candidate in place, while `placeBase` copies the chosen one into the
        // children. Passing the axis on lets a chosen spacer still stretch along the surrounding
        // stack.
        const Node &chosen = node.candidates[chosenCandidate(node, p)];
        return measureWith(chosen, p, chosen.modifiers.size(), axis);
    }
    case Kind::geometryReader: {
        // All that is offered; an axis offered nothing takes the content's length.
        const Size content = node.children.empty() ? Size{} : measure(node.children.front(), p);
        return {p.width.value_or(content.width), p.height.value_or(content.height)};
    }
    case Kind::customLayout:
        if (!node.handlers || !node.handlers->layout) {
            return {};
        }
        // The null pointer marks this as measuring, so any `place` call the layout makes here has
        // no effect.
        return node.handlers->layout->sizeThatFits(p, EngineSubviews(*this, node, nullptr));
    case Kind::form:
    case Kind::list:
    case Kind::scroll: {
        // A scroll area: as large as offered, else as its content at its ideal length.
        if (node.children.empty()) {
            return {p.width.value_or(0), p.height.value_or(0)};
        }
        // The scrolling direction is left open so that the content reports its full length. That
        // length is used just where nothing is offered; an area offered 300 by 200 is that large
        // whatever it holds.
        const Size content =
            measure(node.children.front(), scrollsAcross(node) ? Proposal{std::nullopt, p.height}
                                                               : Proposal{p.width, std::nullopt});
        return {p.width.value_or(content.width), p.height.value_or(content.height)};
    }
    case Kind::listRow: {
        const double dx = 2 * ListMetrics::rowInsetX;
        const Size content =
            node.children.empty()
                ? Size{}
                : measure(
                      node.children.front(),
                      {p.width ? std::optional<double>(std::max(0.0, *p.width - dx)) : std::nullopt,
                       std::nullopt});
        // The row fills the offered width, while its height comes from the content plus the insets
        // at top and bottom.
        return {p.width.value_or(content.width + dx), content.height + 2 * ListMetrics::rowInsetY};
    }
    case Kind::section:
        // Measuring and placing share one routine. A null target means nothing is written, and a
        // missing width asks for the ideal one.
        return layoutSection(node, nullptr, {{0, 0}, {p.width.value_or(0), 0}}, !p.width);
    case Kind::component:
    case Kind::scrollReader:
    case Kind::listSection:
        // These kinds are transparent: the axis goes through unchanged, so a spacer wrapped in a
        // component keeps stretching in the stack around it.
        return node.children.empty() ? Size{}
                                     : measureWith(node.children.front(), p,
                                                   node.children.front().modifiers.size(), axis);
    case Kind::zstack: {
        Size size;
        for (const Node &child : node.children) {
            // Layers do not share an extent, so all of them get the full proposal and no axis; the
            // result is the largest width and the largest height, which may come from different
            // children.
            const Size s = measureWith(child, p, child.modifiers.size(), Axis::none);
            size = {std::max(size.width, s.width), std::max(size.height, s.height)};
        }
        return size;
    }
    case Kind::vstack: {
        const double spacing = spacingOf(node);
        const std::size_t count = spacedCount(node);
        // The gaps are counted up front: three visible children with a spacing of 8 start the
        // height at 16.
        Size size{0, count > 1 ? spacing * static_cast<double>(count - 1) : 0};
        // Without an offered height there is nothing to share out, so priorities then have no
        // effect.
        if (p.height && anyChildPrioritised(node)) {
            for (const Size &s : shareExtent(node, true, *p.height, p.width)) {
                size.width = std::max(size.width, s.width);
                size.height += s.height;
            }
            return size;
        }
        std::size_t spacers = 0;
        for (const Node &child : node.children) {
            if (child.kind == Kind::spacer) {
                ++spacers;
            }
            // The open height gives the ideal height of each child, and spacers answer with their
            // minimum.
            const Size s =
                measureWith(child, {p.width, std::nullopt}, child.modifiers.size(), Axis::vertical);
            size.width = std::max(size.width, s.width);
            size.height += s.height;
        }
        // Spacers soak up what is left: children totalling 120 in an offer of 300 make the stack
        // 300 tall. In an offer of 100 it stays 120 and runs past the offer.
        if (spacers > 0 && p.height && *p.height > size.height) {
            size.height = *p.height;
        }
        return size;
    }
    case Kind::hstack: {
        const double spacing = spacingOf(node);
        const std::size_t count = spacedCount(node);
        const double gaps = count > 1 ? spacing * static_cast<double>(count - 1) : 0;
        Size size{gaps, 0};
        // With no width to share, the children stand side by side at their ideal widths.
        if (!p.width) {
            for (const Node &child : node.children) {
                const Size s = measureWith(child, {std::nullopt, p.height}, child.modifiers.size(),
                                           Axis::horizontal);
                size.width += s.width;
                size.height = std::max(size.height, s.height);
            }
            return size;
        }
        // The children's heights are known once the widths are shared out, because text wraps at
        // the width it is given.
        for (const Size &s : shareExtent(node, false, *p.width, p.height)) {
            size.width += s.width;
            size.height = std::max(size.height, s.height);
        }
        return size;
    }
    case Kind::grid: {
        // Must be at least 1, since it divides the width and is the step of the loop over the
        // rows.
        const int columns = static_cast<int>(number(node, "columns", 1));
        const double spacing = number(node, "spacing", defaultSpacing);
        const double rowSpacing = number(node, "rowSpacing", defaultSpacing);
        const double least = number(node, "minColumnWidth", 0);
        double columnWidth = least;
        if (p.width) {
            // The gaps come off before dividing: a width of 320 with 3 columns and a spacing of 10
            // gives (320 - 20) / 3 = 100. The minimum can push the grid beyond its offer.
            columnWidth = std::max(least, (*p.width - spacing * (columns - 1)) / columns);
        } else {
            // With no width offered, all columns are as wide as the widest cell at its ideal size.
            for (const Node &cell : node.children) {
                columnWidth = std::max(
                    columnWidth, measureWith(cell, {}, cell.modifiers.size(), Axis::none).width);
            }
        }
        double height = 0;
        std::size_t rows = 0;
        for (std::size_t start = 0; start < node.children.size();
             start += static_cast<std::size_t>(columns)) {
            double row = 0;
            // The last row may be short, so its end is held to the number of cells.
            for (std::size_t i = start; i < std::min(node.children.size(), start + columns); ++i) {
                const Node &cell = node.children[i];
                row = std::max(row, measureWith(cell, {columnWidth, std::nullopt},
                                                cell.modifiers.size(), Axis::none)
                                        .height);
            }
            height += row;
            ++rows;
        }
        if (rows > 1) {
            height += rowSpacing * static_cast<double>(rows - 1);
        }
        // The width counts every column, even when there are fewer cells than columns.
        return {columnWidth * columns + spacing * (columns - 1), height};
    }
    }
    return {};
}

// Returns one size per child, in the children's own order. Children that take no space keep a zero
// entry, so that `placeBase` can index the result by child.
std::vector<Size> LayoutEngine::shareExtent(const Node &node, bool vertical, double extent,
                                            std::optional<double> cross) const {
    // The least flexible children are offered their share first, so what they leave goes to
    // text that can wrap and to flexible frames; spacers keep only their minimum until every
    // other child has its extent, then share what is left.
    const Axis axis = vertical ? Axis::vertical : Axis::horizontal;
    // Gives the full size together with its length along the stack, so the sharing below need not
    // care about the direction.
    const auto offer = [&](const Node &child, double along) {
        const Proposal p = vertical ? Proposal{cross, along} : Proposal{along, cross};
        const Size s = measureWith(child, p, child.modifiers.size(), axis);
        return std::pair<Size, double>{s, vertical ? s.height : s.width};
    };
    struct Entry {
        std::size_t index;
        double flexibility;
        double least;
        double priority = 0;
    };
    std::vector<Entry> entries;
    std::vector<Entry> spacers;
    std::vector<Size> sizes(node.children.size());
    double reserved = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const Node &child = node.children[i];
        if (!takesSpace(child)) {
            continue;
        }
        // An offer of 0 reveals the least length a child accepts and an infinite one the most; the
        // difference is its flexibility, 0 for a child of fixed length.
        const double least = offer(child, 0.0).second;
        if (child.kind == Kind::spacer) {
            spacers.push_back({i, 0, least});
            reserved += least;
            continue;
        }
        const double most = offer(child, infinity).second;
        const Modifier *priority = child.modifier(ModifierKind::layoutPriority);
        const double rank = priority ? modifierNumber(*priority, "priority").value_or(0) : 0;
        // A rank that is not finite becomes 0. NaN would break the ordering the sort needs, and as
        // it does not even equal itself, the count of equals below could be 0 and would then be
        // divided by.
        entries.push_back({i, most - least, least, std::isfinite(rank) ? rank : 0});
    }
    // The highest priority first; within one, the least flexible first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // The sort is stable, so children equal in both respects are served in the order they
        // stand in.
        return a.priority != b.priority ? a.priority > b.priority : a.flexibility < b.flexibility;
    });
    const std::size_t count = entries.size() + spacers.size();
    // The gaps and the spacers' minimums come off the extent before anything is offered. If they
    // alone exceed it, the children share 0.
    double remaining =
        std::max(0.0, extent - reserved -
                          (count > 1 ? spacingOf(node) * static_cast<double>(count - 1) : 0));
    const auto share = [&](const std::vector<Entry> &group) {
        for (std::size_t at = 0; at < group.size(); ++at) {
            const Entry &entry = group[at];
            const Node &child = node.children[entry.index];
            // Shared among the rest of its priority, keeping back the least the lower ones need.
            std::size_t left = 0;
            double lower = 0;
            // The group is sorted, so the entries from here on have the same priority or a lower
            // one. The current entry counts itself, hence `left` is at least 1.
            for (std::size_t next = at; next < group.size(); ++next) {
                if (group[next].priority == entry.priority) {
                    ++left;
                } else {
                    lower += group[next].least;
                }
            }
            // With 200 left for a fixed child of 60 and a flexible one of equal priority, the
            // fixed one is offered 100 and takes 60, and the flexible one is then offered all of
            // the remaining 140. In the opposite order the flexible one would stop at 100 and
            // leave 40 unused.
            const double offered = std::max(0.0, remaining - lower) / static_cast<double>(left);
            const std::pair<Size, double> given = offer(child, offered);
            // A child may take more than it was offered; the rest then drops to 0 at the lowest,
            // and later children are not offered negative lengths.
            remaining = std::max(0.0, remaining - given.second);
            sizes[entry.index] = given.first;
        }
    };
    share(entries);
    // The minimums held back return to the pot, and the spacers, now last in line, divide
    // everything that is left.
    remaining += reserved;
    share(spacers);
    return sizes;
}

// The counterpart of `measureFresh`: it turns the frame outside modifier k - 1 into the one inside
// it and goes on with k - 1 until the bare node is reached.
void LayoutEngine::placeWith(Node &node, Rect frame, std::size_t k, Axis axis) const {
    // True for the outermost step alone. Here the layer list gets one place per modifier, and the
    // steps further in fill it.
    if (k == node.modifiers.size()) {
        node.placedFrame = frame;
        node.placedLayers.resize(k);
    }
    if (k > 0) {
        // Entry k - 1 is the frame on the outer side of modifier k - 1, so the padding around the
        // content is included.
        node.placedLayers[k - 1] = frame;
    }
    if (k == 0) {
        // The frame left inside all modifiers, where the node's own content goes.
        node.placedContent = frame;
        placeBase(node, frame);
        return;
    }
    const Modifier &m = node.modifiers[k - 1];
    switch (m.kind) {
    case ModifierKind::padding: {
        const double top = modifierNumber(m, "top").value_or(0);
        const double leading = modifierNumber(m, "leading").value_or(0);
        const double dx = leading + modifierNumber(m, "trailing").value_or(0);
        const double dy = top + modifierNumber(m, "bottom").value_or(0);
        // A frame 100 wide at x = 10 with 8 leading and 12 trailing leaves 80 at x = 18. Padding
        // larger than the frame leaves a length of 0, not a negative one.
        placeWith(node,
                  {{frame.origin.x + leading, frame.origin.y + top},
                   {std::max(0.0, frame.size.width - dx), std::max(0.0, frame.size.height - dy)}},
                  k - 1, axis);
        return;
    }
    case ModifierKind::frame: {
        const auto width = modifierNumber(m, "width");
        const auto height = modifierNumber(m, "height");
        Proposal inner;
        inner.width =
            width ? width
                  : std::optional<double>(clampTo(frame.size.width, modifierNumber(m, "minWidth"),
                                                  modifierNumber(m, "maxWidth")));
        inner.height =
            height
                ? height
                : std::optional<double>(clampTo(frame.size.height, modifierNumber(m, "minHeight"),
                                                modifierNumber(m, "maxHeight")));
        // The frame may be larger than what it holds, so the content is measured again to find its
        // own size before it is aligned.
        Size child = measureWith(node, inner, k - 1, axis);
        child = {std::min(child.width, frame.size.width),
                 std::min(child.height, frame.size.height)};
        const std::string_view align = layoutAlignment(m.props);
        const double x = alignedOffset(align, frame.size.width, child.width, false);
        const double y = alignedOffset(align, frame.size.height, child.height, true);
        // In a frame of 200 by 100, content of 80 by 20 aligned "trailing" starts at x = 120 and,
        // centred on the other axis, at y = 40.
        placeWith(node, {{frame.origin.x + x, frame.origin.y + y}, child}, k - 1, axis);
        return;
    }
    case ModifierKind::offset:
    case ModifierKind::position: {
        Rect moved = frame;
        const double x = modifierNumber(m, "x").value_or(0);
        const double y = modifierNumber(m, "y").value_or(0);
        if (m.kind == ModifierKind::offset) {
            // A shift that is not finite counts as 0, so one bad number does not send the whole
            // subtree to an infinite place.
            moved.origin = {frame.origin.x + (std::isfinite(x) ? x : 0),
                            frame.origin.y + (std::isfinite(y) ? y : 0)};
        } else {
            // The coordinates name the centre of the content, measured from the frame's origin:
            // content of 20 by 10 at x = 50 and y = 30 starts at 40 and 25.
            const Size child =
                measureWith(node, {frame.size.width, frame.size.height}, k - 1, axis);
            moved = {{frame.origin.x + (std::isfinite(x) ? x : 0) - child.width / 2,
                      frame.origin.y + (std::isfinite(y) ? y : 0) - child.height / 2},
                     child};
        }
        // With nothing but such modifiers outside, the node itself is drawn and hit where it
        // moved to.
        if (node.placedFrame == frame) {
            // If a padding further out has already narrowed the frame, the two differ and the
            // outer frame stays as it is.
            node.placedFrame = moved;
        }
        placeWith(node, moved, k - 1, axis);
        return;
    }
    default:
        // Modifiers without a geometry of their own pass the frame through. For a fixed size the
        // effect has already gone into the measured size the frame was made from.
        placeWith(node, frame, k - 1, axis);
        return;
    }
}

// Divides the content frame among the children by kind, or records lines and cells for kinds the
// node draws itself. Offers here have to follow those in `measureBase`, or children get frames
// they were not measured for.
void LayoutEngine::placeBase(Node &node, Rect frame) const {
    switch (node.kind) {
    case Kind::form:
    case Kind::list:
    case Kind::scroll:
        if (!node.children.empty()) {
            Node &content = node.children.front();
            // Longer content runs on past the area's end, where the area clips and scrolls it.
            if (scrollsAcross(node)) {
                // The height is cut to the area and centred in it, while the width keeps its full
                // ideal length.
                const Size s = measure(content, {std::nullopt, frame.size.height});
                const double height = std::min(s.height, frame.size.height);
                place(content, {{frame.origin.x, frame.origin.y + (frame.size.height - height) / 2},
                                {s.width, height}});
            } else {
                const Size s = measure(content, {frame.size.width, std::nullopt});
                const double width = std::min(s.width, frame.size.width);
                place(content, {{frame.origin.x + (frame.size.width - width) / 2, frame.origin.y},
                                {width, s.height}});
            }
        }
        return;
    case Kind::listRow:
        if (!node.children.empty()) {
            // The insets taken off here are the ones `measureBase` added to the row.
            const double inner = std::max(0.0, frame.size.width - 2 * ListMetrics::rowInsetX);
            const Size s = measure(node.children.front(), {inner, std::nullopt});
            place(node.children.front(), {{frame.origin.x + ListMetrics::rowInsetX,
                                           frame.origin.y + ListMetrics::rowInsetY},
                                          {std::min(s.width, inner), s.height}});
        }
        return;
    case Kind::section:
        // The same node is passed for reading and for writing, so the walk that measured the
        // section now also places its children.
        layoutSection(node, &node, frame, false);
        return;
    case Kind::alert:
    case Kind::sheet:
        // The card over the window: an alert's in the middle, a sheet's from the top.
        if (!node.children.empty()) {
            Node &card = node.children.front();
            const Size s = measure(card, {frame.size.width, std::nullopt});
            const Size fitted{std::min(s.width, frame.size.width),
                              std::min(s.height, frame.size.height)};
            const double y = node.kind == Kind::alert ? (frame.size.height - fitted.height) / 2 : 0;
            place(card,
                  {{frame.origin.x + (frame.size.width - fitted.width) / 2, frame.origin.y + y},
                   fitted});
        }
        return;
    case Kind::layered:
        if (!node.children.empty()) {
            place(node.children.front(), frame);
        }
        // With two children, the second is the carried view. It is laid over the first and may not
        // exceed its frame.
        if (node.children.size() == 2 && node.children[1].kind != Kind::popover) {
            Node &carried = node.children[1];
            const Size s = measure(carried, {frame.size.width, frame.size.height});
            const Size fitted{std::min(s.width, frame.size.width),
                              std::min(s.height, frame.size.height)};
            // The position is a fraction of the free room: in a frame 200 wide, a view 50 wide
            // goes to 0, 75 or 150 for x = 0, 0.5 or 1. Values outside 0 to 1 are held to the
            // frame's edges.
            const double x = std::clamp(number(node, "x", 0.5), 0.0, 1.0);
            const double y = std::clamp(number(node, "y", 0.5), 0.0, 1.0);
            place(carried, {{frame.origin.x + (frame.size.width - fitted.width) * x,
                             frame.origin.y + (frame.size.height - fitted.height) * y},
                            fitted});
        } else if (node.children.size() == 2) {
            // Laid beside the node by placeModals.
            place(node.children[1], frame);
        }
        return;
    case Kind::safeAreaInset: {
        if (node.children.empty()) {
            return;
        }
        Node &content = node.children.front();
        if (node.children.size() < 2 || !takesSpace(node.children[1])) {
            place(content, frame);
            if (node.children.size() == 2) {
                // An unseen bar still gets an empty frame at the origin, so no frame from an
                // earlier placement lingers on it.
                place(node.children[1], {frame.origin, {}});
            }
            return;
        }
        Node &bar = node.children[1];
        const double spacing = number(node, "spacing", 0);
        const Value *edge = node.prop("edge");
        const std::string side = edge ? std::get<std::string>(*edge) : std::string("bottom");
        if (insetAcross(node)) {
            const Size s = measure(bar, {frame.size.width, std::nullopt});
            const double height = std::min(s.height, frame.size.height);
            const double width = std::min(s.width, frame.size.width);
            // The bar is served first and the content gets the rest: of 500, a bar of 40 and
            // spacing of 8 leave 452. A bar that fills the frame leaves the content a height of 0.
            const double rest = std::max(0.0, frame.size.height - height - spacing);
            const bool top = side == "top";
            place(bar, {{frame.origin.x + (frame.size.width - width) / 2,
                         top ? frame.origin.y : frame.origin.y + frame.size.height - height},
                        {width, height}});
            // Under a top bar the content starts after the bar and the spacing; with a bottom bar
            // it starts at the frame's own edge.
            place(content,
                  {{frame.origin.x, top ? frame.origin.y + height + spacing : frame.origin.y},
                   {frame.size.width, rest}});
            return;
        }
        const Size s = measure(bar, {std::nullopt, frame.size.height});
        const double width = std::min(s.width, frame.size.width);
        const double height = std::min(s.height, frame.size.height);
        const double rest = std::max(0.0, frame.size.width - width - spacing);
        const bool leading = side == "leading";
        // Any side other than "leading" puts the bar at the trailing edge, centred along the
        // height.
        place(bar, {{leading ? frame.origin.x : frame.origin.x + frame.size.width - width,
                     frame.origin.y + (frame.size.height - height) / 2},
                    {width, height}});
        place(content,
              {{leading ? frame.origin.x + width + spacing : frame.origin.x, frame.origin.y},
               {rest, frame.size.height}});
        return;
    }
    case Kind::popover:
        if (!node.children.empty()) {
            place(node.children.front(), frame);
        }
        return;
    case Kind::picker:
    case Kind::menu: {
        // The entries show only once the browser opens the control.
        for (Node &entry : node.children) {
            // They get an empty frame here, so no area is claimed for them in the window.
            entry.placedFrame = {frame.origin, {}};
        }
        // Cells and lines are appended below, so a node placed a second time would otherwise keep
        // its old ones as well.
        node.placedCells.clear();
        node.placedLines.clear();
        const std::string title = node.kind == Kind::picker ? titleOf(node) : std::string();
        double x = frame.origin.x;
        if (!title.empty()) {
            placeTitle(node,
                       {x, frame.origin.y +
                               (frame.size.height - fonts_.lineHeight(node.resolvedFont)) / 2});
            // Held to the frame's right edge, so a title that fills the whole frame leaves a
            // control of width 0 and not a negative one.
            x = std::min(frame.origin.x + frame.size.width,
                         x + fonts_.measure(title, node.resolvedFont).width + titleGap);
        }
        node.placedCells.push_back(
            {{x, frame.origin.y}, {frame.origin.x + frame.size.width - x, frame.size.height}});
        return;
    }
    case Kind::label: {
        // The symbol in a square of the line's height, the title after it, both centred.
        const double lineHeight = fonts_.lineHeight(node.resolvedFont);
        const double y = frame.origin.y + (frame.size.height - lineHeight) / 2;
        node.placedCells = {{{frame.origin.x, y}, {lineHeight, lineHeight}}};
        node.placedLines.clear();
        placeTitle(node, {frame.origin.x + lineHeight + 6, y});
        return;
    }
    case Kind::toggle:
        node.placedLines.clear();
        placeTitle(node, {frame.origin.x + 20,
                          frame.origin.y +
                              (frame.size.height - fonts_.lineHeight(node.resolvedFont)) / 2});
        return;
    case Kind::disclosure: {
        const double lineHeight = fonts_.lineHeight(node.resolvedFont);
        const double inner = std::max(0.0, frame.size.width - disclosureIndent);
        const std::string title = titleOf(node);
        node.placedLines.clear();
        // A title that fits stays on one line; a longer one is broken at the same indented width
        // that `measureBase` wraps it to.
        if (fonts_.measure(title, node.resolvedFont).width <= inner) {
            placeTitle(node, {frame.origin.x + disclosureIndent, frame.origin.y});
        } else {
            double y = frame.origin.y;
            for (const std::string &line : fonts_.lines(title, node.resolvedFont, inner)) {
                node.placedLines.push_back(
                    {line,
                     {{frame.origin.x + disclosureIndent, y},
                      {fonts_.measure(line, node.resolvedFont).width, lineHeight}}});
                y += lineHeight;
            }
        }
        // At least one line high, even if breaking the title yields no lines. Three lines of 16
        // make 48, and the content starts below that.
        const double titleHeight =
            std::max(lineHeight, lineHeight * static_cast<double>(node.placedLines.size()));
        // The single cell covers the title strip over the full width, including the indent in
        // front of the text.
        node.placedCells = {{frame.origin, {frame.size.width, titleHeight}}};
        if (!node.children.empty()) {
            const Size s = measure(node.children.front(), {inner, std::nullopt});
            place(node.children.front(), {{frame.origin.x + disclosureIndent,
                                           frame.origin.y + titleHeight + defaultSpacing},
                                          {std::min(s.width, inner), s.height}});
        }
        return;
    }
    case Kind::geometryReader:
        // The callback learns the size the reader really got. It runs before `content` is bound
        // below, so that reference is taken from the children as the call leaves them.
        if (readerPlacement_ && readerPlacement_(node, frame.size)) {
            // Every node on the way here was measured with the old content: the next pass
            // measures and places them afresh.
            for (Node *above : placing_) {
                // The path includes the reader itself, which `placeNode` pushed last.
                changed(*above);
            }
        }
        if (!node.children.empty()) {
            Node &content = node.children.front();
            const Size s = measure(content, {frame.size.width, frame.size.height});
            place(content,
                  {frame.origin,
                   {std::min(s.width, frame.size.width), std::min(s.height, frame.size.height)}});
        }
        return;
    case Kind::customLayout:
        if (node.handlers && node.handlers->layout) {
            // The subviews get the node twice, once to measure from and once to write to, which
            // makes their `place` effective.
            node.handlers->layout->placeSubviews(frame, EngineSubviews(*this, node, &node));
        }
        return;
    case Kind::viewThatFits:
        // The children go on living until the outermost call ends: the memo is keyed by
        // address, and a new node at an old one's place would find the old one's sizes.
        retire(std::move(node.children));
        // The vector was moved from, so it is cleared to be certain that the chosen candidate
        // becomes the only child.
        node.children.clear();
        if (!node.candidates.empty()) {
            // A copy goes into the children and the candidates stay as they are, so another frame
            // can lead to another choice next time.
            node.children.push_back(
                node.candidates[chosenCandidate(node, {frame.size.width, frame.size.height})]);
        }
        // From here on the chosen candidate is placed like any single child, centred in the frame.
        [[fallthrough]];
    case Kind::button:
    case Kind::component:
    case Kind::scrollReader:
    case Kind::listSection:
    case Kind::zstack:
        for (Node &child : node.children) {
            // All children get the whole frame as their offer and are centred in it independently,
            // so those of a z-stack lie over one another.
            const Size s = measure(child, {frame.size.width, frame.size.height});
            const Size fitted{std::min(s.width, frame.size.width),
                              std::min(s.height, frame.size.height)};
            place(child, {{frame.origin.x + (frame.size.width - fitted.width) / 2,
                           frame.origin.y + (frame.size.height - fitted.height) / 2},
                          fitted});
        }
        return;
    case Kind::vstack:
    case Kind::hstack: {
        const bool vertical = node.kind == Kind::vstack;
        const Axis axis = vertical ? Axis::vertical : Axis::horizontal;
        const double spacing = spacingOf(node);
        const std::string_view align = layoutAlignment(node.props);
        // A vertical stack's children at their ideal heights, spacers sharing what is left, unless
        // a child has a layout priority; then, as a horizontal one's widths always are, at the
        // extents shared out by priority as when it was measured.
        std::vector<Size> sizes;
        double used = 0;
        std::size_t spacers = 0;
        if (vertical && anyChildPrioritised(node)) {
            // Spacers are not counted on this path, since `shareExtent` has already stretched
            // them; `extra` then stays 0.
            sizes = shareExtent(node, true, frame.size.height, frame.size.width);
            for (const Size &s : sizes) {
                used += s.height;
            }
        } else if (vertical) {
            for (const Node &child : node.children) {
                const Size s = measureWith(child, {frame.size.width, std::nullopt},
                                           child.modifiers.size(), axis);
                spacers += child.kind == Kind::spacer ? 1 : 0;
                used += s.height;
                // Children that take no space get an entry too, because the sizes are looked up by
                // child index below.
                sizes.push_back(s);
            }
        } else {
            sizes = shareExtent(node, false, frame.size.width, frame.size.height);
            for (const Size &s : sizes) {
                used += s.width;
            }
        }
        const std::size_t count = spacedCount(node);
        used += count > 1 ? spacing * static_cast<double>(count - 1) : 0;
        const double extent = vertical ? frame.size.height : frame.size.width;
        // What the children leave over is split evenly: a frame of 300 with 180 used and two
        // spacers adds 60 to each spacer. If the children overrun the frame, nothing is added.
        const double extra =
            spacers > 0 ? std::max(0.0, extent - used) / static_cast<double>(spacers) : 0;
        double cursor = 0;
        bool first = true;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            Node &child = node.children[i];
            if (!takesSpace(child)) {
                // An empty frame at the stack's origin, with neither a gap nor any movement of the
                // cursor.
                child.placedFrame = {{frame.origin.x, frame.origin.y}, {}};
                continue;
            }
            // The gap goes in front of every visible child but the first, which makes the same
            // count - 1 gaps that `used` includes.
            if (!first) {
                cursor += spacing;
            }
            first = false;
            Size s = sizes[i];
            if (child.kind == Kind::spacer) {
                (vertical ? s.height : s.width) += extra;
            }
            if (vertical) {
                // Just the length across the stack is cut to the frame. Along it a child keeps its
                // size, so an overfull stack runs past its end.
                s.width = std::min(s.width, frame.size.width);
                const double x = alignedOffset(align, frame.size.width, s.width, false);
                place(child, {{frame.origin.x + x, frame.origin.y + cursor}, s});
                cursor += s.height;
            } else {
                s.height = std::min(s.height, frame.size.height);
                const double y = alignedOffset(align, frame.size.height, s.height, true);
                place(child, {{frame.origin.x + cursor, frame.origin.y + y}, s});
                cursor += s.width;
            }
        }
        return;
    }
    case Kind::grid: {
        const int columns = static_cast<int>(number(node, "columns", 1));
        const double spacing = number(node, "spacing", defaultSpacing);
        const double rowSpacing = number(node, "rowSpacing", defaultSpacing);
        // The same formula as in `measureBase`, now with the width the grid really got.
        const double columnWidth = std::max(number(node, "minColumnWidth", 0),
                                            (frame.size.width - spacing * (columns - 1)) / columns);
        double y = frame.origin.y;
        for (std::size_t start = 0; start < node.children.size();
             start += static_cast<std::size_t>(columns)) {
            const std::size_t end = std::min(node.children.size(), start + columns);
            double row = 0;
            for (std::size_t i = start; i < end; ++i) {
                // The row's height has to be known before its first cell is placed, because
                // shorter cells are aligned within it. Measuring again in the second loop finds
                // the size in the memo.
                row = std::max(row, measure(node.children[i], {columnWidth, std::nullopt}).height);
            }
            for (std::size_t i = start; i < end; ++i) {
                Node &cell = node.children[i];
                const Size s = measure(cell, {columnWidth, std::nullopt});
                // With columns of 100 and a spacing of 10, the third cell of a row starts 220 from
                // the grid's edge.
                const double x =
                    frame.origin.x + static_cast<double>(i - start) * (columnWidth + spacing);
                // A cell narrower than its column sits where the grid aligns its cells.
                const double width = std::min(s.width, columnWidth);
                place(cell,
                      {{x + alignedOffset(layoutAlignment(node.props), columnWidth, width, false),
                        y + alignedOffset(layoutAlignment(node.props), row, s.height, true)},
                       {width, s.height}});
            }
            y += row + rowSpacing;
        }
        return;
    }
    case Kind::text:
    case Kind::link:
        placeLines(node, frame);
        return;
    default:
        return;
    }
}

// Runs down the section once for both purposes, so the measured height and the placed rows cannot
// drift apart. With `placing` set, `node` is that same node, and child i is the same child in
// both. With `ideal`, no width is offered and the widest child decides.
Size LayoutEngine::layoutSection(const Node &node, Node *placing, Rect frame, bool ideal) const {
    // The children are the header, the rows and the footer; what is `empty` takes no room.
    const double insetX = FormMetrics::rowInsetX;
    const double insetY = FormMetrics::rowInsetY;
    const std::optional<double> inner =
        ideal ? std::nullopt : std::optional<double>(std::max(0.0, frame.size.width - 2 * insetX));
    if (placing) {
        placing->placedCells.clear();
    }
    Size size;
    const double x = frame.origin.x;
    double y = frame.origin.y;
    bool above = false;
    bool inCard = false;
    // With no children this wraps round to a huge value, which goes unused because the loop does
    // not run.
    const std::size_t last = node.children.size() - 1;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const Node &child = node.children[i];
        if (!takesSpace(child)) {
            if (placing) {
                placing->children[i].placedFrame = {{x, y}, {}};
            }
            continue;
        }
        // The role follows from the position: the first child is the header and the last the
        // footer, and they must be present as empty nodes when a section has none, or a row would
        // be taken for one of them.
        const bool row = i != 0 && i != last;
        // The spacing falls between the header and the rows and before the footer, not between
        // rows: a header, two rows and a footer get it twice. Nothing goes above the first visible
        // child.
        if (above && (row ? !inCard : true)) {
            y += FormMetrics::headerSpacing;
        }
        const Size s = measure(child, {inner, std::nullopt});
        const double width = inner ? std::min(s.width, *inner) : s.width;
        const double rise = row ? insetY : 0;
        if (placing) {
            place(placing->children[i], {{x + insetX, y + rise}, {width, s.height}});
            if (row) {
                // The cell spans the full section width and the vertical insets, while the child
                // inside it is indented on both sides.
                placing->placedCells.push_back({{x, y}, {frame.size.width, s.height + 2 * rise}});
            }
        }
        size.width = std::max(size.width, width + 2 * insetX);
        y += s.height + 2 * rise;
        above = true;
        inCard = row;
    }
    size.height = y - frame.origin.y;
    // Outside the ideal case the section fills the width it was given, however narrow its children
    // are.
    if (!ideal) {
        size.width = frame.size.width;
    }
    return size;
}

// Appends one line at its natural width without wrapping or cutting it, so callers clear
// `placedLines` beforehand.
void LayoutEngine::placeTitle(Node &node, Point at) const {
    const std::string title = titleOf(node);
    node.placedLines.push_back(
        {title,
         {at,
          {fonts_.measure(title, node.resolvedFont).width, fonts_.lineHeight(node.resolvedFont)}}});
}

// Cuts a line that is too wide and puts an ellipsis where text is missing. It works on grapheme
// clusters, so an accent or a joined emoji is not torn from its base. The clusters are views into
// `line`, which has to stay unchanged until the result is built.
std::string LayoutEngine::shortened(const std::string &line, const platform::Font &font,
                                    double width, std::string_view mode) const {
    static constexpr std::string_view ellipsis = "\u2026";
    const std::vector<std::string_view> clusters = unicode::graphemes(line);
    // The text with `kept` clusters left: at its end, at its start, or split around the middle.
    const auto cut = [&](std::size_t kept) {
        std::string out;
        // `head` is the number of clusters kept in front of the ellipsis. Keeping 3 of "abcdef"
        // gives "…def" for "head", "ab…f" for "middle" and "abc…" for any other mode, the empty
        // one included.
        const std::size_t head = mode == "head" ? 0 : mode == "middle" ? (kept + 1) / 2 : kept;
        for (std::size_t i = 0; i < head; ++i) {
            out += clusters[i];
        }
        // Spaces in front of the ellipsis are dropped, so keeping 4 clusters of "one two" gives
        // "one…" without a gap.
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        out += ellipsis;
        for (std::size_t i = clusters.size() - (kept - head); i < clusters.size(); ++i) {
            out += clusters[i];
        }
        return out;
    };
    // The most clusters that fit with the ellipsis; widths grow with what is kept.
    std::size_t low = 0;
    // The caller passes only lines that do not fit, so at least one cluster has to go.
    std::size_t high = clusters.empty() ? 0 : clusters.size() - 1;
    while (low < high) {
        // Rounded up, or the search would never end with two values left: for 3 and 4 it tries 4,
        // where rounding down would try 3 again and again.
        const std::size_t middle = (low + high + 1) / 2;
        if (fonts_.measure(cut(middle), font).width <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // If not even one cluster fits, the ellipsis stands alone, whether or not it fits the width.
    return cut(low);
}

// Returns the factor the font size is to be multiplied by, between the modifier's minimum and 1.
// Measuring calls it with the offer and `placeLines` with the final frame, so the two results can
// differ.
double LayoutEngine::fittedScale(const Node &node, double width,
                                 std::optional<double> height) const {
    const Modifier *minimum = node.modifier(ModifierKind::minimumScaleFactor);
    const double factor = minimum ? modifierNumber(*minimum, "factor").value_or(1) : 1;
    // Written as a negated range test so that a NaN factor is caught too. A factor of 1 or more
    // leaves nothing to shrink, and an infinite width always has room.
    if (!(factor > 0 && factor < 1) || !std::isfinite(width)) {
        return 1;
    }
    const std::string content = node.text();
    const Modifier *limit = node.modifier(ModifierKind::lineLimit);
    const double most = limit ? modifierNumber(*limit, "lines").value_or(0) : 0;
    if (most <= 0 && !height) {
        // Free to wrap onto as many lines as it needs: it always fits.
        return 1;
    }
    const auto fits = [&](double scale) {
        platform::Font font = node.resolvedFont;
        font.size *= scale;
        if (most == 1 || node.kind == Kind::link) {
            return fonts_.measure(content, font).width <= width &&
                   (!height || fonts_.lineHeight(font) <= *height);
        }
        const std::vector<std::string> lines = fonts_.lines(content, font, width);
        if (most > 0 && static_cast<double>(lines.size()) > most) {
            return false;
        }
        if (height && static_cast<double>(lines.size()) * fonts_.lineHeight(font) > *height) {
            return false;
        }
        // A word that cannot be broken may stay wider than the room even when the number of lines
        // is right, so the width of each line is checked as well.
        return std::all_of(lines.begin(), lines.end(), [&](const std::string &line) {
            return fonts_.measure(line, font).width <= width;
        });
    };
    if (fits(1)) {
        return 1;
    }
    // The largest scale that fits, to a thousandth of the size.
    double low = factor;
    double high = 1;
    // If even the smallest size is too large, that size is used all the same, and `placeLines`
    // shortens what still does not fit.
    if (!fits(low)) {
        return factor;
    }
    // Throughout, `low` is a scale that fits and `high` one that does not. From a minimum of 0.5
    // the range of 0.5 is halved nine times before it falls below 0.001.
    while (high - low > 0.001) {
        const double middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

// Breaks the text into the lines that get drawn, in this order: scale the font, wrap, merge lines
// beyond the limit, shorten, align. Each step relies on the one before, as wrapping needs the
// final font and shortening the merged last line.
void LayoutEngine::placeLines(Node &node, Rect frame) const {
    node.placedLines.clear();
    node.placedFontScale = node.modifier(ModifierKind::minimumScaleFactor)
                               ? fittedScale(node, frame.size.width, frame.size.height)
                               : 1;
    platform::Font drawnFont = node.resolvedFont;
    drawnFont.size *= node.placedFontScale;
    const std::string content = node.text();
    const Modifier *limit = node.modifier(ModifierKind::lineLimit);
    const double most = limit ? modifierNumber(*limit, "lines").value_or(0) : 0;
    std::vector<std::string> lines;
    if (most == 1 || node.kind == Kind::link) {
        // Kept whole even if too wide; the shortening below then cuts it to the frame.
        lines.push_back(content);
    } else {
        lines = fonts_.lines(content, drawnFont, frame.size.width);
    }
    if (most > 0 && static_cast<double>(lines.size()) > most) {
        // The last line kept holds the rest of the text, to be cut short below.
        const std::size_t kept = static_cast<std::size_t>(most);
        // With a limit of 2 and four wrapped lines, the second becomes lines two, three and four
        // joined by spaces, so a cut in the middle or at the head can still show the true end of
        // the text.
        for (std::size_t i = kept; i < lines.size(); ++i) {
            lines[kept - 1] += " " + lines[i];
        }
        lines.resize(kept);
    }
    const Modifier *truncation = node.modifier(ModifierKind::truncation);
    // Without the modifier the mode is empty, which cuts at the end. Where the modifier exists it
    // must carry a `mode` string, since `at` and `std::get` throw otherwise.
    const std::string mode = truncation ? std::get<std::string>(truncation->props.at("mode")) : "";
    for (std::string &line : lines) {
        if (fonts_.measure(line, drawnFont).width > frame.size.width) {
            line = shortened(line, drawnFont, frame.size.width, mode);
        }
    }
    const Modifier *aligned = node.modifier(ModifierKind::multilineAlignment);
    // Text without the modifier starts at the leading edge. With it, `layoutAlignment` applies its
    // own default of "center" if no alignment is given.
    const std::string_view align = aligned ? layoutAlignment(aligned->props) : "leading";
    const double lineHeight = fonts_.lineHeight(drawnFont);
    double y = frame.origin.y;
    for (std::string &line : lines) {
        // Measured after the shortening, as that changed the text, and held to the frame for an
        // ellipsis that is itself too wide.
        const double width = std::min(fonts_.measure(line, drawnFont).width, frame.size.width);
        const double x = frame.origin.x + alignedOffset(align, frame.size.width, width, false);
        node.placedLines.push_back({std::move(line), {{x, y}, {width, lineHeight}}});
        // Lines follow each other at the scaled font's line height from the top of the frame, and
        // no check is made against its bottom edge.
        y += lineHeight;
    }
}

} // namespace moorlane::ui
