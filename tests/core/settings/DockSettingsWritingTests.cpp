/*
 * Encodes settings values to JSON and checks which keys appear, how docks and presets are
 * projected, and that the written text is stable. Most tests start from either a default
 * DockSettings or everythingSet(), so an omitted key can be told from a written one. Encoding goes
 * through encodeValue, and writeDocument turns the result into text where the bytes themselves
 * matter.
 */
#include "core/settings/DockSettings.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using nlohmann::json;

TEST(DockSettingsWriting, DefaultDocumentLeavesOutEmptyAndAbsentValues) {
    const json written = encodeValue(DockSettings());
    for (const char *absent :
         {"appIconAssets", "displayArrangements", "offerLoginAtFirstSetup", "displayIdentities",
          "backgroundTint", "windowSwitcherShortcut", "launcherShortcut",
          "windowPlacementDisplayUUID", "pinSystemDockDisplayUUID", "systemDockEdgeChoice",
          "sharedLayout"}) {
        EXPECT_FALSE(written.contains(absent)) << absent;
    }
    EXPECT_EQ(written.at("knownDisplays"), json::object());
    EXPECT_EQ(written.at("presets"), json::array());
    EXPECT_EQ(written.at("schema"), "moorlane-tabs");
    EXPECT_EQ(written.at("schemaVersion"), 5);
    EXPECT_EQ(written.at("version"), 5);
    // A fully set document has 61 top-level keys, and ten of the eleven checked above are among
    // them, leaving 51. The eleventh, sharedLayout, is the older list that a tabs document must
    // not hold.
    EXPECT_EQ(written.size(), 61u - 10u);

    // An active display set by itself is not enough to bring the key into the document.
    DockSettings activeOnly;
    activeOnly.displayArrangements.active = std::vector<std::string>{"A"};
    EXPECT_FALSE(encodeValue(activeOnly).contains("displayArrangements"));
    const json full = encodeValue(everythingSet());
    EXPECT_EQ(full.at("displayArrangements").at("active"), json::array({"DISPLAY-1"}));
    EXPECT_EQ(full.at("offerLoginAtFirstSetup"), true);
}

TEST(DockSettingsWriting, DocksCarryTheirArrangementsLegacyDefaults) {
    DockSettings s = everythingSet();
    const json written = encodeValue(s);
    EXPECT_EQ(written.at("docks").at(0),
              encodeValue(LegacyAppearanceProjection{s.docks[0], s.iconSize, s.magnification}));

    // A preset's docks use the content's own icon size and magnification.
    DockSettings inner = everythingSet();
    // Size and magnification are changed in the content alone, so a projection that took the outer
    // document's values would be caught.
    inner.iconSize = 40;
    inner.magnification = true;
    s.presets[0].content = PresetContent::capturing(inner);
    const json content = encodeValue(s).at("presets").at(0).at("content");
    EXPECT_EQ(content.at("docks").at(0),
              encodeValue(LegacyAppearanceProjection{inner.docks[0], 40, true}));
    EXPECT_NE(content.at("docks"), written.at("docks"));
}

TEST(DockSettingsWriting, PresetsWriteOpenOnLoadOnlyWhenSet) {
    DockSettings s = everythingSet();
    const json withTargets = encodeValue(s.presets[0]);
    EXPECT_EQ(withTargets.at("slot"), 1);
    EXPECT_EQ(withTargets.at("name"), "Desk");
    EXPECT_EQ(withTargets.at("displaySets"), json::array({json::array({"DISPLAY-1"})}));
    EXPECT_EQ(withTargets.at("openOnLoad").size(), 1u);

    // The two empty lists are treated differently: openOnLoad disappears, displaySets stays as an
    // empty array.
    s.presets[0].openOnLoad.clear();
    s.presets[0].displaySets.clear();
    const json bare = encodeValue(s.presets[0]);
    EXPECT_FALSE(bare.contains("openOnLoad"));
    EXPECT_EQ(bare.at("displaySets"), json::array());
    // The default document's tint is none, so the content leaves it out.
    EXPECT_FALSE(bare.at("content").contains("backgroundTint"));
    EXPECT_FALSE(bare.at("content").contains("windowPlacementDisplayUUID"));
}

TEST(DockSettingsWriting, SortedOutputIsTheSameBytesEveryTime) {
    const DockSettings s = everythingSet();
    const std::string first = writeDocument(encodeValue(s));
    const DockSettings copy = s;
    EXPECT_EQ(writeDocument(encodeValue(copy)), first);
    EXPECT_EQ(writeDocument(encodeValue(s)), first);

    // Top-level keys come out in byte order.
    std::vector<std::string> topLevel;
    std::size_t at = 0;
    // A newline, two spaces and a quote start a top-level key; deeper keys are indented further
    // and do not match. Skipping those four characters lands on the key's first letter.
    while ((at = first.find("\n  \"", at)) != std::string::npos) {
        at += 4;
        topLevel.push_back(first.substr(at, first.find('"', at) - at));
    }
    // The count shows that the scan found the keys, since an empty list would also pass as sorted.
    ASSERT_EQ(topLevel.size(), 61u);
    EXPECT_TRUE(std::is_sorted(topLevel.begin(), topLevel.end()));
}

TEST(DockSettingsWriting, AValueThatCannotBeWrittenFailsTheDocument) {
    DockSettings s;
    // The byte 0xff never occurs in valid UTF-8.
    s.knownDisplays["A"] = "\xff";
    EXPECT_THROW(encodeValue(s), EncodingError);
    DockSettings nan;
    nan.presets.push_back(DockPreset{2, "", {}, PresetContent::capturing(DockSettings()), {}});
    // JSON has no NaN, and one inside a preset's content must fail the whole document.
    nan.presets[0].content.roundness = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encodeValue(nan), EncodingError);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
