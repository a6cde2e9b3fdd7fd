// Other applications' windows in process: the budgeted walk over a scripted table and over the
// simulated desktop, the actions and observers against the desktop's windows, the frame writer's
// check, and the capture size.
#include "helperkit/WindowAccess.h"
#include "helperkit/WindowCapture.h"
#include "helperkit/WindowReadBudget.h"

#include "platform/graphics/Image.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedWindowPictures.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::AXValue;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using platform::sim::SimulatedWindow;

// ---- The walk over a table: every read recorded, the clock moved by each read ----

struct TableRead {
    std::uint64_t element;
    std::string attribute;
    double timeout;
};

struct WindowTable : ::testing::Test {
    double clock = 100;
    double costPerRead = 0;
    std::map<std::uint64_t, std::map<std::string, AXValue>> table;
    std::vector<TableRead> reads;
    const AXElement app{7, 0};

    WindowAccess::AttributeReader reader() {
        return [this](const AXElement &element, std::string_view attribute, double timeout) {
            reads.push_back({element.id, std::string(attribute), timeout});
            clock += costPerRead;
            std::optional<AXValue> value;
            const auto found = table[element.id].find(std::string(attribute));
            if (found != table[element.id].end()) {
                value = found->second;
            }
            return value;
        };
    }
    // A standard window with a title, a frame and flags.
    void window(std::uint64_t id, std::string title, std::optional<std::string> subrole,
                std::string role = "AXWindow") {
        auto &attributes = table[id];
        attributes["AXRole"] = role;
        if (subrole) {
            attributes["AXSubrole"] = *subrole;
        }
        attributes["AXTitle"] = std::move(title);
        attributes["AXMinimized"] = id % 2 == 0;
        attributes["AXMain"] = id == 1;
        attributes["AXPosition"] = Point{double(id), 20};
        attributes["AXSize"] = Size{300, 200};
        auto &windows = table[0]["AXWindows"];
        if (!std::holds_alternative<std::vector<AXElement>>(windows)) {
            windows = std::vector<AXElement>{};
        }
        std::get<std::vector<AXElement>>(windows).push_back({7, id});
    }
    std::vector<WindowReading> walk(double limit, bool includeUntitled = false,
                                    std::size_t maxWindows = 64) {
        const WindowReadBudget budget(clock + limit, 0.25, [this] { return clock; });
        return WindowAccess::readWindows(app, includeUntitled, budget, maxWindows, reader());
    }
    static std::vector<std::string> titles(const std::vector<WindowReading> &readings) {
        std::vector<std::string> out;
        for (const auto &reading : readings) {
            out.push_back(reading.title);
        }
        return out;
    }
};

TEST_F(WindowTable, BudgetTimeoutIsThePerCallLimitOrWhatIsLeft) {
    const struct {
        double left;
        std::optional<double> expected;
    } cases[] = {{10, 0.5}, {0.2, 0.2}, {0, std::nullopt}, {-1, std::nullopt}};
    for (const auto &row : cases) {
        const WindowReadBudget budget(clock + row.left, 0.5, [this] { return clock; });
        const auto timeout = budget.timeout();
        ASSERT_EQ(timeout.has_value(), row.expected.has_value()) << row.left;
        if (timeout) {
            EXPECT_NEAR(*timeout, *row.expected, 1e-9) << row.left;
        }
    }
}

TEST_F(WindowTable, OnlyTitledStandardWindowsAndDialogsWithTheirFramesAndFlags) {
    window(1, "Report", "AXStandardWindow");
    window(2, "Save?", "AXDialog");
    window(3, "Palette", "AXFloatingWindow");
    window(4, "No subrole", std::nullopt);
    window(5, "Sheet", "AXStandardWindow", "AXSheet");
    window(6, "", "AXStandardWindow");
    window(8, "Tab\tbed\x7f\nnow", "AXStandardWindow");
    // A window whose size is missing or of another kind has no frame at all.
    table[8].erase("AXSize");
    table[2]["AXPosition"] = Size{1, 1};

    const auto readings = walk(10);
    // Controls go, but a tab or a line break still separates words.
    EXPECT_EQ(titles(readings), (std::vector<std::string>{"Report", "Save?", "Tab bed now"}));
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].frame, (Rect{{1, 20}, {300, 200}}));
    EXPECT_TRUE(readings[0].isMain);
    EXPECT_FALSE(readings[0].isMinimized);
    EXPECT_TRUE(readings[1].isMinimized);
    EXPECT_EQ(readings[1].frame, Rect{});
    EXPECT_EQ(readings[2].frame, Rect{});
    EXPECT_EQ(readings[2].element, (AXElement{7, 8}));

    // A skipped element's title is read all the same; one without the window role has no
    // subrole read.
    const auto readOf = [this](std::uint64_t id) {
        std::vector<std::string> names;
        for (const TableRead &read : reads) {
            if (read.element == id) {
                names.push_back(read.attribute);
            }
        }
        return names;
    };
    EXPECT_EQ(readOf(5), (std::vector<std::string>{"AXRole", "AXTitle"}));
    EXPECT_EQ(readOf(4), (std::vector<std::string>{"AXRole", "AXSubrole", "AXTitle"}));

    // The untitled one comes too when asked for, with its empty title.
    EXPECT_EQ(titles(walk(10, true)),
              (std::vector<std::string>{"Report", "Save?", "", "Tab bed now"}));
}

