// The real thumbnails: a PNG or JPEG fitted into its square, everything else (icons, other types,
// named pipes, files over the cap) refused as having no picture, never blocking.
#include "platform/linux/LinuxThumbnails.h"

#include "foundation/ImageCodec.h"
#include "platform/graphics/Image.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Type = Thumbnails::Type;

// A square PNG of one colour.
std::string squarePng(int side, std::uint8_t red) {
    // The cast widens the first factor, so the whole product is computed in size_t. A side of 200
    // gives 160000 bytes, all zero at first, so green and blue stay 0.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red, rgba[i + 3] = 255;
    }
    const PngWrite written = ImageCodec::encodePng(rgba, side, 1 << 20);
    EXPECT_EQ(written.outcome, PngWriteOutcome::written);
    return std::string(written.png.begin(), written.png.end());
}

// Asks for a box of 64 pixels and collects the answers in the order they come. The callback refers
// to a local vector that is returned straight away, so this relies on generate having told
// everything before it returns.
std::vector<Thumbnails::Representation> made(LinuxThumbnails &thumbnails, const Path &file,
                                             bool icon) {
    std::vector<Thumbnails::Representation> told;
    thumbnails.generate({.file = file, .pixels = 64, .scale = 2, .icon = icon, .thumbnail = true},
                        [&](const Thumbnails::Representation &one) { told.push_back(one); });
    return told;
}

TEST(LinuxThumbnails, PicturesOfImagesAndNothingElse) {
    TemporaryFolder temp;
    LinuxThumbnails thumbnails(std::make_shared<LinuxFiles>());
    const Path png = temp.write("big.png", squarePng(200, 200));
    const Path small = temp.write("small.png", squarePng(10, 90));

    const auto fitted = made(thumbnails, png, true);
    ASSERT_EQ(fitted.size(), 2u);
    EXPECT_EQ(fitted[0].type, Type::icon);
    EXPECT_EQ(fitted[0].error, ENOTSUP); // no icons here
    EXPECT_EQ(fitted[1].type, Type::thumbnail);
    ASSERT_TRUE(fitted[1].image && fitted[1].image->bitmap());
    // The 200 pixel side shrinks to 64, not to 128: the scale is passed along with the bitmap and
    // does not multiply the pixels.
    const Bitmap &bitmap = *fitted[1].image->bitmap();
    EXPECT_EQ(bitmap.width, 64);
    EXPECT_EQ(bitmap.height, 64);
    EXPECT_EQ(bitmap.scale, 2);
    // With one colour throughout, scaling must leave red at 200 and alpha at 255 at any point.
    EXPECT_EQ(bitmap.pixel(10, 10)[0], 200);
    EXPECT_EQ(bitmap.pixel(10, 10)[3], 255);
    // Never enlarged.
    const auto kept = made(thumbnails, small, false);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept[0].image);
    EXPECT_EQ(kept[0].image->bitmap()->width, 10);

    const Path text = temp.write("notes.txt", "plain words");
    // The first 60 bytes still hold the PNG signature and header, so the file is recognised as a
    // picture and fails only in decoding. Hence EILSEQ below, not ENOTSUP.
    const Path broken = temp.write("broken.png", squarePng(20, 1).substr(0, 60));
    // The name promises a picture, so only the kind of file can refuse it. A plain open for
    // reading would block here, as the pipe has no writer.
    const Path pipe = temp / "pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Path huge = temp.write("huge.png", squarePng(4, 1));
    // Growing a valid PNG to one byte over the cap keeps its beginning intact.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(Thumbnails::maxFileBytes) + 1), 0);
    struct Case {
        Path file;
        int error;
    };
    for (const Case &row : {Case{text, ENOTSUP}, Case{pipe, ENOTSUP}, Case{huge, ENOTSUP},
                            Case{broken, EILSEQ}, Case{temp / "gone.png", ENOENT}}) {
        const auto refused = made(thumbnails, row.file, false);
        // A refusal is still told, exactly once, so a caller is never left without an answer.
        ASSERT_EQ(refused.size(), 1u) << row.file;
        EXPECT_FALSE(refused[0].image) << row.file;
        EXPECT_EQ(refused[0].error, row.error) << row.file;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
