/*
 * Keeps a sorted map of texts as one character buffer plus a vector of slots that hold offsets and
 * lengths into it. Lookups go through lowerBound() and holdsKeyAt(), which turn a key into a slot
 * index; changes then take the storage from own(), append bytes and edit slots at that index.
 * Replaced and erased bytes are only counted in unused until compactIfSparse() rebuilds the
 * buffer. A null storage_ reads as an empty map, and the views handed out point into the buffer,
 * so they must not be kept across a change.
 */
#include "foundation/TextMap.h"

#include "foundation/CopyOnWrite.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace moorlane {

struct TextMap::Storage {
    // Offsets rather than pointers, so a slot stays right when the buffer is reallocated.
    struct Slot {
        std::uint32_t keyAt;
        std::uint32_t keyLength;
        std::uint32_t valueAt;
        std::uint32_t valueLength;
    };

    // Every key and value back to back; a changed or removed entry leaves its old bytes here
    // until they are most of the buffer.
    std::string text;
    // Sorted by key bytes, no key twice.
    std::vector<Slot> slots;
    // Bytes of text that no slot refers to; whoever drops or replaces an entry must add its
    // lengths here, as compaction and textSize() depend on it.
    std::size_t unused = 0;

    std::string_view key(const Slot &slot) const {
        return std::string_view(text).substr(slot.keyAt, slot.keyLength);
    }
    std::string_view value(const Slot &slot) const {
        return std::string_view(text).substr(slot.valueAt, slot.valueLength);
    }
    // Whether the view lies in the buffer, which an append may move.
    bool holds(std::string_view bytes) const {
        // std::less gives an order even for pointers into unrelated buffers, where a plain < would
        // not be dependable. An empty view has no bytes to lose, so it never counts as held.
        return !bytes.empty() && std::less_equal<>()(text.data(), bytes.data()) &&
               std::less<>()(bytes.data(), text.data() + text.size());
    }
    // Where the bytes were appended; bytes of the buffer itself are copied first, as the append
    // may move it.
    std::uint32_t append(std::string_view bytes) {
        if (holds(bytes)) {
            // The copy lies outside the buffer, so this calls itself only once.
            return append(std::string(bytes));
        }
        // Written as a subtraction so that the sum cannot overflow. The buffer never grows past
        // the 32-bit maximum, which keeps the right side from wrapping and lets each offset fit
        // its slot.
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - text.size()) {
            throw std::length_error("a map of texts holds at most 4 GiB of text");
        }
        const auto at = static_cast<std::uint32_t>(text.size());
        text.append(bytes);
        return at;
    }
    // A value of the buffer itself is copied first: the key's append could move it.
    Slot slotOf(std::string_view key, std::string_view value) {
        if (holds(value)) {
            const std::string ownValue(value);
            return slotOf(key, ownValue);
        }
        const std::uint32_t keyAt = append(key);
        const std::uint32_t valueAt = append(value);
        // Only the key's size is read here: if the key was a view of the buffer, its characters
        // may be gone after the appends.
        return {keyAt, static_cast<std::uint32_t>(key.size()), valueAt,
                static_cast<std::uint32_t>(value.size())};
    }
    // The buffer again without the bytes no entry uses, once they are most of it.
    void compactIfSparse() {
        // Small waste is left alone, and copying waits until at least half the buffer is unused.
        // With 5000 unused bytes, a buffer of 12000 stays as it is and one of 10000 is rebuilt.
        if (unused < 4096 || unused * 2 < text.size()) {
            return;
        }
        std::string kept;
        kept.reserve(text.size() - unused);
        for (Slot &slot : slots) {
            const auto keyAt = static_cast<std::uint32_t>(kept.size());
            kept.append(key(slot));
            const auto valueAt = static_cast<std::uint32_t>(kept.size());
            kept.append(value(slot));
            // The offsets change only after both copies, because key() and value() still read the
            // old buffer through this slot.
            slot.keyAt = keyAt;
            slot.valueAt = valueAt;
        }
        text = std::move(kept);
        unused = 0;
    }
};

TextMap::Entry TextMap::const_iterator::operator*() const {
    const Storage::Slot &slot = storage_->slots[index_];
    return {storage_->key(slot), storage_->value(slot)};
}

TextMap::TextMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    for (const auto &[key, value] : entries) {
        // For a repeated key the first value stays.
        try_emplace(key, value);
    }
}

template <class Entries> void TextMap::appendSorted(const Entries &entries) {
    std::size_t bytes = 0;
    for (const auto &[key, value] : entries) {
        bytes += key.size() + value.size();
    }
    // Repeated keys are counted as well, so this may reserve more than is used, but not less.
    reserve(entries.size(), bytes);
    for (const auto &[key, value] : entries) {
        // In order: each goes in at the end, or is a key already there (whose first value
        // stays).
        try_emplace(key, value);
    }
}

TextMap::TextMap(std::vector<std::pair<std::string, std::string>> entries) {
    // The sort must be stable for the first value given to win: b=1, a=2, b=3 becomes a=2, b=1.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    appendSorted(entries);
}

TextMap::TextMap(const std::map<std::string, std::string> &entries) { appendSorted(entries); }

