// The declarative view tree: a screen written as nested values of stacks, texts, controls and
// modifiers, which a Host (ui/Host.h) expands, measures, drives and dumps.
//
//     ui::Node row = ui::hstack({.align = ui::Alignment::center},
//                               ui::image("doc"), ui::text(name).lineLimit(1), ui::spacer())
//                        .padding(6)
//                        .onTap(2, [=] { open(path); })
//                        .accessibilityLabel(name);
//
// A Node is a value: kind, props, modifiers in the order written (the last one is the
// outermost) and children. Handlers live beside the props and are never dumped or compared.
// Identity is structural (position and kind under the parent), or an explicit `.id(...)`; state
// kept by a component (ui::component) lives as long as a node of its identity is in the tree.
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Url.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/State.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace moorlane::platform {
class Image;
class View;
} // namespace moorlane::platform

namespace moorlane::ui {

class ItemProvider;
class Node;

// A prop's or modifier's value: what a dump shows and a test sets.
using Value = std::variant<bool, double, std::string>;

// A node's or a modifier's props by name, in name order, as an ordered map gives them: a node
// carries a few, and a tree of thousands is made and dropped at every build, so they are kept
// in one sorted array rather than a node apiece. Inserting may move the entries: references
// and iterators into it last until the next insertion.
class Props {
  public:
    using value_type = std::pair<std::string, Value>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    Props() = default;
    // A later entry of a name already given is left out, as a map's constructor does.
    Props(std::initializer_list<value_type> entries);

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The entry of the name, made with `false` when missing.
    Value &operator[](std::string_view key);
    // Throws std::out_of_range when missing.
    Value &at(std::string_view key);
    const Value &at(std::string_view key) const;
    // Adds the entry unless the name has one; the entry of the name, and whether it was added.
    std::pair<iterator, bool> emplace(std::string key, Value value);
    // Takes the entries of names it lacks from `other`, which keeps the rest.
    void merge(Props &other);
    void merge(Props &&other) { merge(other); }
    // Room for this many entries, so that adding them one by one allocates once.
    void reserve(std::size_t count) { entries_.reserve(count); }

    friend bool operator==(const Props &, const Props &) = default;

  private:
    // Puts the entry at its place in name order; the first one makes room for a few.
    iterator insert(const_iterator slot, std::string key, Value value);

    std::vector<value_type> entries_;
};
// The prop of that key, or nullptr.
const Value *findProp(const Props &props, std::string_view key);

enum class Kind {
    empty,
    vstack,
    hstack,
    zstack,
    text,
    image,
    label,
    button,
    link,
    spacer,
    divider,
    toggle,
    textField,
    grid,
    progress,
    component,
    scrollReader,
    viewThatFits,
    customLayout,
    form,
    section,
    scroll,
    list,
    listRow,
    // A group of a list's rows, set apart from the next group.
    listSection,
    slider,
    picker,
    menu,
    disclosure,
    alert,
    sheet,
    shape,
    geometryReader,
    // A node with a view carried beside it: drawn over it or behind it, or a popover from it.
    layered,
    safeAreaInset,
    popover,
    // An invisible element that takes every key while it is its host's first responder.
    keyCapture,
};
std::string_view kindName(Kind kind);

// Across a vertical stack (leading, center, trailing) or a horizontal one (top, center, bottom).
enum class Alignment { leading, center, trailing, top, bottom };

// The system's text styles; their sizes follow the environment's text scale.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};
platform::Font fontFor(TextStyle style, double textScale = 1,
                       std::optional<platform::FontWeight> weight = std::nullopt);

// Colours a node may be drawn in: a fixed one or one the appearance decides.
enum class Shade { primary, secondary, accent };

enum class Truncation { head, middle, tail };
enum class Edge { top, leading, bottom, trailing };
// What an accessibility element says it is, beyond its kind.
enum class AccessibilityTrait { selected, header, button, group };
// How a node's children reach assistive clients: merged into the node's one element, as
// elements inside it, or not at all.
enum class AccessibilityChildren { combine, contain, ignore };
enum class ButtonStyle { bordered, borderless, plain };
// What a button's action does, as its look tells: a destructive one (removing, deleting) is
// drawn in red.
enum class ButtonRole { normal, destructive };
// How a list draws itself: plain on its own content background, or in a sidebar, over the
// sidebar's own material (no background of its own).
enum class ListStyle { plain, sidebar };
enum class ShortcutRole { defaultAction, cancelAction };

enum class ModifierKind {
    padding,
    frame,
    fixedSize,
    font,
    fontWeight,
    foreground,
    background,
    opacity,
    disabled,
    colorScheme,
    textScale,
    contrast,
    id,
    anchor,
    probe,
    lineLimit,
    truncation,
    multilineAlignment,
    buttonStyle,
    keyboardShortcut,
    contentShape,
    accessibility,
    focused,
    onTap,
    onHover,
    onAppear,
    onDisappear,
    task,
    onDrop,
    onDrag,
    contextMenu,
    onKey,
    animation,
    transition,
    help,
    environment,
    preference,
    onPreferenceChange,
    onGeometry,
    monospacedDigit,
    offset,
    position,
    zIndex,
    layoutPriority,
    minimumScaleFactor,
    measuredPreference,
    onKeyPress,
    onMoveCommand,
    onDeleteCommand,
    gesture,
    onContinuousHover,
    coordinateSpace,
    onChange,
    clipShape,
    focusable,
    listStyle,
    scrollContentBackground,
};
std::string_view modifierName(ModifierKind kind);

struct Modifier {
    ModifierKind kind;
    Props props{};
};

struct StackOptions {
    Alignment align = Alignment::center;
    // Nothing: the default spacing.
    std::optional<double> spacing{};
};

struct GridOptions {
    int columns = 1;
    double minColumnWidth = 0;
    // Nothing: the default spacing.
    std::optional<double> spacing{};
    std::optional<double> rowSpacing{};
    Alignment align = Alignment::center;
};

struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
};

