// Sizes and frames of an expanded view tree: stacks with spacing and alignment, padding,
// frames, fixed sizes, grids, and text measured through Fonts. Host uses it; it keeps no state
// between calls (within one call, or one session of passes, it remembers what it measured and
// placed, see below).
//
//     ui::LayoutEngine layout(fonts);
//     Size ideal = layout.measure(tree, {});                // each axis at its ideal size
//     layout.place(tree, {{0, 0}, {320, ideal.height}});    // every node's frame, y down
//
// A horizontal stack offers its width to the least flexible children first, as the system's
// stacks do; vertical stacks give their children their ideal heights and the rest to spacers.
#pragma once

#include "foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class Fonts;
struct Font;
} // namespace moorlane::platform

namespace moorlane::ui {

class Node;
struct Proposal;

class LayoutEngine {
  public:
    // Between children of a stack and columns of a grid when none is given.
    static constexpr double defaultSpacing = 8;
    // Around a bordered button's title: left and right, top and bottom.
    static constexpr double buttonPaddingX = 8;
    static constexpr double buttonPaddingY = 3;
    static constexpr double progressSide = 16;
    static constexpr double sliderIdealWidth = 160;
    static constexpr double sliderHeight = 20;
    // Beside a pop-up's or a pull-down's title, for its arrows; between a control's title and
    // the control.
    static constexpr double popUpArrows = 20;
    static constexpr double titleGap = 6;
    // A disclosure's triangle column, which its content is indented by too.
    static constexpr double disclosureIndent = 16;

    explicit LayoutEngine(const platform::Fonts &fonts);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine &) = delete;
    LayoutEngine &operator=(const LayoutEngine &) = delete;

    // Asked when a geometry reader is placed, with the size its content is offered there: the
    // host may build the content again for that size (retiring the old children first) and
    // answer true; the new content is then placed in the same call. None: readers are placed
    // with the content they have.
    void setReaderPlacement(std::function<bool(Node &reader, Size offered)> rebuild) {
        readerPlacement_ = std::move(rebuild);
    }
    // Keeps nodes taken out of the tree alive until the outermost call ends, so that no node
    // made meanwhile takes the address of one measured before.
    void retire(std::vector<Node> nodes) const;

    Size measure(const Node &node, const Proposal &proposal) const;
    void place(Node &node, Rect frame) const;
    // Between a popover and the edge of the node it points at.
    static constexpr double popoverArrow = 10;

    // Lays every alert and sheet in the tree over the window, and every popover beside its
    // node, after `place`.
    void placeModals(Node &root, Rect window) const;

    // The passes of one Host::layout over one tree: what a pass measured and where it placed
    // each node stand for the next pass, but for the nodes above content a reader built in place
    // (measured with the old content). A node placed again at the frame of the last pass, with
    // nothing built in place below it since, keeps that placement rather than being placed
    // afresh: the second pass that settles a page built in place then costs a walk of the
    // changed path rather than the whole page. The session ends with the outermost call.
    class Session {
      public:
        explicit Session(const LayoutEngine &engine);
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

      private:
        const LayoutEngine &engine_;
    };
    // Between two passes of a session: forgets what was measured of the nodes above content
    // built in place during the pass.
    void endPass() const;
    // The node's content changed since the session measured and placed it (a component inside
    // it built again): from the next pass on it is measured and placed afresh. Its old content
    // must be retired, not dropped.
    void changed(Node &node) const;
    // The tree was built again: nothing measured or placed before stands.
    void forgetAll() const;

