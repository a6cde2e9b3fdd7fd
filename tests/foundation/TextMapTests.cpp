#include "foundation/Coding.h"
#include "foundation/TextMap.h"

#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Reference = std::map<std::string, std::string>;

Reference entriesOf(const TextMap &map) {
    Reference entries;
    for (const auto &[key, value] : map) {
        EXPECT_TRUE(entries.empty() || std::prev(entries.end())->first < key) << key;
        entries.emplace(key, value);
    }
    return entries;
}

// Every change the map offers, at random against a std::map doing the same, with copies taken
// along the way: after each step the map holds what the std::map holds, in its order, finds
// what it finds, and every copy taken before still holds what it held then. Keys overlap enough
// that most changes meet a key already there; long values make the buffer compact now and then.
TEST(TextMap, ChangesAsAStdMapDoesAndLeavesItsCopiesAsTheyWere) {
    std::mt19937 random(0x7e47);
    const auto text = [&](int spread) {
        std::string made = "k" + std::to_string(random() % static_cast<unsigned>(spread));
        if (random() % 4 == 0) {
            made.append(random() % 300, static_cast<char>('a' + random() % 26));
        }
        return made;
    };
    TextMap map;
    Reference reference;
    std::vector<std::pair<TextMap, Reference>> copies;
    for (int step = 0; step < 4000; ++step) {
        const std::string key = text(60);
        const std::string value = text(1000);
        switch (random() % 8) {
        case 0:
            EXPECT_EQ(map.insert_or_assign(key, value).second,
                      reference.insert_or_assign(key, value).second);
            break;
        case 1:
            EXPECT_EQ(map.try_emplace(key, value).second, reference.try_emplace(key, value).second);
            break;
        case 2:
            map[key] = value;
            reference[key] = value;
            break;
        case 3:
            EXPECT_EQ(map.erase(key), reference.erase(key));
            break;
        case 4:
            if (!reference.empty()) {
                const std::size_t at = random() % reference.size();
                map.erase(map.begin() + static_cast<std::ptrdiff_t>(at));
                reference.erase(std::next(reference.begin(), static_cast<std::ptrdiff_t>(at)));
            }
            break;
        case 5: {
            const char last = key.back();
            EXPECT_EQ(
                erase_if(map, [&](const TextMap::Entry &e) { return e.second.back() == last; }),
                std::erase_if(reference, [&](const auto &e) { return e.second.back() == last; }));
            break;
        }
        case 6:
            // A value from the map itself, and a key it holds given as a view of its own text:
            // the buffer they lie in may move while they are written.
            if (!reference.empty()) {
                const auto from = map.begin() + static_cast<std::ptrdiff_t>(random() % map.size());
                const std::string fromKey(from->first);
                const std::string fromValue(from->second);
                map.insert_or_assign(from->first, from->second);
                map[key] = map.at(fromKey);
                reference[key] = fromValue;
            }
            break;
        case 7:
            copies.emplace_back(map, reference);
            break;
        }
        ASSERT_EQ(entriesOf(map), reference) << "step " << step;
        ASSERT_EQ(map.size(), reference.size());
        EXPECT_EQ(map.contains(key), reference.contains(key));
        if (reference.contains(key)) {
            EXPECT_EQ(map.at(key), reference.at(key));
            EXPECT_EQ(map.find(key)->first, key);
        } else {
            EXPECT_EQ(map.find(key), map.end());
            EXPECT_THROW((void)map.at(key), std::out_of_range);
        }
    }
    for (const auto &[copy, held] : copies) {
        EXPECT_EQ(entriesOf(copy), held);
    }
    EXPECT_GT(copies.size(), 100u);
}

// A copy shares the lists until either side changes, and equal maps compare equal whether they
// share or not; the bytes of the texts count, in order.
TEST(TextMap, ComparesByItsEntriesAndSharesUntilChanged) {
    const TextMap a{{"b", "2"}, {"a", "1"}, {"a", "ignored"}};
    EXPECT_EQ(entriesOf(a), (Reference{{"a", "1"}, {"b", "2"}}));
    TextMap b = a;
    EXPECT_TRUE(b.sharesWith(a));
    EXPECT_EQ(b, a);
    b["b"] = "2";
    EXPECT_EQ(b, a);
    b["b"] = "3";
    EXPECT_FALSE(b.sharesWith(a));
    EXPECT_NE(b, a);
    EXPECT_EQ(a.at("b"), "2");
    EXPECT_EQ((TextMap{{"a", "1"}, {"b", "2"}}), a);
    EXPECT_NE((TextMap{{"a", "1"}}), a);
    EXPECT_NE((TextMap{{"a", "1"}, {"c", "2"}}), a);
    EXPECT_EQ(TextMap(), TextMap(Reference{}));
    // In any order, the first of a key given twice kept.
    EXPECT_EQ(entriesOf(TextMap(std::vector<std::pair<std::string, std::string>>{
                  {"b", "1"}, {"c", "4"}, {"a", "2"}, {"b", "3"}})),
              (Reference{{"a", "2"}, {"b", "1"}, {"c", "4"}}));
    EXPECT_EQ(a.textSize(), 4u);
    TextMap emptied = a;
    emptied.erase("a");
    emptied.erase("b");
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(emptied, TextMap());
}

// Read from a document as a std::map of texts is, from either kind of decoder; a value that is
// not a text is refused at its member.
TEST(TextMap, DecodesAsAMapOfTexts) {
    const std::string text = R"({"m": {"z": "last", "a": "first", "\u00e9": "\n"}})";
    const nlohmann::json json = nlohmann::json::parse(text);
    const auto tree = parseTree(text, 16);
    ASSERT_TRUE(tree);
    const Reference expected = Decoder(json).decode<Reference>("m");
    EXPECT_EQ(entriesOf(Decoder(json).decode<TextMap>("m")), expected);
    EXPECT_EQ(entriesOf(Decoder(*tree).decode<TextMap>("m")), expected);
    const nlohmann::json wrong = nlohmann::json::parse(R"({"m": {"a": "fine", "b": 1}})");
    try {
        (void)Decoder(wrong).decode<TextMap>("m");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError &error) {
        EXPECT_EQ(renderCodingPath(error.codingPath()), "m.b");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
