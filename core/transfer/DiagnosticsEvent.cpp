/*
 * Converts events to JSON objects and back, with each enum value written as its raw text from the
 * tables in the header. Decoding checks the set of keys first and then each value's type, and it
 * throws at the first mismatch, so a caller gets a whole event or none.
 */
#include "core/transfer/DiagnosticsEvent.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace moorlane::diagnostics {

namespace {

template <RawEnumeration E> E rawCase(const nlohmann::json &object, const char *key) {
    const auto &value = object.at(key);
    if (!value.is_string()) {
        throw std::invalid_argument(std::string(key) + " is not a text");
    }
    if (auto known = fromRaw<E>(value.get_ref<const std::string &>())) {
        return *known;
    }
    throw std::invalid_argument(std::string(key) + " is not a known case");
}

// The unsigned test must come first: the library's is_number_integer is true for unsigned numbers
// as well, and would let a value above INT64_MAX through without a range check. A parsed 3.0 is a
// float and is refused.
std::int64_t integer(const nlohmann::json &object, const char *key) {
    const auto &value = object.at(key);
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
            throw std::invalid_argument(std::string(key) + " is out of range");
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    throw std::invalid_argument(std::string(key) + " is not an integer");
}

// These names must stay the same as the keys encode() writes, or decodeEvent refuses the encoder's
// own output.
constexpr std::string_view eventKeys[] = {"after", "before", "display", "dock", "elapsedMS",
                                          "kind",  "reason", "session", "time"};

} // namespace

std::optional<std::string> Snapshot::includedText(bool include) const {
    if (include && available) {
        return text;
    }
    return std::nullopt;
}

nlohmann::json encode(const Event &event) {
    return nlohmann::json{
        {"after", rawValue(event.after)},
        {"before", rawValue(event.before)},
        {"display", event.display},
        {"dock", event.dock},
        {"elapsedMS", event.elapsedMS},
        {"kind", rawValue(event.kind)},
        {"reason", rawValue(event.reason)},
        {"session", event.session.text()},
        {"time", event.time},
    };
}

Event decodeEvent(const nlohmann::json &object) {
    // The size check and the loop below work together: with nine distinct names all found among
    // nine members, there is no room for an unknown key.
    if (!object.is_object() || object.size() != std::size(eventKeys)) {
        throw std::invalid_argument("an event has exactly nine keys");
    }
    for (const std::string_view key : eventKeys) {
        if (!object.contains(key)) {
            throw std::invalid_argument("an event lacks " + std::string(key));
        }
    }
    Event event;
    const auto &time = object.at("time");
    if (!time.is_number()) {
        throw std::invalid_argument("time is not a number");
    }
    event.time = time.get<double>();
    // A parsed 5 passes here; a parsed -1 or 5.0 does not.
    if (!object.at("elapsedMS").is_number_unsigned()) {
        throw std::invalid_argument("elapsedMS is not an unsigned integer");
    }
    event.elapsedMS = object.at("elapsedMS").get<std::uint64_t>();
    const auto &session = object.at("session");
    // Stays empty both for a value that is no string and for a text that does not parse, so one
    // check below refuses both.
    std::optional<Uuid> parsed;
    if (session.is_string()) {
        parsed = Uuid::parse(session.get_ref<const std::string &>());
    }
    if (!parsed) {
        throw std::invalid_argument("session is not a UUID");
    }
    event.session = *parsed;
    event.kind = rawCase<Kind>(object, "kind");
    event.before = rawCase<State>(object, "before");
    event.after = rawCase<State>(object, "after");
    event.reason = rawCase<Reason>(object, "reason");
    event.dock = integer(object, "dock");
    event.display = integer(object, "display");
    return event;
}

} // namespace moorlane::diagnostics
