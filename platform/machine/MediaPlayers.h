// Requests to a music player process, as the media controls send them: a transport event by
// its two four-character codes, and the read of one property down a path of property codes from
// the application ({'pPlS'} the player state, {'pTrk', 'pnam'} the current track's name). Each
// request waits at most `timeout` seconds for the reply; the caller blocks meanwhile, so it is
// made from a queue of the caller's own, never from the main thread.
//
//     MediaReply reply = players.get(pid, {fourCharCode("pPlS")}, 3);
//     if (reply.status == MediaReply::Status::ok && reply.enumCode) ...
//
// Linux has no such events (its players speak another protocol over another bus), so the
// application's players are the simulated ones (platform/sim). The permission to automate the
// player is the caller's to check (Permissions::automation). Safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

struct MediaReply {
    enum class Status {
        ok,
        // The system refused the automation of the player.
        notPermitted,
        // No process has that ID.
        noProcess,
        // No reply within the time allowed.
        timedOut,
        // The player answered with an error, or the event could not be sent.
        failed,
    };
    Status status = Status::failed;
    // An enumeration in the reply's direct parameter (the player state's four-character code).
    std::optional<std::uint32_t> enumCode{};
    // A text in the reply's direct parameter.
    std::optional<std::string> text{};

    bool operator==(const MediaReply &) const = default;
};

class MediaPlayers {
  public:
    virtual ~MediaPlayers() = default;

    // A transport event without parameters.
    virtual MediaReply::Status send(std::int32_t pid, std::uint32_t eventClass,
                                    std::uint32_t eventID, double timeout) = 0;
    // Reads the property the path names, each code a property of the object before it.
    virtual MediaReply get(std::int32_t pid, const std::vector<std::uint32_t> &path,
                           double timeout) = 0;
};

} // namespace moorlane::platform
