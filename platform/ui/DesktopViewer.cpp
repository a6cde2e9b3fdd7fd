#include "platform/ui/DesktopViewer.h"

#include "foundation/Base64.h"
#include "foundation/JSONParser.h"
#include "platform/desktop/AlertWindow.h"
#include "platform/desktop/FilePanel.h"
#include "platform/graphics/PictureChanges.h"
#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"
#include "platform/net/LoopbackServer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/RunLoopModes.h"
#include "platform/runtime/WorkItem.h"
#include "platform/ui/DialogOverlay.h"
#include "platform/ui/PageFiles.h"
#include "platform/ui/ViewerHttp.h"
#include "platform/ui/ViewerPage.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace moorlane::ui {

namespace {

using viewerhttp::Reply;
using viewerhttp::Request;

// The dialogs' layer takes the viewer's style, and the pointer only where a dialog lies.
std::string desktopDocument(std::string_view token) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<title>Moorlane desktop</title><link rel=\"stylesheet\" href=\"/app.css?t=" +
           std::string(token) +
           "\"><style>html, body { margin: 0; background: #222; }"
           " #stage { position: relative; }"
           " #desktop { position: relative; touch-action: none; user-select: none; }"
           " #desktop canvas { position: absolute; display: block; }"
           " #menus, #menus div { position: absolute; pointer-events: none; color: transparent;"
           " overflow: hidden; white-space: nowrap; }"
           " #ml-root.ml-dialogs { position: absolute; left: 0; top: 0; width: 0; height: 0;"
           " overflow: visible; pointer-events: none; }"
           " #ml-root.ml-dialogs > * { pointer-events: auto; }"
           " #ml-root.ml-dialogs > .ml-alert-floating { pointer-events: none; }"
           " #ml-root.ml-dialogs > .ml-alert-floating > * { pointer-events: auto; }</style>"
           "<script src=\"/desktop.js?t=" +
           std::string(token) +
           "\" defer></script></head><body><div id=\"stage\"><div id=\"desktop\"></div>"
           "<div id=\"ml-root\" class=\"ml-dialogs\"></div></div></body></html>\n";
}

// What a later event must share with an earlier one to make it moot: its name. Nothing for a
// picture's parts, which no later one makes moot (it may change other pixels).
std::string_view supersededBy(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return text;
    }
    if (text.substr(0, end + 1) == "event: frame\n") {
        return {};
    }
    return text.substr(0, end + 1);
}

// The open menus for the page: each menu's frame and title, and its rows, in screen points.
nlohmann::json menusOf(const std::vector<platform::MenuLayout> &open) {
    const auto frameOf = [](const Rect &frame, nlohmann::json &into) {
        into["x"] = frame.minX();
        into["y"] = frame.minY();
        into["width"] = frame.width();
        into["height"] = frame.height();
    };
    nlohmann::json list = nlohmann::json::array();
    for (const platform::MenuLayout &layout : open) {
        nlohmann::json menu{{"title", layout.menu->title}, {"rows", nlohmann::json::array()}};
        frameOf(layout.frame, menu);
        for (const platform::MenuLayout::Row &row : layout.rows) {
            const platform::MenuItem &item = *layout.menu->items[row.item];
            nlohmann::json shown{{"separator", row.separator},
                                 {"title", item.title},
                                 {"enabled", item.enabled},
                                 {"submenu", item.submenu != nullptr},
                                 {"state", item.state == platform::MenuItemState::on      ? "on"
                                           : item.state == platform::MenuItemState::mixed ? "mixed"
                                                                                          : "off"}};
            frameOf(row.frame, shown);
            menu["rows"].push_back(std::move(shown));
        }
        list.push_back(std::move(menu));
    }
    return list;
}

// The browser's key names the page sends, and the key codes the application's tables use.
constexpr std::pair<std::string_view, std::uint16_t> keyNames[] = {
    {"KeyA", 0},         {"KeyS", 1},          {"KeyD", 2},       {"KeyF", 3},
    {"KeyH", 4},         {"KeyG", 5},          {"KeyZ", 6},       {"KeyX", 7},
    {"KeyC", 8},         {"KeyV", 9},          {"KeyB", 11},      {"KeyQ", 12},
    {"KeyW", 13},        {"KeyE", 14},         {"KeyR", 15},      {"KeyY", 16},
    {"KeyT", 17},        {"Digit1", 18},       {"Digit2", 19},    {"Digit3", 20},
    {"Digit4", 21},      {"Digit6", 22},       {"Digit5", 23},    {"Equal", 24},
    {"Digit9", 25},      {"Digit7", 26},       {"Minus", 27},     {"Digit8", 28},
    {"Digit0", 29},      {"BracketRight", 30}, {"KeyO", 31},      {"KeyU", 32},
    {"BracketLeft", 33}, {"KeyI", 34},         {"KeyP", 35},      {"Enter", 36},
    {"KeyL", 37},        {"KeyJ", 38},         {"Quote", 39},     {"KeyK", 40},
    {"Semicolon", 41},   {"Backslash", 42},    {"Comma", 43},     {"Slash", 44},
    {"KeyN", 45},        {"KeyM", 46},         {"Period", 47},    {"Tab", 48},
    {"Space", 49},       {"Backquote", 50},    {"Backspace", 51}, {"Escape", 53},
    {"MetaLeft", 55},    {"ShiftLeft", 56},    {"CapsLock", 57},  {"AltLeft", 58},
    {"ControlLeft", 59}, {"ShiftRight", 60},   {"AltRight", 61},  {"ControlRight", 62},
    {"NumpadEnter", 76}, {"ContextMenu", 110}, {"Home", 115},     {"PageUp", 116},
    {"Delete", 117},     {"End", 119},         {"PageDown", 121}, {"ArrowLeft", 123},
    {"ArrowRight", 124}, {"ArrowDown", 125},   {"ArrowUp", 126},
};

// One input as the page sent it, checked on the server's thread.
struct PageInput {
    std::string op;
    Point at{};
    int button = 0;
    double dx = 0;
    double dy = 0;
    // The wheel's deltas are lines (a notched wheel), not points.
    bool lines = false;
    std::uint16_t code = 0;
    std::string characters;
    platform::ModifierFlags modifiers{};
    // An act on a dialog drawn in the page.
    nlohmann::json value;
};

