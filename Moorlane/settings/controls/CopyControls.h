// Text handed to the user and steps to follow: a titled block with a "Copy" button, one line
// with a copy button beside it, and a numbered or bulleted list of steps.
//
//     ui::Node config = CopyBox{"Configuration", json, true, [](const std::string &t) { put(t); }};
//     ui::Node example = CopyLine{"Show my docks", "Copy", false, put};
//     ui::Node guide = GuideSteps{{"Open the app.", "Paste the entry."}, true};
//
// Copying is the caller's action: the views call it with their whole text and answer with
// "Copied" for 1.6 seconds after the earliest press whose reset is still pending. Texts are
// shown as given. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane {

using CopyAction = std::function<void(const std::string &text)>;

struct CopyBox {
    std::string label;
    std::string text;
    bool monospaced = false;
    CopyAction copy{};

    static constexpr double copiedSeconds = 1.6;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct CopyLine {
    std::string text;
    // The button's idle title.
    std::string copyLabel;
    bool monospaced = false;
    CopyAction copy{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The block behind a copyable text: its fill and outline opacity.
struct CopyBlockLook {
    double fillOpacity = 0;    // black
    double outlineOpacity = 0; // the primary colour
    static CopyBlockLook of(bool dark, bool box, bool increasedContrast);
};

struct GuideSteps {
    std::vector<std::string> steps;
    bool numbered = false;

    // The marker column's width for a text scale.
    static double markerWidth(double textScale);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
