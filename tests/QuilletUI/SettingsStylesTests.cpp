// The kit's shared look: the text scale, scaled fonts over the platform's preferred sizes, the
// colour tables in light and dark, standard and increased contrast, the card, the form column
// and the layout probe.
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/SystemColors.h"
#include "tests/QuilletUI/KitFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Appearance;
using platform::Color;
using platform::FontWeight;

struct SettingsStyles : KitFixture {
    // LayoutProbe keeps its switch and its records in static state shared by the whole process, so
    // anything left behind would change what the next test reads. Resetting works with probing
    // already off, as the last test here shows.
    void TearDown() override {
        LayoutProbe::setEnabled(false);
        LayoutProbe::reset();
    }

    ui::Environment scaled(double scale) {
        ui::Environment environment;
        environment.set(settingsTextScaleKey(), scale);
        return environment;
    }

    // Returns a pointer into the node's own modifier list, valid while the node lives and that
    // list is unchanged. Backgrounds without a role are passed over; null means that no modifier
    // matched.
    const ui::Modifier *background(const ui::Node &node, const std::string &role) {
        for (const ui::Modifier &m : node.modifiers) {
            const auto found = m.props.find("role");
            if (m.kind == ui::ModifierKind::background && found != m.props.end() &&
                std::get<std::string>(found->second) == role) {
                return &m;
            }
        }
        return nullptr;
    }
};

// at() throws for a missing key and std::get for a value that isn't a double, so a renamed or
// retyped property fails the test instead of reading as zero.
double number(const ui::Modifier &m, const char *key) { return std::get<double>(m.props.at(key)); }

TEST_F(SettingsStyles, TheTextScaleIsClampedToItsChoices) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values go to the nearest choice: 1.1 is closer to 1.0 than to 1.25, 1.125 lies
    // exactly between the two and goes up, and 0.5 and 3.0 land on the ends, 1.0 and 2.0. A value
    // that isn't finite gives 1.0, so even positive infinity does not become the largest scale.
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 1.0}, {1.1, 1.0}, {1.125, 1.25}, {1.3, 1.25}, {1.9, 2.0},
                 {3.0, 2.0}, {nan, 1.0}, {inf, 1.0},    {-inf, 1.0}, {1.75, 1.75}};
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsTextScale::clamped(c.in), c.out) << c.in;
    }
}

TEST_F(SettingsStyles, ScaledFontsFollowTheTextScaleAndTheStylesPreferredSizes) {
    // Sizes are the base times the clamped scale: 13 at 1.3 is taken as 13 x 1.25 = 16.25. The
    // caption style's 13.75 at 1.25 means a base of 11, not the 11.5 of settingsCaption().
    // Headline brings its semibold weight along unless the call names another.
    const struct {
        ui::Node (*make)();
        double scale;
        double size;
        FontWeight weight;
    } cases[] = {
        {[] { return settingsFont(ui::text("a"), 13); }, 1.5, 19.5, FontWeight::regular},
        {[] { return settingsFont(ui::text("a"), 13); }, 1.3, 16.25, FontWeight::regular},
        {[] { return settingsFont(ui::text("a"), 12); }, 1.5, 18, FontWeight::regular},
        {[] { return settingsFont(ui::text("a"), ui::TextStyle::headline); }, 1, 13,
         FontWeight::semibold},
        {[] { return settingsFont(ui::text("a"), ui::TextStyle::headline, FontWeight::regular); },
         1, 13, FontWeight::regular},
        {[] { return settingsFont(ui::text("a"), ui::TextStyle::caption); }, 2, 20,
         FontWeight::regular},
        {[] { return settingsFont(ui::text("a"), ui::TextStyle::title); }, 1, 22,
         FontWeight::regular},
        {[] { return settingsCaptionStyle(ui::text("a")); }, 1.25, 13.75, FontWeight::regular},
    };
    for (const auto &c : cases) {
        auto host = makeHost(c.make(), scaled(c.scale));
        const ui::Node *text = host->find(ui::Query::text("a"));
        ASSERT_NE(text, nullptr);
        EXPECT_DOUBLE_EQ(text->resolvedFont.size, c.size) << c.scale;
        EXPECT_EQ(text->resolvedFont.weight, c.weight) << c.size;
    }
    // The table the platform gives every text style.
    EXPECT_EQ(preferredSize(ui::TextStyle::largeTitle), 26);
    EXPECT_EQ(preferredSize(ui::TextStyle::subheadline), 11);
    EXPECT_EQ(preferredSize(ui::TextStyle::callout), 12);
    EXPECT_EQ(preferredSize(ui::TextStyle::caption2), 10);
}

