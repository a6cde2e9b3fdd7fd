/*
 * Exercises the preset operations of a settings document: naming, lookup by slot, display set or
 * content, binding display sets to slots, storing and loading arrangements, and choosing what to
 * do for the connected displays. Small builders make documents with known slots and sets, and the
 * tests call the operations on them in sequence, so later expectations often depend on the state
 * earlier calls left behind. Refused operations are mostly checked by comparing the written
 * document before and after the call. Content equality covers the tab set IDs as well as visible
 * values, so a preset counts as loaded only if its content was captured from the document or
 * applied to it.
 */
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The content is captured from a new default document, so only the slot, the name and the optional
// display sets matter to a test that uses this.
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
    // Both names are needed for the suffix rows: "WORK" meets "Work" and "WORK 2" meets "work 2",
    // both ignoring case, so the first free result is "WORK 3", in the case that was proposed.
    settings.presets = {namedPreset(1, "Work"), namedPreset(2, "work 2")};
    const std::string long200(200, 'x');
    const struct {
        const char *what;
        std::string proposed;
        // The slot whose own name does not count as taken, so that a preset can keep its name.
        // Without one, "Work" collides with slot 1 and, as "work 2" is taken too, becomes "Work
        // 3".
        std::optional<std::int64_t> excluding;
        // A proposal with nothing left after cleaning gives an empty name, never a bare suffix. In
        // the clip row, 199 letters plus " z" are 201 bytes; the cut to 200 leaves a trailing
        // space, so trimming has to run again after it and 199 letters remain.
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

    // The taken name is a precomposed capital E with acute; the proposal is a small e followed by
    // a combining accent. They must collide although their bytes differ in both case and
    // composition, and the result keeps the spelling that was proposed.
    DockSettings accented;
    accented.presets = {namedPreset(1, "\u00c9")};
    EXPECT_EQ(accented.uniquePresetName("e\u0301", 2), "e\u0301 2");

    DockSettings full;
    full.presets = {namedPreset(1, long200), namedPreset(2, std::string(198, 'x') + " 2")};
    // The suffix has to fit inside the 200 byte limit, so the base gives way: 198 letters plus "
    // 2" is taken by slot 2, which leads to 198 letters plus " 3".
    EXPECT_EQ(full.uniquePresetName(long200, 3), std::string(198, 'x') + " 3");
    full.presets.pop_back();
    // The 204 byte proposal is clipped to 200 before it is compared, which is why it collides with
    // slot 1. The " 2" form is free now that slot 2 is gone.
    EXPECT_EQ(full.uniquePresetName(long200 + "more", 3), std::string(198, 'x') + " 2");
    // A multi-byte scalar is never cut in half to make room for the suffix.
    full.presets = {namedPreset(1, std::string(197, 'x') + "\u00e9a")};
    // The limit counts bytes: 197 letters, a two-byte scalar and "a" make exactly 200. Making room
    // for " 2" leaves 198 bytes, which would end inside the scalar, so the whole scalar goes and
    // the result is 199 bytes long.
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

    // "PINNED" is set above but absent here: the display the system Dock is pinned to does not
    // count as referenced. The displays inside a preset's content count just like those in its
    // display sets.
    EXPECT_EQ(settings.referencedDisplayUUIDs(),
              (std::set<std::string>{"DOCK", "PLACEMENT", "PRESET-DOCK", "PRESET-PLACEMENT",
                                     "SET-A", "SET-B", "SET-C"}));
    EXPECT_TRUE(DockSettings().referencedDisplayUUIDs().empty());
}

// Gives a fingerprint in canonical form with its stable flag set. Cases that need an unstable or
// uncleaned set build the fingerprint by hand instead.
DisplaySet::Fingerprint stableSet(std::vector<std::string> displays) {
    return {DisplaySet::canonical(std::move(displays)), true};
}

