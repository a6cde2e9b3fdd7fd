/*
 * Chooses the parse function: an installed one wins, otherwise the module's is looked up on first
 * need and the result kept, even when it is a failure. All of it rests on one state object shared
 * by current() and install().
 */
#include "Moorlane/legal/LegalHtmlParser.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane {

namespace {

struct Installed {
    LegalHtmlParser::Parse parse = nullptr;
    // Tried once per process: a module that is missing stays missing.
    bool triedModule = false;
    LegalHtmlParser::Parse moduleParse = nullptr;
};

Installed &installed() {
    static Installed state;
    return state;
}

// The module stays mapped for the life of the process once found.
LegalHtmlParser::Parse loadModule() {
    using Entry = const LegalHtmlEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(platform::moduleEntryBesideExecutable(
        LegalHtmlParser::fileName, LegalHtmlParser::entryName));
    const LegalHtmlEntryPoints *points = entry ? entry() : nullptr;
    // The version is compared before parseBody is read, as a table of another version may be laid
    // out differently.
    if (!points || points->version != LegalHtmlEntryPoints::currentVersion || !points->parseBody) {
        return nullptr;
    }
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
    // Installing a real parser leaves the module's result alone; only nullptr clears it.
    if (!parse) {
        state.triedModule = false;
        state.moduleParse = nullptr;
    }
}

} // namespace moorlane
