/*
 * Keeps shelves in a map from ID text to entries and reads and writes them as JSON. Changes go
 * through adding, removing, updating and clearing; adding is where a call can push out another
 * shelf. Two readings exist side by side: the strict one goes through the decoder and throws on a
 * bad time, while the lenient one checks the raw JSON itself, drops unusable entries and applies
 * the limits at the end. Path comparisons use the NFC form, but the stored path keeps its own
 * spelling.
 */
#include "core/widgets/ShelfContents.h"

#include "foundation/Base64.h"
#include "foundation/Coding.h"
#include "foundation/JSONParser.h"
#include "foundation/Time.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <stdexcept>

namespace moorlane {

namespace {

using nlohmann::json;

// The written form of a time: whole seconds in UTC ending in "Z".
void encodeShelfTime(Encoder &encoder, std::string_view key, double time) {
    std::string text;
    try {
        // The range failure is turned into an EncodingError, so a caller of the encoding has one
        // kind of exception to handle and learns the place in the document.
        text = iso8601UTC(time);
    } catch (const std::out_of_range &) {
        throw EncodingError(encoder.codingPath(), "The shelf time " + std::to_string(time) +
                                                      " cannot be written as a date.");
    }
    encoder.encode(key, text);
}

// An entry of a shelf as the lenient reading takes it: nothing when any part is unusable.
std::optional<ShelfEntry> lossyEntry(const json &element) {
    if (!element.is_object()) {
        return std::nullopt;
    }
    // Gives a pointer into the element rather than a copy, null for a missing key or a value that
    // is not a string; it holds while the element lives.
    const auto text = [&](const char *key) -> const std::string * {
        const auto found = element.find(key);
        return found != element.end() && found->is_string() ? &found->get_ref<const std::string &>()
                                                            : nullptr;
    };
    const std::string *id = text("id");
    const std::string *path = text("path");
    const std::string *name = text("name");
    if (!id || !path || !name) {
        return std::nullopt;
    }
    const std::optional<Uuid> uuid = Uuid::parse(*id);
    if (!uuid) {
        return std::nullopt;
    }
    ShelfEntry entry{.id = *uuid, .path = *path, .name = *name};
    // A missing or null bookmark is fine and leaves the entry without one. A bookmark that is
    // present but is not a string, or does not decode, costs the whole entry.
    if (const auto bookmark = element.find("bookmark");
        bookmark != element.end() && !bookmark->is_null()) {
        if (!bookmark->is_string()) {
            return std::nullopt;
        }
        entry.bookmark = Base64::decode(bookmark->get_ref<const std::string &>());
        if (!entry.bookmark) {
            return std::nullopt;
        }
    }
    return entry;
}

// A shelf's entries as read: valid ones in order, without empty or repeated paths, at most the
// shelf's limit.
std::vector<ShelfEntry> keptEntries(const json &elements) {
    std::vector<ShelfEntry> kept;
    std::set<std::string> seen;
    for (const json &element : elements) {
        std::optional<ShelfEntry> entry = lossyEntry(element);
        // The insertion comes last in the condition, so an unusable entry does not claim a path.
        // Of two entries with canonically equal paths the first is kept, and the later one falls
        // out because the insertion reports false.
        if (!entry || entry->path.empty() || !seen.insert(unicode::nfc(entry->path)).second) {
            continue;
        }
        kept.push_back(std::move(*entry));
        // Kept entries are counted, not elements read: with 5 damaged elements in front, the 100
        // after them still all fit if their paths differ.
        if (kept.size() == ShelfContents::maxEntriesPerShelf) {
            break;
        }
    }
    return kept;
}

} // namespace

void ShelfEntry::encode(Encoder &encoder) const {
    encoder.encode("id", id);
    encoder.encode("path", path);
    encoder.encode("name", name);
    encoder.encodeIfPresent("bookmark", bookmark);
}

ShelfEntry ShelfEntry::decode(const Decoder &decoder) {
    return ShelfEntry{.id = decoder.decode<Uuid>("id"),
                      .path = decoder.decode<std::string>("path"),
                      .name = decoder.decode<std::string>("name"),
                      .bookmark = decoder.decodeIfPresent<Bytes>("bookmark")};
}

void ShelfContents::Shelf::encode(Encoder &encoder) const {
    encoder.encode("entries", entries);
    encodeShelfTime(encoder, "modified", modified);
}

ShelfContents::Shelf ShelfContents::Shelf::decode(const Decoder &decoder) {
    Shelf shelf{.entries = decoder.decode<std::vector<ShelfEntry>>("entries")};
    const std::string text = decoder.decode<std::string>("modified");
    // Unlike the lenient reading, a time that does not parse is an error here and no default takes
    // its place.
    const std::optional<double> modified = parseISO8601UTC(text);
    if (!modified) {
        throw decoder.dataCorrupted("modified", "\"" + text + "\" is not an ISO 8601 date.");
    }
    shelf.modified = *modified;
    return shelf;
}

ShelfContents::ShelfContents(std::map<std::string, Shelf> shelves) : shelves_(std::move(shelves)) {}

std::vector<ShelfEntry> ShelfContents::entries(const Uuid &shelf) const {
    const auto found = shelves_.find(shelf.text());
    return found == shelves_.end() ? std::vector<ShelfEntry>{} : found->second.entries;
}

ShelfContents::Addition ShelfContents::add(const std::vector<ShelfEntry> &entries,
                                           const Uuid &shelf, double at) {
    const std::string key = shelf.text();
    const auto found = shelves_.find(key);
    // The work is done on a copy of the shelf, or on a new empty one, so the map stays untouched
    // until it is known that something was added.
    Shelf changed = found == shelves_.end() ? Shelf{.modified = at} : found->second;
    // Canonical forms of the paths on the shelf, those added by this call included.
    std::set<std::string> paths;
    for (const ShelfEntry &entry : changed.entries) {
        paths.insert(unicode::nfc(entry.path));
    }
    Addition addition;
    for (const ShelfEntry &entry : entries) {
        // Duplicates are sorted out before the room is checked, so they do not count as refused.
        // Example: a shelf holds 99 entries and 5 are offered, one of them already there and the
        // rest new; 1 is added and 3 are refused.
        if (paths.contains(unicode::nfc(entry.path))) {
            continue;
        }
        if (changed.entries.size() >= maxEntriesPerShelf) {
            ++addition.refused;
            continue;
        }
        // Recording the path at once also catches a repeat later in the same call.
        paths.insert(unicode::nfc(entry.path));
        changed.entries.push_back(entry);
        ++addition.added;
    }
    // Leaving here keeps the old modification time, makes no empty shelf and evicts nothing when
    // all entries were duplicates or refused.
    if (addition.added == 0) {
        return addition;
    }
    changed.modified = at;
    shelves_[key] = std::move(changed);
    // The shelf just changed is exempt from eviction, even if its time is older than that of the
    // others.
    evictOldest(key);
    return addition;
}

bool ShelfContents::remove(const std::set<Uuid> &ids, const Uuid &shelf, double at) {
    const auto found = shelves_.find(shelf.text());
    if (found == shelves_.end()) {
        return false;
    }
    std::vector<ShelfEntry> &entries = found->second.entries;
    // Moves the entries that stay to the front in their old order; the range from the result to
    // the end is what gets erased below.
    const auto gone = std::remove_if(entries.begin(), entries.end(), [&](const ShelfEntry &entry) {
        return ids.contains(entry.id);
    });
    if (gone == entries.end()) {
        return false;
    }
    entries.erase(gone, entries.end());
    found->second.modified = at;
    // This comes last because `entries` refers into the map element and dangles once the shelf is
    // erased.
    if (entries.empty()) {
        shelves_.erase(found);
    }
    return true;
}

bool ShelfContents::clear(const Uuid &shelf) { return shelves_.erase(shelf.text()) > 0; }

bool ShelfContents::update(const ShelfEntry &entry, const Uuid &shelf) {
    const auto found = shelves_.find(shelf.text());
    if (found == shelves_.end()) {
        return false;
    }
    std::vector<ShelfEntry> &entries = found->second.entries;
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const ShelfEntry &kept) { return kept.id == entry.id; });
    // The comparison covers all members, so writing back an identical entry reports no change and
    // the caller can skip a save.
    if (same == entries.end() || *same == entry) {
        return false;
    }
    *same = entry;
    return true;
}

