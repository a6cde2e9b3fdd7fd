// The settings window's pages and jumps: the pages offered, the appearance redirect, the chosen
// page remembered only when it changes, jump requests expiring after 4 seconds and restarted by a
// newer one, repeat suppression of search jumps, revealing a dock, and the section registry.
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

// The id is random, so two jumps to the same anchor still carry different ids. The anchor text
// fills both the one-element list and the last field.
SettingsJumpRequest jump(const std::string &anchor) {
    return SettingsJumpRequest{Uuid::random(), {anchor}, {}, anchor};
}

TEST(SettingsPages, TheSidebarOffersAutomationOnlyWhereItIsOffered) {
    using P = SettingsPage;
    // The capability is set before start(), and a rig built anew for each value keeps the two runs
    // apart.
    for (const bool automation : {false, true}) {
        SettingsStateRig rig;
        rig.backend.caps.automation = automation;
        rig.start();
        std::vector<P> expected{P::docks,   P::behaviour,  P::windows,
                                P::presets, P::systemDock, P::general};
        if (automation) {
            expected.push_back(P::automation);
        }
        // Comparing vectors checks the order as well: automation, when offered, comes last, after
        // general.
        EXPECT_EQ(rig.state.pages(), expected);
    }
    // Looked up in the text bundle: the installed platform has none, so the English text.
    SettingsStateRig rig;
    EXPECT_EQ(title(SettingsPage::systemDock), "macOS Dock");
    // A name that matches no page gives nullopt rather than a default page.
    EXPECT_EQ(settingsPage("sidebar"), std::nullopt);
    // Tints keep the light appearance's values; the macOS Dock page has its own grey.
    EXPECT_EQ(tint(SettingsPage::docks),
              platform::systemColor(platform::SystemColor::blue, platform::Appearance::light));
    EXPECT_EQ(tint(SettingsPage::systemDock), (platform::Color{0.3, 0.3, 0.3, 1}));
}

TEST(SettingsPages, APageIsRememberedOnlyWhenItChangesAndAppearanceShowsTheDocksPage) {
    SettingsStateRig rig;
    platform::sim::VirtualTime time;
    // The loop is set before start() and belongs to the virtual clock, so a jump can expire only
    // when a test advances the time. This test never does, so a jump that disappears here was
    // dropped by the page change.
    rig.state.jumpLoop = &time.mainLoop();
    rig.start();
    rig.state.setPage(SettingsPage::general);
    EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::selectedPage), "general");

    // This jump is pending on purpose: it must be gone once the page really changes from general
    // to docks.
    rig.state.requestJump(jump("Icon size"));
    rig.state.setPage(SettingsPage::appearance);
    EXPECT_EQ(rig.state.page(), SettingsPage::docks);
    EXPECT_TRUE(rig.state.appearanceDefaultsExpanded());
    // What is stored is the page shown after the redirect, not the appearance page that was asked
    // for.
    EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::selectedPage), "docks");
    EXPECT_FALSE(rig.state.jumpRequest());

    // The same page again writes nothing and keeps the jump.
    const std::size_t writes = rig.defaults.writeCount();
    // The write count was taken after the redirect had stored its page, so only a write made by
    // the next setPage could raise it.
    rig.state.requestJump(jump("Icon size"));
    rig.state.setPage(SettingsPage::docks);
    EXPECT_EQ(rig.defaults.writeCount(), writes);
    EXPECT_TRUE(rig.state.jumpRequest());
}

TEST(SettingsPages, AJumpLastsFourSecondsFromItsLatestRequest) {
    SettingsStateRig rig;
    platform::sim::VirtualTime time;
    rig.state.jumpLoop = &time.mainLoop();
    rig.start();
    rig.state.requestJump(jump("a"));
    // The limit is checked from both sides: at 3.999 seconds the jump is still there, and the last
    // 0.001 brings it to exactly 4, when it is gone.
    time.advance(3.999);
    EXPECT_TRUE(rig.state.jumpRequest());
    time.advance(0.001);
    EXPECT_FALSE(rig.state.jumpRequest());

    // Counted from here, "a" would end at 4 and "b", requested at 3, ends at 7. The check at 6.5
    // is past the first end, so a leftover expiry from "a" would already have cleared "b".
    rig.state.requestJump(jump("a"));
    time.advance(3);
    const SettingsJumpRequest second = jump("b");
    rig.state.requestJump(second);
    time.advance(3.5);
    EXPECT_EQ(rig.state.jumpRequest(), second);
    time.advance(0.5);
    EXPECT_FALSE(rig.state.jumpRequest());

    // Withdrawn: the expiry is cancelled with it.
    rig.state.requestJump(jump("c"));
    rig.state.requestJump(std::nullopt);
    EXPECT_FALSE(rig.state.jumpRequest());
    // An empty request alone would not show that the timer is gone; a pending one could later
    // clear a newer jump too early.
    EXPECT_EQ(time.pendingCount(), 0U);
}

