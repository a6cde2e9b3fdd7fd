/*
 * Checks which fault a settings document reports when it is validated, comparing the whole error
 * with its path rather than just the fact that something failed. Cases start from a valid
 * document, damage it through a callback and hand it to a helper that turns the thrown error into
 * an optional. Since validation stops at its first fault, several cases plant two faults to pin
 * down the order of the checks. The last test covers a separate operation on the same document,
 * dropping icon assets that no item names.
 */
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::capacity;
using testing::dockWithOwnTabs;
using testing::invalid;
using testing::tab;
using testing::tabSet;

// Turns a thrown TabError into a value, so that a pass (nullopt) and a fault can be compared with
// the same EXPECT_EQ. Exceptions of other types are not caught and fail the test. With valid left
// null, no earlier passed preset list is offered to the validator.
std::optional<TabError> faultOf(const DockSettings &settings, const PresetList *valid = nullptr) {
    try {
        settings.validateTabs(valid);
    } catch (const TabError &error) {
        return error;
    }
    return std::nullopt;
}

// Gives a new random ID on each call, so two docks built here differ in ID even on the same
// display and edge. A case about repeated IDs has to copy one across.
DockConfig edgeDock(std::string display, DockEdge edge) {
    return DockConfig({.id = Uuid::random(), .displayUUID = std::move(display), .edge = edge});
}

// Takes the slot unchecked, which lets cases build slots 0 and 4. The content is captured from a
// default document, so a preset is valid apart from what the caller passes in or changes
// afterwards.
DockPreset preset(std::int64_t slot, std::string name = "Desk",
                  std::vector<std::vector<std::string>> displaySets = {}) {
    return DockPreset{slot,
                      std::move(name),
                      std::move(displaySets),
                      PresetContent::capturing(DockSettings()),
                      {}};
}

TEST(DocumentValidation, TheDefaultDocumentPasses) {
    EXPECT_EQ(faultOf(DockSettings()), std::nullopt);
}

// One row of a table: damage edits a valid document in place, and an expected value of nullopt
// means that the edited document must still pass.
struct FaultCase {
    const char *name;
    std::function<void(DockSettings &)> damage;
    std::optional<TabError> expected;
};

