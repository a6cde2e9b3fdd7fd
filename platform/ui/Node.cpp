/*
 * Builds view trees as plain data. The free functions make a node of one kind from its options,
 * and the chained calls append modifiers to it in call order. Values go into props under fixed
 * names, while callables go into a handlers block that is made when first needed and recycled
 * through a list of the thread's own. Props keep their entries sorted by name, and lookup relies
 * on that order. Bindings are read once while a node is built, for the state it shows, and the
 * handlers read or write them again when they run. The remaining functions answer questions about
 * a finished tree, such as its drawing order or the menu entry at a path.
 */
#include "platform/ui/Node.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>

namespace moorlane::ui {

namespace {

// The position of a name is its enumerator's value, so a new kind goes into the enumeration and
// into this table at the same place. The assertion below compares the last name and the count; the
// order in between is for the editor to keep.
constexpr std::array<std::string_view, 37> nodeKindNames{
    "empty",        "vstack", "hstack",         "zstack",    "text",          "image",
    "label",        "button", "link",           "spacer",    "divider",       "toggle",
    "textField",    "grid",   "progress",       "component", "scrollReader",  "viewThatFits",
    "customLayout", "form",   "section",        "scroll",    "list",          "listRow",
    "listSection",  "slider", "picker",         "menu",      "disclosure",    "alert",
    "sheet",        "shape",  "geometryReader", "layered",   "safeAreaInset", "popover",
    "keyCapture"};
// Every kind has its name: the last one is the enumeration's last.
static_assert(nodeKindNames.back() == "keyCapture" &&
              static_cast<std::size_t>(Kind::keyCapture) + 1 == nodeKindNames.size());

// Indexed by the enumerator's value, as the kinds are. The array's size is written out, and
// std::array fills places without a name with empty views, so raise the size and add the name
// together.
constexpr std::array<std::string_view, 57> nodeModifierNames{"padding",
                                                             "frame",
                                                             "fixedSize",
                                                             "font",
                                                             "fontWeight",
                                                             "foreground",
                                                             "background",
                                                             "opacity",
                                                             "disabled",
                                                             "colorScheme",
                                                             "textScale",
                                                             "contrast",
                                                             "id",
                                                             "anchor",
                                                             "probe",
                                                             "lineLimit",
                                                             "truncation",
                                                             "multilineAlignment",
                                                             "buttonStyle",
                                                             "keyboardShortcut",
                                                             "contentShape",
                                                             "accessibility",
                                                             "focused",
                                                             "onTap",
                                                             "onHover",
                                                             "onAppear",
                                                             "onDisappear",
                                                             "task",
                                                             "onDrop",
                                                             "onDrag",
                                                             "contextMenu",
                                                             "onKey",
                                                             "animation",
                                                             "transition",
                                                             "help",
                                                             "environment",
                                                             "preference",
                                                             "onPreferenceChange",
                                                             "onGeometry",
                                                             "monospacedDigit",
                                                             "offset",
                                                             "position",
                                                             "zIndex",
                                                             "layoutPriority",
                                                             "minimumScaleFactor",
                                                             "measuredPreference",
                                                             "onKeyPress",
                                                             "onMoveCommand",
                                                             "onDeleteCommand",
                                                             "gesture",
                                                             "onContinuousHover",
                                                             "coordinateSpace",
                                                             "onChange",
                                                             "clipShape",
                                                             "focusable",
                                                             "listStyle",
                                                             "scrollContentBackground"};
static_assert(static_cast<std::size_t>(ModifierKind::scrollContentBackground) + 1 ==
              nodeModifierNames.size());

// The switch has no default, so a compiler that warns of unhandled enumerators points here when
// one is added. Center leaves the switch and is answered after it, which gives every path a
// return.
std::string alignmentName(Alignment align) {
    switch (align) {
    case Alignment::leading:
        return "leading";
    case Alignment::trailing:
        return "trailing";
    case Alignment::top:
        return "top";
    case Alignment::bottom:
        return "bottom";
    case Alignment::center:
        break;
    }
    return "center";
}

// The names stand in the order of the weight enumeration, lightest first, because the enumerator's
// value is the index. A value beyond the ninth makes at() throw rather than read past the table.
std::string weightName(platform::FontWeight weight) {
    static constexpr std::array<std::string_view, 9> names{
        "ultraLight", "thin", "light", "regular", "medium", "semibold", "bold", "heavy", "black"};
    return std::string(names.at(static_cast<std::size_t>(weight)));
}

// Shared by vstack and hstack. The spacing prop is written only when the caller gave one, so a
// stack without it can be told from a stack with a spacing of 0, and the layout can apply its own
// default.
Node stackNode(Kind kind, StackOptions options, std::vector<Node> children) {
    Node node(kind);
    node.props["align"] = alignmentName(options.align);
    if (options.spacing) {
        node.props["spacing"] = *options.spacing;
    }
    node.children = std::move(children);
    return node;
}

// Handlers are made for a good share of the nodes at every build and dropped with the tree. At
// over a kilobyte apiece they lie beyond the allocator's per-thread caches, where each request
// first sweeps its small free chunks together; so the blocks freed are kept on a short list of
// the thread's own, one list per block size, for the next build. A list's head and state are
// trivially destroyed, so a node dropped late in a thread's exit (or by a static) still finds
// them; the blocks themselves go back when the thread ends. Under AddressSanitizer every block
// goes back at once, so that a use after free is still caught.
struct HandlerBlock {
    // The link lies in the freed block itself, so keeping a block costs no further memory. It may
    // be written only after the object that lived there has been destroyed.
    HandlerBlock *next;
};
// count is the length of the chain from head and is held against the allocator's limit. closed is
// set when the thread's release has run, and after that no block may be put on the list again.
struct HandlerBlockList {
    HandlerBlock *head = nullptr;
    std::size_t count = 0;
    bool closed = false;
};
// Being thread-local, a list needs no lock. A block goes to the list of the thread that frees it,
// whichever thread allocated it, which is allowed because the memory comes from the global
// operator new.
template <std::size_t Size> thread_local HandlerBlockList handlerBlocks;
template <std::size_t Size> struct HandlerBlocksRelease {
    ~HandlerBlocksRelease() {
        HandlerBlockList &list = handlerBlocks<Size>;
        // Closed before it is drained: a node dropped later in the thread's exit then hands its
        // block straight to operator delete, instead of to a list that nobody would empty any
        // more.
        list.closed = true;
        while (HandlerBlock *block = list.head) {
            // The link is read before the block is deleted, since it lies inside that block.
            list.head = block->next;
            ::operator delete(static_cast<void *>(block));
        }
        list.count = 0;
    }
};
template <std::size_t Size> void releaseHandlerBlocksAtExit() {
    // A thread-local inside a function is constructed the first time a thread gets here, and that
    // registers its destructor for the thread's exit. Further calls on the same thread do nothing.
    static thread_local HandlerBlocksRelease<Size> release;
}

// Handed to std::allocate_shared, which rebinds it to its own type holding the reference counts
// and the object together. T is therefore that combined block, and sizeof(T) picks the list for
// its size.
template <class T> struct RecycledHandlerAllocator {
    using value_type = T;
    // Enough for the handlers of a large page; more go back to the allocator.
    static constexpr std::size_t kept = 4096;
    // A freed block must have room for the link, and plain operator new promises no alignment
    // beyond that of max_align_t. A type that asks for more would need the aligned forms of new
    // and delete in both functions below.
    static_assert(sizeof(T) >= sizeof(HandlerBlock) && alignof(T) <= alignof(std::max_align_t));

    RecycledHandlerAllocator() = default;
    // Rebinding converts one allocator into that of another type through this constructor. There
    // is no state to carry over.
    template <class U> RecycledHandlerAllocator(const RecycledHandlerAllocator<U> &) noexcept {}

    // A single object takes the head of the list when there is one, and otherwise new memory. Any
    // block on the list fits, because a list holds blocks of exactly this size. Arrays bypass the
    // list, as their size differs.
    T *allocate(std::size_t n) {
        HandlerBlockList &list = handlerBlocks<sizeof(T)>;
        if (n == 1 && list.head) {
            HandlerBlock *block = list.head;
            list.head = block->next;
            --list.count;
            return reinterpret_cast<T *>(block);
        }
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept {
        HandlerBlockList &list = handlerBlocks<sizeof(T)>;
        // Three cases go straight back to operator delete: an array, a thread whose list is
        // already closed, and a full list. The tests must match allocate, so that only single
        // blocks of sizeof(T) are ever linked in.
        if (n != 1 || list.closed || list.count >= kept) {
            ::operator delete(static_cast<void *>(p));
            return;
        }
        // The first block a thread keeps finds the count at 0, so the release at exit is
        // registered before anything is on the list. Asking again whenever the list has run empty
        // is harmless and spares a flag.
        if (list.count == 0) {
            releaseHandlerBlocksAtExit<sizeof(T)>();
        }
        // Placement new begins a HandlerBlock in the freed storage. Its link takes the old head
        // before head is overwritten, so the chain stays whole.
        list.head = ::new (static_cast<void *>(p)) HandlerBlock{list.head};
        ++list.count;
    }
    // Any instance can free what another allocated, since the lists belong to the thread and not
    // to the allocator; hence all compare equal.
    template <class U> bool operator==(const RecycledHandlerAllocator<U> &) const noexcept {
        return true;
    }
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, and Clang through __has_feature. The second test is
// nested in its own #if because a preprocessor without __has_feature could not parse the call,
// even behind a defined() in the same condition.
#define MOORLANE_UI_RECYCLE_HANDLERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOORLANE_UI_RECYCLE_HANDLERS 0
#endif
#endif
#ifndef MOORLANE_UI_RECYCLE_HANDLERS
#define MOORLANE_UI_RECYCLE_HANDLERS 1
#endif

// Both ways put the reference counts and the handlers into one allocation. The difference is where
// that block goes when the last owner lets go of it: onto the thread's list or back to the
// allocator.
std::shared_ptr<Handlers> freshHandlers() {
#if MOORLANE_UI_RECYCLE_HANDLERS
    return std::allocate_shared<Handlers>(RecycledHandlerAllocator<Handlers>());
#else
    return std::make_shared<Handlers>();
#endif
}

} // namespace

// The view points at a string literal, so it stays valid for the whole run. A value outside the
// enumeration throws std::out_of_range.
std::string_view kindName(Kind kind) { return nodeKindNames.at(static_cast<std::size_t>(kind)); }

std::string_view modifierName(ModifierKind kind) {
    return nodeModifierNames.at(static_cast<std::size_t>(kind));
}

// The style sets a size and a standard weight, the scale multiplies the size, and a weight given
// by the caller replaces the standard one. A headline at scale 1.5 with no weight is 13 * 1.5 =
// 19.5 points in bold; caption2 with regular given is 10 points in regular.
platform::Font fontFor(TextStyle style, double textScale,
                       std::optional<platform::FontWeight> weight) {
    // The body size. Styles that set no size of their own, body and headline, keep it.
    double size = 13;
    platform::FontWeight standard = platform::FontWeight::regular;
    switch (style) {
    case TextStyle::largeTitle:
        size = 26;
        break;
    case TextStyle::title:
        size = 22;
        break;
    case TextStyle::title2:
        size = 17;
        break;
    case TextStyle::title3:
        size = 15;
        break;
    case TextStyle::headline:
        standard = platform::FontWeight::bold;
        break;
    case TextStyle::subheadline:
        size = 11;
        break;
    case TextStyle::body:
        break;
    case TextStyle::callout:
        size = 12;
        break;
    case TextStyle::footnote:
    case TextStyle::caption:
        size = 10;
        break;
    case TextStyle::caption2:
        size = 10;
        standard = platform::FontWeight::medium;
        break;
    }
    return platform::Font::system(size * textScale, weight.value_or(standard));
}

namespace {

// Compares through views, so that a lookup by literal builds no std::string. The order is by
// bytes: digits come before capitals, and capitals before small letters.
bool beforeKey(const Props::value_type &entry, std::string_view key) {
    return std::string_view(entry.first) < key;
}

// Where the key's entry is, or would go to keep the entries in name order.
template <class Entries> auto slotOf(Entries &entries, std::string_view key) {
    // The binary search holds only while the entries are sorted by name, so every function that
    // changes entries_ has to leave them in that order.
    return std::lower_bound(entries.begin(), entries.end(), key, beforeKey);
}

// The key's entry, or the end.
template <class Entries> auto entryOf(Entries &entries, std::string_view key) {
    const auto slot = slotOf(entries, key);
    // The slot may hold the next greater name, or be the end, when the key is absent. So the name
    // is compared before the slot counts as found.
    return slot != entries.end() && slot->first == key ? slot : entries.end();
}

} // namespace

Props::Props(std::initializer_list<value_type> entries) : entries_(entries) {
    // Copied once and sorted in place rather than inserted one by one: a list of a few entries
    // sorts by insertion without the buffer a stable sort takes, and equal names keep their
    // order, so that unique keeps the first of a name given twice.
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        // The comparison is strict, so equal names never pass each other. The names y, x, y become
        // x, y, y, with the first y still ahead of the second.
        for (std::size_t j = i; j > 0 && entries_[j].first < entries_[j - 1].first; --j) {
            std::swap(entries_[j], entries_[j - 1]);
        }
    }
    // After the sort equal names are neighbours and the later ones are dropped. A list giving
    // width 10 and then width 20 keeps 10, unlike two assignments through operator[], where the
    // last one wins.
    entries_.erase(
        std::unique(entries_.begin(), entries_.end(),
                    [](const value_type &a, const value_type &b) { return a.first == b.first; }),
        entries_.end());
}

Props::iterator Props::find(std::string_view key) { return entryOf(entries_, key); }

Props::const_iterator Props::find(std::string_view key) const { return entryOf(entries_, key); }

// The slot must be the key's place as slotOf gives it, and the key must not be there yet: neither
// is checked again here, and a wrong slot would spoil the order that lookups need.
Props::iterator Props::insert(const_iterator slot, std::string key, Value value) {
    // Most nodes and modifiers carry one to four props, added one at a time: room for four at
    // once spares the growth through one, two and four entries, an allocation apiece.
    constexpr std::size_t firstRoom = 4;
    if (entries_.size() == entries_.capacity() && entries_.capacity() < firstRoom) {
        // Reserving moves the entries and invalidates the slot, so its index is kept across the
        // call and the iterator is made again from it.
        const auto index = slot - entries_.cbegin();
        entries_.reserve(firstRoom);
        slot = entries_.cbegin() + index;
    }
    return entries_.emplace(slot, std::move(key), std::move(value));
}

// Adds a default-made value when the key is absent, as std::map does, so a mere question belongs
// to find or findProp. The reference lasts until the next insertion, which may move the entries.
Value &Props::operator[](std::string_view key) {
    const auto slot = slotOf(entries_, key);
    if (slot != entries_.end() && slot->first == key) {
        return slot->second;
    }
    return insert(slot, std::string(key), Value{})->second;
}

// Unlike operator[], this never adds an entry: an absent key throws, and the message carries its
// name.
Value &Props::at(std::string_view key) {
    const auto found = find(key);
    if (found == end()) {
        throw std::out_of_range("no prop " + std::string(key));
    }
    return found->second;
}

const Value &Props::at(std::string_view key) const {
    const auto found = find(key);
    if (found == end()) {
        throw std::out_of_range("no prop " + std::string(key));
    }
    return found->second;
}

// Leaves a value that is already there untouched and answers false; the key and value passed in
// are then dropped. When it does insert, the iterator points at the new entry.
std::pair<Props::iterator, bool> Props::emplace(std::string key, Value value) {
    const auto slot = slotOf(entries_, key);
    if (slot != entries_.end() && slot->first == key) {
        return {slot, false};
    }
    return {insert(slot, std::move(key), std::move(value)), true};
}

// Takes over the entries whose names are not here yet and leaves the others behind. Merging b=3,
// c=4 into a=1, b=2 gives a=1, b=2, c=4, and b=3 stays in the other set.
void Props::merge(Props &other) {
    std::vector<value_type> kept;
    for (value_type &entry : other.entries_) {
        // Asked before anything is moved: emplace takes its arguments by value, so a clashing
        // entry passed to it would be lost instead of staying with the other set.
        if (contains(entry.first)) {
            kept.push_back(std::move(entry));
        } else {
            emplace(std::move(entry.first), std::move(entry.second));
        }
    }
    // What was kept was collected in the other set's own order, so it is still sorted. It is
    // assigned after the loop because the loop walks the vector being replaced.
    other.entries_ = std::move(kept);
}

// Null means that the prop is absent. The pointer reaches into the props and is good until they
// next change.
const Value *findProp(const Props &props, std::string_view key) {
    // Nodes and modifiers carry a few props: comparing lengths first rejects most of them
    // quicker than the binary search's ordered comparisons do.
    if (props.size() > 8) {
        // Nine props or more go through the binary search; up to eight are scanned below. Names
        // are unique, so both ways find the same entry.
        const auto found = props.find(key);
        return found == props.end() ? nullptr : &found->second;
    }
    for (const auto &entry : props) {
        if (entry.first.size() == key.size() &&
            std::char_traits<char>::compare(entry.first.data(), key.data(), key.size()) == 0) {
            return &entry.second;
        }
    }
    return nullptr;
}

const Value *Node::prop(std::string_view key) const { return findProp(props, key); }

// The title stands in only when there is no text prop at all. An empty text is answered as empty,
// and so is a text prop that is not a string, without looking at the title.
std::string Node::text() const {
    const Value *value = prop("text");
    if (!value) {
        value = prop("title");
    }
    const auto *s = value ? std::get_if<std::string>(value) : nullptr;
    return s ? *s : std::string();
}

// Answers the earliest added modifier of the kind. When one is given twice, the second is not seen
// through here. The pointer is good until another modifier is added.
const Modifier *Node::modifier(ModifierKind k) const {
    for (const Modifier &m : modifiers) {
        if (m.kind == k) {
            return &m;
        }
    }
    return nullptr;
}

// The first button style decides, as modifier() answers the earliest: a menu styled plain and then
// bordered still counts as bare. A menu without a style does not.
bool Node::isBareMenu() const {
    if (kind != Kind::menu) {
        return false;
    }
    const Modifier *style = modifier(ModifierKind::buttonStyle);
    const Value *name = style ? findProp(style->props, "style") : nullptr;
    const auto *text = name ? std::get_if<std::string>(name) : nullptr;
    return text && *text == "plain";
}

// Walks all accessibility modifiers without stopping, so the last one that has the key wins:
// labels A and then B give B. Booleans are answered as true or false in words, and a value of
// another type leaves the earlier answer standing.
std::optional<std::string> Node::accessibility(std::string_view key) const {
    std::optional<std::string> found;
    for (const Modifier &m : modifiers) {
        if (m.kind != ModifierKind::accessibility) {
            continue;
        }
        const auto entry = m.props.find(key);
        if (entry == m.props.end()) {
            continue;
        }
        if (const auto *s = std::get_if<std::string>(&entry->second)) {
            found = *s;
        } else if (const auto *b = std::get_if<bool>(&entry->second)) {
            found = *b ? "true" : "false";
        }
    }
    return found;
}

// A handler registered for exactly this count always answers yes. A single click counts as handled
// by the node's action too, while a count of 2 is true only when a double tap was registered.
bool Node::hasTap(int count) const {
    if (!handlers) {
        return false;
    }
    // A focusable node takes the focus when clicked.
    return handlers->taps.count(count) != 0 ||
           (count == 1 &&
            (handlers->action || (handlers->takeFocus && modifier(ModifierKind::focusable))));
}

// Nodes without callables keep a null pointer and cost no block. Code that only reads must
// therefore test handlers first rather than call this, which would make one.
Handlers &Node::mutableHandlers() {
    if (!handlers) {
        handlers = freshHandlers();
    }
    return *handlers;
}

// Returns a reference to this same node, so a chain of calls works on one object and moves
// nothing. The result has to be made into a Node before the temporary that began the chain is
// gone.
Node &&Node::add(ModifierKind k, Props p) {
    // A node is given a few modifiers one at a time: room for four at the first spares the
    // growth through one, two and four.
    if (modifiers.capacity() == 0) {
        // Asked only at capacity 0, so a vector that has already grown is left to its usual
        // growth.
        modifiers.reserve(4);
    }
    modifiers.push_back(Modifier{k, std::move(p)});
    return std::move(*this);
}

Node &&Node::padding(double all) && { return std::move(*this).padding(Insets{all, all, all, all}); }
Node &&Node::padding(Insets i) && {
    return add(
        ModifierKind::padding,
        {{"top", i.top}, {"leading", i.leading}, {"bottom", i.bottom}, {"trailing", i.trailing}});
}
// Writes one prop for each dimension that was given and none for the rest, so a reader can tell an
// unset bound from a bound of 0. The alignment is written in every case, center by its name as
// well.
Node &&Node::frame(FrameSpec s) && {
    Props p{{"align", alignmentName(s.align)}};
    const auto put = [&p](const char *key, const std::optional<double> &v) {
        if (v) {
            p[key] = *v;
        }
    };
    put("width", s.width);
    put("height", s.height);
    put("minWidth", s.minWidth);
    put("idealWidth", s.idealWidth);
    put("maxWidth", s.maxWidth);
    put("minHeight", s.minHeight);
    put("idealHeight", s.idealHeight);
    put("maxHeight", s.maxHeight);
    return add(ModifierKind::frame, std::move(p));
}
Node &&Node::frame(double width, double height) && {
    return std::move(*this).frame(FrameSpec{.width = width, .height = height});
}
Node &&Node::fixedSize(bool horizontal, bool vertical) && {
    return add(ModifierKind::fixedSize, {{"horizontal", horizontal}, {"vertical", vertical}});
}
// The style is stored by name and by number, so a reader can turn the index back into the
// enumerator without comparing strings. The names must follow the order of TextStyle, as the
// number is the index here.
Node &&Node::font(TextStyle style) && {
    static constexpr std::array<std::string_view, 11> names{
        "largeTitle", "title",   "title2",   "title3",  "headline", "subheadline",
        "body",       "callout", "footnote", "caption", "caption2"};
    return add(ModifierKind::font,
               {{"style", std::string(names.at(static_cast<std::size_t>(style)))},
                {"index", static_cast<double>(style)}});
}
Node &&Node::fontWeight(platform::FontWeight weight) && {
    return add(ModifierKind::fontWeight,
               {{"weight", weightName(weight)}, {"index", static_cast<double>(weight)}});
}
Node &&Node::monospacedDigit() && { return add(ModifierKind::monospacedDigit); }
// Both forms of foreground add the same kind of modifier. This one writes a shade and the colour
// form writes four channels, so a reader tells them apart by which props are there.
Node &&Node::foreground(Shade shade) && {
    static constexpr std::array<std::string_view, 3> names{"primary", "secondary", "accent"};
    return add(ModifierKind::foreground,
               {{"shade", std::string(names.at(static_cast<std::size_t>(shade)))}});
}
Node &&Node::foreground(platform::Color c) && {
    return add(ModifierKind::foreground,
               {{"red", c.red}, {"green", c.green}, {"blue", c.blue}, {"alpha", c.alpha}});
}
Node &&Node::background(Props description) && {
    return add(ModifierKind::background, std::move(description));
}
// Goes through the same props as a shape node, so a painted background and a shape are described
// in one vocabulary.
Node &&Node::background(const Paint &paint) && {
    return add(ModifierKind::background, paintProps(paint));
}

Node &&Node::opacity(double value) && { return add(ModifierKind::opacity, {{"value", value}}); }
Node &&Node::disabled(bool value) && { return add(ModifierKind::disabled, {{"value", value}}); }
Node &&Node::colorScheme(platform::Appearance scheme) && {
    return add(ModifierKind::colorScheme,
               {{"scheme", std::string(scheme == platform::Appearance::dark ? "dark" : "light")}});
}
Node &&Node::textScale(double scale) && { return add(ModifierKind::textScale, {{"scale", scale}}); }
Node &&Node::increasedContrast(bool value) && {
    return add(ModifierKind::contrast, {{"increased", value}});
}
Node &&Node::id(std::string value) && {
    return add(ModifierKind::id, {{"value", std::move(value)}});
}
Node &&Node::anchor(std::string name) && {
    return add(ModifierKind::anchor, {{"name", std::move(name)}});
}
Node &&Node::probe(std::string name) && {
    return add(ModifierKind::probe, {{"name", std::move(name)}});
}
Node &&Node::lineLimit(int lines) && {
    // Counts are stored as doubles, here as in the tap count and the grid's columns, so readers
    // ask for a double.
    return add(ModifierKind::lineLimit, {{"lines", static_cast<double>(lines)}});
}
Node &&Node::truncation(Truncation mode) && {
    static constexpr std::array<std::string_view, 3> names{"head", "middle", "tail"};
    return add(ModifierKind::truncation,
               {{"mode", std::string(names.at(static_cast<std::size_t>(mode)))}});
}
Node &&Node::multilineAlignment(Alignment align) && {
    return add(ModifierKind::multilineAlignment, {{"align", alignmentName(align)}});
}
Node &&Node::buttonStyle(ButtonStyle style) && {
    static constexpr std::array<std::string_view, 3> names{"bordered", "borderless", "plain"};
    return add(ModifierKind::buttonStyle,
               {{"style", std::string(names.at(static_cast<std::size_t>(style)))}});
}
Node &&Node::keyboardShortcut(ShortcutRole role) && {
    return add(ModifierKind::keyboardShortcut,
               {{"role", std::string(role == ShortcutRole::defaultAction ? "defaultAction"
                                                                         : "cancelAction")}});
}
Node &&Node::offset(double x, double y) && {
    return add(ModifierKind::offset, {{"x", x}, {"y", y}});
}
Node &&Node::position(double x, double y) && {
    return add(ModifierKind::position, {{"x", x}, {"y", y}});
}
Node &&Node::zIndex(double z) && { return add(ModifierKind::zIndex, {{"z", z}}); }
Node &&Node::layoutPriority(double priority) && {
    return add(ModifierKind::layoutPriority, {{"priority", priority}});
}
Node &&Node::minimumScaleFactor(double factor) && {
    return add(ModifierKind::minimumScaleFactor, {{"factor", factor}});
}

namespace {

std::string edgeName(Edge edge) {
    switch (edge) {
    case Edge::top:
        return "top";
    case Edge::leading:
        return "leading";
    case Edge::bottom:
        return "bottom";
    case Edge::trailing:
        break;
    }
    return "trailing";
}

// These names differ from those in paintProps, which writes rect and roundedRect. A reader of a
// clip shape and a reader of a paint must each use their own set.
std::string clipShapeName(ShapeKind shape) {
    switch (shape) {
    case ShapeKind::rectangle:
        return "rectangle";
    case ShapeKind::roundedRectangle:
        return "roundedRectangle";
    case ShapeKind::capsule:
        return "capsule";
    case ShapeKind::circle:
        break;
    }
    return "circle";
}

} // namespace

// Turns this node into a wrapper of kind k and moves what it was into the first child, with the
// carried node as the second. Modifiers added earlier stay on the inner node and later ones apply
// to the wrapper: padding before an overlay insets the content alone, opacity after it covers
// both.
Node &&Node::carry(Kind k, Props p, Node carried) {
    // Moved out before this node is made anew in the next statement. After that the props and
    // children start empty and can be filled for the wrapper.
    Node inner = std::move(*this);
    *this = Node(k);
    props = std::move(p);
    children.push_back(std::move(inner));
    children.push_back(std::move(carried));
    return std::move(*this);
}

// The alignment is kept as the two fractions of the unit point. Overlay, background and popover
// all make a layered node, and the layer prop says which of them it is.
Node &&Node::overlay(Node content, UnitPoint align) && {
    return carry(Kind::layered, {{"layer", std::string("overlay")}, {"x", align.x}, {"y", align.y}},
                 std::move(content));
}

Node &&Node::background(Node content, UnitPoint align) && {
    return carry(Kind::layered,
                 {{"layer", std::string("background")}, {"x", align.x}, {"y", align.y}},
                 std::move(content));
}

// A spacing that is infinite or not a number becomes 0, so no such value reaches the layout. A
// finite one is stored as given, negative ones included.
Node &&Node::safeAreaInset(Edge edge, Node bar, double spacing) && {
    return carry(Kind::safeAreaInset,
                 {{"edge", edgeName(edge)}, {"spacing", std::isfinite(spacing) ? spacing : 0}},
                 std::move(bar));
}

// Keeps the radius finite and not negative: -3 becomes 0, and so does an infinite one. The
// finiteness test comes first, because max would not reliably filter a value that is not a number.
Node &&Node::clipShape(ShapeKind shape, double cornerRadius) && {
    return add(ModifierKind::clipShape,
               {{"shape", clipShapeName(shape)},
                {"cornerRadius", std::isfinite(cornerRadius) ? std::max(0.0, cornerRadius) : 0}});
}

Node &&Node::focusable() && { return add(ModifierKind::focusable, {{"effect", false}}); }

// A prop of the node itself and not a modifier. It must be called before overlay or another call
// that wraps the node, or the number would land on the wrapper.
Node &&Node::selectsText(int request) && {
    props["selectRequest"] = static_cast<double>(request);
    return std::move(*this);
}

Node &&Node::listStyle(ListStyle style) && {
    return add(ModifierKind::listStyle,
               {{"style", std::string(style == ListStyle::sidebar ? "sidebar" : "plain")}});
}

Node &&Node::scrollContentBackground(bool visible) && {
    return add(ModifierKind::scrollContentBackground, {{"visible", visible}});
}

// The wrapper is made whether or not the popover is shown, with an empty node as its second child
// while it is closed. The tree around the content thus keeps its shape when the popover opens or
// closes.
Node &&Node::popover(Binding<bool> isPresented, Edge arrowEdge, Node content) && {
    Node card = empty();
    if (isPresented.get()) {
        card = Node(Kind::popover);
        card.props["arrowEdge"] = edgeName(arrowEdge);
        // The padding goes on before the background, so the painted card covers the 12 points
        // around the content as well.
        card.children.push_back(std::move(content).padding(12).background(Paint{
            .shape = ShapeKind::roundedRectangle,
            .cornerRadius = 8,
            .fill = platform::Color{0.98, 0.98, 0.98, 1},
            .stroke = platform::Color{0, 0, 0, 0.12},
            .shadow = Shadow{.color = {0, 0, 0, 0.25}, .radius = 12, .y = 4},
        }));
        // Captures the setter alone: closing writes false without reading the binding, and does no
        // more than that.
        card.mutableHandlers().dismiss = [set = isPresented.set] { set(false); };
    }
    return carry(Kind::layered, {{"layer", std::string("popover")}}, std::move(card));
}

Node &&Node::accessibilityAddTraits(AccessibilityTrait trait) && {
    const char *name = trait == AccessibilityTrait::selected ? "selected"
                       : trait == AccessibilityTrait::header ? "header"
                                                             : "button";
    // Each trait has a key of its own, so several on one node add up rather than replace each
    // other. A header is then found by asking accessibility() for trait.header, which answers
    // true.
    return add(ModifierKind::accessibility, {{std::string("trait.") + name, true}});
}

Node &&Node::accessibilityElement(AccessibilityChildren children) && {
    const char *name = children == AccessibilityChildren::combine   ? "combine"
                       : children == AccessibilityChildren::contain ? "contain"
                                                                    : "ignore";
    return add(ModifierKind::accessibility, {{"children", std::string(name)}});
}

// Answers indices into the children, the one drawn first at the front and so lowest. Hit testing
// from the top has to walk the result backwards. An empty result means that there are no children.
std::vector<std::size_t> drawingOrder(const Node &node) {
    std::vector<std::size_t> order;
    if (node.children.empty()) {
        return order;
    }
    // A background is drawn (and hit) before the node it is carried by.
    const Value *layer = node.kind == Kind::layered ? node.prop("layer") : nullptr;
    // The swap below computes 1 - at, which is an index only when there are exactly two children,
    // so the count is part of the condition.
    const bool behind =
        layer && *layer == Value(std::string("background")) && node.children.size() == 2;
    const auto zOf = [&node](std::size_t i) {
        const Modifier *z = node.children[i].modifier(ModifierKind::zIndex);
        // The default-made iterator is only a filler for a child without the modifier. The next
        // line tests z before it compares the iterator, so the filler is never used.
        const auto found = z ? z->props.find("z") : Props::const_iterator{};
        const double *value =
            z && found != z->props.end() ? std::get_if<double>(&found->second) : nullptr;
        // A z that is not a number would break the ordering the sort requires, so anything not
        // finite counts as 0, the same as having none.
        return value && std::isfinite(*value) ? *value : 0.0;
    };
    order.reserve(node.children.size());
    bool raised = false;
    for (std::size_t at = 0; at < node.children.size(); ++at) {
        // For a background the children are content 0 and background 1: at 0 gives index 1 and at
        // 1 gives index 0, so the order begins as 1, 0.
        const std::size_t i = behind ? 1 - at : at;
        order.push_back(i);
        raised = raised || zOf(i) != 0;
    }
    // Most children keep their order: sorted only when one is raised or lowered (the tree is
    // painted, recorded and hit-tested often, and the sort's buffers were a tenth of it).
    if (raised) {
        // The sort is stable, so children of equal z keep the order set above. With z values 0, 2,
        // 0, -1 the result is 3, 0, 2, 1. A z index can thus also lift a background above its
        // content.
        std::stable_sort(order.begin(), order.end(),
                         [&zOf](std::size_t a, std::size_t b) { return zOf(a) < zOf(b); });
    }
    return order;
}

Node &&Node::contentShape(std::string shape) && {
    return add(ModifierKind::contentShape, {{"shape", std::move(shape)}});
}
Node &&Node::accessibilityLabel(std::string t) && {
    return add(ModifierKind::accessibility, {{"label", std::move(t)}});
}
Node &&Node::accessibilityValue(std::string t) && {
    return add(ModifierKind::accessibility, {{"value", std::move(t)}});
}
Node &&Node::accessibilityHint(std::string t) && {
    return add(ModifierKind::accessibility, {{"hint", std::move(t)}});
}
Node &&Node::accessibilityHeading() && {
    return add(ModifierKind::accessibility, {{"heading", true}});
}
Node &&Node::accessibilityHidden(bool hidden) && {
    return add(ModifierKind::accessibility, {{"hidden", hidden}});
}
Node &&Node::accessibilityCombine() && {
    return add(ModifierKind::accessibility, {{"combine", true}});
}
Node &&Node::accessibilityDefaultAction(std::function<bool()> handler) && {
    // The empty name is the default action's.
    mutableHandlers().accessibilityActions[""] = std::move(handler);
    return add(ModifierKind::accessibility, {{"defaultAction", true}});
}
// Handlers are kept by name, so a second action of the same name replaces the first one's handler.
// The name is copied as the map's key here and moved into the props only afterwards, in that
// order.
Node &&Node::accessibilityAction(std::string name, std::function<bool()> handler) && {
    mutableHandlers().accessibilityActions[name] = std::move(handler);
    return add(ModifierKind::accessibility, {{"action", std::move(name)}});
}
// Kept per click count, so a single and a double tap live side by side on one node, while
// registering the same count again replaces the handler.
Node &&Node::onTap(int count, std::function<void()> handler) && {
    mutableHandlers().taps[count] = std::move(handler);
    return add(ModifierKind::onTap, {{"count", static_cast<double>(count)}});
}
// There is one slot for this event, as for most of the handlers below: calling it twice on a node
// keeps the later handler, though both modifiers are listed. To have two, wrap the node in
// between, which starts a new set of handlers.
Node &&Node::onHover(std::function<void(bool)> handler) && {
    mutableHandlers().hover = std::move(handler);
    return add(ModifierKind::onHover);
}
Node &&Node::onAppear(std::function<void()> handler) && {
    mutableHandlers().onAppear = std::move(handler);
    return add(ModifierKind::onAppear);
}
Node &&Node::onDisappear(std::function<void()> handler) && {
    mutableHandlers().onDisappear = std::move(handler);
    return add(ModifierKind::onDisappear);
}
Node &&Node::task(std::string id, std::function<void(TaskScope &)> work) && {
    Handlers &h = mutableHandlers();
    // The id is copied here because it is moved into the props at the end. The handlers and the
    // modifier must carry the same one.
    h.taskID = id;
    h.task = std::move(work);
    return add(ModifierKind::task, {{"id", std::move(id)}});
}
Node &&Node::onDrop(std::vector<std::string> types, Binding<bool> targeted,
                    std::function<bool(std::vector<std::shared_ptr<ItemProvider>>)> perform) && {
    std::string joined;
    for (const std::string &type : types) {
        // The comma goes before every type but the first, so types a and b become a,b. This runs
        // before the types are moved into the drop target.
        joined += (joined.empty() ? "" : ",") + type;
    }
    // Of the binding only the setter is kept: the target reports whether something hovers over it
    // and does not read the value back.
    mutableHandlers().drop =
        DropTarget{std::move(types), std::move(targeted.set), std::move(perform)};
    return add(ModifierKind::onDrop, {{"types", std::move(joined)}});
}
Node &&Node::onDrag(std::function<std::optional<Url>()> provider) && {
    mutableHandlers().drag = std::move(provider);
    return add(ModifierKind::onDrag);
}
Node &&Node::contextMenu(std::function<std::vector<MenuItem>()> items) && {
    mutableHandlers().menu = std::move(items);
    return add(ModifierKind::contextMenu);
}
Node &&Node::onKey(std::function<bool(std::uint16_t)> handler) && {
    mutableHandlers().key = std::move(handler);
    return add(ModifierKind::onKey);
}
Node &&Node::onKeyPress(std::function<bool(const KeyPress &)> handler) && {
    mutableHandlers().keyPress = std::move(handler);
    return add(ModifierKind::onKeyPress);
}
Node &&Node::onMoveCommand(std::function<void(MoveDirection)> handler) && {
    mutableHandlers().move = std::move(handler);
    return add(ModifierKind::onMoveCommand);
}
Node &&Node::onDeleteCommand(std::function<void()> handler) && {
    mutableHandlers().deleteCommand = std::move(handler);
    return add(ModifierKind::onDeleteCommand);
}
Node &&Node::gesture(DragGesture drag) && {
    // Held to what the pointer can tell apart.
    drag.minimumDistance =
        std::isfinite(drag.minimumDistance) ? std::clamp(drag.minimumDistance, 0.0, 4.0) : 0.0;
    // The props are read from the gesture before it is moved into the handlers at the end. The
    // distance has been limited by then, so both places hold the same number: 10 becomes 4, -1
    // becomes 0.
    Props props{{"minimumDistance", drag.minimumDistance}};
    props["space"] = std::string(drag.space.kind == CoordinateSpace::Kind::local    ? "local"
                                 : drag.space.kind == CoordinateSpace::Kind::global ? "global"
                                                                                    : "named");
    // The name is written for a named space alone, so its absence goes with local or global.
    if (drag.space.kind == CoordinateSpace::Kind::named) {
        props["spaceName"] = drag.space.name;
    }
    mutableHandlers().dragGesture = std::move(drag);
    return add(ModifierKind::gesture, std::move(props));
}
Node &&Node::onContinuousHover(std::function<void(std::optional<Point>)> handler) && {
    mutableHandlers().continuousHover = std::move(handler);
    return add(ModifierKind::onContinuousHover);
}
Node &&Node::coordinateSpace(std::string name) && {
    return add(ModifierKind::coordinateSpace, {{"name", std::move(name)}});
}
Node &&Node::animation(std::string description) && {
    return add(ModifierKind::animation, {{"description", std::move(description)}});
}
Node &&Node::transition(std::string description) && {
    return add(ModifierKind::transition, {{"description", std::move(description)}});
}

Node &&Node::help(std::string text) && {
    return add(ModifierKind::help, {{"text", std::move(text)}});
}

Node &&Node::onGeometry(std::function<void(Rect)> handler) && {
    mutableHandlers().geometry = std::move(handler);
    return add(ModifierKind::onGeometry);
}

// A static inside a function is made at the first call, once even when threads race for it. The
// key is therefore ready for other statics that use it at start-up, and every caller gets the same
// object. The keys below work alike.
const EnvironmentKey<platform::Appearance> &colorSchemeKey() {
    static const EnvironmentKey<platform::Appearance> key{"colorScheme",
                                                          platform::Appearance::light};
    return key;
}

const EnvironmentKey<bool> &increasedContrastKey() {
    static const EnvironmentKey<bool> key{"increasedContrast", false};
    return key;
}

const EnvironmentKey<bool> &isEnabledKey() {
    static const EnvironmentKey<bool> key{"isEnabled", true};
    return key;
}

const EnvironmentKey<double> &textScaleKey() {
    static const EnvironmentKey<double> key{"textScale", 1.0};
    return key;
}

const EnvironmentKey<ControlSize> &controlSizeKey() {
    static const EnvironmentKey<ControlSize> key{"controlSize", ControlSize::regular};
    return key;
}

const EnvironmentKey<BackgroundProminence> &backgroundProminenceKey() {
    static const EnvironmentKey<BackgroundProminence> key{"backgroundProminence",
                                                          BackgroundProminence::standard};
    return key;
}

Node empty() { return Node(Kind::empty); }

Node text(std::string content) {
    Node node(Kind::text);
    node.props["text"] = std::move(content);
    return node;
}

Node image(std::string symbolName) {
    Node node(Kind::image);
    node.props["symbol"] = std::move(symbolName);
    return node;
}

// A null picture is allowed and gives an empty description. The description is read before the
// pointer is moved into the node.
Node image(std::shared_ptr<const platform::Image> picture) {
    Node node(Kind::image);
    node.props["picture"] =
        picture ? picture->accessibilityDescription().value_or(std::string()) : std::string();
    node.picture = std::move(picture);
    return node;
}

Node fileIcon(std::string path) {
    Node node(Kind::image);
    // The symbol is present but empty, so code that reads it from any image finds a string. An
    // icon of a file is told apart by its file prop.
    node.props["symbol"] = std::string();
    node.props["file"] = std::move(path);
    return node;
}

Node label(std::string title, std::string symbolName) {
    Node node(Kind::label);
    node.props["title"] = std::move(title);
    node.props["symbol"] = std::move(symbolName);
    return node;
}

// The title becomes a text child and not a prop, so a button's own text() is empty and its words
// are found in the first child.
Node button(std::string title, std::function<void()> action) {
    return button(text(std::move(title)), std::move(action));
}

Node button(Node content, std::function<void()> action) {
    Node node(Kind::button);
    node.children.push_back(std::move(content));
    node.mutableHandlers().action = std::move(action);
    return node;
}

Node button(std::string title, std::function<void()> action, ButtonRole role) {
    return button(text(std::move(title)), std::move(action), role);
}

Node button(Node content, std::function<void()> action, ButtonRole role) {
    Node node = button(std::move(content), std::move(action));
    // As an alert's destructive button is marked.
    if (role == ButtonRole::destructive) {
        // Written for the destructive role and for no other, so a reader tests for the prop's
        // presence.
        node.props["destructive"] = true;
    }
    return node;
}

Node link(std::string title, std::string address) {
    Node node(Kind::link);
    node.props["title"] = std::move(title);
    node.props["address"] = std::move(address);
    return node;
}

Node spacer(double minLength) {
    Node node(Kind::spacer);
    node.props["minLength"] = minLength;
    return node;
}

Node divider() { return Node(Kind::divider); }

Node toggle(std::string title, Binding<bool> value) {
    Node node(Kind::toggle);
    node.props["title"] = std::move(title);
    // The state at the moment of building, used for drawing. The get handler below reads the
    // binding again and so can be newer than this prop.
    node.props["isOn"] = value.get();
    Handlers &h = node.mutableHandlers();
    h.get = [get = value.get] { return Value(get()); };
    // A value of another type is ignored without an error, as in the text field, the slider and
    // the picker below.
    h.set = [set = value.set](const Value &v) {
        if (const auto *b = std::get_if<bool>(&v)) {
            set(*b);
        }
    };
    // Flips what the binding holds when the click comes, not the isOn prop. Two clicks before the
    // tree is built again therefore lead back to the starting value.
    h.action = [value] { value.set(!value.get()); };
    return node;
}

Node textField(std::string placeholder, Binding<std::string> value) {
    Node node(Kind::textField);
    node.props["placeholder"] = std::move(placeholder);
    node.props["text"] = value.get();
    Handlers &h = node.mutableHandlers();
    h.get = [get = value.get] { return Value(get()); };
    h.set = [set = value.set](const Value &v) {
        if (const auto *s = std::get_if<std::string>(&v)) {
            set(*s);
        }
    };
    return node;
}

Node progress() {
    Node node(Kind::progress);
    node.props["indeterminate"] = true;
    return node;
}

// The elements of an initializer list are const, so an ordinary move would fall back to a copy.
// Each is asked for its node through take() instead, and the list's order is kept.
std::vector<Node> takeListed(std::initializer_list<ListedNode> nodes) {
    std::vector<Node> taken;
    taken.reserve(nodes.size());
    for (const ListedNode &node : nodes) {
        taken.push_back(node.take());
    }
    return taken;
}

Node vstack(StackOptions options, std::vector<Node> children) {
    return stackNode(Kind::vstack, options, std::move(children));
}

Node hstack(StackOptions options, std::vector<Node> children) {
    return stackNode(Kind::hstack, options, std::move(children));
}

Node zstack(std::vector<Node> children) {
    Node node(Kind::zstack);
    node.children = std::move(children);
    return node;
}

Node grid(GridOptions options, std::vector<Node> cells) {
    Node node(Kind::grid);
    // At least one column, so that widths can be divided by the count: 0 and -3 both become 1.
    node.props["columns"] = static_cast<double>(options.columns < 1 ? 1 : options.columns);
    node.props["minColumnWidth"] = options.minColumnWidth;
    node.props["align"] = alignmentName(options.align);
    node.props["lazy"] = true;
    // As with stacks, both spacings are left out when not given, so the layout can tell unset from
    // 0.
    if (options.spacing) {
        node.props["spacing"] = *options.spacing;
    }
    if (options.rowSpacing) {
        node.props["rowSpacing"] = *options.rowSpacing;
    }
    node.children = std::move(cells);
    return node;
}

// The body is stored and not run here, so the node has no children yet when it is returned.
Node component(std::string name, std::function<Node(Context &)> body) {
    Node node(Kind::component);
    node.props["name"] = std::move(name);
    node.mutableHandlers().body = std::move(body);
    return node;
}

Node keyCapture(KeyCapture capture) {
    Node node(Kind::keyCapture);
    node.props["capturing"] = capture.capturing;
    if (!capture.help.empty()) {
        node.props["help"] = capture.help;
    }
    Handlers &h = node.mutableHandlers();
    h.keyPress = std::move(capture.key);
    h.firstResponder = std::move(capture.firstResponderChanged);
    h.platformView = std::move(capture.platformView);
    // The label and the frame are added last, as modifiers on the node just filled. The frame
    // gives it a size of one by one point whatever it holds.
    return std::move(node).accessibilityLabel(std::move(capture.label)).frame(1, 1);
}

Node scrollReader(std::function<Node(ScrollProxy)> content) {
    Node node(Kind::scrollReader);
    node.mutableHandlers().scrollContent = std::move(content);
    return node;
}

// The candidates keep the caller's order. The other overload takes no axis and writes both, so the
// prop has three possible values.
Node viewThatFits(Axis axis, std::vector<Node> candidates) {
    Node node(Kind::viewThatFits);
    node.props["axis"] = std::string(axis == Axis::horizontal ? "horizontal" : "vertical");
    node.children = std::move(candidates);
    return node;
}

// Starts without children, because the content depends on a size that is known only when the
// layout places the reader; the function is kept for that moment.
Node geometryReader(std::function<Node(Size)> content) {
    Node node(Kind::geometryReader);
    node.mutableHandlers().geometryContent = std::move(content);
    return node;
}

Node viewThatFits(std::vector<Node> candidates) {
    Node node(Kind::viewThatFits);
    node.props["axis"] = std::string("both");
    node.children = std::move(candidates);
    return node;
}

// A form has exactly one child, the padded stack, and the sections are that stack's children. Code
// that looks for sections has to go one level deeper.
Node form(std::vector<Node> sections) {
    Node node(Kind::form);
    node.children.push_back(vstack({.spacing = FormMetrics::sectionSpacing}, std::move(sections))
                                .padding(FormMetrics::inset));
    return node;
}

// The header is the first child and the footer the last, even when they are empty nodes, so the
// rows lie between by position. Three rows give five children: header 0, rows 1 to 3, footer 4.
Node section(std::vector<Node> rows, Node header, Node footer) {
    Node node(Kind::section);
    node.children.reserve(rows.size() + 2);
    node.children.push_back(std::move(header));
    for (Node &row : rows) {
        node.children.push_back(std::move(row));
    }
    node.children.push_back(std::move(footer));
    return node;
}

Props paintProps(const Paint &paint) {
    // In the order of ShapeKind, whose value is the index at the end of the function.
    static constexpr std::array<std::string_view, 4> shapes{"rect", "roundedRect", "capsule",
                                                            "circle"};
    // Every entry goes in in name order, so that each lands after the one before it rather than
    // moving those after it along: a page draws thousands of paints at every build. (Any order
    // gives the same props; this one is only the quickest.)
    Props props;
    props.reserve(12);
    const bool rounded = paint.shape == ShapeKind::roundedRectangle;
    // The corner props are written for a rounded rectangle alone. Continuous corners are the
    // silent case, and a prop marks the circular ones.
    if (rounded && !paint.continuousCorners) {
        props.emplace("circularCorners", true);
    }
    if (rounded) {
        props.emplace("cornerRadius", paint.cornerRadius);
    }
    // The fixed colours' keys are written out: no key is put together at every paint.
    const auto putColor = [&props](const char *red, const char *green, const char *blue,
                                   const char *alpha, platform::Color c) {
        // Alpha, blue, green, red is the alphabetical order of the four endings. It keeps each new
        // entry at the end of the vector.
        props.emplace(alpha, c.alpha);
        props.emplace(blue, c.blue);
        props.emplace(green, c.green);
        props.emplace(red, c.red);
    };
    // The gradient's keys carry the stop's number, so they are put together here at run time. Stop
    // 0 gives gradient0Alpha and its fellows, and the location is added after them.
    const auto put = [&props](const std::string &prefix, platform::Color c) {
        props[prefix + "Alpha"] = c.alpha;
        props[prefix + "Blue"] = c.blue;
        props[prefix + "Green"] = c.green;
        props[prefix + "Red"] = c.red;
    };
    // Only what differs from a solid mitred line, so plain strokes read as before.
    const bool dashed = paint.stroke && !paint.dash.empty();
    // A dash pattern without a stroke is dropped whole. A pattern of 4, 2 becomes dash0=4, dash1=2
    // and dashCount=2 with the phase; the count tells a reader how many numbered keys to ask for.
    if (dashed) {
        for (std::size_t i = 0; i < paint.dash.size(); ++i) {
            props["dash" + std::to_string(i)] = paint.dash[i];
        }
        props["dashCount"] = static_cast<double>(paint.dash.size());
        props["dashPhase"] = paint.dashPhase;
    }
    if (paint.fill) {
        putColor("fillRed", "fillGreen", "fillBlue", "fillAlpha", *paint.fill);
    }
    // Fill and gradient are independent: a paint with both writes both, and the choice between
    // them lies with whoever draws it.
    if (!paint.gradient.empty()) {
        for (std::size_t i = 0; i < paint.gradient.size(); ++i) {
            const std::string prefix = "gradient" + std::to_string(i);
            put(prefix, paint.gradient[i].color);
            props[prefix + "Location"] = paint.gradient[i].location;
        }
        props["gradientAngle"] = paint.gradientAngle;
        props["gradientStops"] = static_cast<double>(paint.gradient.size());
    }
    if (paint.stroke) {
        static constexpr std::array<std::string_view, 3> caps{"butt", "round", "square"};
        static constexpr std::array<std::string_view, 3> joins{"miter", "round", "bevel"};
        // Cap, join and miter limit are left out at butt, miter and 10, so a reader must assume
        // exactly these when a prop is absent. Changing one of them here alone would alter how
        // existing paints are read.
        if (paint.lineCap != LineCap::butt) {
            props.emplace("lineCap", std::string(caps.at(static_cast<std::size_t>(paint.lineCap))));
        }
        if (paint.lineJoin != LineJoin::miter) {
            props.emplace("lineJoin",
                          std::string(joins.at(static_cast<std::size_t>(paint.lineJoin))));
        }
        if (paint.miterLimit != 10) {
            props.emplace("miterLimit", paint.miterLimit);
        }
    }
    if (paint.outset != 0) {
        props.emplace("outset", paint.outset);
    }
    if (paint.shadow) {
        const platform::Color &c = paint.shadow->color;
        props.emplace("shadowAlpha", c.alpha);
        props.emplace("shadowBlue", c.blue);
        props.emplace("shadowGreen", c.green);
        // The radius stands between green and red because Ra sorts before Re. Moving it next to
        // the offsets would give the same props with one more shift.
        props.emplace("shadowRadius", paint.shadow->radius);
        props.emplace("shadowRed", c.red);
        props.emplace("shadowX", paint.shadow->x);
        props.emplace("shadowY", paint.shadow->y);
    }
    props.emplace("shape", std::string(shapes.at(static_cast<std::size_t>(paint.shape))));
    // Written after the shape, as the names demand. The width belongs to the stroke, so without a
    // stroke there is no strokeWidth prop.
    if (paint.stroke) {
        putColor("strokeRed", "strokeGreen", "strokeBlue", "strokeAlpha", *paint.stroke);
        props.emplace("strokeWidth", paint.strokeWidth);
    }
    return props;
}

Node shape(Paint paint) {
    Node node(Kind::shape);
    node.props = paintProps(paint);
    return node;
}

// Its kind stays textField, so whatever handles text fields handles this one too, and the search
// prop alone sets it apart.
Node searchField(std::string placeholder, Binding<std::string> value) {
    Node node = textField(std::move(placeholder), std::move(value));
    node.props["search"] = true;
    return node;
}

Node slider(Binding<double> value, SliderOptions options) {
    const double low = std::isfinite(options.minimum) ? options.minimum : 0;
    // An infinite maximum becomes 1, or the minimum when that is greater: a minimum of 5 gives the
    // range 5 to 5, a minimum of 0 gives 0 to 1.
    double high = std::isfinite(options.maximum) ? options.maximum : std::max(low, 1.0);
    // A maximum below the minimum is lifted to it. std::clamp requires low <= high, and both uses
    // below depend on this line.
    high = std::max(high, low);
    const double step = std::isfinite(options.step) && options.step > 0 ? options.step : 0;
    // Brings a value into the range and onto the nearest step, with steps counted from the minimum
    // and not from 0. With 0 to 10 in steps of 4, a 9 gives round(2.25) = 2 and so 8, while 10
    // gives round(2.5) = 3, which is 12 and is cut to 10. The top end can thus be reached even off
    // the grid.
    const auto fit = [low, high, step](double v) {
        v = std::clamp(v, low, high);
        if (step > 0) {
            v = std::min(high, low + std::round((v - low) / step) * step);
        }
        return v;
    };
    Node node(Kind::slider);
    const double current = value.get();
    // The value shown is limited to the range but not moved to a step, and the binding is left as
    // it is. A value that is not finite is shown at the minimum.
    node.props["value"] = std::isfinite(current) ? std::clamp(current, low, high) : low;
    node.props["minimum"] = low;
    node.props["maximum"] = high;
    node.props["step"] = step;
    Handlers &h = node.mutableHandlers();
    h.get = [get = value.get] { return Value(get()); };
    h.set = [set = value.set, fit](const Value &v) {
        const auto *d = std::get_if<double>(&v);
        // Tested here because clamp lets a value that is not a number through, and it would then
        // reach the binding.
        if (d && std::isfinite(*d)) {
            set(fit(*d));
        }
    };
    return node;
}

Node picker(std::string title, Binding<std::string> selection, std::vector<PickerOption> options) {
    Node node(Kind::picker);
    node.props["title"] = std::move(title);
    node.props["selection"] = selection.get();
    // Shared by pointer, so copying the set handler does not copy the list of tags. It is filled
    // in the loop below, before any handler can run.
    auto tags = std::make_shared<std::vector<std::string>>();
    for (PickerOption &option : options) {
        Node entry = text(std::move(option.title));
        entry.props["tag"] = option.tag;
        // The tag is copied into the prop and into the action first, and moved into the list of
        // tags last. Moving it earlier would leave the others empty.
        entry.mutableHandlers().action = [set = selection.set, tag = option.tag] { set(tag); };
        tags->push_back(std::move(option.tag));
        node.children.push_back(std::move(entry));
    }
    Handlers &h = node.mutableHandlers();
    h.get = [get = selection.get] { return Value(get()); };
    h.set = [set = selection.set, tags](const Value &v) {
        const auto *tag = std::get_if<std::string>(&v);
        // A tag that is not among the options is ignored, so a value from outside cannot put the
        // selection on something the picker does not offer.
        if (tag && std::find(tags->begin(), tags->end(), *tag) != tags->end()) {
            set(*tag);
        }
    };
    return node;
}

namespace {

// The entries of one menu level, sections laid out in place.
void appendMenuEntries(Node &node, const std::vector<MenuItem> &items) {
    // Called again for a section with the same node, so a section's entries become direct children
    // beside the others. An ordinary submenu becomes a child menu of its own instead.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.separator) {
            node.children.push_back(divider());
            continue;
        }
        if (item.section) {
            // No divider at the very top, and none after one that is already there, so
            // neighbouring sections share a single line.
            if (!node.children.empty() && node.children.back().kind != Kind::divider) {
                node.children.push_back(divider());
            }
            if (!item.title.empty()) {
                Node header = text(item.title);
                header.props["header"] = true;
                node.children.push_back(std::move(header));
            }
            appendMenuEntries(node, item.submenu);
            // Left out after the last item and before an explicit separator. The items A, a
            // section S holding B, and C give A, divider, header S, B, divider, C.
            if (i + 1 < items.size() && !items[i + 1].separator) {
                node.children.push_back(divider());
            }
            continue;
        }
        // An item with a submenu opens it and gets no action from its own item; the next lines
        // give the action to plain entries alone.
        Node entry = item.submenu.empty() ? text(item.title) : menu(item.title, item.submenu);
        if (item.submenu.empty()) {
            entry.mutableHandlers().action = item.action;
        }
        if (item.checked) {
            entry.props["checked"] = true;
        }
        if (item.destructive) {
            entry.props["destructive"] = true;
        }
        if (!item.image.empty()) {
            entry.props["image"] = item.image;
        }
        if (!item.subtitle.empty()) {
            entry.props["subtitle"] = item.subtitle;
        }
        if (!item.enabled) {
            // disabled() returns a reference to entry itself, so assigning it directly would move
            // the node onto itself. Making a new Node from it first avoids that.
            entry = Node(std::move(entry).disabled());
        }
        node.children.push_back(std::move(entry));
    }
}

// Looks through sections as if their entries stood at this level, but does not enter submenus. The
// first match in order wins, and neither a separator nor a section's own title is ever the answer.
const MenuItem *entryIn(const std::vector<MenuItem> &items, const std::string &title) {
    for (const MenuItem &item : items) {
        if (item.separator) {
            continue;
        }
        if (item.section) {
            if (const MenuItem *inner = entryIn(item.submenu, title)) {
                return inner;
            }
        } else if (item.title == title) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

// Follows one title per level, so the path File, Open finds Open in the submenu of File. An empty
// path gives null. The result points into the items passed in, which must outlive it.
const MenuItem *menuEntry(const std::vector<MenuItem> &items,
                          const std::vector<std::string> &path) {
    const std::vector<MenuItem> *level = &items;
    const MenuItem *found = nullptr;
    for (const std::string &title : path) {
        // Set to null by the step before when that entry had no submenu: the path goes on, but
        // there is nowhere to go.
        if (!level) {
            return nullptr;
        }
        found = entryIn(*level, title);
        if (!found) {
            return nullptr;
        }
        level = found->submenu.empty() ? nullptr : &found->submenu;
    }
    return found;
}

Node menu(std::string title, std::vector<MenuItem> items) {
    Node node(Kind::menu);
    node.props["title"] = std::move(title);
    // The children are made before the items are moved into shared ownership in the next
    // statement.
    appendMenuEntries(node, items);
    // Both handlers hold the same unchanging list, so copying them is cheap. The menu handler
    // returns a copy, which the caller may alter without touching this one.
    auto shared = std::make_shared<const std::vector<MenuItem>>(std::move(items));
    Handlers &h = node.mutableHandlers();
    h.menu = [shared] { return *shared; };
    h.set = [shared](const Value &v) {
        const auto *title = std::get_if<std::string>(&v);
        const MenuItem *item = title ? entryIn(*shared, *title) : nullptr;
        // Chooses by title at this menu's own level. An entry that is disabled, opens a submenu or
        // has no action is passed over in silence, as is an unknown title.
        if (item && item->enabled && item->submenu.empty() && item->action) {
            item->action();
        }
    };
    return node;
}

MenuItem menuDivider() {
    MenuItem divider;
    divider.separator = true;
    return divider;
}

// With an empty list the item counts as a plain entry, because the tree builder tells submenus by
// whether they hold anything.
MenuItem submenu(std::string title, std::vector<MenuItem> items) {
    return MenuItem{.title = std::move(title), .submenu = std::move(items)};
}

MenuItem menuSection(std::string title, std::vector<MenuItem> items) {
    return MenuItem{.title = std::move(title), .submenu = std::move(items), .section = true};
}

MenuItem pickerMenu(std::string title, Binding<std::string> selection,
                    std::vector<PickerOption> options) {
    const std::string chosen = selection.get();
    std::vector<MenuItem> entries;
    entries.reserve(options.size());
    for (PickerOption &option : options) {
        // The check mark is fixed when the menu is made. If no tag equals the selection, no entry
        // is checked.
        const bool checked = option.tag == chosen;
        entries.push_back(MenuItem{.title = std::move(option.title),
                                   .action = [set = selection.set, tag = option.tag] { set(tag); },
                                   .checked = checked});
    }
    return submenu(std::move(title), std::move(entries));
}

Node disclosure(std::string title, Binding<bool> expanded, Node content) {
    Node node(Kind::disclosure);
    node.props["title"] = std::move(title);
    const bool open = expanded.get();
    node.props["expanded"] = open;
    // Closed, the content is dropped and the node has no children, so nothing inside it is laid
    // out or drawn until the tree is built again with the state open.
    if (open) {
        node.children.push_back(std::move(content));
    }
    node.mutableHandlers().action = [expanded] { expanded.set(!expanded.get()); };
    return node;
}

// The three kinds that are laid out over the window after the rest of the tree. A new kind of that
// sort has to be added here.
bool isModal(Kind kind) {
    return kind == Kind::alert || kind == Kind::sheet || kind == Kind::popover;
}

bool isControl(Kind kind) {
    // Everything not listed counts as no control, so a new control needs its case here; the
    // default hides it from compiler warnings.
    switch (kind) {
    case Kind::button:
    case Kind::toggle:
    case Kind::slider:
    case Kind::textField:
    case Kind::disclosure:
    case Kind::link:
    case Kind::picker:
    case Kind::menu:
        return true;
    default:
        return false;
    }
}

namespace {

// The background comes after the modifiers the content already has, so the card is painted over
// its padding and width too.
Node modalCard(Node content, double cornerRadius) {
    return std::move(content).background(Paint{
        .shape = ShapeKind::roundedRectangle,
        .cornerRadius = cornerRadius,
        .fill = platform::Color{0.96, 0.96, 0.96, 1},
        .stroke = platform::Color{0, 0, 0, 0.12},
        .shadow = Shadow{.color = {0, 0, 0, 0.3}, .radius = 20, .y = 8},
    });
}

} // namespace

namespace {

Node alertCard(std::string title, std::string message, std::vector<AlertField> fields,
               std::vector<AlertButton> buttons) {
    std::vector<Node> row;
    std::vector<Node> column;
    bool defaultGiven = false;
    // The buttons share the card's row evenly, their titles centred; where a title would not fit
    // its share on one line, they stand one above another across the card instead.
    constexpr double width = 260, padding = 20, spacing = 8, bezel = 16;
    // At least 1, so that an alert without buttons does not divide by zero in the next statement.
    const double count = static_cast<double>(std::max<std::size_t>(buttons.size(), 1));
    // The title's share of the row: two buttons give (260 - 40 - 8) / 2 - 16 = 90, three give 204
    // / 3 - 16 = 52. The 16 is the button padding of the layout, 8 on either side, and has to
    // change with it. With ten buttons the result would be negative, so it stops at 0.
    const double each =
        std::max(0.0, (width - 2 * padding - spacing * (count - 1)) / count - bezel);
    for (AlertButton &entry : buttons) {
        std::optional<ShortcutRole> shortcut;
        // Every cancel button gets the cancel key, and the first button of another role gets the
        // default one, a destructive button included. With Cancel, Delete, Keep it is Delete that
        // answers the default key, and Keep has no shortcut.
        if (entry.role == AlertRole::cancel) {
            shortcut = ShortcutRole::cancelAction;
        } else if (!defaultGiven) {
            defaultGiven = true;
            shortcut = ShortcutRole::defaultAction;
        }
        // Runs twice for each button, for the row and for the column, so the title and action are
        // copied. Moving them would leave the second button empty.
        const auto make = [&](FrameSpec frame) {
            Node choice = button(text(entry.title).frame(frame), entry.action);
            if (shortcut) {
                choice = Node(std::move(choice).keyboardShortcut(*shortcut));
            }
            if (entry.role == AlertRole::destructive) {
                choice.props["destructive"] = true;
            }
            return choice;
        };
        // A minimum and not a fixed width: a longer title widens its button, the row then outgrows
        // the card, and the column is taken instead.
        row.push_back(make({.minWidth = each}));
        column.push_back(make({.maxWidth = infinity}));
    }
    std::vector<Node> parts;
    // The title is copied here, since it is moved into the alert's own prop further down.
    parts.push_back(text(title)
                        .font(TextStyle::headline)
                        .multilineAlignment(Alignment::center)
                        .accessibilityHeading());
    // An empty message still takes its place as an empty node, so the title is part 0 and the
    // message part 1 in every alert.
    parts.push_back(message.empty() ? empty()
                                    : text(std::move(message))
                                          .font(TextStyle::callout)
                                          .multilineAlignment(Alignment::center));
    if (!fields.empty()) {
        // This column holds the fields and hides the outer one of the same name inside this block.
        // The buttons' column is used again after it.
        std::vector<Node> column;
        for (AlertField &field : fields) {
            column.push_back(textField(std::move(field.placeholder), std::move(field.text)));
        }
        parts.push_back(vstack({.spacing = 6}, std::move(column)));
    }
    parts.push_back(
        viewThatFits(Axis::horizontal, {hstack({.spacing = spacing}, std::move(row)),
                                        vstack({.spacing = spacing}, std::move(column))}));
    Node node(Kind::alert);
    node.props["title"] = std::move(title);
    // Padding first and width second, so that the 260 points include the padding and leave 220 for
    // the content, which is what the share of each button was reckoned from.
    node.children.push_back(modalCard(
        vstack({.spacing = 10}, std::move(parts)).padding(padding).frame({.width = width}), 12));
    return node;
}

} // namespace

Node alert(std::string title, std::string message, std::vector<AlertButton> buttons) {
    return alertCard(std::move(title), std::move(message), {}, std::move(buttons));
}

// While the binding is false the alert is an empty node, and the fields and buttons passed in are
// dropped. The overload without a binding leaves closing to the buttons' own actions.
Node alert(Binding<bool> isPresented, std::string title, std::string message,
           std::vector<AlertField> fields, std::vector<AlertButton> buttons) {
    if (!isPresented.get()) {
        return empty();
    }
    for (AlertButton &entry : buttons) {
        // The capture moves the old action into the new one before the assignment replaces it. The
        // action runs first and the dismissal after it, so the action still sees the alert as
        // presented.
        entry.action = [action = std::move(entry.action), dismiss = isPresented.set] {
            // A button may come without an action and then merely dismisses; calling an empty
            // std::function would throw.
            if (action) {
                action();
            }
            dismiss(false);
        };
    }
    return alertCard(std::move(title), std::move(message), std::move(fields), std::move(buttons));
}

Node sheet(Node content) {
    Node node(Kind::sheet);
    node.children.push_back(modalCard(std::move(content), 10));
    return node;
}

Node scroll(Node content, Axis axis) {
    Node node(Kind::scroll);
    node.props["axis"] = std::string(axis == Axis::horizontal ? "horizontal" : "vertical");
    node.children.push_back(std::move(content));
    return node;
}

namespace {

// A list has one child, a stack without gaps that holds the rows, so the rows are found one level
// below the list.
Node listOf(std::vector<Node> rows) {
    Node node(Kind::list);
    node.children.push_back(vstack({.align = Alignment::leading, .spacing = 0}, std::move(rows)));
    return node;
}

Node listRow(Node content) {
    Node row(Kind::listRow);
    row.children.push_back(std::move(content));
    return row;
}

} // namespace

namespace {

// Focused, a list's Up and Down arrows choose the row above or below (with none chosen, Down
// the first and Up the last), Home and End the first and the last, across all its sections.
void chooseByKeys(Node &list, const Binding<std::string> &selection,
                  std::vector<std::string> tags) {
    // Without rows no handlers are set. The code below counts on at least one tag when it takes
    // size() - 1, front() and back().
    if (tags.empty()) {
        return;
    }
    const auto choose = [selection](const std::string &tag) {
        // Writes only when the row changes, so pressing Up on the first row or Home twice does not
        // set the binding again.
        if (tag != selection.get()) {
            selection.set(tag);
        }
    };
    Handlers &handlers = list.mutableHandlers();
    // Gets its own copy of the tags, because the key handler further down takes the vector by
    // move. The two must stay in this order.
    handlers.move = [selection, choose, tags](MoveDirection direction) {
        if (direction != MoveDirection::up && direction != MoveDirection::down) {
            return;
        }
        const bool down = direction == MoveDirection::down;
        const auto at = std::find(tags.begin(), tags.end(), selection.get());
        // The answer when the selection matches no row. With a, b, c that is a for Down and c for
        // Up.
        std::size_t next = down ? 0 : tags.size() - 1;
        if (at != tags.end()) {
            const auto index = static_cast<std::size_t>(at - tags.begin());
            // Stops at either end instead of wrapping round: from c, Down stays at c. The index is
            // unsigned, so 0 is handled by itself, as 0 - 1 would be a huge number.
            next = down ? std::min(index + 1, tags.size() - 1) : (index == 0 ? 0 : index - 1);
        }
        choose(tags[next]);
    };
    handlers.key = [choose, tags = std::move(tags)](std::uint16_t keyCode) {
        if (keyCode != platform::KeyCode::home && keyCode != platform::KeyCode::end) {
            // False means that the key was not used here; true is answered for Home and End even
            // when the selection was already there.
            return false;
        }
        choose(keyCode == platform::KeyCode::home ? tags.front() : tags.back());
        return true;
    };
}

// Appends to tags without clearing it, so a list of several sections can gather the tags of all of
// them, in display order, for the arrow keys.
std::vector<Node> rowsOf(const Binding<std::string> &selection, std::vector<ListRow> rows,
                         std::vector<std::string> &tags) {
    const std::string chosen = selection.get();
    std::vector<Node> cells;
    cells.reserve(rows.size());
    for (ListRow &entry : rows) {
        Node row = listRow(std::move(entry.content));
        row.props["tag"] = entry.tag;
        // Compared with the selection read once at the top, so all rows of one call agree on what
        // is chosen.
        row.props["selected"] = entry.tag == chosen;
        row.mutableHandlers().action = [set = selection.set, tag = entry.tag] { set(tag); };
        tags.push_back(entry.tag);
        cells.push_back(std::move(row));
    }
    return cells;
}

} // namespace

Node list(Binding<std::string> selection, std::vector<ListRow> rows) {
    std::vector<std::string> tags;
    tags.reserve(rows.size());
    Node node = listOf(rowsOf(selection, std::move(rows), tags));
    // Comes after the rows are made, since rowsOf is what fills the tags.
    chooseByKeys(node, selection, std::move(tags));
    return node;
}

Node sectionedList(Binding<std::string> selection, std::vector<ListSection> sections) {
    std::vector<Node> groups;
    groups.reserve(sections.size());
    std::vector<std::string> tags;
    for (ListSection &section : sections) {
        // A section without rows makes no group, so it leaves no double gap between its
        // neighbours.
        if (section.rows.empty()) {
            continue;
        }
        Node group(Kind::listSection);
        // Its rows as a list without sections has them: the same cells, selected the same way.
        group.children.push_back(vstack({.align = Alignment::leading, .spacing = 0},
                                        rowsOf(selection, std::move(section.rows), tags)));
        groups.push_back(std::move(group));
    }
    Node node(Kind::list);
    node.children.push_back(vstack(
        {.align = Alignment::leading, .spacing = ListMetrics::sectionSpacing}, std::move(groups)));
    // Gets the tags of all sections in one run, which is why Down on the last row of one section
    // goes on to the first row of the next.
    chooseByKeys(node, selection, std::move(tags));
    return node;
}

// The list without a selection: its rows carry no tag and no action, and no keys are handled.
Node list(std::vector<Node> rows) {
    std::vector<Node> cells;
    cells.reserve(rows.size());
    for (Node &content : rows) {
        cells.push_back(listRow(std::move(content)));
    }
    return listOf(std::move(cells));
}

Node customLayout(std::shared_ptr<const Layout> layout, std::vector<Node> children) {
    Node node(Kind::customLayout);
    // The layout goes with the handlers, as it is an object with behaviour and not a value for
    // props. It is shared and const, so it can serve several nodes but cannot be altered through
    // them.
    node.mutableHandlers().layout = std::move(layout);
    node.children = std::move(children);
    return node;
}

} // namespace moorlane::ui
