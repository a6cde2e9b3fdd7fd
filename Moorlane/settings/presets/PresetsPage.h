// The settings window's Presets page: "Save Arrangement…" with what is on screen now, a row per
// stored slot, the sections features register for the page (automatic loading among them), and
// what a preset stores and what it leaves alone.
//
//     ui::Node page = PresetsPage{model};
//
// The page edits nothing itself and keeps only the save sheet's flag and the slot chosen in it;
// the save is asked of the model after the sheet has gone, so the question before replacing a
// stored slot is never shown over the sheet. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;
class SettingsModel;
class SettingsExtensionRegistry;

struct PresetsPage {
    std::shared_ptr<SettingsModel> model;
    // Where the registered sections come from; nothing: the shared registry.
    SettingsExtensionRegistry *registry = nullptr;

    // The stored slots among 1 to 3, ascending.
    static std::vector<std::int64_t> savedSlots(const DockSettings &settings);
    // The note that an assistant or the command line can use presets too; none where the
    // automation page is not offered.
    static std::optional<std::string> automationNote(bool available);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
