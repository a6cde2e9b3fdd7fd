// The docks drawn to PNG files by the built program, as a user runs it: a temporary home with a
// settings file and a simulated desktop of two displays, the files it writes decoded and their
// pixels probed, and the user's folder left exactly as it was.
#include "Moorlane/shell/RenderDocks.h"
#include "Moorlane/tiles/LinkArtwork.h"
#include "core/model/DockItem.h"
#include "core/model/DockLink.h"
#include "core/model/DockTab.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "core/widgets/ShelfContents.h"
#include "foundation/ImageCodec.h"
#include "foundation/SystemError.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/SystemColors.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Request = RenderDocks::Request;
using Step = RenderDocks::Step;
using Kind = RenderDocks::Step::Kind;

TEST(RenderDocksArguments, AreReadOrRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> words;
        std::variant<Request, std::string> expected;
    };
    const auto at = [](Kind kind, Point point) { return Step{.kind = kind, .at = point}; };
    const Case cases[] = {
        {{"--render-docks", "out"}, Request{Path("out")}},
        {{"--render-docks", "out", "--pointer", "700,3.5"},
         Request{Path("out"), {at(Kind::pointer, {700, 3.5})}}},
        {{"--pointer", "-1e2,0", "--render-docks", "/tmp/a b"},
         Request{Path("/tmp/a b"), {at(Kind::pointer, {-100, 0})}}},
        {{}, "the output folder is missing"},
        {{"--render-docks"}, "--render-docks needs a value"},
        {{"--render-docks", ""}, "the output folder is empty"},
        {{"--render-docks", "a", "--render-docks", "b"}, "--render-docks is given twice"},
        {{"--render-docks", "a", "b"}, "unexpected argument \"b\""},
        {{"--render-docks", "a", "--pointer"}, "--pointer needs a value"},
        {{"--pointer", "1,2"}, "the output folder is missing"},
        // Every step comes in its order, as often as given.
        {{"--click", "10,2", "--render-docks", "out", "--pointer", "1,2", "--click", "10.5,2"},
         Request{
             Path("out"),
             {at(Kind::click, {10, 2}), at(Kind::pointer, {1, 2}), at(Kind::click, {10.5, 2})}}},
        {{"--render-docks", "a", "--click"}, "--click needs a value"},
        {{"--render-docks", "a", "--click", "1"}, "the click \"1\" is not two finite numbers X,Y"},
        {{"--press-shortcut", "--render-docks", "out", "--press-shortcut"},
         Request{Path("out"),
                 {Step{.kind = Kind::shortcut, .text = "windowSwitcherShortcut"},
                  Step{.kind = Kind::shortcut, .text = "windowSwitcherShortcut"}}}},
        {{"--render-docks", "o", "--right-click", "5,6", "--control-click", "7,8", "--status-menu",
          "--choose", "Edit Dock", "--shortcut", "focusShortcut"},
         Request{Path("o"),
                 {at(Kind::secondaryClick, {5, 6}), at(Kind::controlClick, {7, 8}),
                  Step{.kind = Kind::statusMenu}, Step{.kind = Kind::choose, .text = "Edit Dock"},
                  Step{.kind = Kind::shortcut, .text = "focusShortcut"}}}},
        // The files before a drag are its payload, from another application.
        {{"--render-docks", "o", "--drag", "1,2:3,4", "--file", "/a", "--file", "b c", "--drag",
          "5,6:-7,8.5", "--scroll", "9,10:0,-3"},
         Request{Path("o"),
                 {Step{.kind = Kind::drag, .at = {1, 2}, .to = {3, 4}},
                  Step{.kind = Kind::drag,
                       .at = {5, 6},
                       .to = {-7, 8.5},
                       .files = {Path("/a"), Path("b c")}},
                  Step{.kind = Kind::scroll, .at = {9, 10}, .to = {0, -3}}}}},
        {{"--render-docks", "o", "--key", "control+shift+d", "--key", "down", "--key", "a"},
         Request{Path("o"),
                 {Step{.kind = Kind::key,
                       .keyCode = platform::KeyCode::d,
                       .modifiers = platform::Modifier::control | platform::Modifier::shift},
                  Step{.kind = Kind::key, .keyCode = platform::KeyCode::downArrow},
                  Step{.kind = Kind::key, .keyCode = 0}}}},
        {{"--render-docks", "o", "--drag", "1,2"}, "the drag \"1,2\" is not two points X,Y:X,Y"},
        {{"--render-docks", "o", "--scroll", "1,2:x"},
         "the scroll \"1,2:x\" is not a point and lines X,Y:DX,DY"},
        {{"--render-docks", "o", "--key", "hyper+d"},
         "the key \"hyper+d\" is not a key with modifiers (\"control+d\")"},
        {{"--render-docks", "o", "--key", "control+"},
         "the key \"control+\" is not a key with modifiers (\"control+d\")"},
        {{"--render-docks", "o", "--shortcut", "quit"},
         "there is no shortcut \"quit\" (toggleShortcut, focusShortcut, windowSwitcherShortcut)"},
        {{"--render-docks", "o", "--choose", ""}, "the menu item's title is empty"},
        {{"--render-docks", "o", "--file", "/a"}, "--file is given without a --drag after it"},
        {{"--render-docks", "o", "--right-click", "1;2"},
         "the right click \"1;2\" is not two finite numbers X,Y"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RenderDocks::parse(c.words), c.expected) << ::testing::PrintToString(c.words);
    }
    for (const std::string pointer :
         {"1", "1,", ",1", "1,2,3", "nan,1", "1,inf", "1e999,0", "0x10,1", " 1,2", "1;2", "1,2 "}) {
        const auto parsed = RenderDocks::parse(
            std::vector<std::string>{"--render-docks", "a", "--pointer", pointer});
        EXPECT_EQ(parsed, (std::variant<Request, std::string>("the pointer \"" + pointer +
                                                              "\" is not two finite numbers X,Y")));
    }
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> filesUnder(const Path &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).native()] =
                testing::contentsOf(entry.path());
        }
    }
    return files;
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The pixels of a PNG file, straight alpha; nothing when it is no whole PNG.
std::optional<platform::Bitmap> decoded(const Path &file) {
    const std::string text = testing::contentsOf(file);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                              text.size());
    const auto layout = ImageCodec::pngLayout(bytes);
    if (!layout) {
        return std::nullopt;
    }
    const auto image = ImageCodec::decodePng(bytes, *layout, 8192);
    if (!image) {
        return std::nullopt;
    }
    const auto pixels = image->bytes();
    return platform::Bitmap{image->width, image->height, 1, {pixels.begin(), pixels.end()}};
}

int alphaAt(const platform::Bitmap &bitmap, int x, int y) { return bitmap.pixel(x, y)[3]; }

bool isDesktop(const std::uint8_t *pixel) {
    // The renderer's flat desktop colour, (0.22, 0.36, 0.52).
    return std::abs(pixel[0] - 56) <= 2 && std::abs(pixel[1] - 92) <= 2 &&
           std::abs(pixel[2] - 133) <= 2 && pixel[3] == 255;
}

// The desktop, or the desktop under a panel's faint pointer-catching black (alpha 0.02).
bool isBare(const std::uint8_t *pixel) {
    return std::abs(pixel[0] - 56) <= 4 && std::abs(pixel[1] - 92) <= 4 &&
           std::abs(pixel[2] - 133) <= 4 && pixel[3] == 255;
}

class RenderDocksRun : public testing::RadozovCommand {
  protected:
    void SetUp() override {
        RadozovCommand::SetUp();
        program = testing::builtBeside("moorlane");
        // Scales 2 and 1; the system dock on the second display, so that the first keeps its
        // bottom edge for a dock.
        temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
            {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
             "scale": 2, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}},
            {"id": 2, "uuid": ")" + testing::displayTwo + R"(", "name": "Side", "scale": 1,
             "frame": {"x": 800, "y": 0, "width": 600, "height": 400}}],
          "mainDisplayID": 1,
          "systemDock": {"display": 2}})");
        DockSettings settings;
        settings.didInitialImport = true;
        settings.addDockForNewDisplays = false;
        settings.tabStripVisibility = TabStripVisibility::always;
        bottom = *settings.addDock(testing::displayOne, DockEdge::bottom);
        left = *settings.addDock(testing::displayOne, DockEdge::left);
        settings.sharedTabs.tabs.front().layout.items = {DockItem::app("/Applications/Atlas.app"),
                                                         DockItem::separator(), DockItem::trash()};
        addSharedTabs(settings, {"Work", "Play"});
        const Bytes bytes = SettingsEncoding::encode(settings);
        temp.write("home/.config/Moorlane/settings.tabs-v4.json",
                   std::string(bytes.begin(), bytes.end()));
    }

    // Shared tabs of these names after the first, each holding the Trash.
    static void addSharedTabs(DockSettings &settings, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            DockTab tab;
            tab.id = Uuid::random();
            tab.name = name;
            tab.layout.items = {DockItem::trash()};
            settings.sharedTabs.tabs.push_back(tab);
        }
    }

    Path out(const std::string &name) const { return temp.path() / name; }
    Path file(const std::string &folder, const std::string &name) const {
        return out(folder) / name;
    }

    Uuid bottom;
    Uuid left;
};

