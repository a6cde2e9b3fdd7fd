// Views as model objects: subview order, hit testing, coordinate conversion through flipped and
// scaled views, appearance inheritance, layer hosting, and the window that shows them.
#include "platform/windows/View.h"

#include "platform/windows/Layer.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

class Probe : public View {
  public:
    explicit Probe(bool flipped = false, bool transparent = false)
        : flipped_(flipped), transparent_(transparent) {}
    bool isFlipped() const override { return flipped_; }
    bool acceptsFirstResponder() const override { return true; }
    View *hitTest(Point inSuperview) override {
        View *hit = View::hitTest(inSuperview);
        return transparent_ && hit == this ? nullptr : hit;
    }
    void didChangeEffectiveAppearance() override { ++appearanceChanges; }
    int appearanceChanges = 0;

  private:
    bool flipped_;
    bool transparent_;
};

std::shared_ptr<Probe> probe(Rect frame, bool flipped = false, bool transparent = false) {
    auto view = std::make_shared<Probe>(flipped, transparent);
    view->setFrame(frame);
    return view;
}

TEST(View, SubviewsStackInOrderAndHitTestingFindsTheFrontmost) {
    auto root = probe({{0, 0}, {100, 100}});
    auto back = probe({{0, 0}, {50, 50}});
    auto front = probe({{25, 25}, {50, 50}});
    auto pane = probe({{60, 60}, {30, 30}}, false, true);
    root->addSubview(back);
    root->addSubview(front);
    root->addSubview(pane);
    auto between = probe({{0, 0}, {10, 10}});
    root->addSubview(between, front.get());
    ASSERT_EQ(root->subviews().size(), 4U);
    EXPECT_EQ(root->subviews()[1], between);
    EXPECT_EQ(root->hitTest({30, 30}), front.get());
    EXPECT_EQ(root->hitTest({10, 10}), back.get());
    EXPECT_EQ(root->hitTest({5, 5}), between.get());
    // A transparent view lets the pointer through to what lies beneath.
    EXPECT_EQ(root->hitTest({80, 80}), root.get());
    front->hidden = true;
    EXPECT_EQ(root->hitTest({30, 30}), back.get());
    EXPECT_EQ(root->hitTest({150, 30}), nullptr);
    front->removeFromSuperview();
    EXPECT_EQ(front->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 3U);
    // Adding to another view moves it.
    between->addSubview(back);
    EXPECT_EQ(root->subviews().size(), 2U);
    EXPECT_EQ(back->superview(), between.get());
}

TEST(View, PointsConvertThroughFlippedAndScaledViews) {
    auto root = probe({{0, 0}, {200, 100}});
    auto strip = probe({{10, 20}, {100, 40}}, true);
    auto tab = probe({{5, 5}, {20, 10}});
    tab->setBounds({{0, 0}, {40, 20}}); // drawn at half size
    root->addSubview(strip);
    strip->addSubview(tab);
    // The strip is flipped: its (0, 0) is its top left, at y 60 of the root.
    EXPECT_EQ(strip->convertToView(Point{0, 0}, root.get()), (Point{10, 60}));
    EXPECT_EQ(strip->convertToView(Point{0, 40}, root.get()), (Point{10, 20}));
    // The tab's frame is at (5, 5) from the strip's top left, 10 high; its bounds are twice it.
    EXPECT_EQ(tab->convertToView(Point{0, 0}, root.get()), (Point{15, 45}));
    EXPECT_EQ(tab->convertToView(Point{40, 20}, root.get()), (Point{35, 55}));
    EXPECT_EQ(root->convertToView(Point{15, 45}, tab.get()), (Point{0, 0}));
    EXPECT_EQ(tab->convertToView(Rect{{0, 0}, {40, 20}}, nullptr), (Rect{{15, 45}, {20, 10}}));
    EXPECT_EQ(root->hitTest({20, 50}), tab.get());
}

TEST(View, AppearanceIsInheritedUntilAViewSetsItsOwn) {
    auto root = probe({{0, 0}, {10, 10}});
    auto child = probe({{0, 0}, {5, 5}});
    auto own = probe({{0, 0}, {5, 5}});
    own->setAppearance(Appearance::light);
    root->addSubview(child);
    root->addSubview(own);
    const int before = child->appearanceChanges;
    EXPECT_EQ(child->effectiveAppearance(), Appearance::light);
    root->setAppearance(Appearance::dark);
    EXPECT_EQ(child->effectiveAppearance(), Appearance::dark);
    EXPECT_EQ(own->effectiveAppearance(), Appearance::light);
    EXPECT_EQ(child->appearanceChanges, before + 1);
    EXPECT_EQ(own->appearanceChanges, 0);
    root->setAppearance(Appearance::dark); // unchanged: no call
    EXPECT_EQ(child->appearanceChanges, before + 1);
}

