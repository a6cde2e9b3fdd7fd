/*
 * Registers four pages, each with a callback that picks its subject from the manager's current
 * settings when it is called. A callback first looks for an Action Pad or a sequence tile and
 * answers with a one-line page when there is none. Otherwise it pairs the view of the matching
 * editor or picker with a size.
 */
#include "Moorlane/actionpad/ActionPadLookPages.h"

#include "Moorlane/actionpad/ActionPadEditor.h"
#include "Moorlane/actionpad/ActionSequenceEditor.h"
#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/widgets/DockWeatherLocationPicker.h"

#include <optional>

namespace moorlane {

namespace {

// Goes by the order of the docks in the settings. The result is a copy, so it does not depend on
// the settings staying unchanged.
std::optional<DockConfig> firstActionPad(const DockManager &manager) {
    for (const DockConfig &dock : manager.settings.value().docks) {
        if (dock.isActionPad()) {
            return dock;
        }
    }
    return std::nullopt;
}

// The first "Multiple Actions" tile of an Action Pad's shown list, with its pad.
struct SequenceTile {
    Uuid dockID;
    Uuid itemID;
};

// Passes over pads without such a tile, so the tile can sit on a later pad than the one
// firstActionPad returns. That is why the pad's id is returned along with the item's.
std::optional<SequenceTile> firstSequenceTile(const DockManager &manager) {
    const DockSettings &settings = manager.settings.value();
    for (const DockConfig &dock : settings.docks) {
        if (!dock.isActionPad()) {
            continue;
        }
        for (const DockItem &item : settings.layout(dock.id).items) {
            // The action is tested before its kind is read, since it is optional even on an item
            // of kind action.
            if (item.kind == DockItemKind::action && item.action &&
                item.action->kind == DockActionKind::sequence) {
                return SequenceTile{dock.id, item.id};
            }
        }
    }
    return std::nullopt;
}

constexpr const char *noActionPad = "No Action Pad in the settings.";

} // namespace

void addActionPadLookPages(LookPages &pages) {
    pages.add("actionpad-picker", [](DockManager &manager) {
        const std::optional<DockConfig> pad = firstActionPad(manager);
        if (!pad) {
            return LookPages::missing(noActionPad);
        }
        return LookPage{StreamDeckTiles::view(manager.settingsModel(), *pad).padding(20),
                        {520, 640}};
    });
    pages.add("actionpad-editor", [](DockManager &manager) {
        const std::optional<DockConfig> pad = firstActionPad(manager);
        if (!pad) {
            return LookPages::missing(noActionPad);
        }
        const std::shared_ptr<SettingsModel> &model = manager.settingsModel();
        // ActionPadEditor::view needs a request, and the model holds it. The page therefore opens
        // the editor on the model first, then checks that a request exists before dereferencing
        // it.
        model->openActionPadEditor(pad->id);
        if (!model->actionPadEditor()) {
            return LookPages::missing(noActionPad);
        }
        return LookPage{ActionPadEditor::view(model, *model->actionPadEditor()),
                        ActionPadEditor::size};
    });
    pages.add("sequence-editor", [](DockManager &manager) {
        const std::optional<SequenceTile> tile = firstSequenceTile(manager);
        if (!tile) {
            return LookPages::missing("No Multiple Actions tile on an Action Pad in the settings.");
        }
        return LookPage{
            ActionSequenceEditor::view(manager.settingsModel(), tile->dockID, tile->itemID),
            {ActionSequenceEditor::width, 560}};
    });
    pages.add("weather-picker", [](DockManager &manager) {
        const std::optional<DockConfig> pad = firstActionPad(manager);
        if (!pad) {
            return LookPages::missing(noActionPad);
        }
        const std::shared_ptr<SettingsModel> &model = manager.settingsModel();
        // The search alone, with no sheet around it to close: it stays after a choice.
        return LookPage{
            StreamDeckTiles::weatherPicker(model, pad->id, model->shownContent(pad->id), [] {}),
            {DockWeatherLocationPicker::width, 420}};
    });
}

} // namespace moorlane
