/*
 * Checks the names by which displays are recognised and the device details stored about them. A
 * probe first gets a base name from its UUID, its hardware numbers or its display ID; probes that
 * end up with the same base name are then numbered by their place on the desktop. Further tests
 * decide which names count as stable, and cover equality, name limits and JSON decoding for
 * DisplayDeviceIdentity.
 */
#include "core/settings/DisplayDeviceIdentity.h"
#include "core/settings/DisplayIdentity.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Probe = DisplayIdentity::Probe;

const std::string systemUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";

// Leaves vendor, model and serial at their defaults. The rows without a UUID therefore get names
// based on the display ID, such as "display-7".
Probe at(std::optional<std::string> uuid, double x, double y, std::uint32_t displayID = 1) {
    Probe probe;
    probe.uuid = std::move(uuid);
    probe.displayID = displayID;
    probe.originX = x;
    probe.originY = y;
    return probe;
}

// A usable UUID wins. Without one, a serial other than 0 gives the vendor, model and serial form,
// and a serial of 0 falls back to the display ID.
TEST(DisplayIdentity, BaseName) {
    struct Case {
        std::optional<std::string> uuid;
        std::uint32_t vendor, model, serial, displayID;
        std::string expected;
    };
    const std::string longUUID(250, 'A');
    const Case cases[] = {
        {std::nullopt, 1, 2, 0, 5, "display-5"},
        {std::nullopt, 1, 2, 3, 5, "display-v1-m2-s3"},
        {std::nullopt, 0xFFFFFFFF, 0, 0xFFFFFFFF, 5, "display-v4294967295-m0-s4294967295"},
        {systemUUID, 1, 2, 3, 5, systemUUID},
        // Nothing usable is left: treated as having no UUID.
        {"", 1, 2, 0, 5, "display-5"},
        {"\n", 1, 2, 3, 5, "display-v1-m2-s3"},
        {"\u200B\u2028\x7F", 1, 2, 0, 7, "display-7"},
        // The usable UUID is the form the document stores: unwanted characters removed and
        // clipped to 200 bytes, so the connected display matches its stored records.
        {"AB\nC\u200DD", 1, 2, 3, 5, "ABCD"},
        {longUUID, 1, 2, 3, 5, std::string(200, 'A')},
    };
    for (const Case &c : cases) {
        Probe probe;
        probe.uuid = c.uuid;
        probe.vendor = c.vendor;
        probe.model = c.model;
        probe.serial = c.serial;
        probe.displayID = c.displayID;
        EXPECT_EQ(DisplayIdentity::baseName(probe), c.expected) << c.uuid.value_or("(absent)");
        // A name that occurs once gets no suffix, so for a single probe the list holds just the
        // base name.
        EXPECT_EQ(DisplayIdentity::names({probe}), std::vector<std::string>{c.expected});
    }
}

TEST(DisplayIdentity, NamesTellSharedNamesApartByPlace) {
    // NaN compares false with every number, so a plain less-than would not give sorting a valid
    // order. Here (0, 0) comes first, then (0, NaN), (NaN, 0) and (NaN, NaN), which gives the
    // suffixes in the last row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        std::vector<Probe> probes;
        std::vector<std::string> expected;
    };
    // Results keep the order of the probes; only the numbering follows position. With x at 10, 0
    // and 5, the second probe keeps "A", the third becomes "A#2" and the first "A#3".
    const Case cases[] = {
        {"none", {}, {}},
        {"left-most keeps the name", {at("A", 0, 0), at("A", -1920, 0)}, {"A#2", "A"}},
        {"then upper-most", {at("A", 0, 0), at("A", 0, -1080)}, {"A#2", "A"}},
        {"then smaller display ID", {at("A", 0, 0, 9), at("A", 0, 0, 4)}, {"A#2", "A"}},
        {"equal in everything keeps the probes' order",
         {at("A", 0, 0, 4), at("A", 0, 0, 4)},
         {"A", "A#2"}},
        {"three", {at("A", 10, 0), at("A", 0, 0), at("A", 5, 0)}, {"A#3", "A", "A#2"}},
        {"groups are numbered apart",
         {at("B", 0, 0), at("A", 0, 0), at("B", -5, 0), at("C", 0, 0), at("A", 3, 0)},
         {"B#2", "A", "B", "C", "A#2"}},
        {"fallbacks are grouped like UUIDs",
         {at(std::nullopt, 100, 0, 7), at(std::nullopt, 0, 0, 7)},
         {"display-7#2", "display-7"}},
        {"limited forms that coincide are one name",
         {at("A\n", 0, 0), at("A", -1, 0)},
         {"A#2", "A"}},
        {"a NaN origin still gives distinct names",
         {at("A", nan, 0), at("A", 0, nan), at("A", 0, 0), at("A", nan, nan)},
         {"A#3", "A#2", "A", "A#4"}}, // NaN after every number
    };
    for (const Case &c : cases) {
        const auto names = DisplayIdentity::names(c.probes);
        EXPECT_EQ(names, c.expected) << c.what;
    }
}

