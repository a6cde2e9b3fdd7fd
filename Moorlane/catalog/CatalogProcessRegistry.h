// Binds each running application to a ProcessInstanceID, so that a process that quits and a new
// one that reuses its process number are never confused: a binding is kept only for the very
// same application object (identity, not equality).
//
//     CatalogProcess process = registry.bind(app);      // same instance for the same object
//     registry.remove(app->pid(), app);                 // only if still bound to that object
//     if (auto app = registry.application(process.instance)) app->activate();
//
// Names are cleaned and clipped to 200 bytes on binding. Main thread only.
#pragma once

#include "core/windows/CatalogRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane {

class CatalogProcessRegistry {
  public:
    static constexpr std::int64_t nameBytes = 200;

    // The process now bound to the application's number: the earlier instance when the number
    // is bound to this very object, a new one otherwise; name and hidden flag refreshed.
    CatalogProcess bind(const std::shared_ptr<platform::RunningApplication> &application);
    // Forgets the number's binding only when it is bound to that very object.
    void remove(std::int32_t pid, const std::shared_ptr<platform::RunningApplication> &object);
    std::shared_ptr<platform::RunningApplication>
    application(const ProcessInstanceID &instance) const;
    std::map<std::int32_t, CatalogProcess> snapshot() const;
    std::optional<CatalogProcess> process(std::int32_t pid) const;
    bool contains(const ProcessInstanceID &instance) const;

  private:
    struct Binding {
        std::shared_ptr<platform::RunningApplication> object;
        CatalogProcess process;
    };
    std::map<std::int32_t, Binding> entries_;
};

} // namespace moorlane
