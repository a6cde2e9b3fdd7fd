// The media bridge against scripted players of the simulated desktop: what it reads for each
// player state, players that answer late or never, automation refused, a process ID without a
// process, and completions that always come later on the main loop, in call order.
#include "Moorlane/widgets/media/AppleEventMediaBridge.h"
#include "platform/runtime/Queues.h"
#include "platform/sim/SimulatedMediaPlayers.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::ScriptedPlayer;

// The process IDs also appear as text in the expected logs, such as "501 get pPlS", so changing a
// number here means changing those strings too.
constexpr std::int32_t musicPID = 501;
constexpr std::int32_t spotifyPID = 502;

// Both applications run and may be automated, but no player stands behind either until a test
// calls script() for its process ID.
platform::sim::DesktopWorld playersWorld() {
    auto world = platform::sim::DesktopWorld::standard();
    world.applications.push_back({.pid = musicPID, .bundleID = "com.apple.Music", .name = "Music"});
    world.applications.push_back(
        {.pid = spotifyPID, .bundleID = "com.spotify.client", .name = "Spotify"});
    world.automationGranted = {"com.apple.Music", "com.spotify.client"};
    return world;
}

class MediaBridge : public ::testing::Test {
  protected:
    // Takes the world as a parameter because the application is built from it: a derived fixture
    // can alter the permissions beforehand.
    explicit MediaBridge(platform::sim::DesktopWorld world = playersWorld()) : app(world) {}

    // The cast is unchecked, so it relies on SimulatedApplication installing the simulated
    // players.
    platform::sim::SimulatedMediaPlayers &players() {
        return static_cast<platform::sim::SimulatedMediaPlayers &>(*app.record->mediaPlayers);
    }
    // Each call builds a new bridge over the application's own services, lent as plain pointers.
    // In read() and command() that bridge is a temporary, destroyed before time advances, so an
    // answer has to arrive without the bridge still being there.
    AppleEventMediaBridge bridge() {
        return AppleEventMediaBridge({.players = app.record->mediaPlayers.get(),
                                      .permissions = app.record->permissions.get(),
                                      .workspace = app.record->workspace.get(),
                                      .loop = app.record->mainLoop.get(),
                                      .queue = app.record->queues->serial("Moorlane.media")});
    }
    // The completion writes to a local, so the wait must outlast the slowest read: three questions
    // of at most 3 s make 9 s, within the default 10. A completion that never came would also
    // return unknown, and only the expectation tells the two apart.
    MediaNowPlaying read(std::int32_t pid, double wait = 10) {
        std::optional<MediaNowPlaying> got;
        bridge().nowPlaying(MediaPlayer::music, pid, [&](MediaNowPlaying now) { got = now; });
        app.time.advance(wait);
        app.time.runUntilIdle();
        EXPECT_TRUE(got.has_value());
        return got.value_or(MediaNowPlaying::unknown());
    }
    // The outer optional says whether the completion came, the inner one what it said: an empty
    // inner value is success. Without the nesting, a command that succeeded would look like one
    // that was never answered.
    std::optional<MediaControlFailure> command(MediaPlayer player, std::int32_t pid) {
        std::optional<std::optional<MediaControlFailure>> got;
        bridge().send(MediaCommand::playPause, player, pid,
                      [&](std::optional<MediaControlFailure> failure) { got = failure; });
        app.time.advance(10);
        app.time.runUntilIdle();
        EXPECT_TRUE(got.has_value());
        return got.value_or(MediaControlFailure::noAnswer);
    }

    SimulatedApplication app;
};

TEST_F(MediaBridge, ReadsTheStateAndOnlyThenTheTrack) {
    // The title is set although the player is stopped, so a bridge that asked for it would add a
    // second entry to the log.
    players().script(musicPID, {.state = "kPSS", .title = "Unheard"});
    EXPECT_EQ(read(musicPID), MediaNowPlaying(MediaPlaybackState::stopped, "", ""));
    EXPECT_EQ(players().sent(), (std::vector<std::string>{"501 get pPlS"})) << "no title asked";

    players().script(musicPID, {.state = "kPSP", .title = "Blue", .artist = ""});
    const MediaNowPlaying playing = read(musicPID);
    EXPECT_EQ(playing, MediaNowPlaying(MediaPlaybackState::playing, "Blue", ""));
    EXPECT_EQ(playing.line(), "Blue");
    // The reverse of the case before: a title alone makes a line, an artist alone does not.
    players().script(musicPID, {.state = "kPSp", .title = "", .artist = "Joni"});
    EXPECT_EQ(read(musicPID).line(), std::nullopt) << "no title, no line";
    EXPECT_EQ(players().sent().back(), "501 get pTrk pArt") << "the artist asked after the title";
    players().script(musicPID, {.state = "kXYZ"});
    EXPECT_EQ(read(musicPID), MediaNowPlaying::unknown());
}

// The same command reaches each player as a different event, and the log holds just these two
// entries, so no state is read before a command.
TEST_F(MediaBridge, CommandsGoToTheirPlayersEvent) {
    players().script(musicPID, {.state = "kPSP"});
    players().script(spotifyPID, {.state = "kPSP"});
    EXPECT_EQ(command(MediaPlayer::music, musicPID), std::nullopt);
    EXPECT_EQ(command(MediaPlayer::spotify, spotifyPID), std::nullopt);
    EXPECT_EQ(players().sent(), (std::vector<std::string>{"501 hook PlPs", "502 spfy PlPs"}));
}

