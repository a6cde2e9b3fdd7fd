// Drag sessions on the simulated desktop, driven through sim::Input on virtual time: the source
// view's press turns into a session that moves across windows, finds destinations by the window
// server's hit test and their types, updates them periodically, springs them open, honours
// Option and Escape, and ends with the source told the operation.
#include "platform/input/Drags.h"

#include "platform/desktop/Screens.h"
#include "platform/input/Event.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedDrags.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

using Log = std::vector<std::string>;
constexpr const char *itemType = "com.example.item";

PasteboardItem item(std::string text) {
    PasteboardItem made;
    made.data[itemType] = Bytes(text.begin(), text.end());
    return made;
}

// Starts a drag of one item once the press moved more than 3 points, and writes down how the
// drag ended and every drag event it still receives.
class SourceView : public View, public DragSource {
  public:
    explicit SourceView(Log &log) : log_(log) {}

    unsigned withinMask = DragOperation::copy | DragOperation::move;
    unsigned outsideMask = DragOperation::none;
    Rect imageFrame{{-10, -10}, {20, 20}};
    std::vector<bool> maskAsked;
    std::optional<std::pair<Point, unsigned>> end;
    // Whether the primary button was still down when the end came.
    bool buttonDownAtEnd = false;
    const Screens *screens = nullptr;

    bool acceptsFirstMouse(const Event &) const override { return true; }
    void mouseDown(const Event &event) override { pressAt_ = event.screenLocation; }
    void mouseDragged(const Event &event) override {
        log_.push_back("source dragged");
        if (std::abs(event.screenLocation.x - pressAt_.x) > 3) {
            const Point at = convertFromView(event.locationInWindow, nullptr);
            Rect frame = imageFrame;
            frame.origin = {at.x + frame.origin.x, at.y + frame.origin.y};
            Platform &platform = *platformForDrags;
            platform.drags->begin(*this, *this, {DragItem{item("payload"), frame, nullptr}}, event,
                                  false);
        }
    }
    void mouseUp(const Event &) override { log_.push_back("source up"); }
    unsigned sourceMask(bool withinApplication) override {
        maskAsked.push_back(withinApplication);
        return withinApplication ? withinMask : outsideMask;
    }
    void ended(Point screen, unsigned operation) override {
        end = {screen, operation};
        buttonDownAtEnd = screens != nullptr && (screens->pressedMouseButtons() & 1u) != 0;
        log_.push_back("source ended " + DragOperation::describe(operation));
    }

    Platform *platformForDrags = nullptr;

  private:
    Log &log_;
    Point pressAt_{};
};

// A destination that answers a set operation and writes down what it is told.
class TargetView : public View, public DragDestination {
  public:
    TargetView(std::string name, Log &log) : name_(std::move(name)), log_(log) {}

    std::vector<std::string> types{itemType};
    unsigned answer = DragOperation::move;
    bool periodic = false;
    bool springs = false;
    bool performs = true;
    std::optional<DraggingInfo> last;
    int updates = 0;

    std::vector<std::string> registeredTypes() const override { return types; }
    unsigned entered(const DraggingInfo &info) override {
        note("entered", info);
        return answer;
    }
    unsigned updated(const DraggingInfo &info) override {
        ++updates;
        last.emplace(info);
        return answer;
    }
    void exited(const DraggingInfo &info) override { note("exited", info); }
    void ended(const DraggingInfo &info) override { note("ended", info); }
    bool perform(const DraggingInfo &info) override {
        note("perform", info);
        const auto data = info.pasteboard.data(itemType);
        performed = data ? std::string(data->begin(), data->end()) : "";
        return performs;
    }
    bool wantsPeriodicUpdates() const override { return periodic; }
    bool springLoading(const DraggingInfo &) override { return springs; }
    void springActivated(const DraggingInfo &) override { log_.push_back("spring " + name_); }

    std::string performed;

  private:
    void note(const std::string &what, const DraggingInfo &info) {
        last.emplace(info);
        log_.push_back(what + " " + name_);
    }
    std::string name_;
    Log &log_;
};

// Made before the record and ended after it: the views of its windows write into it.
struct DragLog {
    Log log;
};

class DragsTest : public ::testing::Test, protected DragLog, protected testing::SimulatedRecord {
  protected:
    DragsTest() {
        desktop->launch(ownApplication());
        source = std::make_shared<SourceView>(log);
        source->platformForDrags = platform.get();
        source->screens = platform->screens.get();
        sourceWindow = show(source, {{0, 0}, {200, 100}});
        target = std::make_shared<TargetView>("target", log);
        targetWindow = show(target, {{400, 0}, {200, 100}});
    }

    std::shared_ptr<Window> show(const std::shared_ptr<View> &content, Rect frame) {
        auto made = platform->windows->makeWindow({.level = 30});
        made->setFrame(frame, true);
        content->setFrame({{0, 0}, frame.size});
        made->setContentView(content);
        made->orderFrontRegardless();
        return made;
    }

