// The raw window list turned into records: every kind of wrong value is skipped silently or
// reported as invalidFrame, processes bound differently since the read began are left out, and
// long lists are cut.
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowListProjection.h"
#include "platform/desktop/WindowServer.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace keys = platform::windowKeys;

// Each call makes a new object, so two calls with the same pid stand for two different
// applications, one of which has taken over the other's process number.
std::shared_ptr<tiletest::FakeApp> listed(std::int32_t pid) {
    auto made = std::make_shared<tiletest::FakeApp>();
    made->processID = pid;
    made->name = "App";
    return made;
}

// Takes raw values rather than numbers, so that a case can put text or NaN in one place and leave
// the rest well formed.
RawValue bounds(RawValue x, RawValue y, RawValue width, RawValue height) {
    return RawValue::Dictionary{{"X", std::move(x)},
                                {"Y", std::move(y)},
                                {"Width", std::move(width)},
                                {"Height", std::move(height)}};
}

// A well-formed normal window of pid 7; each case spoils one value.
RawValue::Dictionary window(std::int64_t number) {
    return RawValue::Dictionary{{std::string(keys::layer), 0},
                                {std::string(keys::ownerPID), 7},
                                {std::string(keys::number), number},
                                {std::string(keys::bounds), bounds(10, 20, 300, 200)},
                                {std::string(keys::isOnscreen), true}};
}

// The entry is taken by value, so the caller's stays as it was. insert_or_assign replaces a key
// that is already there, where a plain insert would keep the old value and the case would test
// nothing.
RawValue::Dictionary with(RawValue::Dictionary entry, std::string_view key, RawValue value) {
    entry.insert_or_assign(std::string(key), std::move(value));
    return entry;
}

// Binds one application with pid 7, the owner that window() names. The registry is declared first
// because bound is initialised from it, and the four stamp values differ so that a mixed-up field
// shows when contexts are compared.
struct WindowListProjection : ::testing::Test {
    CatalogProcessRegistry registry;
    std::shared_ptr<tiletest::FakeApp> app = listed(7);
    CatalogProcess bound = registry.bind(app);
    CatalogQueryContext context{.stamp = {1, 2, 3, 4}, .roundID = Uuid::random()};

    // Passes no snapshot from the start of the read, so no process can count as changed since
    // then. Each record gets the capture time 5.0.
    CGQueryResult project(const RawValue::Array &list) const {
        return projectCG(RawValue(list), context, registry, 5.0, std::nullopt);
    }
};

TEST_F(WindowListProjection, AMissingListIsRefusedAndAnEmptyOneIsComplete) {
    // Even a refused reading carries its time and context, so the receiver can still tell which
    // request it answers.
    const CGQueryResult missing = projectCG(std::nullopt, context, registry, 5.0, std::nullopt);
    EXPECT_EQ(missing.status, CatalogSourceStatus::unavailable);
    EXPECT_EQ(missing.issues, std::vector{CatalogIssue::systemRefused});
    EXPECT_EQ(missing.capturedAt, 5.0);
    EXPECT_EQ(missing.context, context);
    // A value of the wrong type is treated like no list at all, not like a list without windows.
    EXPECT_EQ(projectCG(RawValue("not a list"), context, registry, 5.0, std::nullopt).status,
              CatalogSourceStatus::unavailable);

    // No windows is a valid answer, so it is complete and has no issues.
    const CGQueryResult empty = project({});
    EXPECT_EQ(empty.status, CatalogSourceStatus::complete);
    EXPECT_TRUE(empty.issues.empty());
    EXPECT_TRUE(empty.records.empty());
}

