// Text sizes for tests, exact by construction: 0.6 × the font size per grapheme cluster (a flag
// or a letter with combining marks counts once), lines 1.2 × the size high, or a width a test
// sets for one text. Wrapping breaks at spaces, greedily, as the real fonts do, and a word wider
// than the line between characters.
//
//     SimulatedFonts fonts;
//     fonts.measure("Mail", Font::system(10));      // {24, 12}
//     fonts.setWidth("Mail", 30);                   // this text is 30 points wide at any size
//
// Safe on any thread.
#pragma once

#include "platform/graphics/Fonts.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace moorlane::platform::sim {

class SimulatedFonts final : public Fonts {
  public:
    Size measure(std::string_view text, const Font &font,
                 std::optional<double> wrapWidth = {}) const override;
    double lineHeight(const Font &font) const override;

    void setWidth(std::string text, double width);

  private:
    double lineWidth(std::string_view text, const Font &font) const;

    mutable std::mutex mutex_;
    std::map<std::string, double, std::less<>> widths_; // guarded by mutex_
    std::atomic<bool> anyWidth_{false};
};

} // namespace moorlane::platform::sim
