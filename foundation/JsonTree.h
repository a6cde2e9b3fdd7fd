// A parsed JSON document kept in a few flat lists instead of a node per value: the form the
// store's reader decodes a settings file from, where a tree of nlohmann values near the size
// limit takes a quarter of a million allocations and about twice the memory.
//
//     std::optional<JsonTree> tree = parseTree(text, 128);   // nullopt: refused
//     Decoder(*tree).decode<std::int64_t>("version");
//
// parseTree takes and refuses exactly what parseJSON (foundation/JSONParser.h) does, and keeps
// what nlohmann would build: the same number types, an object's members sorted by the bytes of
// their names, a name given twice holding its last value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class JsonTree {
  public:
    enum class Kind : std::uint8_t {
        null,
        boolean,
        signedInteger, // a negative whole number
        unsignedInteger,
        floating,
        string,
        array,
        object,
    };

    // One value: a scalar in place, a text or a container by its place in the tree's lists.
    struct Value {
        Kind kind = Kind::null;
        // An object's: a bit for each low half of the first byte of its members' names
        // (leadBit), so that most names asked for and absent are known absent at once.
        std::uint16_t leads = 0;
        // A container's element or member count; a text's length; a boolean's value.
        std::uint32_t count = 0;
        // A number's bits; where a text begins in the tree's texts, or a container's elements
        // or members in their lists.
        std::uint64_t payload = 0;

        bool boolean() const { return count != 0; }
        std::int64_t signedInteger() const { return static_cast<std::int64_t>(payload); }
        std::uint64_t unsignedInteger() const { return payload; }
        double floating() const { return std::bit_cast<double>(payload); }
    };

    struct Member {
        std::uint32_t nameAt = 0;
        std::uint32_t nameLength = 0;
        Value value;
    };

    const Value &root() const { return root_; }
    std::string_view name(const Member &member) const {
        return std::string_view(names_).substr(member.nameAt, member.nameLength);
    }
    std::string_view text(const Value &string) const {
        return std::string_view(texts_).substr(string.payload, string.count);
    }
    std::span<const Value> elements(const Value &array) const {
        return std::span<const Value>(elements_).subspan(array.payload, array.count);
    }
    // Sorted by the bytes of their names, no name twice.
    std::span<const Member> members(const Value &object) const {
        return std::span<const Member>(members_).subspan(object.payload, object.count);
    }
    // The member of that name, or none.
    const Member *member(const Value &object, std::string_view name) const;
    // Where a value lies in the text parsed: [begin, begin + length).
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;

        bool operator==(const Span &) const = default;
    };
    // One member of the root object a parse is told to watch (parseTree): where its value lies
    // is kept, and a value whose text is `known` is not parsed again. `known` is the text of an
    // array or an object that a parse with the same depth limit found there before (or empty);
    // the tree holds an empty array in its place.
    struct Watched {
        std::string_view name;
        std::string_view known;
    };
    // Of the watched member (its last, should the name repeat): where its value lies, and
    // whether that value was the known text, left unparsed. Nothing when the root object lacks
    // it or no member was watched.
    const std::optional<Span> &watchedSpan() const { return watchedSpan_; }
    bool tookKnown() const { return tookKnown_; }

    // The bit of Value::leads for a name beginning with `first`.
    static constexpr std::uint16_t leadBit(char first) {
        return static_cast<std::uint16_t>(1U << (static_cast<unsigned char>(first) & 0x0fU));
    }

  private:
    friend class JsonTreeBuilder;

    Value root_;
    std::vector<Value> elements_;
    std::vector<Member> members_;
    // Every value's text one after the other, as the names: a text of its own each would be an
    // allocation per identifier and path of a document, made and freed with the tree.
    std::string texts_;
    std::string names_;
    std::optional<Span> watchedSpan_;
    bool tookKnown_ = false;
};

// The tree of the whole text, or nothing when parseJSON would refuse it (or the text is too long
// for the tree's indices, 2 GiB).
std::optional<JsonTree> parseTree(std::string_view text, std::size_t maxDepth,
                                  const JsonTree::Watched *watched = nullptr);

} // namespace moorlane
