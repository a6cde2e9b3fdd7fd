#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SupportReportPreview.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "Moorlane/support/SupportReportSaver.h"
#include "control/cli/TransferFiles.h"
#include "control/store/ControlStore.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Pasteboard.h"

namespace moorlane {

namespace {

std::string supportAddress() {
    return QuilletContact::address(QuilletContact::Topic::support).value_or(std::string());
}

} // namespace

bool DockManager::canReportProblem() {
    return QuilletContact::address(QuilletContact::Topic::support).has_value();
}

bool DockManager::isSettingsStoreFile(const Path &path) const {
    const std::optional<SettingsFileLock::Services> services = storeServices();
    if (!services) {
        return false;
    }
    try {
        const ControlStore store(settingsRequest(settingsURL_), *services,
                                 EnvironmentProbe::shared());
        return TransferFiles::isProtected(services->files, path.native(),
                                          TransferFiles::protectedFiles(store));
    } catch (...) {
        // A store that cannot even be described protects the file as named.
        return path == settingsURL_;
    }
}

void DockManager::createSupportReport() {
    const std::weak_ptr<DockManager> weak = weak_from_this();
    SupportReportPreview::prepare(weak, SupportReportAction::save, [weak](const SupportReport &r) {
        const auto protectedFile = [weak](const Path &path) {
            const auto manager = weak.lock();
            return manager && manager->isSettingsStoreFile(path);
        };
        const std::optional<Result<Path>> saved = SupportReportSaver::save(r, protectedFile);
        const auto manager = weak.lock();
        if (!saved || !manager) {
            return;
        }
        if (!*saved) {
            manager->report(StringTables::lookup("The report could not be saved. Choose another "
                                                 "location and try again."),
                            std::nullopt, true);
            return;
        }
        manager->report(StringTables::lookup("The minimal report was saved."), std::nullopt, false);
    });
}

void DockManager::copySupportReport() {
    const std::weak_ptr<DockManager> weak = weak_from_this();
    SupportReportPreview::prepare(weak, SupportReportAction::copy, [weak](const SupportReport &r) {
        if (const auto &boards = platform::Platform::current().pasteboards) {
            platform::Pasteboard &board = boards->general();
            board.clear();
            board.write({platform::PasteboardItem::text(r.text)});
        }
        if (const auto manager = weak.lock()) {
            manager->report(
                StringTables::lookup("The report was copied. Paste it into your message."),
                std::nullopt, false);
        }
    });
}

void DockManager::reportProblem() {
    // Without an address there is nobody to write to: the entries are not offered.
    if (!canReportProblem()) {
        return;
    }
    const std::weak_ptr<DockManager> weak = weak_from_this();
    SupportReportPreview::prepare(
        weak, SupportReportAction::emailDraft, [weak](const SupportReport &r) {
            const std::string address = supportAddress();
            const std::optional<Url> draft = SupportReport::emailDraftURL(r, address);
            const auto &workspace = platform::Platform::current().workspace;
            if (draft && workspace && workspace->canOpen(*draft) && workspace->open(*draft)) {
                return;
            }
            if (const auto manager = weak.lock()) {
                manager->report(StringTables::lookup("The email draft could not be opened. Copy "
                                                     "or save the report and write to ") +
                                    address + StringTables::lookup(". Nothing has been sent."),
                                std::nullopt, true);
            }
        });
}

} // namespace moorlane
