// Web link tiles: the artwork's parts by their exact measures, the add and edit dialog with its
// retry, and links read from and copied to pasteboards.
#include "Moorlane/tiles/LinkActions.h"
#include "Moorlane/tiles/LinkArtwork.h"
#include "Moorlane/tiles/LinkEditor.h"

#include "core/model/DockLink.h"
#include "platform/desktop/Dialogs.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Color;
using platform::RecordingCanvas;

Url web(const char *text) { return *DockLink::url(text); }

TEST(LinkArtwork, DrawsTheTileGradientStrokeLetterAndBadgeRelativeToItsSquare) {
    SimulatedApplication app;
    const Url url = web("news.example.org/today");
    const auto image = LinkArtwork::image(url);
    EXPECT_EQ(image->size(), (Size{128, 128}));
    EXPECT_EQ(image->accessibilityDescription(), "news.example.org");

    // The recording canvas keeps the calls by type, so measures are compared as numbers and no
    // font or rasteriser affects them.
    RecordingCanvas canvas;
    image->draw(canvas, platform::Appearance::light);
    // Measured from the square's centre, as the drawing does.
    const Rect tile{{64 - 0.4 * 128, 64 - 0.4 * 128}, {0.8 * 128, 0.8 * 128}};
    // With a side of 102.4 the tile runs from 12.8 to 115.2 on both axes, and its corner radius is
    // 0.225 * 102.4 = 23.04.
    const auto outline = platform::BezierPath::roundedRect(tile, 0.225 * tile.width());
    // The URL picks one of eight palette entries. It is resolved for the light appearance because
    // the image was drawn for that one, and the gradient is derived from it.
    const Color base = platform::systemColor(
        LinkArtwork::colors[static_cast<std::size_t>(DockLink::colorIndex(url, 8))],
        platform::Appearance::light);

    const auto gradients = canvas.callsOf<RecordingCanvas::LinearGradient>();
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].area, outline);
    // From the top down.
    EXPECT_EQ(gradients[0].from, (Point{64, tile.maxY()}));
    EXPECT_EQ(gradients[0].to, (Point{64, tile.minY()}));
    EXPECT_DOUBLE_EQ(tile.maxY(), 115.2);
    // The top moves 18% of the way to white and the bottom keeps 88% of the base. A component of
    // 0.5 becomes 0.59 at the top and 0.44 at the bottom, with alpha unchanged.
    EXPECT_DOUBLE_EQ(gradients[0].start.red, base.red + (1 - base.red) * 0.18);
    EXPECT_DOUBLE_EQ(gradients[0].start.blue, base.blue + (1 - base.blue) * 0.18);
    EXPECT_DOUBLE_EQ(gradients[0].end.green, base.green * 0.88);
    EXPECT_EQ(gradients[0].end.alpha, base.alpha);

    const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].path, outline);
    EXPECT_EQ(strokes[0].style.width, 1);
    EXPECT_EQ(strokes[0].color, Color::black().withAlpha(0.12));

    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1u);
    // The first letter of the host "news.example.org", in upper case.
    EXPECT_EQ(texts[0].text, "N");
    // The font size is half the tile's side: 102.4 / 2 = 51.2.
    EXPECT_EQ(texts[0].style.font, platform::Font::system(51.2, platform::FontWeight::semibold));
    EXPECT_EQ(texts[0].style.color, Color::white());
    EXPECT_EQ(texts[0].style.alignment, platform::TextAlignment::center);
    // The letter sits 3% of the side above the centre, at 67.072, since y grows upwards here.
    EXPECT_DOUBLE_EQ(texts[0].rect.midY(), 64 + 0.03 * 102.4);
    EXPECT_DOUBLE_EQ(texts[0].rect.midX(), 64);

    const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
    ASSERT_EQ(images.size(), 1u);
    // The badge starts at 84.48 and is 24.576 wide, so it ends at 109.056. That leaves 6.144, or
    // 6% of the side, to the tile's right edge, the same margin as at the bottom.
    EXPECT_DOUBLE_EQ(images[0].rect.minX(), 115.2 - 0.3 * 102.4);
    EXPECT_DOUBLE_EQ(images[0].rect.minY(), 12.8 + 0.06 * 102.4);
    EXPECT_DOUBLE_EQ(images[0].rect.width(), 0.24 * 102.4);
    EXPECT_DOUBLE_EQ(images[0].rect.height(), 0.24 * 102.4);
    // The globe in white at 0.85, whatever the appearance the tile is drawn for.
    EXPECT_EQ(images[0].opacity, 0.85);
    // The badge is an image with drawing calls of its own, which the first canvas records only as
    // one DrawImage. Drawing it onto a second canvas reveals the stroke colours.
    RecordingCanvas badge;
    images[0].image->draw(badge, platform::Appearance::light);
    std::vector<Color> colours;
    for (const auto &stroke : badge.callsOf<RecordingCanvas::Stroke>()) {
        colours.push_back(stroke.color);
    }
    // Without this the loop below would pass on an empty list and prove nothing about the colour.
    ASSERT_FALSE(colours.empty());
    for (const Color &colour : colours) {
        EXPECT_EQ(colour, Color::white());
    }
}