TEST_F(RenderDocksRun, WritesEveryDisplayAndPanelAndChangesNothingOfTheUsers) {
    const Path settingsFolder = home() / ".config/Moorlane";
    const auto before = filesUnder(settingsFolder);
    // The pointer over the bottom dock's middle (screen points, origin bottom left).
    const std::vector<std::string> words = {"--render-docks", out("first").native(), "--pointer",
                                            "400,10"};
    const testing::Outcome first = run(words);
    ASSERT_EQ(first.status, 0) << first.err;

    const std::set<std::string> expected = {"display-1.png", "display-2.png",
                                            "dock-1-" + bottom.text() + ".png",
                                            "dock-1-" + left.text() + ".png"};
    std::set<std::string> printed;
    for (const std::string &line : linesOf(first.out)) {
        EXPECT_EQ(Path(line).parent_path(), out("first")) << line;
        printed.insert(Path(line).filename().native());
    }
    EXPECT_EQ(printed, expected) << first.out;
    std::set<std::string> written;
    for (const auto &[name, bytes] : filesUnder(out("first"))) {
        written.insert(name);
    }
    EXPECT_EQ(written, expected);

    const auto one = decoded(file("first", "display-1.png"));
    const auto two = decoded(file("first", "display-2.png"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->width, 1600);
    EXPECT_EQ(one->height, 1000);
    EXPECT_EQ(two->width, 600);
    EXPECT_EQ(two->height, 400);

    // The bottom dock's bar lies at the bottom middle of the first display; beside it, at the
    // bottom left corner, only the desktop.
    bool barAtBottom = false;
    for (int row = one->height - 1; row > one->height - 200 && !barAtBottom; --row) {
        barAtBottom = !isDesktop(one->pixel(one->width / 2, row));
    }
    EXPECT_TRUE(barAtBottom);
    EXPECT_TRUE(isDesktop(one->pixel(one->width / 2 - 760, one->height - 4)));
    // The left dock's bar at the middle of the left edge.
    bool barAtLeft = false;
    for (int column = 0; column < 200 && !barAtLeft; ++column) {
        barAtLeft = !isDesktop(one->pixel(column, one->height / 2));
    }
    EXPECT_TRUE(barAtLeft);
    // Beside the left bar, past a gap of desktop, its tab strip, always shown.
    {
        const int row = one->height / 2;
        int column = 0;
        // The margin between the display's edge and the bar, then the bar.
        while (column < 400 && isBare(one->pixel(column, row))) {
            ++column;
        }
        const int barStart = column;
        while (column < 400 && !isBare(one->pixel(column, row))) {
            ++column;
        }
        const int barEnd = column;
        while (column < 400 && isBare(one->pixel(column, row))) {
            ++column;
        }
        const int stripStart = column;
        while (column < 400 && !isBare(one->pixel(column, row))) {
            ++column;
        }
        EXPECT_GT(barEnd, barStart + 40);
        EXPECT_GT(stripStart, barEnd);
        EXPECT_GT(column - stripStart, 40) << "the strip's column of tab buttons";
        EXPECT_LT(column, 400);
    }
    // The bottom bar magnified under the pointer (x 400 points, 800 pixels): the hovered tile
    // rises higher above the display's edge than the first and the last tile, and its name
    // shows just above it.
    {
        // A row through the bar, above the margin at the display's edge.
        const int barRow = one->height - 20;
        const auto riseAt = [&](int column) {
            int row = barRow;
            while (row > 0 && !isBare(one->pixel(column, row))) {
                --row;
            }
            return barRow - row;
        };
        int barStart = 0;
        while (barStart < one->width && isBare(one->pixel(barStart, barRow))) {
            ++barStart;
        }
        int barEnd = one->width - 1;
        while (barEnd > 0 && isBare(one->pixel(barEnd, barRow))) {
            --barEnd;
        }
        ASSERT_LT(barStart, 800);
        ASSERT_GT(barEnd, 800);
        const int end = (barEnd - barStart) / 7;
        int first = 0;
        int last = 0;
        for (int offset = 0; offset < end; ++offset) {
            first = std::max(first, riseAt(barStart + offset));
            last = std::max(last, riseAt(barEnd - offset));
        }
        const int hovered = riseAt(800);
        EXPECT_GT(hovered, first + 10);
        EXPECT_GT(hovered, last + 10);
        int row = barRow - hovered;
        const int labelEdge = row;
        while (row > labelEdge - 60 && isBare(one->pixel(800, row))) {
            --row;
        }
        ASSERT_GT(row, labelEdge - 60) << "no hover label above the tile";
        const std::uint8_t *label = one->pixel(800, row - 4);
        EXPECT_LT(label[0] + label[1] + label[2], 3 * 80) << "the label's dark plate";
    }
    // The system dock's band along the bottom of the second display, the desktop above it.
    EXPECT_FALSE(isDesktop(two->pixel(two->width / 2, two->height - 2)));
    EXPECT_TRUE(isDesktop(two->pixel(two->width / 2, two->height / 2)));

    // A dock's own picture: the panel's content drawn, and around the bar nothing but the faint
    // black that keeps the pointer (alpha 0.02, about 5/255).
    const auto dock = decoded(file("first", "dock-1-" + bottom.text() + ".png"));
    ASSERT_TRUE(dock);
    int drawn = 0;
    for (int x = 0; x < dock->width; ++x) {
        for (int y = 0; y < dock->height; ++y) {
            drawn += alphaAt(*dock, x, y) > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_LE(alphaAt(*dock, 0, 0), 5);
    EXPECT_LE(alphaAt(*dock, dock->width - 1, 0), 5);

    const auto after = filesUnder(settingsFolder);
    EXPECT_EQ(after.size(), before.size());
    for (const auto &[name, bytes] : after) {
        EXPECT_TRUE(before.contains(name) && before.at(name) == bytes) << name;
    }
    // The same through the command's link, as ./scripts/run starts it.
    program = testing::radozovProgram();
    const testing::Outcome second =
        run({"--render-docks", out("second").native(), "--pointer", "400,10"});
    ASSERT_EQ(second.status, 0) << second.err;
    const auto firstFiles = filesUnder(out("first"));
    const auto secondFiles = filesUnder(out("second"));
    EXPECT_EQ(firstFiles.size(), secondFiles.size());
    for (const auto &[name, bytes] : firstFiles) {
        EXPECT_TRUE(secondFiles.contains(name) && secondFiles.at(name) == bytes) << name;
    }
}

// A click on a folder tile opens its stack panel above the tile before the pictures are taken;
// a second click on the tile closes it again.
TEST_F(RenderDocksRun, AClickOpensTheStackPanelAboveItsTileAndASecondClosesIt) {
    const Path stack = temp.write("Stack/Report.txt", "x").parent_path();
    temp.write("Stack/Notes.txt", "x");
    temp.write("Stack/Plan.txt", "x");
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.addDock(testing::displayOne, DockEdge::bottom);
    DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = stack.native()};
    folder.stackStyle = StackStyle::grid;
    settings.sharedTabs.tabs.front().layout.items = {folder};
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));

    // The one tile sits in the middle of the bottom bar of the first display (800 × 500 points,
    // scale 2); the panel's entries lie above it.
    const auto aboveTile = [&](const std::string &name, int clicks) {
        std::vector<std::string> words = {"--render-docks", out(name).native()};
        for (int i = 0; i < clicks; ++i) {
            words.insert(words.end(), {"--click", "400,20"});
        }
        const testing::Outcome outcome = run(words);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const auto display = decoded(file(name, "display-1.png"));
        EXPECT_TRUE(display);
        int drawn = 0;
        if (display) {
            for (int y = 150; y < 230; y += 2) {
                for (int x = 250; x < 550; x += 2) {
                    drawn += isBare(display->pixel(x * 2, display->height - 1 - y * 2)) ? 0 : 1;
                }
            }
        }
        return drawn;
    };
    EXPECT_EQ(aboveTile("none", 0), 0);
    EXPECT_GT(aboveTile("open", 1), 0);
    EXPECT_EQ(aboveTile("closed", 2), 0);
}

// A folder tile set to show a stack is drawn with its entries' picture, not the folder's icon:
// the listing and the entries' icons arrive before the picture is taken.
TEST_F(RenderDocksRun, AFolderTileSetToShowAStackIsDrawnWithItsEntries) {
    const Path stack = temp.write("Pile/Report.txt", "x").parent_path();
    temp.write("Pile/Notes.txt", "x");
    temp.write("Pile/Plan.txt", "x");
    const auto tilePixels = [&](const std::string &name, StackTileIcon icon) {
        DockSettings settings;
        settings.didInitialImport = true;
        settings.addDockForNewDisplays = false;
        settings.addDock(testing::displayOne, DockEdge::bottom);
        DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = stack.native()};
        folder.tileIcon = icon;
        settings.sharedTabs.tabs.front().layout.items = {folder};
        const Bytes bytes = SettingsEncoding::encode(settings);
        temp.write("home/.config/Moorlane/settings.tabs-v4.json",
                   std::string(bytes.begin(), bytes.end()));
        const testing::Outcome outcome = run({"--render-docks", out(name).native()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // The one tile sits in the middle of the bottom bar (800 × 500 points, scale 2).
        std::vector<std::uint8_t> pixels;
        if (const auto display = decoded(file(name, "display-1.png"))) {
            for (int y = 4; y < 60; ++y) {
                for (int x = 370; x < 430; ++x) {
                    const auto *pixel = display->pixel(x * 2, display->height - 1 - y * 2);
                    pixels.insert(pixels.end(), pixel, pixel + 4);
                }
            }
        }
        return pixels;
    };
    const auto standard = tilePixels("standard", StackTileIcon::standard);
    const auto stacked = tilePixels("stack", StackTileIcon::stack);
    ASSERT_FALSE(standard.empty());
    ASSERT_EQ(standard.size(), stacked.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < standard.size(); i += 4) {
        differing +=
            std::equal(standard.begin() + i, standard.begin() + i + 4, stacked.begin() + i) ? 0 : 1;
    }
    EXPECT_GT(differing, standard.size() / 4 / 10) << "the stack tile shows the folder's icon";
}

// One display of 800 × 500 points at scale 1, without the macOS Dock, and one bottom dock of
// these items that does not magnify.
Uuid writeOneDockWorld(platform::TemporaryFolder &temp, const std::vector<DockItem> &items,
                       const std::string &extraDesktop = "",
                       std::optional<WindowSwitcherShortcut> switcher = std::nullopt) {
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "scale": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}}],
      "mainDisplayID": 1, "systemDock": null)" + extraDesktop + "}");
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.magnification = false;
    settings.windowPreviews = true;
    settings.windowSwitcherShortcut = switcher;
    const Uuid dock = *settings.addDock(testing::displayOne, DockEdge::bottom);
    settings.sharedTabs.tabs.front().layout.items = items;
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));
    return dock;
}

// The contrast ratio of two opaque pixels, by their relative luminance.
double contrast(const std::uint8_t *a, const std::uint8_t *b) {
    const auto luminance = [](const std::uint8_t *p) {
        double sum = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int c = 0; c < 3; ++c) {
            const double v = p[c] / 255.0;
            sum += weights[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highest contrast to `fill` of any pixel in the rectangle (picture rows and columns).
double highestContrast(const platform::Bitmap &picture, const std::uint8_t *fill, int left, int top,
                       int right, int bottom) {
    double most = 1;
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.height - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, picture.width - 1); ++x) {
            most = std::max(most, contrast(picture.pixel(x, y), fill));
        }
    }
    return most;
}

// Where a link's tile square shows in a picture: the pixels within its gradient, from the colour
// lightened 18 % at the top to darkened 12 % at the bottom, and their bounds.
struct LinkSquare {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};
LinkSquare linkSquareIn(const platform::Bitmap &picture, const Url &url, int fromY, int toY) {
    const platform::Color colour = platform::systemColor(
        LinkArtwork::colors[static_cast<std::size_t>(DockLink::colorIndex(url, 8))],
        platform::Appearance::light);
    const auto within = [](double a, double b, int pixel) {
        return pixel >= std::min(a, b) * 255 - 8 && pixel <= std::max(a, b) * 255 + 8;
    };
    LinkSquare square;
    for (int y = fromY; y < toY; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t *p = picture.pixel(x, y);
            const double channels[3] = {colour.red, colour.green, colour.blue};
            bool inside = true;
            for (int c = 0; c < 3 && inside; ++c) {
                const double top = channels[c] + (1 - channels[c]) * 0.18;
                const double bottom = channels[c] * 0.88;
                inside = within(top, bottom, p[c]);
            }
            if (inside) {
                ++square.count;
                square.minX = std::min(square.minX, x);
                square.maxX = std::max(square.maxX, x);
                square.minY = std::min(square.minY, y);
                square.maxY = std::max(square.maxY, y);
            }
        }
    }
    return square;
}

