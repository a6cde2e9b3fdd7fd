// Jump requests on virtual time: when the host scrolls, highlights, announces and lets go; the
// second look for an anchor drawn late; the fallback scroll; a new request starting over; reduced
// motion and increased contrast; anchors with and without probing; scoped anchors.
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsJump.h"
#include "platform/runtime/MainLoop.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DisplayOption;
using Announcement = platform::sim::SimulatedAccessibility::Announcement;

struct SettingsJump : KitFixture {
    // The probe's switch and its recorded frames are static and outlive a test. The probing test
    // leaves the switch on, so without this reset later tests would run with probing and find its
    // frames.
    void TearDown() override {
        LayoutProbe::setEnabled(false);
        LayoutProbe::reset();
    }

    // Rows "A", "B" and "C"; "Late" appears 0.3 s after the page is first shown, as a row behind
    // a disclosure does.
    static ui::Node page() {
        return settingsJumpHost(ui::component("rows", [](ui::Context &ctx) {
            ui::State<bool> late = ctx.state<bool>("late", false);
            std::vector<ui::Node> rows;
            for (const char *name : {"A", "B", "C"}) {
                rows.push_back(settingsAnchor(ui::text(name).frame(100, 20), name));
            }
            // The placeholder keeps the list at four entries, so "Late" takes the last place and
            // the other rows keep theirs.
            rows.push_back(late.get() ? settingsAnchor(ui::text("Late").frame(100, 20), "Late")
                                      : ui::empty());
            return ui::vstack({}, std::move(rows)).task("reveal", [late](ui::TaskScope &scope) {
                // The state handle is captured by copy and set through that copy; the write still
                // reaches the page, which is how the second look comes to find "Late".
                scope.after(0.3, [late]() mutable { late.set(true); });
            });
        }));
    }

    ui::Environment requesting(std::vector<std::string> anchors, std::string title = "Jumped") {
        ui::Environment environment;
        // A fresh identifier on each call makes this a new request even when anchors and title
        // repeat an earlier one. The restart test depends on that; setting an existing environment
        // again keeps the identifier.
        environment.set(settingsJumpKey(), std::optional<SettingsJumpRequest>(SettingsJumpRequest{
                                               Uuid::random(), std::move(anchors), {}, title}));
        return environment;
    }

    std::unique_ptr<ui::Host> start(ui::Environment environment) {
        auto host = makeHost(page(), std::move(environment));
        // Drawing the page before draining the queue lets the timers start at this moment, from
        // which the tests count their exact times.
        host->tree();
        time.runUntilIdle();
        return host;
    }

    // The highlight's fill opacity on a row: 0.22 while shown.
    double fill(ui::Host &host, const std::string &anchor) {
        // State changes still pending are drawn first; otherwise the row could show the look from
        // before the last time step.
        time.runUntilIdle();
        const ui::Node *row = host.find(ui::Query::anchor(anchor));
        EXPECT_NE(row, nullptr) << anchor;
        if (!row) {
            return -1;
        }
        // The first background found is taken as the highlight's. Returning -1 for a missing row
        // or background keeps both apart from 0, which means a highlight that is there but not
        // visible.
        for (const ui::Modifier &m : row->modifiers) {
            if (m.kind == ui::ModifierKind::background) {
                return std::get<double>(m.props.at("fillOpacity"));
            }
        }
        return -1;
    }

    std::vector<std::string> scrolledTo(ui::Host &host) {
        std::vector<std::string> ids;
        // The host keeps earlier requests, so this is the history in order: two jumps to "A" give
        // {"A", "A"}.
        for (const ui::ScrollRequest &request : host.scrollRequests()) {
            ids.push_back(request.id);
        }
        return ids;
    }
};

using Ids = std::vector<std::string>;

TEST_F(SettingsJump, ADrawnTargetIsScrolledToHighlightedAnnouncedAndLetGo) {
    auto host = start(requesting({"B", "C"}, "Icon size"));
    // One millisecond short of 0.12 s, then exactly there: the pair shows the scroll comes neither
    // early nor late.
    time.advance(0.119);
    EXPECT_TRUE(host->scrollRequests().empty());
    time.advance(0.001);
    // B and C are both drawn, so the order within the request decides.
    ASSERT_EQ(scrolledTo(*host), Ids{"B"});
    EXPECT_EQ(host->scrollRequests().front().anchor, ui::UnitPoint::center());
    EXPECT_EQ(host->scrollRequests().front().animation, "easeInOut 0.3");
    EXPECT_EQ(fill(*host, "B"), 0); // set, not yet visible
    EXPECT_TRUE(accessibility().announcements().empty());
    time.advance(0.03);
    EXPECT_EQ(fill(*host, "B"), 0.22);
    EXPECT_EQ(fill(*host, "A"), 0);
    EXPECT_EQ(accessibility().announcements(), (std::vector<Announcement>{{"Icon size", 90}}));
    // The highlight appeared at 0.15 s and lasts 2 s: still shown after 1.999 s, gone one
    // millisecond later, at 2.15 s.
    time.advance(1.999);
    EXPECT_EQ(fill(*host, "B"), 0.22);
    time.advance(0.001);
    EXPECT_EQ(fill(*host, "B"), 0);
    // This runs far past 0.47 s, so a second look after a successful first one would show up as
    // another scroll or announcement.
    time.advance(10);
    EXPECT_EQ(scrolledTo(*host), Ids{"B"});
    EXPECT_EQ(accessibility().announcements().size(), 1u);
}