TEST(LinkArtwork, TheBadgeCornerMatchesItsReferencePicture) {
    SimulatedApplication app;
    const auto image = LinkArtwork::image(web("example.com"));
    const auto drawn = platform::CairoCanvas::draw(
        {128, 128}, 1, platform::Appearance::light,
        [&](platform::Canvas &canvas) { image->draw(canvas, platform::Appearance::light); });
    ASSERT_TRUE(drawn);
    // The lower right corner: the badge on the gradient and the tile's rounded edge, clear of
    // the letter, whose pixels follow the fonts installed.
    constexpr int from = 82;
    platform::Bitmap corner{.width = 128 - from, .height = 128 - from, .scale = 1};
    for (int y = from; y < 128; ++y) {
        // Each row is located anew and 46 * 4 = 184 bytes are copied from it, so nothing depends
        // on how the full bitmap spaces its rows. Rows must be appended in rising y, or the corner
        // would not match the reference.
        const std::uint8_t *row = drawn->pixel(from, y);
        corner.rgbaPremultiplied.insert(corner.rgbaPremultiplied.end(), row,
                                        row + 4 * (128 - from));
    }
    EXPECT_TRUE(testing::matchesReference(corner, "link-artwork-corner.png"));
}

TEST(LinkArtwork, TheSameHostLooksTheSame) {
    SimulatedApplication app;
    // Reduces a drawing to the two things that depend on the host, its letter and its colour. The
    // at() calls throw when nothing was recorded, which fails the test instead of reading past the
    // end.
    const auto firstOf = [](const Url &url) {
        RecordingCanvas canvas;
        LinkArtwork::image(url)->draw(canvas, platform::Appearance::light);
        return std::make_pair(canvas.callsOf<RecordingCanvas::DrawText>().at(0).text,
                              canvas.callsOf<RecordingCanvas::LinearGradient>().at(0).start);
    };
    EXPECT_EQ(firstOf(web("https://www.example.com/a")), firstOf(web("http://example.com/b?c")));
    // This host holds no letter or digit to show, so "#" takes its place.
    EXPECT_EQ(firstOf(*Url::parse("http://[::]")).first, "#");
    // Eight colours over many hosts: every one of them is used.
    std::set<std::int64_t> used;
    for (int i = 0; i < 200; ++i) {
        used.insert(
            DockLink::colorIndex(web(("host" + std::to_string(i) + ".example").c_str()), 8));
    }
    // The 8 passed to colorIndex and the palette's size have to agree: a ninth colour added to the
    // palette alone would leave 8 used against 9.
    EXPECT_EQ(used.size(), LinkArtwork::colors.size());
}

