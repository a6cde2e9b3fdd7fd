// The calendar popover's tree on a fixed clock: the month's cells and blanks for either first
// weekday, the header order, paging by months at the ends of months, today's circle, "Today",
// "Open Calendar" through the simulated workspace, a calendar that cannot give its month, and
// the names and dates ICU's locale data gives once its module is loaded.
#include "Moorlane/widgets/popovers/DockCalendarPopover.h"

#include "Moorlane/support/LocaleFormatModule.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/Time.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "platform/ui/TreePainter.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds the calendar popover's node tree in a ui::Host, finds nodes by position or label, clicks
// its buttons and compares texts, placed frames and modifiers. Clock and locale are read through
// lambdas from the fixture's fields, but the month is copied when host() first builds the host, so
// a test that changes the month has to reset host_ before the next look. Each click runs the
// simulated main loop until idle, so the tree read afterwards is the rebuilt one. LocaleFormat's
// entry points and loader are shared by the whole process; the fixture clears them before and
// after each test, and some tests install their own.
double at(const char *iso) { return *parseISO8601UTC(iso); }

class CalendarPopoverTest : public ::testing::Test {
  protected:
    // Starts without locale data, whatever an earlier test left behind. The body runs after the
    // members are built, so it also has the last word over anything that building app may have
    // set.
    CalendarPopoverTest() {
        LocaleFormat::install(nullptr);
        LocaleFormat::setLoader(nullptr);
    }
    // The body runs before the members are destroyed, so the shared entry points and loader are
    // cleared even when a failed ASSERT left a test early.
    ~CalendarPopoverTest() override {
        LocaleFormat::install(nullptr);
        LocaleFormat::setLoader(nullptr);
    }
    // The popover's host, made on first use with the month and calendar set so far.
    ui::Host &host() {
        // Later calls return the same host. Setting month has no effect on it until host_.reset()
        // forces a new one.
        if (!host_) {
            DockCalendarPopover view{.month = month};
            // Captures this and not the value, so a test can move the clock under a living host;
            // the new time shows once the body is built again.
            view.time.now = [this] { return now; };
            view.time.locale = [this] { return calendar; };
            host_ =
                std::make_unique<ui::Host>(view.body(), app.time.mainLoop(), *app.record->fonts);
        }
        return *host_;
    }
    // The tree's root is the component, its first child the vertical stack, and the grid is one of
    // that stack's children. It is looked up anew at each call, so the answer follows rebuilds and
    // host_.reset().
    const ui::Node &grid() {
        const ui::Node *found = nullptr;
        for (const ui::Node &child : host().tree().children.front().children) {
            if (child.kind == ui::Kind::grid) {
                found = &child;
            }
        }
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<std::string> weekdayRow() {
        std::vector<std::string> names;
        // The header is simply the grid's first seven cells. The second bound makes a grid that is
        // too short give a short list, which fails the comparison instead of reading past the end.
        for (std::size_t i = 0; i < 7 && i < grid().children.size(); ++i) {
            names.push_back(grid().children[i].text());
        }
        return names;
    }
    std::string title() {
        const ui::Node &header = host().tree().children.front().children.front();
        // The header row is button, spacer, title, spacer, button, which puts the title at index
        // 2.
        return header.children.at(2).text();
    }
    // The day numbers whose circle is filled.
    std::vector<std::string> circled() {
        std::vector<std::string> days;
        for (const ui::Node &cell : grid().children) {
            // Weekday names carry no background, hence the null check. Day cells do carry one,
            // "clear" on ordinary days and "accent" on today, so having a background is not enough
            // to count.
            const ui::Modifier *fill = cell.modifier(ui::ModifierKind::background);
            if (fill && fill->props.at("fill") == ui::Value(std::string("accent"))) {
                days.push_back(cell.text());
            }
        }
        return days;
    }
    // Returns what the host said about the click. The loop runs before returning, so callers can
    // read the changed tree at once.
    bool click(const std::string &label) {
        const bool clicked = host().click(ui::Query::label(label));
        app.time.runUntilIdle();
        return clicked;
    }

    // Declared before host_, and so destroyed after it: the host is built on this application's
    // main loop and fonts.
    SimulatedApplication app;
    // A Tuesday in the middle of the month, far from either end in UTC.
    double now = at("2026-12-15T10:00:00Z");
    // Empty means that the popover opens on the month that contains now.
    std::optional<double> month{};
    // UTC keeps every day at 86400 seconds. No first weekday is set here, so it comes from the
    // locale unless a test sets one.
    WidgetLocale calendar{.locale = "en_US", .calendar = {.timeZone = "UTC"}};
    std::unique_ptr<ui::Host> host_;
};

TEST_F(CalendarPopoverTest, BlanksComeFromTheFirstWeekday) {
    // Weekdays count from 1 for Sunday, and the blanks are (weekday of the 1st - first weekday +
    // 7) % 7. For 1 February 2026, a Sunday, in a Monday week that is (1 - 2 + 7) % 7 = 6. The
    // times within the month vary on purpose, from the first moment of August to the last second
    // of March, since the result may depend on the month alone.
    const struct {
        const char *month;
        int firstWeekday;
        std::size_t blanks;
        std::size_t days;
    } cases[] = {
        {"2026-02-10T08:00:00Z", 1, 0, 28}, // starts on a Sunday
        {"2026-02-10T08:00:00Z", 2, 6, 28}, // Sunday is the last day of a Monday week
        {"2026-03-31T23:59:59Z", 7, 1, 31},
        {"2026-08-01T00:00:00Z", 1, 6, 31}, // starts on a Saturday
        {"2024-02-29T12:00:00Z", 5, 0, 29}, // starts on a Thursday
    };
    for (const auto &c : cases) {
        const WidgetLocale with{.locale = "en_US",
                                .calendar = {.timeZone = "UTC", .firstWeekday = c.firstWeekday}};
        // Called straight on the type: this needs neither a host nor a tree.
        const std::vector<std::optional<double>> cells =
            DockCalendarPopover::days(at(c.month), with);
        // Has to be an ASSERT, as cells[c.blanks] and cells.back() below rely on the size being
        // right.
        ASSERT_EQ(cells.size(), c.blanks + c.days) << c.month << " from " << c.firstWeekday;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Empty cells stand only in front; the last week is not filled up after the month's
            // end.
            EXPECT_EQ(cells[i].has_value(), i >= c.blanks) << c.month << " cell " << i;
        }
        // Each day is its own first moment, one day after the other.
        const double first = LocaleFormat::monthInterval(at(c.month), with.calendar)->start;
        // The first filled cell holds the very start of the month, not the time of day that was
        // passed in.
        EXPECT_EQ(cells[c.blanks], first) << c.month;
        // For February 2026 this is 1769904000 + 27 * 86400 = 1772236800, the start of the 28th.
        // Counting in whole 86400s works because UTC has no clock changes.
        EXPECT_EQ(cells.back(), first + static_cast<double>(c.days - 1) * 86400) << c.month;
    }
}