    // Presses in the source window and drags far enough to begin.
    void beginDrag() {
        input.moveTo({50, 50});
        input.down();
        input.moveTo({60, 50});
        ASSERT_TRUE(drags().isDragging());
    }

    SimulatedDrags &drags() { return static_cast<SimulatedDrags &>(*platform->drags); }
    Log taken() { return std::exchange(log, {}); }

    Input input{*platform, *desktop};
    std::shared_ptr<SourceView> source;
    std::shared_ptr<TargetView> target;
    std::shared_ptr<Window> sourceWindow;
    std::shared_ptr<Window> targetWindow;
};

TEST_F(DragsTest, ASessionMovesAcrossWindowsAndDropsOnTheDestinationUnderThePointer) {
    beginDrag();
    // The source heard the move that began it and nothing after it.
    EXPECT_EQ(taken(), Log{"source dragged"});
    // The image follows the pointer from where the source put it.
    ASSERT_EQ(drags().images().size(), 1u);
    EXPECT_EQ(drags().images()[0].screenFrame, (Rect{{50, 40}, {20, 20}}));
    input.moveTo({100, 60});
    EXPECT_EQ(drags().images()[0].screenFrame, (Rect{{90, 50}, {20, 20}}));
    EXPECT_EQ(taken(), Log{});

    input.moveTo({450, 30});
    EXPECT_EQ(taken(), Log{"entered target"});
    ASSERT_TRUE(target->last);
    EXPECT_EQ(target->last->locationInWindow, (Point{50, 30}));
    EXPECT_EQ(target->last->screenLocation, (Point{450, 30}));
    EXPECT_TRUE(target->last->fromThisProcess);
    EXPECT_EQ(target->last->sourceMask, DragOperation::copy | DragOperation::move);
    EXPECT_EQ(drags().operation(), DragOperation::move);
    input.moveTo({460, 30});
    EXPECT_EQ(target->updates, 1);
    EXPECT_EQ(target->last->locationInWindow, (Point{60, 30}));

    input.up();
    EXPECT_EQ(taken(), (Log{"perform target", "ended target", "source ended move"}));
    EXPECT_EQ(target->performed, "payload");
    ASSERT_TRUE(source->end);
    EXPECT_EQ(source->end->first, (Point{460, 30}));
    EXPECT_FALSE(source->buttonDownAtEnd);
    EXPECT_FALSE(drags().active());
    // The next press is a press again.
    input.moveTo({50, 50});
    input.down();
    input.up();
    EXPECT_EQ(taken(), Log{"source up"});
}

TEST_F(DragsTest, TheDesktopAndAnotherApplicationTakeNothing) {
    beginDrag();
    input.moveTo({450, 30});
    input.moveTo({900, 500}); // the desktop
    EXPECT_EQ(taken(), (Log{"source dragged", "entered target", "exited target"}));
    EXPECT_EQ(drags().operation(), DragOperation::none);
    EXPECT_EQ(drags().currentMask(), DragOperation::none);
    EXPECT_FALSE(source->maskAsked.empty());
    EXPECT_FALSE(source->maskAsked.back());
    input.up();
    EXPECT_EQ(taken(), Log{"source ended none"});
    EXPECT_EQ(source->end->first, (Point{900, 500}));
}

TEST_F(DragsTest, DestinationsAreFoundByTheirTypesUpTheViewTree) {
    // A child that takes another type lies over the left half of the target: the drag goes to
    // the target behind it; a child that takes the item gets it itself.
    auto child = std::make_shared<TargetView>("child", log);
    child->types = {"public.url"};
    child->setFrame({{0, 0}, {100, 100}});
    target->addSubview(child);
    beginDrag();
    taken();
    input.moveTo({450, 30});
    EXPECT_EQ(taken(), Log{"entered target"});
    child->types = {itemType};
    input.moveTo({451, 30});
    EXPECT_EQ(taken(), (Log{"exited target", "entered child"}));
    input.moveTo({550, 30});
    EXPECT_EQ(taken(), (Log{"exited child", "entered target"}));
    // A target that takes none of the types is no destination.
    target->types = {"public.url"};
    input.moveTo({551, 30});
    EXPECT_EQ(taken(), Log{"exited target"});
    EXPECT_EQ(drags().destination(), nullptr);
}

TEST_F(DragsTest, OptionLimitsTheMaskToCopy) {
    struct Case {
        unsigned answer;
        unsigned expected;
    };
    const Case cases[] = {{DragOperation::move, DragOperation::none},
                          {DragOperation::copy, DragOperation::copy}};
    for (const Case &c : cases) {
        target->answer = c.answer;
        beginDrag();
        input.moveTo({450, 30});
        EXPECT_EQ(drags().operation(), c.answer);
        input.hold(Modifier::option);
        EXPECT_EQ(target->last->sourceMask, DragOperation::copy);
        EXPECT_EQ(drags().operation(), c.expected) << ::testing::Message() << c.answer;
        input.up();
        EXPECT_EQ(source->end->second, c.expected);
        input.hold({});
        taken();
    }
    // Without copy in the source's mask, Option leaves nothing.
    source->withinMask = DragOperation::move;
    beginDrag();
    input.hold(Modifier::option);
    input.moveTo({450, 30});
    EXPECT_EQ(target->last->sourceMask, DragOperation::none);
    input.up();
    EXPECT_EQ(taken().back(), "source ended none");
}

