#include "Moorlane/actions/DockActionError.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

DockActionError::DockActionError(std::string text)
    : text_(std::move(text)), description_(StringTables::lookup(text_)) {}

} // namespace moorlane
