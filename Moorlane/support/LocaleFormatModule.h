// Where the application gets the information tiles' locale data: the ICU implementation lives in
// a module beside the executable, loaded on first use, so that a radozov call (the same
// executable) never maps ICU. The application names the loader once, before anything formats:
//
//     LocaleFormat::setLoader(&LocaleFormatModule::loadBesideExecutable);
//
// Without the module every face still shows, without locale data (core/widgets/LocaleFormat.h).
#pragma once

#include "core/widgets/LocaleFormat.h"

namespace moorlane::LocaleFormatModule {

// The module's entry points, loaded through the current platform record's plug-in loader from
// beside the executable and kept loaded for the life of the process; nullptr when the record has
// no loader, or the module is missing, refused or of another version.
const LocaleFormatEntryPoints *loadBesideExecutable();

} // namespace moorlane::LocaleFormatModule
