/*
 * Draws one shelf and carries out what its buttons, menus and drops ask for. The body subscribes
 * an observer to the store and returns a component, so an announced change invalidates the view
 * and the next draw reads the entries afresh. Edits go the other way: a handler locks its weak
 * store pointer and hands the store changed contents or new paths, leaving the new look to that
 * redraw. Dropped items first pass through loadURLs, which gathers their URLs and calls back once.
 * Handlers hold the store weakly, while the view copied into the component holds it strongly.
 */
#include "Moorlane/widgets/popovers/DockShelfPopover.h"

#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/HomeFolderPath.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Pasteboard.h"
#include "platform/runtime/Subscription.h"
#include "platform/system/AppBundle.h"
#include "platform/ui/Host.h"

#include <optional>
#include <set>

namespace moorlane {

namespace {

// Redraws the view when the store announces a change of its contents or of its unsaved flag,
// and remembers the number of entries drawn last, for the content-change signal.
struct ShelfObserver {
    // Empty until the first draw sets it; an announcement before that is dropped, which loses
    // nothing because that draw reads the store itself.
    std::function<void()> invalidate;
    platform::Subscription contents;
    platform::Subscription unsaved;
    // Has no value before the first draw, so that draw is not taken for a change in the number of
    // entries.
    std::optional<std::size_t> drawnCount;
};

// The results of one drop's loads, and how many are still out.
struct URLBox {
    std::vector<Url> stored;
    // Taken down by one for each load that answers, with or without a URL; the answer that brings
    // it to zero delivers the drop.
    std::size_t outstanding = 0;
};

// Works on a copy of the contents, since the store takes changes through `change`. When `remove`
// returns false the copy is dropped and the store is not told. The time comes from the store's own
// clock, not from a second one here.
void removeEntries(DockShelfStore &store, const Uuid &shelf, const std::set<Uuid> &ids) {
    ShelfContents contents = store.contents().value();
    if (contents.remove(ids, shelf, store.now())) {
        store.change(std::move(contents));
    }
}

// Follows the same steps as removeEntries: a copy is cleared, and it goes back to the store only
// if `clear` returns true. The shelf's id limits the call to this one shelf.
void removeAll(DockShelfStore &store, const Uuid &shelf) {
    ShelfContents contents = store.contents().value();
    if (contents.clear(shelf)) {
        store.change(std::move(contents));
    }
}

void openFile(const Path &file) { FamilyOpens::openURL(Url::fileURL(file.native())); }

void revealFile(const Path &file) {
    if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
        workspace->revealInFileViewer({file});
    }
}

void copyFile(const Path &file) {
    if (platform::Pasteboards *boards = platform::Platform::current().pasteboards.get()) {
        platform::Pasteboard &general = boards->general();
        // Cleared before the write, so the file's URL replaces what was on the pasteboard. The
        // item refers to the file; its bytes are not read here.
        general.clear();
        general.write({platform::PasteboardItem::url(Url::fileURL(file.native()))});
    }
}

// Takes the store weakly and locks it only after the dialog has returned, so an open dialog does
// not keep the store alive. If the store has gone by then, or the dialog gives no list, nothing is
// added.
void chooseFiles(const std::weak_ptr<DockShelfStore> &weak, const Uuid &shelf) {
    platform::Platform &live = platform::Platform::current();
    if (!live.dialogs) {
        return;
    }
    // The panel comes to the front with the application.
    if (live.workspace && live.bundle) {
        // This process is found among the running applications by its process id. Without a
        // workspace or a bundle this step is skipped and the panel is still shown.
        for (const auto &running : live.workspace->runningApplications()) {
            if (running->pid() == live.bundle->pid()) {
                running->activate();
                break;
            }
        }
    }
    const std::optional<std::vector<Path>> chosen =
        live.dialogs->chooseFiles({.prompt = StringTables::lookup("Add to Shelf"),
                                   .allowsFiles = true,
                                   .allowsFolders = true,
                                   .allowsMultiple = true});
    const auto store = weak.lock();
    if (chosen && store) {
        store->add(*chosen, shelf);
    }
}

platform::Color orange(platform::Appearance scheme) {
    return platform::systemColor(platform::SystemColor::orange, scheme);
}

// Draws one entry in one of two forms, chosen by whether `resolved.url` holds a path. With a path
// the row shows the file's icon and folder and can be opened, dragged, revealed and copied.
// Without one it shows a placeholder and an orange note, and removal is the one action left.
ui::Node row(const DockShelfStore::Resolved &resolved, const std::weak_ptr<DockShelfStore> &weak,
             const Uuid &shelf, platform::Appearance scheme) {
    const ShelfEntry &entry = resolved.entry;
    // Path and id are copied because the handlers below run long after the draw, when the vector
    // that `resolved` belongs to is gone.
    const std::optional<Path> file = resolved.url;
    const Uuid id = entry.id;
    // Shared by the button, the context menu and the accessibility action. It names the entry by
    // id rather than by position, so it still hits the right one if the shelf has changed since
    // the draw.
    const auto remove = [weak, shelf, id] {
        if (const auto store = weak.lock()) {
            removeEntries(*store, shelf, {id});
        }
    };

    // The workspace's icon of the file, stretched over the square.
    ui::Node icon = file ? ui::fileIcon(file->native())
                         : ui::image("questionmark.folder")
                               .font(ui::TextStyle::title2)
                               .foreground(ui::Shade::secondary);
    // Cut in the middle, so that a long name keeps both its beginning and its extension.
    ui::Node name = ui::text(entry.name)
                        .lineLimit(1)
                        .truncation(ui::Truncation::middle)
                        .foreground(file ? ui::Shade::primary : ui::Shade::secondary);
    // The folder is cut at its head, because the innermost folders at the end say most about where
    // the file lies.
    ui::Node detail = file ? ui::text(DockShelfPopover::location(*file))
                                 .font(ui::TextStyle::caption)
                                 .foreground(ui::Shade::secondary)
                                 .lineLimit(1)
                                 .truncation(ui::Truncation::head)
                           : ui::text(StringTables::lookup("Not found – moved, renamed or deleted"))
                                 .font(ui::TextStyle::caption)
                                 .foreground(orange(scheme));
    // The label carries the entry's name; otherwise the remove buttons of all rows would sound
    // alike to a screen reader.
    ui::Node removeButton =
        ui::button(ui::image("xmark.circle.fill").foreground(ui::Shade::secondary), remove)
            .buttonStyle(ui::ButtonStyle::plain)
            .help(StringTables::lookup("Remove from Shelf"))
            .accessibilityLabel(formatText("Remove “%@” from the shelf", {entry.name}));

    ui::Node line =
        ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                   std::move(icon).frame(28, 28).accessibilityHidden(),
                   ui::vstack({.align = ui::Alignment::leading, .spacing = 1}, std::move(name),
                              std::move(detail)),
                   ui::spacer(4), std::move(removeButton))
            .padding({4, 6, 4, 6})
            .contentShape("roundedRect:6")
            .onTap(2,
                   [file] {
                       if (file) {
                           openFile(*file);
                       }
                   })
            .onDrag([file]() -> std::optional<Url> {
                // An entry without a path has no URL to offer to a drag.
                if (!file) {
                    return std::nullopt;
                }
                return Url::fileURL(file->native());
            })
            .contextMenu([file, remove] {
                std::vector<ui::MenuItem> items;
                if (file) {
                    items.push_back({StringTables::lookup("Open"), [file] { openFile(*file); }});
                    items.push_back(
                        {StringTables::lookup("Show in Finder"), [file] { revealFile(*file); }});
                    items.push_back({StringTables::lookup("Copy"), [file] { copyFile(*file); }});
                    // Added together with the file commands, so the menu of a missing file holds
                    // just the removal and does not begin with a separator.
                    items.push_back({.title = "", .separator = true});
                }
                items.push_back({StringTables::lookup("Remove from Shelf"), remove});
                return items;
            })
            .accessibilityCombine()
            .accessibilityLabel(file ? entry.name : formatText("%@, cannot be found", {entry.name}))
            .accessibilityAction(StringTables::lookup("Remove from Shelf"), [remove] {
                remove();
                return true;
            });
    // The entry's id identifies the row, so it stays the same when rows above it come or go.
    return std::move(line).id(id.text());
}

} // namespace