TEST_F(CalendarPopoverTest, February2026InFourOrFiveRowsWithTheHeaderInOrder) {
    month = at("2026-02-10T08:00:00Z");
    // The Sunday week fits exactly, 28 / 7 = 4 rows. The Monday week has 6 blanks + 28 days = 34
    // cells, which need 5. The header adds seven cells and one row to both.
    const struct {
        int firstWeekday;
        std::vector<std::string> header;
        std::size_t cells;
        std::size_t rows;
    } cases[] = {
        {1, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}, 7 + 28, 1 + 4},
        {2, {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, 7 + 34, 1 + 5},
    };
    for (const auto &c : cases) {
        calendar.calendar.firstWeekday = c.firstWeekday;
        // The living host still shows the tree built for the previous case, so it is dropped and
        // title() builds the next one.
        host_.reset();
        EXPECT_EQ(title(), "February 2026");
        EXPECT_EQ(weekdayRow(), c.header);
        ASSERT_EQ(grid().children.size(), c.cells);
        // Placed frames are filled in by layout, so this has to come before minY() and midX() are
        // read.
        host().layout(host().fittingSize({}));
        // Cells of one row share their top edge, so the number of distinct tops is the number of
        // rows.
        std::set<double> rows;
        for (const ui::Node &cell : grid().children) {
            rows.insert(cell.placedFrame.minY());
        }
        EXPECT_EQ(rows.size(), c.rows) << "first weekday " << c.firstWeekday;
        // Seven columns: the eighth cell starts the second row, under the first.
        EXPECT_EQ(grid().children[7].placedFrame.midX(), grid().children[0].placedFrame.midX());
        // Cell 6 is the last of the header, so cell 7 has to lie lower; together with the equal
        // centres this shows the wrap after seven.
        EXPECT_GT(grid().children[7].placedFrame.minY(), grid().children[6].placedFrame.minY());
    }
}