std::optional<PageInput> readInput(const nlohmann::json &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto op = json.find("op");
    if (op == json.end() || !op->is_string()) {
        return std::nullopt;
    }
    PageInput input;
    input.op = op->get<std::string>();
    const auto number = [&](const char *name, double bound) -> std::optional<double> {
        const auto found = json.find(name);
        if (found == json.end() || !found->is_number()) {
            return std::nullopt;
        }
        const double value = found->get<double>();
        return std::isfinite(value) && std::abs(value) <= bound ? std::optional<double>(value)
                                                                : std::nullopt;
    };
    if (const auto modifiers = json.find("modifiers"); modifiers != json.end()) {
        if (!modifiers->is_array() || modifiers->size() > 4) {
            return std::nullopt;
        }
        for (const auto &name : *modifiers) {
            using platform::Modifier;
            if (name == "shift") {
                input.modifiers |= Modifier::shift;
            } else if (name == "control") {
                input.modifiers |= Modifier::control;
            } else if (name == "option") {
                input.modifiers |= Modifier::option;
            } else if (name == "command") {
                input.modifiers |= Modifier::command;
            } else {
                return std::nullopt;
            }
        }
    }
    if (input.op == "move" || input.op == "down" || input.op == "up") {
        const auto x = number("x", 1e6);
        const auto y = number("y", 1e6);
        if (!x || !y) {
            return std::nullopt;
        }
        input.at = {*x, *y};
        if (input.op != "move") {
            const auto button = number("button", 1);
            if (!button || (*button != 0 && *button != 1)) {
                return std::nullopt;
            }
            input.button = static_cast<int>(*button);
        }
        return input;
    }
    if (input.op == "wheel") {
        const auto dx = number("dx", 1e4);
        const auto dy = number("dy", 1e4);
        if (!dx || !dy) {
            return std::nullopt;
        }
        input.dx = *dx;
        input.dy = *dy;
        if (const auto lines = json.find("lines"); lines != json.end()) {
            if (!lines->is_boolean()) {
                return std::nullopt;
            }
            input.lines = lines->get<bool>();
        }
        return input;
    }
    if (input.op == "panel" || input.op == "alert") {
        const auto value = json.find("value");
        if (value == json.end() || !(input.op == "panel" ? ui::dialogs::panelActValid(*value)
                                                         : ui::dialogs::alertActValid(*value))) {
            return std::nullopt;
        }
        input.value = *value;
        return input;
    }
    if (input.op == "key") {
        const auto code = json.find("code");
        const auto characters = json.find("characters");
        if (code == json.end() || !code->is_string()) {
            return std::nullopt;
        }
        const auto known = DesktopViewer::keyCode(code->get<std::string>());
        if (!known) {
            return std::nullopt;
        }
        input.code = *known;
        if (characters != json.end()) {
            if (!characters->is_string() || characters->get_ref<const std::string &>().size() > 8) {
                return std::nullopt;
            }
            input.characters = characters->get<std::string>();
        }
        return input;
    }
    return std::nullopt;
}

// The inputs of a post: one, or those the page had waiting, in the order made; nothing when any
// is not one.
std::optional<std::vector<PageInput>> readInputs(std::string_view body) {
    const std::optional<nlohmann::json> parsed = parseJSON(body, 8);
    if (!parsed) {
        return std::nullopt;
    }
    std::vector<PageInput> inputs;
    if (!parsed->is_array()) {
        std::optional<PageInput> input = readInput(*parsed);
        if (!input) {
            return std::nullopt;
        }
        inputs.push_back(std::move(*input));
        return inputs;
    }
    if (parsed->empty() || parsed->size() > DesktopViewer::mostInputsAPost) {
        return std::nullopt;
    }
    for (const nlohmann::json &each : *parsed) {
        std::optional<PageInput> input = readInput(each);
        if (!input) {
            return std::nullopt;
        }
        inputs.push_back(std::move(*input));
    }
    return inputs;
}

} // namespace

struct DesktopViewer::Core : std::enable_shared_from_this<Core> {
    Core(Services s, platform::MainLoop &l, const platform::Clock *c)
        : services(std::move(s)), loop(l), clock(c) {}

    Services services;
    platform::MainLoop &loop;
    const platform::Clock *clock;
    std::string token;
    std::atomic<std::uint16_t> port{0};
    std::atomic<std::uint64_t> drawnCount{0};

    // Main thread only.
    // The picture of each display as the page has it (or will, once what is handed to the
    // encoder is sent).
    std::map<std::uint32_t, platform::Bitmap> last;
    std::string displaysEvent;
    std::string menusEvent;
    platform::WorkItem next;
    bool drawing = false;
    // Parts were drawn since the last display drawn whole: once the desktop rests, each display
    // is drawn whole once more and what the parts missed is sent, so the page at rest shows the
    // displays as they are drawn whole.
    bool drewParts = false;
    bool checkWhole = false;
    double lastInput = -1e9;
    double lastChange = -1e9;
    // When the last pass began.
    double lastPass = -1e9;
    // The display links' ticks are told (frameTicked).
    bool ticksTold = false;
    // The dialogs shown to the person, each by the number the page's acts name: the alerts in
    // the order shown, and the open or save panel over them.
    struct ShownAlert {
        std::uint64_t number = 0;
        std::shared_ptr<platform::AlertWindow> window;
        bool modal = false;
    };
    std::vector<ShownAlert> alerts;
    platform::FilePanel *panel = nullptr;
    std::uint64_t panelNumber = 0;
    std::uint64_t dialogsShown = 0;
    // Modal dialogs open: the desktop under them takes no input.
    int modal = 0;
    std::string dialogsEvent;

    // The order of each page's numbered posts (main thread): the number due next, and the posts
    // that came before their turn, held here until the ones before them come or they waited
    // `orderWait` (those were lost). Nothing of it holds a connection: a post is answered as
    // soon as it is read.
    struct EarlyPost {
        std::vector<PageInput> inputs;
        double arrived = 0;
    };
    struct PostOrder {
        std::uint64_t due = 1;
        std::map<std::uint64_t, EarlyPost> early;
        double lastHeard = 0;
        // Ends the wait of the earliest held post.
        platform::WorkItem waitEnds;
        std::list<std::string>::iterator heard;
    };
    // A page that went (reloaded) is never heard again. Every page heard within
    // `keepOrderFor` is known, however many others post meanwhile; beyond `pagesKept` pages the
    // least recently heard of the older ones are forgotten.
    static constexpr double keepOrderFor = 30;
    static constexpr std::size_t pagesKept = 64;
    std::unordered_map<std::string, PostOrder> orders;
    // The pages' names, the least recently heard first.
    std::list<std::string> heardOrder;

    // Shared with the server's threads and the encoder, under the mutex.
    std::mutex mutex;
    bool stopping = false;
    bool streamOpen = false;
    int streamWake = -1;
    std::deque<std::string> pending;
    // Grows whenever the page's displays are made anew (a new page, other displays): a picture
    // encoded for an earlier one is not sent after them.
    std::uint64_t epoch = 0;

