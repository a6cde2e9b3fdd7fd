// A map of texts to texts, sorted by the bytes of its keys as a std::map<std::string, std::string>
// is, kept in two flat lists (every text back to back in one buffer, and a sorted list of where
// each entry's key and value lie) whose copies share them until one of the copies is changed.
// A settings file may name tens of thousands of displays: as a tree of nodes and strings such a
// map is three allocations an entry to read, to copy and to free, and a walk over it chases a
// pointer an entry.
//
//     TextMap names{{"DISPLAY-1", "Studio"}};
//     names["DISPLAY-2"] = "Side";               // insert_or_assign
//     TextMap copy = names;                      // shares names' lists
//     copy.erase("DISPLAY-1");                   // copy takes lists of its own first
//     for (const auto &[uuid, name] : names) ... // string_views into the map
//
// Keys and values are read as string_views, valid until this copy is next changed or destroyed.
// Copies may be read on several threads at once; each copy is changed by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class TextMap {
    struct Storage;

  public:
    // One entry, as a std::map's pair<const std::string, std::string> reads.
    struct Entry {
        std::string_view first;
        std::string_view second;

        bool operator==(const Entry &) const = default;
    };

    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = Entry;
        struct pointer {
            Entry entry;
            const Entry *operator->() const { return &entry; }
        };

        const_iterator() = default;
        Entry operator*() const;
        pointer operator->() const { return {**this}; }
        Entry operator[](difference_type offset) const { return *(*this + offset); }
        const_iterator &operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++index_;
            return was;
        }
        const_iterator &operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --index_;
            return was;
        }
        const_iterator &operator+=(difference_type offset) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + offset);
            return *this;
        }
        const_iterator &operator-=(difference_type offset) { return *this += -offset; }
        friend const_iterator operator+(const_iterator at, difference_type offset) {
            return at += offset;
        }
        friend const_iterator operator+(difference_type offset, const_iterator at) {
            return at += offset;
        }
        friend const_iterator operator-(const_iterator at, difference_type offset) {
            return at -= offset;
        }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) {
            return a.index_ <=> b.index_;
        }
        // The entry's place in the map's order.
        std::size_t index() const { return index_; }

      private:
        friend class TextMap;
        const_iterator(const Storage *storage, std::size_t index)
            : storage_(storage), index_(index) {}

        const Storage *storage_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using key_type = std::string;
    using mapped_type = std::string;
    using value_type = Entry;
    using size_type = std::size_t;

    // What `map[key]` gives: assigning to it sets the key's value.
    class Assignment {
      public:
        Assignment &operator=(std::string_view value) {
            map_.insert_or_assign(key_, value);
            return *this;
        }

      private:
        friend class TextMap;
        Assignment(TextMap &map, std::string_view key) : map_(map), key_(key) {}
        TextMap &map_;
        std::string_view key_;
    };

    TextMap() = default;
    // A key given twice keeps its first value, as a std::map built from the same list does.
    TextMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);
    explicit TextMap(const std::map<std::string, std::string> &entries);
    // The entries in any order, a key given twice keeping its first value: sorted once rather
    // than each put in its place.
    explicit TextMap(std::vector<std::pair<std::string, std::string>> entries);

    // ---- Reading ----

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return {storage_.get(), 0}; }
    const_iterator end() const { return {storage_.get(), size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // The key's value; throws std::out_of_range when the map lacks it.
    std::string_view at(std::string_view key) const;
    // Whether the two copies share their lists, which then holds them equal without a look.
    bool sharesWith(const TextMap &other) const {
        return storage_ != nullptr && storage_ == other.storage_;
    }
    // The number of bytes of all keys and values.
    std::size_t textSize() const;

    // ---- Changing ----

    // The key's position, and whether it was new.
    std::pair<const_iterator, bool> insert_or_assign(std::string_view key, std::string_view value);
    // Sets nothing when the key is there.
    std::pair<const_iterator, bool> try_emplace(std::string_view key, std::string_view value);
    std::pair<const_iterator, bool> emplace(std::string_view key, std::string_view value) {
        return try_emplace(key, value);
    }
    Assignment operator[](std::string_view key) { return Assignment(*this, key); }
    std::size_t erase(std::string_view key);
    // Positions are taken as indices: they may come from another copy of the same lists.
    const_iterator erase(const_iterator position);
    void clear() { storage_.reset(); }
    // Room for that many more entries and bytes of text, for a map built in one go.
    void reserve(std::size_t entries, std::size_t textBytes);

    template <class Predicate> friend std::size_t erase_if(TextMap &map, Predicate &&removes) {
        std::vector<std::size_t> removed;
        for (auto at = map.begin(); at != map.end(); ++at) {
            if (removes(*at)) {
                removed.push_back(at.index());
            }
        }
        map.eraseIndices(removed);
        return removed.size();
    }

    // Byte for byte, in order.
    friend bool operator==(const TextMap &a, const TextMap &b);

  private:
    // The key's position, or where it would go.
    std::size_t lowerBound(std::string_view key) const;
    // Whether the entry at that position has the key.
    bool holdsKeyAt(std::size_t at, std::string_view key) const;
    // This copy's own lists, for a change.
    Storage &own();
    // A new entry at that position of the order.
    const_iterator insertAt(std::size_t at, std::string_view key, std::string_view value);
    // Entries sorted by key, the first of a key given twice kept.
    template <class Entries> void appendSorted(const Entries &entries);
    void eraseIndices(const std::vector<std::size_t> &sortedIndices);

    std::shared_ptr<Storage> storage_;
};

} // namespace moorlane
