/*
 * Builds a pair of brightness functions on two C functions looked up in a framework at run time.
 * Both closures share one library record, which the first call outside the sandbox fills. Each
 * call asks about the sandbox, then opens, then calls through the pointer; a status other than 0
 * becomes an empty level or false.
 */
#include "Moorlane/helper/BuiltInBrightnessSource.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"

namespace moorlane {

namespace {

using GetBrightness = int (*)(std::uint32_t, float *);
using SetBrightness = int (*)(std::uint32_t, float);

struct DisplayServicesLibrary {
    bool opened = false;
    // Kept for as long as the pointers below, which were taken from it, can be called.
    std::shared_ptr<platform::Plugin> plugin;
    GetBrightness get = nullptr;
    SetBrightness set = nullptr;

    void open(const BuiltInBrightnessSource::Load &load) {
        if (opened) {
            return;
        }
        // Set before the load, so that a failed load is not tried again at the next call.
        opened = true;
        plugin = load ? load(Path(BuiltInBrightnessSource::frameworkPath)) : nullptr;
        if (!plugin) {
            return;
        }
        get = reinterpret_cast<GetBrightness>(plugin->symbol("DisplayServicesGetBrightness"));
        set = reinterpret_cast<SetBrightness>(plugin->symbol("DisplayServicesSetBrightness"));
        // Both or neither: ready() tests get alone, and this makes that test hold for set too.
        if (get == nullptr || set == nullptr) {
            get = nullptr;
            set = nullptr;
        }
    }
};

} // namespace

BuiltInBrightnessSource BuiltInBrightnessSource::displayServices(std::function<bool()> sandboxed,
                                                                 Load load) {
    const auto library = std::make_shared<DisplayServicesLibrary>();
    const auto ready = [library, sandboxed, load] {
        // Asked again at each call; an empty function counts as not sandboxed.
        if (sandboxed && sandboxed()) {
            return false;
        }
        library->open(load);
        return library->get != nullptr;
    };
    BuiltInBrightnessSource source;
    source.get = [library, ready](std::uint32_t displayID) -> std::optional<float> {
        float level = 0;
        if (!ready() || library->get(displayID, &level) != 0) {
            return std::nullopt;
        }
        return level;
    };
    source.set = [library, ready](std::uint32_t displayID, float level) {
        return ready() && library->set(displayID, level) == 0;
    };
    return source;
}

BuiltInBrightnessSource::Load BuiltInBrightnessSource::loadThroughPlatform() {
    return [](const Path &framework) -> std::shared_ptr<platform::Plugin> {
        platform::PluginLoader *plugins = platform::Platform::current().plugins.get();
        return plugins != nullptr ? plugins->load(framework) : nullptr;
    };
}

} // namespace moorlane
