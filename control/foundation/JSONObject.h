// The control layer's JSON object: members in the order their keys were first set.
//
// Results, errors and schemas come out in a designed order, so the object keeps the order in
// which each key first appeared; setting a key again replaces its value in place.
//
//     JSONObject error{{"code", "not_found"}, {"message", "No dock \"Work\"."}};
//     error.set("hint", "Run list_docks.");        // appended after "message"
//     error.set("code", "invalid_argument");       // replaced, still first
//     error.set("hint", std::nullopt);             // removed
//     error.set("details", JSONValue());           // a member whose value is null
//     error.set("details", {});                    // removed: {} is "no value", not null
//
// Equality ignores the order of the keys (see JSONValue for how values compare).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class JSONValue;

class JSONObject {
  public:
    using Member = std::pair<std::string, JSONValue>;

    JSONObject();
    JSONObject(std::initializer_list<Member> pairs);
    // Applies the pairs in order: a repeated key keeps its first position and its last value.
    explicit JSONObject(std::vector<Member> pairs);

    JSONObject(const JSONObject &);
    JSONObject(JSONObject &&) noexcept;
    JSONObject &operator=(const JSONObject &);
    JSONObject &operator=(JSONObject &&) noexcept;
    ~JSONObject();

    std::vector<std::string> keys() const;
    std::size_t count() const;
    bool isEmpty() const;

    // The member's value, or a null pointer when no member has exactly this key.
    const JSONValue *operator[](std::string_view key) const;
    JSONValue *operator[](std::string_view key);
    bool contains(std::string_view key) const;

    // Writes a member: a new key goes to the end, an existing one keeps its place. No value
    // (std::nullopt) removes the member; a JSON null is stored as a member.
    void set(std::string_view key, std::optional<JSONValue> value);
    void remove(std::string_view key);

    // The members in the order of keys().
    const std::vector<Member> &pairs() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    // Applies other's members in other's order as set() does; values are replaced whole.
    void merge(const JSONObject &other);

    friend bool operator==(const JSONObject &a, const JSONObject &b);

  private:
    friend class JSONReader;

    // Members already sorted by key without repeats, as the reader makes them.
    static JSONObject fromSortedMembers(std::vector<Member> members);

    // The slot in byKey_ where key is or would be, and whether it is there.
    std::pair<std::size_t, bool> position(std::string_view key) const;

    std::vector<Member> members_;
    // Positions into members_, ordered by key, so lookups are logarithmic at any size.
    std::vector<std::size_t> byKey_;
};

} // namespace moorlane
