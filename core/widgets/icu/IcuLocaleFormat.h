// The locale data of core/widgets/LocaleFormat.h over ICU. Linked by tests and benchmarks; the
// application loads it as the module beside the executable ("moorlane-locale-format.so"), so that
// a radozov call never maps ICU.
//
//     LocaleFormat::install(&icuLocaleFormat());   // a test
#pragma once

#include "core/widgets/LocaleFormat.h"

namespace moorlane {

// The module's entry point (LocaleFormat::entryName) returns these same entry points.
const LocaleFormatEntryPoints &icuLocaleFormat();

} // namespace moorlane
