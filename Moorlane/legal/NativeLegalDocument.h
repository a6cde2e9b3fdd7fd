// A legal document converted to styled text: the characters with their font, colour, paragraph
// style and link, and the offset of every anchor. Offsets and lengths count UTF-16 code units,
// the units in which a text view selects a range.
//
//     document.text.string()                    // "Privacy Policy\n1. Who we are\n…"
//     document.text.attributesAt(0)->font.size  // 28: the heading
//     document.anchors.at("contact")            // where the element with id="contact" begins
#pragma once

#include "foundation/Url.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct LegalParagraphStyle {
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double paragraphSpacingBefore = 0;

    friend bool operator==(const LegalParagraphStyle &, const LegalParagraphStyle &) = default;
};

struct LegalTextAttributes {
    platform::Font font = platform::Font::system(15);
    bool italic = false;
    platform::SystemColor color = platform::SystemColor::label;
    LegalParagraphStyle paragraph;
    // The address a click follows; only ones the document may follow are set.
    std::optional<Url> link;

    friend bool operator==(const LegalTextAttributes &, const LegalTextAttributes &) = default;
};

// Text with runs of attributes; adjacent runs with equal attributes are one.
class StyledText {
  public:
    struct Run {
        std::size_t location = 0; // UTF-16
        std::size_t length = 0;   // UTF-16
        std::size_t byteOffset = 0;
        std::size_t byteLength = 0;
        LegalTextAttributes attributes;
    };

    const std::string &string() const { return string_; }
    // In UTF-16 code units.
    std::size_t length() const { return length_; }
    bool empty() const { return string_.empty(); }
    char lastByte() const { return string_.empty() ? '\0' : string_.back(); }
    const std::vector<Run> &runs() const { return runs_; }
    std::string_view text(const Run &run) const {
        return std::string_view(string_).substr(run.byteOffset, run.byteLength);
    }

    // `text` must be valid UTF-8.
    void append(std::string_view text, const LegalTextAttributes &attributes);
    // The attributes of the character at a UTF-16 offset; nullptr at or beyond the end.
    const LegalTextAttributes *attributesAt(std::size_t offset) const;

  private:
    std::string string_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

struct NativeLegalDocument {
    StyledText text;
    // An element's id -> the UTF-16 offset at which it begins.
    std::map<std::string, std::size_t> anchors;
};

} // namespace moorlane
