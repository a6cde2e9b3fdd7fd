// The host of one view tree (a window's or a popover's): it expands the root into a tree of
// identified nodes, keeps their state, runs their tasks and appear/disappear handlers on the
// main loop, measures and lays the tree out, and lets a test or the hosting view drive it.
//
//     ui::Host host(ui::component("shelf", shelfBody), *platform.mainLoop, *platform.fonts);
//     host.click(ui::Query::text("Add Files…"));
//     loop.runUntilIdle();                        // state changes rebuild on the next turn
//     EXPECT_EQ(host.fittingSize({}).height, 180);
//
// Promises: however many invalidations come within a turn, the tree is rebuilt once, on the
// next turn, never inside the call that invalidated; state lives as long as its identity stays
// in the tree; dump() depends only on the tree (sorted keys, no handlers), so two runs give the
// same text. The loop and fonts must outlive the host. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Url.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class EventMonitors;
class Fonts;
class MainLoop;
class MenuHost;
class Window;
struct Event;
} // namespace moorlane::platform

namespace moorlane::ui {

// How a test or a caller finds a node.
struct Query {
    enum class By { anchor, label, text, probe };
    By by = By::anchor;
    std::string value;

    static Query anchor(std::string name) { return {By::anchor, std::move(name)}; }
    // The accessibility label, or a button's or label's title.
    static Query label(std::string text) { return {By::label, std::move(text)}; }
    static Query text(std::string text) { return {By::text, std::move(text)}; }
    static Query probe(std::string name) { return {By::probe, std::move(name)}; }

    bool matches(const Node &node) const;
};

// One element as assistive clients meet it: what it says, what it is and what it holds.
struct AccessibleNode {
    std::string label;
    std::vector<AccessibilityTrait> traits;
    std::vector<AccessibleNode> children;
    bool operator==(const AccessibleNode &) const = default;
};

// An item of a drop: the file URL it carries, loaded later and in any order.
class ItemProvider {
  public:
    virtual ~ItemProvider() = default;
    // Whether the item can give a file URL at all.
    virtual bool hasFileURL() const = 0;
    // `done` runs on a later turn with the file URL, or nothing.
    virtual void loadFileURL(std::function<void(std::optional<Url>)> done) = 0;
};

class Host {
  public:
    Host(Node root, platform::MainLoop &loop, const platform::Fonts &fonts,
         Environment environment = {});
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Asks for one rebuild on the next turn of the main loop.
    void invalidate();
    // The current tree, built first if it never was.
    const Node &tree();
    // How many times the tree was built, and laid out (which may change it in place).
    std::uint64_t rebuildCount() const;
    std::uint64_t layoutCount() const;
    // Whether a rebuild was asked for and waits for its turn.
    bool rebuildPending() const;

    void setEnvironment(Environment environment);
    const Environment &environment() const;

    // What a click on a link does with its address.
    void setOpenURL(std::function<void(const std::string &address)> open);

    // Called after a rebuild that changed the tree's ideal size from what it was at the last
    // rebuild, or when the handler was set (never after the first build).
    void setOnSizeChange(std::function<void()> changed);

    Size fittingSize(Proposal proposal);
    // Lays the tree out in a rectangle of that size: every node's frame, top-left origin. When
    // what the layout reports (sizes offered to geometry readers, measured preferences, frames
    // stored by geometry handlers) changes the tree, it is rebuilt and laid out again within
    // this call until nothing changes, at most three passes; a cut is logged. Only what the
    // reports change is built again: a reader's content where the reader is placed, and the
    // components whose state the reports set, while nothing else asked for a rebuild.
    void layout(Size size);
    // Where the host's diagnostics go (none: nowhere).
    void setLog(std::function<void(const std::string &line)> log);