// A frame modifier: fixed sizes, or bounds the content is held within (infinity: as large as
// offered).
struct FrameSpec {
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<double> minWidth{};
    // The length taken where nothing is offered (an ideal size is asked), within min and max.
    std::optional<double> idealWidth{};
    std::optional<double> maxWidth{};
    std::optional<double> minHeight{};
    std::optional<double> idealHeight{};
    std::optional<double> maxHeight{};
    Alignment align = Alignment::center;
};
inline constexpr double infinity = std::numeric_limits<double>::infinity();

// A menu's entries, as data: commands, dividers, submenus and sections (see the helpers by
// `menu` below).
struct MenuItem {
    std::string title;
    std::function<void()> action{};
    bool destructive = false;
    bool enabled = true;
    bool separator = false;
    // A check mark before the title.
    bool checked = false;
    // A symbol before the title (none when empty), and a second line under it (none when empty).
    std::string image{};
    std::string subtitle{};
    // The entries of the submenu the entry opens; an entry with any runs no action of its own.
    std::vector<MenuItem> submenu{};
    // The entries of a section: shown in place, under the title (when not empty) as a header
    // that cannot be chosen, set apart from their neighbours by dividers.
    bool section = false;
};

// What a drop target does: the types it takes, the flag it raises while a drag is over it,
// and what it does with the dropped items (true: taken).
struct DropTarget {
    std::vector<std::string> types;
    std::function<void(bool)> targeted;
    std::function<bool(std::vector<std::shared_ptr<ItemProvider>>)> perform;
};

// A key as the tree hears it: its code (platform/input/KeyCodes.h), its characters without the
// modifiers, the modifier keys and keyboard flags, and whether it was pressed or repeats.
enum class KeyPhase { down, repeat };
struct KeyPress {
    std::uint16_t keyCode = 0;
    std::string charactersIgnoringModifiers{};
    platform::ModifierFlags modifiers{};
    KeyPhase phase = KeyPhase::down;
};
// What the arrow keys ask a focused node to do.
enum class MoveDirection { left, right, up, down };

// Where a gesture's locations are measured from: the node's own frame, the host's root (the
// window), or the frame of the node named so with coordinateSpace(name).
struct CoordinateSpace {
    enum class Kind { local, global, named };
    Kind kind = Kind::local;
    std::string name{};

    static CoordinateSpace local() { return {}; }
    static CoordinateSpace global() { return {Kind::global, {}}; }
    static CoordinateSpace named(std::string name) { return {Kind::named, std::move(name)}; }
};

// One change of a drag, in its coordinate space.
struct DragValue {
    Point startLocation{};
    Point location{};
    Size translation{};
    platform::ModifierFlags modifiers{};
};

// A drag on a node, from a press on it to the release (Host::pointer). It begins once the
// pointer has moved more than the minimum distance (0 to 4 points) from the press; then every
// move reports a change, the release the end. A press that never began a drag is a tap, which
// `tap` hears. `cancelled` hears a drag ended otherwise (Host::cancelGestures, or its node
// leaving the tree); `reset` runs after the end and after a cancel, where gesture-scoped state
// goes back to where it started.
struct DragGesture {
    double minimumDistance = 0;
    CoordinateSpace space{};
    std::function<void(const DragValue &)> changed{};
    std::function<void(const DragValue &)> ended{};
    std::function<void()> cancelled{};
    std::function<void()> tap{};
    std::function<void()> reset{};
    // The tap again, told where the press was (start and location, in the gesture's space).
    std::function<void(const DragValue &)> tapAt{};
};

// The size offered to a node; nothing on an axis: its ideal size there.
struct Proposal {
    std::optional<double> width{};
    std::optional<double> height{};
};

enum class Axis { horizontal, vertical };

// The children of a custom layout, as its layout sees them.
class Subviews {
  public:
    virtual ~Subviews() = default;
    virtual std::size_t size() const = 0;
    virtual Size sizeThatFits(std::size_t index, const Proposal &proposal) const = 0;
    // Places a child at a frame in window coordinates; does nothing while only measuring.
    virtual void place(std::size_t index, Rect frame) const = 0;
};

