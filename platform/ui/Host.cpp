#include "platform/ui/Host.h"

#include "platform/graphics/Fonts.h"
#include "platform/input/Event.h"
#include "platform/input/EventMonitors.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkItem.h"
#include "platform/ui/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace moorlane::ui {

namespace {

// What flows down the tree besides the public environment.
struct Inherited {
    Environment environment{};
    TextStyle style = TextStyle::body;
    std::optional<platform::FontWeight> weight{};
    std::string buttonStyle = "bordered";
    bool monospacedDigits = false;
    bool operator==(const Inherited &) const = default;
};

class HostTaskScope final : public TaskScope, public std::enable_shared_from_this<HostTaskScope> {
  public:
    explicit HostTaskScope(platform::MainLoop &loop) : loop_(loop) {}
    bool isCancelled() const override { return cancelled_; }
    void after(double seconds, std::function<void()> work) override {
        if (cancelled_) {
            return;
        }
        std::weak_ptr<HostTaskScope> weak = weak_from_this();
        pending_.push_back(loop_.postAfter(seconds, [weak, work = std::move(work)] {
            const auto self = weak.lock();
            if (self && !self->cancelled_) {
                work();
            }
        }));
    }
    void cancel() {
        cancelled_ = true;
        for (platform::WorkItem &item : pending_) {
            item.cancel();
        }
        pending_.clear();
    }

  private:
    platform::MainLoop &loop_;
    bool cancelled_ = false;
    std::vector<platform::WorkItem> pending_;
};

class LatentProvider final : public ItemProvider {
  public:
    LatentProvider(platform::MainLoop &loop, Url url, double latency)
        : loop_(loop), url_(std::move(url)), latency_(latency) {}
    bool hasFileURL() const override { return url_.isFileURL(); }
    void loadFileURL(std::function<void(std::optional<Url>)> done) override {
        std::optional<Url> result;
        if (url_.isFileURL()) {
            result = url_;
        }
        // Never inside the caller's call: the answer comes on a later turn.
        loop_.postAfter(latency_, [done = std::move(done), result] { done(result); });
    }

