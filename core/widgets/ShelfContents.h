// The entries of every shelf tile, keyed by the shelf's ID, with the limits that bound them
// (100 entries a shelf, 32 shelves), the operations that change them and the JSON form of the
// shelf file.
//
//     ShelfContents contents = ShelfContents::decode(fileBytes);   // never fails
//     auto [added, refused] = contents.add(entries, shelfID, now);
//     Bytes bytes = contents.encoded();                             // throws EncodingError
//
// Shelves are looked up by the upper-case text of their ID. Paths are told apart by canonical
// equivalence (a precomposed and a decomposed name are one path) and are never altered: a path
// that is not valid UTF-8 cannot be written, and `encoded` says so. Times are Unix seconds and
// keep whole seconds across a save. A plain value; its owner uses it from one thread at a time.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class Decoder;
class Encoder;

// One file kept on a shelf.
struct ShelfEntry {
    Uuid id{};
    // The key by which duplicates are recognised.
    std::string path{};
    // The name shown for the entry.
    std::string name{};
    // Finds the file again after it moved.
    std::optional<Bytes> bookmark{};

    void encode(Encoder &encoder) const;
    static ShelfEntry decode(const Decoder &decoder);

    bool operator==(const ShelfEntry &) const = default;
};

class ShelfContents {
  public:
    static constexpr std::size_t maxEntriesPerShelf = 100;
    static constexpr std::size_t maxShelves = 32;
    // What a shelf read without a modification time counts as: 0001-01-01T00:00:00Z, before
    // every real time, and a time the file can hold, so such a shelf survives the next save.
    static constexpr double earliestTime = -62135596800;

    struct Shelf {
        // Oldest first; new entries are appended.
        std::vector<ShelfEntry> entries{};
        // When entries were last added or removed.
        double modified = earliestTime;

        void encode(Encoder &encoder) const;
        static Shelf decode(const Decoder &decoder);

        bool operator==(const Shelf &) const = default;
    };

    struct Addition {
        std::size_t added = 0;
        // Not added because the shelf was full; entries already on it count in neither.
        std::size_t refused = 0;

        bool operator==(const Addition &) const = default;
    };

    explicit ShelfContents(std::map<std::string, Shelf> shelves = {});

    std::int64_t version() const { return version_; }
    const std::map<std::string, Shelf> &shelves() const { return shelves_; }

    // The shelf's entries in order; empty without such a shelf.
    std::vector<ShelfEntry> entries(const Uuid &shelf) const;
    // Appends the entries whose paths are not on the shelf yet, as long as it has room; makes
    // the shelf when something was added, and then evicts the least recently modified other
    // shelf while there are more than 32.
    Addition add(const std::vector<ShelfEntry> &entries, const Uuid &shelf, double at);
    // Removes the shelf's entries with these IDs; a shelf left empty goes. True when any went.
    bool remove(const std::set<Uuid> &ids, const Uuid &shelf, double at);
    // Deletes the shelf; true when there was one.
    bool clear(const Uuid &shelf);
    // Puts the entry in place of the first with its ID; true when that one differed. Neither
    // the time nor the uniqueness of paths is looked at.
    bool update(const ShelfEntry &entry, const Uuid &shelf);

    // The shelf file: keys sorted, indented. Throws EncodingError when a text is not valid
    // UTF-8 or a time lies outside the years 0000 to 9999; the contents stay as they were.
    Bytes encoded() const;
    // The lenient reading of a shelf file: damaged entries and shelves are dropped, and text
    // that cannot be read at all gives empty contents.
    static ShelfContents decode(std::span<const std::uint8_t> bytes);
    static ShelfContents decode(std::string_view text);

    // The strict coding of the same document, every key required.
    void encode(Encoder &encoder) const;
    static ShelfContents decode(const Decoder &decoder);

    bool operator==(const ShelfContents &) const = default;

  private:
    // While there are more than 32 shelves, deletes the least recently modified one other
    // than `keeping`.
    void evictOldest(const std::string &keeping);
    // The same without a shelf to spare, for a document read whole.
    void keepNewest();

    std::int64_t version_ = 1;
    std::map<std::string, Shelf> shelves_;
};

} // namespace moorlane