TEST_F(WindowTable, ASpentBudgetStopsTheWalkAndNoReadOutlivesIt) {
    for (std::uint64_t id = 1; id <= 5; ++id) {
        window(id, "Window " + std::to_string(id), "AXStandardWindow");
    }
    // A passed deadline reads nothing at all.
    EXPECT_TRUE(walk(0).empty());
    EXPECT_TRUE(reads.empty());

    // The list, then seven reads per window, 0.01 s each: 0.155 s covers two windows, and
    // the third stops in its four flag and frame reads without being added.
    costPerRead = 0.01;
    const double start = clock;
    const double deadline = start + 0.155;
    const auto readings = walk(0.155);
    EXPECT_EQ(titles(readings), (std::vector<std::string>{"Window 1", "Window 2"}));
    ASSERT_FALSE(reads.empty());
    double at = start;
    for (const TableRead &read : reads) {
        EXPECT_GT(read.timeout, 0) << read.attribute;
        EXPECT_LE(read.timeout, std::min(0.25, deadline - at) + 1e-12) << read.attribute;
        at += costPerRead;
    }
    EXPECT_LE(at - costPerRead, deadline);
}

TEST_F(WindowTable, MaxWindowsLooksAtTheFirstElementsOnly) {
    window(1, "", "AXStandardWindow");
    window(2, "Palette", "AXFloatingWindow");
    window(3, "Three", "AXStandardWindow");
    window(4, "Four", "AXStandardWindow");
    EXPECT_EQ(titles(walk(10, false, 3)), (std::vector<std::string>{"Three"}));
    for (const TableRead &read : reads) {
        EXPECT_NE(read.element, 4u) << read.attribute;
    }
    // A window list of another kind is none.
    table[0]["AXWindows"] = std::string("windows");
    EXPECT_TRUE(walk(10, true).empty());
}

// ---- Against the simulated desktop ----

struct DesktopWindows : ::testing::Test {
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<SimulatedAXClient> ax;
    std::uint32_t report = 0;
    std::uint32_t notes = 0;

    DesktopWindows() {
        DesktopWorld world = DesktopWorld::standard();
        world.accessibilityTrusted = true;
        desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
        ax = std::make_unique<SimulatedAXClient>(desktop, time.queues());
        desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        // Each new window opens in front.
        notes = desktop->openWindow({.pid = 42,
                                     .bounds = {{300, 200}, {500, 300}},
                                     .title = std::string("Notes"),
                                     .minimized = true});
        report = desktop->openWindow(
            {.pid = 42, .bounds = {{100, 80}, {600, 400}}, .title = std::string("Report")});
    }
    const SimulatedWindow *find(std::uint32_t number) const {
        for (const SimulatedWindow &window : desktop->world()->windows) {
            if (window.number == number) {
                return &window;
            }
        }
        return nullptr;
    }
    std::vector<WindowReading> readAll(double limit = 1.0) {
        const auto uptime = [this] { return time.now(); };
        const WindowReadBudget budget(time.now() + limit, 0.25, uptime);
        return WindowAccess::readWindows(ax->application(42), false, budget, 64,
                                         WindowAccess::reader(*ax));
    }
    AXElement element(std::uint32_t number) const {
        return SimulatedAXClient::windowElement(42, number);
    }
};

