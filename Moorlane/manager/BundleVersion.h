// The application's version as its bundle states it, for the documents the manager writes.
#pragma once

#include <string>

namespace moorlane {

// "CFBundleShortVersionString" of the running bundle when it is a text; otherwise empty.
std::string bundleShortVersion();

} // namespace moorlane