// A document holding presets in slots 1 and 2, each with content of its own.
DockSettings twoPresets() {
    DockSettings settings;
    DockSettings desk;
    desk.iconSize = 40;
    DockSettings travel;
    travel.iconSize = 60;
    // The three documents are made separately and so have different tab set IDs. The returned
    // document therefore matches neither preset until one is applied to it.
    settings.presets = {
        DockPreset{1,
                   "Desk",
                   {{"A", "B"}},
                   PresetContent::capturing(desk),
                   DockPreset::cleanedTargets({DockItem::app("/Applications/Mail.app")})},
        DockPreset{2, "Travel", {{"C"}}, PresetContent::capturing(travel), {}}};
    return settings;
}

TEST(PresetOperations, LookupsBySlotDisplaySetAndContent) {
    DockSettings settings = twoPresets();
    ASSERT_TRUE(settings.preset(2));
    EXPECT_EQ(settings.preset(2)->name, "Travel");
    EXPECT_FALSE(settings.preset(3));
    EXPECT_FALSE(settings.preset(0));

    // The set asked for is cleaned before it is compared: order and repeats do not matter, and an
    // entry of control characters alone drops out, so {"A", "B", "A", "\x1b"} is looked up as
    // {"A", "B"}. The match is on the whole set; "A" alone finds nothing.
    EXPECT_EQ(settings.presetSlot({"B", "A"}), 1);
    EXPECT_EQ(settings.presetSlot({"A", "B", "A", "\x1b"}), 1);
    EXPECT_EQ(settings.presetSlot({"C"}), 2);
    EXPECT_EQ(settings.presetSlot({"A"}), std::nullopt);
    EXPECT_EQ(settings.presetSlot({}), std::nullopt);
    EXPECT_EQ(settings.presetSlot({"", "\n"}), std::nullopt);

    // A set bound twice (a damaged document): the first preset in list order wins.
    settings.presets[1].displaySets.push_back({"A", "B"});
    EXPECT_EQ(settings.presetSlot({"A", "B"}), 1);

    EXPECT_EQ(settings.loadedPresetSlot(), std::nullopt);
    settings.iconSize = 60;
    EXPECT_EQ(settings.loadedPresetSlot(), std::nullopt) << "the tab set IDs differ";
    // Applying the content brings its tab set ID along with the icon size, and that makes the
    // arrangement equal to slot 2.
    settings.presets[1].content.apply(settings);
    EXPECT_EQ(settings.loadedPresetSlot(), 2);
    // Equal contents: the first in list order is named.
    settings.presets[0].content = settings.presets[1].content;
    EXPECT_EQ(settings.loadedPresetSlot(), 1);
}

// The document as written, so that a refused operation can be shown to change nothing at all.
std::string bytesOf(const DockSettings &settings) { return writeDocument(encodeValue(settings)); }

TEST(PresetOperations, EditsOfOnePreset) {
    DockSettings settings = twoPresets();
    const std::string before = bytesOf(settings);

    // Refused on an empty slot, without a change.
    EXPECT_FALSE(settings.clearPreset(3));
    // Renaming reports no result, so only the comparison of the bytes below shows that nothing
    // happened.
    settings.renamePreset(3, "Other");
    EXPECT_FALSE(settings.setOpenOnLoad({DockItem::app("/Applications/Notes.app")}, 3));
    EXPECT_EQ(bytesOf(settings), before);

    // The name is trimmed to "desk", which collides with "Desk" in slot 1 ignoring case and so
    // gets a suffix.
    settings.renamePreset(2, " desk ");
    EXPECT_EQ(settings.preset(2)->name, "desk 2");
    // A name that cleans to nothing removes the present name instead of leaving it in place.
    settings.renamePreset(2, "\x1b");
    EXPECT_EQ(settings.preset(2)->name, "");
    settings.renamePreset(1, "DESK");
    EXPECT_EQ(settings.preset(1)->name, "DESK");

    DockItem relative = DockItem::app("Applications/Notes.app");
    const DockItem notes = DockItem::app("/Applications/Notes.app");
    // The relative path and the repeated item are dropped and one target is left. The call still
    // returns true: false stands for a slot without a preset, not for targets that were cleaned
    // away.
    ASSERT_TRUE(settings.setOpenOnLoad({relative, notes, notes}, 2));
    EXPECT_EQ(settings.preset(2)->openOnLoad, DockPreset::cleanedTargets({notes}));
    ASSERT_TRUE(settings.setOpenOnLoad({}, 2));
    EXPECT_TRUE(settings.preset(2)->openOnLoad.empty());

    // A copy, because clearing the slot removes the element from the list.
    const DockPreset first = *settings.preset(1);
    const std::optional<DockPreset> removed = settings.clearPreset(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, first);
    ASSERT_EQ(settings.presets.size(), 1u);
    // Slots are not renumbered when a preset is removed: index 0 now holds slot 2. Code must look
    // presets up by slot and not by position.
    EXPECT_EQ(settings.presets[0].slot, 2);
    // Its display set went with it.
    EXPECT_EQ(settings.presetSlot({"A", "B"}), std::nullopt);
}