// Dialogs that answer from a queue and keep every alert they were shown.
class ScriptedDialogs final : public platform::Dialogs {
  public:
    // The alert is recorded before the queue is looked at, so a dialog that should not have
    // appeared still counts in shown. An empty queue yields a default answer, because front() on
    // an empty deque is undefined.
    platform::AlertAnswer runModal(const platform::Alert &alert) override {
        shown.push_back(alert);
        if (answers.empty()) {
            return {};
        }
        // Copied out first, since pop_front destroys the element.
        platform::AlertAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Presents nothing and never calls the handler, so only code that asks through runModal gets
    // the scripted answers.
    std::shared_ptr<platform::PresentedAlert>
    present(const platform::Alert &, std::function<void(const platform::AlertAnswer &)>) override {
        return nullptr;
    }
    std::optional<std::vector<Path>> chooseFiles(const platform::OpenPanelOptions &) override {
        return std::nullopt;
    }
    std::optional<Path> chooseSaveLocation(const platform::SavePanelOptions &) override {
        return std::nullopt;
    }
    void beep() override {}

    std::deque<platform::AlertAnswer> answers;
    std::vector<platform::Alert> shown;
};

struct EditorFixture {
    EditorFixture() {
        auto owned = std::make_unique<ScriptedDialogs>();
        // The plain pointer is taken before the move, after which owned is null.
        dialogs = owned.get();
        app.record->dialogs = std::move(owned);
    }
    // Queue every answer before calling LinkEditor::run, which asks modally and returns only when
    // it is done. Answers are used in the order they were added.
    void answer(int response, std::vector<std::string> fields) {
        dialogs->answers.push_back({.response = response, .fieldTexts = std::move(fields)});
    }
    SimulatedApplication app;
    // Not owned: the application's record holds the dialogs, so this pointer is good only while
    // they stay installed there.
    ScriptedDialogs *dialogs;
};

// The response for the first button, titled "Add" or "OK". The Cancel button after it answers with
// add + 1.
constexpr int add = platform::Alert::firstButton;

TEST(LinkEditor, AsksUntilTheAddressIsAWebAddressKeepingWhatWasTyped) {
    EditorFixture f;
    // The ftp address is refused and brings the dialog back; the bare host in the second answer is
    // accepted and gets https.
    f.answer(add, {"ftp://files.example.com", "  My files "});
    f.answer(add, {"files.example.com", "  My files "});
    const auto link = LinkEditor::run(true, std::nullopt, std::nullopt);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url.absoluteString(), "https://files.example.com");
    // The name is trimmed only in the result. The second dialog below still shows it with its
    // spaces, as typed.
    EXPECT_EQ(link->name, "My files");

    // Two alerts mean exactly one retry. This is asserted because the lines below index both.
    ASSERT_EQ(f.dialogs->shown.size(), 2u);
    const platform::Alert &first = f.dialogs->shown[0];
    EXPECT_EQ(first.message, "Add Link");
    EXPECT_EQ(first.informative, "The link opens in your default browser.");
    EXPECT_EQ(first.buttons, (std::vector<platform::AlertButton>{{"Add"}, {"Cancel"}}));
    ASSERT_EQ(first.fields.size(), 2u);
    EXPECT_EQ(first.fields[0].initialText, "");
    EXPECT_NE(first.fields[0].placeholder.find("wikipedia.org"), std::string::npos);
    EXPECT_EQ(first.fields[1].placeholder, "Name (optional)");
    EXPECT_EQ(first.initialFirstResponder, 0u);

    const platform::Alert &again = f.dialogs->shown[1];
    EXPECT_EQ(again.informative,
              "This is not a web address. A link opens only web pages (http or https).");
    EXPECT_EQ(again.fields[0].initialText, "ftp://files.example.com");
    EXPECT_EQ(again.fields[1].initialText, "  My files ");
}