  private:
    platform::MainLoop &loop_;
    Url url_;
    double latency_;
};

std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string describe(const Value &value) {
    if (const auto *b = std::get_if<bool>(&value)) {
        return *b ? "true" : "false";
    }
    if (const auto *d = std::get_if<double>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.10g", *d);
        return buffer;
    }
    return quoted(std::get<std::string>(value));
}

std::string describe(const Props &props) {
    std::string out = "{";
    bool first = true;
    for (const auto &[key, value] : props) {
        out += (first ? "" : ", ") + key + "=" + describe(value);
        first = false;
    }
    return out + "}";
}

void dumpNode(const Node &node, int depth, std::string &out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += kindName(node.kind);
    out += " ";
    out += node.identity.empty() ? "/" : node.identity;
    if (!node.props.empty()) {
        out += ' ';
        out += describe(node.props);
    }
    if (!node.enabled) {
        out += " disabled";
    }
    for (const Modifier &m : node.modifiers) {
        out += " .";
        out += modifierName(m.kind);
        if (!m.props.empty()) {
            out += describe(m.props);
        }
    }
    out += "\n";
    for (const Node &child : node.children) {
        dumpNode(child, depth + 1, out);
    }
}

template <class Visit> bool walk(const Node &node, std::vector<const Node *> &path, Visit &visit) {
    path.push_back(&node);
    if (visit(node, path)) {
        return true;
    }
    for (const Node &child : node.children) {
        if (walk(child, path, visit)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

// Whether the identity is that of a node inside the outer one's: a node's identity extends its
// parent's with "/" and more.
bool isWithin(std::string_view identity, std::string_view outer) {
    return identity.size() > outer.size() && identity[outer.size()] == '/' &&
           identity.substr(0, outer.size()) == outer;
}

const std::string &identityOf(const std::string &identity) { return identity; }
template <class Value>
const std::string &identityOf(const std::pair<const std::string, Value> &entry) {
    return entry.first;
}

// The entries of a set or map by identity that lie inside the identity's node: they sort
// together, right after the identity and its "/".
template <class Sorted> auto entriesWithin(Sorted &sorted, const std::string &identity) {
    const auto first = sorted.lower_bound(identity + "/");
    auto last = first;
    while (last != sorted.end() && isWithin(identityOf(*last), identity)) {
        ++last;
    }
    return std::pair{first, last};
}

// The path to the first node of the identity in tree order. Only a node whose identity leads to
// the one sought can hold it: the others are passed over with their subtrees, and finding a node
// costs a walk down its path rather than one over the whole tree.
bool walkToIdentity(const Node &node, std::string_view identity, std::vector<const Node *> &path) {
    const std::string_view own = node.identity;
    if (own == identity) {
        path.push_back(&node);
        return true;
    }
    if (!isWithin(identity, own)) {
        return false;
    }
    path.push_back(&node);
    for (const Node &child : node.children) {
        if (walkToIdentity(child, identity, path)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

std::vector<const Node *> pathToIdentity(const Node &root, std::string_view identity) {
    std::vector<const Node *> path;
    walkToIdentity(root, identity, path);
    return path;
}

const Node *nodeOfIdentity(const Node &root, std::string_view identity) {
    const auto path = pathToIdentity(root, identity);
    return path.empty() ? nullptr : path.back();
}

void appendPlatformItems(platform::Menu &menu, const std::vector<MenuItem> &items);

std::shared_ptr<platform::Menu> platformMenu(std::string title,
                                             const std::vector<MenuItem> &items) {
    auto menu = std::make_shared<platform::Menu>();
    menu->title = std::move(title);
    // Entries keep the enabled flags the tree gave them.
    menu->autoenablesItems = false;
    appendPlatformItems(*menu, items);
    return menu;
}

void appendPlatformItems(platform::Menu &menu, const std::vector<MenuItem> &items) {
    const auto separator = [&menu] {
        if (!menu.items.empty() && !menu.items.back()->separator) {
            auto line = std::make_shared<platform::MenuItem>();
            line->enabled = false;
            line->separator = true;
            menu.insert(std::move(line), menu.items.size());
        }
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.separator) {
            separator();
            continue;
        }
        if (item.section) {
            separator();
            if (!item.title.empty()) {
                menu.insert(std::make_shared<platform::MenuItem>(platform::MenuItem{
                                .title = item.title, .enabled = false, .smallFont = true}),
                            menu.items.size());
            }
            appendPlatformItems(menu, item.submenu);
            if (i + 1 < items.size()) {
                separator();
            }
            continue;
        }
        auto entry = std::make_shared<platform::MenuItem>();
        entry->title = item.title;
        entry->enabled = item.enabled;
        entry->state = item.checked ? platform::MenuItemState::on : platform::MenuItemState::off;
        if (!item.subtitle.empty()) {
            entry->subtitle = item.subtitle;
        }
        if (!item.submenu.empty()) {
            entry->submenu = platformMenu(item.title, item.submenu);
        } else if (item.action) {
            entry->handler = item.action;
        }
        menu.insert(std::move(entry), menu.items.size());
    }
}

} // namespace

bool Query::matches(const Node &node) const {
    switch (by) {
    case By::anchor:
    case By::probe: {
        const Modifier *m =
            node.modifier(by == By::anchor ? ModifierKind::anchor : ModifierKind::probe);
        if (!m) {
            return false;
        }
        const auto found = m->props.find("name");
        return found != m->props.end() && std::get<std::string>(found->second) == value;
    }
    case By::label: {
        if (const auto label = node.accessibility("label")) {
            return *label == value;
        }
        if (node.kind == Kind::button && !node.children.empty()) {
            const Node &content = node.children.front();
            return (content.kind == Kind::text || content.kind == Kind::label) &&
                   content.text() == value;
        }
        switch (node.kind) {
        case Kind::label:
        case Kind::link:
        case Kind::toggle:
        case Kind::picker:
        case Kind::menu:
        case Kind::disclosure:
        case Kind::alert:
            return node.text() == value;
        case Kind::textField: {
            // A field is named by its placeholder.
            const Value *placeholder = node.prop("placeholder");
            return placeholder && *placeholder == Value(value);
        }
        default:
            return false;
        }
    }
    case By::text:
        return (node.kind == Kind::text || node.kind == Kind::link) && node.text() == value;
    }
    return false;
}

struct Host::Impl : std::enable_shared_from_this<Impl> {
    Impl(Node r, platform::MainLoop &l, const platform::Fonts &f, Environment e)
        : root(std::move(r)), loop(l), fonts(f), environment(e), layout(f) {}

    Node root;
    platform::MainLoop &loop;
    const platform::Fonts &fonts;
    Environment environment;
    LayoutEngine layout;
    std::shared_ptr<detail::Invalidator> invalidator;

    Node tree;
    bool built = false;
    bool pending = false;
    std::uint64_t rebuilds = 0;
    std::uint64_t layouts = 0;
    std::optional<Size> idealSize;
    std::function<void()> onSizeChange;
    std::function<void(const std::string &)> openURL;
    std::function<bool(std::uint16_t, platform::ModifierFlags)> windowKey;
    std::function<bool(const KeyPress &)> windowKeyPress;
    // The key capture that is first responder, by identity, with its handlers as last seen (to
    // tell it of the loss once it left the tree), and who hears of every change.
    std::optional<std::string> responder;
    std::shared_ptr<Handlers> responderHandlers;
    std::function<void(const Node *)> onResponderChange;
    // The nodes that held the keyboard focus at the last build, by identity. One node holds it
    // at a time, as in a window: a node that takes it makes the others give it up, or a field
    // that kept it would go on taking the keys (Return, Command-Z) meant for the newer one.
    std::set<std::string> focusHolders;
    bool focusYielded = false;
    bool modalPresented = false;
    std::vector<std::string> focusUnderModal;
    // The window's key view loop (setKeyViewLoop), and the control it reached last.
    bool keyViewLoop = false;
    std::optional<std::string> keyView;
    // The same control by the anchor it is drawn in and its place among that anchor's stops:
    // what stays when a rebuild makes the control anew under another identity (a stepper drawn
    // at another size).
    struct AnchoredStop {
        std::string anchor;
        std::size_t index = 0;
    };
    std::optional<AnchoredStop> keyViewAnchor;
    // A run of a slider's keys: each step is drawn at once, and the value reached is written as
    // one change once the keys stop, as a drag's is at its release.
    struct Sliding {
        std::string identity;
        double from = 0;
        double value = 0;
        platform::WorkItem timer;
    };
    std::optional<Sliding> sliding;
    // The slider of a run of keys shows the value reached, not the one still stored.
    void showSliding() {
        if (!sliding || !built) {
            return;
        }
        auto *node = const_cast<Node *>(nodeOfIdentity(tree, sliding->identity));
        if (!node || node->kind != Kind::slider) {
            return;
        }
        const double value = sliding->value;
        node->props["value"] = value;
        node->mutableHandlers().get = [value] { return Value(value); };
    }
    std::shared_ptr<std::vector<ScrollRequest>> scrolls =
        std::make_shared<std::vector<ScrollRequest>>();
    // The last preference value each observer heard, by the observer's identity and key.
    std::map<std::pair<std::string, const detail::KeyIdentity *>,
             std::shared_ptr<const detail::AnyValue>>
        deliveredPreferences;
    std::map<std::string, Rect> reportedGeometry;
    // The size each geometry reader's content was built with (kept while the reader is in the
    // tree), and the values measured preferences made at the last layout.
    std::map<std::string, Size> readerSizes;
    std::map<std::string, Size> liveReaders;
    // The readers whose content a layout may build again where it places them, with what flows
    // down to that content; a reader among a view that fits' candidates is not one (its
    // candidate and the placed copy share the identity), it waits for the next rebuild.
    std::map<std::string, Inherited> placeableReaders;
    // Inside a view that fits' candidates while expanding, and whether a layout pass built a
    // reader's content again.
    int candidateDepth = 0;
    bool readersBuiltInPlace = false;
    // True while Host::layout runs: a reader met for the first time is then built once, where
    // it is placed, rather than first at no size and again at its own (which for a page-sized
    // reader builds the whole page twice). Outside a layout, the tree a caller asks for has
    // every reader's content, at no size until one is laid out.
    bool placementFollows = false;
    // The components that keep state, outside any view that fits' candidates, with what flows
    // down to their bodies; those whose state changed since the last build; and whether
    // anything else asked for one (the whole tree is built again then).
    std::map<std::string, Inherited> restartable;
    std::set<std::string> dirtyComponents;
    bool wholeTreeAsked = false;
    std::map<std::pair<std::string, const detail::KeyIdentity *>,
             std::shared_ptr<const detail::AnyValue>>
        measuredValues;
    std::function<void(const std::string &)> log;

    std::map<std::string, std::map<std::string, std::shared_ptr<detail::SlotBase>, std::less<>>>
        states;
    struct RunningTask {
        std::string id;
        std::shared_ptr<HostTaskScope> scope;
    };
    std::map<std::string, RunningTask> tasks;
    std::map<std::string, std::shared_ptr<Handlers>> disappearing;
    std::set<std::string> appeared;

    // The press a pointer sequence began with: the node's identity, where it was pressed (root
    // coordinates), whether the drag began, and its handlers as last seen.
    struct Pressed {
        std::string identity;
        Point start{};
        bool began = false;
        std::shared_ptr<Handlers> handlers;
    };
    std::optional<Pressed> pressed;
    // How far the scroll areas, by identity, are scrolled where the pointer events come from.
    std::map<std::string, Point> scrollOffsets;
    std::string hovered;
    std::shared_ptr<Handlers> hoveredHandlers;

    std::optional<std::string> targeted;
    std::vector<double> dropLatencies;

    // The menu open in the tree: its node's identity and the submenus open in it.
    struct OpenMenu {
        std::string identity;
        std::vector<std::string> path;
        // Where a pointer menu was opened; none for a menu opened under its node.
        std::optional<Point> at{};
    };
    std::optional<OpenMenu> openMenu;
    // The text undo of the one field edited last, by its identity: the texts it had before each
    // step, and those it had before each step undone.
    struct TextUndo {
        std::string identity;
        std::vector<std::string> undo;
        std::vector<std::string> redo;
    };
    TextUndo textUndo;
    platform::MenuHost *menus = nullptr;
    // The local monitors the host's own clicks and keys pass, the window they name, and the
    // size of the last layout (the window's content, which their locations are given in).
    platform::EventMonitors *localMonitors = nullptr;
    platform::Window *monitoredWindow = nullptr;
    Size laidOut{};
    // The text field an input method composes in, by identity.
    std::optional<std::string> composing;
    // The text field that held the focus at the last build, the selection request it showed
    // then, and whether its whole text is selected: typing replaces it, Delete empties it.
    std::optional<std::string> editing;
    std::optional<double> editingRequest;
    bool wholeSelected = false;
    // The next field to take the focus takes it from a click, which leaves its text unselected.
    bool focusByPointer = false;

    // The focused text field, whatever its undo.
    const Node *focusedField() {
        const auto focused = pathTo(
            [](const Node &n) {
                return n.handlers && n.handlers->isFocused && n.handlers->isFocused();
            },
            &interactive());
        return !focused.empty() && focused.back()->kind == Kind::textField ? focused.back()
                                                                           : nullptr;
    }
    // Whether an event of the host's own goes on to be dispatched once the local monitors had it.
    bool passesMonitors(Host &host, platform::Event event) {
        if (!localMonitors || unmonitored) {
            return true;
        }
        event.window = monitoredWindow;
        event.screenLocation = event.locationInWindow;
        Host *const before = passingHost;
        passingHost = &host;
        const bool passed = localMonitors->deliverLocal(std::move(event)).has_value();
        passingHost = before;
        return passed;
    }
    bool passesMonitors(Host &host, platform::EventType type, Point point, int clicks,
                        platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = type;
        event.locationInWindow = {point.x, laidOut.height - point.y};
        event.clickCount = clicks;
        event.buttonNumber = type == platform::EventType::rightDown ? 1 : 0;
        event.modifiers = modifiers;
        return passesMonitors(host, std::move(event));
    }
    static inline Host *passingHost = nullptr;
    // A control pressed by a key (the default or cancel button) or by an assistive client: what
    // that clicks is no mouse down, and the monitors do not hear of it.
    bool unmonitored = false;
    struct Unmonitored {
        explicit Unmonitored(Impl &impl) : impl(impl), before(impl.unmonitored) {
            impl.unmonitored = true;
        }
        ~Unmonitored() { impl.unmonitored = before; }
        Unmonitored(const Unmonitored &) = delete;
        Unmonitored &operator=(const Unmonitored &) = delete;
        Impl &impl;
        bool before;
    };

    // The focused text field, when it is enabled and the one whose text undo is kept.
    const Node *editedField() {
        const auto focused = pathTo(
            [](const Node &n) {
                return n.handlers && n.handlers->isFocused && n.handlers->isFocused();
            },
            &interactive());
        const Node *field = focused.empty() ? nullptr : focused.back();
        return field && field->kind == Kind::textField && field->enabled && field->handlers->set &&
                       field->identity == textUndo.identity
                   ? field
                   : nullptr;
    }
    std::function<Point(Point)> toScreen;

    // Collected while expanding: the components in the tree that keep state.
    std::set<std::string> liveComponents;
    std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> appearing;
    std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> withTasks;
    std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> watching;
    // The value each onChange saw at the last build, by the node's identity.
    std::map<std::string, std::shared_ptr<const detail::AnyValue>> watchedValues;

    // What a memo (ui::memo) was built with and what its part of the tree collected, so that a
    // rebuild can keep that part as it is: built again, it would be the same.
    struct MemoRecord {
        std::shared_ptr<const detail::AnyValue> key;
        Inherited here;
        std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> appearing;
        std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> withTasks;
        std::vector<std::pair<std::string, std::shared_ptr<Handlers>>> watching;
        std::vector<std::string> components;
        std::vector<std::pair<std::string, Inherited>> restartable;
        std::vector<std::pair<std::string, Size>> liveReaders;
        std::vector<std::pair<std::string, Inherited>> placeableReaders;
    };
    // The memos of the tree by identity; during a whole rebuild, those of the tree before and
    // their nodes there, which the new tree takes over where nothing changed.
    std::map<std::string, MemoRecord> memos;
    std::map<std::string, MemoRecord> *previousMemos = nullptr;
    std::map<std::string, Node *> previousMemoNodes;

    void scheduleRebuild() {
        wholeTreeAsked = true;
        scheduleBuild();
    }
    void scheduleRebuild(const std::string &component) {
        dirtyComponents.insert(component);
        scheduleBuild();
    }
    void scheduleBuild() {
        if (pending) {
            return;
        }
        pending = true;
        std::weak_ptr<Impl> weak = weak_from_this();
        loop.post([weak] {
            if (const auto self = weak.lock()) {
                if (self->pending) {
                    self->rebuild();
                }
            }
        });
    }

    void expand(Node &node, const Inherited &above, const std::string &parent, std::size_t index) {
        // Most nodes change nothing of what they hand down: they pass on their parent's, and
        // only a node that changes some of it copies it (with every environment value).
        std::optional<Inherited> changed;
        const auto own = [&changed, &above]() -> Inherited & {
            if (!changed) {
                changed = above;
            }
            return *changed;
        };
        std::string explicitID;
        for (const Modifier &m : node.modifiers) {
            const auto text = [&m](const char *key) {
                const auto found = m.props.find(key);
                const auto *s =
                    found == m.props.end() ? nullptr : std::get_if<std::string>(&found->second);
                return s ? *s : std::string();
            };
            const auto number = [&m](const char *key) {
                const auto found = m.props.find(key);
                const auto *d =
                    found == m.props.end() ? nullptr : std::get_if<double>(&found->second);
                return d ? *d : 0.0;
            };
            switch (m.kind) {
            case ModifierKind::disabled: {
                const auto found = m.props.find("value");
                if (found != m.props.end() && std::get<bool>(found->second)) {
                    own().environment.enabled = false;
                }
                break;
            }
            case ModifierKind::colorScheme:
                own().environment.colorScheme = text("scheme") == "dark"
                                                    ? platform::Appearance::dark
                                                    : platform::Appearance::light;
                break;
            case ModifierKind::textScale:
                own().environment.textScale = number("scale");
                break;
            case ModifierKind::contrast: {
                const auto found = m.props.find("increased");
                own().environment.increasedContrast =
                    found != m.props.end() && std::get<bool>(found->second);
                break;
            }
            case ModifierKind::font:
                own().style = static_cast<TextStyle>(static_cast<int>(number("index")));
                break;
            case ModifierKind::fontWeight:
                own().weight = static_cast<platform::FontWeight>(static_cast<int>(number("index")));
                break;
            case ModifierKind::buttonStyle:
                own().buttonStyle = text("style");
                break;
            case ModifierKind::monospacedDigit:
                own().monospacedDigits = true;
                break;
            case ModifierKind::id:
                explicitID = text("value");
                break;
            default:
                break;
            }
        }
        if (node.handlers) {
            for (const auto &apply : node.handlers->environment) {
                apply(own().environment);
            }
        }
        const Inherited &here = changed ? *changed : above;
        // Appended in place: the identities of a large tree are built at every rebuild.
        const std::string_view kind = kindName(node.kind);
        node.identity.clear();
        node.identity.reserve(parent.size() + 2 +
                              (explicitID.empty() ? 21 + kind.size() : explicitID.size()));
        node.identity.append(parent).push_back('/');
        if (explicitID.empty()) {
            node.identity.append(std::to_string(index)).push_back('.');
            node.identity.append(kind);
        } else {
            node.identity.push_back('#');
            node.identity.append(explicitID);
        }
        node.enabled = here.environment.enabled;
        node.scheme = here.environment.colorScheme;
        node.contrastIncreased = here.environment.increasedContrast;
        node.monospacedDigits = here.monospacedDigits;
        node.resolvedFont = fontFor(here.style, here.environment.textScale, here.weight);
        if (node.kind == Kind::button) {
            node.props["style"] = here.buttonStyle;
        }
        if (node.handlers) {
            if (node.handlers->onAppear || node.handlers->onDisappear) {
                appearing.emplace_back(node.identity, node.handlers);
            }
            if (node.handlers->task) {
                withTasks.emplace_back(node.identity, node.handlers);
            }
            if (node.handlers->changed) {
                watching.emplace_back(node.identity, node.handlers);
            }
        }
        if (node.kind == Kind::component && node.handlers && node.handlers->body &&
            node.handlers->memoKey && candidateDepth == 0) {
            expandMemo(node, here);
            return;
        }
        if (node.kind == Kind::component && node.handlers && node.handlers->body) {
            buildComponent(node, here);
        }
        expandContent(node, here);
    }

    // A memo keeps its part of the last tree when its key and what flows down to it are as they
    // were; otherwise its body runs and what its part collects is recorded for the next build.
    void expandMemo(Node &node, const Inherited &here) {
        if (keepMemo(node, here)) {
            return;
        }
        const std::size_t appearingMark = appearing.size();
        const std::size_t tasksMark = withTasks.size();
        const std::size_t watchingMark = watching.size();
        buildComponent(node, here);
        expandContent(node, here);
        MemoRecord record;
        record.key = node.handlers->memoKey;
        record.here = here;
        record.appearing.assign(appearing.begin() + std::ptrdiff_t(appearingMark), appearing.end());
        record.withTasks.assign(withTasks.begin() + std::ptrdiff_t(tasksMark), withTasks.end());
        record.watching.assign(watching.begin() + std::ptrdiff_t(watchingMark), watching.end());
        const std::string &identity = node.identity;
        // The memo's own entry and those inside it.
        const auto copyWithin = [&identity](const auto &keyed, auto &into) {
            if (const auto self = keyed.find(identity); self != keyed.end()) {
                into.push_back(*self);
            }
            const auto [first, last] = entriesWithin(keyed, identity);
            into.insert(into.end(), first, last);
        };
        copyWithin(liveComponents, record.components);
        copyWithin(restartable, record.restartable);
        copyWithin(liveReaders, record.liveReaders);
        copyWithin(placeableReaders, record.placeableReaders);
        memos.insert_or_assign(identity, std::move(record));
    }

    bool keepMemo(Node &node, const Inherited &here) {
        if (!previousMemos) {
            return false;
        }
        const auto found = previousMemos->find(node.identity);
        const auto old = previousMemoNodes.find(node.identity);
        if (found == previousMemos->end() || old == previousMemoNodes.end() ||
            !(found->second.here == here) || !found->second.key->equals(*node.handlers->memoKey)) {
            return false;
        }
        const MemoRecord &record = found->second;
        node.children = std::move(old->second->children);
        appearing.insert(appearing.end(), record.appearing.begin(), record.appearing.end());
        withTasks.insert(withTasks.end(), record.withTasks.begin(), record.withTasks.end());
        watching.insert(watching.end(), record.watching.begin(), record.watching.end());
        liveComponents.insert(record.components.begin(), record.components.end());
        restartable.insert(record.restartable.begin(), record.restartable.end());
        liveReaders.insert(record.liveReaders.begin(), record.liveReaders.end());
        placeableReaders.insert(record.placeableReaders.begin(), record.placeableReaders.end());
        // The memos inside come along with their part.
        memos.insert_or_assign(node.identity, record);
        const auto [first, last] = entriesWithin(*previousMemos, node.identity);
        for (auto it = first; it != last; ++it) {
            memos.insert_or_assign(it->first, it->second);
        }
        return true;
    }

    // A part built again outside a whole rebuild (a component's state, a reader's size) leaves
    // the records of the memos around it and inside it behind.
    void forgetMemosAround(const std::string &identity) {
        for (auto it = memos.begin(); it != memos.end();) {
            const bool related = it->first == identity || isWithin(identity, it->first) ||
                                 isWithin(it->first, identity);
            it = related ? memos.erase(it) : std::next(it);
        }
    }

    // A component's body, run for its node.
    void buildComponent(Node &node, const Inherited &here) {
        const std::string identity = node.identity;
        Impl *self = this;
        Context context(
            identity, here.environment,
            [self, identity](std::string_view key) -> std::shared_ptr<detail::SlotBase> & {
                auto &slots = self->states[identity];
                auto found = slots.find(key);
                if (found == slots.end()) {
                    found = slots.emplace(std::string(key), nullptr).first;
                }
                return found->second;
            },
            invalidator);
        // The handlers are held while the body runs (clearing the children may drop the
        // last other owner), so the body is called where it is rather than copied.
        const std::shared_ptr<Handlers> held = node.handlers;
        node.children.clear();
        node.children.push_back(held->body(context));
        // Only a component that keeps state (from before, or made by this body) has any
        // to lose, so only those are recorded as live.
        if (states.find(identity) != states.end()) {
            liveComponents.insert(identity);
            if (candidateDepth == 0) {
                restartable.insert_or_assign(identity, here);
            }
        }
    }

    // What a node holds below it: a reader's or a scroll reader's content, then the children.
    void expandContent(Node &node, const Inherited &here) {
        if (node.kind == Kind::geometryReader && node.handlers && node.handlers->geometryContent) {
            const auto offered = readerSizes.find(node.identity);
            if (candidateDepth == 0) {
                placeableReaders.insert_or_assign(node.identity, here);
                if (placementFollows && offered == readerSizes.end()) {
                    // Left empty and unrecorded: its placement builds it (buildReaderInPlace),
                    // and one that is never placed counts as moved, which rebuilds it.
                    node.children.clear();
                    return;
                }
            }
            const Size size = offered == readerSizes.end() ? Size{} : offered->second;
            liveReaders[node.identity] = size;
            const std::shared_ptr<Handlers> held = node.handlers;
            node.children.clear();
            node.children.push_back(held->geometryContent(size));
        }
        if (node.kind == Kind::scrollReader && node.handlers && node.handlers->scrollContent) {
            std::weak_ptr<std::vector<ScrollRequest>> log = scrolls;
            const std::shared_ptr<Handlers> held = node.handlers;
            node.children.clear();
            node.children.push_back(held->scrollContent(ScrollProxy([log](ScrollRequest request) {
                if (const auto live = log.lock()) {
                    live->push_back(std::move(request));
                }
            })));
        }
        const bool candidates = node.kind == Kind::viewThatFits;
        candidateDepth += candidates ? 1 : 0;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            expand(node.children[i], here, node.identity, i);
        }
        candidateDepth -= candidates ? 1 : 0;
        if (node.kind == Kind::viewThatFits) {
            // Until a layout chooses, the first candidate stands.
            node.candidates = std::move(node.children);
            node.children.clear();
            if (!node.candidates.empty()) {
                node.children.push_back(node.candidates.front());
            }
        }
    }

    void rebuild() {
        buildWhole();
        // The focus given up for a newer holder shows in the same build, never as a tree with
        // two holders that a page would follow to the older one.
        if (focusYielded) {
            focusYielded = false;
            if (pending && !rebuildChangedComponents()) {
                buildWhole();
            }
            focusYielded = false;
        }
    }

    void buildWhole() {
        // A memo with a changed state inside builds again.
        for (const std::string &dirty : dirtyComponents) {
            forgetMemosAround(dirty);
        }
        std::map<std::string, MemoRecord> previous = std::move(memos);
        memos.clear();
        previousMemoNodes.clear();
        if (!previous.empty() && built) {
            collectMemoNodes(tree, previous);
        }
        previousMemos = &previous;
        pending = false;
        wholeTreeAsked = false;
        dirtyComponents.clear();
        restartable.clear();
        liveComponents.clear();
        liveReaders.clear();
        placeableReaders.clear();
        watching.clear();
        appearing.clear();
        withTasks.clear();
        Node fresh = root;
        Inherited top;
        top.environment = environment;
        expand(fresh, top, "", 0);
        previousMemos = nullptr;
        previousMemoNodes.clear();
        // The tree before goes on a later turn, after what this build set going (a page's
        // render): taking thousands of nodes apart was a tenth of the time a click took to be
        // drawn. Its handlers run no more meanwhile: nothing reaches its nodes.
        loop.post([retired = std::make_shared<Node>(std::move(tree))] {});
        tree = std::move(fresh);
        layout.forgetAll();
        settleBuild();
    }

    void collectMemoNodes(Node &node, const std::map<std::string, MemoRecord> &records) {
        if (node.kind == Kind::component && records.count(node.identity)) {
            previousMemoNodes.emplace(node.identity, &node);
        }
        for (Node &child : node.children) {
            collectMemoNodes(child, records);
        }
    }

    // A reader placed at another size than its content was built with, while nothing else asks
    // for a rebuild: only its content is built again, at once, for the layout to go on with;
    // what the old content collected goes with it. The rest of the tree is what a rebuild would
    // make again, as nothing invalidated it.
    bool buildReaderInPlace(Node &node, Size offered) {
        const auto placeable = placeableReaders.find(node.identity);
        if (wholeTreeAsked || placeable == placeableReaders.end() || !node.handlers ||
            !node.handlers->geometryContent) {
            return false;
        }
        const auto built = liveReaders.find(node.identity);
        if (built != liveReaders.end() && built->second == offered) {
            return false;
        }
        const Inherited here = placeable->second;
        forgetWithin(node.identity);
        forgetMemosAround(node.identity);
        liveReaders[node.identity] = offered;
        readerSizes[node.identity] = offered;
        layout.retire(std::move(node.children));
        node.children.clear();
        const std::shared_ptr<Handlers> held = node.handlers;
        node.children.push_back(held->geometryContent(offered));
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            expand(node.children[i], here, node.identity, i);
        }
        readersBuiltInPlace = true;
        return true;
    }

    // Only the components whose state changed are built again, when nothing else asked for a
    // rebuild: each outermost one runs its body afresh with what flowed down to it at the last
    // build, which nothing invalidated. False (nothing done) when a whole rebuild is needed.
    bool rebuildChangedComponents() {
        if (wholeTreeAsked || dirtyComponents.empty()) {
            return false;
        }
        // One inside another is built with it: its node goes when the outer one's body runs.
        std::vector<std::string> outermost;
        for (const std::string &identity : dirtyComponents) {
            const bool covered =
                std::any_of(dirtyComponents.begin(), dirtyComponents.end(),
                            [&](const std::string &outer) { return isWithin(identity, outer); });
            if (covered) {
                continue;
            }
            if (!restartable.count(identity)) {
                return false;
            }
            outermost.push_back(identity);
        }
        std::vector<Node *> nodes;
        std::vector<Node *> above;
        for (const std::string &identity : outermost) {
            const auto path = pathToIdentity(tree, identity);
            if (path.empty()) {
                return false;
            }
            nodes.push_back(const_cast<Node *>(path.back()));
            for (const Node *node : path) {
                above.push_back(const_cast<Node *>(node));
            }
        }
        pending = false;
        dirtyComponents.clear();
        for (Node *node : nodes) {
            const Inherited here = restartable.at(node->identity);
            forgetWithin(node->identity);
            forgetMemosAround(node->identity);
            // The old content lives on until the layout ends, so that no new node takes the
            // address of one the layout measured.
            layout.retire(std::move(node->children));
            node->children.clear();
            buildComponent(*node, here);
            expandContent(*node, here);
        }
        // Only what holds a component built again is measured and placed afresh.
        for (Node *node : above) {
            layout.changed(*node);
        }
        layout.endPass();
        settleBuild();
        return true;
    }

    // What was collected below a node, dropped before its content is built again.
    void forgetWithin(const std::string &identity) {
        const auto dropWithin = [&identity](auto &list) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&identity](const auto &entry) {
                                          return isWithin(entry.first, identity);
                                      }),
                       list.end());
        };
        dropWithin(appearing);
        dropWithin(withTasks);
        dropWithin(watching);
        const auto eraseWithin = [&identity](auto &keyed) {
            const auto [first, last] = entriesWithin(keyed, identity);
            keyed.erase(first, last);
        };
        eraseWithin(liveComponents);
        eraseWithin(liveReaders);
        eraseWithin(placeableReaders);
        eraseWithin(restartable);
    }

    // What follows every build of the tree, whole or in part.
    void settleBuild() {
        built = true;
        ++rebuilds;

        // State goes with its identity.
        for (auto it = states.begin(); it != states.end();) {
            it = liveComponents.count(it->first) ? std::next(it) : states.erase(it);
        }
        readerSizes = liveReaders;
        settleTasks();
        settleAppearance();
        settlePreferences();
        settleChanges();
        settleResponder();
        settleFocus();
        // A composition lasts only while its field keeps the focus.
        if (composing) {
            const Node *field = focusedField();
            if (!field || field->identity != *composing) {
                composing.reset();
            }
        }

        if (!onSizeChange) {
            idealSize.reset();
            return;
        }
        const Size ideal = layout.measure(tree, {});
        const bool changed = idealSize && !(ideal == *idealSize);
        idealSize = ideal;
        if (changed) {
            const auto notify = onSizeChange;
            notify();
        }
    }

    static void gatherFocused(const Node &node, std::vector<const Node *> &holding) {
        if (node.handlers && node.handlers->isFocused && node.handlers->isFocused()) {
            holding.push_back(&node);
        }
        for (const Node &child : node.children) {
            gatherFocused(child, holding);
        }
    }
    // The newest holder of the focus keeps it; the others give it up, those around it or within
    // it too (a list around its row's button), so that one node holds it and draws for it. Only
    // the nodes that took it with the newest in the same build, nested in it (one focus bound
    // twice), keep it beside. While a sheet or an alert is presented only its own nodes count:
    // the page under it gave its focus up, to take it again when the sheet closes.
    void settleFocus() {
        settleModalFocus();
        std::vector<const Node *> holding;
        gatherFocused(interactive(), holding);
        const Node *newest = nullptr;
        for (const Node *node : holding) {
            if (!focusHolders.count(node->identity)) {
                newest = node;
            }
        }
        std::set<std::string> kept;
        std::vector<std::function<void()>> resigning;
        for (const Node *node : holding) {
            const bool related = newest && !focusHolders.count(node->identity) &&
                                 (isWithin(newest->identity, node->identity) ||
                                  isWithin(node->identity, newest->identity));
            if (newest && node != newest && !related && node->handlers->resignFocus) {
                resigning.push_back(node->handlers->resignFocus);
            } else {
                kept.insert(node->identity);
            }
        }
        focusHolders = std::move(kept);
        settleSelection(holding);
        for (const auto &resign : resigning) {
            resign();
        }
        focusYielded = focusYielded || !resigning.empty();
    }

    // A text field that takes the focus otherwise than by a click has its whole text selected, as
    // a window's field editor selects it; so does a new selection request while it has it.
    void settleSelection(const std::vector<const Node *> &holding) {
        const auto field = std::find_if(holding.begin(), holding.end(), [this](const Node *n) {
            return focusHolders.count(n->identity) != 0;
        });
        if (field == holding.end() || (*field)->kind != Kind::textField) {
            editing.reset();
            wholeSelected = false;
            focusByPointer = false;
            return;
        }
        const Value *asked = (*field)->prop("selectRequest");
        const auto *number = asked ? std::get_if<double>(asked) : nullptr;
        const std::optional<double> request =
            number ? std::optional<double>(*number) : std::nullopt;
        if (editing != (*field)->identity) {
            wholeSelected = !focusByPointer;
        } else if (request != editingRequest) {
            wholeSelected = true;
        }
        focusByPointer = false;
        editing = (*field)->identity;
        editingRequest = request;
    }

    // A sheet or an alert holds the keys and the one focus ring: when one comes, the nodes
    // under it that hold the focus give it up, and once none is presented they take it again
    // (those still in the tree).
    void settleModalFocus() {
        const Node *modal = lastModal(tree);
        std::vector<std::function<void()>> handing;
        if (modal && !modalPresented) {
            std::vector<const Node *> holding;
            gatherFocused(tree, holding);
            for (const Node *node : holding) {
                if (!isWithin(node->identity, modal->identity) && node->handlers->resignFocus) {
                    focusUnderModal.push_back(node->identity);
                    handing.push_back(node->handlers->resignFocus);
                }
            }
        } else if (!modal && modalPresented) {
            for (const std::string &identity : focusUnderModal) {
                const Node *node = nodeOfIdentity(tree, identity);
                if (node && node->handlers && node->handlers->takeFocus) {
                    handing.push_back(node->handlers->takeFocus);
                }
            }
            focusUnderModal.clear();
        }
        modalPresented = modal != nullptr;
        for (const auto &hand : handing) {
            hand();
        }
    }

    static bool capturing(const Node &node) {
        if (node.kind != Kind::keyCapture) {
            return false;
        }
        const Value *value = node.prop("capturing");
        const auto *flag = value ? std::get_if<bool>(value) : nullptr;
        return flag && *flag;
    }
    // The first key capture that captures, in tree order.
    static const Node *firstCapturing(const Node &node) {
        if (capturing(node)) {
            return &node;
        }
        for (const Node &child : node.children) {
            if (const Node *found = firstCapturing(child)) {
                return found;
            }
        }
        return nullptr;
    }

    // A key capture that captures becomes first responder when none is; the one that is stops
    // being it once it no longer captures or left the tree. Told at once, after the build.
    void settleResponder() {
        const Node *held = responder ? nodeOfIdentity(tree, *responder) : nullptr;
        if (responder && (!held || !capturing(*held))) {
            const std::shared_ptr<Handlers> lost = std::move(responderHandlers);
            responder.reset();
            held = nullptr;
            if (lost && lost->firstResponder) {
                lost->firstResponder(false);
            }
            if (const auto tell = onResponderChange) {
                tell(nullptr);
            }
        }
        if (responder) {
            responderHandlers = held->handlers;
            return;
        }
        const Node *found = firstCapturing(tree);
        if (!found) {
            return;
        }
        const Node &taking = *found;
        responder = taking.identity;
        responderHandlers = taking.handlers;
        if (responderHandlers && responderHandlers->firstResponder) {
            const auto told = responderHandlers->firstResponder;
            told(true);
        }
        if (const auto tell = onResponderChange) {
            tell(&taking);
        }
    }

    void settleTasks() {
        std::set<std::string> live;
        for (const auto &[identity, handlers] : withTasks) {
            live.insert(identity);
            auto running = tasks.find(identity);
            if (running != tasks.end() && running->second.id == handlers->taskID) {
                continue;
            }
            if (running != tasks.end()) {
                running->second.scope->cancel();
            }
            auto scope = std::make_shared<HostTaskScope>(loop);
            tasks[identity] = RunningTask{handlers->taskID, scope};
            const std::function<void(TaskScope &)> work = handlers->task;
            loop.post([scope, work] {
                if (!scope->isCancelled()) {
                    work(*scope);
                }
            });
        }
        for (auto it = tasks.begin(); it != tasks.end();) {
            if (live.count(it->first)) {
                ++it;
            } else {
                it->second.scope->cancel();
                it = tasks.erase(it);
            }
        }
    }

    // What changed since the last build is told on a later turn, after this build: a handler
    // that sets state then asks for the next rebuild as any other would.
    void settleChanges() {
        std::map<std::string, std::shared_ptr<const detail::AnyValue>> now;
        for (const auto &[identity, handlers] : watching) {
            now[identity] = handlers->watched;
            const auto last = watchedValues.find(identity);
            if (last == watchedValues.end() || last->second->equals(*handlers->watched)) {
                continue;
            }
            loop.post([handlers = handlers, old = last->second, value = handlers->watched] {
                handlers->changed(*old, *value);
            });
        }
        watchedValues = std::move(now);
    }

    void settleAppearance() {
        std::map<std::string, std::shared_ptr<Handlers>> now;
        for (const auto &[identity, handlers] : appearing) {
            now[identity] = handlers;
        }
        std::vector<std::function<void()>> calls;
        for (const auto &[identity, handlers] : disappearing) {
            if (!now.count(identity) && handlers->onDisappear) {
                calls.push_back(handlers->onDisappear);
            }
        }
        for (const auto &[identity, handlers] : now) {
            if (!appeared.count(identity) && handlers->onAppear) {
                calls.push_back(handlers->onAppear);
            }
        }
        appeared.clear();
        for (const auto &entry : now) {
            appeared.insert(entry.first);
        }
        disappearing = std::move(now);
        for (const auto &call : calls) {
            call();
        }
    }

    using Merged = std::vector<KeyedValue>;

    static void mergeInto(Merged &merged, const KeyedValue &next) {
        for (KeyedValue &entry : merged) {
            if (entry.key == next.key) {
                entry.value = entry.key->reduce(*entry.value, *next.value);
                return;
            }
        }
        merged.push_back({next.key, next.key->reduce(*next.key->defaultValue, *next.value)});
    }

    // A subtree's merged value, folded from the key's default already: where the node has none
    // of the key yet it is taken as it is (a key's merge keeps the default and is associative,
    // see PreferenceKey). Folding it into the default again would give the same value and make
    // a new one at every level above, a copy of the whole collection for keys that gather one.
    static void mergeFolded(Merged &merged, KeyedValue next) {
        for (KeyedValue &entry : merged) {
            if (entry.key == next.key) {
                entry.value = entry.key->reduce(*entry.value, *next.value);
                return;
            }
        }
        merged.push_back(std::move(next));
    }

    // The subtree's values merged in tree order (the node's own first); observers' calls are
    // gathered to run once the whole tree is merged.
    Merged collectPreferences(const Node &node, std::vector<std::function<void()>> &calls,
                              std::set<std::pair<std::string, const detail::KeyIdentity *>> &seen) {
        Merged merged;
        if (node.handlers) {
            for (const KeyedValue &own : node.handlers->preferences) {
                mergeInto(merged, own);
            }
            for (const auto &entry : node.handlers->measured) {
                const auto found = measuredValues.find({node.identity, entry.first.get()});
                if (found != measuredValues.end()) {
                    mergeInto(merged, {entry.first, found->second});
                }
            }
        }
        for (const Node &child : node.children) {
            for (KeyedValue &value : collectPreferences(child, calls, seen)) {
                mergeFolded(merged, std::move(value));
            }
        }
        if (!node.handlers) {
            return merged;
        }
        for (const auto &[key, observer] : node.handlers->preferenceObservers) {
            std::shared_ptr<const detail::AnyValue> value = key->defaultValue;
            for (const KeyedValue &entry : merged) {
                if (entry.key == key) {
                    value = entry.value;
                }
            }
            const auto slot = std::make_pair(node.identity, key.get());
            seen.insert(slot);
            const auto last = deliveredPreferences.find(slot);
            const detail::AnyValue &previous =
                last == deliveredPreferences.end() ? *key->defaultValue : *last->second;
            if (!value->equals(previous)) {
                deliveredPreferences[slot] = value;
                const auto run = observer;
                calls.push_back([run, value] { run(*value); });
            }
        }
        return merged;
    }

    void settlePreferences() {
        std::vector<std::function<void()>> calls;
        std::set<std::pair<std::string, const detail::KeyIdentity *>> seen;
        collectPreferences(tree, calls, seen);
        for (auto it = deliveredPreferences.begin(); it != deliveredPreferences.end();) {
            it = seen.count(it->first) ? std::next(it) : deliveredPreferences.erase(it);
        }
        for (const auto &call : calls) {
            call();
        }
    }

    // What the last layout offered the readers and made of the measured preferences; whether
    // either differs from what the tree was built and merged with.
    void gatherMeasures(const Node &node, std::map<std::string, Size> &offered,
                        decltype(measuredValues) &values) {
        if (node.kind == Kind::geometryReader) {
            offered[node.identity] = node.placedContent.size;
        }
        if (node.handlers) {
            for (const auto &entry : node.handlers->measured) {
                values[{node.identity, entry.first.get()}] = entry.second(node.placedFrame.size);
            }
        }
        for (const Node &child : node.children) {
            gatherMeasures(child, offered, values);
        }
    }

    bool readersMoved(const std::map<std::string, Size> &offered) const {
        for (const auto &[identity, size] : offered) {
            const auto built = liveReaders.find(identity);
            if (built == liveReaders.end() || !(built->second == size)) {
                return true;
            }
        }
        return false;
    }

    bool measuresChanged(const decltype(measuredValues) &values) const {
        if (values.size() != measuredValues.size()) {
            return true;
        }
        for (const auto &[slot, value] : values) {
            const auto last = measuredValues.find(slot);
            if (last == measuredValues.end() || !value->equals(*last->second)) {
                return true;
            }
        }
        return false;
    }

    void gatherGeometry(const Node &node, std::vector<std::function<void()>> &calls,
                        std::map<std::string, Rect> &now) {
        if (node.handlers && node.handlers->geometry) {
            now[node.identity] = node.placedFrame;
            const auto last = reportedGeometry.find(node.identity);
            if (last == reportedGeometry.end() || !(last->second == node.placedFrame)) {
                const auto report = node.handlers->geometry;
                const Rect frame = node.placedFrame;
                calls.push_back([report, frame] { report(frame); });
            }
        }
        for (const Node &child : node.children) {
            gatherGeometry(child, calls, now);
        }
    }

    const Node &current() {
        if (!built) {
            rebuild();
        }
        return tree;
    }

    // The last alert or sheet presented in the tree, or nullptr.
    static const Node *lastModal(const Node &node) {
        const Node *found = isModal(node.kind) ? &node : nullptr;
        for (const Node &child : node.children) {
            if (const Node *inner = lastModal(child)) {
                found = inner;
            }
        }
        return found;
    }

    // Where pointer and keys go: the last modal presented, else the whole tree.
    const Node &interactive() {
        const Node *modal = lastModal(current());
        return modal ? *modal : tree;
    }

    // The path from the root (or `from`) to the first node the query matches.
    std::vector<const Node *> pathTo(const std::function<bool(const Node &)> &match,
                                     const Node *from = nullptr) {
        std::vector<const Node *> path;
        auto visit = [&match](const Node &node, const std::vector<const Node *> &) {
            return match(node);
        };
        if (!walk(from ? *from : current(), path, visit)) {
            path.clear();
        }
        return path;
    }

    // The nearest node on the path, deepest first, whose handlers answer.
    template <class Takes> const Node *nearest(const std::vector<const Node *> &path, Takes takes) {
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if ((*it)->handlers && takes(**it)) {
                return *it;
            }
        }
        return nullptr;
    }

    // The whole frame, or the ellipse inside it for a circular content shape; never outside
    // a clip shape.
    static bool hits(const Node &node, Point point) {
        const Rect &frame = node.placedFrame;
        if (!frame.contains(point)) {
            return false;
        }
        if (!insideClip(node, point)) {
            return false;
        }
        const Modifier *shape = node.modifier(ModifierKind::contentShape);
        const auto found = shape ? shape->props.find("shape") : Props::const_iterator{};
        if (!shape || found == shape->props.end() ||
            found->second != Value(std::string("circle"))) {
            return true;
        }
        const double rx = frame.size.width / 2;
        const double ry = frame.size.height / 2;
        const double dx = (point.x - frame.midX()) / rx;
        const double dy = (point.y - frame.midY()) / ry;
        return dx * dx + dy * dy <= 1;
    }

    static bool insideClip(const Node &node, Point point) {
        for (std::size_t i = 0; i < node.modifiers.size(); ++i) {
            const Modifier &m = node.modifiers[i];
            if (m.kind != ModifierKind::clipShape) {
                continue;
            }
            const Rect area =
                i < node.placedLayers.size() ? node.placedLayers[i] : node.placedFrame;
            if (!area.contains(point)) {
                return false;
            }
            const std::string shape = std::get<std::string>(m.props.at("shape"));
            const double shorter = std::min(area.size.width, area.size.height) / 2;
            double radius = 0;
            if (shape == "roundedRectangle") {
                radius = std::min(std::get<double>(m.props.at("cornerRadius")), shorter);
            } else if (shape == "capsule") {
                radius = shorter;
            } else if (shape == "circle") {
                // The circle of the shorter side, centred.
                const double dx = point.x - area.midX();
                const double dy = point.y - area.midY();
                if (dx * dx + dy * dy > shorter * shorter) {
                    return false;
                }
                continue;
            }
            // Within a corner's square, the point must lie inside its quarter circle.
            const double cx = std::clamp(point.x, area.minX() + radius, area.maxX() - radius);
            const double cy = std::clamp(point.y, area.minY() + radius, area.maxY() - radius);
            const double dx = point.x - cx;
            const double dy = point.y - cy;
            if (radius > 0 && dx * dx + dy * dy > radius * radius) {
                return false;
            }
        }
        return true;
    }

    // The deepest node containing the point that answers.
    template <class Takes> const Node *deepestAt(const Node &node, Point point, Takes takes) {
        if (!hits(node, point)) {
            return nullptr;
        }
        // A scrolled area's content is laid out from the area's start: the point shown there
        // lies that much further into it.
        const Point inner = scrolledInto(node, point);
        // The topmost first, as they are drawn.
        const std::vector<std::size_t> order = drawingOrder(node);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (const Node *found = deepestAt(node.children[*it], inner, takes)) {
                return found;
            }
        }
        return node.handlers && takes(node) ? &node : nullptr;
    }

    Point scrolledInto(const Node &node, Point point) const {
        const auto found = scrollOffsets.find(node.identity);
        return found == scrollOffsets.end()
                   ? point
                   : Point{point.x + found->second.x, point.y + found->second.y};
    }

    // A point of the root where the node's frame is placed: moved by the offsets of the
    // scrolled areas around it.
    Point aroundScrolled(const Node &node, Point point) {
        if (scrollOffsets.empty()) {
            return point;
        }
        const auto path = pathTo([&node](const Node &n) { return &n == &node; });
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            point = scrolledInto(*path[i], point);
        }
        return point;
    }

    // A point of the root in a gesture's coordinate space, for the node the gesture is on.
    Point inSpace(const CoordinateSpace &space, const Node &node, Point point) {
        Point origin{};
        if (space.kind == CoordinateSpace::Kind::local) {
            point = aroundScrolled(node, point);
            origin = node.placedFrame.origin;
        } else if (space.kind == CoordinateSpace::Kind::named) {
            const auto path = pathTo([&space](const Node &n) {
                const Modifier *m = n.modifier(ModifierKind::coordinateSpace);
                return m && m->props.at("name") == Value(space.name);
            });
            if (!path.empty()) {
                // The frame where the modifier stands, inside what is written outside it.
                const Node &named = *path.back();
                point = aroundScrolled(named, point);
                const Modifier *m = named.modifier(ModifierKind::coordinateSpace);
                const auto index = static_cast<std::size_t>(m - named.modifiers.data());
                origin = index < named.placedLayers.size() ? named.placedLayers[index].origin
                                                           : named.placedFrame.origin;
            }
        }
        return {point.x - origin.x, point.y - origin.y};
    }

    DragValue dragValue(const DragGesture &drag, const Node *node, Point now,
                        platform::ModifierFlags modifiers) {
        DragValue value;
        const Node empty;
        const Node &on = node ? *node : empty;
        value.startLocation = inSpace(drag.space, on, pressed->start);
        value.location = inSpace(drag.space, on, now);
        value.translation = {value.location.x - value.startLocation.x,
                             value.location.y - value.startLocation.y};
        value.modifiers = modifiers;
        return value;
    }

    void cancelPress() {
        if (!pressed) {
            return;
        }
        const Pressed was = std::move(*pressed);
        pressed.reset();
        const DragGesture &drag = *was.handlers->dragGesture;
        if (was.began && drag.cancelled) {
            drag.cancelled();
        }
        if (drag.reset) {
            drag.reset();
        }
    }

    bool hoverAt(Point point) {
        const Node *over = deepestAt(
            interactive(), point, [](const Node &n) { return bool(n.handlers->continuousHover); });
        const std::string identity = over ? over->identity : std::string();
        if (identity != hovered && hoveredHandlers) {
            const auto left = std::exchange(hoveredHandlers, nullptr);
            left->continuousHover(std::nullopt);
        }
        hovered = identity;
        if (!over) {
            return false;
        }
        hoveredHandlers = over->handlers;
        const auto handlers = hoveredHandlers;
        const Point at = aroundScrolled(*over, point);
        handlers->continuousHover(
            Point{at.x - over->placedFrame.origin.x, at.y - over->placedFrame.origin.y});
        return true;
    }

    const Node *byIdentity(const std::string &identity) {
        return nodeOfIdentity(current(), identity);
    }
};