    // A changed picture waits here for its PNG, the newest one of each display. Encoding a
    // display takes several times as long as drawing it (millions of pixels at scale 2), and
    // on the main loop it held every timer and every answer posted back for as long.
    struct Encoding {
        std::uint64_t epoch = 0;
        // Counts the pictures handed over, so that a later one is known as later.
        std::uint64_t sequence = 0;
        // The picture's size in pixels, and the parts of it the page has not had yet.
        int width = 0;
        int height = 0;
        std::vector<FramePart> parts;
    };
    std::mutex encodingMutex;
    std::condition_variable encodingWake;
    std::map<std::uint32_t, Encoding> toEncode; // under encodingMutex
    bool encoderStopping = false;               // under encodingMutex
    // Under encodingMutex: the pictures handed over so far, and the display whose picture the
    // encoder has taken (with its number) until it is sent or dropped.
    std::uint64_t handedOver = 0;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> encodingNow;
    // The dialogs as they are now, waiting for the pictures drawn before them (under
    // encodingMutex): an alert sent ahead of the picture of the desktop it was shown over (the
    // menu it came from closed) is seen for a moment over that menu. For each display, the
    // number of the last picture it waits for; it goes once each of them is sent or dropped.
    struct HeldDialogs {
        std::string event;
        std::uint64_t epoch = 0;
        std::map<std::uint32_t, std::uint64_t> waitsFor;
    };
    std::optional<HeldDialogs> heldDialogs;
    std::thread encoder;
    // The encoder's thread only: the frames go out in the order it numbers them.
    std::uint64_t generation = 0;

    // ---- Main thread ----

    bool watched() {
        const std::lock_guard lock(mutex);
        return streamOpen && !stopping;
    }
    bool ending() {
        const std::lock_guard lock(mutex);
        return stopping;
    }

