#include "core/settings/DisplayIdentity.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <compare>
#include <unordered_map>

namespace moorlane {

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes `literal` at `at`.
bool take(std::string_view text, std::size_t &at, std::string_view literal) {
    if (text.substr(at).starts_with(literal)) {
        at += literal.size();
        return true;
    }
    return false;
}

// Consumes one or more digits at `at`; with `nonZeroStart` the first may not be 0.
bool takeDigits(std::string_view text, std::size_t &at, bool nonZeroStart) {
    const std::size_t start = at;
    while (at < text.size() && isDecimalDigit(text[at])) {
        ++at;
    }
    return at > start && !(nonZeroStart && text[start] == '0');
}

// "display-v<digits>-m<digits>-s<digits not starting with 0>", the whole text.
bool isSerialFallback(std::string_view name) {
    std::size_t at = 0;
    return take(name, at, "display-v") && takeDigits(name, at, false) && take(name, at, "-m") &&
           takeDigits(name, at, false) && take(name, at, "-s") && takeDigits(name, at, true) &&
           at == name.size();
}

} // namespace

bool DisplayIdentity::Probe::operator==(const Probe &other) const {
    const bool uuidsEqual = uuid.has_value() == other.uuid.has_value() &&
                            (!uuid || unicode::textEquals(*uuid, *other.uuid));
    return uuidsEqual && vendor == other.vendor && model == other.model && serial == other.serial &&
           displayID == other.displayID && originX == other.originX && originY == other.originY;
}

std::string DisplayIdentity::baseName(const Probe &probe) {
    if (probe.uuid) {
        // The limited form, not the raw text: docks, display sets and the document's display
        // records all hold display UUIDs in this form, and a dock whose stored display UUID
        // differed from the connected one would never be shown.
        std::string limited = TextHygiene::limited(*probe.uuid);
        if (!limited.empty()) {
            return limited;
        }
    }
    std::string name(fallbackPrefix);
    if (probe.serial != 0) {
        name += 'v';
        name += std::to_string(probe.vendor);
        name += "-m";
        name += std::to_string(probe.model);
        name += "-s";
        name += std::to_string(probe.serial);
    } else {
        name += std::to_string(probe.displayID);
    }
    return name;
}

std::vector<std::string> DisplayIdentity::names(const std::vector<Probe> &probes) {
    std::vector<std::string> result;
    result.reserve(probes.size());
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        result.push_back(baseName(probes[i]));
        groups[result.back()].push_back(i);
    }
    for (auto &[base, members] : groups) {
        if (members.size() < 2) {
            continue;
        }
        // weak_order keeps the ordering strict even for NaN origins from a confused system;
        // members equal in every key keep the probes' order.
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            const Probe &p = probes[a];
            const Probe &q = probes[b];
            if (auto order = std::weak_order(p.originX, q.originX); order != 0) {
                return order < 0;
            }
            if (auto order = std::weak_order(p.originY, q.originY); order != 0) {
                return order < 0;
            }
            return p.displayID < q.displayID;
        });
        for (std::size_t k = 1; k < members.size(); ++k) {
            result[members[k]] = base + "#" + std::to_string(k + 1);
        }
    }
    return result;
}

bool DisplayIdentity::isStable(std::string_view name) {
    if (name.empty() || name.find('#') != std::string_view::npos) {
        return false;
    }
    if (!name.starts_with(fallbackPrefix)) {
        return true;
    }
    return isSerialFallback(name);
}

} // namespace moorlane
