#include "Moorlane/shell/LookOption.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LookOption, ReadsThePageAndRefusesOneTheRegistryLacks) {
    LookPages pages;
    pages.add("first", [](DockManager &) { return LookPages::missing("none"); });
    pages.add("second", [](DockManager &) { return LookPages::missing("none"); });
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> page;
        std::optional<std::string> refusal;
    } cases[] = {
        {{"moorlane"}, std::nullopt, std::nullopt},
        {{"moorlane", "state"}, std::nullopt, std::nullopt},
        {{"moorlane", "--look", "second"}, "second", std::nullopt},
        {{"moorlane", "--look", "desktop"}, "desktop", std::nullopt},
        {{"moorlane", "--look"}, "", "--look needs a page. Pages: first second desktop"},
        {{"moorlane", "--look", "third"},
         "third",
         "There is no page \"third\". Pages: first second desktop"},
    };
    for (const auto &c : cases) {
        const auto page = LookOption::requestedPage(c.arguments);
        EXPECT_EQ(page, c.page) << c.arguments.size();
        if (page) {
            EXPECT_EQ(LookOption::check(*page, pages), c.refusal) << *page;
        }
    }
    // A page registered again replaces the first, in its place.
    pages.add("first", [](DockManager &) { return LookPages::missing("again"); });
    EXPECT_EQ(pages.names(), (std::vector<std::string>{"first", "second"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
