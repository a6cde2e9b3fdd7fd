/*
 * Feeds tables of inputs to the functions that map players, commands and playback codes, then
 * checks how track text is cleaned and shown. Bundle identifiers and raw names resolve to enum
 * values, a player and a command together give an event made of two four-byte codes, and a numeric
 * code gives a playback state. That state then joins a title and an artist in a MediaNowPlaying,
 * whose line exists only for some states. Input that matches nothing gives an empty optional or
 * the unknown state.
 */
#include "core/widgets/MediaNowPlaying.h"
#include "core/widgets/MediaPlayer.h"

#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checked at compile time against a plain number: 'h' is 0x68 and lands in the top byte, 'k' is
// 0x6B in the lowest. StateCodes builds its inputs with fourCharCode, so this line anchors their
// byte order.
static_assert(fourCharCode("hook") == 0x686F6F6BU, "the first letter in the highest byte");

// Matching is exact and case-sensitive, so "com.apple.music" finds no player although
// "com.apple.Music" does. An absent identifier and an empty one both give nothing.
TEST(MediaPlayer, PlayersFromBundleIdentifiersAndRawValues) {
    const struct {
        std::optional<std::string_view> identifier;
        std::optional<MediaPlayer> player;
    } cases[] = {
        {"com.apple.Music", MediaPlayer::music},
        {"com.spotify.client", MediaPlayer::spotify},
        {"com.apple.music", std::nullopt},
        {"COM.SPOTIFY.CLIENT", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(mediaPlayer(c.identifier), c.player) << c.identifier.value_or("(none)");
    }
    EXPECT_EQ(accessGroup(MediaPlayer::music), "com.apple.Music.playback");
    EXPECT_EQ(accessGroup(MediaPlayer::spotify), "com.spotify.playback");
    EXPECT_EQ(fromRaw<MediaPlayer>("spotify"), MediaPlayer::spotify);
    // Raw names are case-sensitive too: "Music" is not the stored form of MediaPlayer::music.
    EXPECT_EQ(fromRaw<MediaPlayer>("Music"), std::nullopt);
    EXPECT_EQ(fromRaw<MediaCommand>("playPause"), MediaCommand::playPause);
    EXPECT_EQ(fromRaw<MediaCommand>("pause"), std::nullopt);
    // An ASSERT, because the entries are indexed up to [2] just below.
    ASSERT_EQ(rawEnumEntries<MediaCommand>().size(), 3U);
    EXPECT_EQ(rawEnumEntries<MediaCommand>()[0].value, MediaCommand::previous);
    EXPECT_EQ(rawEnumEntries<MediaCommand>()[2].value, MediaCommand::next);
}

// The codes are written as numbers, so the table does not depend on fourCharCode. The class
// differs by player, while the ID differs by player only for previous: Back for music, Prev for
// spotify.
TEST(MediaPlayer, EventsByCommandAndPlayer) {
    const struct {
        MediaPlayer player;
        MediaCommand command;
        std::uint32_t eventClass, eventID;
    } cases[] = {
        {MediaPlayer::music, MediaCommand::previous, 0x686F6F6B, 0x4261636B},   // hook Back
        {MediaPlayer::spotify, MediaCommand::previous, 0x73706679, 0x50726576}, // spfy Prev
        {MediaPlayer::music, MediaCommand::playPause, 0x686F6F6B, 0x506C5073},  // PlPs
        {MediaPlayer::spotify, MediaCommand::playPause, 0x73706679, 0x506C5073},
        {MediaPlayer::music, MediaCommand::next, 0x686F6F6B, 0x4E657874}, // Next
        {MediaPlayer::spotify, MediaCommand::next, 0x73706679, 0x4E657874},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(event(c.player, c.command), (MediaEvent{c.eventClass, c.eventID}))
            << rawValue(c.player) << " " << rawValue(c.command);
    }
}

// The case of the last letter decides: kPSP is playing, kPSp is paused, kPSS is stopped, but kPSs
// is unknown. Codes outside the table of known ones, 0 and all bits set included, give unknown
// rather than an error.
TEST(MediaPlayer, StateCodes) {
    const struct {
        std::uint32_t code;
        MediaPlaybackState state;
    } cases[] = {
        {fourCharCode("kPSP"), MediaPlaybackState::playing},
        {fourCharCode("kPSp"), MediaPlaybackState::paused},
        {fourCharCode("kPSS"), MediaPlaybackState::stopped},
        {fourCharCode("kPSs"), MediaPlaybackState::unknown},
        {fourCharCode("kPSF"), MediaPlaybackState::unknown},
        {0, MediaPlaybackState::unknown},
        {0xFFFFFFFF, MediaPlaybackState::unknown},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(mediaPlaybackState(c.code), c.state) << c.code;
    }
}

// Line breaks, controls, format characters and ordinary spaces fold, a whole run into one space,
// and the ends are trimmed. A no-break or ideographic space is ordinary text, so "a", no-break
// space, space, "b" keeps both. The joiner in an emoji family is a format character, which is why
// the family splits into three.
TEST(MediaNowPlaying, CleaningFoldsBreaksControlsAndSpaces) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // joined by ZWJ
    const std::string flag = "\U0001F1E9\U0001F1EA";                         // one character
    const struct {
        const char *name;
        std::string given;
        std::string cleaned;
    } cases[] = {
        {"two lines", "First\nSecond", "First Second"},
        {"CR LF", "First\r\nSecond", "First Second"},
        {"other breaks", "a\u2028b\u2029c\u0085d\ve\ff", "a b c d e f"},
        {"tabs and runs of spaces", "\t  Song \t\t of   Songs  ", "Song of Songs"},
        {"format characters", "a\u200Bb\u00ADc", "a b c"},
        {"a no-break space stays", "a\u00A0 b", "a\u00A0 b"},
        {"an ideographic space stays", "a\u3000b", "a\u3000b"},
        {"joined emoji fall apart", family, "\U0001F468 \U0001F469 \U0001F467"},
        {"only controls", "\x01\x02\x7F", ""},
        {"empty", "", ""},
        {"bytes that are not UTF-8", "a\xFF b", "a\uFFFD b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MediaNowPlaying::clean(c.given), c.cleaned) << c.name;
    }
    // The limit counts characters, not bytes: a flag of two scalars counts once.
    const std::string flags = [&] {
        // Flags stand side by side without separators, so the cut has to pair the scalars
        // correctly: 250 flags are 500 scalars but 250 characters.
        std::string text;
        for (int i = 0; i < 250; ++i) {
            text += flag;
        }
        return text;
    }();
    EXPECT_EQ(unicode::graphemeCount(MediaNowPlaying::clean(flags)), 200U);
    // A flag is two scalars of four bytes each, so 200 flags are 1600 bytes. The size shows that
    // no flag was cut in half.
    EXPECT_EQ(MediaNowPlaying::clean(flags).size(), 200 * flag.size());
    const std::string long250(250, 'x');
    EXPECT_EQ(MediaNowPlaying::clean(long250), std::string(200, 'x'));
    // The two leading spaces go, 199 letters stay, and the three spaces fold to one, which becomes
    // character 200. The result ends in that space, so the ends are not trimmed again after the
    // cut.
    EXPECT_EQ(MediaNowPlaying::clean("  " + std::string(199, 'y') + "   z  zz"),
              std::string(199, 'y') + " ")
        << "cut after folding: the 200th character is the space";
}

// A line needs a state of playing or paused and a title that is not empty after cleaning; a title
// of just U+200B cleans to nothing and gives no line. An artist that cleans to nothing leaves the
// title alone, without the dash.
TEST(MediaNowPlaying, LineWhilePlayingOrPaused) {
    const struct {
        MediaPlaybackState state;
        const char *title;
        const char *artist;
        std::optional<std::string> line;
    } cases[] = {
        {MediaPlaybackState::playing, "Song", "Band", "Song \u2013 Band"},
        {MediaPlaybackState::paused, "Song", "", "Song"},
        {MediaPlaybackState::paused, "Song", " \n ", "Song"},
        {MediaPlaybackState::playing, "", "Band", std::nullopt},
        {MediaPlaybackState::playing, "\u200B", "Band", std::nullopt},
        {MediaPlaybackState::stopped, "Song", "Band", std::nullopt},
        {MediaPlaybackState::unknown, "Song", "Band", std::nullopt},
    };
    for (const auto &c : cases) {
        const MediaNowPlaying now(c.state, c.title, c.artist);
        EXPECT_EQ(now.line(), c.line) << c.title << "/" << c.artist;
    }
    // The constructor does the cleaning, so the accessors already return folded text.
    const MediaNowPlaying cleaned(MediaPlaybackState::playing, " A\tB ", "C\nD");
    EXPECT_EQ(cleaned.title(), "A B");
    EXPECT_EQ(cleaned.artist(), "C D");
    EXPECT_EQ(MediaNowPlaying::unknown(), MediaNowPlaying(MediaPlaybackState::unknown, "", ""));
    EXPECT_EQ(MediaNowPlaying::unknown().line(), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
