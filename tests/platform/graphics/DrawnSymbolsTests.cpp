// The symbols callers draw by name: every name is drawn, in the label colour, one object per
// name, size and weight; unknown names give nothing and are remembered as skipped.
#include "platform/graphics/DrawnSymbols.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The colours a symbol draws in.
std::set<std::pair<double, double>> inkOf(const Image &image, Appearance appearance) {
    // The symbol is drawn into a recording canvas instead of a bitmap, so its colours can be read
    // back as exact numbers, with no rasterising or antialiasing to blur them. The canvas is
    // local, so two calls for different appearances never mix their records.
    RecordingCanvas canvas;
    image.draw(canvas, appearance);
    // A set folds repeats together: three fills and two strokes in opaque black still give the
    // single pair {0, 1}. Red alone is enough to tell black from white; green and blue do not
    // enter the comparison.
    std::set<std::pair<double, double>> ink; // (red, alpha)
    // Fills, strokes and text are gathered separately because each is its own call type with its
    // own place for the colour. A symbol may use just one of them, and the other loops then add
    // nothing.
    for (const auto &fill : canvas.callsOf<RecordingCanvas::Fill>()) {
        ink.emplace(fill.color.red, fill.color.alpha);
    }
    for (const auto &stroke : canvas.callsOf<RecordingCanvas::Stroke>()) {
        ink.emplace(stroke.color.red, stroke.color.alpha);
    }
    // Text carries its colour inside its style, unlike the other two calls, which hold it
    // directly.
    for (const auto &text : canvas.callsOf<RecordingCanvas::DrawText>()) {
        ink.emplace(text.style.color.red, text.style.color.alpha);
    }
    // A picture that records none of the three calls gives an empty set, which does not equal the
    // one-pair sets the test below expects, so a symbol that draws nothing fails there too.
    return ink;
}