// A layout written by its caller: the size it takes for a proposal, and where its children go
// within the bounds it was given (window coordinates).
class Layout {
  public:
    virtual ~Layout() = default;
    virtual Size sizeThatFits(const Proposal &proposal, const Subviews &subviews) const = 0;
    virtual void placeSubviews(Rect bounds, const Subviews &subviews) const = 0;
};

// A point in a node's bounds as fractions of its size: (0, 0) top leading, (1, 1) bottom
// trailing.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const UnitPoint &) const = default;

    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
};

// A request to scroll the node of an explicit identity to a point of the scroll area; the
// animation is a recorded descriptor (empty: none).
struct ScrollRequest {
    std::string id;
    UnitPoint anchor{};
    std::string animation{};
    bool operator==(const ScrollRequest &) const = default;
};

// What a scroll reader hands its content: requests go to the host that built it, and are
// dropped once that host is gone.
class ScrollProxy {
  public:
    explicit ScrollProxy(std::function<void(ScrollRequest)> sink) : sink_(std::move(sink)) {}
    void scrollTo(std::string id, UnitPoint anchor = {}, std::string animation = {}) const {
        if (sink_) {
            sink_(ScrollRequest{std::move(id), anchor, std::move(animation)});
        }
    }

  private:
    std::function<void(ScrollRequest)> sink_;
};

// A key and its value, type-erased.
struct KeyedValue {
    std::shared_ptr<const detail::KeyIdentity> key;
    std::shared_ptr<const detail::AnyValue> value;
};

// The handlers of one node; never dumped.
struct Handlers {
    std::function<void()> action{};
    std::map<int, std::function<void()>> taps{};
    std::function<void(const Value &)> set{};
    std::function<Value()> get{};
    std::function<void(bool)> hover{};
    std::function<void()> onAppear{};
    std::function<void()> onDisappear{};
    std::string taskID{};
    std::function<void(TaskScope &)> task{};
    std::optional<DropTarget> drop{};
    // The file a drag out of the node carries; nothing: the drag carries nothing.
    std::function<std::optional<Url>()> drag{};
    std::function<std::vector<MenuItem>()> menu{};
    std::function<bool(std::uint16_t keyCode)> key{};
    std::function<bool(const KeyPress &)> keyPress{};
    std::function<void(MoveDirection)> move{};
    std::function<void()> deleteCommand{};
    std::optional<DragGesture> dragGesture{};
    // The pointer's location over the node, in its own coordinates; nothing once it left.
    std::function<void(std::optional<Point>)> continuousHover{};
    // The value onChange watches, and what hears it change (old value, new value).
    std::shared_ptr<const detail::AnyValue> watched{};
    std::function<void(const detail::AnyValue &, const detail::AnyValue &)> changed{};
    std::map<std::string, std::function<bool()>, std::less<>> accessibilityActions{};
    std::function<void()> takeFocus{};
    std::function<bool()> isFocused{};
    // Gives the focus up, when the node has it.
    std::function<void()> resignFocus{};
    // What closes a popover: its binding cleared.
    std::function<void()> dismiss{};
    // A key capture hears that it became its host's first responder (true) or stopped being it.
    std::function<void(bool)> firstResponder{};
    // The platform view that stands for a key capture in its window while it is first
    // responder; none: the hosting view itself.
    std::function<std::shared_ptr<platform::View>()> platformView{};
    std::function<Node(Context &)> body{};
    // A memo's key (ui::memo): while it equals the last build's, the host keeps what it built.
    std::shared_ptr<const detail::AnyValue> memoKey{};
    std::function<Node(ScrollProxy)> scrollContent{};
    // Applied in the order written, for the node and its subtree.
    std::vector<std::function<void(Environment &)>> environment{};
    std::vector<KeyedValue> preferences{};
    std::vector<std::pair<std::shared_ptr<const detail::KeyIdentity>,
                          std::function<void(const detail::AnyValue &)>>>
        preferenceObservers{};
    std::function<void(Rect)> geometry{};
    std::shared_ptr<const Layout> layout{};
    // A geometry reader's content, built with the size offered to the reader.
    std::function<Node(Size)> geometryContent{};
    // Values made from the node's laid-out size after each layout, by key.
    std::vector<std::pair<std::shared_ptr<const detail::KeyIdentity>,
                          std::function<std::shared_ptr<const detail::AnyValue>(Size)>>>
        measured{};
};

// A fill, a gradient, an inner stroke and a shadow on a shape: what `shape` draws and what
// `background` puts behind a node.
enum class ShapeKind { rectangle, roundedRectangle, capsule, circle };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
struct GradientStop {
    platform::Color color{};
    // 0 at the gradient's start, 1 at its end.
    double location = 0;
};
struct Shadow {
    platform::Color color{0, 0, 0, 0.3};
    double radius = 0;
    double x = 0;
    double y = 0;
};
struct Paint {
    ShapeKind shape = ShapeKind::rectangle;
    double cornerRadius = 0;
    std::optional<platform::Color> fill{};
    // Drawn instead of the fill when it has stops; the angle as CSS counts it (180: downwards).
    std::vector<GradientStop> gradient{};
    double gradientAngle = 180;
    // Inside the shape's edge.
    std::optional<platform::Color> stroke{};
    double strokeWidth = 1;
    // Dashes along the stroke, on and off in turn from `dashPhase` on (none: a solid line), and
    // the stroke's caps, joins and miter limit.
    std::vector<double> dash{};
    double dashPhase = 0;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    // A rounded rectangle's corners flow into its sides (a continuous curve) rather than being
    // quarter circles.
    bool continuousCorners = true;
    std::optional<Shadow> shadow{};
    // Drawn this many points larger than the node on every side.
    double outset = 0;
};
// A paint as the props a dump shows and the renderer reads.
Props paintProps(const Paint &paint);

