/*
 * Builds one panel with a dark plate and a text field at construction, then reuses it for each
 * label. show() measures the text, gets a frame from placement() and reframes the window only when
 * that frame changed or the window is hidden. text_, fieldSize_ and lastFrame_ carry the results
 * from one call to the next. The window and the field can each be absent, so the methods test for
 * them before use.
 */
#include "Moorlane/docks/LabelWindow.h"

#include "Moorlane/docks/DockPanel.h"
#include "Moorlane/kit/SystemWindows.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/graphics/Fonts.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

// The fonts are borrowed once, as a raw pointer that must stay valid as long as the label uses it.
// The screens are looked up again on each call of screenFrames, so a changed arrangement counts
// from the next show(). Without a screens service the list is empty and placement() confines
// nothing.
LabelWindow::Services LabelWindow::Services::system() {
    platform::Platform &live = platform::Platform::current();
    const std::int64_t dockLevel = systemWindows::dockLevel();
    return {
        .makeWindow = systemWindows::make,
        .fonts = live.fonts.get(),
        .screenFrames =
            [] {
                std::vector<Rect> frames;
                if (platform::Screens *screens = platform::Platform::current().screens.get()) {
                    for (const platform::ScreenRecord &screen : screens->screens()) {
                        frames.push_back(screen.frame);
                    }
                }
                return frames;
            },
        .initialLevel = dockLevel + DockPanel::levelAboveSystemDock + 1,
    };
}

LabelWindow::LabelWindow(Services services) : services_(std::move(services)) {
    if (services_.makeWindow) {
        window_ = services_.makeWindow(
            {.nonactivatingPanel = true,
             .borderless = true,
             .level = services_.initialLevel,
             .collectionBehavior = platform::CollectionBehavior::docksBesideFullScreen});
    }
    // effect_ and field_ stay null in this case; show() returns before it would use effect_.
    if (!window_) {
        return;
    }
    window_->setOpaque(false);
    window_->setClearBackground(true);
    window_->setHasShadow(true);
    window_->setIgnoresMouseEvents(true);
    window_->setHidesOnDeactivate(false);
    window_->setMovable(false);
    window_->setCanBecomeKey([] { return false; });

    effect_ = std::make_shared<platform::EffectView>();
    effect_->material = platform::EffectView::Material::hudWindow;
    effect_->cornerRadius = cornerRadius;
    // The plate is dark in either appearance: the text takes the dark appearance's colour, so
    // that it stays readable on it.
    effect_->setAppearance(platform::Appearance::dark);
    // Without fonts fieldSize_ stays zero, and the plate shrinks to the margin alone, 22 by 10.
    if (services_.fonts != nullptr) {
        field_ = std::make_shared<platform::Label>(*services_.fonts);
        field_->font = platform::Font::system(fontSize, platform::FontWeight::medium);
        field_->alignment = platform::TextAlignment::center;
        effect_->addSubview(field_);
    }
    window_->setContentView(effect_);
}

// window() hands out shared ownership, so the window may outlive this object; ordering it out
// keeps it from staying on screen.
LabelWindow::~LabelWindow() {
    if (window_) {
        window_->orderOut();
    }
}

bool LabelWindow::isVisible() const { return window_ && window_->isVisible(); }

void LabelWindow::orderOut() {
    if (window_) {
        window_->orderOut();
    }
}

Rect LabelWindow::placement(Size size, Rect near, DockEdge edge, const std::vector<Rect> &screens) {
    const Rect r = near.standardized();
    const double w = size.width;
    const double h = size.height;
    Point origin;
    // y grows upwards here. For a bottom dock, a 60 by 26 label beside a 48 by 48 tile at (100, 0)
    // gets x = 124 - 30 = 94 and y = 48 + 8 = 56. The top and right cases also subtract the
    // label's own height or width, because the origin is its lower left corner.
    switch (edge) {
    case DockEdge::bottom:
        origin = {r.midX() - w / 2, r.maxY() + gap};
        break;
    case DockEdge::top:
        origin = {r.midX() - w / 2, r.minY() - gap - h};
        break;
    case DockEdge::left:
        origin = {r.maxX() + gap, r.midY() - h / 2};
        break;
    case DockEdge::right:
        origin = {r.minX() - gap - w, r.midY() - h / 2};
        break;
    }
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const Rect &frame) { return frame.intersects(r); });
    // A rectangle that overlaps no screen keeps the unconfined origin.
    if (screen != screens.end()) {
        const Rect inset = screen->insetBy(screenInset, screenInset);
        // On a screen from 0 to 1440 the inset range is 4 to 1436, so a label 60 wide is held
        // between x = 4 and x = 1376. The upper limit is applied last: a label too wide for the
        // screen keeps its right edge inside and runs over on the left.
        origin.x = std::min(std::max(origin.x, inset.minX()), inset.maxX() - w);
        origin.y = std::min(std::max(origin.y, inset.minY()), inset.maxY() - h);
    }
    return {{std::round(origin.x), std::round(origin.y)}, size};
}

void LabelWindow::show(const std::string &text, Rect near, DockEdge edge, std::int64_t panelLevel) {
    // Returns before any state changes, so a label already on screen keeps its text and place.
    if (!std::isfinite(near.minX()) || !std::isfinite(near.minY()) ||
        !std::isfinite(near.width()) || !std::isfinite(near.height())) {
        return;
    }
    // Measuring is repeated only when the text differs, either from the stored copy or from what
    // the field holds.
    if (text != text_ || (field_ && field_->text != text)) {
        text_ = text;
        if (field_) {
            field_->text = text;
            fieldSize_ = field_->fittingSize();
        }
    }
    // A field of 40 by 16 gives a plate of 62 by 26; the field then sits at (11, 5), half the
    // margin from each side.
    const Size size{fieldSize_.width + margin.width, fieldSize_.height + margin.height};
    const Rect frame = placement(
        size, near, edge, services_.screenFrames ? services_.screenFrames() : std::vector<Rect>{});
    if (!window_) {
        lastFrame_ = frame;
        return;
    }
    if (field_) {
        field_->setFrame({{margin.width / 2, margin.height / 2}, fieldSize_});
    }
    // Set on each call, since panelLevel may differ from the last one even when text and frame do
    // not.
    window_->setLevel(panelLevel + 1);
    if (frame != lastFrame_ || !window_->isVisible()) {
        lastFrame_ = frame;
        effect_->setFrame({{0, 0}, frame.size});
        window_->setFrame(frame, true);
    }
    // Comes after level and frame are set, so the label first appears where it belongs.
    if (!window_->isVisible()) {
        window_->orderFrontRegardless();
    }
}

} // namespace moorlane