    const Node *find(const Query &query);
    std::vector<const Node *> findAll(const Query &query);
    // The deepest node at a point of the last layout that answers a click (count), a drop or a
    // drag; nullptr when none.
    const Node *nodeAt(Point point, int clickCount = 1);
    const Node *dropTargetAt(Point point);
    const Node *dragSourceAt(Point point);

    // Each false when nothing is found or the node does not take it (or is disabled).
    bool click(const Query &query, int count = 1);
    bool click(const Node &node, int count = 1);
    // A click at a point of the root over a node that takes no click (the page's empty space):
    // the local monitors hear its press as the window's would, at the point moved by the
    // scrolled areas around the node (so a field being edited ends its editing), and nothing
    // else happens. Whether a monitor took it.
    bool clickBeside(const Node &node, Point location, int count = 1);
    // A click at a point of the last layout where nothing takes the click: the deepest text
    // field there that keeps its focus takes it, as a click into a field does. Whether one did.
    bool focusFieldAt(Point location);
    bool set(const Query &query, Value value);
    bool set(const Node &node, Value value);
    // Appends the text to a text field's value.
    bool type(const Query &query, const std::string &text);
    // A key a window's field editor takes, for the focused text field: the characters it
    // types are appended to its text, Delete takes the last character away; while its whole
    // text is selected (it took the focus otherwise than by a click, its selection request
    // changed, or Command-A selected it) they replace or empty it, and a move ends that.
    // Command-A is taken. False (nothing done) when no text field has the focus, or for another
    // command, a control key or a key that types nothing.
    bool editFocusedField(const KeyPress &press);
    // The text fields' own undo (a window's undo manager for text): every change of a field's
    // text made through the host (set, type) is one step, kept while the same field is edited;
    // editing another field starts afresh. Undo and redo act on the focused field's steps, and
    // Command-Z and Shift-Command-Z in a focused field are these; whether a step was taken.
    bool undoText();
    bool redoText();
    bool canUndoText();
    bool canRedoText();
    // A key goes to the first responder's key capture, unless a sheet or alert is presented;
    // then to the focused node's key handler; when it does not take it, Return runs the
    // default action and Escape the cancel action; what is left goes to the window's handler.
    // Command-K goes to the window's handler first, even while a text field has the focus.
    bool key(std::uint16_t keyCode, platform::ModifierFlags modifiers = {});
    // The same with the whole key: the focused node hears it through onKeyPress, onKey, then
    // as a move or delete command.
    bool key(const KeyPress &press);
    void setWindowKeyHandler(
        std::function<bool(std::uint16_t keyCode, platform::ModifierFlags modifiers)> handler);
    // The same with the whole key (its characters too); set, it is asked instead.
    void setWindowKeyPressHandler(std::function<bool(const KeyPress &press)> handler);
    // The key capture (ui::keyCapture) that is first responder now, or nullptr. A capturing one
    // becomes it at the build that shows it capturing, and stops being it at the build that
    // shows it no longer capturing, or without it.
    const Node *firstResponder();
    // Told at once after such a build: the new first responder, or nullptr.
    void setOnFirstResponderChange(std::function<void(const Node *)> changed);
    // Whether the focused node is a text field (a search field too): its window leaves the
    // editing keys to it.
    bool isEditingText();
    // The focused text field as its field editor shows it to a local monitor's handler: the text
    // it shows, whether an input method's composition is open in it, its frame (root
    // coordinates), and ending its editing (the field gives up the focus; nothing for a field
    // focused otherwise than through `focused`). Nothing while no text field has the focus.
    struct FieldEditor {
        std::string text;
        bool composing = false;
        Rect frame{};
        std::function<void()> endEditing{};
    };
    std::optional<FieldEditor> fieldEditor();
    // An input method opened (true) or closed a composition in the focused text field; it counts
    // only while that field keeps the focus.
    void setComposing(bool open);