// Checks the published list first, then draws each listed name at 18 points and looks at its
// colours, its scaling and its last call. One symbol source serves the whole loop, so the final
// check on skipped names covers all of them.
TEST(DrawnSymbols, EveryNameCallersDrawIsDrawnInTheLabelColour) {
    // The order counts as well as the content, because vectors compare element by element. A name
    // added, removed or moved in the drawn list needs the same change here. The views point at
    // string literals, which live as long as the program.
    const std::vector<std::string_view> expected = {"cloud.bolt.rain.fill",
                                                    "cloud.snow.fill",
                                                    "cloud.rain.fill",
                                                    "cloud.fog.fill",
                                                    "cloud.sun.fill",
                                                    "cloud.fill",
                                                    "moon.stars.fill",
                                                    "sun.max.fill",
                                                    "battery.0percent",
                                                    "battery.25percent",
                                                    "battery.50percent",
                                                    "battery.75percent",
                                                    "battery.100percent",
                                                    "battery.100percent.bolt",
                                                    "powerplug",
                                                    "hand.raised.fill",
                                                    "timer",
                                                    "network",
                                                    "tray",
                                                    "externaldrive",
                                                    "square.stack.3d.up",
                                                    "tray.full",
                                                    "trash",
                                                    "trash.full",
                                                    "folder",
                                                    "doc",
                                                    "link",
                                                    "globe",
                                                    "questionmark.folder",
                                                    "questionmark.square.dashed",
                                                    "arrow.up.forward.app",
                                                    "square.grid.2x2",
                                                    "chevron.down",
                                                    "chevron.left",
                                                    "chevron.right",
                                                    "xmark.circle.fill",
                                                    "minus.circle.fill",
                                                    "exclamationmark.triangle",
                                                    "exclamationmark.triangle.fill",
                                                    "play.fill",
                                                    "pause.fill",
                                                    "playpause.fill",
                                                    "backward.fill",
                                                    "forward.fill",
                                                    "plus",
                                                    "arrow.uturn.backward",
                                                    "arrow.uturn.forward",
                                                    "speaker.plus.fill",
                                                    "speaker.minus.fill",
                                                    "speaker.slash.fill",
                                                    "speaker.wave.2.fill",
                                                    "sun.min.fill",
                                                    "doc.on.doc",
                                                    "doc.on.clipboard",
                                                    "hifispeaker.fill",
                                                    "mic.fill",
                                                    "eject.fill",
                                                    "list.bullet.rectangle",
                                                    "magnifyingglass.circle.fill",
                                                    "info.circle.fill",
                                                    "checkmark.circle.fill",
                                                    "exclamationmark.circle.fill",
                                                    "hand.raised",
                                                    "plus.circle",
                                                    "questionmark.circle",
                                                    "xmark",
                                                    "chevron.up",
                                                    "minus.circle",
                                                    "cloud.sun",
                                                    "clock",
                                                    "calendar",
                                                    "cpu",
                                                    "chevron.up.chevron.down",
                                                    "checkmark",
                                                    "circle.dashed",
                                                    "circle",
                                                    "largecircle.fill.circle",
                                                    "lock",
                                                    "info.circle",
                                                    "square.and.arrow.down.fill",
                                                    "dock.rectangle",
                                                    "menubar.dock.rectangle",
                                                    "macwindow",
                                                    "gearshape.fill",
                                                    "sparkles",
                                                    "switch.2",
                                                    "paintbrush.pointed.fill",
                                                    "square.stack.3d.up.fill",
                                                    "app",
                                                    "arrow.triangle.2.circlepath",
                                                    "minus",
                                                    "eye.slash",
                                                    "square.grid.2x2.fill",
                                                    "rectangle.bottomthird.inset.filled",
                                                    "circle.fill",
                                                    "display",
                                                    "display.trianglebadge.exclamationmark",
                                                    "hand.draw",
                                                    "keyboard",
                                                    "cursorarrow.click",
                                                    "xmark.circle",
                                                    "line.3.horizontal",
                                                    "slider.horizontal.3",
                                                    "questionmark.circle.fill",
                                                    "app.dashed",
                                                    "arrow.left.and.right",
                                                    // The group pictograms.
                                                    "folder.fill",
                                                    "star.fill",
                                                    "heart.fill",
                                                    "briefcase.fill",
                                                    "hammer.fill",
                                                    "wrench.and.screwdriver.fill",
                                                    "paintbrush.fill",
                                                    "pencil",
                                                    "book.fill",
                                                    "graduationcap.fill",
                                                    "gamecontroller.fill",
                                                    "music.note",
                                                    "film.fill",
                                                    "camera.fill",
                                                    "photo.fill",
                                                    "envelope.fill",
                                                    "message.fill",
                                                    "chart.bar.fill",
                                                    "terminal.fill",
                                                    "house.fill",
                                                    "cart.fill",
                                                    "airplane",
                                                    "arrow.up.left.and.arrow.down.right",
                                                    "arrow.left.arrow.right",
                                                    "eye.slash.fill",
                                                    "ellipsis.circle",
                                                    "ellipsis",
                                                    "arrow.counterclockwise",
                                                    "list.bullet",
                                                    "pause.circle.fill",
                                                    "pencil.circle.fill",
                                                    "rectangle.dashed"};
    // A mismatch here is reported without ending the test, and the loop below walks this expected
    // list rather than the returned one, so a name that is expected but not drawn is also reported
    // by name.
    EXPECT_EQ(DrawnSymbols::names(), expected);
    DrawnSymbols symbols;
    for (const std::string_view name : expected) {
        // Adds the symbol's name to any failure message raised in this round of the loop; without
        // it a failure would not say which symbol it concerns.
        SCOPED_TRACE(std::string(name));
        const auto image = symbols.image(name, 18);
        // This has to stop the test rather than just record the failure, since the lines below
        // dereference the image. Names further down the list are then not tried in that run.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), (Size{18, 18}));
        // The same image object is drawn for both appearances and must give black in light and
        // white in dark, so the colour has to be chosen at drawing time, not when the image is
        // made. Exactly one pair is allowed: a half-transparent layer would add a second one, such
        // as {0, 0.5}, and fail.
        EXPECT_EQ(inkOf(*image, Appearance::light), (std::set<std::pair<double, double>>{{0, 1}}));
        EXPECT_EQ(inkOf(*image, Appearance::dark), (std::set<std::pair<double, double>>{{1, 1}}));
        // Drawn in the unit square scaled to the point size, with the canvas's state restored.
        RecordingCanvas canvas;
        image->draw(canvas, Appearance::light);
        // Guards the two reads below, which need a second call and a last call to exist. Four
        // leaves room for one opening call, the scaling, at least one call that draws, and the
        // closing restore.
        ASSERT_GE(canvas.calls().size(), 4U);
        // With this scaling the unit square's middle (0.5, 0.5) lands at (9, 9) and its far corner
        // at (18, 18). Its position as the second call matters too: a transform applies only to
        // what is drawn after it.
        EXPECT_EQ(canvas.calls()[1],
                  RecordingCanvas::Call(RecordingCanvas::Concat{Transform::scaling(18, 18)}));
        EXPECT_EQ(canvas.calls().back(), RecordingCanvas::Call(RecordingCanvas::Restore{}));
    }
    // Returning an image is not enough: a name that was drawn must not have been recorded as
    // skipped along the way.
    EXPECT_TRUE(symbols.skipped().empty());
}

