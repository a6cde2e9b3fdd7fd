/*
 * Builds the custom icon entries of an application tile's menu and carries out the choice made
 * there. menuSections filters the tiles and items builds the entries, whose handlers both end in
 * assign, which edits a copy of the settings and gives it to the host. Handlers can run long after
 * the menu was built, so they lock the host anew at each stage and stop when it is gone.
 */
#include "Moorlane/appicons/AppIconsFeature.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/CustomAppIcons.h"
#include "core/icons/AppIconAssets.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "platform/input/Menus.h"

namespace moorlane {

namespace {

// Gives the item the asset, or with nothing its standard icon, on the captured content; every
// failure is told next to the dock. True when the change was applied.
bool assign(AppIconsHost &host, const std::optional<PreparedAppIconAsset> &asset,
            const Uuid &itemID, const Uuid &dockID, const std::optional<ContentContext> &content) {
    // Shutdown is tested first because the settings may be read only before it. A refusal is not
    // reported here, since refusesEditing explains it itself.
    if (host.isShutDown() || host.refusesEditing(dockID)) {
        return false;
    }
    if (!content) {
        host.reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                                dockID);
        return false;
    }
    // Editing a copy leaves the current settings untouched when validate or setAppIcon throws. The
    // content was captured earlier, so validate has to confirm it before the edit.
    std::optional<DockSettings> copy;
    try {
        host.validate(*content);
        copy = host.currentSettings();
        copy->setAppIcon(asset, itemID, *content);
    } catch (...) {
        host.reportTabRejection(std::current_exception(), dockID);
        return false;
    }
    if (host.isShutDown()) {
        return false;
    }
    // Stays outside the try block because applyEdited reports its own failures; a report here
    // would be a second one.
    return host.applyEdited(std::move(*copy));
}

} // namespace

void AppIconsFeature::start(const std::shared_ptr<DockManager> &manager) {
    // Without a factory host_ stays null, and menuSections then offers nothing.
    if (hostFor_) {
        host_ = hostFor_(manager);
    }
}

std::vector<MenuSection> AppIconsFeature::menuSections(const BarInteraction &interaction) {
    if (!host_ || host_->isShutDown() || !interaction.tile) {
        return {};
    }
    const Tile &tile = *interaction.tile;
    // The item is tested before it is dereferenced, and the settings are read only after the
    // shutdown test above.
    if (tile.source.kind != Tile::Source::Kind::item || !tile.source.item ||
        tile.source.item->kind != DockItemKind::app ||
        host_->currentSettings().isMirroringSystemDock(interaction.dockID)) {
        return {};
    }
    return {MenuSection{items(*tile.source.item, tile.title, interaction.dockID, host_)}};
}

std::vector<std::shared_ptr<platform::MenuItem>>
AppIconsFeature::items(const DockItem &item, const std::string &title, const Uuid &dockID,
                       const std::shared_ptr<AppIconsHost> &host) {
    std::vector<std::shared_ptr<platform::MenuItem>> out;
    if (!host || host->isShutDown()) {
        return out;
    }
    // Taken once and copied into both handlers; asking at the click could give other content if
    // the dock has switched meanwhile. If it is empty the entries still appear, and assign reports
    // the missing set.
    const std::optional<ContentContext> content = host->shownContent(dockID);
    if (item.kind == DockItemKind::app && item.iconAssetID &&
        !host->customIcon(item, host->currentSettings())) {
        auto note = std::make_shared<platform::MenuItem>();
        note->title =
            StringTables::lookup("The custom icon can’t be read. The standard icon is shown.");
        note->enabled = false;
        out.push_back(note);
    }
    // The flows hold the host weakly: a menu may outlive the manager.
    const std::weak_ptr<AppIconsHost> weak = host;
    auto choose = std::make_shared<platform::MenuItem>();
    choose->title = StringTables::lookup("Choose Icon…");
    // The item's ID is copied because the reference to the item need not last beyond this call.
    choose->handler = [weak, itemID = item.id, dockID, content, title] {
        const std::shared_ptr<AppIconsHost> owner = weak.lock();
        if (!owner || owner->isShutDown()) {
            return;
        }
        owner->chooseIcon(
            title,
            [weak, itemID, dockID, content, title](const PreparedAppIconAsset &asset) {
                // Locked again because the manager may have gone while the picture was being
                // chosen. False tells the chooser that nothing was applied.
                const std::shared_ptr<AppIconsHost> later = weak.lock();
                if (!later || !assign(*later, asset, itemID, dockID, content)) {
                    return false;
                }
                later->announce(formatText("“%@” now shows the chosen icon.", {title}));
                return true;
            },
            [weak, dockID](std::exception_ptr error) {
                if (const std::shared_ptr<AppIconsHost> later = weak.lock()) {
                    later->reportTabRejection(std::move(error), dockID);
                }
            });
    };
    out.push_back(choose);

    auto standard = std::make_shared<platform::MenuItem>();
    standard->title = StringTables::lookup("Use Standard Icon");
    // Depends on the stored ID, not on whether the picture can be read, so an unreadable icon can
    // still be removed.
    standard->enabled = item.iconAssetID.has_value();
    standard->handler = [weak, itemID = item.id, dockID, content, title] {
        const std::shared_ptr<AppIconsHost> owner = weak.lock();
        if (owner && assign(*owner, std::nullopt, itemID, dockID, content)) {
            owner->announce(formatText("“%@” shows its standard icon again.", {title}));
        }
    };
    out.push_back(standard);
    return out;
}

} // namespace moorlane
