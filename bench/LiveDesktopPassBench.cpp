// The live desktop's pass for a hover change, as the page of `--look desktop` gets it, on a
// desktop like a rich home's: a display of 3,200 × 2,000 pixels (1,600 × 1,000 points at scale
// 2) beside one of 1,920 × 1,080, five docks with their materials (a magnified bottom bar, a top
// and a right one on the first display, a bottom and a right one on the second), and other
// applications' windows, one of them reaching under the bar. The pointer moves one step along
// the bottom bar and the bar's animation steps, then for each display what the viewer does: the
// windows' pictures compared with the last (what the display is drawn from), the pixels under
// the changed windows drawn again (the parts of the display, DesktopViewer::pixelsUnder, with
// the materials beside them that blur what changed), compared square by square with the picture
// the page has, the changed squares packed onto sheets, each encoded as PNG and written into
// the frame event for the stream. "xFrame30" is that time as a share of a 30 Hz frame (33.3 ms);
// "xFrame30Whole" the same for what a pass did before: the changed display drawn whole and sent
// as one PNG in Base64.
//
// "xFrame30Look" is the look at every window of that desktop, with a settings window of many
// rows over it, for what changed (what the viewer asks before it draws anything: each window's
// views and layers recorded and compared with their last record) while nothing did, as a share
// of a 30 Hz frame; "xLookBefore" that look as it was before a hosted tree kept its recording,
// each tree painted afresh beside it, as a ratio to the look now.
#include "Moorlane/docks/DockPanelController.h"
#include "bench/BenchBar.h"
#include "core/settings/DockSettings.h"
#include "foundation/Base64.h"
#include "platform/desktop/Screens.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/PictureChanges.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/sim/Desktop.h"
#include "platform/ui/DesktopViewer.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Controls.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double frame30 = 1.0 / 30;

platform::sim::DesktopWorld richDesktop() {
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.systemDock.reset();
    world.displays.resize(1);
    world.displays.front().frame = {{0, 0}, {1600, 1000}};
    world.displays.front().scale = 2;
    platform::sim::SimulatedDisplay side = world.displays.front();
    side.id = 2;
    side.uuid = "22222222-2222-4222-8222-222222222222";
    side.name = "Side";
    side.main = false;
    side.frame = {{1600, 0}, {1920, 1080}};
    side.scale = 1;
    world.displays.push_back(side);
    world.indexDisplays();
    world.applications.push_back({.pid = 300, .bundleID = "com.apple.Safari", .name = "Safari"});
    world.applications.push_back({.pid = 301, .bundleID = "com.apple.mail", .name = "Mail"});
    world.applications.push_back(
        {.pid = 302, .bundleID = "com.apple.Terminal", .name = "Terminal"});
    // In the window list's space (y down from the first display's top); the last one reaches
    // under the bottom bar.
    struct Other {
        std::int32_t pid;
        Rect bounds;
        const char *owner;
        const char *title;
    };
    const Other others[] = {{300, {{100, 80}, {900, 600}}, "Safari", "Moorlane Start Page"},
                            {300, {{1700, 100}, {1000, 700}}, "Safari", "Weather Forecast"},
                            {301, {{300, 200}, {800, 500}}, "Mail", "Inbox (3 messages)"},
                            {302, {{400, 300}, {700, 400}}, "Terminal", "zsh"},
                            {301, {{350, 250}, {700, 450}}, "Mail", "Drafts"},
                            {302, {{240, 640}, {760, 350}}, "Terminal", "make"}};
    std::uint32_t number = 11;
    for (const Other &other : others) {
        world.windows.push_back({.number = number++,
                                 .pid = other.pid,
                                 .bounds = other.bounds,
                                 .ownerName = other.owner,
                                 .title = other.title});
    }
    return world;
}

// The docks of the desktop, the first display's bottom bar first.
struct RichDocks : bench::BenchPlatform {
    DockSettings settings;
    std::vector<std::shared_ptr<DockPanelController>> panels;

    RichDocks() : BenchPlatform(richDesktop()) {
        const std::vector<platform::ScreenRecord> screens = platform->screens->screens();
        struct Placed {
            std::size_t screen;
            DockEdge edge;
            int tiles;
        };
        const Placed placed[] = {{0, DockEdge::bottom, 17},
                                 {0, DockEdge::top, 10},
                                 {0, DockEdge::right, 9},
                                 {1, DockEdge::bottom, 17},
                                 {1, DockEdge::right, 1}};
        DockPanelHost host = DockPanelController::defaultHost();
        host.settings = [this] { return &settings; };
        for (const Placed &one : placed) {
            const platform::ScreenRecord &screen = screens.at(one.screen);
            const Uuid dockID = *settings.addDock(screen.displayUUID, one.edge);
            auto panel = std::make_shared<DockPanelController>(dockID, host);
            panel->update(screen, *settings.dock(dockID), bench::appTiles(one.tiles), settings,
                          false);
            panels.push_back(std::move(panel));
        }
    }
};

