// The reader's own issues as repairs, and dock identifiers that follow from where a dock is.
#include "control/store/SettingsAudit.h"

#include "control/foundation/TextFold.h"
#include "foundation/RawEnum.h"
#include "foundation/Sha256.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace moorlane {

namespace {

// Digits with an optional leading sign.
std::optional<std::int64_t> decimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    // from_chars reads a leading minus but rejects a plus, so a plus is stepped over: "+7" gives 7
    // and "-3" gives -3. The digit check above ensures that text is not empty here.
    const char *first = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // Digits beyond 64 bits name no position of any array.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The value stored at a reader path ("docks[2].items[0]"), or nothing.
const JSONValue *valueAt(const JSONValue *current, std::string_view path) {
    // Each pass consumes one step of the path, so "docks[2].items[0]" goes through member docks,
    // element 2, member items and element 0. A step that finds nothing leaves current null and
    // ends the loop, which also makes a null root a valid argument.
    while (current) {
        if (path.empty()) {
            return current;
        }
        if (path.front() == '[') {
            const std::size_t close = path.find(']');
            if (close == std::string_view::npos) {
                return nullptr;
            }
            const std::optional<std::int64_t> index = decimal(path.substr(1, close - 1));
            if (!index || !current->arrayValue()) {
                return nullptr;
            }
            current = current->element(*index);
            path.remove_prefix(close + 1);
            continue;
        }
        if (path.front() == '.') {
            path.remove_prefix(1);
        }
        // The last name has no separator after it; find_first_of then returns npos, and min cuts
        // that down to the rest of the path.
        const std::size_t end = std::min(path.find_first_of(".["), path.size());
        current = current->objectValue() ? (*current)[path.substr(0, end)] : nullptr;
        path.remove_prefix(end);
    }
    return nullptr;
}

// A trailing "[n]" split off: the stem and whether n is a decimal integer.
struct Indexed {
    std::string_view stem;
    bool valid = false;
};

// For "docks[2].items[0]" the stem is "docks[2].items". Brackets without a number, as in "a[x]",
// still lose their suffix but leave valid false, so callers must test valid before they use the
// stem.
Indexed index(std::string_view path) {
    if (path.empty() || path.back() != ']') {
        return {path, false};
    }
    const std::size_t open = path.rfind('[');
    if (open == std::string_view::npos) {
        return {path, false};
    }
    return {path.substr(0, open),
            decimal(path.substr(open + 1, path.size() - open - 2)).has_value()};
}

// The list a dropped entry or group member belongs to.
std::optional<std::string_view> listOf(std::string_view path) {
    // A group member takes two steps: "items[3].members[1]" first loses "[1]" and ".members", then
    // "items[3]" yields the list "items". A plain entry such as "items[4]" skips the first step,
    // and "docks[2]" is no list entry at all. The result is a view into the given path, so it must
    // not outlive that string.
    Indexed first = index(path);
    std::string_view rest = path;
    if (first.valid && first.stem.ends_with(".members")) {
        rest = first.stem.substr(0, first.stem.size() - std::string_view(".members").size());
    }
    const Indexed second = index(rest);
    if (second.valid && (second.stem == "items" || second.stem.ends_with(".items"))) {
        return second.stem;
    }
    return std::nullopt;
}

// A legacy dock's own list object holds its entries in "items": "docks[2].items.items" is
// reported as the dock's list "docks[2].items".
std::string keyOf(std::string_view list) {
    constexpr std::string_view items = ".items";
    if (list.ends_with(".items.items")) {
        // Only a list directly below an indexed dock is shortened; "sharedLayout.items.items"
        // keeps its full name.
        const std::string_view shortened = list.substr(0, list.size() - items.size());
        const std::size_t open = shortened.rfind('[');
        if (shortened.ends_with("].items") && open != std::string_view::npos &&
            shortened.substr(0, open).ends_with("docks")) {
            return std::string(shortened);
        }
    }
    return std::string(list);
}

// The entries of a stored list with the members of its groups; nothing without an array.
std::optional<std::int64_t> entries(const JSONValue *root, std::string_view list) {
    const JSONValue *value = valueAt(root, list);
    const JSONValue::Array *array = value ? value->arrayValue() : nullptr;
    if (!array) {
        return std::nullopt;
    }
    // A group counts as one entry plus its members, one level deep: three entries, one of them a
    // group with four members, make 7. Dropped members are charged to the same outer list, so both
    // numbers use one scale.
    auto total = static_cast<std::int64_t>(array->size());
    for (const JSONValue &element : *array) {
        const JSONObject *object = element.objectValue();
        if (!object || object->isEmpty()) {
            continue;
        }
        const JSONValue *kind = element["kind"];
        const JSONValue *members = element["members"];
        if (kind && kind->stringValue() && *kind->stringValue() == "group" && members &&
            members->arrayValue()) {
            total += static_cast<std::int64_t>(members->arrayValue()->size());
        }
    }
    return total;
}

} // namespace