void ShelfContents::evictOldest(const std::string &keeping) {
    while (shelves_.size() > maxShelves) {
        // The map is in key order, so of equally old shelves the one whose key sorts first
        // goes, whatever order they were made in.
        auto oldest = shelves_.end();
        for (auto it = shelves_.begin(); it != shelves_.end(); ++it) {
            if (it->first == keeping) {
                continue;
            }
            // The strict comparison leaves the earlier key in place on equal times, which gives
            // the order described above.
            if (oldest == shelves_.end() || it->second.modified < oldest->second.modified) {
                oldest = it;
            }
        }
        // Reached only if `keeping` were the sole shelf left, which a limit of 32 rules out; it
        // keeps end() from being erased, which is undefined.
        if (oldest == shelves_.end()) {
            return;
        }
        shelves_.erase(oldest);
    }
}

void ShelfContents::keepNewest() {
    if (shelves_.size() <= maxShelves) {
        return;
    }
    // Removing the oldest one at a time, as adding does, would take quadratic time over a file
    // of many shelves; the same shelves go when sorted once, oldest first and of equal times
    // the key that sorts first.
    std::vector<std::map<std::string, Shelf>::iterator> order;
    order.reserve(shelves_.size());
    for (auto it = shelves_.begin(); it != shelves_.end(); ++it) {
        order.push_back(it);
    }
    // The iterators were collected in key order, and a stable sort preserves that order among
    // equal times. The same shelves would go as with repeated eviction.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        return a->second.modified < b->second.modified;
    });
    const std::size_t excess = order.size() - maxShelves;
    for (std::size_t i = 0; i < excess; ++i) {
        // Erasing from a map invalidates just the iterator of the erased element, so the rest of
        // the list stays usable. With 35 shelves the first 3 go.
        shelves_.erase(order[i]);
    }
}

