// The locale data module's entry point (built on its own into the shared module beside the
// executable: its name ends in .cc, so moorlane_widgets_icu does not take it in).
#include "core/widgets/icu/IcuLocaleFormat.h"

extern "C" __attribute__((visibility("default"))) const moorlane::LocaleFormatEntryPoints *
moorlane_locale_format_entry() {
    return &moorlane::icuLocaleFormat();
}
