/*
 * Plays scripted media players, so that sending an event or reading a property takes time and
 * fails in controlled ways. Both kinds of request copy the player's script under the mutex, then
 * check in a fixed order: no script, refusal, timeout, and only then the result. The wait runs
 * with the mutex released, so other threads can script, remove or read the log meanwhile.
 */
#include "platform/sim/SimulatedMediaPlayers.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"

#include <cmath>
#include <limits>
#include <optional>

namespace moorlane::platform::sim {

namespace {

// Fills from the last character back, since the lowest byte of the code is its last letter:
// 0x6b505350 gives "kPSP".
std::string codeText(std::uint32_t code) {
    std::string text(4, ' ');
    for (int i = 3; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>(code & 0xff);
        code >>= 8;
    }
    return text;
}

// The reverse of codeText for four characters; shorter text is padded with zero bytes and longer
// text is cut. The unsigned cast keeps bytes above 0x7f from turning negative and spoiling the
// sum.
std::uint32_t codeOf(const std::string &text) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value * 256 + (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    }
    return value;
}

double latencyOf(const ScriptedPlayer &player, const std::string &key) {
    const auto found = player.latency.find(key);
    return found == player.latency.end() ? 0 : found->second;
}

} // namespace

void SimulatedMediaPlayers::script(std::int32_t pid, ScriptedPlayer player) {
    const std::lock_guard lock(mutex_);
    players_[pid] = std::move(player);
}

void SimulatedMediaPlayers::remove(std::int32_t pid) {
    const std::lock_guard lock(mutex_);
    players_.erase(pid);
}

std::vector<std::string> SimulatedMediaPlayers::sent() const {
    const std::lock_guard lock(mutex_);
    return sent_;
}

// An infinite latency waits exactly the timeout and gives false. A latency equal to the timeout
// still counts as answered.
bool SimulatedMediaPlayers::answers(double latency, double timeout) {
    const double wait = std::min(latency, timeout);
    if (wait > 0) {
        // Nothing signals it: the wait is the time the reply takes.
        queues_.semaphore()->wait(clock_.monotonic() + wait);
    }
    return latency <= timeout;
}

MediaReply::Status SimulatedMediaPlayers::send(std::int32_t pid, std::uint32_t eventClass,
                                               std::uint32_t eventID, double timeout) {
    // A copy, so a request already waiting keeps the script it began with even if the player is
    // replaced or removed.
    std::optional<ScriptedPlayer> player;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = players_.find(pid); found != players_.end()) {
            player = found->second;
        }
    }
    if (!player) {
        return MediaReply::Status::noProcess;
    }
    if (player->refuses) {
        return MediaReply::Status::notPermitted;
    }
    const double latency =
        player->silent ? std::numeric_limits<double>::infinity() : latencyOf(*player, "event");
    if (!answers(latency, timeout)) {
        return MediaReply::Status::timedOut;
    }
    // Reached only by an answered event, so the log orders events by when their wait ended.
    const std::lock_guard lock(mutex_);
    std::string line = std::to_string(pid);
    line.append(" ").append(codeText(eventClass)).append(" ").append(codeText(eventID));
    sent_.push_back(std::move(line));
    return MediaReply::Status::ok;
}

MediaReply SimulatedMediaPlayers::get(std::int32_t pid, const std::vector<std::uint32_t> &path,
                                      double timeout) {
    std::optional<ScriptedPlayer> player;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = players_.find(pid); found != players_.end()) {
            player = found->second;
        }
        std::string line = std::to_string(pid) + " get";
        for (const std::uint32_t code : path) {
            line.append(" ").append(codeText(code));
        }
        // Logged before any check, so reads that are refused, time out or find no process appear
        // too.
        sent_.push_back(line);
    }
    if (!player) {
        return {.status = MediaReply::Status::noProcess};
    }
    if (player->refuses) {
        return {.status = MediaReply::Status::notPermitted};
    }
    const std::string last = path.empty() ? std::string() : codeText(path.back());
    // Only the last code picks the latency: with "pArt" at 5 and a timeout of 2, reading pTrk pArt
    // waits 2 seconds and times out.
    const double latency =
        player->silent ? std::numeric_limits<double>::infinity() : latencyOf(*player, last);
    if (!answers(latency, timeout)) {
        return {.status = MediaReply::Status::timedOut};
    }
    if (path.size() == 1 && last == "pPlS") {
        return {.status = MediaReply::Status::ok, .enumCode = codeOf(player->state)};
    }
    if (path.size() == 2 && codeText(path[0]) == "pTrk" && (last == "pnam" || last == "pArt")) {
        return {.status = MediaReply::Status::ok,
                .text = last == "pnam" ? player->title : player->artist};
    }
    // An unsupported path fails only after its wait, so a silent player reports timedOut instead.
    return {.status = MediaReply::Status::failed};
}

} // namespace moorlane::platform::sim
