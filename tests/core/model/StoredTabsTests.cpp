/*
 * Checks how stored tabs are read and which faults are tolerated. An unknown colour is only
 * reported to the ledger given to the Decoder, a missing entry list throws
 * CanonicalStructureError, and other faults throw DecodingError. Most tests parse the one sound
 * tab, alter that copy and wrap it with setWithTabs(). The last test builds a set in memory
 * instead, from a plain layout through LegacyIdentityContext.
 */
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/model/StoredTabs.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The id is the one that setWithTabs() names as the primary tab, so the two have to change
// together.
const char *const tabJSON = R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","name":"Work",
    "runningApps":"inherit","contentRevision":3,"layout":{"items":[]}})";

nlohmann::json setWithTabs(std::vector<nlohmann::json> tabs) {
    return {{"id", "3F2504E0-4F89-41D3-9A0C-0305E82C3302"},
            {"primaryTabID", "3F2504E0-4F89-41D3-9A0C-0305E82C3301"},
            {"tabs", tabs}};
}

TEST(StoredTabs, UnknownColourIsReportedAndShownAsNone) {
    // The last character takes bytes 40 and 41. A cut after 40 bytes would split it, so the
    // reported text ends after the 39 letters.
    const std::string longColour = std::string(39, 'm') + "\xC3\xA9"; // 41 bytes
    // A reason of nullopt means that nothing may be reported: null is a proper way to say no
    // colour.
    const struct {
        nlohmann::json color;
        std::optional<std::string> reason;
    } cases[] = {
        {"magenta", "unknown colour \"magenta\" is shown as no colour"},
        {longColour, "unknown colour \"" + std::string(39, 'm') + "\" is shown as no colour"},
        {nullptr, std::nullopt},
        {"teal", std::nullopt},
    };
    for (const auto &c : cases) {
        auto tab = parseDocument(tabJSON);
        tab["color"] = c.color;
        // The set sits under a key of the document so that the reported path has to show the whole
        // way down from the root.
        const auto document = nlohmann::json{{"sharedTabs", setWithTabs({tab})}};
        DecodeLedger ledger;
        const auto set = Decoder(document, {&ledger}).decode<StoredTabSet>("sharedTabs").value;
        // The unknown colour is read as none and the tab itself survives.
        EXPECT_EQ(set.tabs.at(0).color.has_value(), c.color == "teal");
        if (c.reason) {
            // ASSERT leaves the test here if the list is empty, before the next check indexes it.
            ASSERT_EQ(ledger.issues().size(), 1u);
            EXPECT_EQ(ledger.issues()[0],
                      (SettingsReadIssue{"sharedTabs.tabs[0].color", *c.reason, 0}));
        } else {
            EXPECT_TRUE(ledger.issues().empty());
        }
        EXPECT_EQ(ledger.dropped(), 0);
    }
    auto numeric = parseDocument(tabJSON);
    // A number is the wrong type, not an unknown colour, so it throws instead of being reported.
    numeric["color"] = 3;
    EXPECT_THROW(decodeValue<StoredTab>(numeric), DecodingError);
}

TEST(StoredTabs, AMissingEntryListIsAStructureError) {
    // An absent list and a null one count as the same fault; neither is read as an empty list.
    for (const char *layout : {"{}", R"({"items":null})"}) {
        auto tab = parseDocument(tabJSON);
        tab["layout"] = parseDocument(layout);
        // The sound tab comes first so that the path has to name index 1.
        const auto document =
            nlohmann::json{{"sharedTabs", setWithTabs({parseDocument(tabJSON), tab})}};
        try {
            Decoder(document).decode<StoredTabSet>("sharedTabs");
            FAIL() << layout;
        } catch (const CanonicalStructureError &error) {
            EXPECT_STREQ(error.what(),
                         "sharedTabs.tabs[1].layout.items: a stored tab needs its entry list");
        }
    }
}

TEST(StoredTabs, RequiredMembersFailWithTheDecodersError) {
    auto set = setWithTabs({parseDocument(tabJSON)});
    set.erase("primaryTabID");
    try {
        decodeValue<StoredTabSet>(set);
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.missingKey(), "primaryTabID");
    }
    // A revision is a whole number from 0 upwards, so both the negative and the fractional value
    // are refused.
    for (const double revision : {-1.0, 1.5}) {
        auto tab = parseDocument(tabJSON);
        tab["contentRevision"] = revision;
        EXPECT_THROW(decodeValue<StoredTab>(tab), DecodingError);
    }
    // Limits are judged later by the validation, not here.
    std::vector<nlohmann::json> thirteen(13, parseDocument(tabJSON));
    // The thirteen tabs also share one id, and reading lets these duplicates through as well.
    EXPECT_EQ(decodeValue<StoredTabSet>(setWithTabs(thirteen)).value.tabs.size(), 13u);
}

TEST(StoredTabs, OwnTabsStates) {
    EXPECT_FALSE(decodeValue<StoredOwnTabs>(parseDocument(R"({"state":"uninitialized"})"))
                     .value.isInitialized());
    const auto initialized =
        nlohmann::json{{"state", "initialized"}, {"set", setWithTabs({parseDocument(tabJSON)})}};
    EXPECT_TRUE(decodeValue<StoredOwnTabs>(initialized).value.isInitialized());
    // The state decides whether "set" may be there. For "uninitialized" the mere presence of the
    // key is a fault, even with null, while "initialized" without it is a missing key.
    const struct {
        const char *json;
        DecodingError::Kind kind;
    } faults[] = {
        {R"({"state":"uninitialized","set":null})", DecodingError::Kind::dataCorrupted},
        {R"({"state":"initialized"})", DecodingError::Kind::keyNotFound},
        {R"({"state":"unknown"})", DecodingError::Kind::dataCorrupted},
        {R"({})", DecodingError::Kind::keyNotFound},
    };
    for (const auto &fault : faults) {
        try {
            decodeValue<StoredOwnTabs>(parseDocument(fault.json));
            FAIL() << fault.json;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), fault.kind) << fault.json;
        }
    }
}

TEST(LegacyIdentityContext, LegacySetHoldsTheLayoutInItsPrimaryTab) {
    LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Dock");
    const DockLayout layout({DockItem::trash()});
    // The name given to the context becomes the tab's name, and the remaining members take neutral
    // values: no colour, inherited running apps and revision 0.
    const DockTabSet set = context.legacySet(layout);
    ASSERT_EQ(set.tabs.size(), 1u);
    EXPECT_EQ(set.primaryTabID, set.tabs[0].id);
    EXPECT_EQ(set.tabs[0].name, "Dock");
    EXPECT_FALSE(set.tabs[0].color);
    EXPECT_EQ(set.tabs[0].runningApps, RunningAppsChoice::inherit);
    EXPECT_EQ(set.tabs[0].contentRevision, 0u);
    EXPECT_EQ(set.tabs[0].layout, layout);
    // legacySet() also changes the context, which records the ids of both the set and its tab as
    // placeholders.
    EXPECT_TRUE(context.placeholders.contains(set.id));
    EXPECT_TRUE(context.placeholders.contains(set.tabs[0].id));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