TEST(View, LayerHostingKeepsTheLayerSetFirstAndWantingOneMakesAPlainOne) {
    View hosting;
    auto layer = std::make_shared<ShapeLayer>();
    hosting.setLayer(layer);
    hosting.setWantsLayer(true);
    EXPECT_EQ(hosting.layer(), layer);
    View backed;
    EXPECT_EQ(backed.layer(), nullptr);
    backed.setWantsLayer(true);
    ASSERT_NE(backed.layer(), nullptr);
    EXPECT_EQ(dynamic_cast<ShapeLayer *>(backed.layer().get()), nullptr);
    // Sublayers of one layer at a time.
    auto a = std::make_shared<Layer>();
    auto b = std::make_shared<Layer>();
    auto child = std::make_shared<Layer>();
    a->addSublayer(child);
    b->addSublayer(child);
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(child->superlayer(), b.get());
    child->zPosition = -1;
    auto top = std::make_shared<Layer>();
    b->addSublayer(top);
    b->addSublayer(std::make_shared<Layer>());
    EXPECT_EQ(b->drawingOrder().front(), child.get());
}

TEST(View, AWindowShowsItsContentAtItsScreensScale) {
    testing::SimulatedRecord simulated;
    auto window = simulated.platform->windows->makeWindow({.level = 21});
    window->setFrame({{100, 50}, {300, 80}}, true);
    EXPECT_EQ(window->backingScale(), 2);
    EXPECT_TRUE(window->screen().has_value());
    auto content = probe({{0, 0}, {300, 80}});
    auto field = probe({{10, 10}, {50, 20}});
    content->addSubview(field);
    window->setContentView(content);
    EXPECT_EQ(content->window(), window.get());
    EXPECT_EQ(field->window(), window.get());
    EXPECT_TRUE(window->makeFirstResponder(field.get()));
    EXPECT_EQ(window->firstResponder(), field.get());
    auto stranger = probe({{0, 0}, {1, 1}});
    EXPECT_FALSE(window->makeFirstResponder(stranger.get()));
    field->removeFromSuperview();
    EXPECT_EQ(field->window(), nullptr);
    EXPECT_EQ(window->firstResponder(), nullptr);
    // A responder that is destroyed leaves no responder behind (ASan would see a dangling one).
    auto passing = probe({{10, 10}, {50, 20}});
    content->addSubview(passing);
    EXPECT_TRUE(window->makeFirstResponder(passing.get()));
    passing->removeFromSuperview();
    passing.reset();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(window->convertToScreen({5, 5}), (Point{105, 55}));
    EXPECT_EQ(window->convertFromScreen({105, 55}), (Point{5, 5}));
    window.reset();
    EXPECT_EQ(content->window(), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(View, WindowsKeepTheirPlainProperties) {
    testing::SimulatedRecord simulated;
    auto window = simulated.platform->windows->makeWindow({.level = 21});
    EXPECT_TRUE(window->isOpaque());
    EXPECT_TRUE(window->hasShadow());
    window->setOpaque(false);
    window->setClearBackground(true);
    window->setHasShadow(false);
    window->setTitle("Dock");
    window->setHidesOnDeactivate(true);
    window->setMovable(false);
    window->setAcceptsMouseMovedEvents(true);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_TRUE(window->hasClearBackground());
    EXPECT_FALSE(window->hasShadow());
    EXPECT_EQ(window->title(), "Dock");
    EXPECT_TRUE(window->hidesOnDeactivate());
    EXPECT_FALSE(window->isMovable());
    EXPECT_TRUE(window->acceptsMouseMovedEvents());
}

TEST(View, AnAlphaFadeTakesItsValueAtOnceAndEndsOnTheMainLoop) {
    testing::SimulatedRecord simulated;
    auto window = simulated.platform->windows->makeWindow({.level = 21});
    auto content = probe({{0, 0}, {300, 80}});
    auto label = probe({{10, 10}, {50, 20}});
    content->addSubview(label);
    window->setContentView(content);

    std::vector<std::string> done;
    label->animateAlpha(0, 0.25, [&done] { done.push_back("out"); });
    EXPECT_EQ(label->alpha, 0);
    EXPECT_EQ(label->alphaFade(), (View::AlphaFade{.from = 1, .to = 0, .seconds = 0.25}));
    EXPECT_TRUE(done.empty()); // never inside the call
    simulated.time.advance(0.1);
    // A second fade replaces the first one's record; both completions run, each at its time.
    label->animateAlpha(2, 0.5, [&done] { done.push_back("in"); });
    EXPECT_EQ(label->alpha, 1);
    simulated.time.advance(0.15);
    EXPECT_EQ(done, (std::vector<std::string>{"out"}));
    EXPECT_EQ(label->alphaFade(), (View::AlphaFade{.from = 0, .to = 1, .seconds = 0.5}));
    simulated.time.advance(0.35);
    EXPECT_EQ(done, (std::vector<std::string>{"out", "in"}));
    EXPECT_FALSE(label->alphaFade().has_value());

    // A view gone before its fade ends calls nothing; one outside any window ends at once.
    bool gone = false;
    label->animateAlpha(0.5, 1, [&gone] { gone = true; });
    label->removeFromSuperview();
    label.reset();
    simulated.time.advance(1);
    EXPECT_FALSE(gone);
    auto loose = probe({{0, 0}, {10, 10}});
    bool ended = false;
    loose->animateAlpha(0.3, 1, [&ended] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_DOUBLE_EQ(loose->alpha, 0.3);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
