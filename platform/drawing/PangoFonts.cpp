#include "platform/drawing/PangoFonts.h"

#include "foundation/HashCombine.h"
#include "foundation/Unicode.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace moorlane::platform {

namespace {

// The family's faces as fonts-dejavu-core installs them. The condensed, mono and serif faces are
// other families and stay out.
constexpr const char *fontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char *faceFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                     "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf",
                                     "DejaVuSans-ExtraLight.ttf"};

// Pango's font maps and fontconfig are not safe to share between threads without one.
std::recursive_mutex pangoMutex;

struct Pinned {
    PangoFontMap *map = nullptr;
    cairo_font_options_t *options = nullptr;
};

Pinned makePinned() {
    FcConfig *config = FcConfigCreate();
    if (config == nullptr) {
        throw std::runtime_error("fonts: fontconfig could not make a configuration");
    }
    for (const char *file : faceFiles) {
        const std::string path = std::string(fontFolder) + file;
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(path.c_str()))) {
            FcConfigDestroy(config);
            throw std::runtime_error("fonts: cannot load " + path +
                                     " (the package fonts-dejavu-core provides it)");
        }
    }
    Pinned pinned;
    pinned.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (pinned.map == nullptr) {
        FcConfigDestroy(config);
        throw std::runtime_error("fonts: Pango has no FreeType font map");
    }
    // The map takes its own reference.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(pinned.map), config);
    FcConfigDestroy(config);
    pinned.options = cairo_font_options_create();
    cairo_font_options_set_hint_style(pinned.options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(pinned.options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(pinned.options, CAIRO_ANTIALIAS_GRAY);
    return pinned;
}

// Made on first use and kept for the life of the process.
const Pinned &pinned() {
    static const Pinned instance = makePinned();
    return instance;
}

PangoWeight pangoWeight(FontWeight weight) {
    return pinnedFace(weight) == PinnedFace::bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
}

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ContextPtr = std::unique_ptr<PangoContext, GObjectRelease>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectRelease>;

struct DescriptionRelease {
    void operator()(PangoFontDescription *d) const { pango_font_description_free(d); }
};

ContextPtr makeContext() {
    ContextPtr context(pango_font_map_create_context(pinned().map));
    pango_cairo_context_set_font_options(context.get(), pinned().options);
    // Unrounded positions: a width does not depend on the scale it is drawn at.
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

// Sizes that are not positive and finite set nothing: Pango would refuse them.
bool usableSize(double size) { return std::isfinite(size) && size > 0 && size < 100000; }

LayoutPtr makeLayout(PangoContext *context, std::string_view text, const Font &font) {
    LayoutPtr layout(pango_layout_new(context));
    const std::string clean =
        unicode::isValidUtf8(text) ? std::string(text) : unicode::repairUtf8(text);
    pango_layout_set_text(layout.get(), clean.data(), static_cast<int>(clean.size()));
    std::unique_ptr<PangoFontDescription, DescriptionRelease> description(
        pango_font_description_new());
    pango_font_description_set_family(description.get(), std::string(PangoFonts::family).c_str());
    pango_font_description_set_weight(description.get(), pangoWeight(font.weight));
    pango_font_description_set_absolute_size(description.get(),
                                             std::round(font.size * PANGO_SCALE));
    pango_layout_set_font_description(layout.get(), description.get());
    if (font.monospacedDigits) {
        PangoAttrList *attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum"));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

int pangoUnits(double points) {
    return static_cast<int>(std::lround(std::clamp(points, 0.0, 1.0e6) * PANGO_SCALE));
}

// What a measurement depends on, exactly as it was asked for.
struct MeasureKey {
    std::string text;
    double size = 0;
    FontWeight weight = FontWeight::regular;
    bool monospacedDigits = false;
    bool wraps = false;
    double wrapWidth = 0;

    bool operator==(const MeasureKey &) const = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey &key) const {
        std::size_t h = std::hash<std::string>{}(key.text);
        hashCombine(h, std::hash<double>{}(key.size));
        hashCombine(h, static_cast<std::size_t>(key.weight));
        hashCombine(h, key.monospacedDigits ? 1 : 0);
        hashCombine(h, key.wraps ? std::hash<double>{}(key.wrapWidth) : 7);
        return h;
    }
};

MeasureKey keyOf(std::string_view text, const Font &font, std::optional<double> wrapWidth) {
    MeasureKey key;
    key.text = std::string(text);
    key.size = font.size;
    key.weight = font.weight;
    key.monospacedDigits = font.monospacedDigits;
    key.wraps = wrapWidth && std::isfinite(*wrapWidth);
    key.wrapWidth = key.wraps ? *wrapWidth : 0;
    return key;
}

// What was worked out for a text, by what it depends on: bounded in count and in the bytes of
// the texts kept (past either it starts afresh); a long text is worked out every time.
template <class Value> struct Remembered {
    static constexpr std::size_t longestText = std::size_t{16} << 10;
    static constexpr std::size_t mostTextBytes = std::size_t{4} << 20;

    std::unordered_map<MeasureKey, Value, MeasureKeyHash> values;
    std::size_t textBytes = 0;

    const Value *find(const MeasureKey &key) const {
        const auto found = values.find(key);
        return found != values.end() ? &found->second : nullptr;
    }
    void keep(std::size_t most, MeasureKey key, Value value, std::size_t bytes) {
        if (most == 0 || key.text.size() > longestText) {
            return;
        }
        if (values.size() >= most || textBytes + bytes > mostTextBytes) {
            values.clear();
            textBytes = 0;
        }
        textBytes += bytes;
        values.emplace(std::move(key), std::move(value));
    }
};

} // namespace

// Guarded by the Pango lock.
struct PangoFonts::Measures {
    std::size_t most = 0;
    Remembered<Size> sizes;
    // The settings views lay out and paint the same texts at every pass: breaking them into
    // lines anew each time was a sixth of a click's pass.
    Remembered<std::vector<std::string>> lines;
};

PangoFonts::PangoFonts(std::size_t remembered) : measures_(std::make_unique<Measures>()) {
    measures_->most = remembered;
    const std::lock_guard lock(pangoMutex);
    pinned();
}

PangoFonts::~PangoFonts() = default;

Size PangoFonts::measure(std::string_view text, const Font &font,
                         std::optional<double> wrapWidth) const {
    if (!usableSize(font.size)) {
        return {0, 0};
    }
    MeasureKey key = keyOf(text, font, wrapWidth);
    const std::lock_guard lock(pangoMutex);
    if (const Size *found = measures_->sizes.find(key)) {
        return *found;
    }
    const Size measured = measureAfresh(text, font, wrapWidth);
    const std::size_t bytes = key.text.size();
    measures_->sizes.keep(measures_->most, std::move(key), measured, bytes);
    return measured;
}

Size PangoFonts::measureAfresh(std::string_view text, const Font &font,
                               std::optional<double> wrapWidth) {
    const ContextPtr context = makeContext();
    const LayoutPtr layout = makeLayout(context.get(), text, font);
    if (wrapWidth && std::isfinite(*wrapWidth)) {
        pango_layout_set_width(layout.get(), pangoUnits(*wrapWidth));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE,
            static_cast<double>(logical.height) / PANGO_SCALE};
}

std::vector<std::string> PangoFonts::lines(std::string_view text, const Font &font,
                                           std::optional<double> wrapWidth) const {
    if (!usableSize(font.size)) {
        return {std::string(text)};
    }
    MeasureKey key = keyOf(text, font, wrapWidth);
    const std::lock_guard lock(pangoMutex);
    if (const std::vector<std::string> *found = measures_->lines.find(key)) {
        return *found;
    }
    const ContextPtr context = makeContext();
    const LayoutPtr layout = makeLayout(context.get(), text, font);
    if (key.wraps) {
        pango_layout_set_width(layout.get(), pangoUnits(*wrapWidth));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    // The layout holds the cleaned text; lines are byte ranges of it.
    const std::string set = pango_layout_get_text(layout.get());
    std::vector<std::string> out;
    for (GSList *line = pango_layout_get_lines_readonly(layout.get()); line != nullptr;
         line = line->next) {
        const auto *entry = static_cast<const PangoLayoutLine *>(line->data);
        const auto start = static_cast<std::size_t>(std::max(0, entry->start_index));
        const auto length = static_cast<std::size_t>(std::max(0, entry->length));
        std::string piece = set.substr(std::min(start, set.size()), length);
        // A break at a space leaves the space at the end of the line; it is not drawn.
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\n')) {
            piece.pop_back();
        }
        out.push_back(std::move(piece));
    }
    if (out.empty()) {
        out.emplace_back();
    }
    // The text twice: the key's and the lines'.
    const std::size_t bytes = 2 * key.text.size();
    measures_->lines.keep(measures_->most, std::move(key), out, bytes);
    return out;
}

double PangoFonts::lineHeight(const Font &font) const {
    if (!usableSize(font.size)) {
        return 0;
    }
    return measure("", font).height;
}

namespace {

// What a drawn layout depends on besides its colour: the text, its box and style, and the
// linear part of the context's transform and the kind of surface, which Pango takes its font
// matrix and options from.
struct ShowKey {
    std::string text;
    Font font;
    double width = 0;
    double height = 0;
    TextAlignment alignment = TextAlignment::left;
    bool truncatesEnd = false;
    bool truncatesMiddle = false;
    bool wraps = false;
    int maximumLines = 0;
    double matrix[4] = {0, 0, 0, 0};
    int surfaceType = 0;

    bool operator==(const ShowKey &other) const {
        return text == other.text && font.size == other.font.size &&
               font.weight == other.font.weight &&
               font.monospacedDigits == other.font.monospacedDigits && width == other.width &&
               height == other.height && alignment == other.alignment &&
               truncatesEnd == other.truncatesEnd && truncatesMiddle == other.truncatesMiddle &&
               wraps == other.wraps && maximumLines == other.maximumLines &&
               std::equal(std::begin(matrix), std::end(matrix), std::begin(other.matrix)) &&
               surfaceType == other.surfaceType;
    }
};

struct ShowKeyHash {
    std::size_t operator()(const ShowKey &key) const {
        std::size_t h = std::hash<std::string>{}(key.text);
        hashCombine(h, std::hash<double>{}(key.font.size));
        hashCombine(h, static_cast<std::size_t>(key.font.weight));
        hashCombine(h, std::hash<double>{}(key.width));
        hashCombine(h, std::hash<double>{}(key.height));
        for (const double m : key.matrix) {
            hashCombine(h, std::hash<double>{}(m));
        }
        hashCombine(h, static_cast<std::size_t>(key.alignment) * 16 +
                           (key.truncatesEnd ? 1U : 0U) + (key.truncatesMiddle ? 2U : 0U) +
                           (key.wraps ? 4U : 0U) + (key.font.monospacedDigits ? 8U : 0U));
        hashCombine(h, static_cast<std::size_t>(key.maximumLines));
        return h;
    }
};

// A layout set once, with the context it was made in and the shift its alignment needs.
struct ShownLayout {
    ContextPtr context;
    LayoutPtr layout;
    double shift = 0;
};

// Layouts already set, so that a text drawn again (every caption of a bar on every frame) is
// not itemized, shaped and broken again: Pango keeps a layout's lines once it has set them.
// Bounded; past the bound it starts afresh. Guarded by the Pango lock.
std::unordered_map<ShowKey, ShownLayout, ShowKeyHash> &shownLayouts() {
    // Destroyed with the module: the drawing module may be unloaded before the process ends.
    static std::unordered_map<ShowKey, ShownLayout, ShowKeyHash> layouts;
    return layouts;
}
constexpr std::size_t mostShownLayouts = 2048;
constexpr std::size_t longestShownText = 4096;

ShownLayout setLayout(cairo_t *cairo, std::string_view text, double width, double height,
                      const TextStyle &style) {
    ShownLayout set;
    set.context = makeContext();
    pango_cairo_update_context(cairo, set.context.get());
    set.layout = makeLayout(set.context.get(), text, style.font);
    PangoLayout *layout = set.layout.get();
    // A layout with a width always breaks lines; text that neither wraps nor truncates gets none,
    // is aligned here, and is clipped at the box.
    const bool bounded = style.wraps || style.truncatesEnd || style.truncatesMiddle;
    if (bounded) {
        pango_layout_set_width(layout, pangoUnits(width));
    }
    if (style.wraps) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (style.maximumLines > 0) {
            // A negative height counts lines: past the last, that line ends in "…".
            pango_layout_set_height(layout, -style.maximumLines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        } else if (style.truncatesEnd) {
            // Wrapped lines that do not fit the height end the last one that does in "…".
            pango_layout_set_height(layout, pangoUnits(height));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    } else {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (style.truncatesMiddle) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
        } else if (style.truncatesEnd) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    if (bounded) {
        pango_layout_set_alignment(layout,
                                   style.alignment == TextAlignment::center  ? PANGO_ALIGN_CENTER
                                   : style.alignment == TextAlignment::right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
    } else if (style.alignment != TextAlignment::left) {
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        const double spare = width - static_cast<double>(logical.width) / PANGO_SCALE;
        set.shift = style.alignment == TextAlignment::center ? spare / 2 : spare;
    }
    return set;
}

} // namespace

void PangoFonts::show(cairo_t *cairo, std::string_view text, double width, double height,
                      const TextStyle &style) {
    if (!usableSize(style.font.size) || !(width > 0) || !(height > 0)) {
        return;
    }
    const std::lock_guard lock(pangoMutex);
    ShowKey key;
    key.text = std::string(text);
    key.font = style.font;
    key.width = width;
    key.height = height;
    key.alignment = style.alignment;
    key.truncatesEnd = style.truncatesEnd;
    key.truncatesMiddle = style.truncatesMiddle;
    key.wraps = style.wraps;
    key.maximumLines = style.maximumLines;
    cairo_matrix_t matrix{};
    cairo_get_matrix(cairo, &matrix);
    key.matrix[0] = matrix.xx;
    key.matrix[1] = matrix.yx;
    key.matrix[2] = matrix.xy;
    key.matrix[3] = matrix.yy;
    key.surfaceType = static_cast<int>(cairo_surface_get_type(cairo_get_target(cairo)));
    auto &layouts = shownLayouts();
    ShownLayout uncached;
    const ShownLayout *shown = nullptr;
    if (const auto found = layouts.find(key); found != layouts.end()) {
        shown = &found->second;
    } else if (key.text.size() > longestShownText) {
        uncached = setLayout(cairo, text, width, height, style);
        shown = &uncached;
    } else {
        if (layouts.size() >= mostShownLayouts) {
            layouts.clear();
        }
        ShownLayout set = setLayout(cairo, text, width, height, style);
        shown = &layouts.emplace(std::move(key), std::move(set)).first->second;
    }
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_clip(cairo);
    cairo_set_source_rgba(cairo, style.color.red, style.color.green, style.color.blue,
                          style.color.alpha);
    cairo_move_to(cairo, shown->shift, 0);
    pango_cairo_show_layout(cairo, shown->layout.get());
    cairo_restore(cairo);
}

std::string PangoFonts::resolvedFamily(const Font &font) {
    const std::lock_guard lock(pangoMutex);
    const ContextPtr context = makeContext();
    const LayoutPtr layout = makeLayout(context.get(), "Aa", font);
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout.get(), 0);
    if (line == nullptr || line->runs == nullptr) {
        return {};
    }
    const auto *run = static_cast<PangoGlyphItem *>(line->runs->data);
    std::unique_ptr<PangoFontDescription, DescriptionRelease> described(
        pango_font_describe(run->item->analysis.font));
    const char *name = pango_font_description_get_family(described.get());
    return name != nullptr ? name : "";
}

} // namespace moorlane::platform

// fontconfig, Pango, HarfBuzz and GLib keep caches for the life of the process (the pinned
// configuration, font sets, shaped glyphs; GIO its content types, for the kinds of files); the
// leak checker of sanitizer builds would report them at exit. Only the leak checker reads this
// hook, which the test programs get from here: shown, as this library compiles with hidden
// symbols for the drawing module, whose version script keeps it in.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\nleak:libcairo.so\nleak:libfreetype.so\nleak:libgio-2.0.so\n";
}

// Pango starts fontconfig on a thread of its own and hands the result over with GLib's locks,
// which ThreadSanitizer does not see (the libraries are not instrumented): what it reports
// inside them is not a race of ours. The sound server's client hands work between its main loop
// thread and the caller with atomics of its own, unseen in the same way. Only ThreadSanitizer
// reads this hook.
extern "C" const char *__tsan_default_suppressions() {
    return "race:libfontconfig.so\nrace:libpango\nrace:libglib-2.0.so\nrace:libgobject-2.0.so\n"
           "race:libgio-2.0.so\nrace:libpulse.so\nrace:libpulsecommon\n"
           "race:libharfbuzz.so\nrace:libcairo.so\nrace:libpixman-1.so\nrace:libfreetype.so\n"
           "called_from_lib:libfontconfig.so\n";
}