// Filters, counts, then loads. Take four providers, one null and one without a file URL: two loads
// start with `outstanding` at 2. If the first yields nothing the count falls to 1; if the second
// yields a file URL it falls to 0, and `completion` receives that one URL. If both yield nothing,
// or no provider qualifies, `completion` is not called.
void DockShelfPopover::loadURLs(const std::vector<std::shared_ptr<ui::ItemProvider>> &providers,
                                std::function<void(std::vector<Url>)> completion) {
    auto box = std::make_shared<URLBox>();
    std::vector<std::shared_ptr<ui::ItemProvider>> loading;
    for (const auto &provider : providers) {
        if (provider && provider->hasFileURL()) {
            loading.push_back(provider);
        }
    }
    // Must be the full number before the first load starts. Counting up inside the loop could let
    // an early answer reach zero and deliver only part of the drop.
    box->outstanding = loading.size();
    for (const auto &provider : loading) {
        // The callbacks share the box and so keep it alive after this function returns. Its
        // counter is a plain integer, so they must not run at the same time on different threads.
        provider->loadFileURL([box, completion](std::optional<Url> url) {
            if (url && url->isFileURL()) {
                box->stored.push_back(*url);
            }
            // Failed loads are counted down too; otherwise a single failure would hold back the
            // files that did load.
            if (--box->outstanding == 0 && !box->stored.empty()) {
                completion(box->stored);
            }
        });
    }
}