Bytes ShelfContents::encoded() const { return encodeDocument(*this).bytes(); }

void ShelfContents::encode(Encoder &encoder) const {
    encoder.encode("shelves", shelves_);
    encoder.encode("version", version_);
}

ShelfContents ShelfContents::decode(const Decoder &decoder) {
    // Takes shelves and version as the document states them; the limits and the dropping of
    // entries belong to the text overload.
    ShelfContents contents(decoder.decode<std::map<std::string, Shelf>>("shelves"));
    contents.version_ = decoder.decode<std::int64_t>("version");
    return contents;
}

ShelfContents ShelfContents::decode(std::span<const std::uint8_t> bytes) {
    return decode(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

ShelfContents ShelfContents::decode(std::string_view text) {
    const std::optional<json> document = parseJSON(text, maxDocumentDepth);
    if (!document || !document->is_object()) {
        return ShelfContents();
    }
    const auto shelves = document->find("shelves");
    if (shelves == document->end() || shelves->is_null()) {
        return ShelfContents();
    }
    if (!shelves->is_object()) {
        return ShelfContents();
    }
    // The whole map is read before anything is kept: one shelf that is not a shelf at all
    // makes the file unreadable, as a damaged document should.
    struct Read {
        // Key and entries point into the parsed document, which must outlive this list.
        const std::string *key;
        const json *entries;
        double modified;
    };
    std::vector<Read> read;
    for (auto it = shelves->begin(); it != shelves->end(); ++it) {
        const std::string &key = it.key();
        const json &shelf = it.value();
        if (!shelf.is_object()) {
            return ShelfContents();
        }
        const auto entries = shelf.find("entries");
        if (entries == shelf.end() || !entries->is_array()) {
            return ShelfContents();
        }
        // A shelf without a time counts as the oldest and so is among the first to go in
        // `keepNewest`. A time that is present but unreadable instead empties the whole result.
        double modified = earliestTime;
        if (const auto time = shelf.find("modified"); time != shelf.end() && !time->is_null()) {
            const std::optional<double> parsed =
                time->is_string() ? parseISO8601UTC(time->get_ref<const std::string &>())
                                  : std::nullopt;
            if (!parsed) {
                return ShelfContents();
            }
            modified = *parsed;
        }
        read.push_back({&key, &*entries, modified});
    }
    ShelfContents contents;
    for (const Read &shelf : read) {
        // From here on damage is local: a key that is not a UUID, or a shelf with no usable entry,
        // loses that shelf and the others stay.
        if (!Uuid::parse(*shelf.key)) {
            continue;
        }
        std::vector<ShelfEntry> entries = keptEntries(*shelf.entries);
        if (entries.empty()) {
            continue;
        }
        contents.shelves_.emplace(*shelf.key,
                                  Shelf{.entries = std::move(entries), .modified = shelf.modified});
    }
    // The limit is applied after the dropping, so unusable shelves do not push out usable ones.
    contents.keepNewest();
    return contents;
}

} // namespace moorlane