TEST(DocumentValidation, ReportsTheFirstFaultAtItsPath) {
    // One character over the limit of 200. It must outlive the loop below, because the case that
    // uses it captures it by reference.
    const std::string longKey(201, 'k');
    const std::vector<FaultCase> cases = {
        {"schema version", [](DockSettings &s) { s.schemaVersion = 4; }, invalid("schemaVersion")},
        {"schema name before version",
         [](DockSettings &s) {
             s.schema = "other";
             s.schemaVersion = 4;
         },
         invalid("schema")},
        {"display name with a line break",
         [](DockSettings &s) {
             // The fault is in the value, so the path ends at the key; faults in the key itself
             // add ".key", as in the next two cases.
             s.knownDisplays = {{"D1", "Studio\nDisplay"}};
         },
         invalid("knownDisplays[D1]")},
        {"display key too long",
         [&](DockSettings &s) {
             // The path shows the first 40 characters of the key and an ellipsis, while the error
             // still carries the full length, 201.
             s.knownDisplays = {{longKey, "Studio"}};
         },
         capacity("knownDisplays[" + std::string(40, 'k') + "\u2026].key", 200, 201)},
        {"display key with an escape is shown escaped",
         [](DockSettings &s) {
             s.knownDisplays = {{"D\x1b[2J", "Studio"}};
         },
         invalid("knownDisplays[D\\u001b[2J].key")},
        {"negative pixel width",
         [](DockSettings &s) {
             s.displayIdentities = {{"D1", DisplayDeviceIdentity(1, 2, 3, "Studio", -1, 10)}};
         },
         invalid("displayIdentities.pixelSize")},
        {"four presets before any slot",
         [](DockSettings &s) {
             // Slot 1 is also repeated here, so expecting the capacity error proves that the count
             // is checked before the slots.
             s.presets = {preset(1), preset(1), preset(2), preset(3)};
         },
         capacity("presets", 3, 4)},
        {"repeated slot",
         [](DockSettings &s) {
             s.presets = {preset(1), preset(1, "Other")};
         },
         invalid("presets[1].slot")},
        {"slot 0", [](DockSettings &s) { s.presets = {preset(0)}; }, invalid("presets[0].slot")},
        {"slot 4", [](DockSettings &s) { s.presets = {preset(4)}; }, invalid("presets[0].slot")},
        {"presets in slot order carry their list position",
         [](DockSettings &s) {
             // Both names are bad. Slot 1 is visited first although it is second in the list, and
             // the path gives its list index, 1, not its slot or its place in the visit.
             s.presets = {preset(3, "bad\tname"), preset(1, "bad\tname")};
         },
         invalid("presets[1].name")},
        {"descending display set",
         [](DockSettings &s) {
             // Names within a set must be strictly ascending. The fault is placed on the later of
             // the two neighbours, and the next case shows that equal names break the rule too.
             s.presets = {preset(1, "Desk", {{"B", "A"}})};
         },
         invalid("presets[0].displaySets[0][1]")},
        {"equal neighbours",
         [](DockSettings &s) {
             s.presets = {preset(1, "Desk", {{"A", "A"}})};
         },
         invalid("presets[0].displaySets[0][1]")},
        {"empty display set", [](DockSettings &s) { s.presets = {preset(1, "Desk", {{}})}; },
         invalid("presets[0].displaySets[0]")},
        {"same display set in two presets reported at the later slot",
         [](DockSettings &s) {
             // Slot 1, at index 1, is visited first and claims the set {"A"}. The repeat is then
             // found in slot 2, which sits at index 0.
             s.presets = {preset(2, "B", {{"A"}}), preset(1, "A", {{"A"}})};
         },
         invalid("presets[0].displaySets[0]")},
        {"nine display sets",
         [](DockSettings &s) {
             // D0 to D8 are nine distinct sets, so no repeated set can be the cause, only the
             // count.
             std::vector<std::vector<std::string>> sets;
             for (int n = 0; n < 9; ++n)
                 sets.push_back({"D" + std::to_string(n)});
             s.presets = {preset(1, "Desk", sets)};
         },
         capacity("presets[0].displaySets", 8, 9)},
        {"two edge docks on one edge",
         [](DockSettings &s) {
             s.docks = {edgeDock("D1", DockEdge::bottom), edgeDock("D1", DockEdge::bottom)};
         },
         invalid("docks[1].edge")},
        {"a free dock may share the edge",
         [](DockSettings &s) {
             DockConfig free = edgeDock("D1", DockEdge::bottom);
             // Setting a zone is what makes the dock free, and so exempt from the rule of one dock
             // per display edge.
             free.zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
             s.docks = {edgeDock("D1", DockEdge::bottom), free};
         },
         std::nullopt},
        {"dock on no display",
         [](DockSettings &s) {
             s.docks = {edgeDock("D1", DockEdge::bottom), edgeDock("", DockEdge::left)};
         },
         invalid("docks[1].displayUUID")},
        {"free dock on no display in a preset",
         [](DockSettings &s) {
             // Docks inside a preset follow the display rule as well, with the preset's path put
             // in front. The docks are filled in before the content is captured.
             DockSettings content;
             DockConfig free = edgeDock("", DockEdge::bottom);
             free.zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
             content.docks = {free};
             DockPreset p = preset(1);
             p.content = PresetContent::capturing(content);
             s.presets = {p};
         },
         invalid("presets[0].content.docks[0].displayUUID")},
        {"repeated dock ID",
         [](DockSettings &s) {
             DockConfig dock = edgeDock("D1", DockEdge::bottom);
             // The edges differ, so the shared ID is the only conflict between the two docks.
             DockConfig twin = edgeDock("D1", DockEdge::left);
             twin.id = dock.id;
             s.docks = {dock, twin};
         },
         invalid("docks[1].id")},
        {"own set with the shared set's ID",
         [](DockSettings &s) {
             DockTabSet own = tabSet({tab("Own")});
             own.id = s.sharedTabs.id;
             s.docks = {dockWithOwnTabs("D1", own)};
         },
         invalid("docks[0].ownTabs.set.id")},
        {"65 docks",
         [](DockSettings &s) {
             // Each dock gets its own display, D0 to D64, so that sharing the bottom edge is no
             // fault and only the count is.
             for (int n = 0; n < 65; ++n)
                 s.docks.push_back(edgeDock("D" + std::to_string(n), DockEdge::bottom));
         },
         capacity("docks", 64, 65)},
        {"fault inside a preset's tab carries the full prefix",
         [](DockSettings &s) {
             DockPreset p = preset(1);
             p.content.sharedTabs.tabs[0].name = "bad\nname";
             // The damaged preset has slot 1 but is last in the list, hence index 2 in the path.
             s.presets = {preset(2), preset(3), p};
         },
         invalid("presets[2].content.sharedTabs.tabs[0].name")},
        {"a relative preset target",
         [](DockSettings &s) {
             DockPreset p = preset(1);
             p.openOnLoad = {DockItem::app("/Applications/Mail.app"), DockItem::app("/x.app")};
             p.openOnLoad[1].path = "Applications/Evil.app";
             s.presets = {p};
         },
         invalid("presets[0].openOnLoad[1]")},
        {"thirteen preset targets",
         [](DockSettings &s) {
             DockPreset p = preset(1);
             // The paths /A0.app to /A12.app all differ, so only the count is at fault. A repeated
             // target, in the next case, is reported on the list as a whole without an index.
             for (int n = 0; n < 13; ++n)
                 p.openOnLoad.push_back(DockItem::app("/A" + std::to_string(n) + ".app"));
             s.presets = {p};
         },
         capacity("presets[0].openOnLoad", 12, 13)},
        {"a repeated preset target",
         [](DockSettings &s) {
             DockPreset p = preset(1);
             p.openOnLoad = {DockItem::app("/A.app"), DockItem::app("/A.app")};
             s.presets = {p};
         },
         invalid("presets[0].openOnLoad")},
    };
    for (const FaultCase &c : cases) {
        DockSettings settings;
        c.damage(settings);
        EXPECT_EQ(faultOf(settings), c.expected) << c.name;
    }
}