TEST(PresetOperations, ClaimingMovesASetToOnePreset) {
    DockSettings settings = twoPresets();

    // The set is cleaned to {"A", "B"}, taken from slot 1 and put behind the set slot 2 already
    // had. A set moves rather than being shared, which keeps the lookup by display set
    // unambiguous.
    EXPECT_TRUE(settings.claimDisplaySet(stableSet({"B", "A", "A"}), 2));
    EXPECT_TRUE(settings.presets[0].displaySets.empty());
    EXPECT_EQ(settings.presets[1].displaySets,
              (std::vector<std::vector<std::string>>{{"C"}, {"A", "B"}}));
    EXPECT_EQ(settings.presetSlot({"A", "B"}), 2);

    // Claiming a set the preset holds already changes nothing, whatever the order.
    const std::string held = bytesOf(settings);
    EXPECT_TRUE(settings.claimDisplaySet(stableSet({"C"}), 2));
    EXPECT_EQ(bytesOf(settings), held);

    const std::string before = bytesOf(settings);
    // Slot 3 could hold a preset but has none here, while 0 is no slot at all. "\n" and "" both
    // clean to nothing, so that row amounts to an empty set.
    const struct {
        const char *what;
        DisplaySet::Fingerprint fingerprint;
        std::int64_t slot;
    } refused[] = {
        {"unstable", {{"C"}, false}, 1},
        {"empty", {{}, true}, 1},
        {"blank after cleaning", {{"\n", ""}, true}, 1},
        {"empty slot", stableSet({"C"}), 3},
        {"invalid slot", stableSet({"C"}), 0},
    };
    for (const auto &c : refused) {
        EXPECT_FALSE(settings.claimDisplaySet(c.fingerprint, c.slot)) << c.what;
        EXPECT_EQ(bytesOf(settings), before) << c.what;
    }

    // Eight sets are the most; one of them may still be claimed again.
    settings.presets[0].displaySets.clear();
    // Binds {"D0"} to {"D7"}, which fills slot 1 to its limit.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(settings.claimDisplaySet(stableSet({"D" + std::to_string(i)}), 1));
    }
    const std::string full = bytesOf(settings);
    // The limit has to be checked before the set is taken from its present holder. In the other
    // order a refused claim would leave {"C"} bound to no preset.
    EXPECT_FALSE(settings.claimDisplaySet(stableSet({"C"}), 1));
    EXPECT_EQ(bytesOf(settings), full) << "the set stays with the preset that holds it";
    EXPECT_EQ(settings.presetSlot({"C"}), 2);
    // A set the preset already holds is not counted as a ninth one, so claiming it succeeds even
    // at the limit.
    EXPECT_TRUE(settings.claimDisplaySet(stableSet({"D7"}), 1));
    EXPECT_EQ(bytesOf(settings), full);
}