// One line of a laid-out text, at its frame in the host's root coordinates.
struct TextLine {
    std::string text;
    Rect frame{};
    bool operator==(const TextLine &) const = default;
};

class Node;
// The indices of a node's children in drawing order: by z-index, then as written.
std::vector<std::size_t> drawingOrder(const Node &node);

class Node {
  public:
    Kind kind = Kind::empty;
    Props props{};
    std::vector<Modifier> modifiers{};
    std::vector<Node> children{};
    std::shared_ptr<Handlers> handlers{};
    // The picture of an image node made from one (a bitmap or a drawing), else none.
    std::shared_ptr<const platform::Image> picture{};

    // Filled by the host when it expands the tree.
    std::string identity{};
    bool enabled = true;
    platform::Font resolvedFont{};
    platform::Appearance scheme = platform::Appearance::light;
    bool contrastIncreased = false;
    bool monospacedDigits = false;
    // Top-left origin, y down, in the host's root coordinates; set by Host::layout.
    Rect placedFrame{};
    // The same inside the node's padding and frames: where a control itself is drawn.
    Rect placedContent{};
    // The frame each modifier applies to, by the modifier's index.
    std::vector<Rect> placedLayers{};
    // A text's or a link's lines as the layout broke them, in the resolved font scaled by
    // `placedFontScale` (below 1 only under a minimum scale factor).
    std::vector<TextLine> placedLines{};
    double placedFontScale = 1;
    // A view that fits: every candidate, expanded; `children` holds the chosen one.
    std::vector<Node> candidates{};
    // Parts the renderer draws, as the layout placed them: a section's row cells (each row
    // with its insets, in order), a picker's pop-up, a disclosure's title row.
    std::vector<Rect> placedCells{};
    // The frame the node was last placed at and the layout pass that did it: a later pass of
    // the same layout keeps that placement when nothing below the node changed (LayoutEngine).
    Rect placedInput{};
    std::uint64_t placedPass = 0;

    Node() = default;
    explicit Node(Kind k) : kind(k) {}

    // A prop, or nothing.
    const Value *prop(std::string_view key) const;
    std::string text() const;
    // The first modifier of the kind, or nullptr.
    const Modifier *modifier(ModifierKind kind) const;
    // A menu styled plain itself: its title alone, without a pop-up's bezel and chevrons (a
    // look drawn around it holds those).
    bool isBareMenu() const;
    // The value of an accessibility prop (label, value, hint, ...), or nothing.
    std::optional<std::string> accessibility(std::string_view key) const;
    bool hasTap(int count = 1) const;

