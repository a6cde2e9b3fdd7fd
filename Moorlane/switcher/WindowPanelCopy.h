// The switcher panel's sentences about window-catalogue problems: why a window operation of a
// switch was refused or not confirmed, why a switch was refused before anything was sent, and
// what limited the snapshot that was read.
//
//     statusMessage = WindowPanelCopy::validation(failure);
//     details += WindowPanelCopy::sourceIssue(CatalogIssue::roundDeadline);
//
// Every sentence is looked up by its English text, so a translation replaces it when the text
// bundle has one.
#pragma once

#include "core/windows/CatalogQuery.h"
#include "core/windows/WindowSwitchContext.h"

#include <string>

namespace moorlane {

class WindowPanelCopy {
  public:
    WindowPanelCopy() = delete;

    // The problem as the result of a window operation.
    static std::string issue(CatalogIssue issue);
    // A switch refused before any change was made.
    static std::string validation(const WindowValidationFailure &failure);
    // The problem as a limitation of the snapshot.
    static std::string sourceIssue(CatalogIssue issue);
};

} // namespace moorlane
