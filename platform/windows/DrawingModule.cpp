#include "platform/windows/DrawingModule.h"

#include "platform/Platform.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"
#include "platform/windows/WindowSystem.h"

#include <array>
#include <memory>
#include <utility>

namespace moorlane::platform {

namespace {

using Entry = const DrawingEntryPoints *(*)();

// The module's fonts, holding the module: the fonts' code lives in it, so it must stay loaded
// until they are gone.
class ModuleFonts final : public Fonts {
  public:
    ModuleFonts(std::shared_ptr<Plugin> plugin, std::unique_ptr<Fonts> fonts)
        : plugin_(std::move(plugin)), fonts_(std::move(fonts)) {}

    Size measure(std::string_view text, const Font &font,
                 std::optional<double> wrapWidth) const override {
        return fonts_->measure(text, font, wrapWidth);
    }
    std::vector<std::string> lines(std::string_view text, const Font &font,
                                   std::optional<double> wrapWidth) const override {
        return fonts_->lines(text, font, wrapWidth);
    }
    double lineHeight(const Font &font) const override { return fonts_->lineHeight(font); }

  private:
    std::shared_ptr<Plugin> plugin_; // destroyed after fonts_
    std::unique_ptr<Fonts> fonts_;
};

} // namespace

std::optional<std::string> DrawingModule::load(PluginLoader &loader, const Path &file,
                                               Platform &record, ModulePictures *pictures) {
    const std::string keeping = "; keeping the simulated fonts and images";
    const auto plugin = loader.load(file);
    if (plugin == nullptr) {
        return "drawing module " + file.string() +
               " not loaded (missing, not owned by this user or root, writable by others, or "
               "not loadable)" +
               keeping;
    }
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(entryName));
    const DrawingEntryPoints *points = entry == nullptr ? nullptr : entry();
    if (points == nullptr || points->version != DrawingEntryPoints::currentVersion ||
        points->makeFonts == nullptr || points->rasterize == nullptr ||
        points->alphaAt == nullptr || points->renderWindow == nullptr ||
        points->renderDisplay == nullptr || points->writePng == nullptr ||
        points->renderMenu == nullptr || points->encodePng == nullptr ||
        points->windowChanges == nullptr) {
        return "drawing module " + file.string() + " is not one this build can use" + keeping;
    }
    std::array<char, 256> why{};
    std::unique_ptr<Fonts> fonts(points->makeFonts(why.data(), why.size()));
    if (fonts == nullptr) {
        why.back() = '\0';
        return "drawing module " + file.string() + " has no fonts (" + why.data() + ")" + keeping;
    }
    record.fonts = std::make_unique<ModuleFonts>(plugin, std::move(fonts));
    Image::setRasterizer([plugin, rasterize = points->rasterize](const Image &image, int pixels,
                                                                 Appearance appearance) {
        return rasterize(image, pixels, appearance);
    });
    WindowSystem::setAlphaProbe(
        [plugin, alphaAt = points->alphaAt](const Window &window, Point inWindow) {
            return alphaAt(window, inWindow);
        });
    if (pictures == nullptr) {
        return std::nullopt;
    }
    *pictures = ModulePictures{
        .renderWindow = [plugin, render = points->renderWindow](
                            const Window &window) { return render(window); },
        .renderDisplay =
            [plugin, render = points->renderDisplay](
                const Screens &screens, WindowServer &windowServer, const WindowSystem &windows,
                std::uint32_t displayID, std::span<const MenuLayout> menus,
                std::span<const MenuBarItem> statusItems, std::optional<PixelBox> part) {
                return render(screens, windowServer, windows, displayID, menus, statusItems, part);
            },
        .writePng = [plugin,
                     write = points->writePng](const Bitmap &bitmap, const Path &file,
                                               Files &files) { return write(bitmap, file, files); },
        .renderMenu = [plugin, render = points->renderMenu](
                          const MenuLayout &menu, double scale) { return render(menu, scale); },
        .encodePng = [plugin,
                      encode = points->encodePng](const Bitmap &bitmap) { return encode(bitmap); },
        .windowChanges =
            [plugin, changes = points->windowChanges](const Window &window, std::uint64_t key) {
                return changes(window, key);
            }};
    return std::nullopt;
}

std::optional<std::string> DrawingModule::loadBesideExecutable(Platform &record,
                                                               ModulePictures *pictures) {
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    return load(*record.plugins, executable.parent_path() / fileName, record, pictures);
}

} // namespace moorlane::platform