// A link tile without other artwork is a rounded square in the link's colour with a globe badge
// near its lower right corner; two links of other hosts get their own colours.
TEST_F(RenderDocksRun, ALinkTileIsDrawnAsItsColouredSquareWithAGlobeBadge) {
    const Url shop = *DockLink::url("https://shop.example.org/");
    const Url docs = *DockLink::url("https://docs.moorlane.test/");
    ASSERT_NE(DockLink::colorIndex(shop, 8), DockLink::colorIndex(docs, 8));
    writeOneDockWorld(temp, {DockItem::link(shop), DockItem::link(docs, "Docs")});
    const testing::Outcome outcome = run({"--render-docks", out("links").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto bar = decoded(file("links", "display-1.png"));
    ASSERT_TRUE(bar);
    // Side by side in the middle of the bar, in their order.
    std::vector<int> lefts;
    for (const Url &url : {shop, docs}) {
        const LinkSquare square = linkSquareIn(*bar, url, bar->height - 100, bar->height);
        ASSERT_GT(square.count, 600) << "no square in the colour of " << url.absoluteString();
        const int side = square.maxX - square.minX + 1;
        EXPECT_NEAR(side, square.maxY - square.minY + 1, 3) << "a square";
        EXPECT_NEAR((square.minX + square.maxX) / 2, 400, 2 * side);
        lefts.push_back(square.minX);
        // The badge: light pixels (the globe in white at 0.85) right of and below the letter,
        // which ends at about 0.68 of the side; none in the same band at the left.
        const auto light = [&](int fromX, int toX) {
            int count = 0;
            for (int y = square.minY + side * 7 / 10 + 1; y <= square.maxY; ++y) {
                for (int x = fromX; x <= toX; ++x) {
                    const std::uint8_t *p = bar->pixel(x, y);
                    count += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
                }
            }
            return count;
        };
        EXPECT_GT(light(square.minX + side * 7 / 10 + 1, square.maxX), 3) << "no globe badge";
        EXPECT_EQ(light(square.minX, square.minX + side * 3 / 10 - 1), 0);
    }
    EXPECT_LT(lefts[0], lefts[1]);
}

// An application without an icon of its own shows its initial on a coloured plate: the letter's
// ink is centred on the plate, up and down as well as across.
TEST_F(RenderDocksRun, APlaceholderLetterIsCentredOnItsPlate) {
    writeOneDockWorld(
        temp, {DockItem::app("/Applications/Hollow.app", "org.example.hollow", "Hollow")},
        R"(, "applications": [{"pid": 300, "bundleID": "org.example.hollow", "name": "Hollow",
                               "bundlePath": "/Applications/Hollow.app"}])");
    const testing::Outcome outcome = run({"--render-docks", out("letter").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto display = decoded(file("letter", "display-1.png"));
    ASSERT_TRUE(display);
    // The plate: the most saturated pixels of the tile; the letter: the white ones inside it.
    int plateTop = display->height, plateBottom = -1, inkTop = display->height, inkBottom = -1;
    int plateLeft = display->width, plateRight = -1, inkLeft = display->width, inkRight = -1;
    for (int y = display->height - 90; y < display->height; ++y) {
        for (int x = 340; x < 460; ++x) {
            const std::uint8_t *p = display->pixel(x, y);
            const int high = std::max({p[0], p[1], p[2]});
            const int low = std::min({p[0], p[1], p[2]});
            if (high - low > 90) {
                plateTop = std::min(plateTop, y);
                plateBottom = std::max(plateBottom, y);
                plateLeft = std::min(plateLeft, x);
                plateRight = std::max(plateRight, x);
            }
        }
    }
    ASSERT_GT(plateBottom - plateTop, 20) << "no plate";
    for (int y = plateTop; y <= plateBottom; ++y) {
        for (int x = plateLeft; x <= plateRight; ++x) {
            const std::uint8_t *p = display->pixel(x, y);
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    ASSERT_GT(inkBottom - inkTop, 5) << "no letter";
    EXPECT_NEAR((inkTop + inkBottom) / 2.0, (plateTop + plateBottom) / 2.0, 1.5);
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, (plateLeft + plateRight) / 2.0, 1.5);
}

// The tab switcher's card on a 40-point dock reads on both kinds of display: the tab's name on
// one of two pixels a point, and its initial, filling the card, on one of one pixel a point,
// where the name would be five pixels high. Either way the label's ink stands out of the card
// and is tall enough to read.
TEST_F(RenderDocksRun, TheTabCardOfAFortyPointDockCanBeRead) {
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "scale": 2, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}},
        {"id": 2, "uuid": ")" + testing::displayTwo + R"(", "name": "Side", "scale": 1,
         "frame": {"x": 800, "y": 0, "width": 600, "height": 400}}],
      "mainDisplayID": 1, "systemDock": null})");
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.magnification = false;
    settings.iconSize = 40;
    const Uuid docks[] = {*settings.addDock(testing::displayOne, DockEdge::bottom),
                          *settings.addDock(testing::displayTwo, DockEdge::bottom)};
    DockTab &first = settings.sharedTabs.tabs.front();
    first.name = "Work";
    first.color = TabColor::red;
    first.layout.items = {DockItem::trash()};
    addSharedTabs(settings, {"Play", "Home"});
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));
    const testing::Outcome outcome = run({"--render-docks", out("cards").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    for (int display = 1; display <= 2; ++display) {
        const auto dock = decoded(file("cards", "dock-" + std::to_string(display) + "-" +
                                                    docks[display - 1].text() + ".png"));
        ASSERT_TRUE(dock) << outcome.out;
        const int scale = display == 1 ? 2 : 1;
        // The front card, in the red tab's colour, in the first tile.
        int left = dock->width, right = -1, top = dock->height, bottom = -1;
        for (int y = 0; y < dock->height; ++y) {
            for (int x = 0; x < 60 * scale && x < dock->width; ++x) {
                const std::uint8_t *p = dock->pixel(x, y);
                if (p[3] > 200 && p[0] > 200 && p[1] < 120 && p[2] < 120) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(right - left, 10 * scale) << "no red card on display " << display;
        // Clear of the rounded corners, where the plate shows.
        const int corner = (right - left) / 7 + 1;
        const std::uint8_t *fill = dock->pixel(left + corner, (top + bottom) / 2);
        int inkTop = dock->height, inkBottom = -1, inkLeft = dock->width, inkRight = -1;
        double strongest = 1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left + corner; x <= right - corner; ++x) {
                const double ratio = contrast(dock->pixel(x, y), fill);
                strongest = std::max(strongest, ratio);
                if (ratio >= 3) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        const int height = inkBottom - inkTop + 1;
        const int width = inkRight - inkLeft + 1;
        EXPECT_GE(strongest, 4.5) << "display " << display;
        EXPECT_GE(height, 6) << "the label is too small to read on display " << display;
        if (scale == 2) {
            EXPECT_GT(width, 3 * height) << "the name \"Work\"";
        } else {
            EXPECT_LT(width, 2 * height) << "the initial W";
        }
    }
}

// A click on a weather, calendar or shelf tile opens its popover above the tile: the render
// writes it as a picture of its own, named after its display and dock, and it shows in the
// display's picture; each of the three is another panel.
TEST_F(RenderDocksRun, AClickOnAnInformationTileWritesItsPopover) {
    std::set<std::string> pictures;
    for (const DockWidget kind : {DockWidget::weather, DockWidget::calendar, DockWidget::shelf}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        const Uuid dock = writeOneDockWorld(temp, {DockItem::widgetItem(kind)});
        const std::string name(rawValue(kind));
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native(), "--click", "400,30"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const Path popover = file(name, "popover-1-" + dock.text() + ".png");
        EXPECT_NE(outcome.out.find(popover.native()), std::string::npos) << outcome.out;
        const auto panel = decoded(popover);
        ASSERT_TRUE(panel) << "no picture of the popover";
        EXPECT_GE(panel->width, 320);
        EXPECT_GE(panel->height, 180);
        pictures.insert(testing::contentsOf(popover));
        // Above the tile in the display's picture, where the desktop showed before.
        const auto display = decoded(file(name, "display-1.png"));
        ASSERT_TRUE(display);
        EXPECT_FALSE(isBare(display->pixel(400, display->height - 1 - 140)));
    }
    EXPECT_EQ(pictures.size(), 3u) << "two popovers look the same";
}

// How many pixels of a picture's rectangle (columns left to right, rows top to bottom) pass.
int countIn(const platform::Bitmap &picture, int left, int top, int right, int bottom,
            const std::function<bool(const std::uint8_t *)> &passes) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, picture.height); ++y) {
        for (int x = std::max(0, left); x < std::min(right, picture.width); ++x) {
            count += passes(picture.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The rows of a picture's columns that hold a passing pixel, as runs [first, last].
std::vector<std::pair<int, int>> rowRuns(const platform::Bitmap &picture, int left, int right,
                                         const std::function<bool(const std::uint8_t *)> &passes) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < picture.height; ++y) {
        if (countIn(picture, left, y, right, y + 1, passes) == 0) {
            continue;
        }
        if (!runs.empty() && runs.back().second == y - 1) {
            runs.back().second = y;
        } else {
            runs.emplace_back(y, y);
        }
    }
    return runs;
}

std::function<bool(const std::uint8_t *)> near(platform::Color c, int tolerance) {
    return [c, tolerance](const std::uint8_t *p) {
        return std::abs(p[0] - int(c.red * 255)) <= tolerance &&
               std::abs(p[1] - int(c.green * 255)) <= tolerance &&
               std::abs(p[2] - int(c.blue * 255)) <= tolerance;
    };
}

// Texts in the label colour: near black on the light material.
bool isInk(const std::uint8_t *p) { return p[0] < 90 && p[1] < 90 && p[2] < 90 && p[3] == 255; }

// The popovers show what their trees hold, drawn on the popover's material: the weather
// popover's headline, its consent button's bezel and its licence link in the accent colour; the
// calendar's month grid, a column of digits under each weekday and today on its accent circle;
// the shelf's entries, one row of ink for each, the missing one's note in orange.
TEST_F(RenderDocksRun, ThePopoverPicturesShowTheirContents) {
    const platform::Appearance light = platform::Appearance::light;
    const platform::Color accent =
        platform::systemColor(platform::SystemColor::controlAccent, light);
    const platform::Color orange = platform::systemColor(platform::SystemColor::orange, light);
    // The secondary label colour, black at a half, over the light material.
    const platform::Color secondary{0.49, 0.49, 0.49, 1};
    const auto render = [&](DockItem item) {
        const Uuid dock = writeOneDockWorld(temp, {item});
        const std::string name(rawValue(*item.widget));
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native(), "--click", "400,30"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const auto picture = decoded(file(name, "popover-1-" + dock.text() + ".png"));
        EXPECT_TRUE(picture) << name;
        return picture.value_or(platform::Bitmap{});
    };

    {
        SCOPED_TRACE("weather");
        const platform::Bitmap weather = render(DockItem::widgetItem(DockWidget::weather));
        ASSERT_GE(weather.width, 320);
        // The padding is clear; the headline's ink starts under it.
        EXPECT_EQ(countIn(weather, 0, 0, weather.width, 14, isInk), 0);
        const auto runs = rowRuns(weather, 18, 302, isInk);
        ASSERT_GE(runs.size(), 6u) << "too few lines of text";
        EXPECT_NEAR(runs.front().first, 22, 6) << "the headline";
        EXPECT_GT(countIn(weather, 18, runs.front().first, 302, runs.front().second + 1, isInk),
                  300);
        // The licence link: a line of accent-coloured text.
        EXPECT_GT(countIn(weather, 18, 0, 302, weather.height, near(accent, 30)), 60);
        // The rounded corners of the plate stay clear.
        EXPECT_LT(weather.pixel(0, 0)[3], 40);
        EXPECT_GE(weather.pixel(weather.width / 2, weather.height / 2)[3], 250);
    }
    {
        SCOPED_TRACE("calendar");
        const platform::Bitmap calendar = render(DockItem::widgetItem(DockWidget::calendar));
        ASSERT_GE(calendar.width, 320);
        // Today's circle: the accent at a quarter over the light plate, 28 points across.
        const platform::Color tinted{0.98 + (accent.red - 0.98) * 0.25,
                                     0.98 + (accent.green - 0.98) * 0.25,
                                     0.98 + (accent.blue - 0.98) * 0.25, 1};
        const int circle =
            countIn(calendar, 0, 0, calendar.width, calendar.height, near(tinted, 12));
        EXPECT_GT(circle, 400) << "no circle for today";
        EXPECT_LT(circle, 900);
        // Seven columns of cells, each holding digits in rows of their own below the header.
        const double column = (320 - 2 * 18) / 7.0;
        for (int c = 0; c < 7; ++c) {
            const int left = int(18 + c * column) + 2;
            const int right = int(18 + (c + 1) * column) - 2;
            const auto runs = rowRuns(calendar, left, right, isInk);
            EXPECT_GE(runs.size(), 5u) << "column " << c << " lacks its days";
        }
    }
    {
        SCOPED_TRACE("shelf");
        DockItem item = DockItem::widgetItem(DockWidget::shelf);
        const Path report = temp.write("home/Documents/Quarterly Report.pdf", "%PDF");
        const Path notes = temp.write("home/Documents/Notes.txt", "notes");
        ShelfContents contents;
        contents.add(
            {{.id = Uuid::random(), .path = report.native(), .name = "Quarterly Report.pdf"},
             {.id = Uuid::random(), .path = notes.native(), .name = "Notes.txt"},
             {.id = Uuid::random(), .path = "/nowhere/Gone.key", .name = "Gone.key"}},
            item.id, 1);
        const Bytes bytes = contents.encoded();
        temp.write("home/.config/Moorlane/shelf.json", std::string(bytes.begin(), bytes.end()),
                   0600);
        const platform::Bitmap shelf = render(item);
        ASSERT_GE(shelf.width, 320);
        // Right of the icons: the header's button, the names of the two files found in the label
        // colour, then the footer's button; the folders and the missing name in the secondary
        // colour, each a line of its own.
        EXPECT_GE(rowRuns(shelf, 56, 260, isInk).size(), 4u) << "too few rows";
        EXPECT_GE(rowRuns(shelf, 56, 260, near(secondary, 20)).size(), 3u);
        // The missing entry's note and the footer's warning in orange.
        EXPECT_GT(countIn(shelf, 0, 0, shelf.width, shelf.height, near(orange, 30)), 80);
    }
}

// The hover preview's window titles read light on its dark material, at a contrast of at least
// 4.5:1.
TEST_F(RenderDocksRun, PreviewTitlesAreLegibleOnTheirDarkPanel) {
    writeOneDockWorld(temp,
                      {DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas")},
                      R"(, "permissions": {"accessibility": true, "screenCapture": true},
          "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                            "bundlePath": "/Applications/Atlas.app"}],
          "windows": [
            {"number": 5001, "pid": 300, "ownerName": "Atlas", "title": "Moorlane Start Page",
             "bounds": {"x": 20, "y": 40, "width": 240, "height": 160}},
            {"number": 5002, "pid": 300, "ownerName": "Atlas", "title": "Weather Forecast",
             "bounds": {"x": 540, "y": 40, "width": 240, "height": 160}}])");
    const testing::Outcome outcome =
        run({"--render-docks", out("preview").native(), "--pointer", "400,30"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto display = decoded(file("preview", "display-1.png"));
    ASSERT_TRUE(display);
    // The panel's fill: the dark material over the desktop, found up from the bar at x 400.
    const auto isFill = [](const std::uint8_t *p) {
        return std::abs(p[0] - 37) <= 6 && std::abs(p[1] - 42) <= 6 && std::abs(p[2] - 51) <= 6;
    };
    int bottom = display->height - 70;
    while (bottom > 0 && !isFill(display->pixel(400, bottom))) {
        --bottom;
    }
    ASSERT_GT(bottom, 0) << "no preview panel above the tile";
    int left = 400;
    while (left > 0 && !isBare(display->pixel(left - 1, bottom - 4))) {
        --left;
    }
    int right = 400;
    while (right < display->width - 1 && !isBare(display->pixel(right + 1, bottom - 4))) {
        ++right;
    }
    const std::uint8_t *fill = display->pixel(400, bottom);
    // The cells' titles lie in their lowest 26 points, below any window picture.
    EXPECT_GE(highestContrast(*display, fill, left + 8, bottom - 26, right - 8, bottom), 4.5);
}

// The window switcher opened by its shortcut switches to the row a person clicks once "Switch
// window" is clicked, at once after it opened: the panel closes with the switch. The selected
// row's title and detail read white on the selection.
TEST_F(RenderDocksRun, TheSwitcherSwitchesToTheClickedRowAndItsSelectionIsLegible) {
    writeOneDockWorld(
        temp, {DockItem::trash()}, R"(, "permissions": {"accessibility": true},
          "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                            "bundlePath": "/Applications/Atlas.app"},
                           {"pid": 301, "bundleID": "org.example.board", "name": "Board",
                            "bundlePath": "/Applications/Board.app"}],
          "windows": [
            {"number": 7, "pid": 300, "ownerName": "Atlas", "title": "Ledger",
             "bounds": {"x": 40, "y": 300, "width": 200, "height": 100}},
            {"number": 8, "pid": 301, "ownerName": "Board", "title": "Plan",
             "bounds": {"x": 560, "y": 300, "width": 200, "height": 100}}])",
        WindowSwitcherShortcut{.keyCode = 48, .modifiers = {ShortcutModifiers::option}});
    const testing::Outcome opened =
        run({"--render-docks", out("opened").native(), "--press-shortcut"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const auto switcher = decoded(file("opened", "switcher-1.png"));
    ASSERT_TRUE(switcher) << opened.out;
    // Where it stands on the display: down the middle column (no other window there) from
    // below the menu bar, and its width.
    const auto display = decoded(file("opened", "display-1.png"));
    ASSERT_TRUE(display);
    int switcherTop = 30;
    while (switcherTop < display->height && isDesktop(display->pixel(400, switcherTop))) {
        ++switcherTop;
    }
    const int switcherLeft = (display->width - switcher->width) / 2;
    ASSERT_LT(switcherTop, display->height / 2);
    ASSERT_EQ(display->pixel(switcherLeft - 1, switcherTop + 10)[0],
              display->pixel(10, switcherTop + 10)[0])
        << "the switcher is not centred";
    const std::pair<int, int> switcherFrame{switcherLeft, switcherTop};
    // Its rows hold the applications' icons (Atlas orange, Board yellow: plates take their
    // colour from the bundle identifier) at the left.
    int boardRow = -1;
    for (int y = 0; y < switcher->height && boardRow < 0; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint8_t *p = switcher->pixel(x, y);
            if (p[0] > 200 && p[1] > 190 && p[2] < 40) {
                boardRow = y;
                break;
            }
        }
    }
    ASSERT_GE(boardRow, 0) << "no row of Board's window";
    // Screen points of that row and of "Switch window" (bottom right of the panel).
    const int rowX = switcherFrame.first + switcher->width / 2;
    const int rowY = 500 - (switcherFrame.second + boardRow + 6);
    const int buttonX = switcherFrame.first + switcher->width - 70;
    const int buttonY = 500 - (switcherFrame.second + switcher->height - 27);
    const std::string row = std::to_string(rowX) + "," + std::to_string(rowY);
    const std::string button = std::to_string(buttonX) + "," + std::to_string(buttonY);

    const testing::Outcome selected =
        run({"--render-docks", out("selected").native(), "--press-shortcut", "--click", row});
    ASSERT_EQ(selected.status, 0) << selected.err;
    const auto chosen = decoded(file("selected", "switcher-1.png"));
    ASSERT_TRUE(chosen);
    // The selection's fill, left of the row's texts, and the texts' contrast to it.
    int top = -1;
    int bottom = -1;
    const auto isSelection = [](const std::uint8_t *p) {
        return p[2] > 180 && p[0] < 40 && p[1] > 60 && p[1] < 140;
    };
    for (int y = 0; y < chosen->height; ++y) {
        if (isSelection(chosen->pixel(chosen->width - 30, y))) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GT(bottom - top, 20) << "no selected row";
    const std::uint8_t *fill = chosen->pixel(chosen->width - 30, (top + bottom) / 2);
    const int middle = (top + bottom) / 2;
    EXPECT_GE(highestContrast(*chosen, fill, 60, top + 2, chosen->width - 40, middle), 4.5)
        << "the title";
    EXPECT_GE(highestContrast(*chosen, fill, 60, middle + 1, chosen->width - 40, bottom - 2), 4.5)
        << "the detail";

    const testing::Outcome switched = run({"--render-docks", out("switched").native(),
                                           "--press-shortcut", "--click", row, "--click", button});
    ASSERT_EQ(switched.status, 0) << switched.err;
    EXPECT_FALSE(std::filesystem::exists(file("switched", "switcher-1.png")))
        << "the switcher stayed open";
    const auto after = decoded(file("switched", "display-1.png"));
    ASSERT_TRUE(after);
    EXPECT_TRUE(isDesktop(after->pixel(400, 250))) << "the switcher stayed open";
}

// The information tiles show the machine's readings of the moment the picture is drawn: the
// memory in use as /proc tells it, and the clock in the session's time zone.
TEST_F(RenderDocksRun, InformationTilesShowTheReadingsAndTheClockOfTheMoment) {
    writeOneDockWorld(
        temp, {DockItem::widgetItem(DockWidget::memory), DockItem::widgetItem(DockWidget::clock)});
    const auto tiles = [&](const std::string &name, const std::string &zone, int availableKiB) {
        const Path proc = temp.path() / ("proc-" + name);
        temp.write("proc-" + name + "/meminfo", "MemTotal:       1000000 kB\nMemAvailable:    " +
                                                    std::to_string(availableKiB) + " kB\n");
        temp.write("proc-" + name + "/stat", "cpu  100 0 100 800 0 0 0 0 0 0\n");
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native()},
                {{"TZ", zone}, {"MOORLANE_TEST_PROC_ROOT", proc.native()}});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // The two tiles in the middle of the bar: memory left of x 400, the clock right of it.
        std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> pixels;
        if (const auto display = decoded(file(name, "display-1.png"))) {
            for (int y = display->height - 60; y < display->height; ++y) {
                for (int x = 340; x < 460; ++x) {
                    const std::uint8_t *p = display->pixel(x, y);
                    auto &side = x < 400 ? pixels.first : pixels.second;
                    side.insert(side.end(), p, p + 3);
                }
            }
        }
        return pixels;
    };
    const auto quarter = tiles("quarter", "UTC", 750000);
    const auto half = tiles("half", "UTC", 500000);
    const auto shifted = tiles("shifted", "Asia/Kolkata", 500000);
    ASSERT_FALSE(quarter.first.empty());
    EXPECT_NE(quarter.first, half.first) << "the memory tile does not follow the readings";
    // Half an hour apart from UTC whenever it runs: another time on the clock.
    EXPECT_NE(half.second, shifted.second) << "the clock does not follow the time zone";
}

// The clock reads as the session's locale writes a time, as in the running application: in a
// zone where it is the afternoon now, "C" (written as en_US_POSIX writes it, with the hours of a
// 12-hour clock) and "de_DE" (24 hours) draw other hours on the tile.
TEST_F(RenderDocksRun, TheClockFollowsTheSessionsLocale) {
    writeOneDockWorld(temp, {DockItem::widgetItem(DockWidget::clock)});
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // An Etc zone's sign is the reverse of its offset: "Etc/GMT-3" is three hours ahead of UTC.
    int ahead = (15 - utc.tm_hour + 24) % 24;
    if (ahead > 14) {
        ahead -= 24;
    }
    const std::string zone = ahead == 0 ? "UTC"
                                        : "Etc/GMT" + std::string(ahead > 0 ? "-" : "+") +
                                              std::to_string(std::abs(ahead));
    const auto clock = [&](const std::string &name, const std::string &locale) {
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native()}, {{"TZ", zone}, {"LC_ALL", locale}});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::vector<std::uint8_t> pixels;
        if (const auto display = decoded(file(name, "display-1.png"))) {
            for (int y = display->height - 60; y < display->height; ++y) {
                for (int x = 370; x < 430; ++x) {
                    const std::uint8_t *p = display->pixel(x, y);
                    pixels.insert(pixels.end(), p, p + 3);
                }
            }
        }
        return pixels;
    };
    const auto posix = clock("posix", "C.UTF-8");
    const auto german = clock("german", "de_DE.UTF-8");
    ASSERT_FALSE(posix.empty());
    EXPECT_NE(posix, german) << "the clock does not follow the locale";
}

TEST_F(RenderDocksRun, AWrongCallExitsTwoAndAFolderThatCannotBeMadeExitsOne) {
    const std::vector<std::string> wrong[] = {
        {"--render-docks"},
        {"--render-docks", out("a").native(), "extra"},
        {"--render-docks", out("a").native(), "--pointer", "1,nan"},
    };
    for (const auto &words : wrong) {
        const testing::Outcome outcome = run(words);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(words);
        EXPECT_NE(outcome.err.find(std::string(RenderDocks::usage)), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    temp.write("plain", "a file");
    const Path blocked = temp.path() / "plain/inside";
    const testing::Outcome outcome = run({"--render-docks", blocked.native()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cannot make the folder " + blocked.native() + ": "),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

// A fresh start on the standard world: no description, no settings file. The first start's dock
// at the bottom of the only display is shown (the macOS Dock is at the left edge) and drawn.
// Shortcuts actions given with the render run after its start, on its virtual time: hidden docks
// leave no panel to draw, and a dock switched off there is written nowhere.
TEST_F(RenderDocksRun, ShortcutsActionsRunBeforeTheRenderAndWriteNothing) {
    const Path settingsFolder = home() / ".config/Moorlane";
    const auto before = filesUnder(settingsFolder);
    const testing::Outcome outcome =
        run({"--render-docks", out("intents").native(), "--run-intent", "SwitchDockIntent",
             "--intent-arg", "dock=" + left.text(), "--intent-arg", "state=off", "--run-intent",
             "ToggleDocksIntent"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_GE(lines.size(), 3u) << outcome.out;
    EXPECT_EQ(lines[0], R"({"dialog":"Left dock on Studio is off","intent":"SwitchDockIntent",)"
                        R"("ok":true,"value":false})");
    EXPECT_EQ(lines[1],
              R"({"dialog":"Docks hidden","intent":"ToggleDocksIntent","ok":true,"value":false})");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_TRUE(Path(lines[i]).filename().native().starts_with("display-")) << lines[i];
    }
    EXPECT_EQ(filesUnder(settingsFolder), before);
}

// An action's identifier or argument that is not UTF-8 is refused with the action's one failure
// line, its text shown mended, and the actions after it still run.
TEST_F(RenderDocksRun, ShortcutsActionsWithWordsThatAreNotTextFailWithTheirLine) {
    const std::string hint =
        " is not valid UTF-8 text. Give actions and their values as UTF-8 text. Nothing was "
        "changed.";
    const std::string mended = "\xEF\xBF\xBD"; // U+FFFD
    const testing::Outcome outcome =
        run({"--render-docks",   out("bytes").native(), "--run-intent",
             "SwitchDockIntent", "--intent-arg",        "dock=\xFF\xFE",
             "--intent-arg",     "state=off",           "--run-intent",
             "Toggle\xC3Intent", "--run-intent",        "LoadPresetIntent",
             "--intent-arg",     "preset=1\x80",        "--run-focus-filter",
             "preset=\xFF",      "--run-intent",        "SwitchDockIntent",
             "--intent-arg",     "dock=" + left.text(), "--intent-arg",
             "state=off"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_GE(lines.size(), 5u) << outcome.out;
    const nlohmann::json expected[] = {
        {{"intent", "SwitchDockIntent"},
         {"ok", false},
         {"failure", "The argument \"dock=" + mended + mended + "\"" + hint}},
        {{"intent", "Toggle" + mended + "Intent"},
         {"ok", false},
         {"failure", "The action \"Toggle" + mended + "Intent\"" + hint}},
        {{"intent", "LoadPresetIntent"},
         {"ok", false},
         {"failure", "The argument \"preset=1" + mended + "\"" + hint}},
        {{"intent", "DockFocusFilter"},
         {"ok", false},
         {"failure", "The argument \"preset=" + mended + "\"" + hint}},
        {{"dialog", "Left dock on Studio is off"},
         {"intent", "SwitchDockIntent"},
         {"ok", true},
         {"value", false}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(nlohmann::json::parse(lines[i]), expected[i]) << lines[i];
    }
}

TEST_F(RenderDocksRun, AFreshStartOnTheStandardWorldDrawsItsDock) {
    const Path settingsFolder = home() / ".config/Moorlane";
    std::filesystem::remove(settingsFolder / "simulated-desktop.json");
    std::filesystem::remove(settingsFolder / "settings.tabs-v4.json");
    const testing::Outcome outcome = run({"--render-docks", out("fresh").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> docks;
    for (const std::string &line : linesOf(outcome.out)) {
        if (Path(line).filename().native().starts_with("dock-1-")) {
            docks.push_back(line);
        }
    }
    ASSERT_EQ(docks.size(), 1u) << outcome.out << outcome.err;
    const auto dock = decoded(Path(docks.front()));
    ASSERT_TRUE(dock);
    EXPECT_GT(dock->width, dock->height); // a bar along the bottom edge
}

// With Accessibility trusted, another application's window over the bottom dock ends above its
// bar, and a full-screen window on a display whose left dock makes room is fitted beside it.
TEST_F(RenderDocksRun, WindowsEndAboveTheBarAndAFullScreenWindowMakesRoom) {
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "scale": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}},
        {"id": 2, "uuid": ")" + testing::displayTwo + R"(", "name": "Side", "scale": 1,
         "frame": {"x": 800, "y": 0, "width": 600, "height": 400}}],
      "mainDisplayID": 1,
      "systemDock": {"display": 2},
      "permissions": {"accessibility": true},
      "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas"},
                       {"pid": 301, "bundleID": "org.example.board", "name": "Board"}],
      "windows": [
        {"number": 7, "pid": 300, "ownerName": "Atlas",
         "bounds": {"x": 50, "y": 24, "width": 700, "height": 476}},
        {"number": 8, "pid": 301, "ownerName": "Board", "fullScreen": true,
         "bounds": {"x": 800, "y": 0, "width": 600, "height": 400},
         "windowedBounds": {"x": 900, "y": 100, "width": 300, "height": 200}}]})");
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.addDock(testing::displayOne, DockEdge::bottom);
    const Uuid side = *settings.addDock(testing::displayTwo, DockEdge::left);
    for (DockConfig &dock : settings.docks) {
        if (dock.id == side) {
            dock.fullScreenBehavior = FullScreenBehavior::makeRoom;
        }
    }
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));

    const testing::Outcome outcome = run({"--render-docks", out("placed").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto one = decoded(file("placed", "display-1.png"));
    const auto two = decoded(file("placed", "display-2.png"));
    ASSERT_TRUE(one && two);
    // Left of the bar, where the window reached the bottom edge before, the desktop shows.
    EXPECT_TRUE(isDesktop(one->pixel(60, one->height - 1)));
    EXPECT_FALSE(isDesktop(one->pixel(60, one->height / 2)));
    // Out of full screen: the dock's strip along the left edge is free, the rest is the window.
    EXPECT_TRUE(isBare(two->pixel(2, 10)));
    EXPECT_FALSE(isBare(two->pixel(two->width / 2, 10)));
}

// The pointer resting on an application tile: the render waits for the hover delay, the window
// list and the pictures, and draws the preview panel above the tile with one cell per window.
// With screen recording granted each cell holds its window's simulated picture; without it the
// cells show the application's icon and the permission hint lies below them.
TEST_F(RenderDocksRun, APointerRestingOnAnApplicationTileShowsItsWindowPreview) {
    const auto describe = [&](bool screenCapture) {
        temp.write("home/.config/Moorlane/simulated-desktop.json",
                   R"({"displays": [
            {"id": 1, "uuid": ")" +
                       testing::displayOne + R"(", "name": "Studio", "main": true,
             "scale": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}}],
          "mainDisplayID": 1,
          "systemDock": null,
          "permissions": {"accessibility": true, "screenCapture": )" +
                       std::string(screenCapture ? "true" : "false") + R"(},
          "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                            "bundlePath": "/Applications/Atlas.app"}],
          "windows": [
            {"number": 5001, "pid": 300, "ownerName": "Atlas", "title": "Report",
             "bounds": {"x": 20, "y": 40, "width": 240, "height": 160}},
            {"number": 5002, "pid": 300, "ownerName": "Atlas", "title": "Notes",
             "bounds": {"x": 540, "y": 40, "width": 240, "height": 160}}]})");
    };
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.windowPreviews = true;
    // Longer than the bar takes to settle: the render waits for the preview itself.
    settings.windowPreviewDelay = 1.5;
    settings.magnification = false;
    settings.addDock(testing::displayOne, DockEdge::bottom);
    settings.sharedTabs.tabs.front().layout.items = {
        DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas")};
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));

    const auto render = [&](const std::string &name, bool screenCapture) {
        describe(screenCapture);
        // On the tile in the middle of the bottom bar (screen points, origin bottom left).
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native(), "--pointer", "400,30"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return decoded(file(name, "display-1.png"));
    };
    // The panel's dark material over the desktop, a window's picture (a light plate), and the
    // application's orange icon.
    const auto isPanel = [](const std::uint8_t *p) {
        return !isBare(p) && p[0] < 80 && p[1] < 80 && p[2] < 90;
    };
    const auto isPicture = [](const std::uint8_t *p) {
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    const auto isIcon = [](const std::uint8_t *p) {
        return p[0] > 200 && p[1] > 100 && p[1] < 190 && p[2] < 90;
    };
    struct Panel {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        // The most runs of pictures and of icons on one row, and the widest picture run.
        int pictureRuns = 0;
        int iconRuns = 0;
        int widestPicture = 0;
        // Something drawn in the panel's lowest 30 rows right of x 550 (the hint's button).
        bool drawnAtBottomRight = false;
    };
    // The panel found up from the bar along its left margin (x 169), then measured row by row.
    const auto panelOf = [&](const platform::Bitmap &display) -> std::optional<Panel> {
        Panel panel;
        int row = display.height - 80;
        while (row > 0 && !isPanel(display.pixel(169, row))) {
            --row;
        }
        if (row == 0) {
            return std::nullopt;
        }
        panel.bottom = row;
        while (row > 0 && isPanel(display.pixel(169, row))) {
            --row;
        }
        panel.top = row + 1;
        const int middle = (panel.top + panel.bottom) / 2;
        panel.left = 169;
        while (panel.left > 0 && !isBare(display.pixel(panel.left - 1, middle))) {
            --panel.left;
        }
        panel.right = 169;
        while (panel.right < display.width - 1 && !isBare(display.pixel(panel.right + 1, middle))) {
            ++panel.right;
        }
        const std::uint8_t *fill = display.pixel(169, middle);
        const auto differs = [&](const std::uint8_t *p) {
            return std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) >
                   24;
        };
        for (int y = panel.top; y <= panel.bottom; ++y) {
            // Runs of drawn pixels; a run holding orange is an icon, one of 100 pixels or more
            // of light ones a picture.
            int pictures = 0;
            int icons = 0;
            int run = 0;
            bool orange = false;
            for (int x = panel.left; x <= panel.right + 1; ++x) {
                const std::uint8_t *p = display.pixel(std::min(x, panel.right), y);
                if (x <= panel.right && differs(p)) {
                    run += isPicture(p) ? 1 : 0;
                    orange = orange || isIcon(p);
                } else {
                    icons += orange ? 1 : 0;
                    pictures += !orange && run >= 100 ? 1 : 0;
                    panel.widestPicture = std::max(panel.widestPicture, orange ? 0 : run);
                    run = 0;
                    orange = false;
                }
                if (y > panel.bottom - 30 && x > 550 && x < panel.right - 8 && differs(p)) {
                    panel.drawnAtBottomRight = true;
                }
            }
            panel.pictureRuns = std::max(panel.pictureRuns, pictures);
            panel.iconRuns = std::max(panel.iconRuns, icons);
        }
        return panel;
    };

    // Screen recording granted: a cell per window, each with its picture, and nothing below.
    const auto pictured = render("pictured", true);
    ASSERT_TRUE(pictured);
    const auto withPictures = panelOf(*pictured);
    ASSERT_TRUE(withPictures) << "no preview panel above the tile";
    // Above the bar, centred on the tile (x 400).
    EXPECT_LT(withPictures->bottom, pictured->height - 70);
    EXPECT_NEAR((withPictures->left + withPictures->right) / 2.0, 400, 3);
    EXPECT_GT(withPictures->right - withPictures->left, 400);
    EXPECT_EQ(withPictures->pictureRuns, 2);
    EXPECT_GT(withPictures->widestPicture, 150);
    EXPECT_EQ(withPictures->iconRuns, 0) << "an icon shows under a picture";
    EXPECT_FALSE(withPictures->drawnAtBottomRight);

    // Without it: the application's icon in each cell, and the hint below them.
    const auto hinted = render("hinted", false);
    ASSERT_TRUE(hinted);
    const auto withIcons = panelOf(*hinted);
    ASSERT_TRUE(withIcons) << "no preview panel above the tile";
    EXPECT_EQ(withIcons->pictureRuns, 0);
    EXPECT_EQ(withIcons->iconRuns, 2);
    EXPECT_TRUE(withIcons->drawnAtBottomRight) << "no hint below the cells";
    EXPECT_GT(withIcons->bottom - withIcons->top, withPictures->bottom - withPictures->top + 20)
        << "the hint's strip";
}

// A click on a running application's tile brings its window in front of the other
// application's; "Open" on the Trash shows the file viewer's window of it.
TEST_F(RenderDocksRun, AClickedApplicationComesForwardAndTheOpenedTrashShowsAWindow) {
    temp.write("home/.local/share/Trash/files/old.txt", "x");
    temp.write("home/.local/share/Trash/info/old.txt.trashinfo", "x");
    writeOneDockWorld(
        temp,
        {DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas"),
         DockItem::app("/Applications/Board.app", "org.example.board", "Board"), DockItem::trash()},
        R"(, "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                            "bundlePath": "/Applications/Atlas.app"},
                           {"pid": 301, "bundleID": "org.example.board", "name": "Board",
                            "bundlePath": "/Applications/Board.app"}],
          "windows": [
            {"number": 7, "pid": 300, "ownerName": "Atlas", "title": "Ledger",
             "bounds": {"x": 40, "y": 60, "width": 300, "height": 200}},
            {"number": 8, "pid": 301, "ownerName": "Board", "title": "Plan",
             "bounds": {"x": 200, "y": 120, "width": 300, "height": 200}}],
          "input": {"activeApplication": 300})");
    // Three tiles 56 points apart about the middle of the bar.
    const auto render = [&](const std::string &name, std::vector<std::string> steps) {
        std::vector<std::string> arguments{"--render-docks", out(name).native()};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        const testing::Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return decoded(file(name, "display-1.png"));
    };
    const auto before = render("before", {});
    const auto clicked = render("clicked", {"--click", "400,38"});
    const auto opened = render("opened", {"--right-click", "456,38", "--choose", "Open"});
    ASSERT_TRUE(before && clicked && opened);
    // Board's window's top edge, across Atlas's window: hidden under it, then drawn over it.
    const auto edge = [](const platform::Bitmap &display) {
        const std::uint8_t *p = display.pixel(300, 120);
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(edge(*clicked), edge(*before) - 60) << "Board's window stayed behind Atlas's";
    // Where no window was, the Trash's window.
    EXPECT_TRUE(isDesktop(before->pixel(420, 380)));
    EXPECT_FALSE(isDesktop(opened->pixel(420, 380))) << "no window shows the Trash";
}

