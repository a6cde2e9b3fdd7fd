/*
 * Turns a player's raw state code and track texts into the one line shown for it. Title and artist
 * are folded once, at construction, so the line is built from stored fields without cleaning
 * again. A blank title or a state other than playing or paused suppresses the line.
 */
#include "core/widgets/MediaNowPlaying.h"

#include "core/widgets/MediaPlayer.h"
#include "foundation/Unicode.h"

namespace moorlane {

MediaPlaybackState mediaPlaybackState(std::uint32_t enumCode) {
    switch (enumCode) {
    // This code and the next differ only in the case of the last letter, 0x50 against 0x70, so
    // codes must be compared exactly.
    case fourCharCode("kPSP"):
        return MediaPlaybackState::playing;
    case fourCharCode("kPSp"):
        return MediaPlaybackState::paused;
    case fourCharCode("kPSS"):
        return MediaPlaybackState::stopped;
    default:
        return MediaPlaybackState::unknown;
    }
}

MediaNowPlaying::MediaNowPlaying(MediaPlaybackState state, std::string_view title,
                                 std::string_view artist)
    : state_(state), title_(clean(title)), artist_(clean(artist)) {}

MediaNowPlaying MediaNowPlaying::unknown() {
    return MediaNowPlaying(MediaPlaybackState::unknown, {}, {});
}

std::string MediaNowPlaying::clean(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    bool pendingSpace = false;
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(text, pos, scalar)) {
        const unicode::Category category = unicode::category(scalar);
        const bool space = scalar == U' ' || category == unicode::Category::control ||
                           category == unicode::Category::format || unicode::isLineBreak(scalar);
        if (space) {
            // A space is only noted here and written before the next visible character, so leading
            // and trailing ones vanish: "\n A\t\tB " folds to "A B".
            pendingSpace = !folded.empty();
            continue;
        }
        if (pendingSpace) {
            folded += ' ';
            pendingSpace = false;
        }
        unicode::appendUtf8(folded, scalar);
    }
    // Cutting by grapheme cluster after folding keeps accents with their letters, and dropped
    // spaces don't count towards the limit.
    return std::string(unicode::prefixGraphemes(folded, maxFieldLength));
}

std::optional<std::string> MediaNowPlaying::line() const {
    if ((state_ != MediaPlaybackState::playing && state_ != MediaPlaybackState::paused) ||
        title_.empty()) {
        return std::nullopt;
    }
    return artist_.empty() ? title_ : title_ + " \u2013 " + artist_;
}

} // namespace moorlane
