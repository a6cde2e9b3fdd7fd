/*
 * Answers plug-in loads from a table keyed by path and keeps the login item as a flag in memory,
 * logging the calls that act on either. add() fills the table, and loadBelow() joins its two paths
 * and goes through load(), so both end in the same lookup and log entry.
 */
#include "platform/sim/SimulatedSystemServices.h"

namespace moorlane::platform::sim {

namespace {

class FakePlugin final : public Plugin {
  public:
    explicit FakePlugin(std::map<std::string, void *> symbols) : symbols_(std::move(symbols)) {}
    // An unknown name gives null, the same answer as a name registered with a null address.
    void *symbol(std::string_view name) override {
        const auto found = symbols_.find(std::string(name));
        return found == symbols_.end() ? nullptr : found->second;
    }

  private:
    std::map<std::string, void *> symbols_;
};

} // namespace

void SimulatedPlugins::add(const Path &file, std::map<std::string, void *> symbols) {
    const std::lock_guard lock(mutex_);
    // Adding the same path again replaces the entry; a plug-in loaded earlier keeps its old
    // symbols, because its holder shares ownership.
    plugins_[file] = std::make_shared<FakePlugin>(std::move(symbols));
}

std::shared_ptr<Plugin> SimulatedPlugins::load(const Path &file, PluginRefusal &refusal) {
    std::shared_ptr<Plugin> found;
    {
        // The lock covers only the lookup; the shared pointer keeps the plug-in alive after it is
        // released.
        const std::lock_guard lock(mutex_);
        const auto at = plugins_.find(file);
        found = at == plugins_.end() ? nullptr : at->second;
    }
    log_.record({"plugins", "load", {file.native()}, found ? "loaded" : "refused"});
    // The refusal is written only on failure, so after a successful load it still holds what the
    // caller put there.
    if (!found) {
        refusal = {file, "no simulated plug-in at this path"};
    }
    return found;
}

std::shared_ptr<Plugin> SimulatedPlugins::loadBelow(const Path &root, std::string_view relative,
                                                    PluginRefusal &refusal) {
    return load(root / Path(std::string(relative)), refusal);
}

Result<void> SimulatedLoginItems::setEnabled(bool enabled) {
    enabled_ = enabled;
    log_.record({"loginItems", "setEnabled", {enabled ? "true" : "false"}});
    return {};
}

bool SimulatedLoginItems::openSystemSettings() {
    log_.record({"loginItems", "openSystemSettings", {}});
    return true;
}

} // namespace moorlane::platform::sim