// Another application's window is labelled with its own title; one without a title with its
// application's name.
TEST_F(RenderDocksRun, EachWindowIsLabelledWithItsOwnTitle) {
    const auto labelOf = [&](const std::string &name, const std::string &title) {
        writeOneDockWorld(temp, {DockItem::trash()},
                          R"(, "applications": [{"pid": 300, "bundleID": "org.example.atlas",
                                                  "name": "Atlas"}],
              "windows": [{"number": 7, "pid": 300, "ownerName": "Atlas", )" +
                              title +
                              R"("bounds": {"x": 40, "y": 60, "width": 300, "height": 200}}])");
        const testing::Outcome outcome = run({"--render-docks", out(name).native()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // The strip along the window's top that holds its label.
        std::vector<std::uint8_t> strip;
        if (const auto display = decoded(file(name, "display-1.png"))) {
            for (int y = 62; y < 80; ++y) {
                for (int x = 44; x < 336; ++x) {
                    const std::uint8_t *pixel = display->pixel(x, y);
                    strip.insert(strip.end(), pixel, pixel + 4);
                }
            }
        }
        return strip;
    };
    const auto ledger = labelOf("ledger", R"("title": "Ledger", )");
    const auto plan = labelOf("plan", R"("title": "Plan", )");
    const auto untitled = labelOf("untitled", "");
    const auto named = labelOf("named", R"("title": "Atlas", )");
    ASSERT_FALSE(ledger.empty());
    EXPECT_TRUE(ledger != plan) << "two titles are drawn alike";
    EXPECT_TRUE(ledger != untitled);
    EXPECT_TRUE(untitled == named) << "a window without a title is not labelled with its owner";
}

// The pointer on a preview's cell highlights it and shows its close and minimise buttons; the
// close button closes that window and leaves the preview open with the other one.
TEST_F(RenderDocksRun, APreviewCellUnderThePointerOffersCloseWhichClosesItsWindow) {
    const Uuid dock = writeOneDockWorld(
        temp, {DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas")},
        R"(, "permissions": {"accessibility": true, "screenCapture": true},
          "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                            "bundlePath": "/Applications/Atlas.app"}],
          "windows": [
            {"number": 5001, "pid": 300, "ownerName": "Atlas", "title": "Report",
             "bounds": {"x": 20, "y": 40, "width": 240, "height": 160}},
            {"number": 5002, "pid": 300, "ownerName": "Atlas", "title": "Notes",
             "bounds": {"x": 540, "y": 40, "width": 240, "height": 160}}])");
    const std::string popover = "popover-1-" + dock.text() + ".png";
    const testing::Outcome shown =
        run({"--render-docks", out("shown").native(), "--pointer", "400,30"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const auto plain = decoded(file("shown", popover));
    const auto display = decoded(file("shown", "display-1.png"));
    ASSERT_TRUE(plain && display) << shown.out;
    // The panel is centred on the tile (x 400); up from the bottom edge its column crosses the
    // bar, then the gap above it, then the panel's bottom row.
    int bottom = display->height - 1;
    for (const bool bare : {true, false, true}) {
        while (bottom > 0 && isBare(display->pixel(400, bottom)) == bare) {
            --bottom;
        }
    }
    const int left = 400 - plain->width / 2;
    const int top = bottom + 1 - plain->height;
    ASSERT_GT(top, 0);
    // Screen points (y up) of the first cell's middle and of its close button, at its top left.
    const auto point = [&](int x, int y) {
        return std::to_string(left + x) + "," + std::to_string(display->height - (top + y));
    };
    const std::string cell = point(plain->width / 4, plain->height / 2);
    const std::string close = point(26, 26);

    const testing::Outcome hovered =
        run({"--render-docks", out("hovered").native(), "--pointer", "400,30", "--pointer", cell});
    ASSERT_EQ(hovered.status, 0) << hovered.err;
    const auto lit = decoded(file("hovered", popover));
    ASSERT_TRUE(lit) << hovered.out;
    ASSERT_EQ(lit->width, plain->width);
    // The highlight's fill in the cell's margin, left of its picture; the other cell stays as
    // it was.
    const auto brightness = [](const std::uint8_t *p) { return p[0] + p[1] + p[2]; };
    EXPECT_GT(brightness(lit->pixel(18, plain->height / 2)),
              brightness(plain->pixel(18, plain->height / 2)) + 30)
        << "the cell under the pointer is not highlighted";
    EXPECT_EQ(brightness(lit->pixel(plain->width - 18, plain->height / 2)),
              brightness(plain->pixel(plain->width - 18, plain->height / 2)));
    // The close button at the cell's top left: a white disc with a dark mark over the corner of
    // the picture and the panel's dark material, far from what the plain cell shows there (the
    // highlight alone changes the material far less).
    int changed = 0;
    for (int y = 18; y <= 36; ++y) {
        for (int x = 18; x <= 36; ++x) {
            changed +=
                std::abs(brightness(lit->pixel(x, y)) - brightness(plain->pixel(x, y))) > 150;
        }
    }
    EXPECT_GT(changed, 20) << "no close button on the highlighted cell";

    const testing::Outcome closed = run({"--render-docks", out("closed").native(), "--pointer",
                                         "400,30", "--pointer", cell, "--click", close});
    ASSERT_EQ(closed.status, 0) << closed.err;
    const auto after = decoded(file("closed", "display-1.png"));
    ASSERT_TRUE(after);
    EXPECT_FALSE(isDesktop(display->pixel(140, 120)));
    EXPECT_TRUE(isDesktop(after->pixel(140, 120))) << "the window is still there";
    EXPECT_FALSE(isDesktop(after->pixel(660, 120))) << "the other window went too";
    const auto left1 = decoded(file("closed", popover));
    ASSERT_TRUE(left1) << "the preview closed with the window";
    EXPECT_LT(left1->width, plain->width) << "the preview still shows the closed window";
}

// A dock set to show windows draws one tile per window of the other applications, in their
// launch order, with Accessibility trusted.
TEST_F(RenderDocksRun, ADockInWindowViewDrawsOneTilePerWindow) {
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "scale": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}}],
      "mainDisplayID": 1,
      "systemDock": null,
      "permissions": {"accessibility": true},
      "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                        "launchDate": 1767225600},
                       {"pid": 301, "bundleID": "org.example.board", "name": "Board",
                        "launchDate": 1767229200}],
      "windows": [
        {"number": 5001, "pid": 300, "ownerName": "Atlas", "title": "Report",
         "bounds": {"x": 20, "y": 40, "width": 200, "height": 150}},
        {"number": 5002, "pid": 301, "ownerName": "Board", "title": "Plan",
         "bounds": {"x": 300, "y": 40, "width": 200, "height": 150}},
        {"number": 5003, "pid": 300, "ownerName": "Atlas", "title": "Notes",
         "bounds": {"x": 560, "y": 40, "width": 200, "height": 150}}]})");
    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.magnification = false;
    const Uuid dock = *settings.addDock(testing::displayOne, DockEdge::bottom);
    for (DockConfig &config : settings.docks) {
        config.viewMode = DockViewMode::windows;
    }
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));
    const testing::Outcome outcome = run({"--render-docks", out("windows").native()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(file("windows", "dock-1-" + dock.text() + ".png")));
    const auto display = decoded(file("windows", "display-1.png"));
    ASSERT_TRUE(display);
    // Rows through the bottom bar: runs of the tiles' plates, set off from the bar's own colour
    // (taken just inside its left end), each wider than a plain tile.
    int most = 0;
    for (int row = display->height - 70; row < display->height - 4; ++row) {
        int x = 0;
        while (x < display->width && isBare(display->pixel(x, row))) {
            ++x;
        }
        if (x + 3 >= display->width) {
            continue;
        }
        const std::uint8_t *bar = display->pixel(x + 3, row);
        int wide = 0;
        int run = 0;
        for (; x < display->width; ++x) {
            const std::uint8_t *p = display->pixel(x, row);
            const int apart =
                std::abs(p[0] - bar[0]) + std::abs(p[1] - bar[1]) + std::abs(p[2] - bar[2]);
            if (!isBare(p) && apart > 12) {
                ++run;
                continue;
            }
            wide += run >= 100 ? 1 : 0;
            run = 0;
        }
        most = std::max(most, wide);
    }
    EXPECT_EQ(most, 3) << "one wide tile per window";
}

