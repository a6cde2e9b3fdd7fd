#include "core/coexistence/ExternalPlacements.h"

#include "foundation/Coding.h"

#include <cmath>

namespace moorlane {

namespace {

bool matches(const ExternalPlacements::Entry &entry, std::int32_t pid, const Rect &frame) {
    return entry.pid == pid && entry.frame.matches(frame, ExternalPlacements::tolerance);
}

struct Announcement {
    std::int64_t schema = 0;
    std::int32_t pid = 0;
    Rect frame{};
};

// Reads the keys the announcement must have; other keys are ignored. The process ID is read as
// an integer within the signed 32-bit range, never through a conversion that could change it.
Announcement decodeAnnouncement(const Decoder &decoder) {
    Announcement announcement;
    announcement.schema = decoder.decode<std::int64_t>("schema");
    announcement.pid = decoder.decode<std::int32_t>("pid");
    const Decoder frame = decoder["frame"];
    announcement.frame = Rect{{frame.decode<double>("x"), frame.decode<double>("y")},
                              {frame.decode<double>("width"), frame.decode<double>("height")}};
    return announcement;
}

bool isUsable(const Rect &frame) {
    return std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
           std::isfinite(frame.size.width) && std::isfinite(frame.size.height) &&
           frame.size.width > 0 && frame.size.height > 0;
}

} // namespace

std::optional<ExternalPlacements::Placement>
ExternalPlacements::parse(std::string_view text, std::span<const Rect> displays,
                          const std::function<bool(std::int32_t)> &acceptsPID) {
    if (text.size() > maximumTextBytes) {
        return std::nullopt;
    }
    Announcement announcement;
    try {
        // The reader refuses text that is not valid UTF-8 or holds a NUL byte.
        announcement = decodeAnnouncement(Decoder(parseDocument(text)));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    if (announcement.schema != 1 || announcement.pid <= 0 || !isUsable(announcement.frame)) {
        return std::nullopt;
    }
    const Rect &frame = announcement.frame;
    for (const Rect &display : displays) {
        // The frame lies on the display (a common area, not just an edge) and is not larger
        // than it by more than the tolerance.
        if (!frame.intersects(display) || !(frame.width() - display.width() <= 2) ||
            !(frame.height() - display.height() <= 2)) {
            continue;
        }
        if (acceptsPID && acceptsPID(announcement.pid)) {
            return Placement{announcement.pid, frame};
        }
        return std::nullopt; // the first qualifying display decides
    }
    return std::nullopt;
}

void ExternalPlacements::record(std::int32_t pid, const Rect &frame, double now) {
    std::erase_if(entries_, [&](const Entry &entry) { return matches(entry, pid, frame); });
    entries_.push_back({pid, frame, now, false});
    if (entries_.size() > maximumEntries) {
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(
                                                                entries_.size() - maximumEntries));
    }
}

bool ExternalPlacements::protects(std::int32_t pid, const Rect &frame, double now) {
    // Confirmed entries stay: the window keeps its protection at the announced frame.
    std::erase_if(entries_, [&](const Entry &entry) {
        return !entry.confirmed && now - entry.announced > lifetime;
    });
    for (Entry &entry : entries_) {
        if (matches(entry, pid, frame)) {
            entry.confirmed = true;
            return true;
        }
    }
    return false;
}

} // namespace moorlane
