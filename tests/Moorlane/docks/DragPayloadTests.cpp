// The drag payload: every shape written and read back, the strict refusals, the size cap, and
// a payload honoured only from a drag that began in this process and decoded once per drag.
#include "Moorlane/docks/DragPayload.h"

#include "foundation/Coding.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedPasteboards.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const char *const dockText = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
const char *const itemText = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";

ContentContext sampleContext() {
    return ContentContext{
        .store = {Uuid::random(), *Url::parse("file:///home/u/.config/Moorlane/settings.json")},
        .arrangement = ArrangementScope::preset(3),
        .setID = Uuid::random(),
        .tabID = Uuid::random(),
        .contentRevision = 18446744073709551615ULL,
        .arrangementGeneration = 7};
}

std::string sourceJSON() {
    return R"({"store":{"documentID":"11111111-2222-4333-8444-555555555555",)"
           R"("effectiveURL":"moorlane-unbound:settings"},"arrangement":{"current":{}},)"
           R"("setID":"21111111-2222-4333-8444-555555555555",)"
           R"("tabID":"31111111-2222-4333-8444-555555555555",)"
           R"("contentRevision":4,"arrangementGeneration":0})";
}

std::optional<DragPayload> fromText(const std::string &text) {
    return DragPayload::fromData(
        std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

TEST(DragPayload, EveryShapeRoundTripsCompactWithAbsentKeysLeftOut) {
    const Uuid dock = *Uuid::parse(dockText);
    const std::vector<DragPayload> shapes = {
        {.dockID = dock},
        {.dockID = dock, .itemID = Uuid::random()},
        {.dockID = dock, .path = "/Applications/Atlas.app"},
        {.dockID = dock,
         .itemID = Uuid::random(),
         .path = "/a \"quoted\"\n/ü",
         .groupID = Uuid::random(),
         .source = sampleContext()},
        {.dockID = dock, .itemID = Uuid::random(), .source = sampleContext()},
    };
    for (const DragPayload &payload : shapes) {
        const auto text = payload.encoded();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->find('\n'), std::string::npos) << *text;
        EXPECT_EQ(text->find("null"), std::string::npos) << *text;
        EXPECT_EQ(fromText(*text), payload) << *text;
    }
    // Only the dock: one key, the UUID upper-case.
    EXPECT_EQ(*DragPayload{.dockID = dock}.encoded(),
              std::string(R"({"dockID":")") + dockText + "\"}");

    // The pasteboard item carries the payload alone, under the private type.
    const auto item = shapes[3].pasteboardItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->data.size(), 1u);
    EXPECT_EQ(item->data.begin()->first, DragPayload::pasteboardType);
    EXPECT_EQ(DragPayload::fromData(item->data.begin()->second), shapes[3]);

    // A path that is not UTF-8 cannot be written: no item, so no drag.
    const DragPayload unwritable{.dockID = dock, .path = std::string("/tmp/\xFF")};
    EXPECT_FALSE(unwritable.encoded());
    EXPECT_FALSE(unwritable.pasteboardItem());
}

TEST(DragPayload, ReadsLenientlyWhereAllowedAndRefusesTheWholePayloadOtherwise) {
    const std::string dock = std::string("\"dockID\":\"") + dockText + "\"";
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"{" + dock + "}", true},
        // Lower-case UUIDs, nulls as absent, unknown keys ignored.
        {R"({"dockID":"6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"})", true},
        {"{" + dock + R"(,"itemID":null,"path":null,"groupID":null,"source":null})", true},
        {"{" + dock + R"(,"extra":[1,2,{"x":null}]})", true},
        {"{" + dock + R"(,"source":)" + sourceJSON() + "}", true},
        // Not one object.
        {"", false},
        {"[" + std::string("{") + dock + "}]", false},
        {"\"" + std::string(dockText) + "\"", false},
        {"{" + dock + "} {}", false},
        {"{" + dock + std::string("}\0", 2), false},
        // The dock missing, null or malformed.
        {"{}", false},
        {R"({"dockID":null})", false},
        {R"({"dockID":"not-a-uuid"})", false},
        {R"({"dockID":42})", false},
        // Wrong types of the optional fields refuse everything.
        {"{" + dock + R"(,"itemID":"nope"})", false},
        {"{" + dock + R"(,"itemID":17})", false},
        {"{" + dock + R"(,"groupID":"6F1C2A3B-4D5E-4F60-8172"})", false},
        {"{" + dock + R"(,"path":["/a"]})", false},
        {"{" + dock + R"(,"path":"/a\udc80"})", false},
        {"{" + dock + R"(,"source":{}})", false},
        {"{" + dock + R"(,"source":"current"})", false},
        // A context whose arrangement names both scopes, or misses a key, or has a bad counter.
        {"{" + dock + R"(,"source":)" +
             [] {
                 std::string s = sourceJSON();
                 s.replace(s.find(R"({"current":{}})"), 14,
                           R"({"current":{},"preset":{"slot":1}})");
                 return s;
             }() +
             "}",
         false},
        {"{" + dock + R"(,"source":)" +
             [] {
                 std::string s = sourceJSON();
                 s.replace(s.find(R"(,"arrangementGeneration":0)"), 26, "");
                 return s;
             }() +
             "}",
         false},
        {"{" + dock + R"(,"source":)" +
             [] {
                 std::string s = sourceJSON();
                 s.replace(s.find(R"("contentRevision":4)"), 19, R"("contentRevision":-1)");
                 return s;
             }() +
             "}",
         false},
        // Nesting deeper than any reader accepts.
        {"{" + dock + R"(,"extra":)" + std::string(200, '[') + std::string(200, ']') + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "payload: " << c.text);
        EXPECT_EQ(fromText(c.text).has_value(), c.accepted);
    }
    const auto nulls = fromText("{" + dock + R"(,"itemID":null,"path":"/x"})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->itemID);
    EXPECT_EQ(nulls->path, "/x");
    EXPECT_EQ(fromText("{" + dock + R"(,"source":)" + sourceJSON() + "}")->source->contentRevision,
              4u);
}

