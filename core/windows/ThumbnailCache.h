// Recent window pictures with their age: whether a picture is fresh enough to show without
// capturing again, at most `capacity` of them, and nothing kept once previews have gone unused
// for `idleLimit`.
//
//     ThumbnailCache<WindowImageToken, Image> cache;
//     if (cache.freshness(token, now) != Freshness::fresh) capture(token);
//     cache.store(image, token, now);
//
// A stale picture is still handed out; the owner decides from freshness() whether to capture it
// again. Times are seconds on one clock chosen by the owner. `Key` is hashable.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace moorlane {

template <class Key, class Value> class ThumbnailCache {
  public:
    enum class Freshness { fresh, stale, missing };

    static constexpr double freshFor = 2;
    static constexpr double usableFor = 60;
    static constexpr double idleLimit = 120;
    static constexpr std::size_t capacity = 40;

    std::size_t count() const { return entries_.size(); }

    Freshness freshness(const Key &key, double now) const {
        const auto found = entries_.find(key);
        if (found == entries_.end()) {
            return Freshness::missing;
        }
        const double age = now - found->second.captured;
        // A not-a-number age counts as too old.
        if (!(age <= usableFor)) {
            return Freshness::missing;
        }
        return age <= freshFor ? Freshness::fresh : Freshness::stale;
    }

    std::optional<Value> value(const Key &key, double now) {
        if (freshness(key, now) == Freshness::missing) {
            entries_.erase(key);
            return std::nullopt;
        }
        Entry &entry = entries_.find(key)->second;
        entry.used = now;
        lastUse_ = now;
        return entry.value;
    }

    void store(Value value, const Key &key, double now) {
        entries_.insert_or_assign(key, Entry{std::move(value), now, now, nextStored_++});
        lastUse_ = now;
        while (entries_.size() > capacity) {
            // Of the least recently used, the one stored first goes, whatever the map's order.
            auto oldest = entries_.begin();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->second.used < oldest->second.used ||
                    (it->second.used == oldest->second.used &&
                     it->second.stored < oldest->second.stored)) {
                    oldest = it;
                }
            }
            entries_.erase(oldest);
        }
    }

    template <class Predicate> void remove(Predicate &&where) {
        std::erase_if(entries_, [&](const auto &entry) { return where(entry.first); });
    }

    void expire(double now) {
        if (now - lastUse_ > idleLimit) {
            entries_.clear();
            return;
        }
        std::erase_if(entries_,
                      [&](const auto &entry) { return now - entry.second.captured > usableFor; });
    }

    // The time of the last use stays.
    void removeAll() { entries_.clear(); }

  private:
    struct Entry {
        Value value;
        double captured;
        double used;
        // Order of storing, for ties of `used`.
        std::uint64_t stored;
    };

    std::unordered_map<Key, Entry> entries_;
    double lastUse_ = -std::numeric_limits<double>::infinity();
    std::uint64_t nextStored_ = 0;
};

} // namespace moorlane
