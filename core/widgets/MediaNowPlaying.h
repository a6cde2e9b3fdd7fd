// What a music player is playing, as the media bar shows it: the playback state from the
// player's state code, and the track's title and artist cleaned to one short line each.
//
//     MediaNowPlaying now(mediaPlaybackState(code), title, artist);
//     now.line();   // "Title – Artist" while playing or paused, else nothing
//
// Any text is cleaned to a valid, possibly empty field. A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

enum class MediaPlaybackState { playing, paused, stopped, unknown };

// "kPSP" playing, "kPSp" paused, "kPSS" stopped; any other code unknown.
MediaPlaybackState mediaPlaybackState(std::uint32_t enumCode);

class MediaNowPlaying {
  public:
    // Characters (grapheme clusters) kept of a title or an artist.
    static constexpr std::size_t maxFieldLength = 200;

    MediaNowPlaying(MediaPlaybackState state, std::string_view title, std::string_view artist);
    // The value when a player cannot be read: state unknown, no title, no artist.
    static MediaNowPlaying unknown();

    // Control and format characters and line breaks become spaces, runs of spaces one space
    // without any at either end, and at most the first 200 characters are kept. Other white
    // space (a no-break space) stays. Bytes that are not UTF-8 become U+FFFD first.
    static std::string clean(std::string_view text);

    MediaPlaybackState state() const { return state_; }
    const std::string &title() const { return title_; }
    const std::string &artist() const { return artist_; }
    // The title, then " – " and the artist when there is one, while playing or paused; nothing
    // otherwise or without a title.
    std::optional<std::string> line() const;

    bool operator==(const MediaNowPlaying &) const = default;

  private:
    MediaPlaybackState state_;
    std::string title_;
    std::string artist_;
};

} // namespace moorlane