// Names built on a display ID or carrying a number suffix are not stable. The hardware form is
// stable only if it is complete and its serial is all digits and does not begin with 0.
TEST(DisplayIdentity, IsStable) {
    struct Case {
        std::string name;
        bool stable;
    };
    // The name is judged as given, without cleaning it first: a lone line break counts as stable,
    // and one after a valid hardware name makes that name unstable.
    const Case cases[] = {
        {"", false},
        {"A#2", false},
        {systemUUID + "#2", false},
        {"#", false},
        {"display-5", false},
        {"display-", false},
        {"display-v1-m2-s0", false},
        {"display-v1-m2-s03", false},
        {"display-v1-m2-s3", true},
        {"display-v0-m0-s10", true},
        {"display-v01-m002-s3", true}, // only the serial may not begin with 0
        {"display-v-m2-s3", false},
        {"display-v1-m-s3", false},
        {"display-v1-m2-s", false},
        {"display-v1-m2-s3x", false},
        {"display-v1-m2-s3\n", false},
        {"display-vx1-m2-s3", false},
        {"display-v1-s2-m3", false},
        {systemUUID, true},
        {"anything else", true},
        {"Display-5", true}, // the prefix is case-sensitive
        {"\n", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayIdentity::isStable(c.name), c.stable) << c.name;
    }
}

TEST(DisplayIdentity, ProbeEquality) {
    // One string holds a single accented character and the other a plain letter with a combining
    // accent. Their bytes differ, but the probes must compare equal.
    Probe a = at("\u00E9", 1, 2, 3);
    Probe b = at("e\u0301", 1, 2, 3);
    EXPECT_EQ(a, b);
    b.uuid.reset();
    EXPECT_NE(a, b);
    a.uuid.reset();
    EXPECT_EQ(a, b);
    b.serial = 1;
    EXPECT_NE(a, b);
}

TEST(DisplayDeviceIdentity, NameIsLimitedOnlyWhenMade) {
    const std::string longName = "Studio\nDisplay " + std::string(300, 'x');
    const DisplayDeviceIdentity made(1552, 41008, 0, longName, 5120, -1);
    // The line break is removed before the name is cut to 200 bytes. "StudioDisplay " takes 14 of
    // them, so 186 of the 300 letters remain.
    EXPECT_EQ(made.name, ("StudioDisplay " + std::string(300, 'x')).substr(0, 200));
    EXPECT_EQ(made.pixelWidth, 5120);
    EXPECT_EQ(made.pixelHeight, -1);

    // Only the constructor limits the name. A value assigned to the field, or read from JSON,
    // keeps its full text, so decoding and encoding again does not alter a stored name.
    DisplayDeviceIdentity stored = made;
    stored.name = longName;
    const nlohmann::json json = encodeValue(stored);
    EXPECT_EQ(json.at("name"), longName);
    EXPECT_EQ(decodeValue<DisplayDeviceIdentity>(json), stored);
    EXPECT_EQ(decodeValue<DisplayDeviceIdentity>(json).name, longName);
}

TEST(DisplayDeviceIdentity, Json) {
    const DisplayDeviceIdentity identity(0xFFFFFFFF, 2, 3, "Caf\u00E9", -7, 1080);
    const nlohmann::json json = encodeValue(identity);
    // The keys come out in alphabetical order, and the largest 32-bit vendor is written as a
    // positive number, not as -1.
    EXPECT_EQ(writeCompact(json), "{\"model\":2,\"name\":\"Caf\u00E9\",\"pixelHeight\":1080,"
                                  "\"pixelWidth\":-7,\"serial\":3,\"vendor\":4294967295}");
    EXPECT_EQ(decodeValue<DisplayDeviceIdentity>(json), identity);

    // Names compare by canonical equivalence.
    EXPECT_EQ(DisplayDeviceIdentity(1, 2, 3, "Cafe\u0301", -7, 1080).name, "Cafe\u0301");
    // Equality treats both spellings of the accented letter as the same, although the constructor
    // keeps the spelling it was given. A capital accented letter is still a different name.
    EXPECT_EQ(DisplayDeviceIdentity(0xFFFFFFFF, 2, 3, "Cafe\u0301", -7, 1080), identity);
    EXPECT_NE(DisplayDeviceIdentity(0xFFFFFFFF, 2, 3, "Caf\u00C9", -7, 1080), identity);

    // Unknown keys are ignored, so a document with additional fields can still be read.
    nlohmann::json extra = json;
    extra["refreshRate"] = 120;
    EXPECT_EQ(decodeValue<DisplayDeviceIdentity>(extra), identity);

    struct Case {
        const char *key;
        nlohmann::json value; // null: the key is removed
        DecodingError::Kind kind;
    };
    // A value of the wrong JSON type is a type mismatch. A number that the field cannot hold is
    // corrupted data: 4294967296 is one more than 32 bits allow, -1 is below the unsigned range
    // and 1.5 is not whole.
    const Case cases[] = {
        {"pixelHeight", nullptr, DecodingError::Kind::keyNotFound},
        {"name", nullptr, DecodingError::Kind::keyNotFound},
        {"vendor", nullptr, DecodingError::Kind::keyNotFound},
        {"vendor", 4294967296, DecodingError::Kind::dataCorrupted},
        {"serial", -1, DecodingError::Kind::dataCorrupted},
        {"model", "2", DecodingError::Kind::typeMismatch},
        {"pixelWidth", 1.5, DecodingError::Kind::dataCorrupted},
        {"name", 5, DecodingError::Kind::typeMismatch},
    };
    for (const Case &c : cases) {
        // Each row damages a new copy, so one row's fault cannot carry over into the next.
        nlohmann::json broken = json;
        if (c.value.is_null()) {
            broken.erase(c.key);
        } else {
            broken[c.key] = c.value;
        }
        try {
            decodeValue<DisplayDeviceIdentity>(broken);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.key << " " << c.value;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.key << " " << c.value;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
