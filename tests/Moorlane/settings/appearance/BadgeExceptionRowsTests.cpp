// The badge exceptions over a running manager, the simulated workspace and a scripted open panel:
// which applications the "Add App" menu offers, the hidden rows in natural order with installed
// names or bare identifiers, removing and adding with their toasts and the 300-entry limit, when
// the rows are enabled, and the badges' unavailable form.
#include "Moorlane/settings/appearance/BadgeExceptionRows.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/AppearancePage.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class BadgeExceptionRowsTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        page = std::make_unique<ui::Host>(AppearancePage{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    void TearDown() override {
        BadgeExceptionActions::chooseApps = BadgeExceptionActions::openPanel;
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    platform::Workspace *workspace() { return app.record->workspace.get(); }
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        page->layout({700, 4000});
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        model().mutate(std::nullopt, change);
        settle();
    }
    // An application the workspace finds by its identifier.
    Path install(const std::string &file, const std::string &bundleID, const std::string &name) {
        std::string info = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundlePackageType</key><string>APPL</string>)";
        if (!bundleID.empty()) {
            info += "<key>CFBundleIdentifier</key><string>" + bundleID + "</string>";
        }
        info += "<key>CFBundleName</key><string>" + name + "</string></dict></plist>";
        return app.temp.write("home/Applications/" + file + "/Contents/Info.plist", info)
            .parent_path()
            .parent_path();
    }
    std::vector<std::string> hiddenIDs() {
        std::vector<std::string> ids = model().state().settings().disabledBadgeBundleIDs;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::string toast() {
        const auto &shown = model().toast();
        return shown ? shown->text : std::string();
    }
    std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        for (const ui::MenuItem &item : page->menu(ui::Query::label("Add App"))) {
            titles.push_back(item.separator ? "—" : item.title);
        }
        return titles;
    }
    double top(const std::string &text) {
        const ui::Node *node = page->find(ui::Query::text(text));
        EXPECT_NE(node, nullptr) << text;
        return node ? node->placedFrame.minY() : -1;
    }
    bool shows(const std::string &text) { return page->find(ui::Query::text(text)) != nullptr; }
    void replaceIDs(std::vector<std::string> ids) {
        edit([&](DockSettings &s) { s.disabledBadgeBundleIDs = ids; });
    }

    Uuid dock;
    std::unique_ptr<ui::Host> page;
};

// Each dock's shown list and the shared list's primary tab, flattened with members after their
// group; the first occurrence of an identifier wins, hidden and invalid ones and every other kind
// of item are left out, and a tab nobody shows is not looked at.
TEST_F(BadgeExceptionRowsTest, TheMenuOffersTheDocksApplicationsOnceInNaturalOrder) {
    const Path notes = install("Notes.app", "com.example.notes", "Notes");
    const DockItem mail = DockItem::app("/Applications/Mail.app", "com.example.mail");
    DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/Users/me/Apps"};
    folder.bundleID = "com.example.folder";
    DockItem file{.id = Uuid::random(), .kind = DockItemKind::file, .path = "/Users/me/App.txt"};
    file.bundleID = "com.example.file";
    DockItem named = DockItem::app("/Applications/Other.app", "com.example.app10");
    named.name = "App 10";
    DockItem second = DockItem::app("/Applications/Second.app", "com.example.app2");
    second.name = "App 2";
    // Named by the file viewer: the bundle's name, else the file's without ".app".
    const DockItem installed = DockItem::app(notes.native(), "com.example.notes");
    const DockItem unknown = DockItem::app("/Applications/Unknown.app", "com.example.unknown");
    edit([&](DockSettings &s) {
        const std::optional<Uuid> own = s.addDock(s.docks.front().displayUUID, DockEdge::left);
        ASSERT_TRUE(own);
        s.setContentSource(DockContentSource::own, *own, std::nullopt, "Own");
        s.updateShownTab(*own, [&](DockLayout &layout) {
            layout = DockLayout(
                {mail, folder, file, DockItem::spacer(SpacerSize::large),
                 DockItem::link(Url::parse("https://example.com").value()),
                 DockItem::group("Tools", {named, DockItem::app("/x/Bad.app", "bad id")}),
                 DockItem::app("/Applications/NoID.app")});
        });
        DockLayout shared({DockItem::app("/elsewhere/Mail.app", "com.example.mail"), second,
                           installed, unknown,
                           DockItem::app("/Applications/Gone.app", "com.example.gone")});
        s.setSharedLayout(shared);
        DockTab hiddenTab{.id = Uuid::random(), .name = "Elsewhere"};
        hiddenTab.layout = DockLayout({DockItem::app("/Applications/Far.app", "com.example.far")});
        s.sharedTabs.tabs.push_back(hiddenTab);
        s.disabledBadgeBundleIDs = {"com.example.gone"};
    });
    const std::vector<BadgeApp> offered =
        BadgeExceptionRows::candidates(model().state().settings(), workspace());
    EXPECT_EQ(offered, (std::vector<BadgeApp>{{"com.example.app2", "App 2"},
                                              {"com.example.app10", "App 10"},
                                              {"com.example.mail", "Mail"},
                                              {"com.example.notes", "Notes"},
                                              {"com.example.unknown", "Unknown"}}));
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"App 2", "App 10", "Mail", "Notes", "Unknown",
                                                      "—", "Other App…"}));

    // Choosing one hides it and it is offered no more; once shown again it is offered again.
    ASSERT_TRUE(page->chooseMenuPath(ui::Query::label("Add App"), {"Mail"}));
    settle();
    EXPECT_EQ(hiddenIDs(), (std::vector<std::string>{"com.example.gone", "com.example.mail"}));
    EXPECT_EQ(toast(), "Badges hidden for Mail");
    const std::vector<std::string> after = menuTitles();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Mail"), 0);
    // Not installed: its row names the identifier; its remove button is destructive.
    const ui::Node *remove = page->find(ui::Query::label("Remove “com.example.mail”"));
    ASSERT_NE(remove, nullptr);
    const ui::Value *destructive = remove->prop("destructive");
    EXPECT_TRUE(destructive && std::get<bool>(*destructive));
    ASSERT_TRUE(page->click(ui::Query::label("Remove “com.example.mail”")));
    settle();
    EXPECT_EQ(toast(), "Badges shown again for com.example.mail");
    EXPECT_EQ(hiddenIDs(), std::vector<std::string>{"com.example.gone"});
    EXPECT_EQ(menuTitles().at(2), "Mail");
}

