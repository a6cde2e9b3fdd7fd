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
class BlurMemo {
  public:
    explicit BlurMemo(std::size_t kept = 4) : kept_(kept) {}
    void blur(std::uint8_t *pixels, int width, int height, std::ptrdiff_t stride, int radius,
              int passes);

  private:
    struct Entry {
        int width = 0, height = 0, radius = 0, passes = 0;
        std::vector<std::uint8_t> before, after;
    };
    std::size_t kept_;
    std::mutex mutex_;
    // The most recent first.
    std::vector<Entry> entries_;
};

} // namespace moorlane::platform