TEST_F(SettingsJump, TheSecondLookTakesTheFirstAnchorDrawnByThen) {
    const struct {
        Ids anchors;
        Ids scrolled;
        std::string highlighted;
    } cases[] = {
        // The first look does not settle for the fallback.
        {{"Missing", "C", "A"}, {"C"}, "C"},
        // Drawn at 0.3 s: found at 0.47 s, ahead of the fallback.
        {{"Late", "A"}, {"Late"}, "Late"},
        // Nothing ever drawn: the last anchor, without highlight or announcement.
        {{"X", "Y"}, {"Y"}, ""},
        {{}, {}, ""},
    };
    for (const auto &c : cases) {
        auto host = start(requesting(c.anchors));
        // The announcements pile up over the cases, so each case compares with the count taken
        // before its own run can announce.
        const std::size_t heard = accessibility().announcements().size();
        // In the first case C is already drawn at 0.12 s, yet nothing may scroll until 0.47 s,
        // because the request's first choice is missing.
        time.advance(0.469);
        EXPECT_TRUE(host->scrollRequests().empty());
        time.advance(0.001);
        EXPECT_EQ(scrolledTo(*host), c.scrolled);
        time.advance(0.03);
        // The fallback only scrolls: all three rows must stay at 0 and the announcement count must
        // not move. A found anchor is highlighted 0.03 s after its scroll, at 0.5 s.
        if (c.highlighted.empty()) {
            for (const char *row : {"A", "B", "C"}) {
                EXPECT_EQ(fill(*host, row), 0) << row;
            }
            EXPECT_EQ(accessibility().announcements().size(), heard);
        } else {
            EXPECT_EQ(fill(*host, c.highlighted), 0.22);
            EXPECT_EQ(accessibility().announcements().size(), heard + 1);
        }
        time.advance(3);
        EXPECT_EQ(scrolledTo(*host), c.scrolled);
    }
}

TEST_F(SettingsJump, ANewRequestClearsTheHighlightAtOnceAndStartsOver) {
    auto host = start(requesting({"A"}));
    time.advance(1.0);
    EXPECT_EQ(fill(*host, "A"), 0.22);
    ui::Environment again = host->environment();
    const std::optional<SettingsJumpRequest> first = again.get(settingsJumpKey());
    // The same identifier starts nothing.
    host->setEnvironment(again);
    // At 1.2 s the highlight is still within its 2 s. A restart would have cleared it.
    time.advance(0.2);
    EXPECT_EQ(fill(*host, "A"), 0.22);
    host->setEnvironment(requesting({"A"}));
    time.runUntilIdle();
    EXPECT_EQ(fill(*host, "A"), 0);
    // The new run counts its own 0.12 s from the moment the environment was set; until then the
    // list holds the first run's scroll alone.
    time.advance(0.119);
    EXPECT_EQ(scrolledTo(*host), (Ids{"A"}));
    time.advance(0.001);
    EXPECT_EQ(scrolledTo(*host), (Ids{"A", "A"}));
    time.advance(0.03);
    EXPECT_EQ(fill(*host, "A"), 0.22);
    // Removing the request clears the highlight too, and the old run never touches it again.
    host->setEnvironment({});
    time.runUntilIdle();
    EXPECT_EQ(fill(*host, "A"), 0);
    time.advance(5);
    EXPECT_EQ(fill(*host, "A"), 0);
    // One announcement for each of the two runs; removing the request adds none.
    EXPECT_EQ(accessibility().announcements().size(), 2u);
}

