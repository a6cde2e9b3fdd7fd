/*
 * Pins down the widget kinds and the face drawn for each: stored names, menu order, behaviour
 * flags, and the key computed from a face. The kinds are walked through rawEnumEntries, whose 14
 * entries also serve to check that the tables are complete. A face is compared in two ways, by
 * equality over all its fields and by a key that covers what is drawn.
 */
#include "core/widgets/WidgetFace.h"
#include "core/widgets/WidgetKinds.h"

#include "foundation/Coding.h"

#include <gtest/gtest.h>

#include <map>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The raw name is what gets stored, as a JSON string, so changing one would make saved values
// unreadable. The order of the entries is checked at both ends.
TEST(WidgetKinds, StoredNamesRoundTripExactlyAndInDeclarationOrder) {
    const auto cases = rawEnumEntries<DockWidget>();
    // Asserted first, because front() and back() need entries.
    ASSERT_EQ(cases.size(), 14U);
    EXPECT_EQ(cases.front().value, DockWidget::clock);
    EXPECT_EQ(cases.back().value, DockWidget::shelf);
    for (const auto &entry : cases) {
        const nlohmann::json coded = encodeValue(entry.value);
        EXPECT_EQ(coded, nlohmann::json(std::string(entry.raw)));
        EXPECT_EQ(decodeValue<DockWidget>(coded), entry.value) << entry.raw;
    }
    EXPECT_EQ(encodeValue(DockWidget::memory), nlohmann::json("memory"));
    EXPECT_EQ(fromRaw<DockWidget>("bluetoothBattery"), DockWidget::bluetoothBattery);
    EXPECT_EQ(fromRaw<DockWidget>("ipAddress"), DockWidget::ipAddress);
    // Names must match in case as well. An unknown one gives an empty optional from fromRaw but an
    // exception from decodeValue.
    for (const char *other : {"Clock", "CPU", "", "ipaddress"}) {
        EXPECT_EQ(fromRaw<DockWidget>(other), std::nullopt) << other;
        EXPECT_THROW(decodeValue<DockWidget>(nlohmann::json(other)), DecodingError) << other;
    }
}

TEST(WidgetKinds, MenuGroupsHoldEveryKindOnceInTheirOrder) {
    const auto &groups = menuGroups();
    // Comparing addresses shows that both calls return a reference to the same object, not equal
    // copies.
    EXPECT_EQ(&groups, &menuGroups()) << "built once";
    const std::vector<std::vector<DockWidget>> expected{
        {DockWidget::clock, DockWidget::date, DockWidget::calendar, DockWidget::timer},
        {DockWidget::battery, DockWidget::bluetoothBattery, DockWidget::cpu, DockWidget::gpu,
         DockWidget::memory},
        {DockWidget::codex, DockWidget::claude},
        {DockWidget::weather, DockWidget::ipAddress},
        {DockWidget::shelf}};
    EXPECT_EQ(groups, expected);
    // A kind left out of the groups never enters the map, so the count of 14 finds missing kinds
    // and the loop below finds repeated ones.
    std::map<DockWidget, int> seen;
    for (const auto &group : groups) {
        for (const DockWidget widget : group) {
            ++seen[widget];
        }
    }
    EXPECT_EQ(seen.size(), 14U);
    for (const auto &[widget, times] : seen) {
        EXPECT_EQ(times, 1) << rawValue(widget);
    }
}