TEST_F(SettingsStyles, AScaledFontChangesAtOnceWithTheEnvironmentAndAFixedOneDoesNot) {
    auto host = makeHost(ui::vstack({}, settingsFont(ui::text("scaled"), 13),
                                    withFont(ui::text("fixed"), settingsBody())));
    EXPECT_EQ(host->find(ui::Query::text("scaled"))->resolvedFont.size, 13);
    // The host is already built, so this checks that a live tree picks up the new scale. Pending
    // work is run before the sizes are read, and the nodes are looked up again rather than kept
    // from before.
    host->setEnvironment(scaled(2));
    time.runUntilIdle();
    EXPECT_EQ(host->find(ui::Query::text("scaled"))->resolvedFont.size, 26);
    EXPECT_DOUBLE_EQ(host->find(ui::Query::text("fixed"))->resolvedFont.size, 13);
    EXPECT_EQ(settingsCaption().size, 11.5);
    EXPECT_EQ(settingsSectionTitle().weight, FontWeight::semibold);
}

TEST_F(SettingsStyles, ColoursFollowTheSchemeTheActiveStateAndTheContrast) {
    const Color accent = accentColor(Appearance::light);
    EXPECT_EQ(accent,
              platform::systemColor(platform::SystemColor::controlAccent, Appearance::light));
    // Key and active share the accent colour; inactive drops it for translucent black on light and
    // translucent white on dark, with the ring more opaque than the fill.
    const struct {
        ControlActiveState state;
        Appearance scheme;
        Color fill;
        Color ring;
    } selection[] = {
        {ControlActiveState::key, Appearance::light, accent, accent},
        {ControlActiveState::active, Appearance::light, accent, accent},
        {ControlActiveState::inactive, Appearance::light, Color::black().withAlpha(0.26),
         Color::black().withAlpha(0.30)},
        {ControlActiveState::inactive, Appearance::dark, Color::white().withAlpha(0.24),
         Color::white().withAlpha(0.38)},
    };
    for (const auto &c : selection) {
        EXPECT_EQ(SelectionStyle::fill(c.state, c.scheme), c.fill);
        EXPECT_EQ(SelectionStyle::ring(c.state, c.scheme), c.ring);
        EXPECT_EQ(SelectionStyle::isEmphasized(c.state), c.state != ControlActiveState::inactive);
    }
    EXPECT_EQ(StatusColor::warning(Appearance::dark), (Color{1.0, 0.7, 0.36, 1}));
    EXPECT_EQ(StatusColor::warning(Appearance::light), (Color{0.62, 0.28, 0.0, 1}));
    EXPECT_EQ(StatusColor::warningBackground(Appearance::dark), (Color{1.0, 0.62, 0.2, 0.12}));
    EXPECT_EQ(StatusColor::warningBackground(Appearance::light), (Color{0.95, 0.55, 0.1, 0.14}));

    // Increased contrast from the environment or from the provider.
    for (const bool provider : {false, true}) {
        // Lives for one pass of the outer loop, so the four combinations of provider and
        // environment are checked; either source is enough to raise the contrast.
        QuilletAccessibility::ScopedProvider contrast(
            QuilletAccessibility::Option::increaseContrast, [provider] { return provider; });
        for (const bool environment : {false, true}) {
            const bool increased = provider || environment;
            EXPECT_EQ(SettingsSecondaryStyle::opacity(environment), increased ? 0.85 : 0.75);
            EXPECT_EQ(OutlineStyle::isIncreased(environment), increased);
            // Increased contrast sets a floor of 0.55 and does not replace the opacity: 0.2 rises
            // to 0.55, while 0.7 is already above it and stays.
            EXPECT_EQ(OutlineStyle::opacity(0.2, environment), increased ? 0.55 : 0.2);
            EXPECT_EQ(OutlineStyle::opacity(0.7, environment), 0.7);
            for (const Appearance scheme : {Appearance::light, Appearance::dark}) {
                ui::Environment env;
                env.colorScheme = scheme;
                env.increasedContrast = environment;
                const Color primary = primaryColor(scheme);
                // The opacity multiplies the alpha the primary colour already has. With a primary
                // alpha of 0.8, standard contrast would give 0.8 x 0.75 = 0.6, not 0.75.
                EXPECT_EQ(SettingsSecondaryStyle::resolve(env),
                          primary.withAlpha(primary.alpha * (increased ? 0.85 : 0.75)));
            }
        }
    }
}

