// Which characters a stored or shown name may hold, and how a name is cut to a
// byte budget. Every writer of names passes text through here.
//
//     TextHygiene::clean("Tab\tone")              // "Tabone": nothing is put in
//     TextHygiene::limited(std::move(name))       // cleaned, then at most 200 bytes
//     TextHygiene::display(windowTitle)           // keeps U+200C and U+200D for showing
//
// Only characters that are invisible or break a one-line name are removed;
// text is never normalised, trimmed, folded or re-cased here.
//
// Input often comes from outside (window titles, file names, other processes)
// and may not be valid UTF-8. Every function that returns text first replaces
// each invalid sequence with U+FFFD (unicode::repairUtf8), so what comes out is
// always valid UTF-8 and never holds a control smuggled in as an overlong form.
//
// Text is taken by value: cleaning or clipping text that needs no change hands
// back the same buffer, so a moved-in name costs no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace moorlane {

class TextHygiene {
  public:
    TextHygiene() = delete;

    // Longest name, in UTF-8 bytes, that limited() and display() let through.
    static constexpr std::int64_t maxNameBytes = 200;

    // C0 controls (tab and line breaks included), DEL and the C1 controls,
    // U+2028, U+2029 and every Format (Cf) character.
    static bool isUnwanted(char32_t scalar);

    // The text without its unwanted scalars.
    static std::string clean(std::string text);
    // Whether every byte is printable ASCII (space to tilde): such text is clean as it is.
    static bool isPrintableAscii(std::string_view text);

    // The longest prefix in whole scalars of at most `maxBytes` UTF-8 bytes;
    // empty for a budget of 0 or less. A combining mark or the second half of a
    // flag may be cut off from what it belongs to.
    static std::string clipped(std::string text, std::int64_t maxBytes);

    // Cleaned, then clipped to maxNameBytes: the form names are stored in.
    static std::string limited(std::string text);

    // Without unwanted scalars except U+200C and U+200D, which emoji sequences
    // and some scripts need to show, then clipped to maxNameBytes.
    static std::string display(std::string text);

    // Every unwanted scalar spelled out: "\u%04x" below U+10000, "\u{%x}" above. Bytes that are
    // not UTF-8 are shown as U+FFFD, so the result is safe to print in a terminal or a report.
    static std::string visible(std::string text);
};

} // namespace moorlane