TEST(PresetOperations, ReleasingAndAdoptingDisplaySets) {
    DockSettings settings = twoPresets();
    settings.presetSwitching = PresetSwitching::ask;

    const std::string before = bytesOf(settings);
    settings.releaseDisplaySet({"A", "B"}, 2); // held by slot 1, not 2
    settings.releaseDisplaySet({"A", "B"}, 3);
    EXPECT_EQ(bytesOf(settings), before);
    // Releasing cleans the set as claiming does, so order and repeats do not matter. It also
    // leaves slot 1 without sets, which the adoption checks below depend on.
    settings.releaseDisplaySet({"B", "A", "B"}, 1);
    EXPECT_TRUE(settings.presets[0].displaySets.empty());

    // Slot 1 has no sets now; the connected set belongs to slot 2, so it is left there.
    EXPECT_FALSE(settings.adoptDisplaySetOnSave(stableSet({"C"}), 1));
    // Slot 2 already has a set of its own.
    EXPECT_FALSE(settings.adoptDisplaySetOnSave(stableSet({"E"}), 2));
    EXPECT_FALSE(settings.adoptDisplaySetOnSave(stableSet({"E"}), 3));
    EXPECT_FALSE(settings.adoptDisplaySetOnSave({{"E"}, false}, 1));
    const std::string refused = bytesOf(settings);
    // Adoption is refused under manual switching. The mode is put back before the comparison
    // because the bytes in "refused" were taken while it was "ask".
    settings.presetSwitching = PresetSwitching::manual;
    EXPECT_FALSE(settings.adoptDisplaySetOnSave(stableSet({"E"}), 1));
    settings.presetSwitching = PresetSwitching::ask;
    EXPECT_EQ(bytesOf(settings), refused);

    // The same set and slot as in the manual case, now accepted, so the mode alone caused that
    // refusal. Slot 1 then has a set and adopts no second one.
    EXPECT_TRUE(settings.adoptDisplaySetOnSave(stableSet({"E"}), 1));
    EXPECT_EQ(settings.presetSlot({"E"}), 1);
    EXPECT_FALSE(settings.adoptDisplaySetOnSave(stableSet({"F"}), 1)) << "no longer without sets";
}

TEST(PresetOperations, StoringIntoSlots) {
    DockSettings settings;
    settings.iconSize = 500; // out of range: the stored content and the document are normalised
    const std::string before = bytesOf(settings);
    // For a slot outside 1 to 3, savePreset returns false where storePreset throws. Neither may
    // normalise the document on the way: the bytes compared below still carry the icon size of
    // 500.
    EXPECT_FALSE(settings.savePreset(0, "Desk"));
    EXPECT_FALSE(settings.savePreset(4, std::nullopt));
    try {
        settings.storePreset(4, "Desk");
        FAIL() << "stored slot 4";
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::invalidStructure("presets.slot"));
    }
    EXPECT_EQ(bytesOf(settings), before);

    // Presets are appended in the order they are stored, not sorted by slot, so slot 3 stays ahead
    // of slot 1. A new preset stored without a name gets an empty one.
    settings.storePreset(3, std::nullopt);
    ASSERT_TRUE(settings.savePreset(1, std::string("Desk")));
    ASSERT_EQ(settings.presets.size(), 2u);
    EXPECT_EQ(settings.presets[0].slot, 3);
    EXPECT_EQ(settings.presets[0].name, "");
    EXPECT_EQ(settings.presets[1].slot, 1);
    EXPECT_EQ(settings.presets[1].name, "Desk");
    // Storing normalises the document as well as the stored copy: 500 is brought down to 128 in
    // both.
    EXPECT_EQ(settings.iconSize, 128);
    EXPECT_EQ(settings.presets[1].content.iconSize, 128);
    // Both hold what is on screen; the first in list order is named.
    EXPECT_EQ(settings.loadedPresetSlot(), 3);

    // Storing into an occupied slot without a name replaces only the content.
    ASSERT_TRUE(settings.claimDisplaySet(stableSet({"A"}), 1));
    ASSERT_TRUE(settings.setOpenOnLoad({DockItem::app("/Applications/Mail.app")}, 1));
    const DockPreset kept = *settings.preset(1);
    settings.iconSize = 40;
    settings.storePreset(1, std::nullopt);
    const DockPreset stored = *settings.preset(1);
    EXPECT_EQ(stored.name, kept.name);
    EXPECT_EQ(stored.displaySets, kept.displaySets);
    EXPECT_EQ(stored.openOnLoad, kept.openOnLoad);
    EXPECT_EQ(stored.content.iconSize, 40);
    // Slot 1 now holds the icon size of 40 and slot 3 still has 128, so the arrangement matches
    // slot 1 alone, although slot 3 comes first in the list.
    EXPECT_EQ(settings.loadedPresetSlot(), 1);
    EXPECT_EQ(settings.presets[0].content.iconSize, 128) << "other presets stay";

    // A name given with the store goes through the naming rule.
    settings.storePreset(3, " desk ");
    EXPECT_EQ(settings.preset(3)->name, "desk 2");
}

