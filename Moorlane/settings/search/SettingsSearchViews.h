// Going to a search hit, and the sidebar's search controls: the field with its keys and focus
// requests, and the list of hits with their two-line labels and page badges.
//
//     SettingsSearchJump::jump(hit, hooks);               // page, dock, defaults, then the row
//     ui::Node field = SettingsSearchField{query, submit, moveDown, focusRequests};
//     ui::Node list = SettingsSearchResultsList{hits, query, picked, focused, leave, jumpTo, look};
//
// The model's own members (its pages, the repeat check, the selection, the defaults disclosure
// and the jump requests) come in as hooks. Main thread.
#pragma once

#include "Moorlane/settings/search/SettingsSearch.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockConfig;
struct SettingsJumpRequest;

// What going to a hit needs of the settings model.
struct SettingsSearchJump {
    // The raw values of the pages the sidebar offers.
    std::function<std::vector<std::string>()> pages;
    // Records the jump and answers whether it repeats one made a moment ago.
    std::function<bool(const std::string &id)> isRepeatedJump;
    std::function<void(const std::string &page)> setPage;
    // The selected dock, if any, and the current settings' docks in document order.
    std::function<std::optional<DockConfig>()> selectedDock;
    std::function<std::vector<DockConfig>()> docks;
    std::function<void(const DockConfig &)> select;
    std::function<void()> expandDefaults;
    std::function<void(SettingsJumpRequest)> requestJump;
    std::function<void()> withdrawJump;

    void jump(const SettingsSearchEntry &entry) const;
};

struct SettingsSearchField {
    ui::Binding<std::string> text{};
    std::function<void()> onSubmit{};
    std::function<void()> onMoveDown{};
    // A value other than the last one seen asks for keyboard focus.
    int focusRequest = 0;
    // Where the field's focus is kept when its owner moves focus between it and other controls
    // (none: the field keeps it itself).
    ui::Binding<bool> focused{};

    // Return submits, Down moves on, Escape empties a field that holds text; true: consumed.
    static bool key(std::uint16_t keyCode, const ui::Binding<std::string> &text,
                    const std::function<void()> &onSubmit, const std::function<void()> &onMoveDown);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// How a hit's page is shown: its title, symbol and tint.
struct SettingsSearchPageLook {
    std::string title;
    std::string symbol;
    platform::Color tint{};
};

struct SettingsSearchResultsList {
    std::vector<SettingsSearchEntry> hits;
    std::string query;
    // The picked row's tag: the hit's id, or, for a second hit with the same id, the id and its
    // position.
    ui::Binding<std::optional<std::string>> picked{};
    ui::Binding<bool> focused{};
    // Gives focus back to the field; true also clears the query.
    std::function<void(bool clear)> leave{};
    std::function<void(const SettingsSearchEntry &)> jump{};
    std::function<SettingsSearchPageLook(const std::string &page)> look{};
    double textScale = 1;

    // The rows' tags, in order.
    static std::vector<std::string> tags(const std::vector<SettingsSearchEntry> &hits);
    static double badgeSize(double textScale) { return 22 + (textScale - 1) * 6; }
    bool key(std::uint16_t keyCode) const;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