// The shown materials of the window on the screen, which blur what lies beneath them.
void materialsOn(const platform::View &view, Point origin, std::vector<Rect> &out) {
    if (view.hidden || !(view.alpha > 0)) {
        return;
    }
    if (dynamic_cast<const platform::EffectView *>(&view) != nullptr) {
        const Rect in = view.convertToView(view.bounds(), nullptr).standardized();
        out.push_back({{origin.x + in.minX(), origin.y + in.minY()}, in.size});
    }
    for (const auto &subview : view.subviews()) {
        materialsOn(*subview, origin, out);
    }
}

// What the viewer keeps of one display.
struct Shown {
    ui::DesktopViewer::Display display;
    platform::Bitmap picture;
    // The pictures of the windows on it, by number, with their frames.
    std::map<std::uint32_t, std::pair<Rect, platform::Bitmap>> windows;
};

std::string frameEvent(std::uint32_t display, const platform::Bitmap &picture,
                       const std::vector<platform::PixelBox> &boxes) {
    std::vector<ui::DesktopViewer::FramePart> parts;
    for (const platform::PixelBox &box : boxes) {
        parts.push_back({box, platform::PictureChanges::crop(picture, box)});
    }
    // As the application encodes them.
    const auto encodePng = [](const platform::Bitmap &bitmap) -> Result<Bytes> {
        return platform::PictureChanges::encodePng(bitmap, {0, 0, bitmap.width, bitmap.height});
    };
    return ui::DesktopViewer::frameEvent(display, 1, picture.width, picture.height, parts,
                                         encodePng)
        .value_or(std::string());
}

// One pass over the displays: the frame events it sends.
std::size_t pass(platform::Platform &live, std::vector<Shown> &shown) {
    std::size_t sent = 0;
    for (Shown &one : shown) {
        const Rect frame = one.display.frame;
        std::vector<Rect> areas;
        std::map<std::uint32_t, std::pair<Rect, platform::Bitmap>> windows;
        for (const auto &window : live.windows->orderedWindows()) {
            const Rect at = window->frame().standardized();
            if (!(window->alpha() > 0) || !at.intersects(frame)) {
                continue;
            }
            Result<platform::Bitmap> picture = platform::Renderer::render(*window);
            const auto before = one.windows.find(window->number());
            if (before == one.windows.end() || before->second.first != at || !picture.ok() ||
                before->second.second != *picture) {
                areas.push_back(at);
                if (before != one.windows.end()) {
                    areas.push_back(before->second.first);
                }
            }
            if (picture.ok()) {
                windows[window->number()] = {at, std::move(*picture)};
            }
        }
        one.windows = std::move(windows);
        // A material shows a blur of what lies beneath it: a change near one changes it too.
        std::vector<Rect> materials;
        for (const auto &window : live.windows->orderedWindows()) {
            if (const auto content = window->contentView(); content && window->alpha() > 0) {
                materialsOn(*content, window->frame().standardized().origin, materials);
            }
        }
        for (std::size_t i = 0, changedAreas = areas.size(); i < changedAreas; ++i) {
            const Rect near = areas[i].insetBy(-platform::EffectView::blurReach,
                                               -platform::EffectView::blurReach);
            for (const Rect &material : materials) {
                if (near.intersects(material)) {
                    areas.push_back(near.intersection(material));
                }
            }
        }
        std::vector<platform::PixelBox> changed;
        for (const platform::PixelBox &box : ui::DesktopViewer::pixelsUnder(
                 one.display, areas, one.picture.width, one.picture.height)) {
            const Result<platform::Bitmap> part = platform::Renderer::renderDisplay(
                *live.screens, *live.windowServer, *live.windows, one.display.id, {}, {}, {}, box);
            if (part.ok()) {
                for (const platform::PixelBox &differs :
                     platform::PictureChanges::paste(one.picture, *part, box)) {
                    changed.push_back(differs);
                }
            }
        }
        if (!changed.empty()) {
            benchmark::DoNotOptimize(frameEvent(one.display.id, one.picture, changed));
            ++sent;
        }
    }
    return sent;
}