TEST(PresetOperations, StoredArrangementIsTheOneOnScreen) {
    // Values that normalisation changes: the stored content and the document must agree
    // afterwards, or the arrangement would count as unsaved right after storing it.
    DockSettings settings;
    DockConfig dock = testing::dockWithOwnTabs(
        "DISPLAY\x1b-1",
        testing::tabSet({testing::tab("Own\n", {DockItem::app("/Applications/Mail.app")})}));
    dock.setUsesOwnIconSize(true);
    dock.setIconSize(120);
    settings.docks = {dock};
    // NaN is not equal even to itself, so if it survived in the content and the document the two
    // could never compare equal.
    settings.magnifiedSize = std::numeric_limits<double>::quiet_NaN();
    settings.edgeMargin = -3;
    settings.sharedTabs.tabs[0].name = "Shared\u200b";
    settings.windowPlacementDisplayUUID = "\x01";

    ASSERT_TRUE(settings.savePreset(2, std::nullopt));
    EXPECT_EQ(settings.loadedPresetSlot(), 2);
    EXPECT_EQ(settings.docks[0].displayUUID, "DISPLAY-1");
    EXPECT_EQ(settings.preset(2)->content.docks[0].displayUUID, "DISPLAY-1");
    // Loading right after storing must not alter the arrangement either, or the preset would stop
    // counting as loaded.
    ASSERT_TRUE(settings.loadPreset(2));
    EXPECT_EQ(settings.loadedPresetSlot(), 2);
}

// Three sets of 300 items with long paths: about 3.6 MB, which fits once but not twice.
DockSettings nearlyFull() {
    // The prefix and the index make every path different. Each is a little under 4,000 bytes, so a
    // list of 300 comes to about 1.2 MB.
    const auto items = [](const std::string &prefix) {
        std::vector<DockItem> list;
        for (int i = 0; i < 300; ++i) {
            list.push_back(
                DockItem::app("/" + prefix + std::to_string(i) + std::string(3990, 'p')));
        }
        return list;
    };
    DockSettings settings;
    settings.sharedTabs = DockSettings::singleSharedTabSet(DockLayout(items("s")));
    settings.docks = {
        testing::dockWithOwnTabs("D1", testing::tabSet({testing::tab("One", items("a"))})),
        testing::dockWithOwnTabs("D2", testing::tabSet({testing::tab("Two", items("b"))}))};
    return settings;
}

TEST(PresetOperations, StoringRefusedByTheEncoderChangesNothing) {
    DockSettings tooManyTabs;
    for (int i = 0; i < 12; ++i) {
        tooManyTabs.sharedTabs.tabs.push_back(testing::tab("Tab " + std::to_string(i)));
    }
    // The expected error is taken from the encoder itself, so storing has to pass on that same
    // error rather than one of its own.
    std::optional<TabError> expected;
    try {
        SettingsEncoding::encode(tooManyTabs);
    } catch (const TabError &error) {
        expected = error;
    }
    // Must stop the test here if nothing was thrown, since the optional is dereferenced below.
    ASSERT_TRUE(expected) << "the fixture must be refused by the encoder";
    const std::string before = bytesOf(tooManyTabs);
    try {
        tooManyTabs.storePreset(1, "Desk");
        FAIL() << "stored a document that cannot be written";
    } catch (const TabError &error) {
        EXPECT_EQ(error, *expected);
    }
    EXPECT_EQ(bytesOf(tooManyTabs), before);

    // The document can be written as it is, but a preset repeats the shared tabs and both docks'
    // own tabs. Storing one would double about 3.6 MB to about 7.2 MB, so the size has to be
    // checked with the new preset included and before the document is changed.
    DockSettings full = nearlyFull();
    ASSERT_NO_THROW(SettingsEncoding::encode(full));
    const std::string fullBytes = bytesOf(full);
    try {
        full.storePreset(2, "Copy");
        FAIL() << "stored more than the settings file may hold";
    } catch (const SettingsStoreError &error) {
        EXPECT_EQ(error.kind(), SettingsStoreError::Kind::tooLarge);
        EXPECT_GT(error.bytes(), SettingsEncoding::maxFileSize);
    }
    EXPECT_EQ(bytesOf(full), fullBytes);
}