TEST_F(BadgeExceptionRowsTest, WithNoCandidatesTheMenuHoldsOnlyOtherApp) {
    edit([](DockSettings &s) { s.setSharedLayout(DockLayout()); });
    EXPECT_EQ(menuTitles(), std::vector<std::string>{"Other App…"});
}

// Rows by name in natural order whatever the list's order; an application that is not installed
// shows its identifier and the generic icon and can still be removed; the subtitle follows.
TEST_F(BadgeExceptionRowsTest, HiddenRowsStandInNaturalOrderAndCanBeRemoved) {
    const char *empty =
        "Every app shows its badge. Choose apps whose badges you don’t want to see.";
    EXPECT_TRUE(shows(empty));
    const Path notes = install("Notes.app", "com.example.notes", "Notes");
    install("Atlas 10.app", "com.example.atlas10", "Atlas 10");
    install("Atlas 2.app", "com.example.atlas2", "Atlas 2");
    replaceIDs(
        {"com.example.notes", "com.example.atlas10", "org.missing.app", "com.example.atlas2"});
    EXPECT_FALSE(shows(empty));
    EXPECT_TRUE(shows("These apps don’t show a badge in any dock."));
    EXPECT_LT(top("Atlas 2"), top("Atlas 10"));
    EXPECT_LT(top("Atlas 10"), top("Notes"));
    EXPECT_LT(top("Notes"), top("org.missing.app"));
    EXPECT_EQ(BadgeExceptionRows::icon("org.missing.app", workspace()),
              workspace()->genericApplicationIcon());
    EXPECT_EQ(BadgeExceptionRows::icon("com.example.notes", workspace()), workspace()->icon(notes));

    ASSERT_TRUE(page->click(ui::Query::label("Remove “org.missing.app”")));
    settle();
    EXPECT_FALSE(shows("org.missing.app"));
    for (const char *name : {"Notes", "Atlas 10", "Atlas 2"}) {
        ASSERT_TRUE(page->click(ui::Query::label(std::string("Remove “") + name + "”"))) << name;
        settle();
    }
    EXPECT_TRUE(hiddenIDs().empty());
    EXPECT_TRUE(shows(empty));
}

