// The settings section "Updates": the last check's status, "Check Now", the switches for
// automatic checks and automatic installation, and "Download" for a known update. It holds
// nothing: it reads the checker's published values at every drawing (drawn again whenever one
// changes) and changes things only through the checker's operations.
//
//     ui::Node section = UpdatesSection{&UpdateChecker::shared(), formatTime};
//     ui::Node rows = UpdatesSection::Rows{&checker, formatTime};   // inside a page's own section
//
// Three layouts: a copy that cannot check shows only the note saying so; with the plug-in's
// installer, checking and installing in the app; otherwise downloads in the browser. Main
// thread; the checker outlives the section.
#pragma once

#include "platform/ui/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane {

class UpdateChecker;

struct UpdatesSection {
    UpdateChecker *checker = nullptr;
    // A date (seconds since 1970) as the status line shows it.
    std::function<std::string(double)> time{};

    struct Rows {
        UpdateChecker *checker = nullptr;
        std::function<std::string(double)> time{};

        // The rows as the checker stands now.
        std::vector<ui::Node> rows() const;
        ui::Node body() const;
        operator ui::Node() const { return body(); }
    };

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
