// Every choice bar the settings pages build, drawn natively: the option in force looks unlike
// the others, and a pick moves that look to the picked option at once. The bars are found by the
// mark every bar carries, so a bar a page gains is checked without a change here.
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/window/SettingsRootView.h"

#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

struct Shade {
    double red = 0, green = 0, blue = 0;
};

double distance(Shade a, Shade b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

class ChoiceBarDrawing : public SettingsWindowRig {
  protected:
    void SetUp() override {
        // One pixel a point: a window this tall draws four times faster, the marks still whole.
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            for (auto &display : world.displays) {
                display.scale = 1;
            }
        });
        SettingsWindowRig::SetUp();
        // Tall enough that every page's content is drawn unscrolled.
        view = std::make_shared<ui::HostingView>(SettingsRootView{manager->settingsModel()},
                                                 "Settings");
        window = app.record->windows->makeWindow({.level = 30});
        window->setFrame({{0, 0}, size}, true);
        view->setFrame({{0, 0}, size});
        window->setContentView(view);
        window->orderFrontRegardless();
    }
    void TearDown() override {
        window.reset();
        view.reset();
        SettingsWindowRig::TearDown();
    }

    void showPage(SettingsPage page) {
        state().setPage(page);
        app.time.runUntilIdle();
        view->host().layout(size);
    }
    void redraw() {
        app.time.runUntilIdle();
        view->host().layout(size);
        const auto pixels = platform::Renderer::render(*window);
        ASSERT_TRUE(pixels.ok());
        bitmap = pixels.value();
    }
    std::vector<const ui::Node *> bars() {
        return view->host().findAll(
            ui::Query::anchor(std::string(settingschoices::choiceBarAnchor)));
    }
    // The mean colour of the square at the leading end of an option as drawn, where its mark
    // is, whatever the option is made of.
    Shade shadeOf(const ui::Node &option) const {
        const Rect frame = option.placedFrame;
        const Rect area{frame.origin, {std::min(frame.width(), frame.height()), frame.height()}};
        const double s = bitmap.scale;
        Shade sum;
        int count = 0;
        for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y) {
            for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x) {
                if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) {
                    continue;
                }
                const std::uint8_t *p = bitmap.pixel(x, y);
                sum.red += p[0];
                sum.green += p[1];
                sum.blue += p[2];
                ++count;
            }
        }
        if (count > 0) {
            sum.red /= count;
            sum.green /= count;
            sum.blue /= count;
        }
        return sum;
    }

    // The options of a bar showing its row (none for its pop-up), and which is in force.
    struct Option {
        const ui::Node *button;
        bool chosen;
    };
    static std::vector<Option> optionsOf(const ui::Node &bar) {
        std::vector<Option> options;
        const ui::Node *row = bar.children.empty() ? nullptr : &bar.children.front();
        if (!row || row->kind != ui::Kind::hstack) {
            return options;
        }
        for (const ui::Node &button : row->children) {
            if (button.kind == ui::Kind::button) {
                options.push_back(
                    {&button, button.accessibility("value").value_or("") == "selected"});
            }
        }
        return options;
    }
    // The option in force looks unlike every other, and the others look alike.
    void expectChosenDrawn(const std::vector<Option> &options) {
        std::vector<Shade> shades;
        int chosen = -1;
        for (std::size_t i = 0; i < options.size(); ++i) {
            shades.push_back(shadeOf(*options[i].button));
            if (options[i].chosen) {
                chosen = int(i);
            }
        }
        ASSERT_GE(chosen, 0) << "no option is in force";
        const std::size_t firstOther = chosen == 0 ? 1 : 0;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (int(i) == chosen) {
                continue;
            }
            EXPECT_GT(distance(shades[chosen], shades[i]), 40) << "option " << i;
            EXPECT_LT(distance(shades[firstOther], shades[i]), 6) << "option " << i;
        }
    }

    const Size size{1040, 2600};
    std::shared_ptr<ui::HostingView> view;
    std::shared_ptr<platform::Window> window;
    platform::Bitmap bitmap;
    platform::CairoDrawingInstalled drawing;
};

TEST_F(ChoiceBarDrawing, EveryBarDrawsItsChoiceAndFollowsAPick) {
    // The dock the window opens on, as the inspector shows it.
    state().select(dock);
    int radioRows = 0;
    for (const SettingsPage page : allSettingsPages) {
        if (page == SettingsPage::appearance) {
            // Its entry shows the Docks page, whose bars are checked under that page.
            continue;
        }
        SCOPED_TRACE(std::string(rawValue(page)));
        showPage(page);
        const std::size_t count = bars().size();
        if (count > 0) {
            redraw();
        }
        for (std::size_t b = 0; b < count; ++b) {
            const ui::Node *bar = bars().at(b);
            const std::string label = bar->children.empty()
                                          ? std::string()
                                          : bar->children.front().accessibility("label").value_or(
                                                bar->children.front().text());
            SCOPED_TRACE(label);
            std::vector<Option> options = optionsOf(*bar);
            if (options.empty()) {
                // The pop-up it turns into where the row does not fit shows the choice itself.
                continue;
            }
            ++radioRows;
            ASSERT_GE(options.size(), 2U);
            expectChosenDrawn(options);
            std::size_t other = 0;
            while (options[other].chosen) {
                ++other;
            }
            const std::string picked = options[other].button->accessibility("label").value_or("");
            ASSERT_TRUE(view->host().click(*options[other].button));
            redraw();
            ASSERT_LT(b, bars().size());
            options = optionsOf(*bars().at(b));
            bool found = false;
            for (const Option &option : options) {
                if (option.button->accessibility("label").value_or("") == picked) {
                    EXPECT_TRUE(option.chosen) << picked;
                    found = true;
                }
            }
            EXPECT_TRUE(found) << picked;
            expectChosenDrawn(options);
        }
    }
    // The Docks page's Edge and Rows at least.
    EXPECT_GE(radioRows, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
