// Test support: the Docks page over a started manager with one dock selected, so that the
// inspector is built as the page builds it, afresh for every change; and what the tests read
// and choose of its pickers, menus and switches.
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

class InspectorFixture : public ManagerFixture {
  protected:
    void SetUp() override { dock = startOnSharedTabs(); }
    SettingsModel &model() { return *manager->settingsModel(); }
    SettingsModelState &state() { return model().state(); }
    ui::Host &open(Size size = {1200, 900}, double textScale = 1) {
        size_ = size;
        model().select(dock);
        ui::Environment environment;
        environment.set(settingsTextScaleKey(), textScale);
        host = std::make_unique<ui::Host>(ui::Node(DocksPage{manager->settingsModel()}),
                                          app.time.mainLoop(), *app.record->fonts, environment);
        settle();
        return *host;
    }
    void settle() {
        app.time.runUntilIdle();
        if (host) {
            host->layout(size_);
        }
    }
    // The page a new host builds of the model as it is now, laid out as the open one: what the
    // open page must show however it got there.
    std::string freshPage() {
        ui::Host page(ui::Node(DocksPage{manager->settingsModel()}), app.time.mainLoop(),
                      *app.record->fonts, host->environment());
        page.layout(size_);
        return page.dump();
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        ASSERT_TRUE(manager->edit(change));
        settle();
    }
    void editDock(const Uuid &id, const std::function<void(DockConfig &)> &change) {
        edit([&](DockSettings &s) { s.updateDock(id, change); });
    }
    DockConfig config(const Uuid &id) const { return *manager->settings->dock(id); }
    DockConfig config() const { return config(dock); }
    std::string displayUUID() const { return config().displayUUID; }
    void setFacts(const std::function<void(RuntimeFacts &)> &change) {
        RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
        change(facts);
        manager->publishedEnvironment.set(RuntimeEnvironment(facts));
        settle();
    }
    void sandbox() {
        setFacts([](RuntimeFacts &facts) {
            facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        });
    }
    // A second display to the right of the first; the reconciliation gives it a bottom dock.
    std::string addDisplay() {
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.displays.push_back({.id = 7,
                                      .uuid = "7D1A7D1A-0000-4000-8000-000000000007",
                                      .name = "Studio",
                                      .frame = {{1440, 0}, {1920, 1080}}});
        });
        reconcile();
        settle();
        return "7D1A7D1A-0000-4000-8000-000000000007";
    }
    // A dock on a display that is not connected.
    static constexpr const char *missingDisplay = "0000AAAA-0000-4000-8000-00000000DEAD";
    bool has(const std::string &probe) { return host->find(ui::Query::probe(probe)) != nullptr; }
    bool hasText(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    bool openMoreOptions() {
        const bool clicked = host->click(ui::Query::label("More Options"));
        settle();
        return clicked;
    }

    // The pop-up under the label: its entries' titles, the one shown, and choosing one.
    const ui::Node *picker(const std::string &label) {
        const ui::Node *node = host->find(ui::Query::label(label));
        std::function<const ui::Node *(const ui::Node &)> descend =
            [&](const ui::Node &at) -> const ui::Node * {
            if (at.kind == ui::Kind::picker) {
                return &at;
            }
            for (const ui::Node &child : at.children) {
                if (const ui::Node *found = descend(child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return node ? descend(*node) : nullptr;
    }
    std::vector<std::string> entries(const std::string &label) {
        std::vector<std::string> titles;
        if (const ui::Node *node = picker(label)) {
            for (const ui::Node &child : node->children) {
                titles.push_back(child.text());
            }
        }
        return titles;
    }
    std::string shown(const std::string &label) {
        const ui::Node *node = picker(label);
        if (!node) {
            return "(no picker)";
        }
        const ui::Value *selection = node->prop("selection");
        for (const ui::Node &child : node->children) {
            const ui::Value *tag = child.prop("tag");
            if (selection && tag && *tag == *selection) {
                return child.text();
            }
        }
        return {};
    }
    bool choose(const std::string &label, const std::string &title) {
        const ui::Node *node = picker(label);
        if (!node) {
            return false;
        }
        for (const ui::Node &child : node->children) {
            if (child.text() == title) {
                const bool set = host->set(ui::Query::label(label), *child.prop("tag"));
                settle();
                return set;
            }
        }
        return false;
    }
    // The node's tooltip; empty without one.
    static std::string help(const ui::Node &node) {
        const ui::Modifier *help = node.modifier(ui::ModifierKind::help);
        if (!help) {
            return {};
        }
        const auto text = help->props.find("text");
        return text == help->props.end() ? std::string() : std::get<std::string>(text->second);
    }
    // The first node under `root` (itself included) that the query matches.
    static const ui::Node *within(const ui::Node &root, const ui::Query &query) {
        if (query.matches(root)) {
            return &root;
        }
        for (const ui::Node &child : root.children) {
            if (const ui::Node *found = within(child, query)) {
                return found;
            }
        }
        return nullptr;
    }
    // Clicks what the query finds under the probe's node.
    bool clickWithin(const std::string &probe, const ui::Query &query) {
        const ui::Node *root = host->find(ui::Query::probe(probe));
        const ui::Node *node = root ? within(*root, query) : nullptr;
        const bool clicked = node && host->click(*node);
        settle();
        return clicked;
    }
    bool enabled(const std::string &label) {
        const ui::Node *node = host->find(ui::Query::label(label));
        return node && node->enabled;
    }

    Uuid dock;
    std::unique_ptr<ui::Host> host;

  private:
    Size size_{1200, 900};
};

} // namespace moorlane::testing