// The accepted side of the limits: 64 docks and three presets listed out of slot order. Display
// sets must differ as wholes, but a name may recur, as "A" does in {"A", "B"} and {"A"}.
TEST(DocumentValidation, SixtyFourDocksAndFullPresetsPass) {
    DockSettings settings;
    for (int n = 0; n < 64; ++n)
        settings.docks.push_back(edgeDock("D" + std::to_string(n), DockEdge::bottom));
    settings.presets = {preset(3, "C", {{"A", "B"}}), preset(1, "A", {{"A"}, {"B"}}),
                        preset(2, "B", {{"C"}})};
    EXPECT_EQ(faultOf(settings), std::nullopt);
}

// Presets that passed before are not checked again while a document still shares their list:
// a copy that changed them, and every other part, is checked as ever.
TEST(DocumentValidation, PresetsThatPassedAreCheckedAgainOnceChanged) {
    DockSettings passed;
    passed.presets = {preset(1, "A", {{"A"}}), preset(2, "B")};
    // Has to hold before the cases run, since they offer this preset list to the validator as one
    // that already passed.
    ASSERT_EQ(faultOf(passed), std::nullopt);
    const FaultCase cases[] = {
        {"shared", [](DockSettings &) {}, std::nullopt},
        {"a preset renamed", [](DockSettings &s) { s.presets[1].name = "bad\tname"; },
         invalid("presets[1].name")},
        {"a preset's display set emptied", [](DockSettings &s) { s.presets[0].displaySets = {{}}; },
         invalid("presets[0].displaySets[0]")},
        {"a slot repeated", [](DockSettings &s) { s.presets.push_back(preset(2, "C")); },
         invalid("presets[2].slot")},
        {"another part", [](DockSettings &s) { s.schemaVersion = 4; }, invalid("schemaVersion")},
    };
    for (const FaultCase &c : cases) {
        // Damage goes to a new copy for each case, so passed.presets stays as it was validated and
        // the pointer below keeps naming a list that passed.
        DockSettings copy = passed;
        c.damage(copy);
        EXPECT_EQ(faultOf(copy, &passed.presets), c.expected) << c.name;
    }
}

TEST(DocumentValidation, DelegatedChecksComeFirstAndPassTheirErrorsOn) {
    DockSettings settings;
    settings.schema = "other";
    // The inclusive bound adds limit + 1 arrangements. The wrong schema set above would also be a
    // fault, so getting the capacity error shows that arrangements are checked before the schema
    // name.
    for (int n = 0; n <= DisplayArrangements::limit; ++n)
        settings.displayArrangements.saved.push_back({{"D" + std::to_string(n)}, {}});
    EXPECT_EQ(faultOf(settings), capacity("displayArrangements", DisplayArrangements::limit,
                                          DisplayArrangements::limit + 1));
}

TEST(DocumentValidation, ReclaimKeepsOnlyNamedAssets) {
    DockSettings settings;
    DockItem folder = DockItem::separator();
    // A separator that carries an asset ID still counts as naming that asset.
    folder.iconAssetID = "kept";
    DockPreset p = preset(1);
    DockItem inPreset = DockItem::app("/Applications/Mail.app");
    inPreset.iconAssetID = "preset";
    // This asset is named only inside a preset, so keeping it requires the search to cover preset
    // content as well as the document's own tabs.
    p.content.sharedTabs.tabs[0].layout.items.push_back(inPreset);
    settings.presets = {p};
    settings.sharedTabs.tabs[0].layout.items.push_back(folder);
    settings.appIconAssets = {{"kept", "AA=="}, {"preset", "AA=="}, {"unused", "AA=="}};

    DockSettings reclaimed = settings;
    reclaimed.reclaimAppIconAssets();
    EXPECT_EQ(reclaimed.appIconAssets,
              (std::map<std::string, std::string>{{"kept", "AA=="}, {"preset", "AA=="}}));
    // Names passed in replace the ones found in the document: "kept" and "preset" are dropped
    // although items still name them. "unused" went in the first call and is not brought back,
    // which leaves the map empty.
    reclaimed.reclaimAppIconAssets(std::set<std::string>{"unused"});
    EXPECT_TRUE(reclaimed.appIconAssets.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
