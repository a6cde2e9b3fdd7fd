// Random damage to JSON documents for the fuzz tests of their readers: one structural change to
// a parsed document (odd values, removed members, repeated IDs, lists past their limits, nesting
// near the depth limit) or one change to its bytes.
//
//     Mutator mutator(seed);
//     mutator.mutate(document);            // a json value
//     mutator.mutateText(text);            // its written form
//     std::string text = mutator.damagedText(seeds);   // both, on one of the seeds
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace moorlane::testing {

using nlohmann::json;

// Every value in the document, found by walking it; pointers into `document`.
inline void collect(json &value, std::vector<json *> &all) {
    all.push_back(&value);
    if (value.is_object() || value.is_array()) {
        for (auto &child : value) {
            collect(child, all);
        }
    }
}

inline void collectIDs(json &value, std::vector<json *> &ids) {
    if (value.is_object()) {
        for (auto &[key, child] : value.items()) {
            if ((key == "id" || key == "primaryTabID") && child.is_string()) {
                ids.push_back(&child);
            } else {
                collectIDs(child, ids);
            }
        }
    } else if (value.is_array()) {
        for (auto &child : value) {
            collectIDs(child, ids);
        }
    }
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

    json oddValue() {
        switch (below(16)) {
        case 0:
            return nullptr;
        case 1:
            return true;
        case 2:
            return 0;
        case 3:
            return -1;
        case 4:
            return 1e308;
        case 5:
            return -1e308;
        case 6:
            return std::numeric_limits<std::int64_t>::max();
        case 7:
            return std::numeric_limits<std::int64_t>::min();
        case 8:
            return std::numeric_limits<std::uint64_t>::max();
        case 9:
            return 3.5;
        case 10:
            return "";
        case 11:
            return "top";
        case 12:
            return json::array();
        case 13:
            return json::object();
        case 14: {
            // Nested near and past the depth a reader accepts.
            json nested = "x";
            const std::size_t depth = 100 + below(60);
            for (std::size_t i = 0; i < depth; ++i) {
                // Moved in, not copied: copying the whole value at every level would cost the
                // square of the depth.
                json wrapped = i % 2 ? json::array() : json::object();
                if (i % 2) {
                    wrapped.push_back(std::move(nested));
                } else {
                    wrapped["items"] = std::move(nested);
                }
                nested = std::move(wrapped);
            }
            return nested;
        }
        default:
            return std::string(below(300), 'a');
        }
    }

    // One structural change to the parsed document.
    void mutate(json &document) {
        std::vector<json *> all;
        collect(document, all);
        json &target = *all[below(all.size())];
        switch (below(6)) {
        case 0:
            target = oddValue();
            break;
        case 1:
            if (target.is_object() && !target.empty()) {
                auto member = target.begin();
                std::advance(member, static_cast<std::ptrdiff_t>(below(target.size())));
                target.erase(member);
            }
            break;
        case 2: {
            std::vector<json *> ids;
            collectIDs(document, ids);
            if (ids.size() >= 2) {
                *ids[below(ids.size())] = *ids[below(ids.size())];
            }
            break;
        }
        case 3:
            // Repeated entries: repeated IDs, and lists past their limits.
            if (target.is_array() && !target.empty()) {
                const json copy = target[below(target.size())];
                const std::size_t times = 1 + below(below(8) == 0 ? 70 : 3);
                for (std::size_t i = 0; i < times; ++i) {
                    target.push_back(copy);
                }
            }
            break;
        case 4:
            if (target.is_object()) {
                target[std::string(1, static_cast<char>('a' + below(26)))] = oddValue();
            }
            break;
        default:
            if (target.is_string()) {
                target = target.get<std::string>() + "\u200b";
            } else if (target.is_number()) {
                target = -target.get<double>() * 1e10;
            }
        }
    }

    // One of the seeds with one to three structural changes, written compactly, and one time in
    // four with its bytes changed too.
    std::string damagedText(const std::vector<json> &seeds) {
        json document = seeds[below(seeds.size())];
        const std::size_t changes = 1 + below(3);
        for (std::size_t i = 0; i < changes; ++i) {
            mutate(document);
        }
        std::string text = document.dump();
        if (below(4) == 0) {
            mutateText(text);
        }
        return text;
    }

    // One change to the bytes.
    void mutateText(std::string &text) {
        if (text.empty()) {
            return;
        }
        switch (below(4)) {
        case 0:
            text.resize(below(text.size()));
            break;
        case 1:
            text[below(text.size())] = static_cast<char>(random_() & 0xff);
            break;
        case 2:
            text.insert(below(text.size()), "1e400");
            break;
        default: {
            // A member repeated; the parser keeps the last.
            const std::size_t at = text.find("\"docks\"");
            if (at != std::string::npos) {
                text.insert(at, "\"docks\": 5, ");
            }
        }
        }
    }

  private:
    std::mt19937_64 random_;
};

} // namespace moorlane::testing