    double now() const {
        if (clock) {
            return clock->monotonic();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Draws every display and sends those whose pixels changed; then the next pass at the frame
    // pace while something moves, else an idle check.
    void pass() {
        next.cancel();
        if (!watched()) {
            drawing = false;
            return;
        }
        const double started = now();
        lastPass = started;
        const std::vector<Display> displays = services.displays();
        nlohmann::json list = nlohmann::json::array();
        for (const Display &display : displays) {
            list.push_back({{"id", display.id},
                            {"x", display.frame.minX()},
                            {"y", display.frame.minY()},
                            {"width", display.frame.width()},
                            {"height", display.frame.height()},
                            {"scale", display.scale}});
        }
        std::string event = viewerhttp::event("displays", {{"displays", list}});
        if (event != displaysEvent) {
            displaysEvent = event;
            last.clear();
            {
                const std::lock_guard lock(mutex);
                ++epoch;
            }
            enqueue(std::move(event));
            // The page built its displays anew, without the menus over them.
            menusEvent.clear();
        }
        bool changed = false;
        // The look at the whole displays after parts were drawn waits while a person acts: a
        // pass that draws every display whole held up the first picture of their next move by
        // as long as that takes. It comes once they rest.
        const bool whole = !(started - lastInput < afterInput) && std::exchange(checkWhole, false);
        for (const Display &display : displays) {
            std::vector<platform::PixelBox> boxes = look(display, whole);
            if (boxes.empty()) {
                continue;
            }
            changed = true;
            const platform::Bitmap &shown = last.at(display.id);
            std::vector<FramePart> parts;
            for (const platform::PixelBox &box : boxes) {
                parts.push_back({box, platform::PictureChanges::crop(shown, box)});
            }
            encode(display.id, shown.width, shown.height, std::move(parts));
        }
        sendDialogs(displays);
        if (services.menus) {
            std::string menus = viewerhttp::event("menus", {{"menus", menusOf(services.menus())}});
            if (menus != menusEvent) {
                menusEvent = menus;
                enqueue(std::move(menus));
            }
        }
        const double at = now();
        if (changed) {
            lastChange = at;
        }
        const bool ticking = services.moving && services.moving();
        const bool moving = at - lastInput < afterInput || at - lastChange < settleAfter;
        // Off the frame pace a person's input wakes the drawing at once.
        drawing = moving;
        if (!moving && drewParts) {
            drewParts = false;
            checkWhole = true;
        }
        // At the frame pace from this pass's start, not its end: the pass's own time is not
        // added to every frame. While the links tick, their ticks bring the passes where they
        // are told (frameTicked); the timer only stands in for ticks that do not come.
        const double pace = ticking && ticksTold ? 2 * framePace : framePace;
        schedule(moving                  ? std::max(0.0, pace - (at - started))
                 : ticking || checkWhole ? restingCheck
                                         : idleCheck);
    }

    // Draws what of the display may have changed and keeps it in `last`: the boxes of pixels
    // that did, for the page.
    std::vector<platform::PixelBox> look(const Display &display, bool whole) {
        // Asked every time, so that it compares with what the last picture was drawn from.
        std::optional<std::vector<Rect>> areas;
        bool scene = true;
        if (services.changedAreas) {
            areas = services.changedAreas(display.id);
            scene = !areas || !areas->empty();
        } else if (services.sceneChanged) {
            scene = services.sceneChanged(display.id);
        }
        const auto found = last.find(display.id);
        if (!scene && !whole && found != last.end()) {
            return {};
        }
        if (areas && !whole && services.renderPart && found != last.end()) {
            // Only the parts drawn from what changed, each drawn apart, whole squares of it.
            std::vector<platform::PixelBox> changed;
            for (const platform::PixelBox &box : DesktopViewer::pixelsUnder(
                     display, *areas, found->second.width, found->second.height)) {
                Result<platform::Bitmap> part = services.renderPart(display.id, box);
                drawnCount.fetch_add(1);
                if (!part.ok() || part->width != box.width || part->height != box.height) {
                    // Drawn whole instead.
                    changed.clear();
                    areas.reset();
                    break;
                }
                for (const platform::PixelBox &differs :
                     platform::PictureChanges::paste(found->second, *part, box)) {
                    changed.push_back(differs);
                }
            }
            if (areas) {
                drewParts = true;
                return changed;
            }
        }
        Result<platform::Bitmap> picture = services.render(display.id);
        drawnCount.fetch_add(1);
        if (!picture.ok()) {
            return {};
        }
        // A new page, or a picture of another size, is sent whole; else what changed.
        std::vector<platform::PixelBox> boxes =
            found == last.end()
                ? std::vector<platform::PixelBox>{{0, 0, picture->width, picture->height}}
                : platform::PictureChanges::between(found->second, *picture);
        last[display.id] = std::move(*picture);
        return boxes;
    }

    void schedule(double seconds) {
        next = loop.postAfter(
            seconds,
            [weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->pass();
                }
            },
            platform::RunLoopModes::common);
    }

    // Something may move from now on: the drawing runs at the frame pace again.
    void wake() {
        if (!drawing) {
            drawing = true;
            schedule(0);
        }
    }

    void desktopChanged() {
        if (!watched()) {
            return;
        }
        // As a changed picture would: a fade the change starts is followed to its end, though
        // its first frame may look as before (a panel shown at alpha 0).
        lastChange = now();
        wake();
    }

    // While the drawing keeps the frame pace, its pass comes right after each frame the display
    // links step, not on a timer of its own: one that fell just before a tick showed that
    // tick's frame a pass late (the first frame of a bar's magnification, 17 ms after the move
    // that started it, reached the page 50 ms or more after that move).
    void frameTicked() {
        ticksTold = true;
        if (passMayComeNow() && watched()) {
            passAfterWorkPosted();
        }
    }

    // While the drawing keeps the frame pace, a pass half a frame after the last at least: what
    // comes faster (moves, ticks) is not drawn more often than twice the pace.
    bool passMayComeNow() const { return drawing && now() - lastPass >= framePace / 2; }

    void apply(const PageInput &input) {
        lastInput = now();
        if (input.op == "panel" || input.op == "alert") {
            actOnDialog(input);
            passAfterWorkPosted();
            return;
        }
        if (modal > 0) {
            // Under a modal dialog the desktop takes nothing, as under the system's own.
            return;
        }
        if (input.op == "move") {
            services.move(input.at);
        } else if (input.op == "down" || input.op == "up") {
            services.move(input.at);
            // Woken before the press: a press that opens a menu returns only once it closed,
            // and the menu must be drawn meanwhile.
            wake();
            services.press(input.button, input.op == "down", input.modifiers);
        } else if (input.op == "wheel") {
            services.wheel(input.dx, input.dy, !input.lines);
        } else if (input.op == "key") {
            wake();
            services.key(input.code, input.modifiers, input.characters);
        }
        if (input.op != "move") {
            passAfterWorkPosted();
        } else if (passMayComeNow()) {
            // Drawn at once rather than at the pace's next turn, which kept a move waiting up to
            // a frame.
            passAfterWorkPosted();
        } else {
            wake();
        }
    }

    // The next pass comes after the work posted so far: a click or a key posts the rebuild of
    // the view tree it changed, and the pass the frame pace had due came before that, so its
    // result waited for the pass after.
    void passAfterWorkPosted() {
        drawing = true;
        next.cancel();
        schedule(0);
    }

    // The dialogs as the page draws them, over the main display (the first), when they changed.
    void sendDialogs(const std::vector<Display> &displays) {
        std::erase_if(alerts, [](const ShownAlert &shown) { return shown.window->finished(); });
        const Rect main = displays.empty() ? Rect{} : displays.front().frame.standardized();
        const Size size{main.width(), main.height()};
        // One at a time, as a window server puts up its alerts, since drawn together they lie
        // over one another: the modal one shown first (the one the application waits for, over
        // a desktop that takes nothing else), else the first presented one; the next comes when
        // it is answered.
        const auto modalAlert = std::find_if(alerts.begin(), alerts.end(),
                                             [](const ShownAlert &shown) { return shown.modal; });
        const ShownAlert *shown = modalAlert != alerts.end() ? &*modalAlert
                                  : alerts.empty()           ? nullptr
                                                             : &alerts.front();
        std::string html;
        if (panel && (!shown || !shown->modal || panelNumber < shown->number)) {
            html = dialogs::panelHtml(*panel, panelNumber, size);
        } else if (shown) {
            html = dialogs::alertHtml(*shown->window, shown->number, shown->modal, size);
        }
        std::string event = viewerhttp::event("dialogs", {{"html", html},
                                                          {"x", main.minX()},
                                                          {"y", main.minY()},
                                                          {"width", main.width()},
                                                          {"height", main.height()}});
        if (event != dialogsEvent) {
            dialogsEvent = event;
            enqueueAfterPictures(std::move(event));
        }
    }

    // Sends the dialogs once the pictures drawn so far are sent; a newer state of the dialogs
    // replaces one still waiting.
    void enqueueAfterPictures(std::string event) {
        std::uint64_t current = 0;
        {
            const std::lock_guard lock(mutex);
            current = epoch;
        }
        {
            const std::lock_guard lock(encodingMutex);
            std::map<std::uint32_t, std::uint64_t> waitsFor;
            for (const auto &[display, waiting] : toEncode) {
                waitsFor[display] = waiting.sequence;
            }
            if (encodingNow && !waitsFor.contains(encodingNow->first)) {
                waitsFor[encodingNow->first] = encodingNow->second;
            }
            if (!waitsFor.empty()) {
                heldDialogs = HeldDialogs{std::move(event), current, std::move(waitsFor)};
                return;
            }
            heldDialogs.reset();
        }
        enqueue(std::move(event));
    }
    void sendDialogs() {
        if (watched()) {
            sendDialogs(services.displays());
        }
    }

    void actOnDialog(const PageInput &input) {
        const std::uint64_t number =
            input.value.at(input.op == "panel" ? "panel" : "alert").get<std::uint64_t>();
        if (input.op == "panel") {
            if (panel && number == panelNumber) {
                dialogs::actOnPanel(*panel, input.value);
            }
        } else {
            const auto found = std::find_if(alerts.begin(), alerts.end(),
                                            [number](const auto &a) { return a.number == number; });
            if (found != alerts.end()) {
                // Held: its answer may run what ends it.
                const std::shared_ptr<platform::AlertWindow> window = found->window;
                dialogs::actOnAlert(*window, input.value);
            }
        }
        sendDialogs();
    }

    bool runPanel(platform::FilePanel &shown) {
        if (panel || !watched()) {
            return false;
        }
        // The core is held while the loop turns: nothing the panel's acts run may end it first.
        const auto self = shared_from_this();
        panel = &shown;
        panelNumber = ++dialogsShown;
        ++modal;
        // Drawn at once, so that the panel goes with the picture it lies over.
        pass();
        // It waits for the person's answer across reloads of the page; only the viewer's end (a
        // quit) leaves no one to answer.
        loop.runNested(platform::RunLoopModes::modalPanel,
                       [this, &shown] { return shown.finished() || ending(); });
        shown.cancel();
        panel = nullptr;
        --modal;
        sendDialogs();
        return true;
    }

    bool showAlert(const std::shared_ptr<platform::AlertWindow> &window, bool isModal) {
        // A modal alert needs a page to answer it now; one that is not modal waits for the next
        // page as a window waits on a screen nobody looks at (every new page is sent it).
        if (!window || window->finished() || (isModal && !watched())) {
            return false;
        }
        const auto self = shared_from_this();
        alerts.push_back({++dialogsShown, window, isModal});
        // Ended elsewhere (its owner dismissed it): the page looks again on the next turn.
        window->ended = [weak = weak_from_this()] {
            if (const auto core = weak.lock()) {
                core->loop.post(
                    [weak] {
                        if (const auto again = weak.lock()) {
                            again->sendDialogs();
                        }
                    },
                    platform::RunLoopModes::common);
            }
        };
        // Drawn at once: the alert goes with the picture it lies over (the menu it was chosen
        // from closed), not ahead of it.
        pass();
        if (!isModal) {
            return true;
        }
        ++modal;
        loop.runNested(platform::RunLoopModes::modalPanel,
                       [this, &window] { return window->finished() || ending(); });
        --modal;
        // Not answered: the viewer ended.
        window->close();
        sendDialogs();
        return true;
    }

    // Hands the changed parts of a picture of that size to the encoder. Those of the display
    // still waiting there go first, but for the ones a new part covers: the page has not had
    // them yet.
    void encode(std::uint32_t display, int width, int height, std::vector<FramePart> parts) {
        std::uint64_t current = 0;
        {
            const std::lock_guard lock(mutex);
            current = epoch;
        }
        {
            const std::lock_guard lock(encodingMutex);
            Encoding &waiting = toEncode[display];
            if (waiting.epoch == current && waiting.width == width && waiting.height == height) {
                std::erase_if(waiting.parts, [&parts](const FramePart &older) {
                    return std::any_of(
                        parts.begin(), parts.end(), [&older](const FramePart &newer) {
                            return newer.box.x <= older.box.x && newer.box.y <= older.box.y &&
                                   newer.box.x + newer.box.width >= older.box.x + older.box.width &&
                                   newer.box.y + newer.box.height >= older.box.y + older.box.height;
                        });
                });
                parts.insert(parts.begin(), std::make_move_iterator(waiting.parts.begin()),
                             std::make_move_iterator(waiting.parts.end()));
            }
            waiting = {current, ++handedOver, width, height, std::move(parts)};
        }
        encodingWake.notify_one();
    }

    void enqueue(std::string text) {
        const std::lock_guard lock(mutex);
        enqueueLocked(std::move(text));
    }

    // Everything is sent again, as to a new page, from the next pass: the displays, whole
    // pictures, the menus and the dialogs.
    void postResendAll() {
        loop.post(
            [weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->displaysEvent.clear();
                    self->menusEvent.clear();
                    self->dialogsEvent.clear();
                    {
                        const std::lock_guard lock(self->encodingMutex);
                        self->heldDialogs.reset();
                    }
                    self->last.clear();
                    self->drawing = false;
                    self->wake();
                }
            },
            platform::RunLoopModes::common);
    }

