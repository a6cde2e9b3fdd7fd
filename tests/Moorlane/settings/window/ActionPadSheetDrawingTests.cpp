// The Action Pad editor as the native settings window draws it over the Docks page, with
// applications in the home: the rings of the search field and of the list's rows inside the
// areas holding them, and the picture written for review (MOORLANE_WRITE_REFERENCES;
// PixelTesting.h brings the Cairo canvas).
#include "Moorlane/actionpad/ActionPadEditor.h"
#include "platform/system/StandardPaths.h"
#include "platform/ui/NodeDrawing.h"
#include "platform/ui/TreePainter.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {
using platform::KeyCode;

// The path from the root to the first node the test accepts, both included; empty: none.
template <typename Accepts>
bool pathTo(const ui::Node &node, const Accepts &accepts, std::vector<const ui::Node *> &path) {
    path.push_back(&node);
    if (accepts(node)) {
        return true;
    }
    for (const ui::Node &child : node.children) {
        if (pathTo(child, accepts, path)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

class ActionPadSheetDrawingTest : public SettingsWindowRig {
  protected:
    void SetUp() override {
        SettingsWindowRig::SetUp();
        const Path apps = app.record->paths->home() / "Applications";
        for (const char *name :
             {"Calendar", "Mail", "Music", "Notes", "Numbers", "Pages", "Safari", "Terminal"}) {
            std::filesystem::create_directories(apps / (std::string(name) + ".app") / "Contents");
        }
    }
    void openSheet() {
        show(dock);
        state().setPage(SettingsPage::docks);
        settle();
        ASSERT_TRUE(host().chooseMenuItem(ui::Query::label("Add Dock"), "Action Pad"));
        settle();
        ASSERT_TRUE(host().presentsSheet());
        settle();
    }
    ui::HostingView &view() { return *panel().content(); }
    // The window's content drawn at scale 2, written for review under the name.
    void drawn(const std::string &name) {
        view().layout();
        const Size size{SettingsWindow::contentWidth, SettingsWindow::contentHeight};
        const auto bitmap = platform::CairoCanvas::draw(
            size, 2, platform::Appearance::light, [&](platform::Canvas &canvas) {
                canvas.concat(platform::Transform::translation(0, size.height));
                canvas.concat(platform::Transform::scaling(1, -1));
                view().draw(canvas);
            });
        ASSERT_TRUE(bitmap);
        writePngForReview(*bitmap, name);
    }
    std::vector<const ui::Node *> pathTo(const ui::Query &query) {
        const ui::Node *found = host().find(query);
        std::vector<const ui::Node *> path;
        if (found) {
            MOORLANE_UNITY_ID::pathTo(
                host().tree(), [found](const ui::Node &node) { return &node == found; }, path);
        }
        return path;
    }
};

// The field and every row of the list: each one's ring lies within what the areas holding it
// can show, scrolled as far as their content goes (an area scrolls no further than its start).
TEST_F(ActionPadSheetDrawingTest, TheRingsLieWithinTheAreasHoldingThem) {
    openSheet();
    // Drawn with the keys on the field, as a person reaches it.
    for (int i = 0; i < 20 && host().keyViewFocus() != host().find(ui::Query::label("Search"));
         ++i) {
        key(KeyCode::tab);
    }
    EXPECT_EQ(host().keyViewFocus(), host().find(ui::Query::label("Search")));
    drawn("actionpad-sheet.png");
    std::vector<ui::Query> controls = {ui::Query::label("Search")};
    for (const char *app :
         {"Calendar", "Mail", "Music", "Notes", "Numbers", "Pages", "Safari", "Terminal"}) {
        controls.push_back(ui::Query::label(app));
    }
    const double ring = ui::TreePainter::focusRingOutset;
    for (const ui::Query &control : controls) {
        const std::vector<const ui::Node *> path = pathTo(control);
        ASSERT_FALSE(path.empty());
        const Rect reach = path.back()->placedFrame.insetBy(-ring, -ring);
        const std::string name = path.back()->accessibility("label").value_or("?");
        for (const ui::Node *around : path) {
            if (!ui::isScrollArea(around->kind) || around->children.empty()) {
                continue;
            }
            const Rect frame = around->placedFrame;
            const double end = std::max(frame.maxY(), around->children.front().placedFrame.maxY());
            const Rect shown{frame.origin, {frame.width(), end - frame.minY()}};
            EXPECT_TRUE(shown.contains(reach)) << around->identity << " cuts the ring of " << name;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
