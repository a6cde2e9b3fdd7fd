#include "core/model/DockTab.h"

#include <gtest/gtest.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockTab tab(std::string name, std::optional<TabColor> color = std::nullopt) {
    DockTab t;
    t.id = Uuid::random();
    t.name = std::move(name);
    t.color = color;
    t.runningApps = RunningAppsChoice::on;
    t.contentRevision = 18446744073709551615ull;
    t.layout = DockLayout({DockItem::trash(), DockItem::separator()});
    return t;
}

template <class T> T roundTrip(const T &value) {
    return decodeValue<T>(parseDocument(writeDocument(encodeValue(value))));
}

TEST(DockTab, RoundTripsAndWritesColourOnlyWhenSet) {
    const DockTab plain = tab("Work");
    EXPECT_FALSE(encodeValue(plain).contains("color"));
    EXPECT_EQ(roundTrip(plain), plain);
    const DockTab gray = tab("Play", TabColor::gray);
    EXPECT_EQ(encodeValue(gray)["color"], "gray");
    EXPECT_EQ(roundTrip(gray), gray);

    DockTab decomposed = plain;
    decomposed.name = "Cafe\xCC\x81";
    DockTab composed = plain;
    composed.name = "Caf\xC3\xA9";
    EXPECT_EQ(decomposed, composed) << "names compare by canonical equivalence";
}

TEST(DockTab, DecodingIsStrict) {
    auto json = encodeValue(tab("Work"));
    const struct {
        const char *key;
        nlohmann::json value;
    } faults[] = {{"color", "grey"},
                  {"runningApps", "sometimes"},
                  {"contentRevision", -1},
                  {"contentRevision", 1.5},
                  {"runningApps", nullptr}};
    for (const auto &fault : faults) {
        auto broken = json;
        broken[fault.key] = fault.value;
        EXPECT_THROW(decodeValue<DockTab>(broken), DecodingError) << fault.key;
    }
    auto missing = json;
    missing.erase("runningApps");
    EXPECT_THROW(decodeValue<DockTab>(missing), DecodingError);
    auto nullColour = json;
    nullColour["color"] = nullptr;
    EXPECT_FALSE(decodeValue<DockTab>(nullColour).color);

    EXPECT_EQ(rawEnumEntries<TabColor>().size(), 13u);
    EXPECT_EQ(rawEnumEntries<TabColor>().front().raw, "red");
    EXPECT_EQ(rawEnumEntries<TabColor>().back().raw, "gray");
    EXPECT_FALSE(fromRaw<TabColor>("Red"));
}

TEST(OwnTabs, WritesStateAndSetAndRefusesASetWhenUninitialized) {
    EXPECT_EQ(writeCompact(encodeValue(OwnTabs::uninitialized())), R"({"state":"uninitialized"})");
    EXPECT_EQ(roundTrip(OwnTabs::uninitialized()), OwnTabs::uninitialized());
    const DockTab only = tab("One");
    const auto initialized = OwnTabs::initialized({Uuid::random(), only.id, {only}});
    const auto json = encodeValue(initialized);
    EXPECT_EQ(json["state"], "initialized");
    EXPECT_TRUE(json.contains("set"));
    EXPECT_EQ(roundTrip(initialized), initialized);

    try {
        decodeValue<OwnTabs>(parseDocument(R"({"state":"uninitialized","set":null})"));
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.description(), "uninitialized has no set");
        EXPECT_EQ(renderCodingPath(error.codingPath()), "set");
    }
    EXPECT_THROW(decodeValue<OwnTabs>(parseDocument(R"({"state":"initialized"})")), DecodingError);
    EXPECT_THROW(decodeValue<OwnTabs>(parseDocument(R"({"state":"unknown"})")), DecodingError);
}

TEST(DockTabSet, FreshIdentitiesShareNothing) {
    DockTabSet set{Uuid::random(), {}, {tab("A"), tab("B"), tab("C")}};
    set.primaryTabID = set.tabs[1].id;
    const DockTabSet fresh = set.withFreshIDs();
    std::set<Uuid> old{set.id};
    for (const auto &t : set.tabs) {
        old.insert(t.id);
        for (const auto &item : t.layout.allItems()) {
            old.insert(item.id);
        }
    }
    EXPECT_FALSE(old.contains(fresh.id));
    ASSERT_EQ(fresh.tabs.size(), 3u);
    EXPECT_EQ(fresh.primaryTabID, fresh.tabs[1].id);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(old.contains(fresh.tabs[i].id));
        EXPECT_EQ(fresh.tabs[i].contentRevision, 0u);
        EXPECT_EQ(fresh.tabs[i].name, set.tabs[i].name);
        EXPECT_TRUE(fresh.tabs[i].layout.sameContent(set.tabs[i].layout));
        for (const auto &item : fresh.tabs[i].layout.allItems()) {
            EXPECT_FALSE(old.contains(item.id));
        }
    }
    set.primaryTabID = Uuid::random();
    const DockTabSet orphan = set.withFreshIDs();
    for (const auto &t : orphan.tabs) {
        EXPECT_NE(t.id, orphan.primaryTabID);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
