#include "Moorlane/menus/GroupMenu.h"

#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ItemArtwork.h"
#include "Moorlane/menus/FolderMenu.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/stackpanel/StackCell.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

namespace moorlane::GroupMenu {

namespace {

using platform::MenuItemState;
using ImageRef = std::shared_ptr<const platform::Image>;

constexpr double iconPoints = 16;

// The member's picture as its tile shows it, drawn at menu size; none without one.
ImageRef memberImage(const DockItem &member, const DockManager &manager) {
    const ImageRef source = ItemArtwork::image(member, &manager.settings.value());
    if (!source) {
        return nullptr;
    }
    return platform::Image::drawn(
        {iconPoints, iconPoints},
        [source](platform::Canvas &canvas, platform::Appearance) {
            canvas.drawImage(*source, Rect{{0, 0}, {iconPoints, iconPoints}});
        },
        source->accessibilityDescription());
}

bool fileExists(const Path &path) {
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return false;
    }
    const auto facts = files->facts(path);
    return facts.ok() && facts->exists;
}

void append(platform::Menu &menu, std::shared_ptr<platform::MenuItem> item) {
    menu.insert(std::move(item), menu.items.size());
}

} // namespace

std::shared_ptr<platform::Menu>
menu(const DockItem &group, const std::shared_ptr<DockManager> &manager, const Uuid &dockID) {
    auto menu = std::make_shared<platform::Menu>();
    menu->title = group.name ? *group.name : StringTables::lookup("Group");
    menu->autoenablesItems = false;
    if (!manager) {
        return menu;
    }
    const std::optional<ContentContext> context = manager->shownContent(dockID);
    // Held weakly: the simulated menus keep what they showed, and a kept menu must not keep the
    // manager alive.
    const std::weak_ptr<DockManager> weakManager = manager;

    if (group.groupMembers().empty()) {
        MenuParts::addHeading(*menu, StringTables::lookup("This group is empty. Drag apps here."));
    }
    const Uuid groupID = group.id;
    for (const DockItem &member : group.groupMembers()) {
        const std::optional<Path> url = ItemFactory::resolvedURL(member);
        const std::string name = StackCell::memberTitle(member, url);
        ImageRef image = memberImage(member, *manager);
        switch (member.kind) {
        case DockItemKind::file:
            // Whether the file is still there is asked when it is chosen.
            append(*menu, ActionMenuItem::make(name, MenuItemState::off, true, std::move(image),
                                               [weakManager, url, name, dockID] {
                                                   const auto owner = weakManager.lock();
                                                   if (!owner) {
                                                       return;
                                                   }
                                                   if (url && fileExists(*url)) {
                                                       owner->openFile(*url, dockID);
                                                       return;
                                                   }
                                                   owner->report(
                                                       formatText("“%@” can’t be found. The file "
                                                                  "was moved, renamed or deleted, "
                                                                  "or its disk is not connected.",
                                                                  {name}),
                                                       dockID, true);
                                               }));
            break;
        case DockItemKind::folder: {
            auto holder = std::make_shared<platform::MenuItem>();
            holder->title = name;
            holder->image = std::move(image);
            if (url) {
                holder->submenu =
                    FolderMenu::lazySubmenu(*url, [weakManager, dockID](const Path &file) {
                        if (const auto owner = weakManager.lock()) {
                            owner->openFile(file, dockID);
                        }
                    });
            }
            append(*menu, std::move(holder));
            break;
        }
        default: {
            const DockItem kept = member;
            append(*menu, ActionMenuItem::make(
                              name, MenuItemState::off, true, std::move(image),
                              [weakManager, kept, groupID, dockID, context] {
                                  const auto owner = weakManager.lock();
                                  if (const auto stacks = owner ? owner->stacks() : nullptr) {
                                      stacks->activateMember(kept, groupID, dockID, context);
                                  }
                              }));
            break;
        }
        }
    }
    MenuParts::addSeparator(*menu);
    append(*menu,
           ActionMenuItem::make(StringTables::lookup("Edit Group…"), MenuItemState::off, true,
                                nullptr, [weakManager, groupID, dockID, context] {
                                    const auto owner = weakManager.lock();
                                    if (const auto stacks = owner ? owner->stacks() : nullptr) {
                                        stacks->editGroup(groupID, dockID, context);
                                    }
                                }));
    return menu;
}

void install(const std::shared_ptr<DockManager> &manager) {
    const std::weak_ptr<DockManager> weak = manager;
    manager->groupMenuPresenter = [weak](const DockItem &group, const Uuid &dockID,
                                         const ActivationContext &context) {
        const auto owner = weak.lock();
        if (!owner) {
            return;
        }
        MenuParts::popUpInView(menu(group, owner, dockID), context.view,
                               Point{context.rect.midX(), context.rect.midY()}, owner.get());
    };
}

} // namespace moorlane::GroupMenu
