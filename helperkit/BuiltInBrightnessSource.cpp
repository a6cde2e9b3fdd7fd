#include "helperkit/BuiltInBrightnessSource.h"

#include "platform/system/PluginLoader.h"

#include <utility>

namespace moorlane {

namespace {

using GetBrightness = int (*)(std::uint32_t, float *);
using SetBrightness = int (*)(std::uint32_t, float);

// The library's two functions, looked up once; both or neither.
struct DisplayServices {
    std::function<std::shared_ptr<platform::Plugin>(const Path &)> load;
    bool tried = false;
    std::shared_ptr<platform::Plugin> library;
    GetBrightness get = nullptr;
    SetBrightness set = nullptr;

    bool ready() {
        if (!tried) {
            tried = true;
            library = load ? load(BuiltInBrightnessSource::libraryPath) : nullptr;
            void *getter = library ? library->symbol(BuiltInBrightnessSource::getName) : nullptr;
            void *setter = getter ? library->symbol(BuiltInBrightnessSource::setName) : nullptr;
            if (getter && setter) {
                get = reinterpret_cast<GetBrightness>(getter);
                set = reinterpret_cast<SetBrightness>(setter);
            } else {
                library.reset();
            }
        }
        return get != nullptr;
    }
};

} // namespace

BuiltInBrightnessSource BuiltInBrightnessSource::displayServices(
    std::function<bool()> sandboxed,
    std::function<std::shared_ptr<platform::Plugin>(const Path &)> load) {
    auto services = std::make_shared<DisplayServices>();
    services->load = std::move(load);
    BuiltInBrightnessSource source;
    source.get = [services, sandboxed](std::uint32_t display) -> std::optional<float> {
        if ((sandboxed && sandboxed()) || !services->ready()) {
            return std::nullopt;
        }
        float brightness = 0;
        if (services->get(display, &brightness) != 0) {
            return std::nullopt;
        }
        return brightness;
    };
    source.set = [services, sandboxed](std::uint32_t display, float brightness) {
        return !(sandboxed && sandboxed()) && services->ready() &&
               services->set(display, brightness) == 0;
    };
    return source;
}

} // namespace moorlane
