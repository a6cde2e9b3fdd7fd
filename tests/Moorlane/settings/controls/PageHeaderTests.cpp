// The page header's layout (side by side or stacked by the width left and the description's
// height there), its accessibility, the scaffold's header and divider outside the scrolling
// form, the symbol badge's look, and disclosure rows opened by hand, by a jump once, and by a
// preview.
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/controls/SymbolBadge.h"
#include "Moorlane/settings/pages/PreviewRevealsControls.h"

#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsJump.h"
#include "tests/QuilletUI/KitFixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A description that wraps into lines of `line` points at widths below its ideal one, and an
// accessory of a fixed size.
struct FakeSubviews final : ui::Subviews {
    // The ideal width: at this width or more the text takes one line.
    double descriptionWidth = 0;
    double line = 16;
    // The zero default stands for a header without an accessory.
    Size accessorySize{};
    // Records the last frame given to each index. It is mutable because place is const in the
    // interface.
    mutable std::map<std::size_t, Rect> placed;

    // Index 0 is the description and 1 the accessory. There are two even without an accessory; the
    // second then has no size.
    std::size_t size() const override { return 2; }
    // The accessory ignores the proposal. The description wraps by width: 900 points of text in
    // 560 make ceil(1.6) = 2 lines, 32 points high.
    Size sizeThatFits(std::size_t index, const ui::Proposal &proposal) const override {
        if (index == 1) {
            return accessorySize;
        }
        if (!proposal.width || *proposal.width >= descriptionWidth) {
            return {descriptionWidth, line};
        }
        // At least one point, so that a proposal of zero does not divide by zero.
        const double width = std::max(*proposal.width, 1.0);
        return {width, std::ceil(descriptionWidth / width) * line};
    }
    void place(std::size_t index, Rect frame) const override { placed[index] = frame; }
};