// "Other App…" asks the panel; each chosen bundle stands for its identifier (none when it has
// none, which the model refuses by name) and its name; a cancelled panel changes nothing.
TEST_F(BadgeExceptionRowsTest, OtherAppAddsTheChosenBundlesAndNamesTheUnidentified) {
    const Path notes = install("Notes.app", "com.example.notes", "Notes");
    const Path plain = install("Plain.app", "", "Plain");
    app.desktop->queuePanel(std::nullopt);
    BadgeExceptionActions::chooseApps = BadgeExceptionActions::openPanel;
    ASSERT_TRUE(page->chooseMenuPath(ui::Query::label("Add App"), {"Other App…"}));
    settle();
    EXPECT_TRUE(hiddenIDs().empty());
    EXPECT_EQ(toast(), "");
    const auto panels = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back().arguments,
              (std::vector<std::string>{"Hide Badges for Apps", "/Applications"}));
    const platform::OpenPanelOptions options = BadgeExceptionActions::panelOptions();
    EXPECT_EQ(options.prompt, "Hide Badges");
    EXPECT_TRUE(options.allowsMultiple);
    EXPECT_FALSE(options.allowsFolders);
    EXPECT_FALSE(options.treatsPackagesAsDirectories);

    app.desktop->queuePanel(std::vector<Path>{plain});
    ASSERT_TRUE(page->chooseMenuPath(ui::Query::label("Add App"), {"Other App…"}));
    settle();
    EXPECT_TRUE(hiddenIDs().empty());
    EXPECT_EQ(toast(), "Moorlane cannot identify “Plain”, so its badge cannot be hidden.");

    app.desktop->queuePanel(std::vector<Path>{notes, plain});
    ASSERT_TRUE(page->chooseMenuPath(ui::Query::label("Add App"), {"Other App…"}));
    settle();
    EXPECT_EQ(hiddenIDs(), std::vector<std::string>{"com.example.notes"});
    EXPECT_EQ(toast(), "Badges hidden for Notes. Moorlane cannot identify “Plain”, so its badge "
                       "cannot be hidden.");
}

// With 298 hidden, two of five chosen fit and the other three are named; at 300 the menu is
// disabled.
TEST_F(BadgeExceptionRowsTest, TheListStopsAt300AndTheMenuIsDisabledThere) {
    std::vector<std::string> ids;
    for (int i = 0; i < 298; ++i) {
        ids.push_back("org.filler.app" + std::to_string(i));
    }
    replaceIDs(ids);
    std::vector<Path> chosen;
    for (const char *name : {"One", "Two", "Three", "Four", "Five"}) {
        chosen.push_back(
            install(std::string(name) + ".app", std::string("com.example.") + name, name));
    }
    BadgeExceptionActions::chooseApps = [chosen] { return chosen; };
    ASSERT_TRUE(page->chooseMenuPath(ui::Query::label("Add App"), {"Other App…"}));
    settle();
    EXPECT_EQ(model().state().settings().disabledBadgeBundleIDs.size(), 300u);
    EXPECT_EQ(toast(),
              "Badges hidden for One, Two. The list is full; not added: Three, Four, Five");
    EXPECT_FALSE(page->chooseMenuPath(ui::Query::label("Add App"), {"Other App…"}));
    EXPECT_FALSE(page->openMenu(ui::Query::label("Add App")));
    replaceIDs(std::vector<std::string>(ids.begin(), ids.begin() + 299));
    EXPECT_TRUE(page->openMenu(ui::Query::label("Add App")));
}

// Enabled while some dock shows badges: globally, or through one dock's own value.
TEST_F(BadgeExceptionRowsTest, TheRowsAreEnabledWhileSomeDockShowsBadges) {
    const auto enabled = [this] {
        const bool open = page->openMenu(ui::Query::label("Add App")).has_value();
        page->closeMenu();
        return open;
    };
    EXPECT_TRUE(enabled());
    edit([](DockSettings &s) { s.showBadges = false; });
    EXPECT_FALSE(enabled());
    edit([this](DockSettings &s) {
        s.setAppearanceOverride(std::optional(true), dock, &DockAppearanceOverrides::showBadges);
    });
    EXPECT_TRUE(enabled());
    edit([this](DockSettings &s) {
        s.setAppearanceOverride(std::optional<bool>(), dock, &DockAppearanceOverrides::showBadges);
    });
    EXPECT_FALSE(enabled());
    EXPECT_TRUE(AppearancePage::someDockShowsBadges(DockSettings()));
    DockSettings none;
    none.showBadges = false;
    EXPECT_FALSE(AppearancePage::someDockShowsBadges(none));
}

// Unavailable badges leave one availability row: no toggle, no hint and no exceptions.
TEST_F(BadgeExceptionRowsTest, UnavailableBadgesLeaveOnlyTheAvailabilityRow) {
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(sandboxed));
    settle();
    EXPECT_TRUE(shows("Show notification badges"));
    EXPECT_FALSE(page->set(ui::Query::label("Show notification badges"), ui::Value(false)));
    EXPECT_EQ(page->find(ui::Query::label("Add App")), nullptr);
    EXPECT_FALSE(shows("Hide badges for some apps"));
    EXPECT_FALSE(shows("No effect yet"));
    EXPECT_TRUE(model().state().settings().showBadges);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