    void enqueueLocked(std::string text) {
        if (!streamOpen || streamWake < 0) {
            return;
        }
        pending.push_back(std::move(text));
        // A page that reads slowly gets the newest state, not a backlog of old ones: past a few
        // waiting events, the oldest one that a later one of its kind makes moot goes (the menus
        // or dialogs before their next state). Nothing else is dropped: each kind is sent only
        // when it changed, so a dropped menus or dialogs event would leave the page without them
        // until the next change, and a picture's parts build on those before them.
        while (pending.size() > 16) {
            auto moot = pending.begin();
            for (; moot != pending.end(); ++moot) {
                const std::string_view kind = supersededBy(*moot);
                if (!kind.empty() &&
                    std::any_of(std::next(moot), pending.end(), [kind](const std::string &later) {
                        return supersededBy(later) == kind;
                    })) {
                    break;
                }
            }
            if (moot == pending.end()) {
                // Pictures alone wait: they are dropped and everything is sent again.
                pending.clear();
                ++epoch;
                postResendAll();
                return;
            }
            pending.erase(moot);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(streamWake, &one, sizeof one);
    }

    // ---- The encoder's thread ----

    void startEncoder() {
        encoder = std::thread([this] { encodeWhileRunning(); });
    }

    void stopEncoder() {
        {
            const std::lock_guard lock(encodingMutex);
            encoderStopping = true;
        }
        encodingWake.notify_one();
        if (encoder.joinable()) {
            encoder.join();
        }
    }

    void encodeWhileRunning() {
        std::unique_lock lock(encodingMutex);
        for (;;) {
            encodingWake.wait(lock, [this] { return encoderStopping || !toEncode.empty(); });
            if (encoderStopping) {
                return;
            }
            auto taken = toEncode.extract(toEncode.begin());
            encodingNow.emplace(taken.key(), taken.mapped().sequence);
            lock.unlock();
            send(taken.key(), taken.mapped());
            // The picture goes before the lock is taken again.
            const std::uint32_t display = taken.key();
            const std::uint64_t sequence = taken.mapped().sequence;
            taken = {};
            lock.lock();
            encodingNow.reset();
            releaseDialogs(lock, display, sequence);
        }
    }

    // The picture of the display is sent (or dropped): the dialogs that waited for it and for
    // nothing else go after it. Called and returns with the lock held.
    void releaseDialogs(std::unique_lock<std::mutex> &lock, std::uint32_t display,
                        std::uint64_t sequence) {
        if (!heldDialogs) {
            return;
        }
        const auto waiting = heldDialogs->waitsFor.find(display);
        if (waiting != heldDialogs->waitsFor.end() && waiting->second <= sequence) {
            heldDialogs->waitsFor.erase(waiting);
        }
        if (!heldDialogs->waitsFor.empty()) {
            return;
        }
        HeldDialogs released = std::move(*heldDialogs);
        heldDialogs.reset();
        lock.unlock();
        {
            const std::lock_guard streamLock(mutex);
            // Not to a page that came after them: it is sent the dialogs anew.
            if (released.epoch == epoch) {
                enqueueLocked(std::move(released.event));
            }
        }
        lock.lock();
    }

    bool current(std::uint64_t encodedFor) {
        const std::lock_guard lock(mutex);
        return encodedFor == epoch;
    }

    void send(std::uint32_t display, const Encoding &encoding) {
        if (!current(encoding.epoch)) {
            return;
        }
        std::optional<std::string> event =
            DesktopViewer::frameEvent(display, generation + 1, encoding.width, encoding.height,
                                      encoding.parts, services.encodePng);
        if (!event) {
            // The page never got these parts, which later pictures' changes build on: the next
            // pass sends the display whole.
            loop.post(
                [weak = weak_from_this(), display] {
                    if (const auto self = weak.lock()) {
                        self->last.erase(display);
                        self->wake();
                    }
                },
                platform::RunLoopModes::common);
            return;
        }
        ++generation;
        const std::lock_guard lock(mutex);
        if (encoding.epoch == epoch) {
            enqueueLocked(std::move(*event));
        }
    }

    // ---- The server's threads ----

    void serve(platform::LoopbackServer::Admitted admitted) {
        const int socket = admitted.socket;
        const timeval limit{10, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Request request;
        // Admitted: its head is whole and carries the token.
        if (viewerhttp::parseHead(admitted.received, request) != 0) {
            return;
        }
        if (request.method == "GET" && request.path == "/events") {
            stream(socket);
            return;
        }
        viewerhttp::send(socket, answer(socket, request, requestDeadline(admitted.accepted)));
        viewerhttp::drain(socket, 4 * maxBodyBytes,
                          requestDeadline(std::chrono::steady_clock::now()));
    }

    // A request, head and body, is whole within this time of its accept, as the settings
    // views ask, so that slow clients cannot hold the connections.
    static viewerhttp::Deadline requestDeadline(std::chrono::steady_clock::time_point from) {
        return from + std::chrono::seconds(10);
    }

    Reply answer(int socket, Request &request, viewerhttp::Deadline deadline) {
        if (request.method == "GET" && request.path == "/") {
            return {200, "text/html; charset=utf-8", desktopDocument(token)};
        }
        if (request.method == "GET" && request.path == "/desktop.js") {
            static const std::string script(std::string(pagefiles::desktopScript()) + '\n' +
                                            std::string(pagefiles::panelKeysScript()));
            return {200, "text/javascript; charset=utf-8", script};
        }
        if (request.method == "GET" && request.path == "/app.css") {
            return {200, "text/css; charset=utf-8", viewerStyle()};
        }
        if (request.method == "GET" && request.path == "/display.png") {
            return wholePicture(request);
        }
        if (request.method == "POST" && request.path == "/input") {
            std::string body;
            if (const int refused =
                    viewerhttp::readBody(socket, request, maxBodyBytes, body, deadline)) {
                return viewerhttp::error(refused);
            }
            std::optional<std::vector<PageInput>> inputs = readInputs(body);
            const auto numbered = request.headers.find("x-moorlane-sequence");
            std::optional<std::pair<std::string, std::uint64_t>> place;
            if (numbered != request.headers.end()) {
                place = sequenceOf(numbered->second);
            }
            if (!inputs || (numbered != request.headers.end() && !place)) {
                return viewerhttp::error(400);
            }
            if (!place) {
                postInputs(std::move(*inputs));
                return {200, "application/json", "{}"};
            }
            // Posts of one page may come on other connections before the ones made before
            // them: the main loop puts them in order (takeNumbered), and the post is answered
            // now rather than waiting on its connection for its turn.
            loop.post(
                [weak = weak_from_this(), page = std::move(place->first), number = place->second,
                 taken = std::move(*inputs)]() mutable {
                    if (const auto self = weak.lock()) {
                        self->takeNumbered(page, number, std::move(taken));
                    }
                },
                platform::RunLoopModes::common);
            return {200, "application/json", "{}"};
        }
        return viewerhttp::error(404);
    }

    // In every mode: a menu that tracks takes the person's next moves and clicks. Each on its
    // own turn, as if posted alone: a press that opens a menu returns only once it closed, and
    // the release after it must reach the menu meanwhile.
    void postInputs(std::vector<PageInput> inputs) {
        for (PageInput &input : inputs) {
            loop.post(
                [weak = weak_from_this(), input = std::move(input)] {
                    if (const auto self = weak.lock()) {
                        self->apply(input);
                    }
                },
                platform::RunLoopModes::common);
        }
    }

    // ---- Main thread: the numbered posts' order ----

    // A numbered post of the page: taken now when its turn came (with the held ones its turn
    // lets follow), and late ones (their turn given up on) too; else held for those before it.
    void takeNumbered(const std::string &page, std::uint64_t number,
                      std::vector<PageInput> inputs) {
        const double at = now();
        PostOrder &order = orderOf(page, at);
        if (number > order.due) {
            EarlyPost &held = order.early[number];
            held.arrived = held.inputs.empty() ? at : held.arrived;
            held.inputs.insert(held.inputs.end(), std::make_move_iterator(inputs.begin()),
                               std::make_move_iterator(inputs.end()));
        } else {
            order.due = std::max(order.due, number + 1);
            postInputs(std::move(inputs));
        }
        takeHeld(page, order, at);
    }

    // Takes the held posts whose turn came, and those whose wait is over at `at` with every one
    // held before them; then waits for the earliest of the rest.
    void takeHeld(const std::string &page, PostOrder &order, double at) {
        std::uint64_t waitedOut = 0;
        for (const auto &[number, held] : order.early) {
            if (at - held.arrived >= DesktopViewer::orderWait) {
                waitedOut = number;
            }
        }
        while (!order.early.empty() &&
               order.early.begin()->first <= std::max(waitedOut, order.due)) {
            auto taken = order.early.extract(order.early.begin());
            order.due = std::max(order.due, taken.key() + 1);
            postInputs(std::move(taken.mapped().inputs));
        }
        order.waitEnds.cancel();
        if (order.early.empty()) {
            return;
        }
        double earliest = at;
        for (const auto &entry : order.early) {
            earliest = std::min(earliest, entry.second.arrived);
        }
        const double ends = earliest + DesktopViewer::orderWait;
        order.waitEnds = loop.postAfter(
            ends - at,
            [weak = weak_from_this(), page, ends] {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                const auto found = self->orders.find(page);
                // At the moment it was due, not the clock's reading, which a timer may come a
                // hair before.
                if (found != self->orders.end()) {
                    self->takeHeld(page, found->second, std::max(self->now(), ends));
                }
            },
            platform::RunLoopModes::common);
    }

    // "<page>:<number>": the page's name for itself (letters, digits, "-" and "_") and the
    // post's number, from 1.
    static std::optional<std::pair<std::string, std::uint64_t>> sequenceOf(std::string_view text) {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon > 64) {
            return std::nullopt;
        }
        const std::string_view page = text.substr(0, colon);
        const std::string_view digits = text.substr(colon + 1);
        const auto named = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == '-' || c == '_';
        };
        if (!std::all_of(page.begin(), page.end(), named) || digits.empty() || digits.size() > 15 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        const std::uint64_t number = std::stoull(std::string(digits));
        if (number == 0) {
            return std::nullopt;
        }
        return std::pair{std::string(page), number};
    }

    // The page's order, made for its first post, and heard now.
    PostOrder &orderOf(const std::string &page, double at) {
        auto found = orders.find(page);
        if (found == orders.end()) {
            found = orders.try_emplace(page).first;
            found->second.heard = heardOrder.insert(heardOrder.end(), page);
        } else {
            heardOrder.splice(heardOrder.end(), heardOrder, found->second.heard);
        }
        found->second.lastHeard = at;
        // One that holds posts was heard within the order's wait, so is never among them.
        while (orders.size() > pagesKept) {
            const auto oldest = orders.find(heardOrder.front());
            if (at - oldest->second.lastHeard < keepOrderFor || !oldest->second.early.empty()) {
                break;
            }
            orders.erase(oldest);
            heardOrder.pop_front();
        }
        return found->second;
    }

    // The display drawn whole now, as a PNG: what the page's picture, made of the parts sent,
    // must show once nothing moves.
    Reply wholePicture(const Request &request) {
        const std::optional<std::string_view> asked =
            viewerhttp::parameter(request.query, "display");
        std::uint32_t display = 0;
        if (!asked || asked->empty() || asked->size() > 9 ||
            asked->find_first_not_of("0123456789") != std::string_view::npos) {
            return viewerhttp::error(400);
        }
        display = static_cast<std::uint32_t>(std::stoul(std::string(*asked)));
        auto drawn = std::make_shared<std::promise<Result<Bytes>>>();
        std::future<Result<Bytes>> result = drawn->get_future();
        loop.post(
            [weak = weak_from_this(), drawn, display] {
                const auto self = weak.lock();
                if (!self) {
                    drawn->set_value(SystemError{ECANCELED, "the viewer ended"});
                    return;
                }
                Result<platform::Bitmap> picture = self->services.render(display);
                if (!picture.ok()) {
                    drawn->set_value(picture.error());
                    return;
                }
                drawn->set_value(self->services.encodePng(*picture));
            },
            platform::RunLoopModes::common);
        // Not past the viewer's end, which waits for this thread.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const std::lock_guard lock(mutex);
            if (stopping || std::chrono::steady_clock::now() > giveUp) {
                return viewerhttp::error(503);
            }
        }
        Result<Bytes> png = result.get();
        if (!png.ok()) {
            return viewerhttp::error(png.error().code == ENOENT ? 404 : 503);
        }
        return {200, "image/png", std::string(textOf(*png))};
    }

