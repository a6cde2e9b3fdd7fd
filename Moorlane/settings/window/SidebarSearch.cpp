/*
 * Connects the settings search to the settings model. A query is matched against the pages the
 * model's state lists and the entries offered under the current environment. A chosen hit goes
 * back through a set of hooks that read and change that same state. Pages cross this boundary as
 * raw strings, turned back into page values when a hook or a look needs one.
 */
#include "Moorlane/settings/window/SidebarSearch.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "QuilletUI/SettingsJump.h"
#include "core/model/DockConfig.h"

#include <optional>

namespace moorlane {

std::vector<SettingsSearchPage> settingsSearchPages(const SettingsModel &model) {
    std::vector<SettingsSearchPage> pages;
    for (const SettingsPage page : model.state().pages()) {
        pages.push_back({std::string(rawValue(page)), subtitle(page)});
    }
    return pages;
}

std::vector<SettingsSearchEntry> settingsSearchResults(const SettingsModel &model,
                                                       std::string_view query,
                                                       const UpdateChecker &updates) {
    // The sandbox flag counts twice: in building the update rows, and in choosing which of the
    // entries are offered.
    const bool sandboxed = model.state().environment().sandboxed();
    return SettingsSearch::search(
        query, settingsSearchPages(model),
        SettingsSearch::offered(SettingsSearch::updateRows(updates, sandboxed), sandboxed));
}

SettingsSearchJump settingsSearchJump(SettingsModel &model) {
    // The hooks hold this raw pointer, not a copy of the state, so each reads the pages, docks and
    // selection as they are when it is called.
    SettingsModelState *state = &model.state();
    return SettingsSearchJump{
        .pages =
            [state] {
                std::vector<std::string> raw;
                for (const SettingsPage page : state->pages()) {
                    raw.emplace_back(rawValue(page));
                }
                return raw;
            },
        .isRepeatedJump = [state](const std::string &id) { return state->isRepeatedJump(id); },
        .setPage =
            [state](const std::string &raw) {
                // A raw value that names no page is ignored, and the page shown stays as it is.
                if (const std::optional<SettingsPage> page = settingsPage(raw)) {
                    state->setPage(*page);
                }
            },
        .selectedDock = [state] { return state->selectedDock(); },
        .docks = [state] { return state->settings().docks; },
        .select = [state](const DockConfig &dock) { state->select(dock.id); },
        .expandDefaults = [state] { state->setAppearanceDefaultsExpanded(true); },
        .requestJump = [state](SettingsJumpRequest request) { state->requestJump(request); },
        .withdrawJump = [state] { state->requestJump(std::nullopt); },
    };
}

void settingsJump(SettingsModel &model, const SettingsSearchEntry &entry) {
    // The hooks live only for this call, so the model need not outlive it.
    settingsSearchJump(model).jump(entry);
}

SettingsSearchPageLook settingsSearchPageLook(const std::string &raw) {
    const SettingsPage page = settingsPage(raw).value_or(SettingsPage::docks);
    return {title(page), std::string(symbol(page)), tint(page)};
}

} // namespace moorlane