// Beside each other the width is text, a gap of 12 and accessory, and the height that of the
// taller one. Stacked, the heights add up with the gap: in the second case 500 - 300 - 12 leaves
// 188, too little, so the height is 16 + 12 + 28 = 56. In the last case 248 points are left,
// enough in width, but the text would need 4 lines or 64 points there, above the limit of 2.5 × 16
// = 40.
TEST(PageHeaderLayoutTest, TheAccessoryStandsBesideTheDescriptionOnlyWhileItReadsWell) {
    const double nan = std::nan("");
    const struct {
        const char *name;
        // No width and NaN must give the same result: the ideal width, here 150 + 12 + 200 = 362.
        std::optional<double> width;
        double description;
        Size accessory;
        bool sideBySide;
        // Can be wider than the width offered: an accessory of 300 points in a width of 100 makes
        // the header 300 wide.
        Size fits;
        // Beside a taller accessory the text is centred: (28 - 16) / 2 puts it 6 points down.
        Rect descriptionFrame;
        Rect accessoryFrame;
    } cases[] = {
        {"no accessory", 500, 300, {}, true, {500, 16}, {{0, 0}, {500, 16}}, {{500, 8}, {0, 0}}},
        {"188 left beside 300",
         500,
         400,
         {300, 28},
         false,
         {500, 56},
         {{0, 0}, {500, 16}},
         {{0, 28}, {300, 28}}},
        {"388 left beside 200",
         600,
         150,
         {200, 28},
         true,
         {600, 28},
         {{0, 6}, {388, 16}},
         {{400, 0}, {200, 28}}},
        {"unspecified width",
         std::nullopt,
         150,
         {200, 28},
         true,
         {362, 28},
         {{0, 6}, {150, 16}},
         {{162, 0}, {200, 28}}},
        {"not a number",
         nan,
         150,
         {200, 28},
         true,
         {362, 28},
         {{0, 6}, {150, 16}},
         {{162, 0}, {200, 28}}},
        {"narrower than the accessory",
         100,
         150,
         {300, 10},
         false,
         {300, 38},
         {{0, 0}, {300, 16}},
         {{0, 28}, {300, 10}}},
        // Wide enough, but the description would wrap to more than 2.5 lines beside it.
        {"too tall beside",
         560,
         900,
         {300, 20},
         false,
         {560, 64},
         {{0, 0}, {560, 32}},
         {{0, 44}, {300, 20}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSubviews subviews;
        subviews.descriptionWidth = c.description;
        subviews.accessorySize = c.accessory;
        const PageHeaderLayout layout;
        const PageHeaderMeasurement m = PageHeaderLayout::measure(c.width, subviews);
        EXPECT_EQ(m.sideBySide, c.sideBySide);
        // The gap belongs to the accessory, so a header without one gives the whole width to the
        // text.
        EXPECT_EQ(m.gap, c.accessory.width > 0 ? 12 : 0);
        const Size fits = layout.sizeThatFits({.width = c.width}, subviews);
        EXPECT_EQ(fits, c.fits);
        // Placed in the size the layout itself asked for, not in the width offered. The narrow
        // case therefore places its text at 300 points, where it fits on one line.
        layout.placeSubviews(Rect{{0, 0}, fits}, subviews);
        EXPECT_EQ(subviews.placed[0], c.descriptionFrame);
        EXPECT_EQ(subviews.placed[1], c.accessoryFrame);
    }
}

// A description of one line of `line` points at its ideal width and of `wrappedLines` lines at
// any narrower width, so the width rule and the height rule can be told apart.
struct WrappingSubviews final : ui::Subviews {
    // At this width or more the text has one line; any narrower width gives wrappedLines, however
    // little is missing.
    double ideal = 0;
    double line = 17;
    // Not a whole number of lines by necessity, so that the limit of 2.5 can be met exactly.
    double wrappedLines = 2;
    Size accessorySize{};
    mutable std::map<std::size_t, Rect> placed;
    // The two counters show how often the layout asks for a size, as measuring text is the
    // repeated work in a pass.
    mutable int textMeasures = 0;
    mutable int accessoryMeasures = 0;

    std::size_t size() const override { return 2; }
    Size sizeThatFits(std::size_t index, const ui::Proposal &proposal) const override {
        if (index == 1) {
            ++accessoryMeasures;
            return accessorySize;
        }
        ++textMeasures;
        if (!proposal.width || *proposal.width >= ideal) {
            return {ideal, line};
        }
        // Takes the full width proposed, so the placed width shows what the layout offered.
        return {*proposal.width, wrappedLines * line};
    }
    void place(std::size_t index, Rect frame) const override { placed[index] = frame; }
};

// The text needs 220 points beside the accessory, or its ideal width if that is shorter, and at
// most 2.5 lines. With lines of 17 points the limit is 42.5: three lines make 51 and are stacked,
// while two and a half meet it exactly and stay beside.
TEST(PageHeaderLayoutTest, TheReadableWidthIsTheShorterOf220AndTheWholeLine) {
    const struct {
        const char *name;
        double text;
        // Written as accessory, gap and what is left for the text, so the last number is the one
        // being tested.
        double width;
        double wrappedLines;
        bool sideBySide;
    } cases[] = {
        {"a short text with its whole line beside", 150, 100 + 12 + 150, 2, true},
        {"a short text one point short", 150, 100 + 12 + 149, 2, false},
        {"a long text with 220 beside", 600, 100 + 12 + 220, 2, true},
        {"a long text with 219 beside", 600, 100 + 12 + 219, 2, false},
        {"a long text with 220 beside but three lines tall", 600, 100 + 12 + 220, 3, false},
        {"two and a half lines still read", 600, 100 + 12 + 300, 2.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WrappingSubviews subviews;
        subviews.ideal = c.text;
        subviews.wrappedLines = c.wrappedLines;
        subviews.accessorySize = {100, 28};
        const PageHeaderLayout layout;
        EXPECT_EQ(PageHeaderLayout::measure(c.width, subviews).sideBySide, c.sideBySide);
        const Size fits = layout.sizeThatFits({.width = c.width}, subviews);
        layout.placeSubviews(Rect{{0, 0}, fits}, subviews);
        if (c.sideBySide) {
            EXPECT_EQ(subviews.placed[1].origin,
                      (Point{c.width - 100, subviews.placed[1].origin.y}));
            // The text gets all that is left after the accessory's 100 points and the gap of 12,
            // not just its ideal width.
            EXPECT_EQ(subviews.placed[0].size.width, c.width - 112);
        } else {
            // Under the description at the left edge, 12 points lower.
            EXPECT_EQ(subviews.placed[1].origin, (Point{0, subviews.placed[0].size.height + 12}));
            EXPECT_EQ(subviews.placed[0].size.width, c.width);
        }
    }
}

// Here the accessory sets the height of 44, and the line of 17 points is centred in it: (44 - 17)
// / 2 = 13.5.
TEST(PageHeaderLayoutTest, ATallAccessoryCentresTheLineBesideItAndAPassMeasuresAFewTimes) {
    WrappingSubviews subviews;
    subviews.ideal = 100;
    subviews.accessorySize = {80, 44};
    const PageHeaderLayout layout;
    const Size fits = layout.sizeThatFits({.width = 400}, subviews);
    EXPECT_EQ(fits, (Size{400, 44}));
    // Read before placeSubviews, so the counts cover one sizing call. They are exact: a change to
    // the layout that measures more, or less, has to update them.
    EXPECT_EQ(subviews.textMeasures, 3);
    EXPECT_EQ(subviews.accessoryMeasures, 1);
    // An origin other than zero shows that both frames are offset by the bounds, which the tests
    // placing at 0, 0 cannot show.
    layout.placeSubviews(Rect{{10, 20}, fits}, subviews);
    EXPECT_EQ(subviews.placed[0], (Rect{{10, 20 + 13.5}, {400 - 80 - 12, 17}}));
    EXPECT_EQ(subviews.placed[1], (Rect{{10 + 400 - 80, 20}, {80, 44}}));

    // Without an accessory the text alone: no gap, the whole width, the text's height.
    WrappingSubviews alone;
    alone.ideal = 300;
    const PageHeaderMeasurement m = PageHeaderLayout::measure(500, alone);
    EXPECT_TRUE(m.sideBySide);
    EXPECT_EQ(m.gap, 0);
    // The text is offered the whole 500 points although its ideal width is 300.
    EXPECT_EQ(m.proposedDescriptionWidth, 500);
    EXPECT_EQ(layout.sizeThatFits({.width = 500}, alone), (Size{500, 17}));
}

// Adds only the cleanup of the contrast provider, which the disclosure tests inherit as well.
struct ControlsTest : KitFixture {
    // The provider is set through a static function and would otherwise outlast the test that set
    // it, changing how later tests draw.
    void TearDown() override { QuilletAccessibility::setIncreaseContrast({}); }
};

// Compares addresses, not contents, so a second node that looks the same does not count. The outer
// node counts as within itself, and a null inner node is never found.
bool within(const ui::Node &outer, const ui::Node *inner) {
    if (&outer == inner) {
        return true;
    }
    for (const ui::Node &child : outer.children) {
        if (within(child, inner)) {
            return true;
        }
    }
    return false;
}

// Looks at the node itself, then at its children depth first, so of several matches the one that
// comes first in the tree is returned. The result points into the host's tree, and is null when
// there is no such kind.
const ui::Node *firstOfKind(const ui::Node &node, ui::Kind kind) {
    if (node.kind == kind) {
        return &node;
    }
    for (const ui::Node &child : node.children) {
        if (const ui::Node *found = firstOfKind(child, kind)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(ControlsTest, TheHeaderIsReadAsTitleAndDescriptionAndStaysAboveTheForm) {
    auto host = makeHost(PageScaffold{"Windows", "Previews and switching", {ui::text("a row")}});
    settle(*host, {700, 500});
    // Title and description form a single label, so one node is read and no separate title is
    // looked for.
    const ui::Node *description = host->find(ui::Query::label("Windows: Previews and switching"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->accessibility("heading"), std::optional<std::string>("true"));
    const ui::Node *form = firstOfKind(host->tree(), ui::Kind::form);
    ASSERT_NE(form, nullptr);
    // Being outside the form is what keeps the header in place while the rows scroll.
    EXPECT_FALSE(within(*form, description));
    EXPECT_FALSE(within(*form, firstOfKind(host->tree(), ui::Kind::divider)));
    EXPECT_TRUE(within(*form, host->find(ui::Query::text("a row"))));
    // The description comes first, then the divider, then the form.
    EXPECT_LT(description->placedFrame.origin.y, form->placedFrame.origin.y);
}

TEST_F(ControlsTest, TheDescriptionLinesUpWithTheSectionTitlesAtEveryWidth) {
    // The settings window's detail column is 826 points wide; a wider window and a narrow one.
    for (const double width : {500.0, 826.0, 1200.0}) {
        SCOPED_TRACE(width);
        auto host = makeHost(PageScaffold{
            "Windows", "Previews and switching",
            {SettingsSection{.title = "Previews", .rows = {ui::text("a row")}}}});
        settle(*host, {width, 500});
        // Found by its text, since the position of the visible line matters here and not that of
        // the labelled element.
        const ui::Node *description = host->find(ui::Query::text("Previews and switching"));
        const ui::Node *section = host->find(ui::Query::text("Previews"));
        ASSERT_NE(description, nullptr);
        ASSERT_NE(section, nullptr);
        // The two positions are compared with each other and not with fixed numbers, so the insets
        // may change as long as both follow.
        EXPECT_EQ(description->placedFrame.origin.x, section->placedFrame.origin.x);
    }
}

// The rows cover three rules. The rim is 0.5 points at size 22 and 1 at 28, and increased contrast
// adds 0.5. The light starts at 0.16, at 0.12 under increased contrast and at 0.08 when matte. The
// shadow's radius is 0.04 of the size, or 0.06 when matte: 22 gives 0.88 and 50 gives 3.
TEST_F(ControlsTest, ABadgesRimAndLightFollowItsSizeMatteAndContrast) {
    const struct {
        double size;
        bool matte;
        bool increased;
        platform::Appearance scheme;
        double rim;
        double lightTop;
        double shadowAlpha;
        double shadowRadius;
    } cases[] = {
        {22, false, false, platform::Appearance::light, 0.5, 0.16, 0.28, 0.88},
        {28, false, false, platform::Appearance::light, 1, 0.16, 0.28, 1.12},
        {22, false, true, platform::Appearance::dark, 1, 0.12, 0.28, 0.88},
        {28, false, true, platform::Appearance::light, 1.5, 0.12, 0.28, 1.12},
        {50, true, false, platform::Appearance::dark, 1, 0.08, 0.16, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.size << (c.matte ? " matte" : "") << (c.increased ? " increased" : ""));
        const SymbolBadge::Look look = SymbolBadge::look(c.size, c.matte, c.increased, c.scheme);
        EXPECT_DOUBLE_EQ(look.cornerRadius, 0.26 * c.size);
        EXPECT_DOUBLE_EQ(look.rimWidth, c.rim);
        EXPECT_DOUBLE_EQ(look.light.front().color.alpha, c.lightTop);
        EXPECT_DOUBLE_EQ(look.shadow.color.alpha, c.shadowAlpha);
        EXPECT_DOUBLE_EQ(look.shadow.radius, c.shadowRadius);
        EXPECT_DOUBLE_EQ(look.shadow.y, 0.015 * c.size);
        // Increased contrast replaces the graded rim with one solid colour, stronger in the dark,
        // and drops the glyph's shadow.
        if (c.increased) {
            ASSERT_TRUE(look.solidRim);
            EXPECT_DOUBLE_EQ(look.solidRim->alpha,
                             c.scheme == platform::Appearance::dark ? 0.6 : 0.45);
            EXPECT_EQ(look.glyphShadow.color.alpha, 0);
            EXPECT_EQ(look.light.front().color.red, 0);
        } else {
            EXPECT_FALSE(look.solidRim);
            // The rim fades from its first stop to its last, and a matte badge has the weaker
            // pair.
            EXPECT_DOUBLE_EQ(look.rim.front().color.alpha, c.matte ? 0.22 : 0.42);
            EXPECT_DOUBLE_EQ(look.rim.back().color.alpha, c.matte ? 0.06 : 0.10);
            EXPECT_DOUBLE_EQ(look.glyphShadow.color.alpha, 0.18);
        }
    }
    EXPECT_EQ(SymbolBadge::glyphMetrics("square.stack.3d.up.fill"),
              (SymbolBadge::GlyphMetrics{0.58, -0.025}));
    EXPECT_EQ(SymbolBadge::glyphMetrics("switch.2"), (SymbolBadge::GlyphMetrics{0.64, 0}));
    // An unlisted symbol gets a scale of 0.6 without an offset, so a new symbol works without an
    // entry.
    EXPECT_EQ(SymbolBadge::glyphMetrics("no.such.symbol"), (SymbolBadge::GlyphMetrics{0.6, 0}));

    // The kit's provider counts as increased contrast too; the badge is exactly its size and
    // hidden from assistive technology.
    QuilletAccessibility::setIncreaseContrast([] { return true; });
    auto host = makeHost(ui::vstack({}, SymbolBadge{"gearshape.fill", {0.5, 0.5, 0.5, 1}, 28}));
    settle(*host, {100, 100});
    const ui::Node *badge = firstOfKind(host->tree(), ui::Kind::zstack);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->placedFrame.size, (Size{28, 28}));
    EXPECT_EQ(badge->accessibility("hidden"), std::optional<std::string>("true"));
    // The rim is the third layer of the stack; a change in the order of the layers has to be
    // followed here.
    const ui::Node &rim = badge->children.at(2);
    ASSERT_EQ(rim.kind, ui::Kind::shape);
    // These are the width and opacity of the table's row for size 28 in the light with increased
    // contrast, now read from the hosted node.
    EXPECT_EQ(std::get<double>(*rim.prop("strokeWidth")), 1.5);
    EXPECT_EQ(std::get<double>(*rim.prop("strokeAlpha")), 0.45);
}

// Hosts two disclosure rows under a jump request and a preview flag that a test can change. The
// page reads both fields whenever it is built, so a test sets the field and then invalidates the
// host.
struct Disclosures : ControlsTest {
    std::optional<SettingsJumpRequest> jump;
    bool preview = false;

    // The lambda captures this fixture, not the present values; copies taken here would hide later
    // changes from the rows.
    ui::Node page() {
        return ui::component("page", [this](ui::Context &) {
            return ui::vstack({}, DisclosureRow{"More Options", ui::text("Alignment")},
                              DisclosureRow{"Other", ui::text("Hidden row")})
                .environment(settingsJumpKey(), jump)
                .environment(previewRevealsControlsKey(), preview);
        });
    }
    // A closed row's content is absent from the tree, not merely invisible, so finding the text is
    // enough to tell that the row is open.
    bool shown(ui::Host &host, const char *row) {
        settle(host, {400, 300});
        return host.find(ui::Query::text(row)) != nullptr;
    }
    // Does not settle the host, so it is called after shown has done that. The row itself must
    // exist.
    std::optional<std::string> value(ui::Host &host) {
        return host.find(ui::Query::label("More Options"))->accessibility("value");
    }
};

TEST_F(Disclosures, AClickTogglesAndAJumpOpensItsRowOncePerJump) {
    auto host = makeHost(page());
    EXPECT_FALSE(shown(*host, "Alignment"));
    EXPECT_EQ(value(*host), std::optional<std::string>("Collapsed"));
    // The closed row still offers an anchor under its title, which gives a jump something to aim
    // at.
    EXPECT_NE(host->find(ui::Query::anchor("More Options")), nullptr);
    ASSERT_TRUE(host->click(ui::Query::label("More Options")));
    EXPECT_TRUE(shown(*host, "Alignment"));
    EXPECT_EQ(value(*host), std::optional<std::string>("Expanded"));
    ASSERT_TRUE(host->click(ui::Query::label("More Options")));
    EXPECT_FALSE(shown(*host, "Alignment"));

    // The second list names the rows to open. The random id makes this a new jump, and a row acts
    // on each id once.
    jump = SettingsJumpRequest{Uuid::random(), {"Alignment"}, {"More Options"}, "Alignment"};
    host->invalidate();
    EXPECT_TRUE(shown(*host, "Alignment"));
    EXPECT_FALSE(shown(*host, "Hidden row")) << "only the named row opens";
    // Closed by the user while the same jump stays: it stays closed.
    ASSERT_TRUE(host->click(ui::Query::label("More Options")));
    EXPECT_FALSE(shown(*host, "Alignment"));
    // Rebuilds the page with the same request. If the row acted on the request's presence and not
    // on its id, it would open again here.
    host->invalidate();
    EXPECT_FALSE(shown(*host, "Alignment"));
    // A new jump naming it opens it again; one naming something else does not.
    jump = SettingsJumpRequest{Uuid::random(), {"x"}, {"Other"}, "x"};
    host->invalidate();
    EXPECT_FALSE(shown(*host, "Alignment"));
    // Nothing on the page is called "x", so the row's name in the second list alone must open it.
    jump = SettingsJumpRequest{Uuid::random(), {"x"}, {"More Options"}, "x"};
    host->invalidate();
    EXPECT_TRUE(shown(*host, "Alignment"));
}

TEST_F(Disclosures, APreviewKeepsEveryRowOpenAndAPressLeavesItOpen) {
    preview = true;
    auto host = makeHost(page());
    EXPECT_TRUE(shown(*host, "Alignment"));
    EXPECT_TRUE(shown(*host, "Hidden row"));
    // The row's own state is still closed, as it started; only the preview shows it open. The
    // press writes the opposite of what is shown, that is closed. Toggling the stored state
    // instead would write open, and the last check would fail.
    ASSERT_TRUE(host->click(ui::Query::label("More Options")));
    EXPECT_TRUE(shown(*host, "Alignment"));
    preview = false;
    host->invalidate();
    // The press wrote the row's own state (closed, as it read open).
    EXPECT_FALSE(shown(*host, "Alignment"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
