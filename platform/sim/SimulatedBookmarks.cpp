#include "platform/sim/SimulatedBookmarks.h"

#include <algorithm>
#include <array>
#include <string>

namespace moorlane::platform::sim {

namespace {

// "MLBS", a format version, then the path's bytes.
constexpr std::array<std::uint8_t, 5> header{'M', 'L', 'B', 'S', 1};

bool usablePath(const std::string &path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

} // namespace

std::optional<Bytes> SimulatedBookmarks::create(const Path &path) {
    const std::string &text = path.native();
    if (!usablePath(text) || script_.consult("bookmarks", "create").refuse) {
        log_.record({"bookmarks", "create", {text}, "refused"});
        return std::nullopt;
    }
    log_.record({"bookmarks", "create", {text}});
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::optional<ResolvedBookmark> SimulatedBookmarks::resolve(const Bytes &bookmark) {
    if (bookmark.size() <= header.size() ||
        !std::equal(header.begin(), header.end(), bookmark.begin())) {
        log_.record({"bookmarks", "resolve", {}, "none"});
        return std::nullopt;
    }
    const std::string text(bookmark.begin() + header.size(), bookmark.end());
    if (!usablePath(text)) {
        log_.record({"bookmarks", "resolve", {text}, "none"});
        return std::nullopt;
    }
    if (script_.consult("bookmarks", "resolve").refuse) {
        log_.record({"bookmarks", "resolve", {text}, "refused"});
        return std::nullopt;
    }
    ResolvedBookmark found{Path(text), false};
    {
        const std::lock_guard lock(mutex_);
        if (const auto move = moves_.find(found.path); move != moves_.end()) {
            found = {move->second, true};
        }
    }
    log_.record({"bookmarks", "resolve", {text}, found.path.native()});
    return found;
}

void SimulatedBookmarks::moved(const Path &from, const Path &to) {
    const std::lock_guard lock(mutex_);
    moves_[from] = to;
}

} // namespace moorlane::platform::sim