Host::Host(Node root, platform::MainLoop &loop, const platform::Fonts &fonts,
           Environment environment)
    : impl_(std::make_shared<Impl>(std::move(root), loop, fonts, environment)) {
    impl_->invalidator = std::make_shared<detail::Invalidator>();
    std::weak_ptr<Impl> weak = impl_;
    impl_->invalidator->invalidate = [weak] {
        if (const auto impl = weak.lock()) {
            impl->scheduleRebuild();
        }
    };
    impl_->invalidator->stateChanged = [weak](const std::string &owner) {
        if (const auto impl = weak.lock()) {
            impl->scheduleRebuild(owner);
        }
    };
}

Host::~Host() {
    if (impl_->sliding) {
        impl_->sliding->timer.cancel();
    }
    for (auto &entry : impl_->tasks) {
        entry.second.scope->cancel();
    }
}

void Host::invalidate() { impl_->scheduleRebuild(); }
const Node &Host::tree() { return impl_->current(); }
std::uint64_t Host::rebuildCount() const { return impl_->rebuilds; }
std::uint64_t Host::layoutCount() const { return impl_->layouts; }
bool Host::rebuildPending() const { return impl_->pending; }

void Host::setEnvironment(Environment environment) {
    if (environment == impl_->environment) {
        return;
    }
    impl_->environment = environment;
    invalidate();
}
const Environment &Host::environment() const { return impl_->environment; }
void Host::setOpenURL(std::function<void(const std::string &)> open) {
    impl_->openURL = std::move(open);
}
void Host::setOnSizeChange(std::function<void()> changed) {
    impl_->onSizeChange = std::move(changed);
    // Changes count from the tree as it stands now: a handler set after the first build must
    // hear of the next rebuild's change too.
    impl_->idealSize.reset();
    if (impl_->onSizeChange && impl_->built) {
        impl_->idealSize = impl_->layout.measure(impl_->tree, {});
    }
}

