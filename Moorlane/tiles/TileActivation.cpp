// Activation by the tile's source and the item's kind, and the two openers of files.
#include "Moorlane/tiles/TileActivation.h"

#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/DockItem.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>

namespace moorlane {

// The kind is fixed to message here, so a refusal built from a ControlError is never mistaken for
// notReady(), which is the one function here that passes Kind::notReady.
DockIntentFailure::DockIntentFailure(const ControlError &error)
    : kind_(Kind::message),
      message_(error.hint.empty() ? error.message : error.message + " " + error.hint) {}

DockIntentFailure DockIntentFailure::notReady() {
    return DockIntentFailure(notReadyText(), Kind::notReady);
}

// Static locals: initialised once, safely from any thread, at first use.
const std::string &DockIntentFailure::notReadyText() {
    // The text is fixed by the first call. Returning a reference is sound because the static
    // outlives each caller's use of it in normal running.
    static const std::string text = StringTables::lookup(
        "Moorlane is still starting. Nothing was changed. Try again in a moment.");
    return text;
}

const std::string &DockIntentFailure::presetNotLoadedText() {
    static const std::string text =
        StringTables::lookup("The preset could not be loaded. It may have been removed, or the "
                             "settings could not be saved. The docks were not hidden or shown.");
    return text;
}

const std::string &DockIntentFailure::notSavedText() {
    static const std::string text =
        StringTables::lookup("The change could not be saved. Nothing was changed.");
    return text;
}

// The services are moved in, but services() hands out a mutable reference, so hooks can be
// installed or cleared later. That is why the methods test a function right before calling it
// instead of checking once here.
TileActivation::TileActivation(Services services) : services_(std::move(services)) {}

// An unset isRunning counts as not running, so an activation built with empty services refuses
// everything that asks here first.
bool TileActivation::running() const { return services_.isRunning && services_.isRunning(); }

void TileActivation::report(const std::string &text, std::optional<Uuid> dockID, bool sound) const {
    if (services_.report) {
        services_.report(text, dockID, sound);
    }
}

RuntimeEnvironment TileActivation::environment() const {
    return services_.environment ? services_.environment() : RuntimeEnvironment::unrestricted();
}

// Sorts first by the tile's source, then by the item's kind. Running, tab selection and app tiles
// all meet in applicationBranch; group tiles go to a feature; the remaining kinds go to
// itemBranch.
bool TileActivation::activate(const Tile &tile, const ActivationContext &context) {
    if (!running()) {
        return false;
    }
    switch (tile.source.kind) {
    case Tile::Source::Kind::window:
        // The window may be absent: the "No open windows" tile of TileBuilder::windowTiles has a
        // window source without an entry, and a click on it does nothing. Bringing a window
        // forward is no launch, hence false.
        if (tile.source.window && services_.activateWindow) {
            services_.activateWindow(tile.source.window->id);
        }
        return false;
    case Tile::Source::Kind::running:
    case Tile::Source::Kind::tabSelection:
        return applicationBranch(tile, context);
    case Tile::Source::Kind::item:
        break;
    }
    if (!tile.source.item) {
        return false;
    }
    const DockItem &item = *tile.source.item;
    switch (item.kind) {
    case DockItemKind::app:
        return applicationBranch(tile, context);
    case DockItemKind::group:
        // A bundle group goes to openBundle and does not fall back to containerActivator when that
        // is unset or answers false. In both cases the service's answer becomes the result of
        // activate.
        if (item.isBundle()) {
            return services_.openBundle && services_.openBundle(item, context.dockID);
        }
        return services_.containerActivator &&
               services_.containerActivator(tile, context.dockID, context);
    default:
        // itemBranch returns nothing, so these kinds answer false even when something was opened.
        // A folder taken by containerActivator is such a case.
        itemBranch(tile, item, context);
        return false;
    }
}

// Tries in order: command reveals, option launches while hiding others, then the appActivator
// hook, then a plain launch. With control held, both modifier cases are skipped and the click goes
// straight to the hook.
bool TileActivation::applicationBranch(const Tile &tile, const ActivationContext &context) {
    const RuntimeEnvironment env = environment();
    // Modifiers only mean something on a click of the unsandboxed application; a key or a drop
    // activates plainly whatever is held.
    if (!env.sandboxed() && context.source == ActivationContext::Source::click &&
        !context.modifiers.control) {
        // Command is tested before option, so command and option together reveal. The branch
        // returns even when there is no path to reveal; a command click must not fall through and
        // launch.
        if (context.modifiers.command) {
            std::optional<Path> target = tile.url;
            if (!target && tile.runningApp) {
                target = tile.runningApp->bundlePath();
            }
            if (target && services_.applications.reveal) {
                services_.applications.reveal(*target);
            }
            return false;
        }
        // This launch bypasses appActivator. If hiding other applications is not available, option
        // is ignored and the click continues as a plain one.
        if (context.modifiers.option && env.availability(Capability::hideOtherApps).isAvailable()) {
            return launch(tile, context.dockID, true);
        }
    }
    if (services_.appActivator && services_.appActivator(tile, context.dockID, context)) {
        return true;
    }
    return launch(tile, context.dockID, false);
}

void TileActivation::itemBranch(const Tile &tile, const DockItem &item,
                                const ActivationContext &context) {
    switch (item.kind) {
    case DockItemKind::folder:
        // The hook has the first say. When it is unset or declines, the folder menu is the
        // fallback, and that needs a resolved path.
        if (services_.containerActivator &&
            services_.containerActivator(tile, context.dockID, context)) {
            return;
        }
        if (tile.url && services_.presentFolderMenu) {
            services_.presentFolderMenu(*tile.url, context);
        }
        return;
    case DockItemKind::file:
        if (tile.url) {
            openFile(*tile.url, context.dockID);
        }
        return;
    case DockItemKind::trash:
        if (services_.openTrash) {
            services_.openTrash();
        }
        return;
    case DockItemKind::widget:
        if (!item.widget) {
            return;
        }
        // These four widgets show a popover over the tile and so need the context for its place.
        // The others run their own action from the item alone.
        switch (*item.widget) {
        case DockWidget::date:
        case DockWidget::calendar:
        case DockWidget::weather:
        case DockWidget::shelf:
            if (services_.presentWidgetPopover) {
                services_.presentWidgetPopover(item, context);
            }
            return;
        default:
            if (services_.openWidget) {
                services_.openWidget(item);
            }
            return;
        }
    case DockItemKind::link:
        if (const auto link = item.linkURL(); link && services_.openURL) {
            services_.openURL(*link);
        }
        return;
    case DockItemKind::action:
        actionBranch(tile, item, context);
        return;
    default: // separators and spacers do nothing
        return;
    }
}

// The key holds the resolved path, identity, size and modification time, and openFile compares all
// four. A file confirmed at 4096 bytes and later rewritten to 5000 gives a different key, so the
// question comes again.
std::optional<ConfirmedExecutable> TileActivation::confirmationKey(const Path &file) const {
    // The file the path leads to now, as it is now: a replaced file or a link pointed elsewhere
    // gives another key and is asked about again.
    const Path resolved = services_.resolveLinks ? services_.resolveLinks(file) : file;
    // The unresolved path is passed on purpose, because resolvedFacts follows links itself.
    const auto facts = services_.resolvedFacts ? services_.resolvedFacts(file) : std::nullopt;
    if (!facts || !facts->exists) {
        return ConfirmedExecutable{resolved, {}, 0, 0};
    }
    return ConfirmedExecutable{resolved, facts->identity, facts->size, facts->modified};
}

void TileActivation::openFile(const Path &file, std::optional<Uuid>) {
    if (!running()) {
        return;
    }
    const Url url = Url::fileURL(file.native());
    // Comes before the question about running: a copy of this application is settled by the guard
    // and needs neither a confirmation nor openURL.
    if (services_.handleFamilyOpen && services_.handleFamilyOpen(url)) {
        return;
    }
    if (services_.runsWhenOpened && services_.runsWhenOpened(file)) {
        const auto key = confirmationKey(file);
        // A linear search is enough for a list that grows only by files the user has agreed to
        // open. It lives in this object, so a new activation starts without confirmations.
        const bool confirmed =
            key && std::find(confirmedExecutables_.begin(), confirmedExecutables_.end(), *key) !=
                       confirmedExecutables_.end();
        if (!confirmed) {
            // Without a way to ask, the answer counts as no and the file stays closed. A refusal
            // is not remembered, so the next click asks again.
            if (!services_.confirmOpenExecutable || !services_.confirmOpenExecutable(file)) {
                return;
            }
            // Read again after the question: what was answered for is what is there now.
            if (const auto answered = confirmationKey(file)) {
                confirmedExecutables_.push_back(*answered);
            }
        }
    }
    if (services_.openURL) {
        services_.openURL(url);
    }
}

// Both the application and each file are checked before anything is opened. One family member
// among three dropped files therefore stops the whole drop, and the other two are not opened on
// their own.
void TileActivation::openWithApplication(const std::vector<Path> &files, const Path &application) {
    if (!running()) {
        return;
    }
    if (services_.handleFamilyOpen &&
        services_.handleFamilyOpen(Url::fileURL(application.native()))) {
        return;
    }
    for (const Path &file : files) {
        const Url url = Url::fileURL(file.native());
        const auto identifier =
            services_.familyBundleIdentifier ? services_.familyBundleIdentifier(url) : std::nullopt;
        if (identifier && FamilyOpens::isFamily(*identifier)) {
            // The guard brings the running copy forward or says why it cannot.
            if (services_.handleFamilyOpen) {
                services_.handleFamilyOpen(url);
            }
            return;
        }
    }
    if (services_.openFiles) {
        // The files go over in one call with their order unchanged, so the service sees them as a
        // single request.
        services_.openFiles(files, application);
    }
}

} // namespace moorlane