  private:
    void placePopover(Node &popover, Rect anchor, Rect window) const;
    std::size_t chosenCandidate(const Node &node, const Proposal &proposal) const;
    enum class Axis { none, vertical, horizontal };
    Size measureWith(const Node &node, const Proposal &proposal, std::size_t modifiers,
                     Axis axis) const;
    Size measureBase(const Node &node, const Proposal &proposal, Axis axis) const;
    void placeWith(Node &node, Rect frame, std::size_t modifiers, Axis axis) const;
    void placeBase(Node &node, Rect frame) const;
    void placeLines(Node &node, Rect frame) const;
    // The share of its size a text under a minimum scale factor is drawn at to fit the width
    // within its line limit (and the height, when given); 1 when it fits as it is or has none.
    double fittedScale(const Node &node, double width, std::optional<double> height) const;
    // Each child's size in a stack of that extent along its axis (a height for a vertical one):
    // higher layout priorities first, then the least flexible, spacers last.
    std::vector<Size> shareExtent(const Node &node, bool vertical, double extent,
                                  std::optional<double> cross) const;
    // A line cut short with an ellipsis to fit the width: at its end, or at the start or in the
    // middle for those truncation modes.
    std::string shortened(const std::string &line, const platform::Font &font, double width,
                          std::string_view mode) const;
    // A control's title on one line at a point.
    void placeTitle(Node &node, Point at) const;
    // Measures a section at the frame's width (its ideal width when `ideal`), and places its
    // parts when `placing` is the node itself.
    Size layoutSection(const Node &node, Node *placing, Rect frame, bool ideal) const;

    // Stacks measure their children at several proposals, and nested stacks again for each of
    // theirs: within one outermost call every node is measured once per proposal. The tree does
    // not change meanwhile, but where placing replaces a node's children (a view that fits
    // puts in its chosen candidate): the children replaced are kept until the call ends, so
    // that no new node takes the address of one measured before, and what was measured stands.
    struct MeasureKey {
        const Node *node = nullptr;
        std::size_t modifiers = 0;
        Axis axis = Axis::none;
        bool hasWidth = false;
        bool hasHeight = false;
        double width = 0;
        double height = 0;
        bool operator==(const MeasureKey &) const = default;
    };
    // What one pass measured, in open addressing: a pass measures thousands of nodes, and a
    // table whose slots are kept from pass to pass allocates nothing once it has grown. A slot
    // is filled when it carries the current generation; forgetting all starts the next one.
    struct MeasureSlot {
        MeasureKey key;
        Size size;
        std::uint32_t generation = 0;
    };
    // The table an engine of this thread left behind, taken by the next one made: a page's
    // pass grows it to tens of thousands of slots, and every host would else grow and clear
    // its own from nothing. The generation goes with it, so no slot of the last engine's
    // passes counts as filled for the next.
    struct SpareTable {
        std::vector<MeasureSlot> slots;
        std::uint32_t generation = 1;
    };
    static SpareTable *spareTable();
    // The largest measure table kept from one pass to the next: a very large one from one huge
    // tree is dropped rather than kept for every later pass.
    static constexpr std::size_t largestKeptTable = std::size_t{1} << 16;
    static std::size_t hashOf(const MeasureKey &key) noexcept;
    // Starts the next generation of the measure table: every slot counts as empty.
    void nextGeneration() const;
    const Size *remembered(const MeasureKey &key) const;
    void remember(const MeasureKey &key, Size size) const;
    void forget() const;
    // The outermost call forgets what it measured when it ends.
    class Pass {
      public:
        explicit Pass(const LayoutEngine &engine);
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

      private:
        const LayoutEngine &engine_;
    };
    Size measureFresh(const Node &node, const Proposal &proposal, std::size_t modifiers,
                      Axis axis) const;
    // Places the node and its subtree, keeping it on the path of nodes being placed.
    void placeNode(Node &node, Rect frame) const;
    // Whether the node keeps what the last pass of the session placed at that frame.
    bool keepsPlacement(const Node &node, Rect frame) const;
    // A stamp no pass of any engine had before.
    static std::uint64_t nextPass();

    const platform::Fonts &fonts_;
    mutable std::vector<MeasureSlot> measured_;
    // The children replaced during the outermost call (vectors of nodes, type-erased because
    // the node is only declared here).
    mutable std::vector<std::shared_ptr<void>> replaced_;
    std::function<bool(Node &, Size)> readerPlacement_;
    mutable std::size_t filled_ = 0;
    mutable std::uint32_t generation_ = 1;
    mutable int depth_ = 0;
    // The session: how many are open, the pass now and the first pass whose placements count.
    mutable int sessions_ = 0;
    mutable std::uint64_t pass_ = 0;
    mutable std::uint64_t sessionStart_ = 0;
    // The nodes being placed, outermost first, and those above content built in place during
    // this pass.
    mutable std::vector<Node *> placing_;
    mutable std::vector<Node *> changed_;
};

} // namespace moorlane::ui