Size Host::fittingSize(Proposal proposal) {
    return impl_->layout.measure(impl_->current(), proposal);
}

void Host::layout(Size size) {
    Impl &impl = *impl_;
    ++impl.layouts;
    impl.placementFollows = true;
    const struct Placed {
        Impl &impl;
        ~Placed() {
            impl.placementFollows = false;
            impl.showSliding();
        }
    } placed{impl};
    impl_->current();
    impl_->laidOut = size;
    // What a layout tells the tree (the sizes offered to geometry readers, measured preferences,
    // frames that handlers store) may change the tree: it is rebuilt and laid out again until
    // nothing changes, within this call, at most three passes.
    constexpr int mostPasses = 3;
    impl.layout.setReaderPlacement(
        [&impl](Node &reader, Size offered) { return impl.buildReaderInPlace(reader, offered); });
    const struct Unhooked {
        LayoutEngine &engine;
        ~Unhooked() { engine.setReaderPlacement(nullptr); }
    } unhooked{impl.layout};
    // The passes share what they measured and placed, but where the tree changed.
    const LayoutEngine::Session session(impl.layout);
    for (int pass = 1;; ++pass) {
        const bool waiting = impl_->pending;
        impl_->readersBuiltInPlace = false;
        impl_->layout.place(impl_->tree, {{0, 0}, size});
        impl_->layout.placeModals(impl_->tree, {{0, 0}, size});
        impl_->layout.endPass();
        const bool builtInPlace = impl_->readersBuiltInPlace;
        if (builtInPlace) {
            impl_->settleBuild();
        }
        std::vector<std::function<void()>> calls;
        std::map<std::string, Rect> now;
        impl_->gatherGeometry(impl_->tree, calls, now);
        impl_->reportedGeometry = std::move(now);
        for (const auto &call : calls) {
            call();
        }
        std::map<std::string, Size> offered;
        decltype(impl_->measuredValues) values;
        impl_->gatherMeasures(impl_->tree, offered, values);
        const bool moved = impl_->readersMoved(offered);
        if (impl_->measuresChanged(values)) {
            impl_->measuredValues = std::move(values);
            impl_->settlePreferences();
        }
        // A rebuild asked for before this layout waits for its turn, as every other one does.
        const bool asked = impl_->pending && !waiting;
        // Content built during the pass is laid out once more: what measured its reader before
        // measured the old content.
        const bool changed = moved || asked || builtInPlace;
        if (!changed) {
            return;
        }
        if (pass == mostPasses) {
            if (impl_->log) {
                impl_->log("view tree: the layout did not settle in " + std::to_string(mostPasses) +
                           " passes; the rest waits for a rebuild");
            }
            if (moved || builtInPlace) {
                for (const auto &[identity, offeredSize] : offered) {
                    impl_->readerSizes[identity] = offeredSize;
                }
                impl_->scheduleRebuild();
            }
            return;
        }
        for (const auto &[identity, offeredSize] : offered) {
            impl_->readerSizes[identity] = offeredSize;
        }
        if (moved || (asked && !impl_->rebuildChangedComponents())) {
            impl_->rebuild();
        }
    }
}

