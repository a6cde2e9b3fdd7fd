// A blur of premultiplied pixels by repeated box passes, the way a material blurs what lies
// beneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace moorlane::platform {

// `passes` times, each row and then each column of the width × height pixels (4 bytes each,
// rows `stride` bytes apart) becomes the mean of the pixels within `radius` of it, every channel
// apart, rounded down; pixels past an edge count as the edge's own.
void boxBlur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
             int passes);

// boxBlur that remembers the last few pictures it blurred and their blurs: what lies beneath
// a material mostly stays as it was from one frame to the next (a bar magnifying over the
// desktop), and a picture compared whole costs a small part of its blur. Safe across threads.
//
// A picture may also be given as a region of a larger whole (a display) with the box of it that
// is needed: a blur remembered for a region that holds that box, taken from the same pixels
// there, serves it, though the region was drawn at another size or place (a material that
// grows by a few pixels a frame, a part of the display drawn apart).
//
//     BlurMemo memo;
//     memo.blur(pixels, width, height, stride, radius, 3, {.x = left, .y = top,
//                                                         .wholeWidth = 3200, .wholeHeight = 2000,
//                                                         .needed = {60, 60, 400, 80}});
class BlurMemo {
  public:
    // Where the given pixels lie in their whole, and the box of them that is needed (in the
    // given pixels); no needed box: all of them.
    struct Region {
        int x = 0, y = 0;
        int wholeWidth = 0, wholeHeight = 0;
        int neededX = 0, neededY = 0, neededWidth = 0, neededHeight = 0;
    };

    explicit BlurMemo(std::size_t kept = 4) : kept_(kept) {}
    // The pixels blurred as boxBlur blurs them.
    void blur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
              int passes);
    // The needed box's pixels blurred: each whose window of `radius` × `passes` lies in the
    // given pixels (or is cut only by the whole's own edges) as boxBlur of the given pixels
    // makes it, the others as boxBlur of some region around them. Pixels outside the box are
    // left blurred or as they were.
    void blur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
              int passes, const Region &region);

  private:
    struct Entry {
        int width = 0, height = 0, radius = 0, passes = 0;
        // Its place in its whole, and the whole's size (0 × 0 for a picture given alone).
        int x = 0, y = 0, wholeWidth = 0, wholeHeight = 0;
        std::vector<std::uint8_t> before, after;
    };
    std::size_t kept_;
    std::mutex mutex_;
    // The most recent first.
    std::vector<Entry> entries_;
};

} // namespace moorlane::platform
