#include "Moorlane/support/LocaleFormatModule.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane::LocaleFormatModule {

const LocaleFormatEntryPoints *loadBesideExecutable() {
    // The entry points live in the module's code, and ICU keeps its caches in its own globals:
    // the module stays mapped until the process has ended (a face may still be formatting on
    // another thread).
    using Entry = const LocaleFormatEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(platform::moduleEntryBesideExecutable(
        LocaleFormat::moduleFileName, LocaleFormat::entryName));
    const LocaleFormatEntryPoints *points = entry ? entry() : nullptr;
    return points && points->usable() ? points : nullptr;
}

} // namespace moorlane::LocaleFormatModule
