#include "core/settings/DockSettings.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {

DockPreset namedPreset(std::int64_t slot, std::string name,
                       std::vector<std::vector<std::string>> displaySets = {}) {
    return DockPreset{slot,
                      std::move(name),
                      std::move(displaySets),
                      PresetContent::capturing(DockSettings()),
                      {}};
}

TEST(PresetOperations, NamingRule) {
    DockSettings settings;
    settings.presets = {namedPreset(1, "Work"), namedPreset(2, "work 2")};
    const std::string long200(200, 'x');
    const struct {
        const char *what;
        std::string proposed;
        std::optional<std::int64_t> excluding;
        std::string expected;
    } cases[] = {
        {"free name", "Home", 3, "Home"},
        {"taken ignoring case, and its first suffix too", "WORK", 3, "WORK 3"},
        {"own name is excluded", "Work", 1, "Work"},
        {"no slot excluded", "Work", std::nullopt, "Work 3"},
        {"spaces only", "   ", 3, ""},
        {"empty", "", 3, ""},
        {"controls only", "\x01\x1b\x7f", 3, ""},
        {"cleaned, then trimmed", " \tDe\x1bsk\u200b \u3000", 3, "Desk"},
        {"trimmed after the clip", std::string(199, 'y') + " z", 3, std::string(199, 'y')},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(settings.uniquePresetName(c.proposed, c.excluding), c.expected) << c.what;
    }

    DockSettings accented;
    accented.presets = {namedPreset(1, "\u00c9")};
    EXPECT_EQ(accented.uniquePresetName("e\u0301", 2), "e\u0301 2");

    DockSettings full;
    full.presets = {namedPreset(1, long200), namedPreset(2, std::string(198, 'x') + " 2")};
    EXPECT_EQ(full.uniquePresetName(long200, 3), std::string(198, 'x') + " 3");
    full.presets.pop_back();
    EXPECT_EQ(full.uniquePresetName(long200 + "more", 3), std::string(198, 'x') + " 2");
    // A multi-byte scalar is never cut in half to make room for the suffix.
    full.presets = {namedPreset(1, std::string(197, 'x') + "\u00e9a")};
    EXPECT_EQ(full.uniquePresetName(std::string(197, 'x') + "\u00c9a", 3),
              std::string(197, 'x') + " 2");
}

TEST(PresetOperations, ReferencedDisplaysCoverDocksPlacementAndPresets) {
    DockSettings settings;
    settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "DOCK"})};
    settings.windowPlacementDisplayUUID = "PLACEMENT";
    settings.pinSystemDockDisplayUUID = "PINNED";

    DockSettings presetDocument;
    presetDocument.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "PRESET-DOCK"})};
    presetDocument.windowPlacementDisplayUUID = "PRESET-PLACEMENT";
    settings.presets = {DockPreset{
        2, "", {{"SET-A", "SET-B"}, {"SET-C"}}, PresetContent::capturing(presetDocument), {}}};

    EXPECT_EQ(settings.referencedDisplayUUIDs(),
              (std::set<std::string>{"DOCK", "PLACEMENT", "PRESET-DOCK", "PRESET-PLACEMENT",
                                     "SET-A", "SET-B", "SET-C"}));
    EXPECT_TRUE(DockSettings().referencedDisplayUUIDs().empty());
}

} // namespace
} // namespace moorlane