TEST_F(CalendarPopoverTest, PagingKeepsToTheNextOrPreviousMonth) {
    // The starting days are those where plain month arithmetic slips: there is no 31 February, so
    // one month back from 31 March must still land in February and one month on from 31 January
    // must not skip to March. The last two cases cross a year's end in each direction.
    const struct {
        const char *from;
        const char *button;
        std::vector<std::string> titles;
    } cases[] = {
        {"2026-03-31T12:00:00Z", "Previous month", {"February 2026", "January 2026"}},
        {"2026-01-31T12:00:00Z", "Next month", {"February 2026", "March 2026"}},
        {"2026-12-31T23:30:00Z", "Next month", {"January 2027", "February 2027"}},
        {"2026-01-01T00:00:00Z", "Previous month", {"December 2025", "November 2025"}},
    };
    for (const auto &c : cases) {
        // Set before the reset, because the next host copies the month when it is made.
        month = at(c.from);
        host_.reset();
        // The titles build on each other: the second is reached from the first by one more press,
        // which also shows that a shortened day does not throw off the next step.
        for (const std::string &expected : c.titles) {
            // If a press is missed, the titles after it mean nothing, so the test stops.
            ASSERT_TRUE(click(c.button));
            EXPECT_EQ(title(), expected) << c.from;
        }
    }
}

TEST_F(CalendarPopoverTest, TodayIsCircledOnlyInItsMonthAndTodayComesBack) {
    EXPECT_EQ(title(), "December 2026") << "the current month without a month given";
    EXPECT_EQ(circled(), std::vector<std::string>{"15"});
    // Found by the spoken date, while the visible text is only the day's number.
    const ui::Node *today = host().find(ui::Query::label("Tuesday, December 15, 2026"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->text(), "15");
    // The fill is accent for today; the quarter opacity is a separate property of the same
    // background.
    EXPECT_EQ(today->modifier(ui::ModifierKind::background)->props.at("opacity"), ui::Value(0.25));
    EXPECT_EQ(today->modifier(ui::ModifierKind::frame)->props.at("width"), ui::Value(28.0));

    // December, January, February, March: three presses pass the year's end.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(click("Next month"));
    }
    EXPECT_EQ(title(), "March 2027");
    // March has a 15th as well, so an empty list shows that the whole date is compared and not
    // only the day's number.
    EXPECT_TRUE(circled().empty());
    // Returns to the month of the clock, however many pages away the view is.
    ASSERT_TRUE(click("Today"));
    EXPECT_EQ(title(), "December 2026");
    EXPECT_EQ(circled(), std::vector<std::string>{"15"});

    // Judged at drawing time: past midnight the next day is today.
    now = at("2026-12-16T00:00:00Z");
    // Moving the clock tells the host nothing by itself. The tree is marked as stale here and
    // built again when the loop runs.
    host().invalidate();
    app.time.runUntilIdle();
    EXPECT_EQ(circled(), std::vector<std::string>{"16"});
}

