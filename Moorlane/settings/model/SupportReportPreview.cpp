/*
 * Appends the purpose of each request to one list that is created on first use and kept between
 * calls.
 */
#include "Moorlane/settings/model/SupportReportPreview.h"

namespace moorlane {

void SupportReportPreview::prepare(std::weak_ptr<DockManager> manager, Purpose purpose) {
    static_cast<void>(manager);
    prepared().push_back(purpose);
}

std::vector<SupportReportPreview::Purpose> &SupportReportPreview::prepared() {
    static std::vector<Purpose> purposes;
    return purposes;
}

} // namespace moorlane
