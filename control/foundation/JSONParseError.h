// The error of the control layer's JSON reader (JSONValue::parse).
//
// `description` is one line that says what is wrong and at which byte, ending in a full stop;
// callers embed it in their own messages. `kind` tells the cases apart for code that must.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace moorlane {

class JSONParseError : public std::exception {
  public:
    enum class Kind {
        syntax,            // not one JSON value (including empty input and trailing text)
        notUTF8,           // bytes that are not UTF-8, a byte-order mark, UTF-16 or UTF-32 text
        unpairedSurrogate, // a \u escape of a surrogate without its partner
        tooDeep,           // arrays and objects nested 512 or more levels
        numberOutOfRange,  // a number beyond the range of a 64-bit float
    };

    JSONParseError(Kind kind, std::size_t offset, std::string description)
        : kind(kind), offset(offset), description(std::move(description)) {}

    const char *what() const noexcept override { return description.c_str(); }

    Kind kind;
    std::size_t offset; // byte offset in the input where the fault was found
    std::string description;
};

} // namespace moorlane