// Today's circle is drawn, not only described: the accent at a quarter behind today's number,
// in the page as in the native window, and on no other day.
TEST_F(CalendarPopoverTest, TodaysCircleIsDrawnInTheAccentAtAQuarterInThePageAndNatively) {
    const Size size = host().fittingSize({});
    // One layout serves both halves of the test: the page and the canvas are produced from this
    // same tree.
    host().layout(size);
    const platform::Color accent =
        platform::systemColor(platform::SystemColor::controlAccent, platform::Appearance::light);
    // Turns a channel from 0 to 1 into a whole number up to 255, with halves rounded up: 0.5 gives
    // 127.5 and so 128.
    const auto part = [](double c) { return std::to_string(std::lround(c * 255)); };
    // Has to match the page's style text character for character, so the opacity is written out;
    // std::to_string would give 0.250000.
    const std::string quarter = "background:rgba(" + part(accent.red) + "," + part(accent.green) +
                                "," + part(accent.blue) + ",0.25)";
    const std::string html = ui::HtmlRenderer(*app.record->symbols).render(host().tree()).html;
    std::size_t found = 0;
    // Counts the matches by searching again one character after the last hit; without the + 1 the
    // loop would find the same place for ever.
    for (std::size_t at = html.find(quarter); at != std::string::npos;
         at = html.find(quarter, at + 1)) {
        ++found;
    }
    EXPECT_EQ(found, 1U) << "today's circle in the page";
    // The radius stands directly before the fill in the same style, which ties this colour to a
    // round shape.
    EXPECT_NE(html.find("border-radius:50%;" + quarter), std::string::npos);

    // Natively: one fill in the accent at a quarter, today's circle.
    platform::RecordingCanvas canvas;
    ui::TreePainter(app.record->symbols.get()).paint(canvas, host().tree());
    std::size_t circles = 0;
    for (const auto &fill : canvas.callsOf<platform::RecordingCanvas::Fill>()) {
        // Colours are compared whole, alpha included, so fills in the full accent would not count.
        circles += fill.color == accent.withAlpha(0.25) ? 1 : 0;
    }
    EXPECT_EQ(circles, 1U) << "today's circle natively";
}

TEST_F(CalendarPopoverTest, OpenCalendarOpensTheApplicationOnlyWhereItIsInstalled) {
    // Reads the log anew at each call and keeps the first argument of every openApplication, the
    // bundle's path. The log grows through the test, so a single path at the end also shows that
    // the first press opened nothing.
    const auto opened = [this] {
        std::vector<std::string> paths;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == "openApplication") {
                paths.push_back(call.arguments.at(0));
            }
        }
        return paths;
    };
    // The button is there and takes the click even without the application; only the opening is
    // left out.
    ASSERT_TRUE(click("Open Calendar"));
    EXPECT_TRUE(opened().empty());

    // The simulated home lies in the test's temporary directory, so nothing on the real machine is
    // looked at or changed.
    const std::filesystem::path bundle =
        app.temp.path().native() + "/home/Applications/Calendar.app";
    // An output stream does not create directories, so Contents must exist before Info.plist is
    // written.
    std::filesystem::create_directories(bundle / "Contents");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the next click.
    std::ofstream(bundle / "Contents/Info.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.apple.iCal</string>)"
        << R"(<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";
    // The same host is pressed again without a reset, so the earlier "not installed" must not have
    // been remembered.
    ASSERT_TRUE(click("Open Calendar"));
    EXPECT_EQ(opened(), std::vector<std::string>{bundle.string()});
}