TEST_F(MediaBridge, APlayerThatDoesNotAnswerInThreeSecondsGivesNoAnswerOrEmptyFields) {
    // Latency is set per question: "event" delays commands, a property's code delays reading that
    // property. Both here exceed the three-second limit by half a second.
    players().script(musicPID, {.state = "kPSP", .latency = {{"event", 3.5}, {"pPlS", 3.5}}});
    EXPECT_EQ(command(MediaPlayer::music, musicPID), MediaControlFailure::noAnswer);
    EXPECT_EQ(read(musicPID), MediaNowPlaying::unknown());
    players().script(musicPID, {.state = "kPSP",
                                .title = "Blue",
                                .artist = "Joni",
                                .latency = {{"event", 2.9}, {"pnam", 4}}});
    EXPECT_EQ(command(MediaPlayer::music, musicPID), std::nullopt) << "2.9 s is in time";
    // The title, due after 4 s, is given up at 3 s and left empty; the read then goes on to the
    // artist instead of failing as a whole.
    EXPECT_EQ(read(musicPID), MediaNowPlaying(MediaPlaybackState::playing, "", "Joni"));
    players().script(musicPID, {.state = "kPSP", .title = "Blue", .silent = true});
    EXPECT_EQ(command(MediaPlayer::music, musicPID), MediaControlFailure::noAnswer);

    // One read waits at most three times three seconds, and the main loop never waits.
    players().script(musicPID, {.state = "kPSP",
                                .title = "Blue",
                                .artist = "Joni",
                                .latency = {{"pPlS", 2}, {"pnam", 2}, {"pArt", 2}}});
    // Three answers of 2 s each come to 6 s, so nothing has arrived at 5.9 s and everything has at
    // 6.1 s. The limit applies to each question: one limit of 3 s over the whole read would have
    // cut it short.
    std::optional<MediaNowPlaying> got;
    bridge().nowPlaying(MediaPlayer::music, musicPID, [&](MediaNowPlaying now) { got = now; });
    app.time.advance(5.9);
    EXPECT_FALSE(got);
    app.time.advance(0.2);
    app.time.runUntilIdle();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->line(), "Blue – Joni");
}

TEST_F(MediaBridge, AProcessIDWithoutAProcessIsNoAnswerAndUnknown) {
    EXPECT_EQ(command(MediaPlayer::music, 999), MediaControlFailure::noAnswer);
    EXPECT_EQ(read(999), MediaNowPlaying::unknown());
    // Running, but no player behind the process.
    EXPECT_EQ(command(MediaPlayer::music, musicPID), MediaControlFailure::noAnswer);
    EXPECT_TRUE(players().sent().empty());
}

TEST_F(MediaBridge, CompletionsComeLaterOnTheMainLoopInCallOrder) {
    players().script(musicPID, {.state = "kPSS"});
    std::vector<std::string> order;
    // The name must match the one in bridge(), or the isCurrent check would look at a queue the
    // bridge was not given.
    const auto queue = app.record->queues->serial("Moorlane.media");
    // One bridge takes all three calls, since the order under test is that of calls on the same
    // bridge.
    auto made = bridge();
    made.nowPlaying(MediaPlayer::music, musicPID, [&](MediaNowPlaying) {
        EXPECT_FALSE(queue->isCurrent());
        order.push_back("read");
    });
    made.send(MediaCommand::next, MediaPlayer::music, musicPID,
              [&](std::optional<MediaControlFailure>) { order.push_back("command"); });
    // No process has this ID, so no player needs to be asked; the answer still has to wait behind
    // the two earlier calls.
    made.nowPlaying(MediaPlayer::music, 999, [&](MediaNowPlaying) { order.push_back("unknown"); });
    EXPECT_TRUE(order.empty()) << "never at once, even when the answer is known";
    app.time.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"read", "command", "unknown"}));
}

class RefusedMediaBridge : public MediaBridge {
  protected:
    // Static because it runs in the constructor's initializer, before the base exists. The
    // applications keep running, so a failure here comes from the permission and not from an
    // absent process.
    static platform::sim::DesktopWorld refused() {
        auto world = playersWorld();
        world.automationGranted.clear();
        return world;
    }
    RefusedMediaBridge() : MediaBridge(refused()) {}
};

TEST_F(RefusedMediaBridge, RefusedAutomationIsNotPermittedAndReadsNeverAsk) {
    players().script(musicPID, {.state = "kPSP", .title = "Blue"});
    EXPECT_EQ(read(musicPID), MediaNowPlaying::unknown());
    EXPECT_TRUE(players().sent().empty()) << "nothing is read without the permission";
    // Counts over the whole log, so the 1 expected after the command means that neither the read
    // before it nor the command itself added more.
    const auto prompts = [this] {
        std::size_t count = 0;
        for (const auto &call : app.desktop->log().calls("permissions")) {
            count += call.name == "promptAutomation" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(prompts(), 0U) << "a read never asks";
    EXPECT_EQ(command(MediaPlayer::music, musicPID), MediaControlFailure::notPermitted);
    EXPECT_EQ(prompts(), 1U) << "a command may ask; the simulated prompt grants nothing";
    // The player itself refusing the event is the same failure.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.automationGranted.insert("com.apple.Music");
    });
    // Automation is now granted, so the refusal can only come from the player. A command reports
    // it as notPermitted, while a read, which has no failure to return, gives unknown.
    players().script(musicPID, {.state = "kPSP", .refuses = true});
    EXPECT_EQ(command(MediaPlayer::music, musicPID), MediaControlFailure::notPermitted);
    EXPECT_EQ(read(musicPID), MediaNowPlaying::unknown());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
