/*
 * Splits each request over two threads. The calling thread looks up the bundle identifier for the
 * process ID, the serial queue checks the permission and waits for the player's replies, and the
 * main loop runs the completion. The queued work captures a copy of the seams and not the bridge,
 * so a request already queued can finish after the bridge is gone. A failed permission check ends
 * a request before any event reaches the player.
 */
#include "Moorlane/widgets/media/AppleEventMediaBridge.h"

#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Workspace.h"
#include "platform/machine/MediaPlayers.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <utility>

namespace moorlane {

namespace {

using platform::MediaReply;

// Null when no application has the ID; the check never asks when `ask` is false.
std::optional<MediaControlFailure> permission(platform::Permissions &permissions,
                                              const std::optional<std::string> &bundleID,
                                              bool ask) {
    // The permission is looked up by bundle identifier, so a process that has quit ends here and
    // no event is sent to its ID.
    if (!bundleID) {
        return MediaControlFailure::noAnswer;
    }
    switch (permissions.automation(*bundleID, ask)) {
    case platform::AutomationStatus::granted:
        return std::nullopt;
    case platform::AutomationStatus::denied:
        return MediaControlFailure::notPermitted;
    // Not a refusal, so it must not be reported as one: a command gives noAnswer and a read gives
    // the unknown state.
    case platform::AutomationStatus::notDetermined:
    case platform::AutomationStatus::unknown:
        break;
    }
    return MediaControlFailure::noAnswer;
}

// Only a refusal is told apart. A process that is gone, a timeout and a send error all become
// noAnswer, and null means success.
std::optional<MediaControlFailure> failureOf(MediaReply::Status status) {
    switch (status) {
    case MediaReply::Status::ok:
        return std::nullopt;
    case MediaReply::Status::notPermitted:
        return MediaControlFailure::notPermitted;
    case MediaReply::Status::noProcess:
    case MediaReply::Status::timedOut:
    case MediaReply::Status::failed:
        break;
    }
    return MediaControlFailure::noAnswer;
}

// A track field: empty for a failed read or a reply without a text.
std::string trackText(platform::MediaPlayers &players, std::int32_t pid, std::uint32_t property) {
    const MediaReply reply =
        players.get(pid, {fourCharCode("pTrk"), property}, AppleEventMediaBridge::replyTimeout);
    return reply.status == MediaReply::Status::ok && reply.text ? *reply.text : std::string();
}

MediaNowPlaying readNowPlaying(platform::MediaPlayers &players, platform::Permissions &permissions,
                               const std::optional<std::string> &bundleID, std::int32_t pid) {
    // Only the presence of a value counts here: granted gives null, so any failure at all ends the
    // read.
    if (permission(permissions, bundleID, false)) {
        return MediaNowPlaying::unknown();
    }
    // The state is read first because it decides whether the track is asked for. An ok reply
    // without an enum code counts as a failed read.
    const MediaReply state =
        players.get(pid, {fourCharCode("pPlS")}, AppleEventMediaBridge::replyTimeout);
    if (state.status != MediaReply::Status::ok || !state.enumCode) {
        return MediaNowPlaying::unknown();
    }
    const MediaPlaybackState playback = mediaPlaybackState(*state.enumCode);
    // Without a playing or paused track the two further reads are skipped. When they do run, a
    // read can hold the queue for up to three timeouts, 3 × 3 = 9 seconds, and later requests wait
    // behind it.
    if (playback == MediaPlaybackState::stopped || playback == MediaPlaybackState::unknown) {
        return MediaNowPlaying(playback, "", "");
    }
    // The artist is asked for even when the title failed.
    std::string title = trackText(players, pid, fourCharCode("pnam"));
    std::string artist = trackText(players, pid, fourCharCode("pArt"));
    return MediaNowPlaying(playback, title, artist);
}

} // namespace

std::shared_ptr<AppleEventMediaBridge> AppleEventMediaBridge::shared() {
    // One per installed platform: a bridge must not outlive the seams it was made over.
    static const platform::Platform *madeFor = nullptr;
    static std::shared_ptr<AppleEventMediaBridge> bridge;
    platform::Platform &platform = platform::Platform::current();
    // The platform's address alone is not enough: its players or its loop may be replaced while
    // the platform stays where it is, and the bridge keeps plain pointers to both.
    if (madeFor == &platform && bridge && bridge->seams_.players == platform.mediaPlayers.get() &&
        bridge->seams_.loop == platform.mainLoop.get()) {
        return bridge;
    }
    madeFor = &platform;
    // Dropped before the parts are checked, so a platform that lacks one of them gives null and
    // not the previous bridge.
    bridge.reset();
    if (platform.mediaPlayers && platform.permissions && platform.workspace && platform.mainLoop &&
        platform.queues) {
        bridge = std::make_shared<AppleEventMediaBridge>(
            Seams{.players = platform.mediaPlayers.get(),
                  .permissions = platform.permissions.get(),
                  .workspace = platform.workspace.get(),
                  .loop = platform.mainLoop.get(),
                  .queue = platform.queues->serial(queueLabel)});
    }
    return bridge;
}

AppleEventMediaBridge::AppleEventMediaBridge(Seams seams) : seams_(std::move(seams)) {}

std::optional<std::string> AppleEventMediaBridge::bundleOf(std::int32_t pid) const {
    for (const auto &application : seams_.workspace->runningApplications()) {
        // Terminated applications are passed over, as the system can give their process ID to a
        // new process.
        if (application && application->pid() == pid && !application->isTerminated()) {
            return application->bundleID();
        }
    }
    return std::nullopt;
}

void AppleEventMediaBridge::send(
    MediaCommand command, MediaPlayer player, std::int32_t pid,
    std::function<void(std::optional<MediaControlFailure>)> completion) {
    // The running applications belong to the main thread: read here, used on the queue.
    seams_.queue->async([seams = seams_, bundleID = bundleOf(pid), command, player, pid,
                         completion = std::move(completion)]() mutable {
        std::optional<MediaControlFailure> failure = permission(*seams.permissions, bundleID, true);
        if (!failure) {
            // The event depends on the player as well as on the command, so the same command may
            // need another event class or ID for another player.
            const MediaEvent sent = event(player, command);
            failure =
                failureOf(seams.players->send(pid, sent.eventClass, sent.eventID, replyTimeout));
        }
        // Reached on success and on failure alike, so every request reports once. Moving the
        // completion out of the capture is what makes the outer lambda mutable.
        seams.loop->post([completion = std::move(completion), failure] {
            if (completion) {
                completion(failure);
            }
        });
    });
}

void AppleEventMediaBridge::nowPlaying(MediaPlayer, std::int32_t pid,
                                       std::function<void(MediaNowPlaying)> completion) {
    seams_.queue->async([seams = seams_, bundleID = bundleOf(pid), pid,
                         completion = std::move(completion)]() mutable {
        MediaNowPlaying now = readNowPlaying(*seams.players, *seams.permissions, bundleID, pid);
        seams.loop->post([completion = std::move(completion), now = std::move(now)] {
            if (completion) {
                completion(now);
            }
        });
    });
}

} // namespace moorlane