void Host::setLog(std::function<void(const std::string &line)> log) { impl_->log = std::move(log); }

const Node *Host::find(const Query &query) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    return path.empty() ? nullptr : path.back();
}

std::vector<const Node *> Host::findAll(const Query &query) {
    std::vector<const Node *> found;
    std::vector<const Node *> path;
    auto visit = [&](const Node &node, const std::vector<const Node *> &) {
        if (query.matches(node)) {
            found.push_back(&node);
        }
        return false;
    };
    walk(impl_->current(), path, visit);
    return found;
}

const Node *Host::nodeAt(Point point, int clickCount) {
    return impl_->deepestAt(impl_->interactive(), point, [clickCount](const Node &n) {
        return n.hasTap(clickCount) || (n.kind == Kind::link);
    });
}
const Node *Host::dropTargetAt(Point point) {
    return impl_->deepestAt(impl_->interactive(), point,
                            [](const Node &n) { return n.handlers->drop.has_value(); });
}
const Node *Host::dragSourceAt(Point point) {
    return impl_->deepestAt(impl_->interactive(), point,
                            [](const Node &n) { return bool(n.handlers->drag); });
}

bool Host::click(const Query &query, int count) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target = impl_->nearest(path, [count](const Node &n) {
        return n.handlers->taps.count(count) || n.handlers->action || n.kind == Kind::link ||
               (n.handlers->takeFocus && n.modifier(ModifierKind::focusable));
    });
    if (!target && !path.empty() && path.back()->kind == Kind::link) {
        target = path.back();
    }
    return target && click(*target, count);
}

bool Host::click(const Node &node, int count) {
    if (!impl_->passesMonitors(*this, platform::EventType::leftDown,
                               {node.placedFrame.midX(), node.placedFrame.midY()}, count)) {
        return true;
    }
    if (!node.enabled) {
        return false;
    }
    if (node.kind == Kind::link) {
        const Value *address = node.prop("address");
        if (!address || !impl_->openURL) {
            return false;
        }
        const auto open = impl_->openURL;
        open(std::get<std::string>(*address));
        return true;
    }
    if (!node.handlers) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = node.handlers;
    if (const auto tap = handlers->taps.find(count); tap != handlers->taps.end()) {
        tap->second();
        return true;
    }
    if (handlers->action) {
        // A click on a row of a list that takes the focus gives the list the focus, as a
        // pointer's click on a list does, so that its keys (Delete among them) reach it.
        std::shared_ptr<Handlers> list;
        if (node.kind == Kind::listRow) {
            const auto path = pathToIdentity(impl_->current(), node.identity);
            const Node *found = impl_->nearest(path, [](const Node &n) {
                return n.kind == Kind::list && bool(n.handlers->takeFocus);
            });
            if (found && found->enabled) {
                list = found->handlers;
            }
        }
        handlers->action();
        if (list) {
            list->takeFocus();
        }
        return true;
    }
    if (handlers->takeFocus && node.modifier(ModifierKind::focusable)) {
        handlers->takeFocus();
        return true;
    }
    return false;
}

bool Host::clickBeside(const Node &node, Point location, int count) {
    impl_->current();
    return !impl_->passesMonitors(*this, platform::EventType::leftDown,
                                  impl_->aroundScrolled(node, location), count);
}

bool Host::focusFieldAt(Point location) {
    const Node *field = impl_->deepestAt(impl_->interactive(), location, [](const Node &n) {
        return n.kind == Kind::textField && n.enabled && bool(n.handlers->takeFocus);
    });
    if (!field) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = field->handlers;
    impl_->focusByPointer = true;
    handlers->takeFocus();
    return true;
}

bool Host::set(const Query &query, Value value) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target = impl_->nearest(path, [](const Node &n) { return bool(n.handlers->set); });
    return target && set(*target, std::move(value));
}

namespace {

std::string fieldText(const Handlers &handlers) {
    if (!handlers.get) {
        return {};
    }
    const Value value = handlers.get();
    const auto *text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

} // namespace

bool Host::set(const Node &node, Value value) {
    if (!node.handlers || !node.handlers->set || !node.enabled) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = node.handlers;
    const auto *text = std::get_if<std::string>(&value);
    if (impl_->editing == node.identity) {
        impl_->wholeSelected = false;
    }
    if (node.kind == Kind::textField && text) {
        const std::string before = fieldText(*handlers);
        if (before == *text) {
            return true;
        }
        Impl::TextUndo &history = impl_->textUndo;
        if (history.identity != node.identity) {
            history = {node.identity, {}, {}};
        }
        history.undo.push_back(before);
        history.redo.clear();
    }
    handlers->set(value);
    return true;
}

bool Host::type(const Query &query, const std::string &text) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target =
        impl_->nearest(path, [](const Node &n) { return n.kind == Kind::textField; });
    return target && set(*target, Value(fieldText(*target->handlers) + text));
}

bool Host::editFocusedField(const KeyPress &press) {
    const Node *field = impl_->focusedField();
    if (!field || !field->enabled || !field->handlers->set) {
        return false;
    }
    Impl &impl = *impl_;
    const bool selected = impl.wholeSelected && impl.editing == field->identity;
    // Command-A selects the whole text.
    if (press.modifiers.commandKeys() == platform::ModifierFlags(platform::Modifier::command) &&
        (press.charactersIgnoringModifiers == "a" || press.charactersIgnoringModifiers == "A")) {
        impl.wholeSelected = impl.editing == field->identity;
        return true;
    }
    if (press.modifiers.contains(platform::Modifier::command) ||
        press.modifiers.contains(platform::Modifier::control)) {
        return false;
    }
    std::string text = selected ? std::string() : fieldText(*field->handlers);
    if (selected && press.keyCode == platform::KeyCode::deleteKey) {
        return set(*field, Value(std::move(text)));
    }
    if (press.keyCode == platform::KeyCode::deleteKey) {
        // The last scalar goes, with every continuation byte after its lead.
        std::size_t end = text.size();
        while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) {
            --end;
        }
        text.erase(end > 0 ? end - 1 : 0);
        return set(*field, Value(std::move(text)));
    }
    const std::string &typed = press.charactersIgnoringModifiers;
    const auto lead = typed.empty() ? 0u : static_cast<unsigned char>(typed.front());
    // Control characters and the function keys' private characters (U+F700 to U+F8FF, whose
    // UTF-8 starts EF 9C to EF A3) type nothing.
    const bool functionKey = typed.size() == 3 && lead == 0xEF &&
                             static_cast<unsigned char>(typed[1]) >= 0x9C &&
                             static_cast<unsigned char>(typed[1]) <= 0xA3;
    if (functionKey) {
        // An arrow or another move ends the selection, as the caret moves off it.
        impl.wholeSelected = false;
    }
    if (typed.empty() || lead < 0x20 || lead == 0x7F || functionKey ||
        press.keyCode == platform::KeyCode::returnKey ||
        press.keyCode == platform::KeyCode::escape || press.keyCode == platform::KeyCode::tab) {
        return false;
    }
    return set(*field, Value(text + typed));
}

