// Forms and sections: the section's highlight under its scoped title only while visible, untitled
// sections never highlighted nor targets, extents that cover header, rows and footer under one
// probe name and never a nested section's or the form's surroundings', and the header for
// accessibility.
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The layout probe is reached through static functions and outlives a test. It is switched off and
// emptied after each one, or frames recorded here would show up in the next test's results.
struct SettingsForms : KitFixture {
    void TearDown() override {
        LayoutProbe::setEnabled(false);
        LayoutProbe::reset();
    }
};

// The highlight fill the node draws for its section or itself; -1 without one.
double sectionFill(const ui::Node &node) {
    for (const ui::Modifier &m : node.modifiers) {
        // The kind is tested first, so other modifiers are not asked for a role. A background must
        // carry a string role, since at() and std::get throw otherwise. The result -1 means no
        // highlight at all, unlike 0, which is a highlight that is there but invisible.
        if (m.kind == ui::ModifierKind::background &&
            std::get<std::string>(m.props.at("role")) == "highlight") {
            return std::get<double>(m.props.at("fillOpacity"));
        }
    }
    return -1;
}

// Counts them all, because sectionFill stops at the first and would not notice a highlight drawn
// twice.
int highlights(const ui::Node &node) {
    int count = 0;
    for (const ui::Modifier &m : node.modifiers) {
        count += m.kind == ui::ModifierKind::background &&
                 std::get<std::string>(m.props.at("role")) == "highlight";
    }
    return count;
}

// Two rows and a footer stay the same throughout, so a test varies just the title; std::nullopt
// gives an untitled section.
ui::Node layoutSection(std::optional<std::string> title) {
    return SettingsSection{
        std::move(title), "Applies to new docks", {ui::text("first row"), ui::text("second row")}};
}

// The cases turn on the id being shown. Under scope "S" the id "S/Layout" fills with 0.22, while
// the bare "Layout" leaves 0, as does a matching id that is not visible. Without a scope the bare
// title matches. An untitled section gives -1 even for an empty id, so a missing title is not
// treated as an empty one.
TEST_F(SettingsForms, ATitledSectionIsHighlightedUnderItsScopedTitleWhileVisible) {
    const struct {
        std::optional<std::string> scope;
        std::optional<std::string> title;
        SettingsHighlight shown;
        double fill;
    } cases[] = {
        {"S", "Layout", {"S/Layout", true}, 0.22},
        {"S", "Layout", {"Layout", true}, 0},
        {"S", "Layout", {"S/Layout", false}, 0},
        {std::nullopt, "Layout", {"Layout", true}, 0.22},
        {std::nullopt, std::nullopt, {"Layout", true}, -1},
        {std::nullopt, std::nullopt, {"", true}, -1},
    };
    for (const auto &c : cases) {
        ui::Node page =
            ui::Node(layoutSection(c.title))
                .environment(settingsHighlightKey(), std::optional<SettingsHighlight>(c.shown));
        if (c.scope) {
            // The scope is wrapped around the section from outside, and left out entirely for the
            // cases without one, which differs from setting an empty scope.
            page = ui::Node(std::move(page).environment(settingsAnchorScopeKey(), c.scope));
        }
        auto host = makeHost(std::move(page));
        // Each row is its own cell with the section's highlight behind it.
        const ui::Node &section = host->tree().children.at(0);
        ASSERT_EQ(section.kind, ui::Kind::section);
        for (const std::size_t row : {1, 2}) {
            EXPECT_EQ(highlights(section.children.at(row)), c.title ? 1 : 0) << c.shown.id;
            EXPECT_EQ(sectionFill(section.children.at(row)), c.fill) << c.shown.id;
        }
        const std::string anchor = c.title ? SettingsJumpRequest::anchorID(*c.title, c.scope) : "";
        const ui::Node *header = c.title ? host->find(ui::Query::anchor(anchor)) : nullptr;
        // A header must be found exactly when there is a title. For the untitled cases the check
        // further down also makes sure that no node answers to the shown id.
        EXPECT_EQ(header != nullptr, c.title.has_value());
        if (header) {
            // The title is a target that draws the section's highlight, none of its own.
            EXPECT_EQ(header->text(), *c.title);
            EXPECT_EQ(highlights(*header), 1);
            EXPECT_EQ(sectionFill(*header), c.fill);
        }
        if (!c.title) {
            EXPECT_TRUE(host->findAll(ui::Query::anchor(c.shown.id)).empty());
        }
    }
}