TEST_F(WindowListProjection, EveryWrongValueIsSkippedOrReportedAsTheRulesSay) {
    // An entry has three possible fates. It becomes a record, it is skipped silently when both
    // flags are false, or it is skipped and reported when invalidFrame is set.
    struct Case {
        const char *name;
        RawValue::Dictionary entry;
        bool record;
        bool invalidFrame;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A wrong layer or owner is skipped silently, since the entry may not be a window of interest.
    // A bad number or bad bounds in an otherwise suitable entry is reported. Whole reals such as
    // 7.0 count as integers, while booleans do not. Window numbers run from 1 to 4294967295. In
    // the case of the infinite maximum, x and width are finite, but 1.7e308 + 1.7e308 exceeds the
    // largest double. A window under 100 points wide is well formed but too small, so it is
    // silent.
    const Case cases[] = {
        {"well formed", window(1), true, false},
        {"layer true", with(window(1), keys::layer, true), false, false},
        {"layer 0.5", with(window(1), keys::layer, 0.5), false, false},
        {"layer text", with(window(1), keys::layer, "0"), false, false},
        {"layer 0.0", with(window(1), keys::layer, 0.0), true, false},
        {"layer 3", with(window(1), keys::layer, 3), false, false},
        {"no layer",
         [] {
             // Replacing a value cannot show what a missing key does, so the key is removed in a
             // lambda that is called on the spot.
             auto e = window(1);
             e.erase(std::string(keys::layer));
             return e;
         }(),
         false, false},
        {"pid 0", with(window(1), keys::ownerPID, 0), false, false},
        {"pid negative", with(window(1), keys::ownerPID, -7), false, false},
        {"pid 2^31", with(window(1), keys::ownerPID, std::int64_t{2147483648}), false, false},
        {"pid 7.0", with(window(1), keys::ownerPID, 7.0), true, false},
        {"pid of nobody bound", with(window(1), keys::ownerPID, 8), false, false},
        {"number 0", window(0), false, true},
        {"number 2^32", window(4294967296), false, true},
        {"number 2^32 - 1", window(4294967295), true, false},
        {"number above the signed range",
         with(window(1), keys::number, std::uint64_t{9223372036854775808ull}), false, true},
        {"number 2^63 as a real", with(window(1), keys::number, 9223372036854775808.0), false,
         true},
        {"number infinite", with(window(1), keys::number, std::numeric_limits<double>::infinity()),
         false, true},
        {"number true", with(window(1), keys::number, true), false, true},
        {"no bounds",
         [] {
             auto e = window(1);
             e.erase(std::string(keys::bounds));
             return e;
         }(),
         false, true},
        {"bounds a list", with(window(1), keys::bounds, RawValue::Array{1, 2, 3, 4}), false, true},
        {"bounds with text", with(window(1), keys::bounds, bounds(10, 20, "300", 200)), false,
         true},
        {"width 0", with(window(1), keys::bounds, bounds(10, 20, 0, 200)), false, true},
        {"height negative", with(window(1), keys::bounds, bounds(10, 20, 300, -200)), false, true},
        {"x not a number", with(window(1), keys::bounds, bounds(nan, 20, 300, 200)), false, true},
        {"maximum x infinite", with(window(1), keys::bounds, bounds(1.7e308, 20, 1.7e308, 200)),
         false, true},
        {"width 99.5", with(window(1), keys::bounds, bounds(10, 20, 99.5, 500)), false, false},
        {"100 by 100", with(window(1), keys::bounds, bounds(10, 20, 100, 100)), true, false},
    };
    for (const Case &c : cases) {
        // Each entry is projected alone, so the issues and the status can come from nothing else.
        const CGQueryResult result = project({c.entry});
        EXPECT_EQ(result.records.size(), c.record ? 1u : 0u) << c.name;
        EXPECT_EQ(result.issues, c.invalidFrame ? std::vector{CatalogIssue::invalidFrame}
                                                : std::vector<CatalogIssue>{})
            << c.name;
        // A silent skip leaves the reading complete; just a reported one makes it partial.
        EXPECT_EQ(result.status,
                  c.invalidFrame ? CatalogSourceStatus::partial : CatalogSourceStatus::complete)
            << c.name;
    }
}

TEST_F(WindowListProjection, RecordsCarryTheBoundInstanceAndAnOnScreenFlagOnlyFromBooleans) {
    // Six entries, two of which have the invalid number 0. Windows 5, 6, 7 and 8 remain, in list
    // order.
    const CGQueryResult result = project({window(5), with(window(6), keys::isOnscreen, 1),
                                          with(window(7), keys::isOnscreen, false), window(0),
                                          window(0), with(window(8), keys::isOnscreen, "yes")});
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[0], (CGWindowRecord{.windowID = 5,
                                                 .process = bound.instance,
                                                 .frame = {{10, 20}, {300, 200}},
                                                 .isOnScreen = true,
                                                 .capturedAt = 5.0}));
    // The number 1 is not read as true. The flag stays unset, which differs from the real false of
    // the next record.
    EXPECT_EQ(result.records[1].isOnScreen, std::nullopt);
    EXPECT_EQ(result.records[2].isOnScreen, false);
    EXPECT_EQ(result.records[3].isOnScreen, std::nullopt);
    // Two bad entries give one issue: the list names the kinds of problem and does not count them.
    EXPECT_EQ(result.issues, std::vector{CatalogIssue::invalidFrame});
}

TEST_F(WindowListProjection, AProcessBoundDifferentlySinceTheReadBeganIsLeftOut) {
    // Holds the binding of pid 7 as it was when the read began, to be compared with the registry
    // at the time of projection.
    const auto atStart = registry.snapshot();
    // A second application takes pid 7 and gets a new instance. The window in the list could
    // belong to either, so it is given to neither.
    registry.bind(listed(7));
    const CGQueryResult result =
        projectCG(RawValue(RawValue::Array{window(1)}), context, registry, 5.0, atStart);
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(result.issues, std::vector{CatalogIssue::appEnded});
    EXPECT_EQ(result.status, CatalogSourceStatus::partial);
    // Even an empty list says so.
    EXPECT_EQ(projectCG(RawValue(RawValue::Array{}), context, registry, 5.0, atStart).issues,
              std::vector{CatalogIssue::appEnded});
}

TEST_F(WindowListProjection, OnlyTheFirst2048EntriesAreExamined) {
    // One below the limit, exactly at it, and well above it.
    for (const std::size_t size : {std::size_t{2047}, std::size_t{2048}, std::size_t{3000}}) {
        RawValue::Array list;
        for (std::size_t index = 0; index < size; ++index) {
            // Numbers start at 1 because 0 is invalid, so the last entry examined is window 2048.
            list.push_back(window(static_cast<std::int64_t>(index) + 1));
        }
        const CGQueryResult result = project(list);
        EXPECT_EQ(result.records.size(), std::min<std::size_t>(size, 2048)) << size;
        // A list of exactly 2048 is already reported although nothing was cut; 2047 is the longest
        // that passes without the issue.
        EXPECT_EQ(result.issues.empty(), size < 2048) << size;
        if (size >= 2048) {
            EXPECT_EQ(result.issues, std::vector{CatalogIssue::metadataLimit});
            // The last record shows that the front of the list is kept and the tail dropped: of
            // 3000 entries, those from 2049 on are gone.
            EXPECT_EQ(result.records.back().windowID, 2048u);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