TEST_F(DesktopWindows, TheDesktopsWindowsReadAndChangeThroughAccessibility) {
    auto readings = readAll();
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].title, "Report");
    EXPECT_EQ(readings[0].frame, (Rect{{100, 80}, {600, 400}}));
    EXPECT_TRUE(readings[1].isMinimized);

    // Raising the minimised window restores it, makes it main and puts it in front.
    WindowAccess::raise(*ax, readings[1].element, true);
    EXPECT_FALSE(find(notes)->minimized);
    EXPECT_TRUE(find(notes)->main);
    EXPECT_EQ(desktop->world()->windows.front().number, notes);
    WindowAccess::setMinimized(*ax, element(report), true);
    EXPECT_TRUE(find(report)->minimized);

    // Moving and resizing show in the window list's bounds.
    EXPECT_EQ(WindowFrameWriter::write(*ax, element(report), {{40, 50}, {700, 500}},
                                       {{100, 80}, {600, 400}}, {{0, 0}, {1440, 900}}),
              WindowFrameWriter::Outcome::moved);
    EXPECT_EQ(find(report)->bounds, (Rect{{40, 50}, {700, 500}}));
    EXPECT_EQ(WindowFrameWriter::frame(*ax, element(report)), (Rect{{40, 50}, {700, 500}}));

    // Closing presses the close button: the window is gone; one without a button stays.
    WindowAccess::close(*ax, element(report));
    EXPECT_EQ(find(report), nullptr);
    desktop->change([](DesktopWorld &world) { world.windows.front().closeButton = false; });
    WindowAccess::close(*ax, element(notes));
    EXPECT_NE(find(notes), nullptr);
    EXPECT_EQ(ax->pressed().size(), 2u) << "the raise and the one close button";

    // Bringing the application forward happens when it handles the request.
    WindowAccess::makeFrontmost(*ax, 42);
    EXPECT_NE(desktop->world()->input.activeApplication, 42);
    time.runUntilIdle();
    EXPECT_EQ(desktop->world()->input.activeApplication, 42);
}

TEST_F(DesktopWindows, ALatencyBeyondTheBudgetShortensTheListAndCostsTheBudgetOnly) {
    // The system-wide time-out bounds every element without one of its own.
    desktop->script().add({.seam = "ax", .name = "AXRole", .pid = 42, .nthCall = 1, .latency = 3});
    ASSERT_EQ(ax->setMessagingTimeout(ax->systemWide(), 0.5), platform::AXError::success);
    double start = time.now();
    EXPECT_FALSE(axAttribute<std::string>(*ax, element(report), "AXRole"));
    EXPECT_NEAR(time.now() - start, 0.5, 1e-9);

    // The second title costs what is left of the budget, not its own latency: the walk ends
    // with the first window.
    desktop->script().add({.seam = "ax", .name = "AXTitle", .pid = 42, .nthCall = 2, .latency = 5});
    start = time.now();
    EXPECT_EQ(readAll(0.1).size(), 1u);
    EXPECT_NEAR(time.now() - start, 0.1, 1e-9);
}

TEST_F(DesktopWindows, TheFrameWriterPutsBackWhatDoesNotFitAndTrustsNoRefusedMove) {
    const Rect current{{100, 80}, {600, 400}};
    const Rect display{{0, 0}, {1440, 900}};
    // 4 points of slack on every side.
    EXPECT_EQ(
        WindowFrameWriter::write(*ax, element(report), {{-4, -4}, {600, 400}}, current, display),
        WindowFrameWriter::Outcome::moved);
    EXPECT_EQ(WindowFrameWriter::write(*ax, element(report), {{1000, 600}, {600, 400}},
                                       {{-4, -4}, {600, 400}}, display),
              WindowFrameWriter::Outcome::doesNotFit);
    EXPECT_EQ(find(report)->bounds.origin, (Point{-4, -4})) << "the origin is put back";

    // The first position write refused: unchanged, though the size was written.
    desktop->script().add({.seam = "ax", .name = "AXPosition", .nthCall = 1, .refuse = true});
    EXPECT_EQ(WindowFrameWriter::write(*ax, element(notes), {{10, 10}, {200, 100}},
                                       {{300, 200}, {500, 300}}, display),
              WindowFrameWriter::Outcome::unchanged);
    EXPECT_EQ(find(notes)->bounds.size, (Size{200, 100}));
    EXPECT_EQ(WindowFrameWriter::write(*ax, element(notes), {{std::nan(""), 0}, {200, 100}},
                                       current, display),
              WindowFrameWriter::Outcome::unchanged);
}

TEST_F(DesktopWindows, ObserversHearWindowChangesUntilStopped) {
    int fired = 0;
    auto stop = WindowAccess::observeWindows(*ax, 42, WindowAccess::windowNotifications,
                                             [&fired] { ++fired; });
    ASSERT_TRUE(stop);
    // The client's own change: a minimised window.
    WindowAccess::setMinimized(*ax, element(report), true);
    EXPECT_EQ(fired, 0) << "delivered on the main loop";
    time.runUntilIdle();
    EXPECT_EQ(fired, 1);

    // A window made later gets its end and its title registered, so both are heard; an older
    // window's title change is not.
    const std::uint32_t later = desktop->openWindow({.pid = 42, .title = std::string("Later")});
    ax->post(element(later), "AXWindowCreated");
    time.runUntilIdle();
    EXPECT_EQ(fired, 2);
    ax->post(element(later), "AXTitleChanged");
    ax->post(element(report), "AXTitleChanged");
    time.runUntilIdle();
    EXPECT_EQ(fired, 3);
    WindowAccess::close(*ax, element(later));
    time.runUntilIdle();
    EXPECT_EQ(fired, 4);

    // Stopped: a notice already on its way is not delivered either.
    ax->post(element(notes), "AXFocusedWindowChanged");
    (*stop)();
    time.runUntilIdle();
    EXPECT_EQ(fired, 4);
}

