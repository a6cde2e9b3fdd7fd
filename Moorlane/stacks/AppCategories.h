// The names of the application categories that bundles declare ("LSApplicationCategoryType"),
// in the current language.
//
//     AppCategories::name("public.app-category.productivity");   // "Productivity"
//
// Main thread only (the text bundle is read there).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace moorlane::AppCategories {

// None for an identifier that is not a known category.
std::optional<std::string> name(std::string_view identifier);

} // namespace moorlane::AppCategories