// A calendar that knows nothing of months: each of the two questions alone empties the grid.
std::optional<DateInterval> noInterval(double, const CalendarSetting &) { return std::nullopt; }
// Gives the same interval for any time, which holds the month still whatever the clock says.
std::optional<DateInterval> february(double, const CalendarSetting &) {
    return DateInterval{1769904000, 1772323200}; // 2026-02-01 to 2026-03-01
}
std::optional<DayRange> noDays(double, const CalendarSetting &) { return std::nullopt; }
// The end is not part of the range: 29 - 1 = 28 days.
std::optional<DayRange> twentyEight(double, const CalendarSetting &) { return DayRange{1, 29}; }

// Makes a full set of entry points with fixed answers, in which only the month's interval and its
// days can be switched off. Everything else stays the same between cases, so a difference in the
// grid comes from these two.
LocaleFormatEntryPoints monthless(bool interval, bool range) {
    return LocaleFormatEntryPoints{
        .bestPattern = [](std::string_view, std::string_view) -> std::optional<std::string> {
            // No value stands for "no answer"; the same is returned for the other formats that
            // this test does not look at.
            return std::nullopt;
        },
        .formatDate = [](double, std::string_view, const CalendarSetting &,
                         std::string_view) -> std::optional<std::string> { return "date"; },
        .formatPercent = [](double, std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        },
        .formatInteger = [](std::int64_t, std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        },
        .upperCased = [](std::string_view, std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        },
        .formatCelsius = [](double, std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        },
        .endOfMinute = [](double, const CalendarSetting &) -> std::optional<double> { return 1; },
        .endOfDay = [](double, const CalendarSetting &) -> std::optional<double> { return 2; },
        .firstWeekday = [](const CalendarSetting &, std::string_view) -> std::optional<int> {
            // Monday, as weekdays count from 1 for Sunday.
            return 2;
        },
        .shortStandaloneWeekdays = [](const CalendarSetting &,
                                      std::string_view) -> std::optional<std::vector<std::string>> {
            // Listed from Sunday, so name and weekday number agree and a wrong rotation shows at
            // once: from Monday the row must read 2 to 7 and then 1.
            return std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"};
        },
        .fullDatePattern = [](const CalendarSetting &,
                              std::string_view) -> std::optional<std::string> { return "full"; },
        .dateFields = [](double, const CalendarSetting &) -> std::optional<DateFields> {
            // Every time is 1 February 2026, a Sunday. With Monday first that makes the 6 blanks
            // the full case expects.
            return DateFields{2026, 2, 1, 1};
        },
        .monthInterval = interval ? february : noInterval,
        .dayRange = range ? twentyEight : noDays,
        .adding = [](double t, CalendarUnit, int,
                     const CalendarSetting &) -> std::optional<double> { return t; }};
}

TEST_F(CalendarPopoverTest, ACalendarWithoutTheMonthsIntervalOrDaysShowsTheWeekdaysOnly) {
    const struct {
        bool interval;
        bool range;
        std::size_t cells;
    } cases[] = {{true, true, 7 + 6 + 28}, {false, true, 7}, {true, false, 7}};
    // The first case answers both questions and gives 7 + 6 + 28 = 41 cells, which proves that the
    // fixed answers work. The other two take away one answer each, and even the blanks vanish,
    // leaving the 7 names.
    for (const auto &c : cases) {
        const LocaleFormatEntryPoints points = monthless(c.interval, c.range);
        // Installed before the host is made, so that the tree is built with these answers.
        LocaleFormat::install(&points);
        host_.reset();
        EXPECT_EQ(grid().children.size(), c.cells) << c.interval << c.range;
        // The names do not depend on the month, so the row is complete in all three cases.
        EXPECT_EQ(weekdayRow(), (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "1"}));
        // The host goes first, while its entry points are still installed. They are then cleared
        // before points, whose address was given to install(), leaves its scope.
        host_.reset();
        LocaleFormat::install(nullptr);
    }
}