TEST(PresetOperations, LoadingReplacesTheArrangementOnly) {
    DockSettings settings = testing::everythingSet();
    settings.appIconAssets.clear(); // unreferenced assets are dropped by the load's normalisation
    DockSettings other;
    other.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "DISPLAY-2"})};
    other.iconSize = 100;
    other.appearance = DockAppearance::light;
    other.normalize();
    settings.presets.push_back(DockPreset{2, "Other", {}, PresetContent::capturing(other), {}});
    // Normalising before the snapshot means that the normalisation done by the load has nothing
    // left to change, so a difference in a global key can only come from the load itself.
    settings.normalize();

    const std::string unchanged = bytesOf(settings);
    EXPECT_FALSE(settings.loadPreset(3));
    EXPECT_EQ(bytesOf(settings), unchanged);

    const nlohmann::json before = encodeValue(settings);
    ASSERT_TRUE(settings.loadPreset(2));
    const nlohmann::json after = encodeValue(settings);
    const nlohmann::json content = encodeValue(settings.preset(2)->content);
    // Keys of the preset's content must come from the preset, and the global keys in the next loop
    // must stay as they were. A key missing from a document reads as null, so one left out on both
    // sides compares equal.
    for (std::string_view key : PresetContent::keys) {
        EXPECT_EQ(after.value(std::string(key), nlohmann::json()),
                  content.value(std::string(key), nlohmann::json()))
            << key;
    }
    for (std::string_view key : DockSettings::globalKeys) {
        EXPECT_EQ(after.value(std::string(key), nlohmann::json()),
                  before.value(std::string(key), nlohmann::json()))
            << key;
    }
    EXPECT_EQ(settings.loadedPresetSlot(), 2);
    EXPECT_EQ(settings.iconSize, 100);
    EXPECT_EQ(settings.presetSwitching, PresetSwitching::automatic);
}

TEST(PresetOperations, AnEditAfterALoadLeavesThePreset) {
    DockSettings settings;
    ASSERT_TRUE(settings.savePreset(1, "Desk"));
    ASSERT_TRUE(settings.loadPreset(1));
    ASSERT_EQ(settings.loadedPresetSlot(), 1);

    // The context is built again for each edit, from the document as it stands at that moment and
    // not as it was before the previous edit.
    const auto edit = [&](const DockSettings::LayoutEdit &change) {
        settings.updateLayout(
            settings.context(settings.sharedTabs.id, settings.sharedTabs.tabs[0].id,
                             ArrangementScope::current(), StoreIdentity::unboundSource(), 0),
            change);
    };
    edit([](DockLayout &layout) { layout.items.push_back(DockItem::separator()); });
    EXPECT_EQ(settings.loadedPresetSlot(), std::nullopt);
    // The same items again, but a newer revision: still not the stored arrangement.
    edit([](DockLayout &layout) { layout.items.clear(); });
    // The layouts compare equal here although the arrangement does not, so equal items are not
    // enough for a preset to count as loaded.
    EXPECT_EQ(settings.sharedTabs.tabs[0].layout, settings.preset(1)->content.sharedLayout());
    EXPECT_EQ(settings.loadedPresetSlot(), std::nullopt);
}