    Node &&padding(double all) &&;
    Node &&padding(Insets insets) &&;
    Node &&frame(FrameSpec spec) &&;
    Node &&frame(double width, double height) &&;
    Node &&fixedSize(bool horizontal = true, bool vertical = true) &&;
    Node &&font(TextStyle style) &&;
    Node &&fontWeight(platform::FontWeight weight) &&;
    // Digits of one width in the texts inside, so a changing number keeps its place.
    Node &&monospacedDigit() &&;
    Node &&foreground(Shade shade) &&;
    Node &&foreground(platform::Color color) &&;
    // A fill behind the node: a colour, a material (by name) or a shape, recorded.
    Node &&background(Props description) &&;
    Node &&background(const Paint &paint) &&;
    Node &&opacity(double value) &&;
    Node &&disabled(bool value = true) &&;
    Node &&colorScheme(platform::Appearance scheme) &&;
    Node &&textScale(double scale) &&;
    Node &&increasedContrast(bool value) &&;
    // An explicit identity among its siblings: state follows it rather than the position.
    Node &&id(std::string value) &&;
    // A name tests and the viewer find the node by.
    Node &&anchor(std::string name) &&;
    Node &&probe(std::string name) &&;
    Node &&lineLimit(int lines) &&;
    Node &&truncation(Truncation mode) &&;
    Node &&multilineAlignment(Alignment align) &&;
    Node &&buttonStyle(ButtonStyle style) &&;
    Node &&keyboardShortcut(ShortcutRole role) &&;
    // The shape that takes the pointer: "circle" for the ellipse in the frame; anything else
    // the whole rectangle.
    Node &&contentShape(std::string shape) &&;
    Node &&accessibilityLabel(std::string text) &&;
    Node &&accessibilityValue(std::string text) &&;
    Node &&accessibilityHint(std::string text) &&;
    Node &&accessibilityHeading() &&;
    Node &&accessibilityHidden(bool hidden = true) &&;
    Node &&accessibilityCombine() &&;
    Node &&accessibilityAddTraits(AccessibilityTrait trait) &&;
    // The node as one element, its children combined into it, contained in it or ignored.
    Node &&accessibilityElement(AccessibilityChildren children) &&;
    // A named action an assistive client (or a test, or the viewer) can invoke; the handler's
    // answer is whether it did anything.
    Node &&accessibilityAction(std::string name, std::function<bool()> handler) &&;
    // The action invoked without a name; without one, the node's click is.
    Node &&accessibilityDefaultAction(std::function<bool()> handler) &&;
    Node &&onTap(int count, std::function<void()> handler) &&;
    Node &&onHover(std::function<void(bool)> handler) &&;
    Node &&onAppear(std::function<void()> handler) &&;
    Node &&onDisappear(std::function<void()> handler) &&;
    // Starts once the node appears, again (the old one cancelled) when `id` changes, and is
    // cancelled when the node goes.
    Node &&task(std::string id, std::function<void(TaskScope &)> work) &&;
    Node &&onDrop(std::vector<std::string> types, Binding<bool> targeted,
                  std::function<bool(std::vector<std::shared_ptr<ItemProvider>>)> perform) &&;
    Node &&onDrag(std::function<std::optional<Url>()> provider) &&;
    Node &&contextMenu(std::function<std::vector<MenuItem>()> items) &&;
    Node &&onKey(std::function<bool(std::uint16_t keyCode)> handler) &&;
    // The whole key, with its phase and flags, while the node has the focus; true takes it.
    // Asked before onKey.
    Node &&onKeyPress(std::function<bool(const KeyPress &)> handler) &&;
    // The arrow keys, and Delete or Forward Delete, without Command, Option or Control, when
    // neither key handler took them.
    Node &&onMoveCommand(std::function<void(MoveDirection)> handler) &&;
    Node &&onDeleteCommand(std::function<void()> handler) &&;
    // Pointer gestures (Host::pointer): a drag with its tap, continuous hover, and a name for
    // this node's frame as a coordinate space.
    Node &&gesture(DragGesture drag) &&;
    Node &&onContinuousHover(std::function<void(std::optional<Point>)> handler) &&;
    Node &&coordinateSpace(std::string name) &&;
    Node &&animation(std::string description) &&;
    Node &&transition(std::string description) &&;
    // The tooltip.
    Node &&help(std::string text) &&;
    // The node takes the focus state's value `tag` when focused.
    template <class T> Node &&focused(FocusState<T> state, T tag) &&;
    // The key's value for this node and its subtree.
    template <class T>
    Node &&environment(const EnvironmentKey<T> &key, std::type_identity_t<T> value) &&;
    // A value merged with the other values of the key in tree order.
    template <class T>
    Node &&preference(const PreferenceKey<T> &key, std::type_identity_t<T> value) &&;
    // The node's laid-out size, transformed (rounded up, say), as a value of the key after each
    // layout, merged with the key's other values; the host settles what that changes within the
    // same layout (see Host::layout).
    template <class T>
    Node &&measuredPreference(const PreferenceKey<T> &key,
                              std::type_identity_t<std::function<T(Size)>> transform) &&;
    // Hears the value change between one build of the node's identity and the next: on the
    // main loop after that build, never inside the setter that changed it, nor at the first
    // build.
    template <class T>
    Node &&onChange(T value,
                    std::type_identity_t<std::function<void(const T &old, const T &now)>> fn) &&;
    // Runs after a build, once, when the merged value of this subtree differs from the last one
    // delivered (at first, the key's default).
    template <class T>
    Node &&onPreferenceChange(const PreferenceKey<T> &key,
                              std::type_identity_t<std::function<void(const T &)>> fn) &&;
    // Receives the node's frame after each layout in which it changed.
    Node &&onGeometry(std::function<void(Rect)> handler) &&;
    // Canvases. Moves the node (drawn and hit there) without changing what its parent lays out.
    Node &&offset(double x, double y) &&;
    // Puts the node's centre at a point of what its parent offers (from that rectangle's top-left
    // corner); the modifier takes all that is offered, the node its own size.
    Node &&position(double x, double y) &&;
    // Siblings are drawn and hit in the order of their z-index (0 unless given), then in the
    // order written.
    Node &&zIndex(double z) &&;
    // In a horizontal stack, children of a higher priority are offered the room first, less
    // what the lower ones need at the least (0 unless given).
    Node &&layoutPriority(double priority) &&;
    // A text that does not fit its width within its line limit (or the height offered) is drawn
    // smaller, down to this share of its size.
    Node &&minimumScaleFactor(double factor) &&;
    // A view drawn over the node, or behind it, offered the node's size and placed in it at the
    // alignment; the node keeps its own size.
    Node &&overlay(Node content, UnitPoint align = UnitPoint::center()) &&;
    Node &&background(Node content, UnitPoint align = UnitPoint::center()) &&;
    // A bar at an edge that takes room from the node only while it is there (an `empty()` bar
    // takes none): the node gets what is left, less the spacing.
    Node &&safeAreaInset(Edge edge, Node bar, double spacing = 0) &&;
    // Draws the node and its subtree only inside the shape of its frame (a rectangle, a rounded
    // rectangle, a capsule or a circle); hits outside it miss too.
    Node &&clipShape(ShapeKind shape, double cornerRadius = 0) &&;
    // The node can take the keyboard focus, drawn without a focus ring: with `focused` inside
    // it, a click on it takes the focus and its key handlers hear keys while it has it.
    Node &&focusable() &&;
    // A text field asked for the focus by a counter (a window's find command raises one): each
    // new value selects its whole text while it has the focus, as making a field first
    // responder again does, so that typing replaces the last search.
    Node &&selectsText(int request) &&;
    // A list's look (ListStyle), and whether a scroll area's own content background is drawn
    // (hidden: what is behind the area shows through).
    Node &&listStyle(ListStyle style) &&;
    Node &&scrollContentBackground(bool visible) &&;
    // While `isPresented` holds, the content in a popover beside the node's edge, pointing at it
    // with its arrow. Escape, a press outside it or Host::closePopover closes it and clears the
    // binding.
    Node &&popover(Binding<bool> isPresented, Edge arrowEdge, Node content) &&;

