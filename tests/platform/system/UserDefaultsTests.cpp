/*
 * Checks the rules that defaults share whatever stores them, namely how bytes are wrapped in JSON
 * and which suite names are allowed, and then the in-memory store. The wrapping has to be strict
 * in reading, since a byte value and an ordinary JSON value travel through the same accessors.
 */
#include "platform/sim/SimulatedUserDefaults.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(UserDefaultsTests, BytesAreStoredAsBase64UnderData) {
    // Four bytes are one group of three and one left over, so the base64 text ends in two padding
    // signs. The leading zero byte shows that the data is not handled as zero-terminated text.
    const Bytes bytes{0x00, 0xff, 0x10, 0x41};
    const nlohmann::json stored = UserDefaults::dataValue(bytes);
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"$data": "AP8QQQ=="})"));
    EXPECT_EQ(UserDefaults::bytesOf(stored), bytes);
    // No bytes is still a value: it comes back as an empty Bytes, unlike the refusals below, which
    // give no value.
    EXPECT_EQ(UserDefaults::bytesOf(UserDefaults::dataValue({})), Bytes{});
    // Refused are a bare string, short padding, a number as the data, an extra member beside
    // "$data", and values that are not objects.
    for (const char *other : {R"("AP8QQQ==")", R"({"$data": "AP8QQQ="})", R"({"$data": 5})",
                              R"({"$data": "AP8QQQ==", "more": 1})", "null", "[]"}) {
        EXPECT_FALSE(UserDefaults::bytesOf(nlohmann::json::parse(other))) << other;
    }
}

TEST(UserDefaultsTests, SuiteNamesAreSingleFileNameParts) {
    // Leading dots are fine in a longer name; "." and ".." are refused below as whole names.
    for (std::string_view name : {"com.halvardsen.Moorlane.sandboxtest", "a", "..a"}) {
        EXPECT_TRUE(UserDefaults::isSuiteName(name)) << name;
    }
    // The explicit length 3 keeps the zero byte inside the name; without it the view would end
    // after "a" and the name would be valid.
    for (std::string_view name : {std::string_view(), std::string_view("."), std::string_view(".."),
                                  std::string_view("a/b"), std::string_view("a\0b", 3)}) {
        EXPECT_FALSE(UserDefaults::isSuiteName(name)) << name;
    }
}

TEST(UserDefaultsTests, SimulatedDefaultsKeepValuesAndSuitesInMemory) {
    sim::SimulatedUserDefaults defaults;
    EXPECT_FALSE(defaults.value("lastSystemDockEdge"));
    defaults.set("lastSystemDockEdge", "left");
    defaults.set("lastEvaluatedDisplaySet", nlohmann::json::array({"A", "B"}));
    EXPECT_EQ(defaults.value("lastSystemDockEdge"), nlohmann::json("left"));
    // The keys come sorted, not in the order they were set.
    EXPECT_EQ(defaults.keys(),
              (std::vector<std::string>{"lastEvaluatedDisplaySet", "lastSystemDockEdge"}));
    defaults.set("lastSystemDockEdge", nullptr); // a null removes
    defaults.remove("lastEvaluatedDisplaySet");
    EXPECT_TRUE(defaults.keys().empty());
    // Removals count as writes: two sets, one set to null and one remove make four.
    EXPECT_EQ(defaults.writeCount(), 4u);

    // A suite exists once added, and its handles share its values, apart from the standard one.
    EXPECT_EQ(defaults.suiteIfExists("com.halvardsen.Moorlane.sandboxtest"), nullptr);
    defaults.addSuite("com.halvardsen.Moorlane.sandboxtest").set("MoorlaneOpenAtLogin", true);
    const auto suite = defaults.suiteIfExists("com.halvardsen.Moorlane.sandboxtest");
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->value("MoorlaneOpenAtLogin"), nlohmann::json(true));
    suite->set("other", 1);
    // Adding a suite that exists returns it with its values, so both keys are there.
    EXPECT_EQ(defaults.addSuite("com.halvardsen.Moorlane.sandboxtest").keys().size(), 2u);
    EXPECT_FALSE(defaults.value("MoorlaneOpenAtLogin"));
    EXPECT_EQ(defaults.suiteIfExists("../x"), nullptr);
    // Looking up a bad name gives null, but adding one throws.
    EXPECT_THROW(defaults.addSuite("a/b"), std::invalid_argument);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
