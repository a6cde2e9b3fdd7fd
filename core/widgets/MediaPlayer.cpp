/*
 * Maps between bundle identifiers, players and the Apple event codes that control them. Lookup
 * runs through the enum's table and the forward mapping, so each identifier is spelled once.
 */
#include "core/widgets/MediaPlayer.h"

namespace moorlane {

std::optional<MediaPlayer> mediaPlayer(std::optional<std::string_view> bundleIdentifier) {
    if (!bundleIdentifier) {
        return std::nullopt;
    }
    for (const auto &entry : rawEnumEntries<MediaPlayer>()) {
        // The qualification is needed because the parameter hides the function of the same name.
        if (moorlane::bundleIdentifier(entry.value) == *bundleIdentifier) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::string_view bundleIdentifier(MediaPlayer player) {
    // Any value but spotify takes the Music branch, so a new player needs its own case here and in
    // the functions below.
    return player == MediaPlayer::spotify ? "com.spotify.client" : "com.apple.Music";
}

std::string_view accessGroup(MediaPlayer player) {
    return player == MediaPlayer::spotify ? "com.spotify.playback" : "com.apple.Music.playback";
}

MediaEvent event(MediaPlayer player, MediaCommand command) {
    const bool spotify = player == MediaPlayer::spotify;
    const std::uint32_t eventClass = spotify ? fourCharCode("spfy") : fourCharCode("hook");
    switch (command) {
    case MediaCommand::previous:
        return {eventClass, spotify ? fourCharCode("Prev") : fourCharCode("Back")};
    case MediaCommand::playPause:
        return {eventClass, fourCharCode("PlPs")};
    case MediaCommand::next:
        return {eventClass, fourCharCode("Next")};
    }
    // Reached only by a value outside the enumerators.
    return {eventClass, 0};
}

} // namespace moorlane