    void stream(int socket) {
        int wakeEvent = -1;
        {
            const std::lock_guard lock(mutex);
            if (stopping || streamOpen) {
                viewerhttp::send(socket, viewerhttp::error(stopping ? 503 : 409));
                return;
            }
            wakeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wakeEvent < 0) {
                viewerhttp::send(socket, viewerhttp::error(503));
                return;
            }
            streamOpen = true;
            streamWake = wakeEvent;
            pending.clear();
            ++epoch;
        }
        const bool open = viewerhttp::writeAll(
            socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n" +
                        viewerhttp::commonHeaders() + "Connection: close\r\n\r\n");
        // A new page is sent everything again.
        postResendAll();
        if (open) {
            viewerhttp::pumpStream(socket, wakeEvent, mutex, pending, stopping);
        }
        {
            const std::lock_guard lock(mutex);
            streamOpen = false;
            streamWake = -1;
            pending.clear();
            ::close(wakeEvent);
        }
    }
};

// The display's pixels under the areas (screen points, y up), widened to whole squares and
// cut to the picture.
std::vector<platform::PixelBox> DesktopViewer::pixelsUnder(const Display &display,
                                                           const std::vector<Rect> &areas,
                                                           int width, int height) {
    constexpr int tile = platform::PictureChanges::tile;
    // The pixels two boxes may gain by being joined: sixteen squares.
    constexpr int joinSlack = 16 * tile;
    const Rect frame = display.frame.standardized();
    std::vector<platform::PixelBox> boxes;
    for (const Rect &area : areas) {
        const Rect a = area.standardized();
        const double left = std::floor((a.minX() - frame.minX()) * display.scale / tile);
        const double top = std::floor((frame.maxY() - a.maxY()) * display.scale / tile);
        const double right = std::ceil((a.maxX() - frame.minX()) * display.scale / tile);
        const double bottom = std::ceil((frame.maxY() - a.minY()) * display.scale / tile);
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
            !std::isfinite(bottom)) {
            return {{0, 0, width, height}};
        }
        const int x = static_cast<int>(std::clamp(left * tile, 0.0, double(width)));
        const int y = static_cast<int>(std::clamp(top * tile, 0.0, double(height)));
        const int maxX = static_cast<int>(std::clamp(right * tile, 0.0, double(width)));
        const int maxY = static_cast<int>(std::clamp(bottom * tile, 0.0, double(height)));
        if (maxX > x && maxY > y) {
            boxes.push_back({x, y, maxX - x, maxY - y});
        }
    }
    // Boxes that overlap are drawn as one: a window's frame before and now mostly cover each
    // other, and each part drawn costs the shadows over it. So are boxes close enough that the
    // pixels between them cost less than a part of their own, which draws every window over
    // it again (the options of a row of buttons, a few squares apart).
    const auto area = [](long width, long height) { return width * height; };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                platform::PixelBox &a = boxes[i];
                const platform::PixelBox &b = boxes[j];
                const int left = std::min(a.x, b.x);
                const int top = std::min(a.y, b.y);
                const int right = std::max(a.x + a.width, b.x + b.width);
                const int bottom = std::max(a.y + a.height, b.y + b.height);
                const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width &&
                                     a.y < b.y + b.height && b.y < a.y + a.height;
                if (overlap || area(right - left, bottom - top) <= area(a.width, a.height) +
                                                                       area(b.width, b.height) +
                                                                       area(joinSlack, tile)) {
                    a.x = left;
                    a.y = top;
                    a.width = right - left;
                    a.height = bottom - top;
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    return boxes;
}

