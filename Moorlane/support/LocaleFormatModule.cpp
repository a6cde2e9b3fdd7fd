#include "Moorlane/support/LocaleFormatModule.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane::LocaleFormatModule {

const LocaleFormatEntryPoints *loadBesideExecutable() {
    // The entry points live in the module's code, and ICU keeps its caches in its own globals:
    // the module stays mapped until the process has ended (a face may still be formatting on
    // another thread).
    return platform::entryPointsBesideExecutable<LocaleFormatEntryPoints>(
        LocaleFormat::moduleFileName, LocaleFormat::entryName);
}

} // namespace moorlane::LocaleFormatModule
