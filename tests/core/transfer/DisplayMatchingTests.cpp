#include "core/transfer/SettingsImport.h"

#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using Reason = DisplayMatchReason;

ExportedDisplay remembered(std::string uuid, std::string name = "") {
    return {std::move(uuid), std::move(name)};
}

ExportedDisplay builtIn(std::string uuid, std::string name = "Built-in", double x = 0) {
    return screen(std::move(uuid), std::move(name), x, 1512, 982, true, false);
}

ExportedDisplay mainScreen(ExportedDisplay display) {
    display.main = true;
    return display;
}

// An export whose docks stand on the given displays (one bottom dock each), with those rows.
SettingsExport exportOn(std::vector<ExportedDisplay> rows, std::vector<std::string> docksOn) {
    SettingsExport exported;
    exported.displays = std::move(rows);
    for (const std::string &uuid : docksOn) {
        exported.settings.docks.push_back(edgeDock(uuid, DockEdge::bottom));
    }
    return exported;
}

ImportContext contextWith(std::vector<ExportedDisplay> displays) {
    return ImportContext(std::move(displays), "/Users/b", std::nullopt, false, {});
}

// Each proposal as source UUID, target (or "keep"), reason and dock count.
struct Row {
    std::string source;
    std::string target;
    std::optional<Reason> reason;
    std::int64_t docks = 1;
    bool operator==(const Row &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Row &row) {
    return out << row.source << "->" << row.target << " "
               << (row.reason ? rawValue(*row.reason) : "none") << " x" << row.docks;
}

std::vector<Row> rows(const std::vector<DisplayProposal> &proposals) {
    std::vector<Row> result;
    for (const DisplayProposal &p : proposals) {
        result.push_back({p.source.uuid,
                          p.resolution.kind == DisplayResolution::Kind::display
                              ? p.resolution.displayUUID
                              : "keep",
                          p.reason, p.dockCount});
    }
    return result;
}

std::vector<Row> propose(const SettingsExport &exported, std::vector<ExportedDisplay> here) {
    return rows(SettingsImport::proposeDisplays(exported, contextWith(std::move(here))));
}

TEST(DisplayMatching, OnlyReferencedDisplaysAreProposedInDocumentOrderThenPlaceholders) {
    EXPECT_TRUE(propose(exportOn({screen("A", "Studio")}, {}), {screen("A", "x")}).empty());

    SettingsExport exported = exportOn(
        {screen("Z", "Last"), screen("UNUSED", "Spare"), screen("A", "First")}, {"A", "Z", "Z"});
    exported.settings.windowPlacementDisplayUUID = "W";
    DockSettings stored;
    stored.docks = {edgeDock("P", DockEdge::top), edgeDock("A", DockEdge::top)};
    exported.settings.presets = {
        DockPreset{1, "", {{"S1", "Z"}}, PresetContent::capturing(stored), {}}};

    const auto proposals = SettingsImport::proposeDisplays(exported, contextWith({}));
    EXPECT_EQ(rows(proposals), (std::vector<Row>{{"Z", "keep", std::nullopt, 2},
                                                 {"A", "keep", std::nullopt, 2},
                                                 {"P", "keep", std::nullopt, 1},
                                                 {"S1", "keep", std::nullopt, 0},
                                                 {"W", "keep", std::nullopt, 0}}));
    // A placeholder has an empty name, no flags and no geometry.
    EXPECT_EQ(proposals[2].source, remembered("P"));
}

TEST(DisplayMatching, SameUUIDWinsWhateverTheNames) {
    EXPECT_EQ(propose(exportOn({screen("A", "Old name")}, {"A"}),
                      {screen("B", "Old name"), screen("A", "New name")}),
              (std::vector<Row>{{"A", "A", Reason::sameUUID}}));
    // A placeholder can be matched by its UUID too.
    EXPECT_EQ(propose(exportOn({}, {"A"}), {screen("A", "Studio")}),
              (std::vector<Row>{{"A", "A", Reason::sameUUID}}));
}

TEST(DisplayMatching, OneBuiltInDisplayOnEachSide) {
    EXPECT_EQ(propose(exportOn({builtIn("S", "Color LCD")}, {"S"}),
                      {screen("X", "External"), builtIn("T", "Built-in Retina")}),
              (std::vector<Row>{{"S", "T", Reason::builtIn}}));
    // Two built-in sources, or two built-in targets: the rule does nothing.
    EXPECT_EQ(
        propose(exportOn({builtIn("S1", ""), builtIn("S2", "")}, {"S1", "S2"}), {builtIn("T", "")})
            .front()
            .reason,
        Reason::mainFallback);
    EXPECT_EQ(propose(exportOn({builtIn("S", "One")}, {"S"}),
                      {builtIn("T1", "x"), builtIn("T2", "y"), screen("E", "Other")}),
              (std::vector<Row>{{"S", "T1", Reason::mainFallback}}));
}

TEST(DisplayMatching, SameModelNameMatchesSizeForSizeThenLeftToRight) {
    const SettingsExport exported = exportOn({screen("S-SMALL", "Dell U2720Q", 0, 2560, 1440),
                                              screen("S-BIG", "Dell U2720Q", 2560, 3840.4, 2159.5)},
                                             {"S-SMALL", "S-BIG"});
    EXPECT_EQ(propose(exported, {screen("T-BIG", "dell u2720q ", 100, 3840, 2160),
                                 screen("T-SMALL", "DELL U2720Q", -2560, 2560, 1440)}),
              (std::vector<Row>{{"S-SMALL", "T-SMALL", Reason::nameAndSize},
                                {"S-BIG", "T-BIG", Reason::nameAndSize}}));

    // Equal sizes: the leftmost source takes the leftmost target, by x and then UUID.
    const SettingsExport twins =
        exportOn({screen("S2", "Twin", 1920), screen("S1", "Twin", 0), screen("S0", "Twin", 1920)},
                 {"S2", "S1", "S0"});
    EXPECT_EQ(propose(twins, {screen("T9", "Twin", 1920), screen("T5", "Twin", -1920),
                              screen("T1", "Twin", 1920)}),
              (std::vector<Row>{{"S2", "T9", Reason::nameAndSize},
                                {"S1", "T5", Reason::nameAndSize},
                                {"S0", "T1", Reason::nameAndSize}}));
}

TEST(DisplayMatching, ANameUniqueOnBothSides) {
    // Names compare without case and surrounding spaces and tabs; no size is needed.
    EXPECT_EQ(propose(exportOn({remembered("S", "Office Monitor ")}, {"S"}),
                      {screen("T", "\toffice monitor")}),
              (std::vector<Row>{{"S", "T", Reason::name}}));
    // A name shared by two displays on either side matches nothing: the fallback takes over.
    EXPECT_EQ(propose(exportOn({remembered("S", "Twin")}, {"S"}),
                      {screen("T1", "Twin"), mainScreen(screen("T2", "Twin"))}),
              (std::vector<Row>{{"S", "T2", Reason::mainFallback}}));
    EXPECT_EQ(propose(exportOn({remembered("S1", "Twin"), remembered("S2", "Twin")}, {"S1", "S2"}),
                      {screen("T", "Twin"), screen("U", "Other")}),
              (std::vector<Row>{{"S1", "T", Reason::mainFallback}, {"S2", "keep", std::nullopt}}));
}

TEST(DisplayMatching, TheMainFallbackOnlyWhenNothingMatched) {
    // The source carrying docks that was main goes to this machine's main display.
    const SettingsExport exported = exportOn(
        {screen("S1", "One"), mainScreen(screen("S2", "Two")), mainScreen(screen("S3", "Three"))},
        {"S1", "S3"});
    SettingsExport withPreset = exported;
    DockSettings stored;
    stored.docks = {edgeDock("S2", DockEdge::top)}; // presets do not count for the fallback
    withPreset.settings.presets = {DockPreset{1, "", {}, PresetContent::capturing(stored), {}}};
    EXPECT_EQ(propose(withPreset, {screen("T1", "Alpha"), mainScreen(screen("T2", "Beta"))}),
              (std::vector<Row>{{"S1", "keep", std::nullopt},
                                {"S2", "keep", std::nullopt},
                                {"S3", "T2", Reason::mainFallback}}));
    // Without a main display here, the first display; without a main source among those with
    // docks, the first of them.
    EXPECT_EQ(propose(exportOn({screen("S1", "One"), screen("S2", "Two")}, {"S2", "S1"}),
                      {screen("T1", "Alpha"), screen("T2", "Beta")}),
              (std::vector<Row>{{"S1", "T1", Reason::mainFallback}, {"S2", "keep", std::nullopt}}));
    // Something matched by a rule: no fallback for the rest.
    EXPECT_EQ(propose(exportOn({screen("S1", "One"), screen("S2", "Two")}, {"S1", "S2"}),
                      {mainScreen(screen("T1", "Alpha")), screen("S2", "Two")}),
              (std::vector<Row>{{"S1", "keep", std::nullopt}, {"S2", "S2", Reason::sameUUID}}));
    // No display here: every source is kept.
    EXPECT_EQ(propose(exportOn({screen("S1", "One")}, {"S1"}), {}),
              (std::vector<Row>{{"S1", "keep", std::nullopt}}));
}

TEST(DisplayMatching, EachTargetTakesAtMostOneSource) {
    const SettingsExport exported =
        exportOn({screen("A", "Studio"), builtIn("B", "Studio")}, {"A", "B"});
    // "A" takes "A" by UUID; the built-in pair matches next; nothing is left for a name.
    EXPECT_EQ(propose(exported, {screen("A", "Studio"), builtIn("C", "Studio")}),
              (std::vector<Row>{{"A", "A", Reason::sameUUID}, {"B", "C", Reason::builtIn}}));
    const auto first = SettingsImport::proposeDisplays(exported, contextWith({screen("A", "x")}));
    EXPECT_EQ(first, SettingsImport::proposeDisplays(exported, contextWith({screen("A", "x")})));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