TEST_F(RenderDocksRun, ThePressedShortcutShowsTheSwitcherOrItsStatusIsNamed) {
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "scale": 1, "frame": {"x": 0, "y": 0, "width": 800, "height": 500}}],
      "mainDisplayID": 1,
      "permissions": {"accessibility": true},
      "applications": [{"pid": 300, "bundleID": "org.example.atlas", "name": "Atlas",
                        "bundlePath": "/Applications/Atlas.app"}],
      "windows": [
        {"number": 7, "pid": 300, "ownerName": "Atlas", "title": "Ledger",
         "bounds": {"x": 500, "y": 24, "width": 200, "height": 100}}]})");
    const testing::Outcome without =
        run({"--render-docks", out("none").native(), "--press-shortcut"});
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.err.find("the window-switcher shortcut is not active: unassigned"),
              std::string::npos)
        << without.err;

    DockSettings settings;
    settings.didInitialImport = true;
    settings.addDockForNewDisplays = false;
    settings.addDock(testing::displayOne, DockEdge::bottom);
    settings.windowSwitcherShortcut =
        WindowSwitcherShortcut{.keyCode = 48, .modifiers = {ShortcutModifiers::option}};
    const Bytes bytes = SettingsEncoding::encode(settings);
    temp.write("home/.config/Moorlane/settings.tabs-v4.json",
               std::string(bytes.begin(), bytes.end()));
    const testing::Outcome plain = run({"--render-docks", out("plain").native()});
    const testing::Outcome pressed =
        run({"--render-docks", out("pressed").native(), "--press-shortcut"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(pressed.status, 0) << pressed.err;
    EXPECT_EQ(pressed.err.find("shortcut"), std::string::npos) << pressed.err;
    const auto before = decoded(file("plain", "display-1.png"));
    const auto after = decoded(file("pressed", "display-1.png"));
    ASSERT_TRUE(before && after);
    // The switcher stands in the middle of the display, where the desktop showed before.
    EXPECT_TRUE(isDesktop(before->pixel(120, 250)));
    EXPECT_FALSE(isDesktop(after->pixel(120, 250)));
}

// A description made to cost: as many displays as a desktop may have, each of ordinary size and
// all in one place, filling a file of 1 MiB. The render refuses it at once for the pixels its
// pictures would hold, with exit 1, writing nothing; a description past the reader's limits is
// refused with the reader's reason, also with exit 1.
TEST_F(RenderDocksRun, AWorldTooLargeToDrawIsRefusedBeforeAnythingIsDrawn) {
    const Path described = home() / ".config/Moorlane/simulated-desktop.json";
    const auto describe = [&](int count) {
        std::string list;
        for (int id = 1; id <= count; ++id) {
            list += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                    R"(, "name": "Display )" + std::to_string(id) + std::string(160, '.') +
                    R"(", "frame": {"x": 0, "y": 0, "width": 1000, "height": 800}})";
        }
        temp.write(described.lexically_relative(temp.path()), R"({"displays": [)" + list + "]}");
    };
    describe(4096);
    ASSERT_LE(std::filesystem::file_size(described), std::size_t{1} << 20);
    const auto started = std::chrono::steady_clock::now();
    const testing::Outcome outcome = run({"--render-docks", out("large").native()});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("moorlane: the pictures would hold 13107200000 pixels, more than "
                               "the 268435456 a render may write; nothing was drawn"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(filesUnder(out("large")).empty());
    // It took minutes and more before; a loaded machine is still far within this.
    EXPECT_LT(took.count(), 120.0);

    describe(4097);
    const testing::Outcome refused = run({"--render-docks", out("refused").native()});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("moorlane: No desktop session: the simulated desktop " +
                               described.native() +
                               " is refused: the desktop.displays lists 4097 displays, more "
                               "than the 4096 a desktop may have."),
              std::string::npos)
        << refused.err;
}

