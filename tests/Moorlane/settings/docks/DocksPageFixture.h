// The Docks page over a started manager: a host that shows the page while `pageShown` holds
// (as the root view swaps pages), at a text scale and a size, and helpers that edit the
// settings, add a display and name menu entries.
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/docks/DocksPage.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {

class DocksPageTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    SettingsModelState &state() { return model().state(); }
    ui::Host &open(double textScale = 1, ui::Environment environment = {}) {
        environment.set(settingsTextScaleKey(), textScale);
        // The page while `pageShown` holds, as the root view swaps pages.
        ui::Node root = ui::component("pages", [this](ui::Context &) {
            return pageShown ? ui::Node(DocksPage{manager->settingsModel()}) : ui::empty();
        });
        host = std::make_unique<ui::Host>(std::move(root), app.time.mainLoop(), *app.record->fonts,
                                          environment);
        settle();
        return *host;
    }
    // Lays out until a layout starts no rebuild: the legend's reports reach the page's state.
    void settle() {
        app.time.runUntilIdle();
        if (!host) {
            return;
        }
        for (int round = 0; round < 8; ++round) {
            const auto before = host->rebuildCount();
            host->layout(size);
            app.time.runUntilIdle();
            if (host->rebuildCount() == before) {
                return;
            }
        }
        ADD_FAILURE() << "the page's layout did not settle";
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        ASSERT_TRUE(manager->edit(change));
        settle();
    }
    DockConfig config(const Uuid &id) const { return *manager->settings->dock(id); }
    std::string displayUUID() const { return config(dock).displayUUID; }
    // The list's row, which speaks a value; a disconnected dock's chip has the same label, and
    // so has the dock's bar on the map.
    const ui::Node *row(const Uuid &id) {
        for (const ui::Node *node :
             host->findAll(ui::Query::label(state().dockLabel(config(id))))) {
            if (node->accessibility("value") &&
                node->identity.find("#dock ") == std::string::npos) {
                return node;
            }
        }
        return nullptr;
    }
    // A click on the row, taken by the nearest node around it that answers a click.
    bool clickRow(const Uuid &id) {
        const ui::Node *target = row(id);
        std::vector<const ui::Node *> path;
        std::function<bool(const ui::Node &)> walk = [&](const ui::Node &node) {
            path.push_back(&node);
            if (&node == target) {
                return true;
            }
            for (const ui::Node &child : node.children) {
                if (walk(child)) {
                    return true;
                }
            }
            path.pop_back();
            return false;
        };
        if (!target || !walk(host->tree())) {
            return false;
        }
        for (auto at = path.rbegin(); at != path.rend(); ++at) {
            if (host->click(**at)) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> titles(const std::vector<ui::MenuItem> &items) {
        std::vector<std::string> out;
        for (const ui::MenuItem &item : items) {
            out.push_back(item.separator ? "—" : item.title + (item.enabled ? "" : " (off)"));
        }
        return out;
    }
    void addDisplay() {
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.displays.push_back({.id = 7,
                                      .uuid = "7D1A7D1A-0000-4000-8000-000000000007",
                                      .name = "Studio",
                                      .frame = {{1440, 0}, {1920, 1080}}});
        });
        reconcile();
        settle();
    }

    Uuid dock;
    std::vector<std::string> spoken;
    bool pageShown = true;
    Size size{900, 700};
    std::unique_ptr<ui::Host> host;
};

} // namespace moorlane::testing