TEST(SettingsPages, ABurstOfJumpsToOneEntryIsOneJump) {
    struct Call {
        const char *id;
        double at;
        bool repeated;
    };
    // The window is measured from the latest call, even when that call was itself a repeat: 1.4 is
    // 0.9 after 0.5 and is still suppressed, while 2.5 is 1.1 after 1.4 and counts. A gap of
    // exactly 1.0 counts as new. Only the last id is kept, so "B" in between makes "A" count again
    // after 0.3.
    const std::vector<std::vector<Call>> runs = {
        {{"A", 0, false}, {"A", 0.5, true}, {"A", 1.4, true}, {"A", 2.5, false}},
        {{"A", 0, false}, {"A", 1.0, false}},
        {{"A", 0, false}, {"B", 0.1, false}, {"A", 0.3, false}},
    };
    for (const auto &run : runs) {
        // The last jump is remembered in the state, so each run needs a new rig to begin with
        // nothing to repeat.
        SettingsStateRig rig;
        rig.start();
        for (const Call &call : run) {
            rig.backend.clock = 100 + call.at;
            EXPECT_EQ(rig.state.isRepeatedJump(call.id), call.repeated) << call.id << call.at;
        }
    }
    // Forgotten, the next jump counts at once again.
    SettingsStateRig rig;
    rig.start();
    // The clock is not moved between the two calls, so without forgetLastJump() the second would
    // fall inside the repeat window.
    EXPECT_FALSE(rig.state.isRepeatedJump("A"));
    rig.state.forgetLastJump();
    EXPECT_FALSE(rig.state.isRepeatedJump("A"));
}

TEST(SettingsPages, RevealingShowsTheDocksPageWithThatDockSelected) {
    SettingsStateRig rig;
    const Uuid dock = rig.addDockUnseen("A", DockEdge::bottom);
    rig.start();
    // Starting from another page shows that reveal() switches the page as well as the selection.
    rig.state.setPage(SettingsPage::general);
    rig.state.reveal(dock);
    EXPECT_EQ(rig.state.page(), SettingsPage::docks);
    EXPECT_EQ(rig.state.selectedDockID(), dock);
    // An id that belongs to no dock clears the selection instead of leaving the earlier dock
    // selected.
    rig.state.reveal(Uuid::random());
    EXPECT_FALSE(rig.state.selectedDockID());
}

TEST(SettingsPages, SectionsAreListedPerPageInRegistrationOrderOnce) {
    SettingsExtensionRegistry registry;
    const auto add = [&](const char *id, SettingsPage page) {
        return registry.add({id, page, nullptr});
    };
    EXPECT_TRUE(add("windows.previews", SettingsPage::windows));
    EXPECT_TRUE(add("general.exportImport", SettingsPage::general));
    EXPECT_TRUE(add("windows.click", SettingsPage::windows));
    EXPECT_TRUE(add("windows.switcher", SettingsPage::windows));
    // Ids are unique across the whole registry, not per page: the same id under another page is
    // refused, and the first registration stays as it was.
    EXPECT_FALSE(add("windows.click", SettingsPage::general));
    std::vector<std::string> ids;
    for (const SettingsExtension &section : registry.sections(SettingsPage::windows)) {
        ids.push_back(section.id);
    }
    EXPECT_EQ(ids,
              (std::vector<std::string>{"windows.previews", "windows.click", "windows.switcher"}));
    EXPECT_TRUE(registry.sections(SettingsPage::automation).empty());
    // Five were added and one was refused, which leaves four; the refused one is not kept under
    // general either.
    EXPECT_EQ(registry.all().size(), 4U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
