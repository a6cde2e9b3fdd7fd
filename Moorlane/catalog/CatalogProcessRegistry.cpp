/*
 * Keeps one entry per process number, holding the application object and the process record made
 * for it. Binding refreshes the record and decides whether its instance carries on; the lookups
 * hand out copies, so a record held by a caller does not follow later changes.
 */
#include "Moorlane/catalog/CatalogProcessRegistry.h"

#include "foundation/TextHygiene.h"
#include "platform/desktop/Workspace.h"

namespace moorlane {

// The application must not be null.
CatalogProcess
CatalogProcessRegistry::bind(const std::shared_ptr<platform::RunningApplication> &application) {
    const std::int32_t pid = application->pid();
    std::string name = TextHygiene::clipped(
        TextHygiene::clean(TextHygiene::display(application->localizedName().value_or(""))),
        nameBytes);
    const auto found = entries_.find(pid);
    // Pointers are compared. The entry owns its object, so that address cannot pass to another
    // application while the entry stands. If number 410 is bound to a new object, it gets a fresh
    // random instance and the old one is no longer found.
    CatalogProcess process =
        found != entries_.end() && found->second.object == application
            ? found->second.process
            : CatalogProcess{.instance = ProcessInstanceID(Uuid::random()), .pid = pid};
    process.name = std::move(name);
    process.isHidden = application->isHidden();
    entries_.insert_or_assign(pid, Binding{.object = application, .process = process});
    return process;
}

void CatalogProcessRegistry::remove(std::int32_t pid,
                                    const std::shared_ptr<platform::RunningApplication> &object) {
    const auto found = entries_.find(pid);
    // A late removal for an application that has quit must not drop the newer one that now has its
    // number.
    if (found != entries_.end() && found->second.object == object) {
        entries_.erase(found);
    }
}

std::shared_ptr<platform::RunningApplication>
CatalogProcessRegistry::application(const ProcessInstanceID &instance) const {
    // The map is ordered by process number, so finding an instance means walking the entries.
    for (const auto &[pid, binding] : entries_) {
        if (binding.process.instance == instance) {
            return binding.object;
        }
    }
    return nullptr;
}

std::map<std::int32_t, CatalogProcess> CatalogProcessRegistry::snapshot() const {
    std::map<std::int32_t, CatalogProcess> processes;
    for (const auto &[pid, binding] : entries_) {
        processes.insert_or_assign(pid, binding.process);
    }
    return processes;
}

std::optional<CatalogProcess> CatalogProcessRegistry::process(std::int32_t pid) const {
    const auto found = entries_.find(pid);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second.process;
}

bool CatalogProcessRegistry::contains(const ProcessInstanceID &instance) const {
    return application(instance) != nullptr;
}

} // namespace moorlane
