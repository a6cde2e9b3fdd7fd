#include "Moorlane/legal/LegalHtmlParser.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"

#include <memory>
#include <optional>

namespace moorlane {

namespace {

struct Installed {
    LegalHtmlParser::Parse parse = nullptr;
    // Tried once per process: a module that is missing stays missing.
    bool triedModule = false;
    LegalHtmlParser::Parse moduleParse = nullptr;
    // Keeps the module's code mapped for the life of the process.
    std::shared_ptr<platform::Plugin> module;
};

Installed &installed() {
    static Installed state;
    return state;
}

LegalHtmlParser::Parse loadModule() {
    platform::Platform &record = platform::Platform::current();
    if (!record.plugins || !record.processes) {
        return nullptr;
    }
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    auto plugin = record.plugins->load(executable.parent_path() / LegalHtmlParser::fileName);
    if (!plugin) {
        return nullptr;
    }
    using Entry = const LegalHtmlEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(LegalHtmlParser::entryName));
    const LegalHtmlEntryPoints *points = entry ? entry() : nullptr;
    if (!points || points->version != LegalHtmlEntryPoints::currentVersion || !points->parseBody) {
        return nullptr;
    }
    installed().module = std::move(plugin);
    return points->parseBody;
}

} // namespace

LegalHtmlParser::Parse LegalHtmlParser::current() {
    Installed &state = installed();
    if (state.parse) {
        return state.parse;
    }
    if (!state.triedModule) {
        state.triedModule = true;
        state.moduleParse = loadModule();
    }
    return state.moduleParse;
}

void LegalHtmlParser::install(Parse parse) {
    Installed &state = installed();
    state.parse = parse;
    if (!parse) {
        state.triedModule = false;
        state.moduleParse = nullptr;
        state.module.reset();
    }
}

} // namespace moorlane
