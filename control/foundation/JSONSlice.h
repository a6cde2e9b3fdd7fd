// One value of a JSON text that the strict reader accepts, found by its bytes: the members and
// elements of a message are looked up without building the values around them, and only the
// parts worth having are built. A line of many MiB whose bulk nobody reads then costs no more
// memory than its own bytes.
//
//     JSONValue::check(line);                  // throws JSONParseError as parse would
//     const JSONSlice message(line);
//     if (std::optional<JSONSlice> method = message.member("method");
//         method && method->kind() == JSONSlice::Kind::string) {
//         const JSONValue name = method->value();   // built: this member alone
//     }
//
// Only for text that JSONValue::check (or parse) has accepted: on other text the answers are
// unspecified, though nothing outside the text is ever read. Keys match as the reader reads
// them, with their escapes undone and the last of repeated members winning.
//
//     message.member("document")->compactText(limit);   // what serialized() would write
#pragma once

#include "control/foundation/JSONValue.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class JSONSlice {
  public:
    enum class Kind { object, array, string, number, boolean, null };

    // The one value of `text`; the blanks around it are left out.
    explicit JSONSlice(std::string_view text);

    Kind kind() const;
    // The value's own bytes.
    std::string_view text() const { return text_; }
    // The value built, by JSONValue::parse of its bytes.
    JSONValue value() const;

    // The value of the last member with this key; nothing for a missing key or another kind.
    std::optional<JSONSlice> member(std::string_view key) const;
    // The same for several keys in one pass over the object, in the order of the keys.
    std::vector<std::optional<JSONSlice>>
    members(std::initializer_list<std::string_view> keys) const;
    // The members of an object in order, each handed to `each` with its key as written (a string
    // slice, quotes included) until it answers false.
    void forEachMember(
        const std::function<bool(const JSONSlice &key, const JSONSlice &value)> &each) const;
    // The elements of an array in order, each handed to `each` until it answers false.
    void forEachElement(const std::function<bool(const JSONSlice &)> &each) const;
    // The number of elements of an array (0 for another kind), counted no further than
    // atMost + 1.
    std::size_t elementCount(std::size_t atMost) const;
    // What building the value would make: the value itself and every value and key inside it,
    // counted no further than atMost + 1.
    std::size_t valueCount(std::size_t atMost) const;
    // The value's compact text, byte for byte as value().serialized() writes it, made from its
    // bytes without building the value: besides the text only the positions of the members of
    // the objects being written are held, to put their keys in order. A text longer than atMost
    // is cut after atMost + 1 bytes, which is enough to tell that it is too long.
    std::string compactText(std::size_t atMost) const;

  private:
    std::string_view text_;
};

} // namespace moorlane