// The comparisons here are between the returned pointers, so they ask whether it is the same
// object, not whether two pictures look alike.
TEST(DrawnSymbols, OneImagePerNameSizeAndWeight) {
    DrawnSymbols symbols;
    const auto trash = symbols.image("trash", 16);
    // Leaving the weight out and passing regular must lead to the same object, so the default
    // weight may not count as a separate variant.
    EXPECT_EQ(symbols.image("trash", 16, FontWeight::regular), trash);
    EXPECT_NE(symbols.image("trash", 17), trash);
    const auto bold = symbols.image("trash", 16, FontWeight::bold);
    EXPECT_NE(bold, trash);
    // Heavier weights draw thicker lines.
    const auto width = [](const Image &image) {
        // Reads the width of the first stroke recorded. The symbol passed in must therefore
        // contain a stroke; one made of fills alone has no line width to compare.
        RecordingCanvas canvas;
        image.draw(canvas, Appearance::light);
        return canvas.callsOf<RecordingCanvas::Stroke>().at(0).style.width;
    };
    // Both images were asked for at size 16, so a difference in width can come only from the
    // weight.
    EXPECT_GT(width(*bold), width(*trash));
}

TEST(DrawnSymbols, UnknownNamesAndUnusableSizesGiveNothing) {
    DrawnSymbols symbols;
    EXPECT_EQ(symbols.image("no.such.symbol", 16), nullptr);
    EXPECT_EQ(symbols.image("", 16), nullptr);
    // Each value fails in its own way. NaN compares false with everything, so a test such as size
    // <= 0 would let it through, and infinity is positive yet not usable. The casts give the list
    // one element type, since NAN and INFINITY are float constants.
    for (const double size : {0.0, -4.0, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(symbols.image("folder", size), nullptr) << size;
    }
    // The same name succeeds at a usable size after four refusals, so a refused size must not be
    // remembered against the name.
    EXPECT_NE(symbols.image("folder", 12), nullptr);
    // Requests are kept as a set: "folder" was asked for five times, four in the loop and once at
    // size 12, and appears once.
    EXPECT_EQ(symbols.asked(), (std::set<std::string>{"", "folder", "no.such.symbol"}));
    // "folder" is missing here although four of its requests gave nothing. Being skipped says that
    // the name is unknown, not that a size was refused.
    EXPECT_EQ(symbols.skipped(), (std::set<std::string>{"", "no.such.symbol"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
