// How the window previews of a music player reach the player: transport commands and the read
// of what is playing, sent to the player's process from one serial queue ("Moorlane.media"),
// each request waiting at most 3 seconds for its reply, after the permission to automate the
// player was checked. Results come back on the main loop, always asynchronously, in call order.
//
//     bridge->send(MediaCommand::next, MediaPlayer::music, pid, [](auto failure) { ... });
//     bridge->nowPlaying(MediaPlayer::music, pid, [bar](MediaNowPlaying now) { bar->update(now);
//     });
//
// Reads never ask the user for the permission and never fail: anything that goes wrong gives
// the unknown state, or, once the state is known, an empty title or artist. Only a command may
// make the system ask. Called on the main thread.
#pragma once

#include "core/widgets/MediaNowPlaying.h"
#include "core/widgets/MediaPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class MainLoop;
class MediaPlayers;
class Permissions;
class SerialQueue;
class Workspace;
} // namespace platform

// Why a transport command failed.
enum class MediaControlFailure {
    // The system refused the automation of the player.
    notPermitted,
    // No process for the ID, another permission state, a send error or no reply in time.
    noAnswer,
};

class MediaPlayerBridge {
  public:
    virtual ~MediaPlayerBridge() = default;
    virtual void send(MediaCommand command, MediaPlayer player, std::int32_t pid,
                      std::function<void(std::optional<MediaControlFailure>)> completion) = 0;
    virtual void nowPlaying(MediaPlayer player, std::int32_t pid,
                            std::function<void(MediaNowPlaying)> completion) = 0;
};

class AppleEventMediaBridge final : public MediaPlayerBridge {
  public:
    static constexpr const char *queueLabel = "Moorlane.media";
    static constexpr double replyTimeout = 3;

    // Over the installed platform, made on first use; null while it has no players, queues or
    // main loop.
    static std::shared_ptr<AppleEventMediaBridge> shared();

    struct Seams {
        platform::MediaPlayers *players = nullptr;
        platform::Permissions *permissions = nullptr;
        platform::Workspace *workspace = nullptr;
        platform::MainLoop *loop = nullptr;
        std::shared_ptr<platform::SerialQueue> queue;
    };
    // Every seam must be set and outlive the bridge.
    explicit AppleEventMediaBridge(Seams seams);

    void send(MediaCommand command, MediaPlayer player, std::int32_t pid,
              std::function<void(std::optional<MediaControlFailure>)> completion) override;
    // The player is not needed: the same reads serve both.
    void nowPlaying(MediaPlayer player, std::int32_t pid,
                    std::function<void(MediaNowPlaying)> completion) override;

  private:
    // The bundle identifier of the running application with that process ID.
    std::optional<std::string> bundleOf(std::int32_t pid) const;

    Seams seams_;
};

} // namespace moorlane
