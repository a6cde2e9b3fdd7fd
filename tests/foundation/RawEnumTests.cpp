/*
 * Checks a table that maps the cases of an enum to raw text, in both directions. The enum and its
 * table are declared here, and the test walks the table, so an added entry is covered at once.
 */
#include "foundation/RawEnum.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

enum class Source { shared, own, macOSDock };

} // namespace MOORLANE_UNITY_ID
} // namespace

// A specialisation must stand in a namespace enclosing its template, so the test namespaces close
// before it and reopen after it.
template <> struct RawEnumTable<MOORLANE_UNITY_ID::Source> {
    using Source = MOORLANE_UNITY_ID::Source;
    static constexpr RawEnumEntry<Source> entries[] = {MOORLANE_RAW_CASE(Source, shared),
                                                       MOORLANE_RAW_CASE(Source, own),
                                                       {Source::macOSDock, "macos_dock"}};
};

namespace {
namespace MOORLANE_UNITY_ID {

TEST(RawEnum, RoundTripsEveryCaseAndMatchesExactly) {
    for (const auto &entry : rawEnumEntries<Source>()) {
        EXPECT_EQ(fromRaw<Source>(rawValue(entry.value)), entry.value);
    }
    EXPECT_EQ(rawValue(Source::macOSDock), "macos_dock");
    // Lookup must compare whole strings: case, a trailing space and an embedded NUL, kept by the
    // length 4, all count.
    for (std::string_view bad :
         {std::string_view("macOSDock"), std::string_view("Shared"), std::string_view("shared "),
          std::string_view(), std::string_view("own\0", 4)}) {
        EXPECT_FALSE(fromRaw<Source>(bad).has_value()) << bad;
    }
    EXPECT_EQ(caseIndex(Source::own), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