TEST_F(DesktopWindows, ObservingStartsUnlessTheWindowCreatedRegistrationFails) {
    const auto start = [this] {
        return WindowAccess::observeWindows(*ax, 42, WindowAccess::windowNotifications, [] {});
    };
    desktop->script().add({.seam = "ax",
                           .name = "AXWindowCreated",
                           .nthCall = 1,
                           .result = std::string("alreadyRegistered")});
    EXPECT_TRUE(start()) << "already registered counts as registered";
    desktop->script().add({.seam = "ax", .name = "AXTitleChanged", .refuse = true});
    EXPECT_TRUE(start()) << "other names may fail";
    desktop->script().add({.seam = "ax", .name = "AXWindowCreated", .nthCall = 1, .refuse = true});
    EXPECT_FALSE(start());
    // Nor without trust, where no observer can be made.
    desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = false; });
    EXPECT_FALSE(start());
}

// ---- Capture ----

TEST(WindowCaptureSize, ThePixelsScaledDownToFitAndNeverEnlarged) {
    const struct {
        Size points;
        double scale;
        Size maximum;
        int width;
        int height;
    } cases[] = {
        {{800, 600}, 2, {400, 400}, 400, 300},
        {{100, 50}, 1, {400, 400}, 100, 50},
        {{0, 0}, 2, {400, 400}, 1, 1},
        {{333, 100}, 1, {100, 1000}, 100, 30},
        {{3, 1}, 1, {2, 100}, 2, 1},
        {{800, 600}, 2, {0, 400}, 0, 0},
        {{800, 600}, 2, {std::nan(""), 400}, 0, 0},
    };
    for (const auto &row : cases) {
        const platform::ShareableWindow window{.frame = {{0, 0}, row.points}, .scale = row.scale};
        const auto made = WindowCapture::configuration(window, row.maximum);
        EXPECT_EQ(made.width, row.width) << row.points.width << " at " << row.maximum.width;
        EXPECT_EQ(made.height, row.height) << row.points.width << " at " << row.maximum.width;
        EXPECT_FALSE(made.showsCursor);
        EXPECT_TRUE(made.ignoresShadows);
    }
}

TEST_F(DesktopWindows, CapturesNeedThePermissionAndAnswerLater) {
    platform::sim::SimulatedWindowPictures pictures(desktop, time.queues());
    const auto shareable = [&] {
        std::optional<Result<std::vector<platform::ShareableWindow>>> answer;
        pictures.shareableWindows([&](auto windows) { answer = std::move(windows); });
        time.runUntilIdle();
        return answer;
    };
    const auto refused = shareable();
    ASSERT_TRUE(refused);
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().code, EPERM);

    desktop->change([](DesktopWorld &world) { world.screenCaptureGranted = true; });
    const auto listed = shareable();
    ASSERT_TRUE(listed && listed->ok());
    ASSERT_EQ((*listed)->size(), 2u) << "the dock's own window is not shareable";
    const platform::ShareableWindow window = (*listed)->front();
    EXPECT_EQ(window.number, report);
    EXPECT_EQ(window.scale, 2);

    desktop->script().add(
        {.seam = "windowPictures", .name = "capture", .nthCall = 1, .latency = 0.3});
    std::shared_ptr<const platform::Image> picture;
    bool answered = false;
    const double start = time.now();
    WindowCapture::captureImage(pictures, window, {400, 400}, [&](auto image, auto error) {
        picture = image;
        answered = !error;
    });
    time.runUntilIdle();
    EXPECT_FALSE(answered);
    time.advance(0.3);
    time.runUntilIdle();
    ASSERT_TRUE(answered);
    EXPECT_NEAR(time.now() - start, 0.3, 1e-9);
    ASSERT_NE(picture->bitmap(), nullptr);
    EXPECT_EQ(picture->bitmap()->width, 400);
    EXPECT_EQ(picture->bitmap()->height, 267);

    // A window gone meanwhile, and a refusal, reach the completion as errors.
    desktop->script().add(
        {.seam = "windowPictures", .name = "capture", .nthCall = 1, .refuse = true});
    std::vector<int> codes;
    WindowCapture::captureImage(pictures, window, {400, 400}, [&](auto, auto error) {
        codes.push_back(error ? error->code : 0);
    });
    desktop->change([](DesktopWorld &world) { world.windows.clear(); });
    WindowCapture::captureImage(pictures, window, {400, 400}, [&](auto, auto error) {
        codes.push_back(error ? error->code : 0);
    });
    time.runUntilIdle();
    EXPECT_EQ(codes, (std::vector<int>{EIO, ENOENT}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