// February 2026 from Sunday, without locale data, drawn on the 10th.
const char *const februaryDump = R"(component /0.component {name="calendar"}
  vstack /0.component/0.vstack {align="center", spacing=12} .padding{bottom=18, leading=18, top=18, trailing=18} .frame{align="center", width=320}
    hstack /0.component/0.vstack/0.hstack {align="center"}
      button /0.component/0.vstack/0.hstack/0.button {style="bordered"} .accessibility{label="Previous month"}
        image /0.component/0.vstack/0.hstack/0.button/0.image {symbol="chevron.left"}
      spacer /0.component/0.vstack/0.hstack/1.spacer {minLength=0}
      text /0.component/0.vstack/0.hstack/2.text {text="February 2026"} .font{index=4, style="headline"}
      spacer /0.component/0.vstack/0.hstack/3.spacer {minLength=0}
      button /0.component/0.vstack/0.hstack/4.button {style="bordered"} .accessibility{label="Next month"}
        image /0.component/0.vstack/0.hstack/4.button/0.image {symbol="chevron.right"}
    grid /0.component/0.vstack/1.grid {align="center", columns=7, lazy=true, minColumnWidth=10, rowSpacing=9}
      text /0.component/0.vstack/1.grid/0.text {text="Sun"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/1.text {text="Mon"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/2.text {text="Tue"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/3.text {text="Wed"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/4.text {text="Thu"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/5.text {text="Fri"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/6.text {text="Sat"} .font{index=9, style="caption"} .foreground{shade="secondary"}
      text /0.component/0.vstack/1.grid/7.text {text="1"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Sunday, February 1, 2026"}
      text /0.component/0.vstack/1.grid/8.text {text="2"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Monday, February 2, 2026"}
      text /0.component/0.vstack/1.grid/9.text {text="3"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Tuesday, February 3, 2026"}
      text /0.component/0.vstack/1.grid/10.text {text="4"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Wednesday, February 4, 2026"}
      text /0.component/0.vstack/1.grid/11.text {text="5"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Thursday, February 5, 2026"}
      text /0.component/0.vstack/1.grid/12.text {text="6"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Friday, February 6, 2026"}
      text /0.component/0.vstack/1.grid/13.text {text="7"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Saturday, February 7, 2026"}
      text /0.component/0.vstack/1.grid/14.text {text="8"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Sunday, February 8, 2026"}
      text /0.component/0.vstack/1.grid/15.text {text="9"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Monday, February 9, 2026"}
      text /0.component/0.vstack/1.grid/16.text {text="10"} .frame{align="center", height=28, width=28} .background{fill="accent", opacity=0.25, shape="circle"} .accessibility{label="Tuesday, February 10, 2026"}
      text /0.component/0.vstack/1.grid/17.text {text="11"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Wednesday, February 11, 2026"}
      text /0.component/0.vstack/1.grid/18.text {text="12"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Thursday, February 12, 2026"}
      text /0.component/0.vstack/1.grid/19.text {text="13"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Friday, February 13, 2026"}
      text /0.component/0.vstack/1.grid/20.text {text="14"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Saturday, February 14, 2026"}
      text /0.component/0.vstack/1.grid/21.text {text="15"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Sunday, February 15, 2026"}
      text /0.component/0.vstack/1.grid/22.text {text="16"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Monday, February 16, 2026"}
      text /0.component/0.vstack/1.grid/23.text {text="17"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Tuesday, February 17, 2026"}
      text /0.component/0.vstack/1.grid/24.text {text="18"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Wednesday, February 18, 2026"}
      text /0.component/0.vstack/1.grid/25.text {text="19"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Thursday, February 19, 2026"}
      text /0.component/0.vstack/1.grid/26.text {text="20"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Friday, February 20, 2026"}
      text /0.component/0.vstack/1.grid/27.text {text="21"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Saturday, February 21, 2026"}
      text /0.component/0.vstack/1.grid/28.text {text="22"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Sunday, February 22, 2026"}
      text /0.component/0.vstack/1.grid/29.text {text="23"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Monday, February 23, 2026"}
      text /0.component/0.vstack/1.grid/30.text {text="24"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Tuesday, February 24, 2026"}
      text /0.component/0.vstack/1.grid/31.text {text="25"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Wednesday, February 25, 2026"}
      text /0.component/0.vstack/1.grid/32.text {text="26"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Thursday, February 26, 2026"}
      text /0.component/0.vstack/1.grid/33.text {text="27"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Friday, February 27, 2026"}
      text /0.component/0.vstack/1.grid/34.text {text="28"} .frame{align="center", height=28, width=28} .background{fill="clear", shape="circle"} .accessibility{label="Saturday, February 28, 2026"}
    hstack /0.component/0.vstack/2.hstack {align="center"}
      button /0.component/0.vstack/2.hstack/0.button {style="bordered"}
        text /0.component/0.vstack/2.hstack/0.button/0.text {text="Today"}
      spacer /0.component/0.vstack/2.hstack/1.spacer {minLength=0}
      button /0.component/0.vstack/2.hstack/2.button {style="bordered"}
        text /0.component/0.vstack/2.hstack/2.button/0.text {text="Open Calendar"}
    text /0.component/0.vstack/3.text {text="Month view. Private calendar events are not accessed."} .font{index=9, style="caption"} .foreground{shade="secondary"}
)";

TEST_F(CalendarPopoverTest, TheTreeDumpsTheSameTwice) {
    // With no month set, this one date chooses both the page and the circle. February 2026 has no
    // blanks from Sunday, so day n is grid child 6 + n, and the accent stands on child 16, the
    // 10th.
    now = at("2026-02-10T08:00:00Z");
    const std::string dump = host().dump();
    EXPECT_EQ(dump, februaryDump);
    // A second host from the same fields must give the same text, so nothing that varies between
    // hosts, such as an address or a running count, may enter the dump.
    host_.reset();
    EXPECT_EQ(host().dump(), dump);
}

// With the application's ICU module: the locale's first weekday, names, title and spoken dates.
TEST_F(CalendarPopoverTest, TheLocaleDataGivesWeeksNamesAndDates) {
    // The simulated record gets the Linux plugin loader and processes before locale data is asked
    // for, as here the module is really loaded from disk. The fixture's destructor clears the
    // loader and entry points again.
    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    LocaleFormat::setLoader(&LocaleFormatModule::loadBesideExecutable);
    // Stops here if the module did not load; the German names below could not match without it.
    ASSERT_TRUE(LocaleFormat::hasLocaleData());
    month = at("2026-02-10T08:00:00Z");
    // The American and British rows share title and names and differ in the first weekday and the
    // order of the spoken date; the German row changes the words as well. The cells follow from 1
    // February being a Sunday: no blanks from Sunday, 6 from Monday.
    const struct {
        const char *locale;
        const char *title;
        std::vector<std::string> header;
        std::size_t cells;
        const char *firstDay;
    } cases[] = {
        {"en_US",
         "February 2026",
         {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
         7 + 28,
         "Sunday, February 1, 2026"},
        {"en_GB",
         "February 2026",
         {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
         7 + 34,
         "Sunday, 1 February 2026"},
        {"de_DE",
         "Februar 2026",
         {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
         7 + 34,
         "Sonntag, 1. Februar 2026"},
    };
    for (const auto &c : cases) {
        // Only the locale changes. The first weekday stays unset, so the week's start in each row
        // comes from the locale data.
        calendar.locale = c.locale;
        host_.reset();
        EXPECT_EQ(title(), c.title) << c.locale;
        EXPECT_EQ(weekdayRow(), c.header) << c.locale;
        EXPECT_EQ(grid().children.size(), c.cells) << c.locale;
        // Looking the day up by its full spoken date checks the wording and the order in one step,
        // and its text then shows that the label sits on the right cell.
        const ui::Node *first = host().find(ui::Query::label(c.firstDay));
        ASSERT_NE(first, nullptr) << c.locale;
        EXPECT_EQ(first->text(), "1");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