TEST_F(DragsTest, ARefusedOrOperationlessDropEndsWithNone) {
    // No operation answered: the destination is left, not asked to perform.
    target->answer = DragOperation::none;
    beginDrag();
    input.moveTo({450, 30});
    taken();
    input.up();
    EXPECT_EQ(taken(), (Log{"exited target", "ended target", "source ended none"}));
    // Performing refused: the source hears none too.
    target->answer = DragOperation::copy;
    target->performs = false;
    beginDrag();
    input.moveTo({450, 30});
    taken();
    input.up();
    EXPECT_EQ(taken(), (Log{"perform target", "ended target", "source ended none"}));
    // An answer outside the mask counts as none.
    target->answer = DragOperation::link;
    beginDrag();
    input.moveTo({450, 30});
    EXPECT_EQ(drags().operation(), DragOperation::none);
    input.up();
}

TEST_F(DragsTest, EscapeWithTheButtonDownCancels) {
    beginDrag();
    input.moveTo({450, 30});
    taken();
    input.key(KeyCode::escape);
    EXPECT_EQ(taken(), (Log{"exited target", "ended target", "source ended none"}));
    EXPECT_TRUE(source->buttonDownAtEnd);
    EXPECT_FALSE(drags().active());
    // The release afterwards reaches nobody, and a later move is a plain move.
    input.up();
    input.moveTo({460, 30});
    EXPECT_EQ(taken(), Log{});
}

TEST_F(DragsTest, PeriodicUpdatesEveryFiftiethOfASecondWhileResting) {
    target->periodic = true;
    beginDrag();
    input.moveTo({450, 30});
    const int before = target->updates;
    time.advance(0.2);
    EXPECT_EQ(target->updates - before, 4);
    // A destination that does not want them hears only moves.
    target->periodic = false;
    time.advance(0.2);
    EXPECT_EQ(target->updates - before, 4);
    input.up();
    // None after the end.
    target->periodic = true;
    time.advance(0.2);
    EXPECT_EQ(target->updates - before, 4);
}

TEST_F(DragsTest, SpringLoadingActivatesOnceAfterTheDelay) {
    target->springs = true;
    drags().setSpringLoadingDelay(0.3);
    beginDrag();
    input.moveTo({450, 30});
    taken();
    time.advance(0.29);
    EXPECT_EQ(taken(), Log{});
    time.advance(0.01);
    EXPECT_EQ(taken(), Log{"spring target"});
    time.advance(1);
    EXPECT_EQ(taken(), Log{});
    // Answering no and yes again arms it anew; leaving before the delay disarms it.
    target->springs = false;
    input.moveTo({451, 30});
    target->springs = true;
    input.moveTo({452, 30});
    time.advance(0.2);
    input.moveTo({900, 500});
    time.advance(0.5);
    EXPECT_EQ(taken(), Log{"exited target"});
    input.up();
}

TEST_F(DragsTest, ADragFromAnotherApplicationIsNotFromThisProcess) {
    input.moveTo({900, 500});
    input.dragFromOutside({item("from outside")}, 812, DragOperation::copy | DragOperation::link);
    EXPECT_TRUE(drags().active());
    EXPECT_FALSE(drags().isDragging());
    target->answer = DragOperation::copy;
    input.moveTo({450, 30});
    ASSERT_TRUE(target->last);
    EXPECT_FALSE(target->last->fromThisProcess);
    EXPECT_EQ(target->last->sourceMask, DragOperation::copy | DragOperation::link);
    EXPECT_EQ(target->last->pasteboard.writerPID(), 812);
    const std::uint64_t sequence = target->last->sequence;
    input.up();
    EXPECT_EQ(taken(), (Log{"entered target", "perform target", "ended target"}));
    EXPECT_EQ(target->performed, "from outside");
    // Each session has its own sequence; this process's writes carry its pid.
    beginDrag();
    input.moveTo({450, 30});
    EXPECT_NE(target->last->sequence, sequence);
    EXPECT_EQ(target->last->pasteboard.writerPID(), simulatedProcessID);
    input.up();
}

TEST_F(DragsTest, NothingToDragStartsNoSession) {
    Event event;
    event.screenLocation = {50, 50};
    platform->drags->begin(*source, *source, {}, event, false);
    EXPECT_FALSE(drags().active());
    EXPECT_EQ(DragOperation::describe(DragOperation::copy | DragOperation::move), "copy|move");
    EXPECT_EQ(DragOperation::describe(DragOperation::none), "none");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