TEST_F(SettingsJump, ReducedMotionAndIncreasedContrastChangeTheLook) {
    const auto border = [this](ui::Host &host) {
        time.runUntilIdle();
        for (const ui::Modifier &m : host.find(ui::Query::anchor("A"))->modifiers) {
            if (m.kind == ui::ModifierKind::background) {
                return m.props;
            }
        }
        return ui::Props{};
    };
    {
        auto host = start(requesting({"A"}));
        time.advance(0.15);
        const ui::Props look = border(*host);
        EXPECT_EQ(std::get<double>(look.at("strokeOpacity")), 0.45);
        EXPECT_EQ(std::get<double>(look.at("lineWidth")), 1);
        EXPECT_EQ(std::get<double>(look.at("outset")), 4);
        EXPECT_EQ(std::get<std::string>(look.at("animation")), "easeInOut 0.35");
    }
    // This stays set for the remaining hosts of the test, while the first look above was taken
    // without it.
    accessibility().setDisplayOption(DisplayOption::reduceMotion, true);
    {
        // The provider lives only as long as this block. If it reached further, the last check
        // could get its 0.9 from here instead of from the environment.
        QuilletAccessibility::ScopedProvider contrast(
            QuilletAccessibility::Option::increaseContrast, [] { return true; });
        auto host = start(requesting({"A"}));
        time.advance(0.15);
        EXPECT_EQ(host->scrollRequests().at(0).animation, ""); // immediate
        const ui::Props look = border(*host);
        EXPECT_EQ(std::get<double>(look.at("strokeOpacity")), 0.9);
        EXPECT_EQ(std::get<double>(look.at("lineWidth")), 2);
        EXPECT_EQ(look.count("animation"), 0u); // shows and goes without fading
    }
    // The environment's contrast counts as well.
    ui::Environment increased = requesting({"A"});
    increased.increasedContrast = true;
    auto host = start(increased);
    time.advance(0.15);
    EXPECT_EQ(std::get<double>(border(*host).at("strokeOpacity")), 0.9);
}

TEST_F(SettingsJump, AnchorsReportZeroWithoutProbingAndTheFirstDrawnFrameWithIt) {
    const auto twice = [] {
        return settingsJumpHost(ui::vstack({.spacing = 0},
                                           settingsAnchor(ui::text("one").frame(100, 20), "Same"),
                                           settingsAnchor(ui::text("two").frame(100, 30), "Same"),
                                           settingsAnchor(ui::text("other").frame(80, 10), "B")));
    };
    auto off = makeHost(twice());
    settle(*off, {100, 60});
    EXPECT_TRUE(LayoutProbe::anchors().empty());

    LayoutProbe::setEnabled(true);
    auto on = makeHost(twice());
    settle(*on, {100, 60});
    // The rows are 20, 30 and 10 high without spacing, so "B" starts at y = 20 + 30 = 50, and its
    // width of 80 is centred in 100 at x = 10. "Same" is used twice and keeps the frame of the
    // upper row.
    EXPECT_EQ(LayoutProbe::anchors(),
              (ProbeFrames{{"Same", {{0, 0}, {100, 20}}}, {"B", {{10, 50}, {80, 10}}}}));
}

// A row under a scope, showing the highlight the environment names.
ui::Node scopedRow(std::optional<std::string> scope, SettingsHighlight shown) {
    ui::Node row = settingsAnchor(ui::text("Size"), "Size")
                       .environment(settingsHighlightKey(),
                                    std::optional<SettingsHighlight>(std::move(shown)));
    // Without a scope the key is left unset, so the row goes by its plain title.
    return scope ? std::move(row).environment(settingsAnchorScopeKey(), scope) : row;
}

TEST_F(SettingsJump, AScopedRowIsHighlightedOnlyUnderItsScopedIdentifier) {
    const struct {
        std::optional<std::string> scope;
        SettingsHighlight shown;
        std::string anchor;
        double fill;
    } cases[] = {
        {"defaults", {"defaults/Size", true}, "defaults/Size", 0.22},
        {"defaults", {"Size", true}, "defaults/Size", 0},
        {"defaults", {"defaults/Size", false}, "defaults/Size", 0},
        {std::nullopt, {"Size", true}, "Size", 0.22},
        {"", {"/Size", true}, "/Size", 0.22},
    };
    for (const auto &c : cases) {
        // No jump host is involved, so no time has to pass: the row compares its own scoped
        // identifier with the one shown. Under "defaults" a highlight for plain "Size" must not
        // match, and a matching one marked not visible gives 0.
        auto host = makeHost(scopedRow(c.scope, c.shown));
        EXPECT_EQ(fill(*host, c.anchor), c.fill) << c.anchor << " " << c.shown.id;
    }
    EXPECT_EQ(SettingsJumpRequest::anchorID("Size", "defaults"), "defaults/Size");
    EXPECT_EQ(SettingsJumpRequest::anchorID("Size", std::nullopt), "Size");
    EXPECT_EQ(SettingsJumpRequest::anchorID("Size", ""), "/Size");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
