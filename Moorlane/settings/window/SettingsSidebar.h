// The settings window's left column: the product's name with its icon, the search field, the
// list of pages (or, while a query is typed, the list of hits) and the undo bar. It sets the
// model's page, jumps to a chosen hit and moves keyboard focus between the field and the hits;
// it changes nothing in the settings itself.
//
//     ui::Node sidebar = SettingsSidebar{model};            // in the split view's sidebar column
//
// Its own state (the query, the picked hit, the focus and the field's focus requests) lives as
// long as the sidebar's place in the tree. It follows the model's changes itself. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane {

class SettingsModel;
enum class SettingsPage;

struct SettingsSidebar {
    // Held weakly: with the model gone the sidebar shows no pages and does nothing.
    std::weak_ptr<SettingsModel> model;

    // The side of a page row's badge for the user's raw text size factor.
    static double badgeSize(double textScale) { return (textScale - 1) * 6 + 22; }
    // Whether the query shows the hit list: it holds more than spaces and tabs.
    static bool showsHits(std::string_view search);

    // The list of pages in two sections: the offered ones but automation, then automation alone
    // when it is offered; `current` marks its row selected, and a choice of an offered page goes
    // to `choose` (any other is ignored).
    struct PageList {
        std::vector<SettingsPage> pages;
        std::optional<SettingsPage> current;
        double textScale = 1;
        ui::Binding<bool> focused{};
        std::function<void(SettingsPage)> choose{};
    };
    static ui::Node pageList(const PageList &list);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