DesktopViewer::Sheets DesktopViewer::sheetsFor(const std::vector<std::pair<int, int>> &partSizes) {
    Sheets out;
    out.parts.resize(partSizes.size());
    if (partSizes.empty()) {
        return out;
    }
    // Shelves of parts, the tallest first, on sheets about as wide as they are tall, and no
    // narrower than the widest part: a few pictures to decode, with little empty room on them.
    std::vector<std::size_t> order(partSizes.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&partSizes](std::size_t a, std::size_t b) {
        return partSizes[a].second > partSizes[b].second;
    });
    double area = 0;
    int widest = 0;
    for (const auto &[width, height] : partSizes) {
        area += double(std::max(0, width)) * double(std::max(0, height));
        widest = std::max(widest, std::max(0, width));
    }
    const int across =
        std::max(widest, std::min(sheetSide, static_cast<int>(std::ceil(std::sqrt(area)))));
    // The sheet being filled, its shelf and the place on it.
    std::optional<std::size_t> sheet;
    int x = 0, shelfTop = 0, shelfHeight = 0, usedWidth = 0;
    const auto close = [&] {
        if (sheet) {
            out.sizes[*sheet] = {std::max(1, usedWidth), std::max(1, shelfTop + shelfHeight)};
        }
    };
    for (const std::size_t i : order) {
        const int width = std::max(0, partSizes[i].first);
        const int height = std::max(0, partSizes[i].second);
        if (sheet && x > 0 && x + width > across) {
            shelfTop += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        if (!sheet || (shelfTop > 0 && x == 0 && shelfTop + height > sheetSide)) {
            close();
            sheet = out.sizes.size();
            out.sizes.emplace_back(0, 0);
            x = shelfTop = shelfHeight = usedWidth = 0;
        }
        out.parts[i] = {*sheet, x, shelfTop};
        x += width;
        usedWidth = std::max(usedWidth, x);
        shelfHeight = std::max(shelfHeight, height);
    }
    close();
    return out;
}