void BM_LiveDesktopPassForAHoverChange(benchmark::State &state) {
    RichDocks docks;
    platform::Platform &live = *docks.platform;
    std::vector<Shown> shown;
    for (const platform::ScreenRecord &screen : live.screens->screens()) {
        Shown one;
        one.display = {screen.displayID, screen.frame, screen.backingScale};
        one.picture = *platform::Renderer::renderDisplay(*live.screens, *live.windowServer,
                                                         *live.windows, screen.displayID);
        shown.push_back(std::move(one));
    }
    DockPanelController &bar = *docks.panels.front();
    DockBarView &view = bar.barView();
    const Rect along = bar.barFrame;
    double x = along.minX();
    const auto hover = [&] {
        x = x + 9.7 < along.maxX() ? x + 9.7 : along.minX();
        view.pointerMoved({x, along.midY()});
        view.stepAnimations(1.0 / 60);
    };
    // The bar settles under the pointer before the passes are timed.
    for (int i = 0; i < 30; ++i) {
        hover();
        pass(live, shown);
    }
    double passes = 0;
    double wholes = 0;
    std::size_t sent = 0;
    for (auto _ : state) {
        hover();
        passes += bench::TimedApart::timed([&] { sent += pass(live, shown); });
        // Before: the changed display drawn whole, compared whole and sent as one PNG.
        wholes += bench::TimedApart::timed([&] {
            const Result<platform::Bitmap> whole = platform::Renderer::renderDisplay(
                *live.screens, *live.windowServer, *live.windows, shown.front().display.id);
            benchmark::DoNotOptimize(*whole == shown.front().picture);
            const Result<Bytes> png = platform::Renderer::encodePng(*whole);
            benchmark::DoNotOptimize(Base64::encode(*png));
        });
    }
    const double count = double(state.iterations());
    state.counters["pass_ms"] = passes / count * 1000;
    state.counters["framesPerPass"] = double(sent) / count;
    state.counters["xFrame30"] = passes / count / frame30;
    state.counters["xFrame30Whole"] = wholes / count / frame30;
}
BENCHMARK(BM_LiveDesktopPassForAHoverChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// Hands every call to a recording as a canvas that draws, which gets the tree painted afresh.
class Painted final : public platform::Canvas {
  public:
    platform::RecordingCanvas into;
    void save() override { into.save(); }
    void restore() override { into.restore(); }
    void concat(const platform::Transform &transform) override { into.concat(transform); }
    void fill(const platform::BezierPath &path, platform::Color color,
              platform::FillRule rule) override {
        into.fill(path, color, rule);
    }
    void stroke(const platform::BezierPath &path, const platform::StrokeStyle &style,
                platform::Color color) override {
        into.stroke(path, style, color);
    }
    void clip(const platform::BezierPath &path, platform::FillRule rule) override {
        into.clip(path, rule);
    }
    void linearGradient(const platform::BezierPath &area, Point from, Point to,
                        platform::Color start, platform::Color end) override {
        into.linearGradient(area, from, to, start, end);
    }
    void drawImage(const platform::Image &image, Rect rect, double opacity) override {
        into.drawImage(image, rect, opacity);
    }
    void drawText(std::string_view text, Rect rect, const platform::TextStyle &style) override {
        into.drawText(text, rect, style);
    }
    void setShadow(std::optional<platform::Shadow> shadow) override { into.setShadow(shadow); }
    void setBlendMode(platform::BlendMode mode) override { into.setBlendMode(mode); }
};

// A settings page's shape: a sidebar beside sections of labelled rows of controls.
ui::Node settingsTree() {
    std::vector<ui::Node> rows;
    for (int i = 0; i < 60; ++i) {
        rows.push_back(ui::hstack(
            {.spacing = 8},
            {ui::vstack({.spacing = 2}, {ui::text("Setting number " + std::to_string(i)),
                                         ui::text("What it changes, told in a line below")}),
             ui::button("Bottom", [] {}), ui::button("Top", [] {}), ui::button("Left", [] {}),
             ui::button("Right", [] {})}));
    }
    std::vector<ui::Node> sidebar;
    for (const char *page : {"Docks", "Behaviour", "Windows", "Presets", "General"}) {
        sidebar.push_back(ui::button(page, [] {}));
    }
    return ui::hstack({.spacing = 0}, {ui::vstack({.spacing = 4}, std::move(sidebar)),
                                       ui::vstack({.spacing = 6}, std::move(rows))});
}

void BM_LiveDesktopLookAtWindowsForChanges(benchmark::State &state) {
    RichDocks docks;
    platform::Platform &live = *docks.platform;
    auto window = live.windows->makeWindow({.level = 0});
    window->setFrame({{200, 100}, {900, 700}}, true);
    auto view = std::make_shared<ui::HostingView>(settingsTree(), "Settings");
    view->setFrame({{0, 0}, {900, 700}});
    window->setContentView(view);
    window->orderFrontRegardless();
    const auto look = [&] {
        std::size_t parts = 0;
        for (const auto &shown : live.windows->orderedWindows()) {
            parts += platform::Renderer::changes(*shown, 1).parts.size();
        }
        return parts;
    };
    look();
    double now = 0;
    double before = 0;
    for (auto _ : state) {
        now += bench::TimedApart::timed([&] { benchmark::DoNotOptimize(look()); });
        before += bench::TimedApart::timed([&] {
            benchmark::DoNotOptimize(look());
            Painted painted;
            view->draw(painted);
            benchmark::DoNotOptimize(painted.into.calls().size());
        });
    }
    const double count = double(state.iterations());
    state.counters["look_ms"] = now / count * 1000;
    state.counters["xFrame30Look"] = now / count / frame30;
    state.counters["xLookBefore"] = before / now;
}
BENCHMARK(BM_LiveDesktopLookAtWindowsForChanges)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