    Handlers &mutableHandlers();

  private:
    Node &&add(ModifierKind kind, Props props = {});
    // Makes this node the first child of a new node of that kind, `carried` its second.
    Node &&carry(Kind kind, Props props, Node carried);
};

// A child written in a braced list (`vstack({}, {a, b})`): the list's elements are const, so
// the node is kept mutable inside them and moved out rather than copied.
class ListedNode {
  public:
    template <class T, std::enable_if_t<std::is_convertible_v<T &&, Node>, int> = 0>
    ListedNode(T &&node) : node_(std::forward<T>(node)) {}
    Node take() const { return std::move(node_); }

  private:
    mutable Node node_;
};
std::vector<Node> takeListed(std::initializer_list<ListedNode> nodes);

Node empty();
Node text(std::string content);
Node image(std::string symbolName);
// A picture at its own size in points (a bitmap, or a drawing such as an application's icon);
// the prop "picture" holds its accessibility description. Nothing is drawn for none.
Node image(std::shared_ptr<const platform::Image> picture);
// The icon the workspace gives the file at that path, stretched over the node's frame.
Node fileIcon(std::string path);
Node label(std::string title, std::string symbolName);
Node button(std::string title, std::function<void()> action);
Node button(Node content, std::function<void()> action);
Node button(std::string title, std::function<void()> action, ButtonRole role);
Node button(Node content, std::function<void()> action, ButtonRole role);
Node link(std::string title, std::string address);
Node spacer(double minLength = 0);
Node divider();
Node toggle(std::string title, Binding<bool> value);
Node textField(std::string placeholder, Binding<std::string> value);
// An indeterminate progress indicator.
Node progress();
Node vstack(StackOptions options, std::vector<Node> children);
Node hstack(StackOptions options, std::vector<Node> children);
Node zstack(std::vector<Node> children);
// Its cells are made when the host expands the tree, row by row.
Node grid(GridOptions options, std::vector<Node> cells);
// A piece of the tree with its own state, built afresh by `body` at every rebuild.
Node component(std::string name, std::function<Node(Context &)> body);
// A component whose body runs again only when its key differs from the one it was last built
// with, when what flows down to it changed, or when a state inside it changed; otherwise the
// host keeps the part it built before (and what that part holds). The body must read nothing
// the key leaves out but state inside it; among a view that fits' candidates it is a plain
// component.
template <class K> Node memo(std::string name, K key, std::function<Node()> body) {
    Node node = component(std::move(name), [body = std::move(body)](Context &) { return body(); });
    node.mutableHandlers().memoKey = std::make_shared<detail::TypedValue<K>>(std::move(key));
    return node;
}
// The first candidate whose ideal size along the axis fits what the layout offers (else the
// last); chosen again at every layout.
Node viewThatFits(Axis axis, std::vector<Node> candidates);
// The same on both axes: the first candidate whose ideal size fits the width and the height.
Node viewThatFits(std::vector<Node> candidates);
Node customLayout(std::shared_ptr<const Layout> layout, std::vector<Node> children);
// Content built with the size offered to the reader, which takes all of it and places the
// content at its top-left corner. Until a layout has offered a size the content is built with
// 0 × 0; the host settles the change within the same layout.
Node geometryReader(std::function<Node(Size)> content);
// The grouped form's look, in points.
struct FormMetrics {
    // Around the form's sections, and between two of them.
    static constexpr double inset = 20;
    static constexpr double sectionSpacing = 20;
    // Between a section's header or footer and its card.
    static constexpr double headerSpacing = 6;
    // Around each row inside the card; header and footer are inset as far on the sides.
    static constexpr double rowInsetX = 10;
    static constexpr double rowInsetY = 8;
    static constexpr double cardRadius = 10;
};

