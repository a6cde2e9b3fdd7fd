/*
 * Turns a presentation's state into the sentence the panel shows and into the size of its content.
 * The size calculation measures that same sentence for states other than entries, so a change of
 * wording or language can also change the panel's height. Texts are looked up anew on each call.
 */
#include "Moorlane/stackpanel/StackPresentation.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

// Compares only the fields that the shared kind uses, so leftover values in the others do not
// count: two lists are equal even when their columns differ.
bool StackLayoutMode::operator==(const StackLayoutMode &other) const {
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case Kind::grid:
        return columns == other.columns && iconSize == other.iconSize;
    case Kind::fan:
        return rows == other.rows && icons == other.icons && labelsOnLeft == other.labelsOnLeft;
    case Kind::list:
        return true;
    }
    return true;
}

// Holds the untranslated sentences, which stateText() looks up one at a time; their order here
// decides the numbers they get there.
const std::array<std::string_view, 3> &StackPresentation::deniedSteps() {
    static const std::array<std::string_view, 3> steps{
        "Open System Settings › Privacy & Security › Files & Folders.",
        "Allow Moorlane access to this folder there.", "Click the folder in the dock again."};
    return steps;
}

std::string StackPresentation::titleOf(Action action) {
    switch (action) {
    case Action::openInFinder:
        return StringTables::lookup("Open in Finder");
    case Action::edit:
        return StringTables::lookup("Edit…");
    case Action::removeFromDock:
        return StringTables::lookup("Remove from Dock");
    case Action::back:
        return StringTables::lookup("Back");
    }
    return {};
}

std::optional<std::string> StackPresentation::stateText() const {
    using Kind = StackContentState::Kind;
    switch (state.kind) {
    case Kind::loading:
        return StringTables::lookup("Loading…");
    case Kind::entries:
        return std::nullopt;
    case Kind::emptyFolder:
        return StringTables::lookup("No items");
    case Kind::emptyGroup:
        return StringTables::lookup("This group is empty. Drag apps here.");
    case Kind::notResponding:
        if (sandboxed) {
            return StringTables::lookup("This folder is not responding.");
        }
        return StringTables::lookup("This folder is not responding.") + "\n" +
               StringTables::lookup(
                   "If macOS is asking for permission, answer its question first.");
    case Kind::missing:
        return formatText("“%@” can’t be found. The folder was moved, renamed or deleted, or its "
                          "disk is not connected.",
                          {missingName});
    case Kind::denied: {
        if (sandboxed) {
            return StringTables::lookup("Moorlane has no access to this folder any more. Drag "
                                        "the folder from Finder onto the dock again.");
        }
        // This line break and the one before each step leave an empty line between the sentence
        // and step 1. The number rises before it is used, so the steps count from 1 to 3.
        std::string text = StringTables::lookup("Moorlane may not read this folder.") + "\n";
        int number = 0;
        for (const std::string_view step : deniedSteps()) {
            text += '\n';
            text += std::to_string(++number);
            text += ". ";
            text += StringTables::lookup(step);
        }
        return text;
    }
    case Kind::unreadable:
        return StringTables::lookup("This folder cannot be read.") + "\n" +
               formatText("(macOS says: %@)", {state.text});
    }
    return std::nullopt;
}

Size StackPresentation::contentSize() const {
    // 36 points, or 66 when the note about a truncated listing is shown as well.
    const double header = truncatedAt ? headerHeight + noteHeight : headerHeight;
    if (state.kind == StackContentState::Kind::entries) {
        const auto count = static_cast<double>(cells.size());
        switch (mode.kind) {
        case StackLayoutMode::Kind::grid: {
            // A default mode has 0 columns; at least one keeps the division below finite.
            const auto columns = static_cast<double>(std::max<std::int64_t>(mode.columns, 1));
            const double rows = std::ceil(count / columns);
            // Ten cells in 4 columns need 3 rows; with 64-point icons and no note that gives 104 *
            // 4 + 16 = 432 wide and 36 + 108 * 3 + 16 = 376 high.
            return {(40 + mode.iconSize) * columns + 16,
                    header + (mode.iconSize + 44) * std::min(rows, 5.0) + 16};
        }
        case StackLayoutMode::Kind::fan:
            return {0, 0};
        case StackLayoutMode::Kind::list:
            // Twenty cells count as 16, so without a note the height is 36 + 448 + 8 = 492.
            return {340, header + std::min(count, 16.0) * 28 + 8};
        }
    }
    const std::string text = stateText().value_or("");
    double measured = 0;
    if (const platform::Fonts *fonts = platform::Platform::current().fonts.get()) {
        measured = fonts->measure(text, platform::Font::system(12), 308).height;
    }
    // Text up to 48 points high gets the minimum of 132; a height of 60 gives 144. Without fonts
    // the measured height stays 0 and the minimum applies.
    return {340, header + std::max(std::ceil(measured) + 84, 132.0)};
}

} // namespace moorlane