    // The window's local event monitors, which the clicks, presses and keys handed to the host
    // pass through before it dispatches them, as the window's own events do: a click or a press
    // as a left mouse down at its point (a context menu opened at a point as a right one), a key
    // as a key down, located in the window's content coordinates (y up; the root fills the
    // content) and naming the window given (nullptr: none). A monitor that swallows one leaves
    // it undispatched, and the host answers that it was taken. None: they go straight on.
    // Whoever hands the host events the window server never saw sets them (a viewer's session);
    // a hosting view's events passed the monitors already. The monitors must outlive the host,
    // or be replaced before they go.
    void setLocalMonitors(platform::EventMonitors *monitors, platform::Window *window = nullptr);
    // The host whose event the local monitors are being handed right now; nullptr outside that.
    static Host *passing();
    // Where an event the host passed lies in the tree (root coordinates).
    Point treePoint(const platform::Event &event) const;
    // Whether a sheet or an alert is presented in the tree: the window's event filter rests
    // while one is. A popover is not one.
    bool presentsSheet();
    // Whether a sheet or an alert is presented that the node is not part of: the node under it
    // takes no focus.
    bool behindSheet(const Node &node);
    // Closes the last popover presented, clearing its binding, as Escape and a press outside it
    // do; false when none is.
    bool closePopover();
    // The elements of the tree (of what is presented last, while something is): texts, controls
    // and labelled nodes, each with its traits; a node's children combined into it, contained in
    // it or ignored as it asks; hidden nodes left out.
    std::vector<AccessibleNode> accessibilityElements();
    // What scroll readers asked for, in order.
    const std::vector<ScrollRequest> &scrollRequests() const;
    bool hover(const Query &query, bool inside);
    bool focus(const Query &query);
    // The keyboard focus went to a control that keeps none of its own (a button a page
    // focused): every node that holds it gives it up, so that no other hears the keys.
    void resignFocus();
    // The window's key view loop, for a view that draws the tree itself (a page in a browser
    // walks its own): Tab and Shift-Tab that no focused node takes move the keyboard focus
    // through the enabled controls in reading order, within the sheet or alert presented,
    // round at the ends. A node that takes the focus takes it; any other control holds it here
    // and answers its keys: Space presses a button, a switch or a disclosure (Return too, when
    // no default button takes it), a slider steps with the arrows, Page Up and Page Down, Home
    // and End, a stepper's part steps it with Up and Down, a pop-up opens with Space, Return or
    // Down. Another focus ends it, and so does setting it again (a click does). Off by default.
    void setKeyViewLoop(bool on);
    // How long after a slider's last key its value is written.
    static constexpr double slideSettles = 0.5;
    // Writes the value a run of a slider's keys reached, as one change, without waiting for the
    // keys to settle (the window closes); false when none runs.
    bool endSlide();
    // The control the key view loop reached last, while it holds the focus; nullptr otherwise.
    const Node *keyViewFocus();
    // The control whose focus ring is drawn: the key view loop's while it holds the focus, else
    // the innermost node holding the focus that draws a ring (a text field, a list, a control,
    // not a focusable area); nullptr when none does. One at a time, however the focus got there.
    const Node *focusRingNode();
    // The items of a node's context menu, and running one by its title.
    std::vector<MenuItem> menu(const Query &query);
    bool chooseMenuItem(const Query &query, const std::string &title);
    // Runs the entry a path of titles leads to through the node's submenus (menuEntry); false
    // when it leads nowhere, to a submenu, or to an entry that is disabled or does nothing.
    bool chooseMenuPath(const Query &query, const std::vector<std::string> &path);
    bool chooseMenuPath(const Node &node, const std::vector<std::string> &path);
    // Opens the node's menu and the submenus along the path, as clicking it and resting on each
    // would: the entries of the innermost, or nothing (and no menu open) when the path leads
    // nowhere. The menu stays open until an entry is chosen, it is closed (Escape closes it),
    // another opens or its node leaves the tree.
    std::optional<std::vector<MenuItem>> openMenu(const Query &query,
                                                  std::vector<std::string> path = {});
    // Opens the menu of the deepest node at a point of the last layout that has one, as the
    // context menu a secondary click tracks there: it is then the open menu (chosen, opened
    // into and closed as above) and openedMenuLocation() names the point. False when no node
    // there has a menu with entries.
    bool openMenuAt(Point location);
    // Where the open menu tracks a pointer; nothing for one opened under its node, or none open.
    std::optional<Point> openedMenuLocation();
    // The submenus open in the open menu, outermost first; nothing while no menu is open.
    std::optional<std::vector<std::string>> openedMenu();
    // Chooses by its path from the top of the open menu; the menu closes before the action runs.
    bool chooseInOpenMenu(const std::vector<std::string> &path);
    // Opens the submenu a path from the top of the open menu leads to, in its place; false when
    // it leads to no enabled submenu.
    bool openSubmenu(const std::vector<std::string> &path);
    // The node whose menu is open, or nullptr.
    const Node *openMenuNode();
    void closeMenu();
    // Where pointer menus open (none: nowhere), and how a point of the tree maps to the screen.
    // The menu host must outlive the host, or be replaced before it goes.
    void setMenuHost(platform::MenuHost *menus, std::function<Point(Point)> toScreen);
    // The menu of the deepest node at a point of the last layout pops up through the menu host:
    // a context menu at the point (for a secondary click only), a pull-down under its button, a
    // picker's options (the chosen one checked) under its pop-up.
    // Returns once it closed, when a chosen entry's action has run; false when no node there has
    // a menu or no host is set.
    bool popUpMenu(Point location, bool secondaryClick = true);
    // A named action's answer; the empty name invokes the default action (the node's own, else
    // its click). False when no node there has the action.
    bool performAccessibilityAction(const Query &query, const std::string &name);