// A description that shows no display, as the README says of a file without "displays", draws
// nothing and says so, with exit 1, rather than print no picture and succeed.
TEST_F(RenderDocksRun, AWorldThatShowsNoDisplayIsRefusedWithItsReason) {
    const Path described = home() / ".config/Moorlane/simulated-desktop.json";
    for (const std::string world :
         {R"({"permissions": {"accessibility": true}})", R"({"displays": []})"}) {
        temp.write(described.lexically_relative(temp.path()), world);
        const testing::Outcome outcome = run({"--render-docks", out("none").native()});
        EXPECT_EQ(outcome.status, 1) << world << outcome.err;
        EXPECT_EQ(outcome.out, "") << world;
        EXPECT_EQ(outcome.err, "moorlane: No desktop session: the simulated desktop " +
                                   described.native() + " shows no display.\n")
            << world;
    }
}

// A person's hands on one bottom dock of the Finder, a folder tile and the Trash (800 × 500 points
// at scale 2): the tiles' middles found in a plain render, then menus, edit mode, keyboard
// navigation, drags and drops driven through the render's steps and read back from its pictures and
// files.
class RenderDocksHands : public RenderDocksRun {
  protected:
    void SetUp() override {
        RenderDocksRun::SetUp();
        inbox = temp.write("Inbox/Kept.txt", "kept").parent_path();
        DockSettings settings;
        settings.didInitialImport = true;
        settings.addDockForNewDisplays = false;
        settings.addDock(testing::displayOne, DockEdge::bottom);
        DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = inbox.native()};
        settings.sharedTabs.tabs.front().layout.items = {folder, DockItem::trash()};
        const Bytes bytes = SettingsEncoding::encode(settings);
        temp.write("home/.config/Moorlane/settings.tabs-v4.json",
                   std::string(bytes.begin(), bytes.end()));
        const testing::Outcome plain = run({"--render-docks", out("plain").native()});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const auto display = decoded(file("plain", "display-1.png"));
        ASSERT_TRUE(display);
        // The bar's ends on a row 10 points above the bottom; its three tiles share it (the
        // Finder's first).
        const int row = display->height - 20;
        int start = 0;
        while (start < display->width && isBare(display->pixel(start, row))) {
            ++start;
        }
        int end = display->width - 1;
        while (end > 0 && isBare(display->pixel(end, row))) {
            --end;
        }
        ASSERT_LT(start, end);
        folderTile = {(start + (end - start) * 0.5) / 2, 20};
        trashTile = {(start + (end - start) * 0.83) / 2, 20};
    }

    std::string point(Point at) const { return std::to_string(at.x) + "," + std::to_string(at.y); }
    std::vector<std::string> menuLines(const std::string &folder, int n) const {
        return linesOf(testing::contentsOf(file(folder, "menu-" + std::to_string(n) + ".txt")));
    }

    Path inbox;
    Point folderTile;
    Point trashTile;
};