// Supplies the home folder and leaves the work to the overload, whose result can be checked with
// any home given as text.
std::string DockShelfPopover::location(const Path &file) {
    return location(file, EnvironmentProbe::shared().realHomeDirectory());
}

// Cuts off the last path component and abbreviates the rest. For "/Users/me/Notes/plan.txt" with
// the home "/Users/me", the folder is "/Users/me/Notes" and the text "~/Notes".
std::string DockShelfPopover::location(const Path &file, const std::string &home) {
    const std::string &path = file.native();
    const std::size_t slash = path.rfind('/');
    std::string folder;
    if (slash == std::string::npos) {
        folder = "";
    } else if (slash == 0) {
        // For "/plan.txt" the only slash is at 0, and `substr(0, 0)` would give an empty text
        // instead of the root folder.
        folder = "/";
    } else {
        folder = path.substr(0, slash);
    }
    return homeAbbreviated(folder, home);
}

ui::Node DockShelfPopover::body() const {
    auto observer = std::make_shared<ShelfObserver>();
    if (store) {
        // The observer owns the subscriptions and they own the callbacks, so a strong pointer in a
        // callback would close a cycle and none of them would be released.
        std::weak_ptr<ShelfObserver> weak = observer;
        // The values announced are ignored on purpose: the draw takes everything from the store in
        // one place.
        const auto redraw = [weak] {
            const auto live = weak.lock();
            if (live && live->invalidate) {
                live->invalidate();
            }
        };
        observer->contents =
            store->onContentsWillChange([redraw](const ShelfContents &) { redraw(); });
        observer->unsaved = store->onUnsavedWillChange([redraw](const bool &) { redraw(); });
    }
    // The component outlives this call and possibly the view it was made from, so it captures a
    // copy instead of `this`.
    const DockShelfPopover view = *this;
    return ui::component("shelf", [view, observer](ui::Context &context) {
        observer->invalidate = context.invalidator();
        // Handed to `onDrop` as a binding and read by the highlight's opacity below.
        ui::State<bool> dropTargeted = context.state<bool>("dropTargeted", false);
        const platform::Appearance scheme = context.environment().colorScheme;
        const std::weak_ptr<DockShelfStore> weak = view.store;
        const Uuid shelf = view.shelfID;
        // One reading of the shelf for everything drawn now.
        const std::vector<DockShelfStore::Resolved> entries =
            view.store ? view.store->entries(shelf) : std::vector<DockShelfStore::Resolved>{};
        const bool unsaved = view.store && view.store->unsaved().value();
        bool missing = false;
        for (const auto &resolved : entries) {
            missing = missing || resolved.isMissing();
        }
        // Compares numbers, not entries: going from 3 to 2 signals, while swapping one entry for
        // another does not. The signal goes out in the middle of a draw, so its receiver must put
        // off any new layout, as the popover's `refit` does.
        if (observer->drawnCount && *observer->drawnCount != entries.size() &&
            view.onContentChange) {
            view.onContentChange();
        }
        // Stored after the comparison above, which would otherwise find the two numbers equal at
        // every draw.
        observer->drawnCount = entries.size();

        std::vector<ui::Node> parts;
        parts.push_back(ui::hstack(
            {.align = ui::Alignment::center},
            ui::text(StringTables::lookup("Shelf")).font(ui::TextStyle::headline), ui::spacer(),
            entries.empty()
                ? ui::empty()
                : ui::button(StringTables::lookup("Remove All"),
                             [weak, shelf] {
                                 if (const auto live = weak.lock()) {
                                     removeAll(*live, shelf);
                                 }
                             })
                      .help(StringTables::lookup(
                          "Removes everything from the shelf. The files stay where they are."))));
        // Also the case without a store, where `entries` is an empty vector.
        if (entries.empty()) {
            parts.push_back(
                ui::vstack({.align = ui::Alignment::center, .spacing = 8},
                           ui::image("tray")
                               .font(ui::TextStyle::largeTitle)
                               .foreground(ui::Shade::secondary)
                               .accessibilityHidden(),
                           ui::text(StringTables::lookup(
                                        "Drop files here or on the Shelf tile to keep them at "
                                        "hand. Moorlane only remembers where they are; nothing "
                                        "is copied."))
                               .font(ui::TextStyle::callout)
                               .foreground(ui::Shade::secondary)
                               .multilineAlignment(ui::Alignment::center))
                    .padding({18, 0, 18, 0})
                    .frame({.maxWidth = ui::infinity})
                    .anchor("empty"));
        } else {
            std::vector<ui::Node> rows;
            for (const auto &resolved : entries) {
                rows.push_back(row(resolved, weak, shelf, scheme));
            }
            // The height limit keeps a long shelf from stretching the popover with every added
            // row.
            parts.push_back(
                ui::vstack({.align = ui::Alignment::leading, .spacing = 2}, std::move(rows))
                    .frame({.maxHeight = 360, .align = ui::Alignment::top})
                    .anchor("list"));
        }
        if (unsaved) {
            parts.push_back(
                ui::hstack({.align = ui::Alignment::center},
                           ui::label(StringTables::lookup("The shelf could not be saved. These "
                                                          "files stay on it only until Moorlane "
                                                          "quits."),
                                     "exclamationmark.triangle.fill")
                               .font(ui::TextStyle::caption)
                               .foreground(orange(scheme)),
                           ui::spacer(4), ui::button(StringTables::lookup("Try Again"), [weak] {
                               // The handler does not hide the warning itself. The row goes when
                               // the store announces its changed flag and the view is redrawn.
                               if (const auto live = weak.lock()) {
                                   live->save();
                               }
                           })));
        }
        parts.push_back(
            ui::hstack({.align = ui::Alignment::center},
                       ui::button(StringTables::lookup("Add Files…"),
                                  [weak, shelf] { chooseFiles(weak, shelf); }),
                       ui::spacer(),
                       missing ? ui::label(StringTables::lookup("Some files cannot be found"),
                                           "exclamationmark.triangle.fill")
                                     .font(ui::TextStyle::caption)
                                     .foreground(orange(scheme))
                               : ui::empty()));

        // The width equals the popover's `minimumWidth` and the highlight's radius its
        // `cornerRadius`; they are written out here, so change them together. The highlight stays
        // in the tree and is switched by opacity alone.
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(parts))
            .padding(14)
            .frame({.width = 320})
            .background({{"overlay", std::string("dropHighlight")},
                         {"cornerRadius", 14.0},
                         {"continuous", true},
                         {"lineWidth", 2.0},
                         {"opacity", dropTargeted.get() ? 1.0 : 0.0},
                         {"accessibilityHidden", true}})
            .onDrop({std::string(platform::PasteboardItem::fileURLType)}, dropTargeted.binding(),
                    [weak, shelf](std::vector<std::shared_ptr<ui::ItemProvider>> providers) {
                        loadURLs(providers, [weak, shelf](std::vector<Url> urls) {
                            // Locked when the loads are done, not at the drop, because the store
                            // may have gone in between.
                            const auto live = weak.lock();
                            if (!live) {
                                return;
                            }
                            std::vector<Path> files;
                            for (const Url &url : urls) {
                                files.emplace_back(url.filePath());
                            }
                            // One call for the whole drop, with the files in the order their loads
                            // finished.
                            live->add(files, shelf);
                        });
                        // The drop is accepted before its loads have finished, so this answer says
                        // nothing about how many files will be added.
                        return true;
                    });
    });
}

} // namespace moorlane
