// What the settings search asks of the settings model: the hits of a query over the pages the
// sidebar offers (with their subtitles) and the entries this copy offers, and going to a hit
// through the model's page, selection, defaults disclosure and jump request.
//
//     const auto hits = settingsSearchResults(model, "icon size", UpdateChecker::shared());
//     settingsJump(model, hits.front());       // the page shown, a fitting dock selected, jumped
//
// Main thread.
#pragma once

#include "Moorlane/settings/search/SettingsSearch.h"
#include "Moorlane/settings/search/SettingsSearchViews.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class SettingsModel;
enum class SettingsPage;

// The offered pages in sidebar order, each with its looked-up subtitle.
std::vector<SettingsSearchPage> settingsSearchPages(const SettingsModel &model);
// The entries that match the query as typed (nothing for one made of blanks), best first.
std::vector<SettingsSearchEntry> settingsSearchResults(const SettingsModel &model,
                                                       std::string_view query,
                                                       const UpdateChecker &updates);
// The jump's hooks over the model, which must outlive them.
SettingsSearchJump settingsSearchJump(SettingsModel &model);
// Goes to the entry: nothing for a page the sidebar does not offer or a repeat within a second.
void settingsJump(SettingsModel &model, const SettingsSearchEntry &entry);
// How a hit's page is drawn: the page's title, symbol and tint (docks for an unknown raw value).
SettingsSearchPageLook settingsSearchPageLook(const std::string &page);

} // namespace moorlane
