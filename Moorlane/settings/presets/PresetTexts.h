// What the Presets page's views share: their texts looked up by the English key, and the model's
// document and preset state as the views read them.
#pragma once

#include <string>
#include <string_view>

namespace moorlane {

// The text bundle's entry for the English key, or the key itself.
std::string presetsText(std::string_view key);

} // namespace moorlane