TEST_F(SettingsStyles, MotionGivesWayToTheReducedMotionAnswer) {
    // Asked once before the option is switched on, so an answer cached at the first call would
    // fail the checks below.
    EXPECT_EQ(SettingsMotion::animation("easeInOut 0.35"), "easeInOut 0.35");
    accessibility().setDisplayOption(platform::sim::DisplayOption::reduceMotion, true);
    EXPECT_TRUE(SettingsMotion::isReduced());
    EXPECT_EQ(SettingsMotion::animation("easeInOut 0.35"), std::nullopt);
}

TEST_F(SettingsStyles, TheCardsFillAndInnerStrokeFollowSchemeAndContrast) {
    // The fill depends on the scheme alone. The stroke differs slightly by scheme at standard
    // contrast, 0.10 against 0.09, and rises to the same 0.55 in both when contrast is increased.
    const struct {
        Appearance scheme;
        bool increased;
        double fill;
        double stroke;
    } cases[] = {{Appearance::dark, true, 0.055, 0.55},
                 {Appearance::dark, false, 0.055, 0.10},
                 {Appearance::light, false, 1.0, 0.09},
                 {Appearance::light, true, 1.0, 0.55}};
    for (const auto &c : cases) {
        ui::Environment env;
        env.colorScheme = c.scheme;
        env.increasedContrast = c.increased;
        auto host = makeHost(settingsCard(ui::text("row").id("content")), env);
        const ui::Node *card = host->find(ui::Query::text("row"));
        ASSERT_NE(card, nullptr);
        // The look hangs on the root's first child and not on the text found above, so the
        // modifier is fetched from there.
        const ui::Modifier *look = background(host->tree().children.at(0), "card");
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(number(*look, "cornerRadius"), SettingsMetrics::cardRadius);
        EXPECT_EQ(number(*look, "fillOpacity"), c.fill);
        EXPECT_EQ(number(*look, "strokeOpacity"), c.stroke);
        EXPECT_EQ(number(*look, "lineWidth"), 1);
        EXPECT_EQ(std::get<std::string>(look->props.at("fill")), "white");
        EXPECT_EQ(std::get<std::string>(look->props.at("stroke")), "primary");
    }
}

TEST_F(SettingsStyles, TheFormColumnIsCentredAtMost704WideWith20PointsOfMargin) {
    // The column gets the width less 20 on both sides, capped at 704, and is centred: 1000 leaves
    // 960, capped to 704, at (1000 - 704) / 2 = 148. At 744 the cap and the margins meet, and at
    // 600 the margins decide, 600 - 40 = 560.
    const struct {
        double width;
        double x;
        double columnWidth;
    } cases[] = {{1000, 148, 704}, {744, 20, 704}, {600, 20, 560}};
    for (const auto &c : cases) {
        // The column's node carries the frames; its child shows where the column sits.
        auto host = makeHost(settingsFormColumn(
            ui::vstack({}, ui::text("x").frame({.maxWidth = ui::infinity}).anchor("column"))));
        // The text has an unlimited maxWidth, so it fills the column and its frame shows the
        // column's edges.
        host->layout({c.width, 300});
        const ui::Node *column = host->find(ui::Query::anchor("column"));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->placedFrame.origin.x, c.x) << c.width;
        EXPECT_EQ(column->placedFrame.size.width, c.columnWidth) << c.width;
    }
}

