/*
 * Identifies a combination of displays by a sorted list of texts and stores dock positions under
 * that list. fingerprint builds the list through canonical and says whether it is stable; remember
 * files the docks' places under the active list; validate tests the stored rules. Lists are
 * compared element by element, so both sides have to be canonical to match.
 */
#include "core/settings/DisplayArrangements.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/DockConfig.h"
#include "core/model/TabError.h"

#include <algorithm>
#include <map>
#include <set>

namespace moorlane {

std::vector<std::string> DisplaySet::canonical(std::vector<std::string> texts) {
    std::vector<std::string> limited;
    limited.reserve(texts.size());
    for (auto &text : texts) {
        // Cleaning comes before sorting and removing repeats, since two different texts may become
        // equal by it, and one may become empty.
        std::string clean = TextHygiene::limited(std::move(text));
        if (!clean.empty()) {
            limited.push_back(std::move(clean));
        }
    }
    std::sort(limited.begin(), limited.end(),
              [](const std::string &a, const std::string &b) { return unicode::textLess(a, b); });
    // unique removes only neighbours, so it relies on the sort above.
    limited.erase(std::unique(limited.begin(), limited.end(),
                              [](const std::string &a, const std::string &b) {
                                  return unicode::textEquals(a, b);
                              }),
                  limited.end());
    // Cutting after the sort makes the kept texts independent of the order in which the displays
    // were given.
    if (limited.size() > maxDisplays) {
        limited.resize(maxDisplays);
    }
    return limited;
}

DisplaySet::Fingerprint
DisplaySet::fingerprint(const std::vector<std::optional<std::string>> &displays) {
    Fingerprint print;
    std::vector<std::string> list;
    std::map<std::string, std::int64_t> seen;
    for (const auto &display : displays) {
        if (!display) {
            // A display without a usable text makes the print unstable, but the others are still
            // listed.
            print.stable = false;
            continue;
        }
        std::string text = TextHygiene::limited(*display);
        if (text.empty()) {
            print.stable = false;
            continue;
        }
        // Identical displays are told apart by a running number: "A", "A" becomes "A", "A#2".
        const std::int64_t occurrence = ++seen[text];
        if (occurrence >= 2) {
            text += '#';
            text += std::to_string(occurrence);
        }
        list.push_back(std::move(text));
    }
    // Counts the texts that differ byte by byte before canonical runs. A smaller result means that
    // canonical merged texts or cut the list, so the set no longer stands for all the displays.
    const std::size_t distinct = std::set<std::string>(list.begin(), list.end()).size();
    print.set = canonical(std::move(list));
    if (print.set.size() < distinct) {
        print.stable = false;
    }
    return print;
}

void DisplayArrangements::remember(const std::vector<DockConfig> &docks) {
    // Without an active set there is no key to file the positions under.
    if (!active) {
        return;
    }
    std::vector<Position> positions;
    positions.reserve(docks.size());
    for (const DockConfig &dock : docks) {
        positions.push_back(
            {dock.id, dock.displayUUID, dock.edge, dock.alignment, dock.floating, dock.zone});
    }
    for (auto &entry : saved) {
        if (entry.displays == *active) {
            // Replaces the whole list, so positions of docks that are gone disappear, and each set
            // keeps a single entry.
            entry.positions = std::move(positions);
            return;
        }
    }
    // The limit on entries is not applied here; validate reports it, so callers that add an entry
    // should run it afterwards.
    saved.push_back({*active, std::move(positions)});
}

// Throws at the first broken rule and changes nothing.
void DisplayArrangements::validate() const {
    if (static_cast<std::int64_t>(saved.size()) > limit) {
        throw TabError::capacityExceeded("displayArrangements", limit,
                                         static_cast<std::int64_t>(saved.size()));
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const Arrangement &entry = saved[i];
        const bool repeated = std::any_of(
            saved.begin(), saved.begin() + static_cast<long>(i),
            [&](const Arrangement &earlier) { return earlier.displays == entry.displays; });
        // Equality with its own canonical form proves in one test that a list is sorted, clean,
        // free of repeats and not too long.
        if (entry.displays.empty() || entry.displays != DisplaySet::canonical(entry.displays) ||
            repeated || static_cast<std::int64_t>(entry.positions.size()) > maxPositions) {
            throw TabError::invalidStructure("displayArrangements");
        }
        // A dock may appear once per arrangement, but again in other arrangements. Whether the
        // dock still exists is not tested, as the docks are not known here.
        std::set<Uuid> docks;
        for (const auto &position : entry.positions) {
            if (!docks.insert(position.dockID).second) {
                throw TabError::invalidStructure("displayArrangements");
            }
        }
        for (const auto &position : entry.positions) {
            if (position.displayUUID.empty() ||
                position.displayUUID != TextHygiene::limited(position.displayUUID)) {
                throw TabError::invalidStructure("displayArrangements.positions");
            }
        }
    }
    // No active set is valid, but an active one needs an entry. After setting active, remember
    // therefore has to run before validate.
    if (active && std::none_of(saved.begin(), saved.end(), [&](const Arrangement &entry) {
            return entry.displays == *active;
        })) {
        throw TabError::invalidStructure("displayArrangements.active");
    }
}

void DisplayArrangements::Position::encode(Encoder &encoder) const {
    encoder.encode("dockID", dockID);
    encoder.encode("displayUUID", displayUUID);
    encoder.encode("edge", edge);
    encoder.encode("alignment", alignment);
    // Absent values leave out their key, which decode reads back as absent.
    encoder.encodeIfPresent("floating", floating);
    encoder.encodeIfPresent("zone", zone);
}

DisplayArrangements::Position DisplayArrangements::Position::decode(const Decoder &decoder) {
    // The values fill the fields by position, so their order has to follow the declaration, as in
    // remember.
    return {decoder.decode<Uuid>("dockID"),
            decoder.decode<std::string>("displayUUID"),
            decoder.decode<DockEdge>("edge"),
            decoder.decode<DockAlignment>("alignment"),
            decoder.decodeIfPresent<DockFloat>("floating"),
            decoder.decodeIfPresent<DockZone>("zone")};
}

void DisplayArrangements::Arrangement::encode(Encoder &encoder) const {
    encoder.encode("displays", displays);
    encoder.encode("positions", positions);
}

DisplayArrangements::Arrangement DisplayArrangements::Arrangement::decode(const Decoder &decoder) {
    return {decoder.decode<std::vector<std::string>>("displays"),
            decoder.decode<std::vector<Position>>("positions")};
}

void DisplayArrangements::encode(Encoder &encoder) const {
    encoder.encodeIfPresent("active", active);
    encoder.encode("saved", saved);
}

// Reads the values only; limits, repeats and the link between active and saved are left to
// validate.
DisplayArrangements DisplayArrangements::decode(const Decoder &decoder) {
    return {decoder.decodeIfPresent<std::vector<std::string>>("active"),
            decoder.decode<std::vector<Arrangement>>("saved")};
}

} // namespace moorlane
