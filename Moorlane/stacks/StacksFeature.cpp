#include "Moorlane/stacks/StacksFeature.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StackIconProvider.h"
#include "Moorlane/stacks/ThumbnailLoader.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"

#include <algorithm>

namespace moorlane {

namespace {

std::string joined(const std::vector<std::string> &parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

const DockItem *stacksItemWithID(const std::vector<DockItem> &items, const Uuid &id) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const DockItem &item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

StacksFeature::StacksFeature(StacksHostFactory makeHost) : makeHost_(std::move(makeHost)) {}

void StacksFeature::start(const std::shared_ptr<DockManager> &manager) {
    if (!makeHost_) {
        return;
    }
    host_ = makeHost_(manager);
    StackIconProvider::shared().setHost(host_);
    if (const DockSettings *settings = host_ ? host_->settings() : nullptr) {
        syncStackIcons(*settings);
    }
}

void StacksFeature::shutdown() {
    if (!host_) {
        return;
    }
    StackIconProvider::shared().stop();
    StackIconProvider::shared().setHost({});
    host_.reset();
}

void StacksFeature::settingsChanged(const DockSettings &from, const DockSettings &to) {
    if (!host_) {
        return;
    }
    // Pictures made with the other setting must not be shown again from the cache.
    if (from.stackThumbnails != to.stackThumbnails) {
        ThumbnailLoader::shared().removeAllImages();
    }
    syncStackIcons(to);
}

void StacksFeature::barConfigured(const Uuid & /*dockID*/, const std::vector<Tile> & /*tiles*/) {
    if (const DockSettings *settings = host_ ? host_->settings() : nullptr) {
        syncStackIcons(*settings);
    }
}

void StacksFeature::syncStackIcons(const DockSettings &settings) {
    StackIconProvider::shared().sync(host_->visibleTabContexts(), settings);
}

std::optional<DockItem> StacksFeature::draggedItem(const DragPayload &payload,
                                                   const DockSettings &settings) {
    const DockLayout *list = nullptr;
    if (payload.source) {
        try {
            list = &settings.layout(*payload.source);
        } catch (const TabError &) {
            return std::nullopt;
        }
    } else {
        list = &settings.layout(payload.dockID);
    }
    if (payload.itemID) {
        if (!payload.groupID) {
            const DockItem *item = stacksItemWithID(list->items, *payload.itemID);
            return item ? std::optional<DockItem>(*item) : std::nullopt;
        }
        const DockItem *group = stacksItemWithID(list->items, *payload.groupID);
        if (group == nullptr || group->kind != DockItemKind::group) {
            return std::nullopt;
        }
        const DockItem *member = stacksItemWithID(group->groupMembers(), *payload.itemID);
        return member ? std::optional<DockItem>(*member) : std::nullopt;
    }
    if (payload.path) {
        return ItemFactory::item(*payload.path);
    }
    return std::nullopt;
}

bool StacksFeature::FileDropJobs::movesAll() const {
    return !jobs.empty() && std::all_of(jobs.begin(), jobs.end(), [](const auto &job) {
        return job.action == FileDropPlanner::Action::move;
    });
}

StacksFeature::FileDropJobs StacksFeature::planJobs(const std::vector<Path> &files,
                                                    const Path &folder, unsigned mask,
                                                    const platform::Pasteboard *pasteboard) const {
    if (!host_ || !host_->settings() || !host_->dropsIntoFoldersAvailable() || files.empty()) {
        return {};
    }
    const auto snapshot = DragSnapshot::current(pasteboard, files);
    if (snapshot->containsApplication()) {
        return {};
    }
    const DragSnapshot::Destination &into = snapshot->destination(folder);
    const FileDropPlanner::Modifiers modifiers = host_->heldModifiers();
    constexpr unsigned known =
        DragOperation::copy | DragOperation::link | DragOperation::generic | DragOperation::move;
    const FileDropPlanner::Allowed allowed(mask & known);
    const auto facts = FileDropPlanner::FileFacts::system();
    FileDropJobs planned;
    planned.destinationIdentity = into.identity;
    for (const DragSnapshot::Source &source : snapshot->sources()) {
        const FileDropPlanner::Action action = FileDropPlanner::action(
            {.source = source.canonicalPath,
             .destination = into.canonicalPath,
             .alreadyThere =
                 source.parentIdentity && into.identity && *source.parentIdentity == *into.identity,
             .sameVolume = source.volume && into.volume && *source.volume == *into.volume,
             .isApplication = false,
             .allowed = allowed,
             .modifiers = modifiers,
             .sourceReadOnly = source.readOnly,
             .destinationReadOnly = into.readOnly},
            facts);
        if (action == FileDropPlanner::Action::none) {
            return {}; // one file that can go nowhere refuses the drop
        }
        planned.jobs.push_back({source.path, action, source.identity});
    }
    if (planned.movesAll()) {
        planned.operation =
            (mask & DragOperation::move) ? DragOperation::move : DragOperation::generic;
    } else {
        planned.operation =
            (mask & DragOperation::copy) ? DragOperation::copy : DragOperation::generic;
    }
    return planned;
}

StacksFeature::DropPlan StacksFeature::plan(const std::vector<Path> &files, const Path &folder,
                                            unsigned mask,
                                            const platform::Pasteboard &pasteboard) const {
    const FileDropJobs planned = planJobs(files, folder, mask, &pasteboard);
    return {.operation = planned.operation, .movesAll = planned.movesAll()};
}

bool StacksFeature::opensOnSpringLoading(const DockItem &item) {
    return item.kind == DockItemKind::folder && item.effectiveStackStyle() != StackStyle::menu;
}

bool StacksFeature::refuseWithBeep() const {
    if (beep) {
        beep();
    } else if (platform::Dialogs *dialogs = platform::Platform::current().dialogs.get()) {
        dialogs->beep();
    }
    return false;
}

GroupOutcome StacksFeature::makeGroup(const GroupSeed & /*seed*/,
                                      const GroupIncoming & /*incoming*/, const Uuid & /*dockID*/,
                                      const std::optional<ContentContext> & /*context*/) {
    refuseWithBeep();
    return GroupOutcome::refused();
}

bool StacksFeature::add(const DragPayload & /*payload*/, const DockItem & /*group*/,
                        const Uuid & /*dockID*/, std::optional<std::int64_t> /*position*/,
                        const std::optional<ContentContext> & /*context*/, bool /*copy*/) {
    return refuseWithBeep();
}

bool StacksFeature::add(const std::vector<Path> & /*files*/, const DockItem & /*group*/,
                        const Uuid & /*dockID*/, std::optional<std::int64_t> /*position*/,
                        const std::optional<ContentContext> & /*context*/) {
    return refuseWithBeep();
}

bool StacksFeature::dropFiles(const std::vector<Path> &files, const Path &folder,
                              const std::string &name, const Uuid &dockID,
                              const std::string &tileIdentity, unsigned mask,
                              const platform::Pasteboard &pasteboard) {
    if (!host_ || !host_->settings()) {
        return false;
    }
    FileDropJobs planned = planJobs(files, folder, mask, &pasteboard);
    if (planned.jobs.empty()) {
        return false;
    }
    const bool marks = !tileIdentity.empty();
    if (marks) {
        host_->setBusy(dockID, tileIdentity, true);
    }
    const auto shownAtDrop = host_->shownTab(dockID);
    FileDropWorker::perform(
        std::move(planned.jobs), folder, planned.destinationIdentity,
        [weakSelf = std::weak_ptr<StacksFeature *>(self_),
         weakHost = std::weak_ptr<StacksHost>(host_), dockID, tileIdentity, marks, shownAtDrop,
         name, folder](const FileDropWorker::Outcome &outcome) {
            const auto host = weakHost.lock();
            // The mark belongs to the tab the drop was made on; another tab's bar dropped it.
            if (marks && host && host->settings() && host->shownTab(dockID) == shownAtDrop) {
                host->setBusy(dockID, tileIdentity, false);
            }
            if (const auto self = weakSelf.lock()) {
                (*self)->report(outcome, name, folder, dockID);
            }
        });
    return true;
}

void StacksFeature::report(const FileDropWorker::Outcome &outcome, const std::string &name,
                           const Path &destination, const std::optional<Uuid> &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    std::vector<std::string> summary;
    if (outcome.moved == 1) {
        summary.push_back(formatText("1 item moved to “%@”.", {name}));
    } else if (outcome.moved >= 2) {
        summary.push_back(formatText("%d items moved to “%@”.", {outcome.moved, name}));
    }
    if (outcome.copied == 1) {
        summary.push_back(formatText("1 item copied to “%@”.", {name}));
    } else if (outcome.copied >= 2) {
        summary.push_back(formatText("%d items copied to “%@”.", {outcome.copied, name}));
    }
    if (!summary.empty()) {
        inform(joined(summary, " "), dockID);
    }
    if (!outcome.movedCollisions.empty()) {
        host_->report(formatText("Not moved, because “%@” already contains an item with that "
                                 "name: %@. Rename it in Finder, then drag it again.",
                                 {name, joined(outcome.movedCollisions, ", ")}),
                      dockID, true);
    }
    if (!outcome.copiedCollisions.empty()) {
        host_->report(formatText("Not copied, because “%@” already contains an item with that "
                                 "name: %@. Rename it in Finder, then drag it again.",
                                 {name, joined(outcome.copiedCollisions, ", ")}),
                      dockID, true);
    }
    std::vector<std::string> failures = outcome.failures;
    if (!outcome.denied.empty()) {
        if (host_->isProtectedFolder(destination)) {
            host_->report(deniedText(name, outcome.denied), dockID, true);
        } else {
            failures.insert(failures.end(), outcome.deniedReasons.begin(),
                            outcome.deniedReasons.end());
        }
    }
    if (!failures.empty()) {
        host_->report(formatText("Not everything could be moved to “%@”. Check in Finder whether "
                                 "you may change both folders. (macOS says: %@)",
                                 {name, joined(failures, " ")}),
                      dockID, true);
    }
}

void StacksFeature::inform(const std::string &text, const std::optional<Uuid> &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    lastInformation_ = text;
    host_->flash(text, dockID);
    host_->announce(text);
}

std::string StacksFeature::deniedText(const std::string &name,
                                      const std::vector<std::string> &items) {
    std::vector<std::string> parts{
        formatText("Moorlane may not put files into “%@”: %@.", {name, joined(items, ", ")})};
    const char *steps[] = {"Open System Settings › Privacy & Security › Files & Folders.",
                           "Allow Moorlane access to this folder there.",
                           "Drag the files onto the folder again."};
    int number = 0;
    for (const char *step : steps) {
        parts.push_back(std::to_string(++number) + ". " + StringTables::lookup(step));
    }
    return joined(parts, " ");
}

} // namespace moorlane