// A grouped form: its sections one under another, in a vertical scroll area.
Node form(std::vector<Node> sections);
// A card of rows in a form: each row one cell with its insets, separators between them, the
// header above the card and the footer under it (either `empty()` for none).
Node section(std::vector<Node> rows, Node header = empty(), Node footer = empty());
// A list's row, inset this far from the row's edges.
struct ListMetrics {
    static constexpr double rowInsetX = 8;
    static constexpr double rowInsetY = 4;
    // Between two sections of a list.
    static constexpr double sectionSpacing = 10;
};

// Content at its ideal length along the axis, in an area as large as offered, which clips it
// and scrolls it.
Node scroll(Node content, Axis axis = Axis::vertical);
// One row of a list; its tag is what selecting it stores.
struct ListRow {
    std::string tag;
    Node content;
};
// Rows one under another, each as wide as the list, in a vertical scroll area; clicking a row
// selects its tag, and the row whose tag the selection holds is drawn selected.
Node list(Binding<std::string> selection, std::vector<ListRow> rows);
Node list(std::vector<Node> rows);
// Rows in groups without header or footer, each group set apart from the next by a gap; one
// selection runs through all of them. A group without rows is left out. An assistive client sees
// each group as a group element holding its rows.
struct ListSection {
    std::vector<ListRow> rows;
};
Node sectionedList(Binding<std::string> selection, std::vector<ListSection> sections);
// A shape filling what is offered (10 × 10 when nothing is).
Node shape(Paint paint);
// A text field drawn as a search field.
Node searchField(std::string placeholder, Binding<std::string> value);

// A slider over [minimum, maximum]; a step above 0 snaps the value to minimum + n × step.
// Bounds that are not finite fall back to 0 and 1, a maximum below the minimum counts as the
// minimum, and a value that is not finite is never stored.
struct SliderOptions {
    double minimum = 0;
    double maximum = 1;
    double step = 0;
};
Node slider(Binding<double> value, SliderOptions options = {});
// A pop-up of options: its title (drawn when not empty) and the chosen option's title; each
// option is a child that selects its tag when clicked, and `set` with a tag selects it.
struct PickerOption {
    std::string tag;
    std::string title;
};
Node picker(std::string title, Binding<std::string> selection, std::vector<PickerOption> options);
// A pull-down button of commands: each item is a child (a divider for a separator) that runs
// its action when clicked; `set` with an item's title runs it too. A submenu is a child menu of
// its own; a section's header and entries stand in its place, between dividers.
Node menu(std::string title, std::vector<MenuItem> items);
MenuItem menuDivider();
MenuItem submenu(std::string title, std::vector<MenuItem> items);
MenuItem menuSection(std::string title, std::vector<MenuItem> items);
// A picker inside a menu: a submenu with one entry per option, the selected one checked;
// choosing an entry selects its tag.
MenuItem pickerMenu(std::string title, Binding<std::string> selection,
                    std::vector<PickerOption> options);
// The entry a path of titles leads to, from the top menu down; sections count as the level
// they stand in. Nullptr when the path leads nowhere.
const MenuItem *menuEntry(const std::vector<MenuItem> &items, const std::vector<std::string> &path);
// A title with a disclosure triangle; a click toggles `expanded`, and only while it is on is
// the content in the tree, indented under the title.
Node disclosure(std::string title, Binding<bool> expanded, Node content);

// Alerts and sheets take no room where they stand: the layout lays them over the whole window
// (an alert's card centred, a sheet's card at the top), clicks and keys go to the last one
// presented, and the renderer draws them as modal overlays. A caller presents one by putting it
// in the tree, and dismisses it by leaving it out.
enum class AlertRole { normal, cancel, destructive };
struct AlertButton {
    std::string title;
    std::function<void()> action{};
    AlertRole role = AlertRole::normal;
};
// The first button that is not a cancel button is the default one (Return); a cancel button
// answers Escape.
Node alert(std::string title, std::string message, std::vector<AlertButton> buttons);
// A text field in an alert, under its message.
struct AlertField {
    std::string placeholder;
    Binding<std::string> text;
};
// The alert while `isPresented` holds, with its fields: a button's action runs first, while the
// fields still hold what was typed, and then the binding is cleared.
Node alert(Binding<bool> isPresented, std::string title, std::string message,
           std::vector<AlertField> fields, std::vector<AlertButton> buttons);
Node sheet(Node content);
// The sheet while `item` holds a value, built from it. The sheet takes the identity the value
// gives, so another value replaces the sheet and every state inside it.
template <class T>
Node sheet(const Binding<std::optional<T>> &item,
           std::type_identity_t<std::function<std::string(const T &)>> identify,
           std::type_identity_t<std::function<Node(const T &)>> content);
// Alerts, sheets and popovers: laid over the window, taking no room where they stand.
bool isModal(Kind kind);
// The controls that take Tab and draw the focus ring themselves: buttons, switches, sliders,
// text fields, disclosures, links, pop-ups and menus.
bool isControl(Kind kind);

