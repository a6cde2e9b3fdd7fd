/*
 * Turns a preset's targets into lines and buttons, and each edit into a complete replacement list.
 * An edit starts from `targets`, the copy this editor was made with, changes a local list and ends
 * in write(), which stores it under `slot`. Nothing here updates `targets` itself, so a change
 * shows only when the view is built again from an editor that holds the new list.
 */
#include "Moorlane/settings/presets/PresetTargetsEditor.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/presets/PresetTexts.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/LinkEditor.h"
#include "QuilletUI/SettingsStyles.h"
#include "control/store/PresetTargets.h"
#include "core/settings/DockPreset.h"

#include <algorithm>

namespace moorlane {

// Sets exactly one of the two fields on each path, which presetTargetLine relies on when it
// chooses between the symbol and the file's icon. Links are answered first because they have no
// file to resolve.
PresetTargetsEditor::Icon PresetTargetsEditor::icon(const DockItem &item) {
    if (item.kind == DockItemKind::link) {
        return {"link", std::nullopt};
    }
    const std::optional<Path> resolved = ItemFactory::resolvedURL(item);
    // A target whose file cannot be resolved keeps its line under a placeholder symbol, so it can
    // still be seen and removed.
    if (!resolved) {
        return {"questionmark.square.dashed", std::nullopt};
    }
    // Warmed here, so that the drawing finds it in the shared cache.
    IconCache::shared().icon(*resolved);
    return {std::nullopt, *resolved};
}

void PresetTargetsEditor::write(const std::vector<DockItem> &list) const {
    if (!model) {
        return;
    }
    // The slot is copied but the list is only borrowed by the closure, so the closure must not be
    // kept beyond this call.
    const std::int64_t target = slot;
    model->mutate(std::nullopt, [&list, target](DockSettings &settings) {
        settings.setOpenOnLoad(list, target);
    });
}

void PresetTargetsEditor::remove(const Uuid &itemID) const {
    std::vector<DockItem> kept;
    // Drops every target with this id. If none has it, the result equals the old list and is still
    // handed to write().
    for (const DockItem &item : targets) {
        if (item.id != itemID) {
            kept.push_back(item);
        }
    }
    write(kept);
}

void PresetTargetsEditor::add(const std::vector<Path> &chosen) const {
    std::vector<DockItem> list = targets;
    // A refused file is skipped alone and the rest go on: 2 targets and 3 chosen files, one of
    // them refused, give a list of 4. If all are refused, the unchanged list is written.
    for (const Path &url : chosen) {
        // An application first: its bundle ends in one of the refused extensions.
        if (!ItemFactory::applicationURL(url) && DockManager::runsWhenOpened(url)) {
            // Without a model the refusal goes unspoken, but the file is left out all the same.
            if (model) {
                model->announce(formatText("“%@” was not added: opening it would run a program.",
                                           {url.filename().string()}));
            }
            continue;
        }
        list.push_back(ItemFactory::item(url));
    }
    write(list);
}

void PresetTargetsEditor::addItems() const {
    const std::vector<Path> chosen =
        StackListActions::chooseItems(presetsText("Open when loading"));
    // An empty choice stops here, so that it does not reach the model as an edit.
    if (chosen.empty()) {
        return;
    }
    add(chosen);
}

void PresetTargetsEditor::addLink() const {
    const std::optional<LinkEditor::Link> link = LinkEditor::run(true, std::nullopt, std::nullopt);
    if (!link) {
        return;
    }
    std::vector<DockItem> list = targets;
    list.push_back(DockItem::link(link->url, link->name));
    write(list);
}

namespace {

ui::Node presetTargetLine(const PresetTargetsEditor &editor, const DockItem &item) {
    const std::string title = PresetTargets::title(item);
    const PresetTargetsEditor::Icon icon = PresetTargetsEditor::icon(item);
    ui::Node picture = ui::image(icon.symbol                         ? *icon.symbol
                                 : item.kind == DockItemKind::app    ? "app"
                                 : item.kind == DockItemKind::folder ? "folder"
                                                                     : "doc");
    // The symbol chosen by kind stays on the image even when a path is given; the path only
    // travels along as a property.
    if (icon.path) {
        picture.props["iconPath"] = icon.path->native();
    }
    // The button's action runs after this function has returned, so it holds copies of the id and
    // the editor and no reference to `item`.
    const Uuid id = item.id;
    return ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                      std::move(picture).frame(16, 16).accessibilityHidden(),
                      ui::text(title).lineLimit(1).truncation(ui::Truncation::middle),
                      ui::spacer(8),
                      ui::button(ui::image("minus.circle"), [editor, id] { editor.remove(id); })
                          .buttonStyle(ui::ButtonStyle::borderless)
                          .help(presetsText("Remove"))
                          .accessibilityLabel(formatText("Remove “%@”", {title})))
        .id(id.text());
}

} // namespace

ui::Node PresetTargetsEditor::body() const {
    std::vector<ui::Node> lines;
    lines.push_back(
        settingsCaptionStyle(ui::text(presetsText("Open when loading"))).accessibilityHeading());
    if (targets.empty()) {
        lines.push_back(settingsCaptionStyle(
            ui::text(presetsText("Nothing else opens. Add apps, files, folders or links to open "
                                 "them each time this preset is loaded."))));
    }
    for (const DockItem &item : targets) {
        lines.push_back(presetTargetLine(*this, item));
    }
    // Compared with >= so that a list already longer than the maximum disables the buttons too.
    const bool full = targets.size() >= static_cast<std::size_t>(DockPreset::maxOpenOnLoad);
    // Both actions own this copy. It keeps the model alive through its shared pointer, and holds
    // the targets as they were at this drawing.
    const PresetTargetsEditor editor = *this;
    const long long number = slot;
    lines.push_back(
        ui::hstack(
            {.align = ui::Alignment::center, .spacing = 8},
            ui::button(presetsText("Add App or File…"), [editor] { editor.addItems(); })
                .disabled(full)
                .accessibilityLabel(formatText("Add app or file to open with slot %d", {number})),
            ui::button(presetsText("Add Link…"), [editor] { editor.addLink(); })
                .disabled(full)
                .accessibilityLabel(formatText("Add link to open with slot %d", {number})))
            .environment(ui::controlSizeKey(), ui::ControlSize::small));
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, std::move(lines))
        .padding(ui::Insets{.leading = 12});
}

} // namespace moorlane
