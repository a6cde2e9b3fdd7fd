// The review of a support report before it is saved, copied or mailed. Stands in for the
// import and export page's preview until that page exists: it records what was asked.
#pragma once

#include <memory>
#include <vector>

namespace moorlane {

class DockManager;

struct SupportReportPreview {
    enum class Purpose { save, copy, emailDraft };
    // The report of the manager (held weakly) for review, then the purpose carried out.
    static void prepare(std::weak_ptr<DockManager> manager, Purpose purpose);
    // Every purpose asked for, oldest first.
    static std::vector<Purpose> &prepared();
};

} // namespace moorlane
