// The one network peer of the weather client: MET Norway's public forecast API. The request
// builder, the transport's admission check and the credits all name this host.
#pragma once

#include <string_view>

namespace moorlane {

inline constexpr std::string_view forecastHost = "api.met.no";

} // namespace moorlane