namespace {

// The picture of one sheet: the parts placed on it, clear between them; in `packed`, or the
// part itself where it fills the sheet.
const platform::Bitmap &sheetPicture(const DesktopViewer::Sheets &placed, std::size_t sheet,
                                     const std::vector<DesktopViewer::FramePart> &parts,
                                     platform::Bitmap &packed) {
    std::vector<std::size_t> on;
    for (std::size_t i = 0; i < parts.size() && i < placed.parts.size(); ++i) {
        if (placed.parts[i].sheet == sheet) {
            on.push_back(i);
        }
    }
    const auto [width, height] = placed.sizes.at(sheet);
    // A part alone on its sheet is encoded as it is: the first frame of a page is the whole
    // display, and copying it would cost as much as a small frame's encoding.
    if (on.size() == 1 && parts[on.front()].pixels.width == width &&
        parts[on.front()].pixels.height == height) {
        return parts[on.front()].pixels;
    }
    packed = {width, height, on.empty() ? 1.0 : parts[on.front()].pixels.scale, {}};
    packed.rgbaPremultiplied.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (const std::size_t i : on) {
        const platform::Bitmap &from = parts[i].pixels;
        const DesktopViewer::OnSheet at = placed.parts[i];
        for (int row = 0; row < from.height; ++row) {
            std::memcpy(packed.rgbaPremultiplied.data() +
                            (std::size_t(at.y + row) * std::size_t(width) + std::size_t(at.x)) * 4,
                        from.pixel(0, row), std::size_t(from.width) * 4);
        }
    }
    return packed;
}

} // namespace

std::optional<std::string>
DesktopViewer::frameEvent(std::uint32_t display, std::uint64_t generation, int width, int height,
                          const std::vector<FramePart> &parts,
                          const std::function<Result<Bytes>(const platform::Bitmap &)> &encodePng) {
    std::vector<std::pair<int, int>> sizes;
    for (const FramePart &part : parts) {
        sizes.emplace_back(part.box.width, part.box.height);
    }
    const Sheets placed = sheetsFor(sizes);
    nlohmann::json tiles = nlohmann::json::array();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const platform::PixelBox &box = parts[i].box;
        tiles.push_back({{"x", box.x},
                         {"y", box.y},
                         {"width", box.width},
                         {"height", box.height},
                         {"sheet", placed.parts[i].sheet},
                         {"sx", placed.parts[i].x},
                         {"sy", placed.parts[i].y}});
    }
    nlohmann::json sheets = nlohmann::json::array();
    for (std::size_t sheet = 0; sheet < placed.sizes.size(); ++sheet) {
        platform::Bitmap packed;
        const Result<Bytes> png = encodePng(sheetPicture(placed, sheet, parts, packed));
        if (!png.ok()) {
            return std::nullopt;
        }
        sheets.push_back(Base64::encode(*png));
    }
    return viewerhttp::event("frame", {{"display", display},
                                       {"generation", generation},
                                       {"width", width},
                                       {"height", height},
                                       {"sheets", std::move(sheets)},
                                       {"tiles", std::move(tiles)}});
}

std::optional<std::uint16_t> DesktopViewer::keyCode(std::string_view name) {
    for (const auto &[known, code] : keyNames) {
        if (known == name) {
            return code;
        }
    }
    return std::nullopt;
}

std::unique_ptr<DesktopViewer> DesktopViewer::start(Services services, platform::MainLoop &loop,
                                                    const platform::Clock *clock) {
    std::optional<std::string> token = viewerhttp::randomToken();
    if (!token) {
        return nullptr;
    }
    auto core = std::make_shared<Core>(std::move(services), loop, clock);
    core->token = std::move(*token);
    auto server = platform::LoopbackServer::start(
        [core](platform::LoopbackServer::Admitted admitted) { core->serve(std::move(admitted)); },
        viewerhttp::admission(core->port, core->token, 10), {.maxOpen = maxConnections});
    if (!server) {
        return nullptr;
    }
    core->port = server->port();
    auto viewer = std::unique_ptr<DesktopViewer>(new DesktopViewer(core));
    viewer->server_ = std::move(server);
    core->startEncoder();
    return viewer;
}

DesktopViewer::DesktopViewer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

DesktopViewer::~DesktopViewer() {
    {
        const std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        if (core_->streamWake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(core_->streamWake, &one, sizeof one);
        }
    }
    core_->next.cancel();
    server_.reset();
    core_->stopEncoder();
}

std::uint16_t DesktopViewer::port() const { return core_->port.load(); }
const std::string &DesktopViewer::token() const { return core_->token; }
std::string DesktopViewer::url() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?t=" + core_->token;
}
std::uint64_t DesktopViewer::drawn() const { return core_->drawnCount.load(); }
void DesktopViewer::desktopChanged() { core_->desktopChanged(); }
void DesktopViewer::frameTicked() { core_->frameTicked(); }
bool DesktopViewer::runPanel(platform::FilePanel &panel) { return core_->runPanel(panel); }
bool DesktopViewer::showAlert(const std::shared_ptr<platform::AlertWindow> &alert, bool modal) {
    return core_->showAlert(alert, modal);
}

} // namespace moorlane::ui
