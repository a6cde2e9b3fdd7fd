// A duration as the settings pages write it: the seconds with one or two fraction digits in the
// language of the text bundle, in the bundle's "%@ s" ("0.25 s", "1.0 s"; "0,5 s" in German).
#pragma once

#include <string>

namespace moorlane {

std::string secondsText(double seconds);

} // namespace moorlane
