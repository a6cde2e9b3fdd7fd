// The drawing module as the application loads it: the built shared library beside the test
// program, opened through the plug-in loader, bringing Pango's fonts, Cairo's raster and the
// pixel-reading pointer test; and every way it can fail, each keeping what the record had.
#include "platform/windows/DrawingModule.h"

#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PictureChanges.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/SimulatedRecord.h"

#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

#include <filesystem>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Black over its left half; the right half stays transparent.
class HalfFilled : public View {
  public:
    void draw(Canvas &canvas) override {
        canvas.fill(BezierPath::rect({{0, 0}, {bounds().size.width / 2, bounds().size.height}}),
                    Color::black());
    }
};

// Made before the record and ended after it: what a load installs into the record lives in the
// module the loader holds.
struct ModuleLoader {
    LinuxPluginLoader loader;
};

class DrawingModuleTest : public ::testing::Test,
                          protected ModuleLoader,
                          protected testing::SimulatedRecord {
  protected:
    ~DrawingModuleTest() override {
        // What a load installed holds the module: put the process's drawing back.
        Image::setRasterizer(nullptr);
        WindowSystem::setAlphaProbe(nullptr);
    }

    Path copyOf(const std::string &built, const std::string &name, mode_t mode) const {
        const Path file = temp / name;
        std::filesystem::copy_file(moorlane::testing::builtBeside(built), file);
        chmod(file.c_str(), mode);
        return file;
    }
};

TEST_F(DrawingModuleTest, TheBuiltModuleBringsPangoCairoAndThePixelPointerTest) {
    const Path file = moorlane::testing::builtBeside(DrawingModule::fileName);
    ModulePictures pictures;
    EXPECT_EQ(DrawingModule::load(loader, file, *platform, &pictures), std::nullopt);

    // Pango's widths depend on the letters; the simulated ones only on their count.
    const Size narrow = platform->fonts->measure("iiii", Font::system(13));
    const Size wide = platform->fonts->measure("MMMM", Font::system(13));
    EXPECT_GT(narrow.width, 0);
    EXPECT_LT(narrow.width * 2, wide.width);

    // A drawn image is really drawn: red where it fills, transparent in the margin.
    const auto dot = Image::drawn({10, 10}, [](Canvas &canvas, Appearance) {
        canvas.fill(BezierPath::rect({{0, 0}, {10, 5}}), Color{1, 0, 0, 1});
    });
    const auto pixels = dot->rasterize(20);
    ASSERT_TRUE(pixels.has_value());
    const auto at = [&](int x, int y) {
        return &pixels->rgbaPremultiplied[static_cast<std::size_t>((y * 20 + x) * 4)];
    };
    EXPECT_EQ(at(10, 15)[0], 255); // the bottom half, y up
    EXPECT_EQ(at(10, 15)[3], 255);
    EXPECT_EQ(at(10, 5)[3], 0);

    // The pointer passes through the transparent half of a window.
    const auto window = platform->windows->makeWindow({.level = 20});
    window->setFrame({{0, 0}, {100, 40}}, true);
    auto content = std::make_shared<HalfFilled>();
    content->setFrame({{0, 0}, {100, 40}});
    window->setContentView(content);
    EXPECT_DOUBLE_EQ(WindowSystem::alphaAt(*window, {25, 20}), 1);
    EXPECT_DOUBLE_EQ(WindowSystem::alphaAt(*window, {75, 20}), 0);

    // Its pictures: the window at its scale, and a PNG file of it.
    const Result<Bitmap> picture = pictures.renderWindow(*window);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture->width, static_cast<int>(100 * window->backingScale()));
    EXPECT_EQ(picture->pixel(picture->width / 4, 10)[3], 255);
    EXPECT_EQ(picture->pixel(picture->width * 3 / 4, 10)[3], 0);
    LinuxFiles files;
    EXPECT_TRUE(pictures.writePng(*picture, temp / "window.png", files).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(temp / "window.png"));
    // A menu over the display, so that its part is drawn over windows, menu bar and desktop.
    auto over = std::make_shared<Menu>();
    over->insert(std::make_shared<MenuItem>(MenuItem{.title = "Open"}), 0);
    const MenuLayout open = MenuLayout::place(over, {60, 20}, *platform->fonts,
                                              platform->screens->screens().front().frame);
    const std::vector<MenuLayout> menus{open};
    const auto drawDisplay = [&](std::optional<PixelBox> part) {
        return pictures.renderDisplay(
            *platform->screens, *platform->windowServer, *platform->windows,
            platform->screens->screens().front().displayID, menus, {}, part);
    };
    const Result<Bitmap> display = drawDisplay(std::nullopt);
    ASSERT_TRUE(display.ok());
    EXPECT_EQ(display->width, static_cast<int>(platform->screens->screens().front().frame.width() *
                                               platform->screens->screens().front().backingScale));
    // A part of the display is the same pixels as the whole display there, the window's edge,
    // the menu and its shadow among them; one past the display's edge is cut to it.
    const PixelBox edge{display->width - 50, display->height - 200, 100, 150};
    for (const PixelBox asked : {PixelBox{32, display->height - 160, 224, 96}, edge}) {
        const Result<Bitmap> part = drawDisplay(asked);
        ASSERT_TRUE(part.ok());
        const PixelBox cut{asked.x, asked.y, std::min(asked.width, display->width - asked.x),
                           asked.height};
        EXPECT_EQ(*part, PictureChanges::crop(*display, cut));
    }
    // A menu alone at scale 2, its shadow's margin around it, and a PNG in memory.
    auto menu = std::make_shared<Menu>();
    menu->insert(std::make_shared<MenuItem>(MenuItem{.title = "Open"}), 0);
    const MenuLayout layout = MenuLayout::place(menu, {40, 300}, *platform->fonts,
                                                platform->screens->screens().front().frame);
    const Result<Bitmap> drawnMenu = pictures.renderMenu(layout, 2);
    ASSERT_TRUE(drawnMenu.ok());
    EXPECT_EQ(drawnMenu->width, static_cast<int>(std::lround((layout.frame.width() + 24) * 2)));
    // The panel is opaque at its middle.
    EXPECT_GT(drawnMenu->pixel(drawnMenu->width / 2, drawnMenu->height / 2)[3], 240);
    const Result<Bytes> png = pictures.encodePng(*drawnMenu);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
}

TEST_F(DrawingModuleTest, AModuleThatCannotBeUsedChangesNothing) {
    struct Case {
        Path file;
        std::string says;
    };
    const Case cases[] = {
        {temp / "missing.so", "not loaded"},
        {copyOf(DrawingModule::fileName, "shared-writable.so", 0666), "not loaded"},
        {copyOf("libmoorlane_test_plugin.so", "other.so", 0644), "is not one this build can use"},
    };
    const Fonts *simulated = platform->fonts.get();
    for (const Case &row : cases) {
        const std::string line =
            DrawingModule::load(loader, row.file, *platform).value_or("loaded");
        EXPECT_NE(line.find(row.file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(row.says), std::string::npos) << line;
        EXPECT_NE(line.find("keeping the simulated fonts and images"), std::string::npos) << line;
        EXPECT_EQ(platform->fonts.get(), simulated) << row.file;
        EXPECT_EQ(platform->fonts->measure("iiii", Font::system(10)),
                  platform->fonts->measure("MMMM", Font::system(10)));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
