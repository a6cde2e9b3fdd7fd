// The two music players the media controls steer through Apple events: how a running
// application is recognised as one, and which event each transport command sends to it.
//
//     if (auto player = mediaPlayer(app.bundleIdentifier)) {
//         const MediaEvent event = player->event(MediaCommand::playPause);   // "hook", "PlPs"
//     }
//
// Codes are four-character codes: four ASCII letters, the first in the most significant byte.
// Pure; any thread.
#pragma once

#include "foundation/RawEnum.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace moorlane {

// The code of a literal of exactly four letters; any other length does not compile.
template <std::size_t N> constexpr std::uint32_t fourCharCode(const char (&code)[N]) {
    static_assert(N == 5, "a four-character code has four characters");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value * 256 + static_cast<unsigned char>(code[i]);
    }
    return value;
}

enum class MediaPlayer { spotify, music };

template <> struct RawEnumTable<MediaPlayer> {
    static constexpr RawEnumEntry<MediaPlayer> entries[] = {MOORLANE_RAW_CASE(MediaPlayer, spotify),
                                                            MOORLANE_RAW_CASE(MediaPlayer, music)};
};

// The media bar's buttons, in the order it shows them.
enum class MediaCommand { previous, playPause, next };

template <> struct RawEnumTable<MediaCommand> {
    static constexpr RawEnumEntry<MediaCommand> entries[] = {
        MOORLANE_RAW_CASE(MediaCommand, previous), MOORLANE_RAW_CASE(MediaCommand, playPause),
        MOORLANE_RAW_CASE(MediaCommand, next)};
};

struct MediaEvent {
    std::uint32_t eventClass = 0;
    std::uint32_t eventID = 0;

    bool operator==(const MediaEvent &) const = default;
};

// The player whose bundle identifier is exactly this one (letter case counts).
std::optional<MediaPlayer> mediaPlayer(std::optional<std::string_view> bundleIdentifier);
std::string_view bundleIdentifier(MediaPlayer player);
// The access group of the player's playback events.
std::string_view accessGroup(MediaPlayer player);
// The event class of the player and the command's event ID for it.
MediaEvent event(MediaPlayer player, MediaCommand command);

} // namespace moorlane
