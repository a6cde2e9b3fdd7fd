#include "core/settings/DockSettings.h"
#include "core/settings/PresetList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockPreset preset(std::int64_t slot, std::string name) {
    return DockPreset{slot, std::move(name), {}, PresetContent::capturing(DockSettings()), {}};
}

std::vector<std::string> namesOf(const PresetList &presets) {
    std::vector<std::string> names;
    for (const DockPreset &each : presets) {
        names.push_back(each.name);
    }
    return names;
}

// Every call that can change the list gives the copy changed a list of its own: the copy it
// was made from keeps what it held, and positions taken before the change still name the
// element they named.
TEST(PresetList, ACopyChangedLeavesTheListItWasMadeFrom) {
    const std::vector<std::string> three{"Office", "Home", "Travel"};
    struct Case {
        const char *change;
        std::function<void(PresetList &)> make;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases{
        {"element", [](PresetList &p) { p[1].name = "Desk"; }, {"Office", "Desk", "Travel"}},
        {"front", [](PresetList &p) { p.front().name = "Desk"; }, {"Desk", "Home", "Travel"}},
        {"loop",
         [](PresetList &p) {
             for (DockPreset &each : p)
                 each.name += "!";
         },
         {"Office!", "Home!", "Travel!"}},
        {"push_back",
         [](PresetList &p) { p.push_back(preset(3, "Desk")); },
         {"Office", "Home", "Travel", "Desk"}},
        {"pop_back", [](PresetList &p) { p.pop_back(); }, {"Office", "Home"}},
        {"erase",
         [](PresetList &p) { p.erase(std::as_const(p).begin() + 1); },
         {"Office", "Travel"}},
        {"erase range",
         [](PresetList &p) { p.erase(std::as_const(p).begin(), std::as_const(p).begin() + 2); },
         {"Travel"}},
        {"insert",
         [](PresetList &p) { p.insert(std::as_const(p).begin() + 2, preset(3, "Desk")); },
         {"Office", "Home", "Desk", "Travel"}},
        {"erase_if",
         [](PresetList &p) {
             erase_if(p, [](const DockPreset &each) { return each.name == "Home"; });
         },
         {"Office", "Travel"}},
        {"clear", [](PresetList &p) { p.clear(); }, {}},
        {"assign", [](PresetList &p) { p = std::vector<DockPreset>{preset(1, "Desk")}; }, {"Desk"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        const PresetList original{preset(1, "Office"), preset(2, "Home"), preset(3, "Travel")};
        PresetList copy = original;
        EXPECT_TRUE(copy.sharesWith(original));
        c.make(copy);
        EXPECT_EQ(namesOf(copy), c.after);
        EXPECT_EQ(namesOf(original), three);
        EXPECT_FALSE(copy.sharesWith(original));
    }
}

// What a list hands out for a change may be used after the list was copied: the copy has a
// list of its own, until the owner says nothing handed out is held any longer.
TEST(PresetList, AListCopiedWhileItsElementsMayBeChangedIsCopiedWhole) {
    PresetList list{preset(1, "Office")};
    DockPreset &held = list[0];
    const PresetList copy = list;
    EXPECT_FALSE(copy.sharesWith(list));
    held.name = "Desk";
    EXPECT_EQ(copy[0].name, "Office");
    EXPECT_EQ(list[0].name, "Desk");

    list.settle();
    const PresetList shared = list;
    EXPECT_TRUE(shared.sharesWith(list));
    // A document read from a file has its presets settled: its copies share them.
    DockSettings read;
    read.presets = std::vector<DockPreset>{preset(1, "Office")};
    for (DockPreset &each : read.presets) {
        each.name = "Home";
    }
    read.presets.settle();
    const DockSettings copied = read;
    EXPECT_TRUE(copied.presets.sharesWith(read.presets));
}

TEST(PresetList, ReadingSharesAndEqualityComparesTheLists) {
    PresetList first{preset(1, "Office")};
    const PresetList copy = first;
    // Reading through a list that may be changed does not copy it.
    EXPECT_EQ(std::as_const(first).size(), 1u);
    EXPECT_EQ(std::as_const(first)[0].name, "Office");
    EXPECT_TRUE(first.sharesWith(copy));
    EXPECT_EQ(first, copy);

    // Presets equal in every field, in a list of its own.
    const PresetList apart{std::as_const(first)[0]};
    EXPECT_FALSE(apart.sharesWith(first));
    EXPECT_EQ(apart, first);
    EXPECT_FALSE(apart == PresetList{preset(1, "Home")});
    EXPECT_EQ(PresetList(), PresetList(std::vector<DockPreset>{}));
    EXPECT_TRUE(PresetList().empty());
}

// A document's copy shares the presets until one of the two changes them.
TEST(PresetList, DocumentCopiesShareTheirPresets) {
    DockSettings settings;
    settings.presets = std::vector<DockPreset>{preset(1, "Office"), preset(2, "Home")};
    DockSettings changed = settings;
    changed.iconSize = 64;
    EXPECT_TRUE(changed.presets.sharesWith(settings.presets));
    changed.presets[0].name = "Desk";
    EXPECT_EQ(settings.presets[0].name, "Office");
    EXPECT_EQ(changed.presets[0].name, "Desk");
    EXPECT_FALSE(changed == settings);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
