// The update plug-in and the login item of a simulated platform: plug-ins are fakes the test
// registers by path, the login item is a flag.
//
//     plugins.add("/Moorlane.app/Contents/Frameworks/Wendrel.framework/Wendrel.so",
//                 {{"wendrel_start", &fakeStart}});
//     loginItems.setEnabled(true);          // logged under "loginItems"
#pragma once

#include "platform/sim/CallLog.h"
#include "platform/system/LoginItemService.h"
#include "platform/system/PluginLoader.h"

#include <map>
#include <mutex>
#include <string>

namespace moorlane::platform::sim {

class SimulatedPlugins final : public PluginLoader {
  public:
    explicit SimulatedPlugins(CallLog &log) : log_(log) {}

    // A plug-in at the path with these entry points.
    void add(const Path &file, std::map<std::string, void *> symbols);
    using PluginLoader::load;
    using PluginLoader::loadBelow;
    // Logged under "plugins" as "load" {path}, result "loaded" or "refused".
    std::shared_ptr<Plugin> load(const Path &file, PluginRefusal &refusal) override;
    // As load(root / relative): the simulated plug-ins have no folders to check.
    std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative,
                                      PluginRefusal &refusal) override;

  private:
    CallLog &log_;
    std::mutex mutex_;
    std::map<Path, std::shared_ptr<Plugin>> plugins_;
};

class SimulatedLoginItems final : public LoginItemService {
  public:
    explicit SimulatedLoginItems(CallLog &log) : log_(log) {}

    bool isEnabled() const override { return enabled_; }
    // Logged under "loginItems" as "setEnabled" {"true" or "false"}.
    Result<void> setEnabled(bool enabled) override;
    // Logged under "loginItems" as "openSystemSettings".
    bool openSystemSettings() override;

  private:
    CallLog &log_;
    bool enabled_ = false;
};

} // namespace moorlane::platform::sim