// Each kind that shows system load or AI usage also updates in place. The reverse does not hold:
// gpu, bluetoothBattery, timer and ipAddress update in place with neither of the other flags.
TEST(WidgetKinds, FlagsByKind) {
    const struct {
        DockWidget widget;
        bool load, usage, inPlace;
    } cases[] = {
        {DockWidget::clock, false, false, false},
        {DockWidget::date, false, false, false},
        {DockWidget::calendar, false, false, false},
        {DockWidget::weather, false, false, false},
        {DockWidget::battery, false, false, false},
        {DockWidget::cpu, true, false, true},
        {DockWidget::memory, true, false, true},
        {DockWidget::codex, false, true, true},
        {DockWidget::claude, false, true, true},
        {DockWidget::bluetoothBattery, false, false, true},
        {DockWidget::gpu, false, false, true},
        {DockWidget::timer, false, false, true},
        {DockWidget::ipAddress, false, false, true},
        {DockWidget::shelf, false, false, false},
    };
    // A kind added to the enum fails here until it has a row in the table.
    ASSERT_EQ(std::size(cases), rawEnumEntries<DockWidget>().size());
    for (const auto &c : cases) {
        EXPECT_EQ(showsSystemLoad(c.widget), c.load) << rawValue(c.widget);
        EXPECT_EQ(showsAIUsage(c.widget), c.usage) << rawValue(c.widget);
        EXPECT_EQ(updatesInPlace(c.widget), c.inPlace) << rawValue(c.widget);
    }
}

// The key is the kind's raw name, then top, value, bottom and symbol separated by bars; an absent
// field leaves its place empty. A meter adds one more bar and its number, so a meter of 0 ends in
// "|0" and differs from no meter. The number is written as given, even -7.
TEST(WidgetFace, KeyNamesEveryDrawnFieldAndTheMeterOnlyWhenPresent) {
    const struct {
        WidgetFace face;
        const char *key;
    } cases[] = {
        {{.widget = DockWidget::cpu, .top = "CPU", .value = "42%", .meter = 42, .spoken = "42%"},
         "widget:cpu:CPU|42%|||42"},
        {{.widget = DockWidget::clock, .value = "10:42", .bottom = "AM", .spoken = "10:42 AM"},
         "widget:clock:|10:42|AM|"},
        {{.widget = DockWidget::shelf, .symbol = "tray"}, "widget:shelf:|||tray"},
        {{.widget = DockWidget::memory, .top = "RAM", .value = "0%", .meter = 0},
         "widget:memory:RAM|0%|||0"},
        {{.widget = DockWidget::gpu, .value = "x", .meter = -7}, "widget:gpu:|x|||-7"},
        {{.widget = DockWidget::bluetoothBattery}, "widget:bluetoothBattery:|||"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.face.key(), c.key);
    }
}

// Each row changes one field and must make the faces unequal; keyChanges tells whether the key
// notices. It misses the spoken text, and a bottom that goes from absent to empty, since both
// write nothing between the bars.
TEST(WidgetFace, EqualityTakesAllSevenFieldsAndTheKeyLeavesOutTheSpokenText) {
    const WidgetFace base{
        .widget = DockWidget::cpu, .top = "CPU", .value = "42%", .meter = 42, .spoken = "42%"};
    EXPECT_EQ(base, base);
    const struct {
        const char *change;
        // Lambdas that capture nothing convert to plain function pointers, so each row can carry
        // its own change.
        void (*apply)(WidgetFace &);
        bool keyChanges;
    } cases[] = {
        {"spoken", [](WidgetFace &f) { f.spoken = "forty-two"; }, false},
        {"meter absent", [](WidgetFace &f) { f.meter.reset(); }, true},
        {"meter", [](WidgetFace &f) { f.meter = 43; }, true},
        {"widget", [](WidgetFace &f) { f.widget = DockWidget::memory; }, true},
        {"top", [](WidgetFace &f) { f.top.reset(); }, true},
        {"top empty", [](WidgetFace &f) { f.top = "CPU|"; }, true},
        {"bottom", [](WidgetFace &f) { f.bottom = ""; }, false},
        {"symbol", [](WidgetFace &f) { f.symbol = "cpu"; }, true},
        {"value", [](WidgetFace &f) { f.value = "43%"; }, true},
    };
    for (const auto &c : cases) {
        // A fresh copy for each row, so that changes do not add up.
        WidgetFace changed = base;
        c.apply(changed);
        EXPECT_NE(changed, base) << c.change;
        EXPECT_EQ(changed.key() != base.key(), c.keyChanges) << c.change;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