std::size_t TextMap::size() const { return storage_ ? storage_->slots.size() : 0; }

std::size_t TextMap::textSize() const {
    return storage_ ? storage_->text.size() - storage_->unused : 0;
}

// Index of the first slot whose key is not less than the wanted one, or size() when there is none.
// That is also where a new key must be inserted to keep the order, so callers check holdsKeyAt()
// before treating it as a match.
std::size_t TextMap::lowerBound(std::string_view key) const {
    if (!storage_) {
        return 0;
    }
    const Storage &storage = *storage_;
    const auto &slots = storage.slots;
    // Maps are mostly built in order: a key past the last goes in at the end without a search.
    if (slots.empty() || storage.key(slots.back()) < key) {
        return slots.size();
    }
    const auto found = std::lower_bound(slots.begin(), slots.end(), key,
                                        [&](const Storage::Slot &slot, std::string_view wanted) {
                                            return storage.key(slot) < wanted;
                                        });
    return static_cast<std::size_t>(found - slots.begin());
}

bool TextMap::holdsKeyAt(std::size_t at, std::string_view key) const {
    return at < size() && storage_->key(storage_->slots[at]) == key;
}

TextMap::const_iterator TextMap::find(std::string_view key) const {
    const std::size_t at = lowerBound(key);
    if (holdsKeyAt(at, key)) {
        return {storage_.get(), at};
    }
    return end();
}

std::string_view TextMap::at(std::string_view key) const {
    const auto found = find(key);
    if (found == end()) {
        throw std::out_of_range("no such key in the map of texts");
    }
    return found->second;
}

TextMap::Storage &TextMap::own() { return ownedForChange(storage_); }

// Both amounts are added to what the map already holds; they are not totals.
void TextMap::reserve(std::size_t entries, std::size_t textBytes) {
    Storage &storage = own();
    storage.slots.reserve(storage.slots.size() + entries);
    storage.text.reserve(storage.text.size() + textBytes);
}

// The caller must pass the index lowerBound() gave for a key that is not present; nothing here
// checks the order or looks for a duplicate.
TextMap::const_iterator TextMap::insertAt(std::size_t at, std::string_view key,
                                          std::string_view value) {
    Storage &storage = own();
    const Storage::Slot slot = storage.slotOf(key, value);
    storage.slots.insert(storage.slots.begin() + static_cast<std::ptrdiff_t>(at), slot);
    return {storage_.get(), at};
}

std::pair<TextMap::const_iterator, bool> TextMap::insert_or_assign(std::string_view key,
                                                                   std::string_view value) {
    const std::size_t at = lowerBound(key);
    if (holdsKeyAt(at, key)) {
        Storage &storage = own();
        Storage::Slot &slot = storage.slots[at];
        if (storage.value(slot) != value) {
            // Only the value's old bytes become unused, as the key stays where it is. Replacing
            // "left" with "top" adds 4 to unused and appends 3 bytes.
            storage.unused += slot.valueLength;
            slot.valueAt = storage.append(value);
            slot.valueLength = static_cast<std::uint32_t>(value.size());
            // Comes last, once the slot describes the new value, since compaction keeps just what
            // the slots refer to.
            storage.compactIfSparse();
        }
        return {{storage_.get(), at}, false};
    }
    return {insertAt(at, key, value), true};
}

std::pair<TextMap::const_iterator, bool> TextMap::try_emplace(std::string_view key,
                                                              std::string_view value) {
    const std::size_t at = lowerBound(key);
    if (holdsKeyAt(at, key)) {
        return {{storage_.get(), at}, false};
    }
    return {insertAt(at, key, value), true};
}

std::size_t TextMap::erase(std::string_view key) {
    const auto found = find(key);
    if (found == end()) {
        return 0;
    }
    erase(found);
    return 1;
}

TextMap::const_iterator TextMap::erase(const_iterator position) {
    const std::size_t at = position.index();
    // Later slots move down by one, so the same index then names the entry after the erased one.
    eraseIndices({at});
    return {storage_.get(), at};
}

// Removes many entries in one pass, moving the kept slots forward. The indices must be ascending
// and without repeats: next advances only on an exact match, so an index already passed would
// block those after it. With slots a, b, c, d and indices 1 and 3, a and c remain.
void TextMap::eraseIndices(const std::vector<std::size_t> &sortedIndices) {
    if (sortedIndices.empty()) {
        return;
    }
    Storage &storage = own();
    std::size_t next = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < storage.slots.size(); ++i) {
        if (next < sortedIndices.size() && sortedIndices[next] == i) {
            ++next;
            storage.unused += storage.slots[i].keyLength + storage.slots[i].valueLength;
            continue;
        }
        storage.slots[kept++] = storage.slots[i];
    }
    storage.slots.resize(kept);
    if (storage.slots.empty()) {
        // Drops the buffer along with the last entry, so there is nothing left to compact.
        storage_.reset();
        return;
    }
    storage.compactIfSparse();
}

bool operator==(const TextMap &a, const TextMap &b) {
    if (a.sharesWith(b)) {
        return true;
    }
    // The sizes are compared first because std::equal reads as many entries from b as a has. Both
    // sides are sorted, so the order of insertion makes no difference.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace moorlane