TEST(LinkEditor, EditsTheCurrentLinkAndCancelsOnAnyOtherAnswer) {
    const Url current = web("example.com/old");
    struct Case {
        const char *name;
        int response;
        std::vector<std::string> fields;
        // Empty when the editor must return no link, whatever the fields held.
        std::optional<LinkEditor::Link> expected;
    };
    const Case cases[] = {
        {"OK with a new address",
         add,
         {"http://example.com/new", "New"},
         LinkEditor::Link{web("http://example.com/new"), "New"}},
        {"a name of only spaces and breaks",
         add,
         {"example.com", " \n\t "},
         LinkEditor::Link{web("example.com"), std::nullopt}},
        {"a name cleaned and clipped",
         add,
         {"example.com", "A\tB" + std::string(300, 'x')},
         LinkEditor::Link{web("example.com"), "AB" + std::string(198, 'x')}},
        {"Cancel", add + 1, {"example.com", "x"}, std::nullopt},
        {"closed", platform::Alert::closed, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so the count of shown alerts starts at zero and no answer
        // is left over from the case before.
        EditorFixture f;
        f.answer(c.response, c.fields);
        // Names lose tabs and line breaks, are trimmed and are cut to 200 characters, and an empty
        // rest means no name. "A", a tab, "B" and 300 x's become "AB" and 198 x's.
        EXPECT_EQ(LinkEditor::run(false, current, "Old"), c.expected);
        // A valid address or a refusal ends the editor at once; only an unusable address asks
        // again.
        ASSERT_EQ(f.dialogs->shown.size(), 1u);
        EXPECT_EQ(f.dialogs->shown[0].message, "Edit Link");
        EXPECT_EQ(f.dialogs->shown[0].buttons[0].title, "OK");
        EXPECT_EQ(f.dialogs->shown[0].fields[0].initialText, "https://example.com/old");
        EXPECT_EQ(f.dialogs->shown[0].fields[1].initialText, "Old");
    }
}

TEST(LinkEditor, TheSimulatedDialogDeclinesByDefault) {
    SimulatedApplication app;
    // No scripted dialogs are installed, so the application's own answer the alert. The editor has
    // to take that as a cancel and return instead of asking again.
    EXPECT_FALSE(LinkEditor::run(true, std::nullopt, std::nullopt));
}

TEST(LinkActions, ReadsWebLinksWithATitleOnlyForASingleLink) {
    platform::sim::CallLog log;
    platform::sim::SimulatedPasteboard board(log, 400);
    // Builds a pasteboard item for a URL and, when a title is given, stores its bytes under the
    // URL name type beside it.
    const auto item = [](const char *url, std::optional<std::string> title = std::nullopt) {
        platform::PasteboardItem made = platform::PasteboardItem::url(*Url::parse(url));
        if (title) {
            made.data.emplace(std::string(platform::PasteboardItem::urlNameType),
                              Bytes(title->begin(), title->end()));
        }
        return made;
    };
    using Links = std::vector<LinkActions::WebLink>;

    board.writeAs(900, {item("https://example.com/page", "  Example\tpage \n")});
    // The title gets the same cleaning as a typed name: the tab is removed, not turned into a
    // space, so the words join.
    EXPECT_EQ(LinkActions::webLinks(board),
              (Links{{web("https://example.com/page"), "Examplepage"}}));

    board.writeAs(900, {item("https://a.example/", "A"), item("http://b.example/", "B")});
    // With two links both titles are dropped, although each item carried one.
    EXPECT_EQ(LinkActions::webLinks(board), (Links{{web("https://a.example/"), std::nullopt},
                                                   {web("http://b.example/"), std::nullopt}}));

    // Files, other schemes and addresses that are no web address never become links.
    board.writeAs(900, {platform::PasteboardItem::url(Url::fileURL("/tmp/page.html")),
                        item("ftp://files.example/"), item("mailto:help@example.com"),
                        item("https://c.example/x", "   ")});
    // Only the last of the four items is a web link, and its title of spaces cleans to nothing, so
    // it has no name.
    EXPECT_EQ(LinkActions::webLinks(board), (Links{{web("https://c.example/x"), std::nullopt}}));

    board.writeAs(900, {platform::PasteboardItem::url(Url::fileURL("/tmp/a"))});
    EXPECT_TRUE(LinkActions::webLinks(board).empty());
}

TEST(LinkActions, CopyPutsTheURLAndItsTextOnTheGeneralPasteboard) {
    SimulatedApplication app;
    platform::Pasteboard &general = app.record->pasteboards->general();
    // Older content goes in first, so the checks below also show that copying replaces it rather
    // than adding to it.
    general.write({platform::PasteboardItem::text("older")});
    const Url url = web("example.com/a?b=c");
    LinkActions::copy(url);
    EXPECT_EQ(general.string(platform::PasteboardItem::textType), url.absoluteString());
    // The text form beside the URL must not be counted as a second link.
    ASSERT_EQ(general.urls(false).size(), 1u);
    EXPECT_EQ(general.urls(false)[0], url);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
