#include "core/windows/CatalogQuery.h"

namespace moorlane {

const char *CatalogError::what() const noexcept {
    // Every raw text is a literal of the table, so its data is terminated.
    return rawValue(issue_).data();
}

} // namespace moorlane