TEST(DragPayload, AnythingLargerThanTheCapIsNoPayload) {
    const std::string head = std::string(R"({"dockID":")") + dockText + R"(","path":")";
    const auto padded = [&](std::size_t total) {
        return head + std::string(total - head.size() - 2, 'a') + "\"}";
    };
    EXPECT_TRUE(fromText(padded(DragPayload::maxDataBytes)));
    EXPECT_FALSE(fromText(padded(DragPayload::maxDataBytes + 1)));
}

TEST(DragPayload, MangledBytesNeverCrashAndWhatReadsWritesBackTheSame) {
    const DragPayload valid{.dockID = Uuid::random(),
                            .itemID = Uuid::random(),
                            .path = "/Applications/Atlas.app",
                            .groupID = Uuid::random(),
                            .source = sampleContext()};
    const std::string text = *valid.encoded();
    std::mt19937 random(20261217);
    std::string alphabet = "{}[]\":,0123456789-nulltruefalse\\uABCDEF \xff";
    alphabet.push_back('\0');
    int read = 0;
    for (int round = 0; round < 1000; ++round) {
        std::string mangled = text;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits && !mangled.empty(); ++edit) {
            const std::size_t at = random() % mangled.size();
            switch (random() % 3) {
            case 0:
                mangled.erase(at, 1 + random() % 8);
                break;
            case 1:
                mangled.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            default:
                mangled[at] = alphabet[random() % alphabet.size()];
            }
        }
        const auto payload = fromText(mangled);
        if (payload) {
            ++read;
            const auto again = payload->encoded();
            ASSERT_TRUE(again) << mangled;
            EXPECT_EQ(fromText(*again), payload) << mangled;
        }
    }
    // Some mangled texts still are payloads (a changed digit of a UUID), most are not.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 1000);
}

// A pasteboard that counts how often its data is asked for.
class CountingPasteboard final : public platform::Pasteboard {
  public:
    explicit CountingPasteboard(platform::Pasteboard &inner) : inner_(inner) {}
    std::int64_t changeCount() const override { return inner_.changeCount(); }
    void clear() override { inner_.clear(); }
    void write(std::vector<platform::PasteboardItem> items) override {
        inner_.write(std::move(items));
    }
    std::optional<Bytes> data(std::string_view type) const override {
        ++reads;
        return inner_.data(type);
    }
    std::optional<std::string> string(std::string_view type) const override {
        return inner_.string(type);
    }
    std::vector<Url> urls(bool fileURLsOnly) const override { return inner_.urls(fileURLsOnly); }
    std::optional<std::int32_t> writerPID() const override { return inner_.writerPID(); }

    mutable int reads = 0;

  private:
    platform::Pasteboard &inner_;
};

TEST(DragPayload, HonouredOnlyFromThisProcessAndDecodedOncePerDrag) {
    platform::sim::CallLog log;
    platform::sim::SimulatedPasteboard board(log, 400);
    CountingPasteboard counted(board);
    const DragPayload payload{.dockID = Uuid::random(), .itemID = Uuid::random()};
    counted.write({*payload.pasteboardItem()});

    // Another application put our type on its drag: it is only what else it carries.
    EXPECT_FALSE(DragPayload::read(counted, false));
    EXPECT_EQ(DragPayload::read(counted, true), payload);

    DragPayloadReader reader;
    counted.reads = 0;
    for (int update = 0; update < 20; ++update) {
        const DragPayload *read = reader.payload(counted, true);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, payload);
    }
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(reader.payload(counted, false), nullptr);

    // New content on the pasteboard, or a new drag after reset, is read afresh.
    const DragPayload next{.dockID = Uuid::random(), .path = "/tmp/x"};
    counted.clear();
    counted.write({*next.pasteboardItem()});
    EXPECT_EQ(*reader.payload(counted, true), next);
    reader.reset();
    counted.reads = 0;
    EXPECT_EQ(*reader.payload(counted, true), next);
    EXPECT_EQ(counted.reads, 1);

    // Files only: no payload, and none is looked for again during the drag.
    counted.clear();
    counted.write({platform::PasteboardItem::url(Url::fileURL("/tmp/a"))});
    reader.reset();
    EXPECT_EQ(reader.payload(counted, true), nullptr);
    EXPECT_EQ(reader.payload(counted, true), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
