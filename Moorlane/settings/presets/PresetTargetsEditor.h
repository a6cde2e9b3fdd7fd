// What opens each time a preset is loaded: the preset's targets, one line each with its icon, its
// title and a remove button, and the buttons that add applications, files and folders from an
// open panel or a web link from the link dialog, both disabled while the list is full.
//
//     ui::Node editor = PresetTargetsEditor{model, 2, preset.openOnLoad};
//
// The editor keeps no list of its own: every change writes the whole new list through one step
// of the model that runs setOpenOnLoad, so the stored list is always the cleaned one. Main thread;
// the panel and the dialog are modal.
#pragma once

#include "core/model/DockItem.h"
#include "foundation/Path.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

struct PresetTargetsEditor {
    std::shared_ptr<SettingsModel> model;
    std::int64_t slot = 1;
    std::vector<DockItem> targets;

    // What a target's line shows: a system symbol, or the workspace icon of the file at `path`.
    struct Icon {
        std::optional<std::string> symbol;
        std::optional<Path> path;
        bool operator==(const Icon &) const = default;
    };
    static Icon icon(const DockItem &item);

    // The new list written as one step (an unchanged list records none).
    void write(const std::vector<DockItem> &list) const;
    void remove(const Uuid &itemID) const;
    // The chosen files added after the targets: programs and scripts refused and spoken by file
    // name, applications always taken.
    void add(const std::vector<Path> &chosen) const;
    void addItems() const;
    void addLink() const;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