// An invisible element of 1 × 1 point that receives keys before anything else in its host:
// while `capturing` holds, the host makes it its first responder (and gives that up once it no
// longer holds or the node leaves the tree); while it is first responder every key goes to `key`
// first, before the focused control, the default and cancel buttons and the window's commands.
// It is an accessibility element (a group with the label and the help) only while capturing.
struct KeyCapture {
    std::string label;
    bool capturing = false;
    // Whether it took the key.
    std::function<bool(const KeyPress &)> key{};
    std::string help{};
    // Told when it becomes first responder and when it stops being it.
    std::function<void(bool)> firstResponderChanged{};
    // What stands for it in a window (HostingView); none: the hosting view.
    std::function<std::shared_ptr<platform::View>()> platformView{};
};
Node keyCapture(KeyCapture capture);

// Content that can ask its enclosing scroll area to bring a node of an explicit identity into
// view.
Node scrollReader(std::function<Node(ScrollProxy)> content);

inline Node vstack(StackOptions options, std::initializer_list<ListedNode> children) {
    return vstack(options, takeListed(children));
}
inline Node hstack(StackOptions options, std::initializer_list<ListedNode> children) {
    return hstack(options, takeListed(children));
}
inline Node zstack(std::initializer_list<ListedNode> children) {
    return zstack(takeListed(children));
}
inline Node grid(GridOptions options, std::initializer_list<ListedNode> cells) {
    return grid(options, takeListed(cells));
}
inline Node viewThatFits(Axis axis, std::initializer_list<ListedNode> candidates) {
    return viewThatFits(axis, takeListed(candidates));
}
inline Node viewThatFits(std::initializer_list<ListedNode> candidates) {
    return viewThatFits(takeListed(candidates));
}
inline Node form(std::initializer_list<ListedNode> sections) { return form(takeListed(sections)); }
inline Node customLayout(std::shared_ptr<const Layout> layout,
                         std::initializer_list<ListedNode> children) {
    return customLayout(std::move(layout), takeListed(children));
}

template <class... Children> Node vstack(StackOptions options, Children &&...children) {
    std::vector<Node> list;
    list.reserve(sizeof...(children));
    (list.push_back(std::forward<Children>(children)), ...);
    return vstack(options, std::move(list));
}
template <class... Children> Node hstack(StackOptions options, Children &&...children) {
    std::vector<Node> list;
    list.reserve(sizeof...(children));
    (list.push_back(std::forward<Children>(children)), ...);
    return hstack(options, std::move(list));
}

template <class T>
Node sheet(const Binding<std::optional<T>> &item,
           std::type_identity_t<std::function<std::string(const T &)>> identify,
           std::type_identity_t<std::function<Node(const T &)>> content) {
    const std::optional<T> value = item.get();
    if (!value) {
        return empty();
    }
    return sheet(content(*value)).id("sheet " + identify(*value));
}

template <class T> Node &&Node::focused(FocusState<T> state, T tag) && {
    Handlers &h = mutableHandlers();
    h.takeFocus = [state, tag]() mutable { state.set(tag); };
    h.isFocused = [state, tag] { return state.get() == std::optional<T>(tag); };
    h.resignFocus = [state, tag]() mutable {
        if (state.get() == std::optional<T>(tag)) {
            state.set(std::nullopt);
        }
    };
    return add(ModifierKind::focused);
}

template <class T>
Node &&Node::environment(const EnvironmentKey<T> &key, std::type_identity_t<T> value) && {
    mutableHandlers().environment.push_back(
        [key, value](Environment &environment) { environment.set(key, value); });
    return add(ModifierKind::environment, {{"key", key.name()}});
}

template <class T>
Node &&Node::preference(const PreferenceKey<T> &key, std::type_identity_t<T> value) && {
    mutableHandlers().preferences.push_back(
        {key.identity(), std::make_shared<detail::TypedValue<T>>(std::move(value))});
    return add(ModifierKind::preference, {{"key", key.name()}});
}

template <class T>
Node &&Node::measuredPreference(const PreferenceKey<T> &key,
                                std::type_identity_t<std::function<T(Size)>> transform) && {
    mutableHandlers().measured.emplace_back(
        key.identity(),
        [transform = std::move(transform)](Size size) -> std::shared_ptr<const detail::AnyValue> {
            return std::make_shared<detail::TypedValue<T>>(transform(size));
        });
    return add(ModifierKind::measuredPreference, {{"key", key.name()}});
}

template <class T>
Node &&Node::onChange(T value,
                      std::type_identity_t<std::function<void(const T &, const T &)>> fn) && {
    Handlers &h = mutableHandlers();
    h.watched = std::make_shared<detail::TypedValue<T>>(std::move(value));
    h.changed = [fn = std::move(fn)](const detail::AnyValue &old, const detail::AnyValue &now) {
        fn(static_cast<const detail::TypedValue<T> &>(old).value,
           static_cast<const detail::TypedValue<T> &>(now).value);
    };
    return add(ModifierKind::onChange);
}

template <class T>
Node &&Node::onPreferenceChange(const PreferenceKey<T> &key,
                                std::type_identity_t<std::function<void(const T &)>> fn) && {
    mutableHandlers().preferenceObservers.emplace_back(
        key.identity(), [fn = std::move(fn)](const detail::AnyValue &value) {
            fn(static_cast<const detail::TypedValue<T> &>(value).value);
        });
    return add(ModifierKind::onPreferenceChange, {{"key", key.name()}});
}

} // namespace moorlane::ui
