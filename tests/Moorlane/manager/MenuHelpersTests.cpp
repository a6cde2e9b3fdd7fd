// Menu items that run closures and can be wrapped, notes wrapped by characters, and the titles of
// the configuration choices in the current language.
#include "Moorlane/manager/MenuHelpers.h"

#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::MenuItemState;
using Lines = std::vector<std::string>;

TEST(ActionMenuItem, IsMadeWithItsValuesAndRunsItsHandlerOncePerChoice) {
    int runs = 0;
    // The arguments are title, state, enabled, image and closure. The closure captures runs by
    // reference, so choices made through run() and through the handler add to the same counter.
    auto item = ActionMenuItem::make("Quit", MenuItemState::mixed, false, nullptr, [&] { ++runs; });
    EXPECT_EQ(item->title, "Quit");
    EXPECT_EQ(item->state, MenuItemState::mixed);
    EXPECT_FALSE(item->enabled);
    EXPECT_EQ(item->image, nullptr);
    // The item was made with enabled false, yet run() still reaches the closure: the flag is for
    // display and does not hold back a call made in code.
    item->run();
    EXPECT_EQ(runs, 1);
    // The menu host chooses an item through its handler: the same closure.
    std::shared_ptr<platform::MenuItem> asPlatformItem = item;
    asPlatformItem->handler();
    EXPECT_EQ(runs, 2);
}

TEST(ActionMenuItem, WrappingNestsAndThePreviousHandlerRunsOnlyWhenCalled) {
    std::vector<std::string> calls;
    auto item = ActionMenuItem::make("Remove", MenuItemState::off, true, nullptr,
                                     [&] { calls.push_back("original"); });
    // Each wrap receives what the item ran until then as previous. The wrap added last therefore
    // runs first, and it alone decides whether the chain goes on.
    item->wrap([&](const ActionMenuItem::Handler &previous) {
        calls.push_back("inner");
        previous();
    });
    item->wrap([&](const ActionMenuItem::Handler &previous) {
        calls.push_back("outer");
        previous();
    });
    // Traced: outer runs and calls its previous, which is inner; inner calls its previous, which
    // is the original closure.
    item->run();
    EXPECT_EQ(calls, (Lines{"outer", "inner", "original"}));

    calls.clear();
    // This wrap leaves its argument uncalled, so outer, inner and original stay silent although
    // they are still in the chain. That is how a wrapper refuses a choice.
    item->wrap([&](const ActionMenuItem::Handler &) { calls.push_back("refused"); });
    item->run();
    EXPECT_EQ(calls, Lines{"refused"});
}

TEST(MenuWrap, FillsLinesByCharacters) {
    const std::string sixty(60, 'x');
    // "é" as e + combining acute is one character of two scalars; a family emoji is one
    // character of many bytes.
    const std::string accented = "e\u0301e\u0301e\u0301";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    struct Case {
        std::string text;
        std::size_t length;
        Lines lines;
    };
    // The length counts the joining space: "a bb" is 4 characters, so it fits at 4 and splits at
    // 3. A word longer than the length gets a line of its own, uncut. Runs of spaces shrink to
    // one, and text of spaces alone gives no lines. A newline is no place to break: "a\nb" is one
    // word of 3 characters. Two accented words take 3 + 1 + 3 = 7; two families take 1 + 1 + 1 =
    // 3, and a third would make 5.
    const std::vector<Case> cases = {
        {"a bb ccc", 4, {"a bb", "ccc"}},
        {"a bb ccc", 3, {"a", "bb", "ccc"}},
        {sixty, 46, {sixty}},
        {"ab " + sixty + " cd", 46, {"ab", sixty, "cd"}},
        {"  a   bb  ", 10, {"a bb"}},
        {"", 5, {}},
        {"    ", 5, {}},
        {"a\nb c", 3, {"a\nb", "c"}},
        {accented + " " + accented, 7, {accented + " " + accented}},
        {accented + " " + accented, 6, {accented, accented}},
        {family + " " + family + " " + family, 3, {family + " " + family, family}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wrap(c.text, c.length), c.lines)
            << ::testing::Message() << "text \"" << c.text << "\" at " << c.length;
    }
}

TEST(MenuNote, IsADisabledItemWithoutActionShowingTheWrappedText) {
    auto menu = std::make_shared<platform::Menu>();
    // With an item already in the menu, finding the note at index 1 proves that it is appended and
    // not put in front.
    menu->insert(std::make_shared<platform::MenuItem>(platform::MenuItem{.title = "First"}), 0);
    auto note = addNote(*menu, "a bb ccc", 4);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[1], note);
    // The title keeps the text as given; the line breaks go into displayedTitle alone, as the
    // wrapped lines joined by a newline.
    EXPECT_EQ(note->title, "a bb ccc");
    EXPECT_EQ(note->displayedTitle, "a bb\nccc");
    EXPECT_TRUE(note->smallFont);
    EXPECT_FALSE(note->enabled);
    EXPECT_FALSE(note->handler);
}

TEST(ChoiceTitles, AreTheEnglishTextsAndFollowTheTextBundle) {
    SimulatedApplication app;
    EXPECT_EQ(title(DockEdge::bottom), "Bottom");
    EXPECT_EQ(title(DockEdge::top), "Top");
    EXPECT_EQ(title(DockEdge::left), "Left");
    EXPECT_EQ(title(DockEdge::right), "Right");
    EXPECT_EQ(title(DockContentSource::macOSDock), "Same as the macOS Dock");
    EXPECT_EQ(title(DockContentSource::shared), "The shared Moorlane list");
    EXPECT_EQ(title(DockContentSource::own), "A list of its own");
    EXPECT_EQ(title(FullScreenBehavior::hide), "Hide the dock");
    EXPECT_EQ(title(FullScreenBehavior::reveal), "Show at the edge");
    EXPECT_EQ(title(FullScreenBehavior::show), "Always show");
    EXPECT_EQ(title(FullScreenBehavior::makeRoom), "Make room");
    EXPECT_EQ(dockExplanation(FullScreenBehavior::hide),
              "This dock stays away until full screen ends.");
    EXPECT_EQ(dockExplanation(FullScreenBehavior::reveal),
              "Hidden; this dock slides in when the pointer touches its edge \u2013 like the "
              "macOS Dock.");
    EXPECT_EQ(dockExplanation(FullScreenBehavior::show),
              "This dock stays visible on top of the full-screen app.");
    EXPECT_EQ(dockExplanation(FullScreenBehavior::makeRoom),
              "The full-screen window leaves full screen and fills the display up to this dock; "
              "when the dock goes away, it goes back to full screen.");

    auto german = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    german->setPreferredLocalizations({"de"});
    // The keys are the English titles. The two entries lie in different tables, so the lookups
    // below pass only if edge titles reach "Localizable" and full-screen titles reach "Windows".
    german->setTable("de", "Localizable", {{"Left", "Links"}});
    german->setTable("de", "Windows", {{"Make room", "Platz machen"}});
    QuilletText::setBundle(german);
    EXPECT_EQ(title(DockEdge::left), "Links");
    EXPECT_EQ(title(FullScreenBehavior::makeRoom), "Platz machen");
    // Neither German table has an entry for "Top", so the English text itself comes back.
    EXPECT_EQ(title(DockEdge::top), "Top");
    // The bundle is set for the whole process, not for this test's objects. Left in place, it
    // would give German titles to tests that run later.
    QuilletText::setBundle(nullptr);
    EXPECT_EQ(title(DockEdge::left), "Left");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
