/*
 * Keeps an object's members in a vector in insertion order, next to an index of their positions
 * sorted by key. Lookups go through position(), a binary search over the index, and writes use the
 * slot it returns, so the index stays sorted without a fresh sort. The two vectors have equal
 * length and byKey_ holds each position once; code that adds or removes members has to mend both
 * together. Such changes can also move storage, so value pointers and iterators taken earlier may
 * dangle.
 */
#include "control/foundation/JSONObject.h"

#include "control/foundation/JSONValue.h"

#include <algorithm>
#include <numeric>

namespace moorlane {

JSONObject::JSONObject() = default;
JSONObject::JSONObject(const JSONObject &) = default;
JSONObject::JSONObject(JSONObject &&) noexcept = default;
JSONObject &JSONObject::operator=(const JSONObject &) = default;
JSONObject &JSONObject::operator=(JSONObject &&) noexcept = default;
JSONObject::~JSONObject() = default;

JSONObject::JSONObject(std::initializer_list<Member> pairs) {
    members_.reserve(pairs.size());
    byKey_.reserve(pairs.size());
    for (const auto &[key, value] : pairs) {
        set(key, value);
    }
}

JSONObject::JSONObject(std::vector<Member> pairs) {
    members_.reserve(pairs.size());
    byKey_.reserve(pairs.size());
    for (auto &[key, value] : pairs) {
        set(key, std::move(value));
    }
}

// Does not check its input. With keys ascending and distinct, key order equals member order, so
// the index is simply 0, 1, 2 and so on; unsorted keys would break the binary search in
// position().
JSONObject JSONObject::fromSortedMembers(std::vector<Member> members) {
    JSONObject object;
    object.byKey_.resize(members.size());
    std::iota(object.byKey_.begin(), object.byKey_.end(), std::size_t{0});
    // Moved last, since the index above is sized from members.size().
    object.members_ = std::move(members);
    return object;
}

std::size_t JSONObject::count() const { return members_.size(); }
bool JSONObject::isEmpty() const { return members_.empty(); }
bool JSONObject::contains(std::string_view key) const { return position(key).second; }
const std::vector<JSONObject::Member> &JSONObject::pairs() const { return members_; }
std::vector<JSONObject::Member>::const_iterator JSONObject::begin() const {
    return members_.begin();
}
std::vector<JSONObject::Member>::const_iterator JSONObject::end() const { return members_.end(); }

std::vector<std::string> JSONObject::keys() const {
    std::vector<std::string> result;
    result.reserve(members_.size());
    for (const auto &member : members_) {
        result.push_back(member.first);
    }
    return result;
}

std::pair<std::size_t, bool> JSONObject::position(std::string_view key) const {
    // std::string_view compares bytes as unsigned, which is code point order for UTF-8.
    const auto slot = std::lower_bound(
        byKey_.begin(), byKey_.end(), key,
        [this](std::size_t index, std::string_view k) { return members_[index].first < k; });
    // lower_bound gives the first key not below the wanted one, so an equal key can stand here and
    // nowhere else. The end test has to come before the dereference.
    const bool found = slot != byKey_.end() && members_[*slot].first == key;
    return {static_cast<std::size_t>(slot - byKey_.begin()), found};
}

const JSONValue *JSONObject::operator[](std::string_view key) const {
    const auto [slot, found] = position(key);
    return found ? &members_[byKey_[slot]].second : nullptr;
}

JSONValue *JSONObject::operator[](std::string_view key) {
    const auto [slot, found] = position(key);
    return found ? &members_[byKey_[slot]].second : nullptr;
}

void JSONObject::set(std::string_view key, std::optional<JSONValue> value) {
    const auto [slot, found] = position(key);
    if (found) {
        const std::size_t index = byKey_[slot];
        if (value) {
            members_[index].second = std::move(*value);
            return;
        }
        members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(index));
        byKey_.erase(byKey_.begin() + static_cast<std::ptrdiff_t>(slot));
        // Members behind the erased one moved down by one, so their positions follow. For members
        // b, a, c the index is 1, 0, 2; removing b leaves 1, 2, which becomes 0, 1.
        for (auto &position : byKey_) {
            if (position > index) {
                --position;
            }
        }
        return;
    }
    if (value) {
        members_.emplace_back(std::string(key), std::move(*value));
        // The slot found before the append is still right, because appending changes no existing
        // position.
        byKey_.insert(byKey_.begin() + static_cast<std::ptrdiff_t>(slot), members_.size() - 1);
    }
}

void JSONObject::remove(std::string_view key) { set(key, std::nullopt); }

void JSONObject::merge(const JSONObject &other) {
    if (&other == this) {
        return; // every member would be replaced by itself
    }
    for (const auto &[key, value] : other.members_) {
        set(key, value);
    }
}

bool operator==(const JSONObject &a, const JSONObject &b) {
    // Equal sizes also mean equally long indexes, so one slot counter stays in range for both.
    if (a.members_.size() != b.members_.size()) {
        return false;
    }
    // Both indexes run in key order, so equal key sets line up slot by slot.
    for (std::size_t slot = 0; slot < a.byKey_.size(); ++slot) {
        const auto &left = a.members_[a.byKey_[slot]];
        const auto &right = b.members_[b.byKey_[slot]];
        if (left.first != right.first || !(left.second == right.second)) {
            return false;
        }
    }
    return true;
}

} // namespace moorlane