bool Host::canUndoText() { return impl_->editedField() && !impl_->textUndo.undo.empty(); }

bool Host::canRedoText() { return impl_->editedField() && !impl_->textUndo.redo.empty(); }

bool Host::undoText() {
    const Node *field = impl_->editedField();
    Impl::TextUndo &history = impl_->textUndo;
    if (!field || history.undo.empty()) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = field->handlers;
    history.redo.push_back(fieldText(*handlers));
    const std::string before = std::move(history.undo.back());
    history.undo.pop_back();
    handlers->set(Value(before));
    return true;
}

bool Host::redoText() {
    const Node *field = impl_->editedField();
    Impl::TextUndo &history = impl_->textUndo;
    if (!field || history.redo.empty()) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = field->handlers;
    history.undo.push_back(fieldText(*handlers));
    const std::string after = std::move(history.redo.back());
    history.redo.pop_back();
    handlers->set(Value(after));
    return true;
}

void Host::setWindowKeyHandler(
    std::function<bool(std::uint16_t, platform::ModifierFlags)> handler) {
    impl_->windowKey = std::move(handler);
}

const std::vector<ScrollRequest> &Host::scrollRequests() const { return *impl_->scrolls; }

void Host::setWindowKeyPressHandler(std::function<bool(const KeyPress &)> handler) {
    impl_->windowKeyPress = std::move(handler);
}

const Node *Host::firstResponder() {
    Impl &impl = *impl_;
    impl.current();
    if (!impl.responder) {
        return nullptr;
    }
    return nodeOfIdentity(impl.tree, *impl.responder);
}

void Host::setOnFirstResponderChange(std::function<void(const Node *)> changed) {
    impl_->onResponderChange = std::move(changed);
}

bool Host::isEditingText() {
    const auto focused = impl_->pathTo(
        [](const Node &n) {
            return n.handlers && n.handlers->isFocused && n.handlers->isFocused();
        },
        &impl_->interactive());
    return !focused.empty() && focused.back()->kind == Kind::textField;
}

std::optional<Host::FieldEditor> Host::fieldEditor() {
    const Node *field = impl_->focusedField();
    if (!field) {
        return std::nullopt;
    }
    const std::shared_ptr<Handlers> handlers = field->handlers;
    FieldEditor editor{
        fieldText(*handlers), impl_->composing == field->identity, field->placedFrame, {}};
    if (handlers->resignFocus) {
        editor.endEditing = [handlers] { handlers->resignFocus(); };
    }
    return editor;
}

void Host::setComposing(bool open) {
    const Node *field = impl_->focusedField();
    impl_->composing = open && field ? std::optional<std::string>(field->identity) : std::nullopt;
}

void Host::setLocalMonitors(platform::EventMonitors *monitors, platform::Window *window) {
    impl_->localMonitors = monitors;
    impl_->monitoredWindow = window;
}

Host *Host::passing() { return Impl::passingHost; }

Point Host::treePoint(const platform::Event &event) const {
    return {event.locationInWindow.x, impl_->laidOut.height - event.locationInWindow.y};
}

bool Host::key(std::uint16_t keyCode, platform::ModifierFlags modifiers) {
    return key(KeyPress{keyCode, {}, modifiers});
}

bool Host::key(const KeyPress &press) {
    // A key is heard by the tree its predecessors left: keys that came on one another's heels
    // (typing right after Command-K) would else reach the focus and selection as they were
    // before the build the earlier key asked for, which runs after them on the loop.
    if (impl_->pending) {
        impl_->rebuild();
    }
    platform::Event down;
    down.type = platform::EventType::keyDown;
    down.keyCode = press.keyCode;
    down.modifiers = press.modifiers;
    down.isRepeat = press.phase == KeyPhase::repeat;
    down.characters = press.charactersIgnoringModifiers;
    down.charactersIgnoringModifiers = press.charactersIgnoringModifiers;
    if (!impl_->passesMonitors(*this, std::move(down))) {
        return true;
    }
    const auto whole = impl_->windowKeyPress;
    const auto codeOnly = impl_->windowKey;
    std::function<bool(std::uint16_t, platform::ModifierFlags)> window = codeOnly;
    if (whole) {
        window = [whole, press](std::uint16_t, platform::ModifierFlags) { return whole(press); };
    }
    const std::uint16_t keyCode = press.keyCode;
    // Any key but the next step of the same slider writes a run of its keys first.
    if (impl_->sliding) {
        const Node *reached = impl_->keyViewLoop ? keyViewFocus() : nullptr;
        if (!reached || reached->identity != impl_->sliding->identity || !slidingKey(press)) {
            endSlide();
        }
    }
    // A key capture that is first responder hears every key first, except while a sheet or an
    // alert is presented, whose keys are its own.
    if (const Node *capture = firstResponder(); capture && !presentsSheet()) {
        const std::shared_ptr<Handlers> handlers = capture->handlers;
        if (handlers && handlers->keyPress && handlers->keyPress(press)) {
            return true;
        }
    }
    // The window's search shortcut wins over whatever field has the focus.
    if (window && keyCode == platform::KeyCode::k &&
        press.modifiers.contains(platform::Modifier::command) && window(keyCode, press.modifiers)) {
        return true;
    }
    if (impl_->keyViewLoop && keyViewKey(press, false)) {
        return true;
    }
    if (fieldKey(press)) {
        return true;
    }
    if (impl_->keyViewLoop && keyViewKey(press, true)) {
        return true;
    }
    if (keyCode == platform::KeyCode::escape && openedMenu()) {
        closeMenu();
        return true;
    }
    if (keyCode == platform::KeyCode::escape && closePopover()) {
        return true;
    }
    if (impl_->keyViewLoop && keyCode == platform::KeyCode::tab &&
        !press.modifiers.contains(platform::Modifier::command) &&
        !press.modifiers.contains(platform::Modifier::option) &&
        !press.modifiers.contains(platform::Modifier::control) &&
        walkKeyViews(press.modifiers.contains(platform::Modifier::shift) ? -1 : 1)) {
        return true;
    }
    return window && window(keyCode, press.modifiers);
}

namespace {

double numberProp(const Node &node, std::string_view key, double otherwise) {
    const Value *value = node.prop(std::string(key));
    const auto *number = value ? std::get_if<double>(value) : nullptr;
    return number && std::isfinite(*number) ? *number : otherwise;
}

bool adjustable(const Node &node) {
    return node.handlers && node.handlers->accessibilityActions.count("increment") != 0 &&
           node.handlers->accessibilityActions.count("decrement") != 0;
}

// The controls Tab stops at, in reading order: enabled, drawn, and not an entry of a pop-up.
// A stepper's buttons are reached though the stepper speaks for them, and a button drawn only
// while it has the focus (a row's remove button) is reached unseen.
void gatherKeyViews(const Node &node, bool inStepper, std::vector<const Node *> &out) {
    if (!node.enabled || node.placedFrame.size.width <= 0 || node.placedFrame.size.height <= 0) {
        return;
    }
    const bool revealed = node.kind == Kind::button && node.handlers && node.handlers->takeFocus;
    if (node.accessibility("hidden") == "true" && !(inStepper && node.kind == Kind::button)) {
        return;
    }
    if (const Modifier *faded = node.modifier(ModifierKind::opacity)) {
        const auto found = faded->props.find("value");
        const auto *alpha =
            found == faded->props.end() ? nullptr : std::get_if<double>(&found->second);
        if (alpha && *alpha < 0.01 && !revealed) {
            return;
        }
    }
    if (isControl(node.kind)) {
        out.push_back(&node);
        return;
    }
    if (node.modifier(ModifierKind::focusable) ||
        (node.kind == Kind::list && node.handlers && node.handlers->takeFocus)) {
        out.push_back(&node);
    }
    for (const Node &child : node.children) {
        gatherKeyViews(child, inStepper || adjustable(node), out);
    }
}

} // namespace

bool Host::slidingKey(const KeyPress &press) {
    using K = platform::KeyCode;
    const std::uint16_t code = press.keyCode;
    return !press.modifiers.contains(platform::Modifier::command) &&
           !press.modifiers.contains(platform::Modifier::option) &&
           !press.modifiers.contains(platform::Modifier::control) &&
           (code == K::leftArrow || code == K::rightArrow || code == K::upArrow ||
            code == K::downArrow || code == K::pageUp || code == K::pageDown || code == K::home ||
            code == K::end);
}

bool Host::endSlide() {
    Impl &impl = *impl_;
    if (!impl.sliding) {
        return false;
    }
    Impl::Sliding run = std::move(*impl.sliding);
    impl.sliding.reset();
    run.timer.cancel();
    // The next build draws the stored value again.
    invalidate();
    if (run.value == run.from) {
        return true;
    }
    const Node *node = nodeOfIdentity(impl.current(), run.identity);
    if (node && node->kind == Kind::slider) {
        const Impl::Unmonitored byKey(impl);
        set(*node, Value(run.value));
    }
    return true;
}

void Host::setKeyViewLoop(bool on) {
    endSlide();
    impl_->keyViewLoop = on;
    impl_->keyView.reset();
    impl_->keyViewAnchor.reset();
}

namespace {

const std::string *anchorName(const Node &node) {
    const Modifier *anchor = node.modifier(ModifierKind::anchor);
    if (!anchor) {
        return nullptr;
    }
    const auto found = anchor->props.find("name");
    return found == anchor->props.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// The stops Tab finds within the node at the end of the path (from the root).
std::vector<const Node *> stopsWithin(const std::vector<const Node *> &path) {
    bool inStepper = false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        inStepper = inStepper || adjustable(*path[i]);
    }
    std::vector<const Node *> stops;
    gatherKeyViews(*path.back(), inStepper, stops);
    return stops;
}

} // namespace

const Node *Host::keyViewFocus() {
    Impl &impl = *impl_;
    if (!impl.keyView) {
        return nullptr;
    }
    const Node *node = nodeOfIdentity(impl.current(), *impl.keyView);
    if (!node && impl.keyViewAnchor) {
        const auto anchored = impl.pathTo([&impl](const Node &n) {
            const std::string *name = anchorName(n);
            return name && *name == impl.keyViewAnchor->anchor;
        });
        const std::vector<const Node *> stops =
            anchored.empty() ? std::vector<const Node *>{} : stopsWithin(anchored);
        if (impl.keyViewAnchor->index < stops.size()) {
            node = stops[impl.keyViewAnchor->index];
            impl.keyView = node->identity;
        }
    }
    // Only while nothing else took the focus since. A stop that took the focus since the last
    // build is its newest holder, and those that held it before give it up at the next build:
    // they do not count against it meanwhile, so that the stop a key reached is the focus at
    // once (scrolled into view, ringed) and not only after the build.
    std::vector<const Node *> holding;
    Impl::gatherFocused(impl.interactive(), holding);
    const bool newlyHeld = node && std::ranges::find(holding, node) != holding.end() &&
                           !impl.focusHolders.count(node->identity);
    for (const Node *other : holding) {
        if (newlyHeld && impl.focusHolders.count(other->identity)) {
            continue;
        }
        if (other->identity != *impl.keyView && !isWithin(other->identity, *impl.keyView) &&
            !isWithin(*impl.keyView, other->identity)) {
            return nullptr;
        }
    }
    return node && node->enabled && isWithin(node->identity, impl.interactive().identity) ? node
                                                                                          : nullptr;
}

const Node *Host::focusRingNode() {
    if (const Node *reached = impl_->keyViewLoop ? keyViewFocus() : nullptr) {
        return reached;
    }
    std::vector<const Node *> holding;
    Impl::gatherFocused(impl_->interactive(), holding);
    for (auto it = holding.rbegin(); it != holding.rend(); ++it) {
        const Node &node = **it;
        if (isControl(node.kind) || node.kind == Kind::list) {
            return node.enabled ? &node : nullptr;
        }
    }
    return nullptr;
}