TEST_F(SettingsForms, TheTitleIsAHeaderAndTheFooterPlainText) {
    auto host = makeHost(layoutSection(std::string("Layout")));
    const ui::Node *title = host->find(ui::Query::text("Layout"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->accessibility("heading"), "true");
    EXPECT_EQ(title->resolvedFont.weight, platform::FontWeight::semibold);
    const ui::Node *footer = host->find(ui::Query::text("Applies to new docks"));
    ASSERT_NE(footer, nullptr);
    // The title carries the value "true"; the footer has no heading value at all, which is not the
    // same as "false".
    EXPECT_EQ(footer->accessibility("heading"), std::nullopt);
    EXPECT_EQ(footer->resolvedFont.size, 11);
}

// A form with the probed section "presets.slots", whose second row holds a titled section of
// its own, and an unprobed section after it.
ui::Node probedForm() {
    // Sits inside a row of the probed section, so a probe name that leaked inwards would be
    // recorded for this section as well.
    const ui::Node nested = SettingsSection{"Inner", std::nullopt, {ui::text("inner row")}};
    return SettingsForm{
        {probeFrame(SettingsSection{"Slots", "Two slots are free", {ui::text("slot one"), nested}},
                    "presets.slots"),
         SettingsSection{"Other", std::nullopt, {ui::text("other row")}}}};
}

TEST_F(SettingsForms, OneProbeNameCoversHeaderRowsAndFooterAndNothingElse) {
    // The same form is first laid out with the probe off, which must record nothing. The second
    // host is made after the probe is enabled, so it is on from that host's first build.
    auto off = makeHost(probedForm());
    settle(*off, {600, 800});
    EXPECT_TRUE(LayoutProbe::frames().empty());

    LayoutProbe::setEnabled(true);
    auto host = makeHost(probedForm());
    settle(*host, {600, 800});
    const ProbeFrames frames = LayoutProbe::frames();
    // One frame in all: neither the nested section nor "Other" is recorded under the name or
    // beside it.
    ASSERT_EQ(frames.size(), 1u);
    const Rect extent = frames.at("presets.slots");
    // Checks that each part starts inside the extent and does not reach below it. "inner row" is
    // among them, so the nested section's content belongs to the outer extent although it has no
    // frame of its own.
    for (const char *part : {"Slots", "slot one", "inner row", "Two slots are free"}) {
        const ui::Node *node = host->find(ui::Query::text(part));
        ASSERT_NE(node, nullptr) << part;
        EXPECT_TRUE(extent.contains(node->placedFrame.origin)) << part;
        EXPECT_LE(node->placedFrame.maxY(), extent.maxY()) << part;
    }
    const ui::Node *header = host->find(ui::Query::text("Slots"));
    const ui::Node *footer = host->find(ui::Query::text("Two slots are free"));
    // The edges are compared exactly: the extent begins where the header begins and ends where the
    // footer ends, with no margin added.
    EXPECT_EQ(extent.origin.y, header->placedFrame.origin.y);
    EXPECT_EQ(extent.maxY(), footer->placedFrame.maxY());
    EXPECT_LT(extent.maxY(), host->find(ui::Query::text("Other"))->placedFrame.origin.y);

    // Around the whole form the name reaches no section: only the view itself is recorded.
    LayoutProbe::reset();
    auto around = makeHost(probeFrame(probedForm(), "settings.page"));
    settle(*around, {600, 800});
    EXPECT_EQ(LayoutProbe::frames().at("settings.page"),
              around->find(ui::Query::probe("settings.page"))->placedFrame);
}

// The drawn look of the first box of a class: its corners, fill and edge.
std::string drawnLook(const std::string &html, const std::string &mark) {
    // Returns the style text from the first "border-radius" after the mark up to the closing
    // quote: a style of "width:9px;border-radius:6px;color:red" gives
    // "border-radius:6px;color:red". If either piece is missing the result is empty.
    const std::size_t box = html.find(mark);
    const std::size_t from = box == std::string::npos ? box : html.find("border-radius", box);
    return from == std::string::npos ? std::string()
                                     : html.substr(from, html.find('"', from) - from);
}

TEST_F(SettingsForms, ASectionsCardTakesTheKitsCardUnderEitherIncreasedContrast) {
    platform::DrawnSymbols symbols;
    const ui::HtmlRenderer renderer{symbols};
    // Makes a fresh host for each drawing, so contrast and scheme are taken from the environment
    // and providers in force at that call.
    const auto render = [&](ui::Node root, ui::Environment environment) {
        auto host = makeHost(std::move(root), environment);
        settle(*host, {400, 300});
        return renderer.render(host->tree()).html;
    };
    for (const platform::Appearance scheme :
         {platform::Appearance::light, platform::Appearance::dark}) {
        ui::Environment increased;
        increased.colorScheme = scheme;
        increased.increasedContrast = true;
        // The kit's own card, drawn as a background of the same radius.
        const std::string kit = drawnLook(
            render(settingsCard(ui::text("row")).frame(200, 40), increased), "data-node=\"/");
        // Also guards the comparisons below: drawnLook returns an empty string when it finds
        // nothing, and two empty strings would count as the same look.
        ASSERT_NE(kit.find("box-shadow"), std::string::npos) << kit;
        const std::string byEnvironment =
            drawnLook(render(layoutSection("Layout"), increased), "class=\"ml-card\"");
        EXPECT_EQ(byEnvironment, kit);
        ui::Environment standard;
        standard.colorScheme = scheme;
        // The standard look must differ, or the equalities around it would prove nothing. It has
        // to be drawn before the provider below is installed.
        EXPECT_NE(drawnLook(render(layoutSection("Layout"), standard), "class=\"ml-card\""), kit);
        // Raises the contrast through the kit's provider while the environment stays standard. It
        // lasts to the end of the loop's body, so the dark round starts without it.
        QuilletAccessibility::ScopedProvider contrast(
            QuilletAccessibility::Option::increaseContrast, [] { return true; });
        EXPECT_EQ(drawnLook(render(layoutSection("Layout"), standard), "class=\"ml-card\""), kit);
    }
}

TEST_F(SettingsForms, TheHighlightIsDrawnFourPointsOutsideItsRow) {
    platform::DrawnSymbols symbols;
    const ui::HtmlRenderer renderer{symbols};
    // No scope is set, so the bare title is the id that matches and both rows are highlighted.
    auto host = makeHost(ui::Node(layoutSection("Layout"))
                             .environment(settingsHighlightKey(),
                                          std::optional<SettingsHighlight>({"Layout", true})));
    settle(*host, {400, 300});
    const ui::Node *row = host->find(ui::Query::text("first row"));
    ASSERT_NE(row, nullptr);
    const std::string html = renderer.render(host->tree()).html;
    // The row's own box holds the highlight as a layer reaching 4 points past it on every side.
    const std::size_t box = html.find("data-node=\"" + row->identity + "\"");
    const std::size_t layer = html.find("<div class=\"ml-layer\"", box);
    ASSERT_NE(box, std::string::npos);
    ASSERT_NE(layer, std::string::npos);
    // The layer comes before the first span of the row's box, so it lies inside that box and ahead
    // of the text, which is drawn over it.
    EXPECT_LT(layer, html.find("<span", box));
    // The leading semicolon keeps "width" from matching inside a longer name such as "max-width".
    // The offset skips that semicolon, the name and the colon, and std::stod stops at the unit:
    // ";width:108px" gives 108. A missing property gives -1000, which no expected length comes
    // near.
    const auto length = [&](const std::string &name) {
        const std::size_t at = html.find(";" + name + ":", layer);
        return at == std::string::npos ? -1000.0 : std::stod(html.substr(at + name.size() + 2));
    };
    const Rect frame = row->placedFrame;
    // Compares positions: the first "left:" after the layer's start must be the one that opens the
    // pair of -4px offsets.
    EXPECT_EQ(html.find("left:-4px;top:-4px;", layer), html.find("left:", layer));
    // Four points on either side add 8 to each dimension, so a row 100 points wide has a layer of
    // 108.
    EXPECT_NEAR(length("width"), frame.size.width + 8, 1e-6);
    EXPECT_NEAR(length("height"), frame.size.height + 8, 1e-6);
    EXPECT_NE(html.find("border-radius:6px;", layer), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