// The presets of slots 1 and 2 bound to {A} and {B}; the arrangement equals slot 1's.
DockSettings switchingDocument(PresetSwitching switching) {
    DockSettings settings;
    settings.presetSwitching = switching;
    DockSettings other;
    other.iconSize = 70;
    // Slot 1 captures this very document, tab set ID included, so the arrangement counts as slot 1
    // from the start.
    settings.presets = {DockPreset{1, "One", {{"A"}}, PresetContent::capturing(settings), {}},
                        DockPreset{2, "Two", {{"B"}}, PresetContent::capturing(other), {}}};
    return settings;
}

TEST(PresetSwitching, DecisionForTheConnectedDisplays) {
    using Switching = PresetSwitching;
    const std::vector<std::string> none;
    const struct {
        const char *what;
        Switching switching;
        DisplaySet::Fingerprint connected;
        // The set for which a decision was made last. It is compared after cleaning, so {"B", "B"}
        // equals a connected {"B"} and nothing is decided twice. An empty set differs from every
        // usable one and, like no value, does not hold back a decision.
        std::optional<std::vector<std::string>> last;
        PresetDecision expected;
    } cases[] = {
        {"manual", Switching::manual, stableSet({"B"}), std::nullopt, PresetDecision::stay()},
        {"unstable", Switching::automatic, {{"B"}, false}, std::nullopt, PresetDecision::stay()},
        {"empty", Switching::automatic, {{}, true}, std::nullopt, PresetDecision::stay()},
        {"blank", Switching::automatic, {{"\x1b"}, true}, std::nullopt, PresetDecision::stay()},
        {"decided already", Switching::automatic, stableSet({"B"}),
         std::vector<std::string>{"B", "B"}, PresetDecision::stay()},
        {"last was another set", Switching::automatic, stableSet({"B"}),
         std::vector<std::string>{"A"}, PresetDecision::load(2)},
        {"last was empty", Switching::automatic, stableSet({"B"}), none, PresetDecision::load(2)},
        {"bound to nothing", Switching::automatic, stableSet({"C"}), std::nullopt,
         PresetDecision::stay()},
        {"already that preset", Switching::automatic, stableSet({"A"}), std::nullopt,
         PresetDecision::stay()},
        {"automatic, other preset on screen", Switching::automatic, stableSet({"B"}), std::nullopt,
         PresetDecision::load(2)},
        {"ask, other preset on screen", Switching::ask, stableSet({"B"}), std::nullopt,
         PresetDecision::ask(2)},
    };
    for (const auto &c : cases) {
        const DockSettings settings = switchingDocument(c.switching);
        EXPECT_EQ(settings.presetDecision(c.connected, c.last), c.expected) << c.what;
    }

    // An unsaved arrangement is only offered, even when switching is automatic.
    DockSettings unsaved = switchingDocument(Switching::automatic);
    // An icon size of 33 matches neither preset, so loading one would discard an arrangement
    // stored nowhere. That is why even {"A"}, the set of the preset it started from, is only
    // offered.
    unsaved.iconSize = 33;
    EXPECT_EQ(unsaved.presetDecision(stableSet({"B"}), std::nullopt), PresetDecision::ask(2));
    EXPECT_EQ(unsaved.presetDecision(stableSet({"A"}), std::nullopt), PresetDecision::ask(1));

    // Equal contents: the arrangement counts as slot 1, so slot 2 is still loaded or offered.
    for (const auto &[switching, expected] :
         {std::pair{Switching::automatic, PresetDecision::load(2)},
          std::pair{Switching::ask, PresetDecision::ask(2)}}) {
        // With equal contents loadedPresetSlot names slot 1, the first in the list. The decision
        // compares slots and not contents, so {"B"} still leads to slot 2.
        DockSettings twins = switchingDocument(switching);
        twins.presets[1].content = twins.presets[0].content;
        EXPECT_EQ(twins.presetDecision(stableSet({"B"}), std::nullopt), expected);
    }

    DockSettings empty;
    empty.presetSwitching = Switching::automatic;
    EXPECT_EQ(empty.presetDecision(stableSet({"A"}), std::nullopt), PresetDecision::stay());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
