/*
 * Keeps small typed values per key, either in the platform's user defaults or in a map in memory.
 * Every read and write first asks defaults() which of the two applies, so the choice is made anew
 * on each call. Reads are strict about type: a value of another kind mostly reads as nothing, and
 * string() alone converts numbers.
 */
#include "Moorlane/support/MachineState.h"

#include "platform/Platform.h"
#include "platform/system/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <map>
#include <variant>

namespace moorlane {

namespace {

using Stored = std::variant<bool, std::string, Bytes, std::vector<std::string>>;

// Starts in memory, so nothing reaches the user defaults until setPersists(true) is called.
struct State {
    bool persists = false;
    std::map<MachineState::Key, Stored> memory;
};

State &state() {
    static State process;
    return process;
}

// The user defaults while the state persists; nullptr while it lives in memory. A record
// without defaults (a control call's) keeps even a persisting state in memory.
platform::UserDefaults *defaults() {
    return state().persists ? platform::Platform::current().defaults.get() : nullptr;
}

std::optional<nlohmann::json> stored(MachineState::Key key) {
    // Dereferences defaults() without a test, so callers must have found it non-null first, as
    // each reader below does.
    return defaults()->value(rawValue(key));
}

template <class T> std::optional<T> remembered(MachineState::Key key) {
    const auto &memory = state().memory;
    const auto found = memory.find(key);
    if (found == memory.end()) {
        return std::nullopt;
    }
    // The last write decides the type held: a key set as a string reads as nothing when asked for
    // as a boolean.
    if (const T *value = std::get_if<T>(&found->second)) {
        return *value;
    }
    return std::nullopt;
}

void write(MachineState::Key key, std::optional<Stored> value) {
    if (platform::UserDefaults *store = defaults()) {
        // An empty value removes the key, in the defaults as in memory.
        if (!value) {
            store->remove(rawValue(key));
            return;
        }
        std::visit(
            [&](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                // Bytes are wrapped by dataValue() so that data() can get them back through
                // bytesOf(); the other types convert to JSON directly.
                if constexpr (std::is_same_v<T, Bytes>) {
                    store->set(rawValue(key), platform::UserDefaults::dataValue(v));
                } else {
                    store->set(rawValue(key), nlohmann::json(v));
                }
            },
            *value);
        return;
    }
    if (!value) {
        state().memory.erase(key);
    } else {
        state().memory[key] = std::move(*value);
    }
}

} // namespace

bool MachineState::persists() { return state().persists; }

// Only flips the switch and moves no values. What was written in memory is hidden while the
// defaults are in use and shows again when they are not.
void MachineState::setPersists(bool persists) { state().persists = persists; }

void MachineState::forgetMemory() { state().memory.clear(); }

// Unset, of another type and false all read as false here; optionalBool() tells a stored false
// from the other two.
bool MachineState::boolean(Key key) { return optionalBool(key).value_or(false); }

std::optional<bool> MachineState::optionalBool(Key key) {
    if (defaults() == nullptr) {
        return remembered<bool>(key);
    }
    const auto value = stored(key);
    if (!value || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> MachineState::string(Key key) {
    if (defaults() == nullptr) {
        return remembered<std::string>(key);
    }
    const auto value = stored(key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    // A number written by another hand reads as its text, as the defaults convert it.
    if (value->is_number_integer()) {
        // Unsigned values are read as such because the upper half of their range does not fit a
        // signed one: 18446744073709551615 would come out as -1.
        return value->is_number_unsigned() ? std::to_string(value->get<std::uint64_t>())
                                           : std::to_string(value->get<std::int64_t>());
    }
    if (value->is_number_float()) {
        return value->dump();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> MachineState::strings(Key key) {
    if (defaults() == nullptr) {
        return remembered<std::vector<std::string>>(key);
    }
    const auto value = stored(key);
    if (!value || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (const auto &element : *value) {
        // One element that is not a string voids the whole list: ["a", 3] reads as nothing, not as
        // ["a"]. An empty array still reads as an empty list.
        if (!element.is_string()) {
            return std::nullopt;
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::optional<Bytes> MachineState::data(Key key) {
    if (defaults() == nullptr) {
        return remembered<Bytes>(key);
    }
    const auto value = stored(key);
    return value ? platform::UserDefaults::bytesOf(*value) : std::nullopt;
}

// A boolean has no empty form here, so false is stored as a value and does not clear the key.
void MachineState::set(bool value, Key key) { write(key, Stored(value)); }

void MachineState::set(const std::optional<std::string> &value, Key key) {
    write(key, value ? std::optional<Stored>(*value) : std::nullopt);
}

void MachineState::set(const std::optional<Bytes> &value, Key key) {
    write(key, value ? std::optional<Stored>(*value) : std::nullopt);
}

void MachineState::set(const std::optional<std::vector<std::string>> &value, Key key) {
    write(key, value ? std::optional<Stored>(*value) : std::nullopt);
}

} // namespace moorlane