bool Host::walkKeyViews(int step) {
    Impl &impl = *impl_;
    endSlide();
    std::vector<const Node *> stops;
    gatherKeyViews(impl.interactive(), false, stops);
    if (stops.empty()) {
        return false;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    // From the control reached last, else the node that holds the focus.
    std::ptrdiff_t from = -1;
    const Node *reached = keyViewFocus();
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const Node &stop = *stops[static_cast<std::size_t>(i)];
        if ((reached && &stop == reached) ||
            (!reached && stop.handlers && stop.handlers->isFocused && stop.handlers->isFocused())) {
            from = i;
            break;
        }
    }
    const std::ptrdiff_t next =
        from < 0 ? (step > 0 ? 0 : count - 1) : (from + step + count) % count;
    const Node &target = *stops[static_cast<std::size_t>(next)];
    impl.keyView = target.identity;
    impl.keyViewAnchor.reset();
    const auto path = impl.pathTo([&target](const Node &n) { return &n == &target; });
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (const std::string *name = anchorName(**it)) {
            const std::vector<const Node *> within =
                stopsWithin({path.begin(), path.begin() + (path.rend() - it)});
            const auto at = std::find(within.begin(), within.end(), &target);
            if (at != within.end()) {
                impl.keyViewAnchor =
                    Impl::AnchoredStop{*name, static_cast<std::size_t>(at - within.begin())};
            }
            break;
        }
    }
    const std::shared_ptr<Handlers> handlers = target.handlers;
    if (handlers && handlers->takeFocus) {
        handlers->takeFocus();
    } else {
        resignFocus();
    }
    // The ring moves with the focus.
    invalidate();
    return true;
}

bool Host::keyViewKey(const KeyPress &press, bool afterFocused) {
    const Node *node = keyViewFocus();
    if (!node || press.modifiers.contains(platform::Modifier::command) ||
        press.modifiers.contains(platform::Modifier::option) ||
        press.modifiers.contains(platform::Modifier::control)) {
        return false;
    }
    const std::uint16_t code = press.keyCode;
    using K = platform::KeyCode;
    const bool pressable = node->kind == Kind::button || node->kind == Kind::toggle ||
                           node->kind == Kind::disclosure || node->kind == Kind::link;
    if (afterFocused) {
        // Return presses the control when no default button took it.
        if (!pressable || node->kind == Kind::toggle || code != K::returnKey) {
            return false;
        }
        const Impl::Unmonitored byKey(*impl_);
        return click(*node, 1);
    }
    if (pressable && code == K::space) {
        const Impl::Unmonitored byKey(*impl_);
        return click(*node, 1);
    }
    if (node->kind == Kind::slider && node->handlers && node->handlers->get) {
        Impl &impl = *impl_;
        const bool running = impl.sliding && impl.sliding->identity == node->identity;
        const Value now = running ? Value(impl.sliding->value) : node->handlers->get();
        const auto *current = std::get_if<double>(&now);
        const double low = numberProp(*node, "minimum", 0);
        const double high = numberProp(*node, "maximum", 1);
        if (!current || !(high > low)) {
            return false;
        }
        const double stepProp = numberProp(*node, "step", 0);
        const double unit =
            numberProp(*node, "keyStep", stepProp > 0 ? stepProp : (high - low) / 20);
        const double page =
            std::max(unit, std::min(unit * 10, std::round((high - low) / 10 / unit) * unit));
        std::optional<double> to;
        if (code == K::leftArrow || code == K::downArrow) {
            to = *current - unit;
        } else if (code == K::rightArrow || code == K::upArrow) {
            to = *current + unit;
        } else if (code == K::pageDown) {
            to = *current - page;
        } else if (code == K::pageUp) {
            to = *current + page;
        } else if (code == K::home) {
            to = low;
        } else if (code == K::end) {
            to = high;
        }
        if (!to) {
            return false;
        }
        const bool end = code == K::home || code == K::end;
        const double value = std::clamp(end ? *to : std::round(*to / unit) * unit, low, high);
        if (!running) {
            endSlide();
            impl.sliding = Impl::Sliding{node->identity, *current, value, {}};
        }
        impl.sliding->value = value;
        impl.sliding->timer.cancel();
        std::weak_ptr<Impl> weak = impl_;
        impl.sliding->timer = impl.loop.postAfter(slideSettles, [this, weak] {
            if (weak.lock()) {
                endSlide();
            }
        });
        // Drawn at once; written when the keys stop.
        invalidate();
        return true;
    }
    if ((node->kind == Kind::picker || node->kind == Kind::menu) &&
        (code == K::space || code == K::returnKey || code == K::downArrow)) {
        const Rect button = node->kind == Kind::picker && !node->placedCells.empty()
                                ? node->placedCells.front()
                                : node->placedFrame;
        const Point shift = impl_->aroundScrolled(*node, {0, 0});
        popUpMenu({button.midX() - shift.x, button.midY() - shift.y}, false);
        return true;
    }
    if (code == K::upArrow || code == K::downArrow) {
        // A stepper's part steps it.
        const auto path = impl_->pathTo([node](const Node &n) { return &n == node; });
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (adjustable(**it)) {
                const auto action = (*it)->handlers->accessibilityActions.at(
                    code == K::upArrow ? "increment" : "decrement");
                return action();
            }
        }
    }
    return false;
}

namespace {

std::optional<MoveDirection> moveFor(std::uint16_t keyCode) {
    switch (keyCode) {
    case platform::KeyCode::leftArrow:
        return MoveDirection::left;
    case platform::KeyCode::rightArrow:
        return MoveDirection::right;
    case platform::KeyCode::upArrow:
        return MoveDirection::up;
    case platform::KeyCode::downArrow:
        return MoveDirection::down;
    default:
        return std::nullopt;
    }
}

} // namespace

bool Host::fieldKey(const KeyPress &press) {
    const std::uint16_t keyCode = press.keyCode;
    // The focused node first, so that a focused control's Return or Escape is its own.
    const auto focused = impl_->pathTo(
        [](const Node &n) {
            return n.handlers && n.handlers->isFocused && n.handlers->isFocused();
        },
        &impl_->interactive());
    // A focused text field's own undo takes Command-Z and Shift-Command-Z, with or without a
    // step to take: they never reach the window's undo while the field is edited.
    if (!focused.empty() && focused.back()->kind == Kind::textField) {
        const platform::ModifierFlags held = press.modifiers.commandKeys();
        const platform::ModifierFlags command(platform::Modifier::command);
        const bool z = press.charactersIgnoringModifiers.empty()
                           ? keyCode == platform::KeyCode::z
                           : press.charactersIgnoringModifiers == "z" ||
                                 press.charactersIgnoringModifiers == "Z";
        if (z && held == command) {
            undoText();
            return true;
        }
        if (z && held == (platform::Modifier::shift | platform::Modifier::command)) {
            redoText();
            return true;
        }
    }
    // Commands are plain keys: Shift and the keyboard's flags may be held, nothing else.
    const bool plain = !press.modifiers.contains(platform::Modifier::command) &&
                       !press.modifiers.contains(platform::Modifier::option) &&
                       !press.modifiers.contains(platform::Modifier::control);
    const std::optional<MoveDirection> move = plain ? moveFor(keyCode) : std::nullopt;
    const bool deletes = plain && (keyCode == platform::KeyCode::deleteKey ||
                                   keyCode == platform::KeyCode::forwardDelete);
    const Node *target = impl_->nearest(focused, [&](const Node &n) {
        const Handlers &h = *n.handlers;
        return h.keyPress || h.key || (move && h.move) || (deletes && h.deleteCommand);
    });
    if (target && target->enabled) {
        const std::shared_ptr<Handlers> handlers = target->handlers;
        if (handlers->keyPress && handlers->keyPress(press)) {
            return true;
        }
        if (handlers->key && handlers->key(keyCode)) {
            return true;
        }
        if (move && handlers->move) {
            handlers->move(*move);
            return true;
        }
        if (deletes && handlers->deleteCommand) {
            handlers->deleteCommand();
            return true;
        }
    }
    if (keyCode == platform::KeyCode::returnKey || keyCode == platform::KeyCode::escape) {
        const std::string role =
            keyCode == platform::KeyCode::escape ? "cancelAction" : "defaultAction";
        const auto path = impl_->pathTo(
            [&role](const Node &n) {
                const Modifier *m = n.modifier(ModifierKind::keyboardShortcut);
                return m && n.enabled && std::get<std::string>(m->props.at("role")) == role;
            },
            &impl_->interactive());
        if (!path.empty()) {
            const Impl::Unmonitored byKey(*impl_);
            return click(*path.back());
        }
    }
    return false;
}

bool Host::pointer(PointerPhase phase, Point location, platform::ModifierFlags modifiers) {
    Impl &impl = *impl_;
    impl.current();
    if (phase == PointerPhase::press) {
        if (!impl.passesMonitors(*this, platform::EventType::leftDown, location, 1, modifiers)) {
            return true;
        }
        // A press left open (its release never came) ends first, and so does a slider's run
        // of keys.
        impl.cancelPress();
        endSlide();
        // A press outside a popover closes it, and goes no further.
        const Node *last = Impl::lastModal(impl.current());
        if (last && last->kind == Kind::popover && !last->placedFrame.contains(location)) {
            return closePopover();
        }
        const Node *target = impl.deepestAt(impl.interactive(), location, [](const Node &n) {
            return n.handlers->dragGesture.has_value() && n.enabled;
        });
        if (!target) {
            return impl.hoverAt(location);
        }
        impl.pressed = Impl::Pressed{target->identity, location, false, target->handlers};
        return true;
    }
    const bool hovering = phase == PointerPhase::move && impl.hoverAt(location);
    if (!impl.pressed) {
        return hovering;
    }
    // The sequence stays with the identity it began on, in whatever tree is current now.
    const Node *node = impl.byIdentity(impl.pressed->identity);
    if (!node || !node->handlers || !node->handlers->dragGesture) {
        impl.cancelPress();
        return true;
    }
    impl.pressed->handlers = node->handlers;
    const std::shared_ptr<Handlers> handlers = node->handlers;
    const DragGesture &drag = *handlers->dragGesture;
    const DragValue value = impl.dragValue(drag, node, location, modifiers);
    if (phase == PointerPhase::move) {
        const double moved =
            std::hypot(location.x - impl.pressed->start.x, location.y - impl.pressed->start.y);
        if (!impl.pressed->began && moved > drag.minimumDistance) {
            impl.pressed->began = true;
        }
        if (impl.pressed->began && drag.changed) {
            drag.changed(value);
        }
        return true;
    }
    const bool began = impl.pressed->began;
    const std::optional<DragValue> pressedAt =
        !began && drag.tapAt
            ? std::optional<DragValue>(impl.dragValue(drag, node, impl.pressed->start, modifiers))
            : std::nullopt;
    impl.pressed.reset();
    if (began && drag.ended) {
        drag.ended(value);
    } else if (!began) {
        if (drag.tap) {
            drag.tap();
        }
        if (pressedAt) {
            drag.tapAt(*pressedAt);
        }
    }
    if (drag.reset) {
        drag.reset();
    }
    return true;
}

void Host::setScrollOffsets(std::vector<ScrollOffset> offsets) {
    impl_->scrollOffsets.clear();
    for (const ScrollOffset &scrolled : offsets) {
        impl_->scrollOffsets[scrolled.area] = scrolled.offset;
    }
}

void Host::cancelGestures() { impl_->cancelPress(); }

bool Host::pressedGesture() const { return impl_->pressed.has_value(); }

bool Host::presentsSheet() {
    return !impl_
                ->pathTo(
                    [](const Node &n) { return n.kind == Kind::alert || n.kind == Kind::sheet; })
                .empty();
}

bool Host::behindSheet(const Node &node) {
    const auto path =
        impl_->pathTo([](const Node &n) { return n.kind == Kind::alert || n.kind == Kind::sheet; });
    return !path.empty() && node.identity != path.back()->identity &&
           !isWithin(node.identity, path.back()->identity);
}

bool Host::closePopover() {
    const Node *last = Impl::lastModal(impl_->current());
    if (!last || last->kind != Kind::popover || !last->handlers || !last->handlers->dismiss) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = last->handlers;
    handlers->dismiss();
    return true;
}

