// The one rule for the names the store derives from the settings file's own: every one fits in a
// file name whatever the length of the file's (up to the longest valid), is cut on a UTF-8
// boundary, stays apart from another long name's and is told again by the sweep and the listing.
#include "core/store/StorePaths.h"

#include "core/store/SettingsMigration.h"
#include "foundation/Sha256.h"
#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// `unit` repeated, then `tail`, to `bytes` bytes in all.
std::string nameOf(std::size_t bytes, const std::string &unit, const std::string &tail = "") {
    std::string name;
    while (name.size() + unit.size() + tail.size() <= bytes) {
        name += unit;
    }
    name += tail;
    name += std::string(bytes - name.size(), 'x');
    return name;
}

TEST(StorePathsTests, DerivedNamesFitAndAreToldAgainWhateverTheLengthOfTheName) {
    const std::string digest = Sha256::hex(Sha256::hash(std::string_view("x")));
    const struct {
        std::string suffix;
        // Whether the store's sweep takes it for one of the settings file's own files.
        bool storeFile;
    } suffixes[] = {
        {".bak", true},
        {".bak-" + digest + ".json", true},
        {".corrupt-" + digest + ".bak", true},
        {".before-tabs-v5-" + digest + ".json", true},
        {".bak-1797325954-12", false},
        {".000007.20261215T091234Z.set_option.9f2c01ab44de.json", false},
        {".tabs-v4.json", false},
    };
    const std::vector<std::string> names = {
        "a",
        nameOf(170, "n"),
        nameOf(171, "n"),
        nameOf(210, "n"),
        nameOf(255, "n"),
        nameOf(255, "\u00e9"),                 // two bytes each, one byte left over
        nameOf(254, "\u20ac"),                 // three bytes each
        nameOf(255, "\U0001F600", "abc"),      // four bytes each, cut among them
        nameOf(200, "n", "\u00e9\u20ac.json"), // the multi-byte letters at the cut
    };
    for (const std::string &name : names) {
        ASSERT_TRUE(unicode::isValidUtf8(name));
        ASSERT_LE(name.size(), storepaths::longestName);
        // Another name that begins alike: the same but for its last letter.
        std::string other = name;
        other.back() = other.back() == 'y' ? 'z' : 'y';
        for (const auto &s : suffixes) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes " + name.substr(0, 12) + " + " +
                         s.suffix);
            const std::string derived = storepaths::derivedName(name, s.suffix);
            EXPECT_LE(derived.size(), storepaths::longestName);
            EXPECT_TRUE(derived.ends_with(s.suffix));
            EXPECT_TRUE(unicode::isValidUtf8(derived));
            const bool fits = name.size() + s.suffix.size() <= storepaths::longestName;
            if (fits) {
                EXPECT_EQ(derived, name + s.suffix);
            } else {
                // As much of the name as leaves room, at most three bytes short of it.
                EXPECT_GE(derived.size() + 3, storepaths::longestName);
                const std::string base = derived.substr(0, derived.size() - s.suffix.size() - 13);
                EXPECT_TRUE(name.starts_with(base));
                EXPECT_EQ(derived.substr(base.size(), 13),
                          "~" + Sha256::hex(Sha256::hash(std::string_view(name))).substr(0, 12));
            }
            EXPECT_EQ(storepaths::derivedSuffix(derived, name), s.suffix);
            EXPECT_EQ(storepaths::derivedBase(name, s.suffix.size()) + s.suffix, derived);
            // Apart from the other name's, which is not told for this one.
            EXPECT_NE(storepaths::derivedName(other, s.suffix), derived);
            EXPECT_EQ(storepaths::derivedSuffix(derived, other), std::nullopt);
            EXPECT_EQ(SettingsMigration::isStoreFileName(derived, name), s.storeFile);
            EXPECT_FALSE(SettingsMigration::isStoreFileName(derived, other));
        }
        EXPECT_TRUE(SettingsMigration::isStoreFileName(name, name));
    }
}

TEST(StorePathsTests, ANameCutAnywhereElseIsNoDerivedName) {
    const std::string name = nameOf(253, "n");
    const std::string derived = storepaths::derivedName(name, ".bak");
    ASSERT_NE(derived, name + ".bak");
    // One byte less of the name, or one more, before the digest.
    const std::string tag = derived.substr(derived.size() - 4 - 13, 13);
    const std::string base = derived.substr(0, derived.size() - 4 - 13);
    EXPECT_EQ(storepaths::derivedSuffix(base.substr(1) + tag + ".bak", name), std::nullopt);
    EXPECT_EQ(storepaths::derivedSuffix(base.substr(0, base.size() - 1) + tag + ".bak", name),
              std::nullopt);
    EXPECT_EQ(storepaths::derivedSuffix(base + "~000000000000.bak", name), std::nullopt);
    EXPECT_EQ(storepaths::derivedSuffix("other.bak", name), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