// Writes what it sees of the probe name into a text.
ui::Node probeReader() {
    return ui::component("reader", [](ui::Context &ctx) {
        return ui::text("probe=" + ctx.environment().get(sectionProbeKey()).value_or("none"));
    });
}

TEST_F(SettingsStyles, AProbeNameReachesItsSubtreeAndIsRecordedOnlyWhileProbing) {
    // One reader sits inside the named frame and one beside it, so the name must go down the tree
    // without leaking to a sibling.
    const auto page = [] {
        return ui::vstack({}, probeFrame(ui::vstack({}, probeReader()), "general").padding(10),
                          probeReader());
    };
    auto off = makeHost(page());
    settle(*off, {300, 200});
    EXPECT_NE(off->find(ui::Query::text("probe=general")), nullptr);
    EXPECT_NE(off->find(ui::Query::text("probe=none")), nullptr);
    EXPECT_TRUE(LayoutProbe::frames().empty());

    // The name reached the inner reader with probing off too; what the switch adds is the
    // recording.
    LayoutProbe::setEnabled(true);
    auto on = makeHost(page());
    settle(*on, {300, 200});
    const ui::Node *named = on->find(ui::Query::probe("general"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(LayoutProbe::frames(), (ProbeFrames{{"general", named->placedFrame}}));
    EXPECT_GT(named->placedFrame.size.height, 0);
}

TEST_F(SettingsStyles, SectionPiecesUniteAndSectionsWinOverViews) {
    LayoutProbe::setEnabled(true);
    // With no spacing the header takes 0 to 20, the plain text 20 to 50 and the footer 50 to 60,
    // so the gap between the two pieces counts as part of the section. The piece without a name
    // adds no entry.
    auto host =
        makeHost(ui::vstack({.spacing = 0},
                            sectionExtent(ui::text("header").frame(200, 20), std::string("s")),
                            ui::text("between").frame(200, 30),
                            sectionExtent(ui::text("footer").frame(100, 10), std::string("s")),
                            sectionExtent(ui::text("unnamed").frame(50, 10), std::nullopt))
                     .onPreferenceChange(sectionExtentKey(), [](const ProbeFrames &sections) {
                         LayoutProbe::recordSections(sections);
                     }));
    // A view recorded under the section's name: frames() must give the section's 200 by 60 for it,
    // not this 1 by 1. The name "view" has no section and keeps its own rectangle.
    LayoutProbe::record("s", {{0, 0}, {1, 1}});
    LayoutProbe::record("view", {{5, 5}, {1, 1}});
    settle(*host, {200, 60});
    // Header at the top, the footer 50 points down and centred: one rectangle covers both.
    EXPECT_EQ(LayoutProbe::frames(),
              (ProbeFrames{{"s", {{0, 0}, {200, 60}}}, {"view", {{5, 5}, {1, 1}}}}));

    LayoutProbe::setAnchors({{"a", {}}});
    LayoutProbe::setEnabled(false);
    // With probing off this is ignored, so "b" does not appear. Switching off does not clear what
    // was stored before; that takes reset().
    LayoutProbe::recordAnchors({{"b", {}}});
    EXPECT_EQ(LayoutProbe::anchors(), (ProbeFrames{{"a", {}}}));
    LayoutProbe::reset();
    EXPECT_TRUE(LayoutProbe::anchors().empty());
    EXPECT_TRUE(LayoutProbe::frames().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