namespace {

std::string accessibleLabelOf(const Node &node) {
    if (const auto label = node.accessibility("label")) {
        return *label;
    }
    switch (node.kind) {
    case Kind::button:
        if (!node.children.empty()) {
            return accessibleLabelOf(node.children.front());
        }
        return {};
    case Kind::textField: {
        const Value *placeholder = node.prop("placeholder");
        return placeholder ? std::get<std::string>(*placeholder) : std::string();
    }
    default:
        return node.text();
    }
}

bool isElementKind(Kind kind) {
    switch (kind) {
    case Kind::text:
    case Kind::label:
    case Kind::button:
    case Kind::link:
    case Kind::toggle:
    case Kind::textField:
    case Kind::slider:
    case Kind::picker:
    case Kind::menu:
    case Kind::disclosure:
        return true;
    default:
        return false;
    }
}

void addTrait(std::vector<AccessibilityTrait> &traits, AccessibilityTrait trait) {
    if (std::find(traits.begin(), traits.end(), trait) == traits.end()) {
        traits.push_back(trait);
    }
}

void gatherElements(const Node &node, std::vector<AccessibleNode> &out);

// Labels and traits of a subtree folded into one element.
void combineInto(const Node &node, AccessibleNode &element) {
    std::vector<AccessibleNode> inner;
    for (const Node &child : node.children) {
        gatherElements(child, inner);
    }
    const std::function<void(const AccessibleNode &)> fold = [&](const AccessibleNode &e) {
        if (!e.label.empty()) {
            element.label += (element.label.empty() ? "" : ", ") + e.label;
        }
        for (const AccessibilityTrait trait : e.traits) {
            addTrait(element.traits, trait);
        }
        for (const AccessibleNode &child : e.children) {
            fold(child);
        }
    };
    for (const AccessibleNode &e : inner) {
        fold(e);
    }
}

void gatherElements(const Node &node, std::vector<AccessibleNode> &out) {
    if (node.accessibility("hidden") == "true") {
        return;
    }
    if (node.kind == Kind::keyCapture) {
        // An element only while it captures.
        const Value *capturing = node.prop("capturing");
        if (capturing && std::get<bool>(*capturing)) {
            out.push_back({accessibleLabelOf(node), {AccessibilityTrait::group}, {}});
        }
        return;
    }
    const std::optional<std::string> children = node.accessibility("children");
    const std::optional<std::string> label = node.accessibility("label");
    std::vector<AccessibilityTrait> traits;
    if (node.accessibility("trait.header") == "true" || node.accessibility("heading") == "true") {
        addTrait(traits, AccessibilityTrait::header);
    }
    const Value *selected = node.kind == Kind::listRow ? node.prop("selected") : nullptr;
    if (node.accessibility("trait.selected") == "true" || (selected && std::get<bool>(*selected))) {
        addTrait(traits, AccessibilityTrait::selected);
    }
    if (node.accessibility("trait.button") == "true" || node.kind == Kind::button) {
        addTrait(traits, AccessibilityTrait::button);
    }
    if (node.kind == Kind::listSection) {
        addTrait(traits, AccessibilityTrait::group);
    }
    const bool combine = children == "combine" || node.accessibility("combine") == "true";
    if (!children && !combine && !label && !isElementKind(node.kind)) {
        if (traits.empty()) {
            for (const Node &child : node.children) {
                gatherElements(child, out);
            }
            return;
        }
    }
    AccessibleNode element{accessibleLabelOf(node), std::move(traits), {}};
    if (combine) {
        AccessibleNode folded;
        combineInto(node, folded);
        if (!label) {
            element.label = folded.label;
        }
        for (const AccessibilityTrait trait : folded.traits) {
            addTrait(element.traits, trait);
        }
    } else if (children == "contain" || (!children && !isElementKind(node.kind))) {
        for (const Node &child : node.children) {
            gatherElements(child, element.children);
        }
    }
    // An element kind's own content (a button's title) speaks through its label; "ignore"
    // leaves the rest out.
    out.push_back(std::move(element));
}

} // namespace

std::vector<AccessibleNode> Host::accessibilityElements() {
    std::vector<AccessibleNode> out;
    gatherElements(impl_->interactive(), out);
    return out;
}

bool Host::hover(const Query &query, bool inside) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target =
        impl_->nearest(path, [](const Node &n) { return bool(n.handlers->hover); });
    if (!target) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = target->handlers;
    handlers->hover(inside);
    return true;
}

void Host::resignFocus() {
    std::vector<const Node *> holding;
    Impl::gatherFocused(impl_->interactive(), holding);
    std::vector<std::function<void()>> resigning;
    for (const Node *node : holding) {
        if (node->handlers->resignFocus) {
            resigning.push_back(node->handlers->resignFocus);
        }
    }
    for (const auto &resign : resigning) {
        resign();
    }
}

bool Host::focus(const Query &query) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target =
        impl_->nearest(path, [](const Node &n) { return bool(n.handlers->takeFocus); });
    if (!target || !target->enabled) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = target->handlers;
    handlers->takeFocus();
    return true;
}

std::vector<MenuItem> Host::menu(const Query &query) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target = impl_->nearest(path, [](const Node &n) { return bool(n.handlers->menu); });
    return target ? target->handlers->menu() : std::vector<MenuItem>{};
}

bool Host::chooseMenuItem(const Query &query, const std::string &title) {
    for (const MenuItem &item : menu(query)) {
        if (!item.separator && item.title == title) {
            if (!item.enabled || !item.action) {
                return false;
            }
            item.action();
            return true;
        }
    }
    return false;
}

bool Host::chooseMenuPath(const Query &query, const std::vector<std::string> &path) {
    const auto found = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target =
        impl_->nearest(found, [](const Node &n) { return bool(n.handlers->menu); });
    return target && chooseMenuPath(*target, path);
}

bool Host::chooseMenuPath(const Node &node, const std::vector<std::string> &path) {
    if (!node.enabled || !node.handlers || !node.handlers->menu) {
        return false;
    }
    const std::vector<MenuItem> items = node.handlers->menu();
    const MenuItem *entry = menuEntry(items, path);
    if (!entry || !entry->enabled || !entry->submenu.empty() || !entry->action) {
        return false;
    }
    const std::function<void()> action = entry->action;
    action();
    return true;
}

std::optional<std::vector<MenuItem>> Host::openMenu(const Query &query,
                                                    std::vector<std::string> path) {
    impl_->openMenu.reset();
    const auto found = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target =
        impl_->nearest(found, [](const Node &n) { return bool(n.handlers->menu); });
    if (!target || !target->enabled) {
        return std::nullopt;
    }
    std::vector<MenuItem> items = target->handlers->menu();
    if (!path.empty()) {
        const MenuItem *entry = menuEntry(items, path);
        if (!entry || entry->submenu.empty() || !entry->enabled) {
            return std::nullopt;
        }
        items = entry->submenu;
    }
    impl_->openMenu = Impl::OpenMenu{target->identity, std::move(path)};
    return items;
}

bool Host::openMenuAt(Point location) {
    if (!impl_->passesMonitors(*this, platform::EventType::rightDown, location, 1)) {
        return true;
    }
    impl_->openMenu.reset();
    const Node *target = impl_->deepestAt(impl_->interactive(), location, [](const Node &n) {
        return bool(n.handlers->menu) && n.enabled;
    });
    if (!target || target->handlers->menu().empty()) {
        return false;
    }
    impl_->openMenu = Impl::OpenMenu{target->identity, {}, location};
    return true;
}

std::optional<Point> Host::openedMenuLocation() {
    return openedMenu() ? impl_->openMenu->at : std::nullopt;
}

std::optional<std::vector<std::string>> Host::openedMenu() {
    if (impl_->openMenu && !impl_->byIdentity(impl_->openMenu->identity)) {
        impl_->openMenu.reset();
    }
    return impl_->openMenu ? std::optional(impl_->openMenu->path) : std::nullopt;
}

bool Host::chooseInOpenMenu(const std::vector<std::string> &path) {
    if (!openedMenu()) {
        return false;
    }
    const Node *node = impl_->byIdentity(impl_->openMenu->identity);
    const std::vector<MenuItem> items = node->handlers->menu();
    const MenuItem *entry = menuEntry(items, path);
    if (!entry || !entry->enabled || !entry->submenu.empty() || !entry->action) {
        return false;
    }
    const std::function<void()> action = entry->action;
    impl_->openMenu.reset();
    action();
    return true;
}

bool Host::openSubmenu(const std::vector<std::string> &path) {
    const Node *node = openMenuNode();
    if (!node) {
        return false;
    }
    const std::vector<MenuItem> items = node->handlers->menu();
    const MenuItem *entry = menuEntry(items, path);
    if (!entry || entry->submenu.empty() || !entry->enabled) {
        return false;
    }
    impl_->openMenu->path = path;
    return true;
}

const Node *Host::openMenuNode() {
    return openedMenu() ? impl_->byIdentity(impl_->openMenu->identity) : nullptr;
}

void Host::closeMenu() { impl_->openMenu.reset(); }

void Host::setMenuHost(platform::MenuHost *menus, std::function<Point(Point)> toScreen) {
    impl_->menus = menus;
    impl_->toScreen = std::move(toScreen);
}

bool Host::popUpMenu(Point location, bool secondaryClick) {
    platform::MenuHost *menus = impl_->menus;
    const Node *target =
        impl_->deepestAt(impl_->interactive(), location, [secondaryClick](const Node &n) {
            const bool pullDown = secondaryClick || n.kind == Kind::menu;
            return n.enabled &&
                   ((n.handlers->menu && pullDown) || (!secondaryClick && n.kind == Kind::picker));
        });
    if (!menus || !target) {
        return false;
    }
    const Point shift = impl_->aroundScrolled(*target, {0, 0});
    const Rect button = target->kind == Kind::picker && !target->placedCells.empty()
                            ? target->placedCells.front()
                            : target->placedFrame;
    std::vector<MenuItem> items;
    if (target->kind == Kind::picker) {
        // A picker opens from its pop-up, not from its title beside it.
        if (!button.contains(Point{location.x + shift.x, location.y + shift.y})) {
            return false;
        }
        // Its options, the chosen one checked.
        const Value *selection = target->prop("selection");
        for (const Node &entry : target->children) {
            const Value *tag = entry.prop("tag");
            if (entry.kind == Kind::text && tag) {
                items.push_back({.title = entry.text(),
                                 .action = entry.handlers ? entry.handlers->action : nullptr,
                                 .enabled = entry.enabled,
                                 .checked = selection && *selection == *tag});
            }
        }
    } else {
        items = target->handlers->menu();
    }
    // A pull-down or a pop-up opens under its button, where a scrolled area shows it; a context
    // menu where the pointer is.
    const Point at = target->kind == Kind::menu || target->kind == Kind::picker
                         ? Point{button.minX() - shift.x, button.maxY() - shift.y}
                         : location;
    const auto menu =
        platformMenu(target->kind == Kind::menu ? target->text() : std::string(), items);
    if (target->kind == Kind::picker) {
        // A pop-up opens on its current choice.
        const auto current =
            std::find_if(menu->items.begin(), menu->items.end(), [](const auto &item) {
                return item && item->state == platform::MenuItemState::on;
            });
        if (current != menu->items.end()) {
            menu->highlightedOnOpen = static_cast<std::size_t>(current - menu->items.begin());
        }
    }
    impl_->openMenu.reset();
    menus->popUp(menu, impl_->toScreen ? impl_->toScreen(at) : at);
    return true;
}

bool Host::performAccessibilityAction(const Query &query, const std::string &name) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    if (name.empty()) {
        // The default action: the node's own, else its click.
        const Node *own = impl_->nearest(
            path, [](const Node &n) { return n.handlers->accessibilityActions.count("") != 0; });
        if (own) {
            const std::shared_ptr<Handlers> handlers = own->handlers;
            return handlers->accessibilityActions.find("")->second();
        }
        const Impl::Unmonitored byClient(*impl_);
        return click(query);
    }
    const Node *target = impl_->nearest(
        path, [&name](const Node &n) { return n.handlers->accessibilityActions.count(name) != 0; });
    if (!target) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = target->handlers;
    return handlers->accessibilityActions.find(name)->second();
}

bool Host::dragEntered(const std::vector<std::string> &types, Point point) {
    const Node *target = dropTargetAt(point);
    bool takes = false;
    if (target) {
        for (const std::string &type : target->handlers->drop->types) {
            takes = takes || std::find(types.begin(), types.end(), type) != types.end();
        }
    }
    const std::optional<std::string> now =
        takes ? std::optional<std::string>(target->identity) : std::nullopt;
    if (impl_->targeted != now) {
        dragExited();
        impl_->targeted = now;
        if (now && target->handlers->drop->targeted) {
            const std::shared_ptr<Handlers> handlers = target->handlers;
            handlers->drop->targeted(true);
        }
    }
    return takes;
}

void Host::dragExited() {
    const std::optional<std::string> was = std::exchange(impl_->targeted, std::nullopt);
    if (!was) {
        return;
    }
    if (const Node *node = impl_->byIdentity(*was); node && node->handlers->drop->targeted) {
        const std::shared_ptr<Handlers> handlers = node->handlers;
        handlers->drop->targeted(false);
    }
}

bool Host::drop(const std::vector<Url> &urls, Point point) {
    const Node *target = dropTargetAt(point);
    dragExited();
    if (!target || !target->enabled) {
        return false;
    }
    const std::shared_ptr<Handlers> handlers = target->handlers;
    std::vector<std::shared_ptr<ItemProvider>> providers;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const double latency = i < impl_->dropLatencies.size() ? impl_->dropLatencies[i] : 0;
        providers.push_back(std::make_shared<LatentProvider>(impl_->loop, urls[i], latency));
    }
    return handlers->drop->perform(std::move(providers));
}

void Host::setDropLoadLatencies(std::vector<double> seconds) {
    impl_->dropLatencies = std::move(seconds);
}

std::optional<Url> Host::dragOut(const Query &query) {
    const auto path = impl_->pathTo([&query](const Node &n) { return query.matches(n); });
    const Node *target = impl_->nearest(path, [](const Node &n) { return bool(n.handlers->drag); });
    return target ? dragOut(*target) : std::nullopt;
}

std::optional<Url> Host::dragOut(const Node &node) {
    if (!node.handlers || !node.handlers->drag) {
        return std::nullopt;
    }
    const std::shared_ptr<Handlers> handlers = node.handlers;
    return handlers->drag();
}

std::string Host::dump() {
    std::string out;
    dumpNode(impl_->current(), 0, out);
    return out;
}

} // namespace moorlane::ui