TEST_F(RenderDocksHands, ASecondaryClickOrAControlClickShowsTheTilesMenuAndTheDocksMenu) {
    const std::vector<std::string> trashMenu = {
        "Trash (disabled)", "Open", "Empty Trash…", "Remove from Dock", "-", "Add >", "-",
        "Edit Dock",        "-",    "Moorlane >"};
    for (const std::string &flag : {"--right-click", "--control-click"}) {
        const std::string name = flag.substr(2);
        const testing::Outcome outcome =
            run({"--render-docks", out(name).native(), flag, point(trashTile)});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(menuLines(name, 1), trashMenu) << flag;
        EXPECT_FALSE(std::filesystem::exists(file(name, "menu-2.png")));
        const auto menu = decoded(file(name, "menu-1.png"));
        const auto display = decoded(file(name, "display-1.png"));
        ASSERT_TRUE(menu && display);
        // Ten rows: seven of 22 points, three separators of 11, the insets, and the shadow's
        // margin around it, at scale 2.
        EXPECT_EQ(menu->height, (7 * 22 + 3 * 11 + 2 * 5 + 2 * 12) * 2) << flag;
        // The panel lies over the display's picture, above the bar, in its light grey.
        const std::uint8_t *inside =
            display->pixel(static_cast<int>(trashTile.x * 2 + 100), display->height - 300);
        EXPECT_FALSE(isBare(inside));
        EXPECT_GT(inside[0], 230);
    }
    // Hovering the dock menu's submenu opens it beside the menu, as a second picture.
    const testing::Outcome sub = run({"--render-docks", out("sub").native(), "--right-click",
                                      point(trashTile), "--choose", "Moorlane"});
    ASSERT_EQ(sub.status, 0) << sub.err;
    EXPECT_EQ(menuLines("sub", 1).back(), "*Moorlane >");
    EXPECT_FALSE(menuLines("sub", 2).empty());
    EXPECT_TRUE(std::filesystem::exists(file("sub", "menu-2.png")));
    // A title no open menu has ends the render with nothing written.
    const testing::Outcome missing = run({"--render-docks", out("missing").native(),
                                          "--right-click", point(trashTile), "--choose", "Fly"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no open menu has an enabled item \"Fly\""), std::string::npos)
        << missing.err;
    EXPECT_FALSE(std::filesystem::exists(file("missing", "display-1.png")));
}

// The bottom bar's own picture.
std::optional<platform::Bitmap> barOf(const Path &folder) {
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().native().starts_with("dock-1-")) {
            return decoded(entry.path());
        }
    }
    return std::nullopt;
}