std::vector<SettingsRepair> SettingsAudit::repairs(std::span<const SettingsReadIssue> issues,
                                                   std::span<const std::uint8_t> originalBytes) {
    std::optional<JSONValue> parsed;
    try {
        parsed = JSONValue::parse(originalBytes);
    } catch (const JSONParseError &) {
        // No root: every lookup finds nothing.
    }
    // The pointer refers to the local parse result and is valid only during this call; the repairs
    // hold values, not pointers into it.
    return repairs(issues, parsed ? &*parsed : nullptr);
}

std::vector<SettingsRepair> SettingsAudit::repairs(std::span<const SettingsReadIssue> issues,
                                                   const JSONValue *root) {
    std::vector<SettingsRepair> repairs;
    // Lists in the order their first drop was counted.
    std::vector<std::pair<std::string, std::int64_t>> dropped;
    // Adds up drops per list. A linear search over a vector keeps the order of first appearance,
    // which a hash map would lose.
    const auto countDrop = [&](std::string list, std::int64_t count) {
        const auto found = std::find_if(dropped.begin(), dropped.end(),
                                        [&](const auto &entry) { return entry.first == list; });
        if (found == dropped.end()) {
            dropped.emplace_back(std::move(list), count);
        } else {
            // Saturating: the counts come from a file.
            found->second = count > std::numeric_limits<std::int64_t>::max() - found->second
                                ? std::numeric_limits<std::int64_t>::max()
                                : found->second + count;
        }
    };

    for (const SettingsReadIssue &issue : issues) {
        // A drop is charged to a list if the path names an entry or member of one, or if the
        // path's owner stores an "items" array. Otherwise the issue falls through and becomes a
        // repair of its own, so no report is lost.
        if (issue.droppedItems > 0) {
            if (const std::optional<std::string_view> list = listOf(issue.path)) {
                countDrop(std::string(*list), issue.droppedItems);
                continue;
            }
            const std::string items = issue.path + ".items";
            if (const JSONValue *value = valueAt(root, items); value && value->arrayValue()) {
                countDrop(items, issue.droppedItems);
                continue;
            }
        }
        const JSONValue *stored = valueAt(root, issue.path);
        repairs.push_back({issue.path, stored ? shown(*stored) : JSONValue(), nullptr,
                           TextFold::shown(issue.path, 120) + ": " + issue.reason});
    }

    for (const auto &[list, count] : dropped) {
        // The lookup needs the real path, so keyOf shortens the name only afterwards. Without a
        // stored array the dropped count stands in for the total and the remainder is 0.
        const std::int64_t total = entries(root, list).value_or(count);
        const std::string name = keyOf(list);
        // With 7 stored and 2 dropped, the repair goes from 7 to 5. The remainder stops at 0 when
        // the reader reports more drops than the list holds.
        repairs.push_back({name, total, total > count ? total - count : 0,
                           std::to_string(count) + (count == 1 ? " entry" : " entries") + " of " +
                               TextFold::shown(name, 120) +
                               " left out (members of groups counted)"});
    }
    return repairs;
}

Uuid SettingsAudit::stableDockID(std::string_view displayUUID, DockEdge edge) {
    // This text is the whole identity of the dock: changing the prefix, the separators or the edge
    // names would give every dock a different ID.
    const std::string text =
        "Moorlane.dock|" + std::string(displayUUID) + "|" + std::string(rawValue(edge));
    const Sha256::Digest digest = Sha256::hash(std::string_view(text));
    Uuid::ByteArray bytes{};
    // The first 16 of the 32 digest bytes become the UUID.
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    // The high four bits become version 5 and, in byte 8, the top two bits become the variant 10:
    // 0xAB turns into 0x5B here, and 0xFF into 0xBF there.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

void SettingsAudit::assignStableIDs(DockSettings &settings, std::span<const std::size_t> indices) {
    for (const std::size_t i : indices) {
        if (i >= settings.docks.size()) {
            continue;
        }
        DockConfig &dock = settings.docks[i];
        const Uuid id = stableDockID(dock.displayUUID, dock.edge);
        // The scan sees IDs assigned earlier in this loop. If two indexed docks share display and
        // edge, the first one gets the stable ID and the second keeps its own, so the order of
        // indices matters. A dock that already has its stable ID finds itself and stays unchanged.
        const bool taken = std::any_of(settings.docks.begin(), settings.docks.end(),
                                       [&](const DockConfig &other) { return other.id == id; });
        if (!taken) {
            dock.id = id;
        }
    }
}

} // namespace moorlane
