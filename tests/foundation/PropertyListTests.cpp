/*
 * Checks that property lists survive writing and reading in XML and binary form, that bad or
 * oversized input is refused with the right error kind, and that RawValue accessors keep kinds
 * apart. Valid values go through write and back through read and are compared whole. Other input
 * is put together by hand: xmlList wraps markup, while arrayObject encodes the index lists that
 * chain or a test lays out, and binaryOf joins the objects into a file. failureOf turns a refused
 * read into its kind, so each cap can be told from plain breakage. The tests share only constants,
 * so they can run in any order.
 */
#include "foundation/PropertyList.h"
#include "tests/foundation/RawValuePrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Emits the lowest `size` bytes, highest first: 0x0102 with size 4 becomes 00 00 01 02. Higher
// bytes are dropped silently, and `size` must not exceed 8, as shifting a 64-bit value by 64 or
// more is undefined. The shift counter is signed so that it can fall below zero and end the loop.
void appendBigEndian(Bytes &out, std::uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The inner text is inserted as it is, without escaping, so callers pass finished markup and can
// also pass broken markup on purpose.
std::string xmlList(std::string_view inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           std::string(inner) + "</plist>\n";
}

// A binary list written by hand, so that shapes the writer never makes (deep chains, shared
// and self-referring containers) can be read. Each object is given encoded; references are four
// bytes.
Bytes binaryOf(const std::vector<Bytes> &objects, std::uint64_t top) {
    Bytes out = bytesOf("bplist00");
    // Offsets count from the start of the file, header included, so the first object is at 8.
    std::vector<std::uint32_t> offsets;
    for (const Bytes &object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    // Taken before the offsets are appended, because the trailer must name the place where the
    // table starts, not where it ends.
    const std::uint64_t table = out.size();
    for (std::uint32_t offset : offsets) {
        appendBigEndian(out, offset, 4);
    }
    // The trailer is 32 bytes: six zeros, two size bytes and three eight-byte numbers. Readers
    // locate it from the end of the file, so nothing may be appended after it.
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    appendBigEndian(out, objects.size(), 8);
    // The top object is named by its index in `objects`, not by its offset.
    appendBigEndian(out, top, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// A count below 15 fits into the low half of the marker, so three references start with A3. From
// 15 on that half is all ones and the count follows as an integer object, here in four bytes: 15
// references start with AF 12 00 00 00 0F.
Bytes arrayObject(const std::vector<std::uint32_t> &refs) {
    Bytes out;
    if (refs.size() < 15) {
        out.push_back(static_cast<std::uint8_t>(0xA0 | refs.size()));
    } else {
        out.push_back(0xAF);
        out.push_back(0x12);
        appendBigEndian(out, refs.size(), 4);
    }
    for (std::uint32_t ref : refs) {
        // Four bytes must agree with the reference size that binaryOf puts in the trailer.
        appendBigEndian(out, ref, 4);
    }
    return out;
}

const Bytes trueObject{0x09};

// An array's position in the outer vector is the number others refer to it by. The numbers are not
// checked, which lets callers build shared and circular arrays.
Bytes binaryOfArrays(const std::vector<std::vector<std::uint32_t>> &objects, std::uint64_t top) {
    std::vector<Bytes> encoded;
    for (const auto &refs : objects) {
        encoded.push_back(arrayObject(refs));
    }
    return binaryOf(encoded, top);
}

// Arrays inside arrays, `levels` deep, the innermost one empty.
std::vector<std::vector<std::uint32_t>> chain(std::uint32_t levels) {
    // chain(3) gives {1}, {2}, {}: object 0 is the outermost, so callers pass 0 as the top.
    // Comparing i + 1 with `levels` avoids the wrap-around that levels - 1 would have at 0, so 0
    // gives a single empty array, just as 1 does.
    std::vector<std::vector<std::uint32_t>> objects;
    for (std::uint32_t i = 0; i + 1 < levels; ++i) {
        objects.push_back({i + 1});
    }
    objects.push_back({});
    return objects;
}

// Only PropertyListError is caught; another exception type escapes and fails the test. If the read
// succeeds, the failure is recorded and a kind is returned that no caller here expects, so the
// comparison fails as well.
PropertyListError::Kind failureOf(const Bytes &bytes) {
    try {
        PropertyList::read(bytes);
    } catch (const PropertyListError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "read succeeded";
    return PropertyListError::Kind::notWritable;
}

// Values are picked for what a careless conversion would lose: 9007199254740993 is 2^53 + 1, which
// a double cannot hold, the smallest 64-bit integer has no positive counterpart, and the dates lie
// one day either side of the reference date. Empty strings, arrays and dictionaries must come back
// as such and not vanish.
RawValue everyKind() {
    return RawValue::Dictionary{
        {"flag", true},
        {"off", false},
        {"count", std::int64_t{-42}},
        {"large", std::int64_t{9007199254740993}},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"ratio", 0.25},
        {"name", "Caf\xc3\xa9 \xe8\xa8\xad\xe5\xae\x9a"},
        {"empty", ""},
        {"blob", Bytes{0, 1, 2, 255}},
        {"when", RawValue::Date{-86400}},
        {"later", RawValue::Date{86400}},
        {"list", RawValue::Array{1, "two", RawValue::Array{}, RawValue::Dictionary{}}},
        {"nested", RawValue::Dictionary{{"inner", RawValue::Dictionary{{"x", 3.5}}}}},
    };
}

TEST(PropertyList, EveryKindRoundTripsInBothFormats) {
    for (PropertyList::Format format : {PropertyList::Format::xml, PropertyList::Format::binary}) {
        const Bytes written = PropertyList::write(everyKind(), format);
        // The format is not passed to read, which has to recognise it from the bytes. Equality
        // also covers the kind, so an integer that came back as a real would fail.
        EXPECT_EQ(PropertyList::read(written), everyKind());
    }
    EXPECT_TRUE(PropertyList::write(everyKind(), PropertyList::Format::binary).size() > 8);
}

TEST(PropertyList, ReadsHandWrittenXml) {
    const std::string xml = xmlList(R"(
        <!-- a comment with <dict> inside is no element -->
        <dict>
            <key>CFBundleIdentifier</key><string>com.example.pixel-forge</string>
            <key>CFBundleName</key><string><![CDATA[Pixel <Forge>]]></string>
            <key>LSMinimumSystemVersion</key><integer>-7</integer>
            <key>Scale</key><real>1.5</real>
            <key>Hidden</key><false/>
            <key>Icon</key><data>AAEC</data>
            <key>Built</key><date>2001-01-02T00:00:00Z</date>
            <key>Kinds</key><array><string>a</string><true/></array>
        </dict>)");
    const RawValue value = PropertyList::read(bytesOf(xml));
    // A fatal check, since the lines below dereference what find returns, and find gives null on a
    // value that is not a dictionary.
    ASSERT_NE(value.dictionary(), nullptr);
    EXPECT_EQ(*value.find("CFBundleIdentifier")->string(), "com.example.pixel-forge");
    EXPECT_EQ(*value.find("CFBundleName")->string(), "Pixel <Forge>");
    EXPECT_EQ(value.find("LSMinimumSystemVersion")->integer(), -7);
    EXPECT_EQ(value.find("Scale")->real(), 1.5);
    EXPECT_EQ(value.find("Hidden")->boolean(), false);
    EXPECT_EQ(*value.find("Icon")->data(), (Bytes{0, 1, 2}));
    // One day after the reference date, the start of 2001 in UTC, is 86400 seconds.
    EXPECT_EQ(value.find("Built")->date(), RawValue::Date{86400});
    EXPECT_EQ(*value.find("Kinds"), (RawValue::Array{"a", true}));
}

TEST(PropertyList, SizeCapIsExact) {
    // Trailing white space pads the list to exactly the cap; one more byte is refused before
    // parsing.
    const std::string head = xmlList("<string>x</string>");
    // The subtraction is unsigned, so the head has to be shorter than the cap.
    std::string padded = head + std::string(PropertyList::maxBytes - head.size(), ' ');
    ASSERT_EQ(padded.size(), PropertyList::maxBytes);
    EXPECT_EQ(*PropertyList::read(bytesOf(padded)).string(), "x");
    padded += ' ';
    EXPECT_EQ(failureOf(bytesOf(padded)), PropertyListError::Kind::tooLarge);
}

TEST(PropertyList, NestingCapHoldsInBothFormats) {
    // Builds `levels` arrays around one scalar. With `limit` arrays the list must still be read,
    // so the scalar inside does not count as a level of its own.
    const auto xmlArrays = [](std::size_t levels) {
        std::string inner;
        for (std::size_t i = 0; i < levels; ++i) {
            inner += "<array>";
        }
        inner += "<true/>";
        for (std::size_t i = 0; i < levels; ++i) {
            inner += "</array>";
        }
        return bytesOf(xmlList(inner));
    };
    const std::size_t limit = PropertyList::maxDepth;
    EXPECT_NO_THROW(PropertyList::read(xmlArrays(limit)));
    EXPECT_EQ(failureOf(xmlArrays(limit + 1)), PropertyListError::Kind::tooDeep);
    EXPECT_NO_THROW(PropertyList::read(binaryOfArrays(chain(limit), 0)));
    EXPECT_EQ(failureOf(binaryOfArrays(chain(limit + 1), 0)), PropertyListError::Kind::tooDeep);
    // Far beyond what the parser's own recursion survives.
    EXPECT_EQ(failureOf(binaryOfArrays(chain(20000), 0)), PropertyListError::Kind::tooDeep);
    EXPECT_EQ(failureOf(xmlArrays(20000)), PropertyListError::Kind::tooDeep);
    // The writer keeps to the same bound.
    RawValue deep = RawValue::Array{};
    // One array exists before the loop and each of the `limit` rounds wraps another around it,
    // which makes limit + 1 levels, the first depth to be refused.
    for (std::size_t i = 1; i <= limit; ++i) {
        deep = RawValue::Array{deep};
    }
    EXPECT_THROW(PropertyList::write(deep, PropertyList::Format::binary), PropertyListError);
}

TEST(PropertyList, SharedAndSelfReferringObjectsAreBounded) {
    // 40 levels of two references to the next level: 2^40 values once unfolded, in 300 bytes.
    std::vector<std::vector<std::uint32_t>> doubling;
    // Object i refers twice to object i + 1, and object 40 is the empty end. The nesting is
    // acyclic, so what has to stop the reader is a count of values as they are unfolded, not of
    // stored objects.
    for (std::uint32_t i = 0; i < 40; ++i) {
        doubling.push_back({i + 1, i + 1});
    }
    doubling.push_back({});
    EXPECT_EQ(failureOf(binaryOfArrays(doubling, 0)), PropertyListError::Kind::tooManyObjects);
    // A few levels of sharing stay readable: 2^5 empty arrays at the bottom.
    doubling.erase(doubling.begin(), doubling.end() - 6);
    // The six objects that remain still hold their old indexes, such as 36 in what is now object
    // 0, so they are renumbered. Object 0 now refers to 1 and object 4 to 5; object 5 stays empty.
    for (std::uint32_t i = 0; i + 1 < doubling.size(); ++i) {
        doubling[i] = {i + 1, i + 1};
    }
    const RawValue shared = PropertyList::read(binaryOfArrays(doubling, 0));
    ASSERT_NE(shared.array(), nullptr);
    EXPECT_EQ(shared.array()->size(), 2u);
    // A container that holds itself, directly or through another.
    EXPECT_EQ(failureOf(binaryOfArrays({{0}}, 0)), PropertyListError::Kind::malformed);
    // A cycle is expected to be reported as malformed rather than as too deep, so the reader has
    // to notice that a container is already open.
    EXPECT_EQ(failureOf(binaryOfArrays({{1}, {0}}, 0)), PropertyListError::Kind::malformed);
}

TEST(PropertyList, ObjectCapCountsEveryValue) {
    // One array referring to one `true` again and again: the array itself is one of the values,
    // and every reference counts.
    const auto trues = [](std::size_t count) {
        // Object 0 is the array and object 1 the shared scalar, so `count` references make count +
        // 1 values. A count of maxObjects - 1 therefore lands exactly on the cap, and maxObjects
        // is one over.
        return binaryOf({arrayObject(std::vector<std::uint32_t>(count, 1)), trueObject}, 0);
    };
    EXPECT_EQ(PropertyList::read(trues(PropertyList::maxObjects - 1)).array()->size(),
              PropertyList::maxObjects - 1);
    EXPECT_EQ(failureOf(trues(PropertyList::maxObjects)), PropertyListError::Kind::tooManyObjects);
    // XML elements are bounded before parsing: a key and a value per entry, and the list.
    std::string inner = "<array>";
    // Since a dictionary spends two elements on each entry, the element bound is looser than the
    // value cap; twice the cap, plus the array around it, is past it.
    for (std::size_t i = 0; i < 2 * PropertyList::maxObjects; ++i) {
        inner += "<true/>";
    }
    EXPECT_EQ(failureOf(bytesOf(xmlList(inner + "</array>"))),
              PropertyListError::Kind::tooManyObjects);
}

TEST(PropertyList, OtherFormatsAndBrokenListsFail) {
    struct Case {
        std::string bytes;
        PropertyListError::Kind kind;
    };
    // Input that starts like one of the two formats but breaks later is malformed; anything else
    // is an unknown format, including the brace and parenthesis text styles and UTF-16 text. The
    // entry with embedded NULs gives its length, 6, because a plain literal would end at the first
    // NUL.
    const Case cases[] = {
        {"", PropertyListError::Kind::unknownFormat},
        {"   \n", PropertyListError::Kind::unknownFormat},
        {"{ CFBundleName = Atlas; }", PropertyListError::Kind::unknownFormat},
        {"(a, b)", PropertyListError::Kind::unknownFormat},
        {std::string("\xff\xfe<\0?\0", 6), PropertyListError::Kind::unknownFormat},
        {"bplist00", PropertyListError::Kind::malformed},
        {"bplist00" + std::string(40, '\0'), PropertyListError::Kind::malformed},
        {"<plist><dict><key>a</key></plist", PropertyListError::Kind::malformed},
        {"<not a list", PropertyListError::Kind::malformed},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(failureOf(bytesOf(c.bytes)), c.kind) << c.bytes;
    }
    // A null value has no form in a property list.
    EXPECT_THROW(PropertyList::write(RawValue(), PropertyList::Format::xml), PropertyListError);
    // XML cannot carry the NUL character, even escaped. The length 3 keeps the string from ending
    // before it.
    EXPECT_THROW(PropertyList::write(RawValue(std::string("a\0b", 3)), PropertyList::Format::xml),
                 PropertyListError);
}

// Mutations of valid lists in both formats: every outcome is a value or a PropertyListError,
// never a crash, a hang or a sanitizer report. The seed is fixed, so a failure repeats.
TEST(PropertyList, SurvivesMutatedInput) {
    RawValue sample = everyKind();
    sample.dictionary()->emplace(
        "persistent-apps",
        RawValue::Array{RawValue::Dictionary{
            {"tile-data",
             RawValue::Dictionary{
                 {"file-data", RawValue::Dictionary{{"_CFURLString", "file:///Applications/A.app/"},
                                                    {"_CFURLStringType", 15}}},
                 {"file-label", "A"}}},
            {"tile-type", "file-tile"}}});
    // The third seed has object 2 referred to by both 0 and 1, so edits also hit shared references
    // and can turn them into cycles.
    const std::vector<Bytes> seeds = {PropertyList::write(sample, PropertyList::Format::xml),
                                      PropertyList::write(sample, PropertyList::Format::binary),
                                      binaryOfArrays({{1, 2}, {2}, {}}, 0)};
    // The generator's sequence is fixed by the C++ standard, and the plain remainders below keep
    // it so, where a library distribution could differ between platforms.
    std::mt19937 random(20240518);
    std::size_t values = 0;
    for (int round = 0; round < 3000; ++round) {
        // A copy, so edits do not pile up over rounds; the three seeds take turns, 1000 rounds
        // each.
        Bytes bytes = seeds[static_cast<std::size_t>(round) % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 8);
        // A cut or deletion can leave nothing, and a remainder by a size of zero would be
        // undefined, so the edits stop there.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 2:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 3:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<std::uint8_t>(random()));
                break;
            default:
                // `at` is below the size, so this only ever cuts the end off, possibly down to
                // nothing.
                bytes.resize(at);
                break;
            }
        }
        try {
            PropertyList::read(bytes);
            ++values;
        } catch (const PropertyListError &) {
        }
    }
    // Mutations that spare the structure still read.
    EXPECT_GT(values, 0u);
}

TEST(RawValue, AccessorsAnswerForTheirOwnKind) {
    const RawValue whole(3.0);
    // integer() accepts a real with a whole value, whereas real() does not accept an integer;
    // number() takes both. Booleans and numeric strings never convert.
    EXPECT_EQ(whole.integer(), 3);
    EXPECT_EQ(whole.number(), 3.0);
    EXPECT_EQ(RawValue(2.5).integer(), std::nullopt);
    EXPECT_EQ(RawValue(std::int64_t{7}).real(), std::nullopt);
    EXPECT_EQ(RawValue(std::int64_t{7}).number(), 7.0);
    EXPECT_EQ(RawValue(true).integer(), std::nullopt);
    EXPECT_EQ(RawValue(1).boolean(), std::nullopt);
    EXPECT_EQ(RawValue("1").integer(), std::nullopt);
    // Above the largest signed 64-bit value, about 9.22e18, so converting it would overflow; the
    // accessor must give nothing.
    EXPECT_EQ(RawValue(9.3e18).integer(), std::nullopt);
    const RawValue huge(std::uint64_t{18446744073709551615u});
    EXPECT_EQ(huge.kind(), RawValue::Kind::unsignedInteger);
    EXPECT_EQ(huge.integer(), std::nullopt);
    // Unsigned input that fits the signed range is stored as a plain integer, so 5 has one kind
    // whichever type it came from.
    EXPECT_EQ(RawValue(std::uint64_t{5}).kind(), RawValue::Kind::integer);
    EXPECT_EQ(RawValue("x").find("x"), nullptr);
    EXPECT_TRUE(RawValue().isNull());
    EXPECT_NE(RawValue(1), RawValue(1.0));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
