// Text measured and set by Pango in one pinned family, "DejaVu Sans" (fonts-dejavu-core), from
// a private fontconfig configuration that holds only that family's files: no other installed
// font, and no configuration of the machine or the user, can stand in for it. Hinting and
// hinted metrics are off and glyph positions are not rounded, so widths are the same in every
// run and at every backing scale.
//
//     PangoFonts fonts;
//     Size caption = fonts.measure("Downloads", Font::system(12));
//     PangoFonts::show(context, "Downloads", 80, 16, style);   // context: points, y down
//
// Safe on any thread: every use of Pango goes through one lock. Each instance remembers the
// sizes it measured (a bounded number of them, exactly as Pango gave them): a layout measures
// the same texts again every time it runs.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"

#include <cstddef>
#include <memory>
#include <string_view>

typedef struct _cairo cairo_t;

namespace moorlane::platform {

class PangoFonts final : public Fonts {
  public:
    static constexpr std::string_view family = "DejaVu Sans";

    // How many measurements an instance remembers at most, unless told otherwise; past that it
    // starts afresh.
    static constexpr std::size_t rememberedMeasures = 8192;

    // std::runtime_error when the family's files are not installed.
    explicit PangoFonts(std::size_t remembered = rememberedMeasures);
    ~PangoFonts() override;
    PangoFonts(const PangoFonts &) = delete;
    PangoFonts &operator=(const PangoFonts &) = delete;

    Size measure(std::string_view text, const Font &font,
                 std::optional<double> wrapWidth = {}) const override;
    std::vector<std::string> lines(std::string_view text, const Font &font,
                                   std::optional<double> wrapWidth = {}) const override;
    double lineHeight(const Font &font) const override;

    // Sets the text in a box of `width` × `height` points whose top left is the origin of the
    // context's user space (y down): end truncation keeps it to one line, wrapping breaks it by
    // words and nothing is set below the box. Text that is not valid UTF-8 is cleaned first.
    static void show(cairo_t *context, std::string_view text, double width, double height,
                     const TextStyle &style);

    // The family the pinned configuration resolves a font to (for tests).
    static std::string resolvedFamily(const Font &font);

  private:
    static Size measureAfresh(std::string_view text, const Font &font,
                              std::optional<double> wrapWidth);
    struct Measures;
    std::unique_ptr<Measures> measures_;
};

} // namespace moorlane::platform