// The bar's pixels darker than mid grey: the badges of edit mode, the focus ring.
int darkPixels(const platform::Bitmap &bar) {
    int dark = 0;
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            const std::uint8_t *p = bar.pixel(x, y);
            dark += p[3] > 200 && p[0] < 80 && p[1] < 80 && p[2] < 80 ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(RenderDocksHands, EditDockFromTheMenuAndTheFocusShortcutChangeTheBar) {
    const auto plain = barOf(out("plain"));
    ASSERT_TRUE(plain);
    const int plainDark = darkPixels(*plain);
    const testing::Outcome editing = run({"--render-docks", out("edit").native(), "--right-click",
                                          point(trashTile), "--choose", "Edit Dock"});
    ASSERT_EQ(editing.status, 0) << editing.err;
    // The choice closed the menu; the bar shows the folder's remove badge.
    EXPECT_FALSE(std::filesystem::exists(file("edit", "menu-1.png")));
    const auto edited = barOf(out("edit"));
    ASSERT_TRUE(edited);
    EXPECT_GT(darkPixels(*edited), plainDark + 200);

    const testing::Outcome focused =
        run({"--render-docks", out("focus").native(), "--shortcut", "focusShortcut"});
    ASSERT_EQ(focused.status, 0) << focused.err;
    const auto ring = barOf(out("focus"));
    ASSERT_TRUE(ring);
    // The focus ring around the first tile.
    EXPECT_GT(darkPixels(*ring), plainDark + 200);
    // Then the arrow moves it on and Escape ends it: the bar is plain again.
    const testing::Outcome ended = run({"--render-docks", out("ended").native(), "--shortcut",
                                        "focusShortcut", "--key", "right", "--key", "escape"});
    ASSERT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(darkPixels(*barOf(out("ended"))), plainDark);
}

// The keyboard ring is a border around the tile, outset by 2 points: a black line 7 wide with a
// white one 3 wide inside it from 2 points in, and inside it the tile as it is drawn without
// the ring, on the Trash (no plate) as on the folder (a plate).
TEST_F(RenderDocksHands, TheKeyboardRingFramesTheTileAsItIsWithItsWhiteInnerRing) {
    const auto plain = barOf(out("plain"));
    ASSERT_TRUE(plain);
    const struct {
        const char *name;
        std::vector<std::string> keys;
    } cases[] = {{"folder", {"--key", "right"}}, {"trash", {"--key", "right", "--key", "right"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = {"--render-docks", out(c.name).native(), "--shortcut",
                                          "focusShortcut"};
        words.insert(words.end(), c.keys.begin(), c.keys.end());
        const testing::Outcome outcome = run(words);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const auto ring = barOf(out(c.name));
        ASSERT_TRUE(ring);
        ASSERT_EQ(ring->width, plain->width);
        ASSERT_EQ(ring->height, plain->height);
        // The ring is what changed: its box is the tile outset by 2 points.
        int left = ring->width, right = -1, top = ring->height, bottom = -1;
        const auto differs = [&](int x, int y) {
            const std::uint8_t *a = ring->pixel(x, y);
            const std::uint8_t *b = plain->pixel(x, y);
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) +
                       std::abs(a[3] - b[3]) >
                   12;
        };
        for (int y = 0; y < ring->height; ++y) {
            for (int x = 0; x < ring->width; ++x) {
                if (differs(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(right - left, 60) << "no ring";
        // Inside the ring's 7 points (14 pixels) the tile is drawn as it is without it.
        int inside = 0, changed = 0;
        for (int y = top + 16; y <= bottom - 16; ++y) {
            for (int x = left + 16; x <= right - 16; ++x) {
                ++inside;
                changed += differs(x, y) ? 1 : 0;
            }
        }
        ASSERT_GT(inside, 1000);
        EXPECT_LT(changed * 100, inside) << changed << " of " << inside << " pixels inside differ";
        // Half-way down each side: black at 1 point in, white at 3.5 points, black at 6.
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        const std::pair<int, int> sides[] = {{left, midY}, {right, midY}, {midX, bottom}};
        for (const auto &side : sides) {
            const int x = side.first, y = side.second;
            const int dx = x == left ? 1 : x == right ? -1 : 0;
            const int dy = y == bottom ? -1 : 0;
            const auto at = [&](int pixels) {
                return ring->pixel(x + dx * pixels, y + dy * pixels);
            };
            EXPECT_LT(at(2)[0], 40) << "outer black at " << x << "," << y;
            EXPECT_GT(at(7)[0], 230) << "inner white at " << x << "," << y;
            EXPECT_GT(at(7)[2], 230) << "inner white at " << x << "," << y;
            EXPECT_LT(at(12)[0], 40) << "black inside the white at " << x << "," << y;
        }
    }
}

TEST_F(RenderDocksHands, TheStatusMenuOpensBelowTheStatusItem) {
    const testing::Outcome outcome =
        run({"--render-docks", out("status").native(), "--status-menu"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> lines = menuLines("status", 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Settings…");
    EXPECT_EQ(lines.back(), "Quit Moorlane");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Hide All Docks\t⌃⇧⌘D"), lines.end());
    // Its panel hangs from the menu bar at the display's top, where the status item is drawn as
    // on the live desktop: 240 points before the right edge, 24 wide, apart from the bar's grey.
    const auto display = decoded(file("status", "display-1.png"));
    ASSERT_TRUE(display);
    const std::uint8_t *bar = display->pixel(200, 10);
    int drawn = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = (800 - 240 - 24) * 2; x < (800 - 240) * 2; ++x) {
            const std::uint8_t *p = display->pixel(x, y);
            drawn +=
                std::abs(p[0] - bar[0]) + std::abs(p[1] - bar[1]) + std::abs(p[2] - bar[2]) > 90
                    ? 1
                    : 0;
        }
    }
    EXPECT_GT(drawn, 20) << "no status item on the menu bar";
    bool panel = false;
    for (int x = 0; x < display->width && !panel; x += 4) {
        const std::uint8_t *p = display->pixel(x, 60);
        panel = p[0] > 230 && p[1] > 230 && p[2] > 230;
    }
    EXPECT_TRUE(panel);
}

TEST_F(RenderDocksHands, FilesDroppedOnTheFolderAreMovedAndOnTheTrashAreTrashed) {
    const Path a = temp.write("Desk/a.txt", "a");
    const Path b = temp.write("Desk/b.txt", "b");
    const testing::Outcome outcome =
        run({"--render-docks", out("drop").native(), "--file", a.native(), "--drag",
             point({folderTile.x, 300}) + ":" + point(folderTile), "--file", b.native(), "--drag",
             point({trashTile.x, 300}) + ":" + point(trashTile)});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(testing::contentsOf(inbox / "a.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(testing::contentsOf(home() / ".local/share/Trash/files/b.txt"), "b");
    // What the folder held is still there.
    EXPECT_EQ(testing::contentsOf(inbox / "Kept.txt"), "kept");
}

// A descriptor of an open folder, closed at the end of the test.
struct OpenFolder {
    explicit OpenFolder(const Path &folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {}
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    ~OpenFolder() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd;
};

TEST_F(RenderDocksHands, FilesNamedWithDotsATrailingSlashOrRelativelyMoveAsTheirPlainPaths) {
    temp.write("Desk/a.txt", "a");
    temp.write("Desk/dir/inner.txt", "in");
    temp.write("Desk/t.txt", "t");
    temp.write("Desk/tdir/inner.txt", "tin");
    temp.write("Desk/r.txt", "r");
    const OpenFolder here(temp.path());
    startsIn = here.fd;
    const std::string onFolder = point({folderTile.x, 300}) + ":" + point(folderTile);
    const std::string onTrash = point({trashTile.x, 300}) + ":" + point(trashTile);
    const Path desk = temp.path() / "Desk";
    const testing::Outcome outcome = run({"--render-docks", out("forms").native(),
                                          "--file",         (desk / "../Desk/a.txt").native(),
                                          "--drag",         onFolder,
                                          "--file",         (desk / "dir/").native(),
                                          "--drag",         onFolder,
                                          "--file",         (desk / ".//t.txt").native(),
                                          "--drag",         onTrash,
                                          "--file",         (desk / "tdir/").native(),
                                          "--drag",         onTrash,
                                          "--file",         "Desk/r.txt",
                                          "--drag",         onFolder});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(testing::contentsOf(inbox / "a.txt"), "a");
    EXPECT_EQ(testing::contentsOf(inbox / "dir/inner.txt"), "in");
    EXPECT_EQ(testing::contentsOf(inbox / "r.txt"), "r");
    const Path trash = home() / ".local/share/Trash/files";
    EXPECT_EQ(testing::contentsOf(trash / "t.txt"), "t");
    EXPECT_EQ(testing::contentsOf(trash / "tdir/inner.txt"), "tin");
    EXPECT_TRUE(std::filesystem::is_empty(desk)) << platform::namesIn(desk).front();
}

// A file of another file system goes to that volume's own Trash, as the application's Trash
// puts it, and nothing is left in the home's data folder.
TEST_F(RenderDocksHands, AFileOfAnotherFileSystemGoesToItsVolumesTrash) {
    const Path volume = "/dev/shm";
    struct stat ours {
    }, theirs{};
    ASSERT_EQ(stat(temp.path().c_str(), &ours), 0);
    ASSERT_EQ(stat(volume.c_str(), &theirs), 0);
    ASSERT_NE(ours.st_dev, theirs.st_dev) << "/dev/shm is no other file system here";
    std::string made = (volume / "moorlane-render-XXXXXX").native();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const Path folder = made;
    const std::string name = folder.filename().native() + ".txt";
    const Path volumeTrash = volume / (".Trash-" + std::to_string(getuid()));
    const bool trashWasThere = std::filesystem::exists(volumeTrash);
    { std::ofstream(folder / name) << "far"; }
    const testing::Outcome outcome =
        run({"--render-docks", out("far").native(), "--file", (folder / name).native(), "--drag",
             point({trashTile.x, 300}) + ":" + point(trashTile)});
    const std::string trashed = testing::contentsOf(volumeTrash / "files" / name);
    const std::string info = testing::contentsOf(volumeTrash / "info" / (name + ".trashinfo"));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(volumeTrash / "files" / name, ignored);
    std::filesystem::remove(volumeTrash / "info" / (name + ".trashinfo"), ignored);
    if (!trashWasThere) {
        for (const Path &left : {volumeTrash / "files", volumeTrash / "info", volumeTrash}) {
            std::filesystem::remove(left, ignored);
        }
    }
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(trashed, "far");
    // The path from the volume's top.
    EXPECT_NE(info.find("\nPath=" + folder.filename().native() + "/" + name + "\n"),
              std::string::npos)
        << info;
    EXPECT_FALSE(
        std::filesystem::exists(home() / ".local/share" / (".Trash-" + std::to_string(getuid()))));
}

TEST_F(RenderDocksRun, AFileThatCannotBeNamedIsRefusedWithItsReasonBeforeAnythingIsWritten) {
    // The folder the program starts in is removed while it is open.
    const Path gone = temp.folder("gone");
    const OpenFolder removed(gone);
    std::filesystem::remove(gone);
    startsIn = removed.fd;
    struct Case {
        std::string file;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"", 2, "moorlane: the file is empty\n" + std::string(RenderDocks::usage) + "\n"},
        {"a.txt", 1,
         "moorlane: the file “a.txt” cannot be found: the working folder cannot be read (" +
             SystemError::textOf(ENOENT) + ")\n"},
    };
    for (const Case &c : cases) {
        const testing::Outcome outcome = run({"--render-docks", out("refused").native(), "--file",
                                              c.file, "--drag", "10,300:10,20"});
        EXPECT_EQ(outcome.status, c.status) << c.file;
        EXPECT_EQ(outcome.err, c.says) << c.file;
        EXPECT_EQ(outcome.out, "") << c.file;
        EXPECT_FALSE(std::filesystem::exists(out("refused"))) << c.file;
    }
}

TEST_F(RenderDocksHands, ATileDraggedOutOfTheBarLeavesIt) {
    const testing::Outcome moved = run({"--render-docks", out("out").native(), "--drag",
                                        point(folderTile) + ":" + point({folderTile.x, 300})});
    ASSERT_EQ(moved.status, 0) << moved.err;
    const auto before = barOf(out("plain"));
    const auto after = barOf(out("out"));
    ASSERT_TRUE(before && after);
    // One tile fewer: the bar is narrower.
    EXPECT_LT(after->width, before->width);
    // The folder itself is untouched.
    EXPECT_EQ(testing::contentsOf(inbox / "Kept.txt"), "kept");
}

// How far apart two pictures' squares of `side` points are, centred at a and b (scale 2): the mean
// difference of their channels, 0 to 255.
double squareDifference(const platform::Bitmap &one, Point a, const platform::Bitmap &other,
                        Point b, int side) {
    const auto origin = [&](const platform::Bitmap &picture, Point centre) {
        return std::pair{static_cast<int>(centre.x * 2) - side,
                         picture.height - static_cast<int>(centre.y * 2) - side};
    };
    const auto [ax, ay] = origin(one, a);
    const auto [bx, by] = origin(other, b);
    double sum = 0;
    for (int y = 0; y < 2 * side; ++y) {
        for (int x = 0; x < 2 * side; ++x) {
            const std::uint8_t *p = one.pixel(ax + x, ay + y);
            const std::uint8_t *q = other.pixel(bx + x, by + y);
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(p[c] - q[c]);
            }
        }
    }
    return sum / (4.0 * side * side * 3);
}

// A drop on the Trash fills it: the render of the drop (the pointer gone from the bar after it)
// and the next one draw the full Trash, apart from the empty one; once emptied, it draws the
// empty one again.
TEST_F(RenderDocksHands, TheTrashLooksFullWhileItHoldsSomethingAndEmptyOnceEmptied) {
    const Path a = temp.write("Desk/a.txt", "a");
    const testing::Outcome dropped =
        run({"--render-docks", out("drop").native(), "--file", a.native(), "--drag",
             point({trashTile.x, 300}) + ":" + point(trashTile), "--pointer", "400,300",
             "--pointer", "401,300"});
    ASSERT_EQ(dropped.status, 0) << dropped.err;
    ASSERT_TRUE(std::filesystem::exists(home() / ".local/share/Trash/files/a.txt"));
    const testing::Outcome full = run({"--render-docks", out("full").native()});
    ASSERT_EQ(full.status, 0) << full.err;
    std::filesystem::remove_all(home() / ".local/share/Trash/files");
    std::filesystem::remove_all(home() / ".local/share/Trash/info");
    const testing::Outcome emptied = run({"--render-docks", out("emptied").native()});
    ASSERT_EQ(emptied.status, 0) << emptied.err;
    const auto plain = decoded(file("plain", "display-1.png"));
    const auto filling = decoded(file("drop", "display-1.png"));
    const auto filled = decoded(file("full", "display-1.png"));
    const auto empty = decoded(file("emptied", "display-1.png"));
    ASSERT_TRUE(plain && filling && filled && empty);
    const Point icon{trashTile.x, 36};
    EXPECT_GT(squareDifference(*filled, icon, *plain, icon, 20), 8) << "the full Trash looks empty";
    EXPECT_LT(squareDifference(*filling, icon, *filled, icon, 20), 1)
        << "the render of the drop draws the Trash empty";
    EXPECT_LT(squareDifference(*empty, icon, *plain, icon, 20), 1)
        << "the emptied Trash looks full";
}

TEST_F(RenderDocksHands, ATileDraggedAlongTheBarTakesItsNewPlace) {
    // The Trash let go just before the folder's middle; then the pointer goes away, so that the
    // bar rests.
    const testing::Outcome moved = run(
        {"--render-docks", out("along").native(), "--drag",
         point(trashTile) + ":" + point({folderTile.x - 8, folderTile.y}), "--pointer", "400,300"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    const auto before = decoded(file("plain", "display-1.png"));
    const auto after = decoded(file("along", "display-1.png"));
    ASSERT_TRUE(before && after);
    // The two tiles' pictures have swapped places: at the height of their icons, each place now
    // looks like the other tile did. The points found are a few points off the icons' middles,
    // so the squares are compared at their best match within 8 points along the bar.
    const Point folderIcon{folderTile.x, 36};
    const Point trashIcon{trashTile.x, 36};
    const int side = 12;
    const auto apart = [&](Point inAfter, Point inBefore) {
        double best = 255;
        for (double dx = -8; dx <= 8; dx += 0.5) {
            best = std::min(best, squareDifference(*after, {inAfter.x + dx, inAfter.y}, *before,
                                                   inBefore, side));
        }
        return best;
    };
    EXPECT_LT(apart(folderIcon, trashIcon), 4);
    EXPECT_LT(apart(trashIcon, folderIcon), 4);
    EXPECT_GT(apart(folderIcon, folderIcon), 20) << "the two tiles look alike";
}

// The first-run dock follows the macOS Dock's list, which cannot be edited here: "Edit Dock"
// leaves it as it was, with no remove badges, no edit bar and no menu left open.
TEST_F(RenderDocksRun, EditDockOnTheFirstRunDockThatFollowsTheSystemDockChangesNothing) {
    const Path settingsFolder = home() / ".config/Moorlane";
    std::filesystem::remove(settingsFolder / "simulated-desktop.json");
    std::filesystem::remove(settingsFolder / "settings.tabs-v4.json");
    const testing::Outcome plain = run({"--render-docks", out("first").native()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto display = decoded(file("first", "display-1.png"));
    ASSERT_TRUE(display);
    // The bar's ends on a row 10 points above the bottom, from the display's middle, which it
    // holds (the macOS Dock's band lies along the left edge); the Trash is its last tile.
    const int row = display->height - 20;
    int start = display->width / 2;
    while (start > 0 && !isBare(display->pixel(start - 1, row))) {
        --start;
    }
    int end = display->width / 2;
    while (end + 1 < display->width && !isBare(display->pixel(end + 1, row))) {
        ++end;
    }
    ASSERT_LT(start + 40, end);
    const std::string trash = std::to_string((start + (end - start) * 0.83) / 2) + ",20";
    const testing::Outcome resting =
        run({"--render-docks", out("resting").native(), "--pointer", trash});
    ASSERT_EQ(resting.status, 0) << resting.err;
    const testing::Outcome edit = run(
        {"--render-docks", out("edit").native(), "--right-click", trash, "--choose", "Edit Dock"});
    ASSERT_EQ(edit.status, 0) << edit.err;
    const auto bar = barOf(out("edit"));
    const auto restingBar = barOf(out("resting"));
    ASSERT_TRUE(bar && restingBar);
    // Not a badge more (they are dark discs on the light bar).
    EXPECT_EQ(darkPixels(*bar), darkPixels(*restingBar));
    EXPECT_TRUE(*bar == *restingBar);
    EXPECT_EQ(testing::contentsOf(file("edit", "display-1.png")),
              testing::contentsOf(file("resting", "display-1.png")));
    EXPECT_FALSE(std::filesystem::exists(file("edit", "menu-1.png")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