    // Drops. A drag with these types entered, moved over or left the tree at a point; drop
    // performs it with the URLs the pasteboard carries (each one item). Load latencies, in
    // order of the items, script when each provider answers (default: all on the next turn).
    bool dragEntered(const std::vector<std::string> &types, Point point);
    void dragExited();
    bool drop(const std::vector<Url> &urls, Point point);
    void setDropLoadLatencies(std::vector<double> seconds);
    // What a drag out of the node carries: nothing when the node gives no file.
    std::optional<Url> dragOut(const Query &query);
    std::optional<Url> dragOut(const Node &node);

    // The pointer over the last layout, at a point of it, with the modifiers held. A press
    // starts the drag gesture (or the tap) of the deepest node there that has one; the
    // sequence then belongs to that node's identity, found again in each newer tree, until the
    // release, wherever the release happens. Moves also drive continuous hover. Whether a
    // gesture or a hover took the event.
    enum class PointerPhase { press, move, release };
    bool pointer(PointerPhase phase, Point location, platform::ModifierFlags modifiers = {});
    // Where the pointer events come from (a page the browser scrolls), scroll areas may be
    // scrolled: each named area's content moved up and left by its offset. The points given to
    // pointer, openMenuAt, popUpMenu, nodeAt and the drop calls then reach into each area's
    // content that far, and gestures and hovers are told their points there. An area not named
    // is at its start; each call replaces all offsets.
    struct ScrollOffset {
        std::string area; // the scroll area's identity
        Point offset{};
    };
    void setScrollOffsets(std::vector<ScrollOffset> offsets);
    // Ends a drag in progress without its end: its `cancelled` and `reset` run.
    void cancelGestures();
    // Whether a press is being followed by a drag gesture.
    bool pressedGesture() const;

    // One line per node, indented, with kind, identity, sorted props and modifiers in order.
    std::string dump();

  private:
    bool fieldKey(const KeyPress &press);
    bool keyViewKey(const KeyPress &press, bool afterFocused);
    bool walkKeyViews(int step);
    // Whether a key steps a slider that holds the key view focus.
    static bool slidingKey(const KeyPress &press);

    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace moorlane::ui
