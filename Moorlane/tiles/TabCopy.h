// The texts and the refusal of tab and settings commands that more than one part of the
// application shows: a tab's position, colour and running-applications state, the questions of
// removing a tab, why the settings file cannot be used, where migrated settings now live, and
// the refusal of a change while the manager is read-only.
//
//     throw TabCommandRefusal::readOnly(reason);
//     std::string why = TabCopy::laterSchema("/home/a/.config/Moorlane/settings.tabs-v4.json", 7);
//     TabCopy::colorName(TabColor::mint);      // "Mint"
//
// Every text is looked up in the text bundle before it is filled in.
#pragma once

#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace moorlane {

class TabCommandRefusal : public std::exception {
  public:
    enum class Kind { readOnly, mirrorsSystemDock };

    static TabCommandRefusal readOnly(std::string reason) {
        return TabCommandRefusal(Kind::readOnly, std::move(reason));
    }
    static TabCommandRefusal mirrorsSystemDock() {
        return TabCommandRefusal(Kind::mirrorsSystemDock, {});
    }

    Kind kind() const { return kind_; }
    // For readOnly: the reason shown.
    const std::string &reason() const { return reason_; }
    const char *what() const noexcept override;

  private:
    TabCommandRefusal(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    Kind kind_;
    std::string reason_;
};

struct TabCopy {
    TabCopy() = delete;

    static std::string laterSchema(std::string_view path, std::int64_t version);
    static std::string migrated(std::string_view to, std::string_view from);
    static std::string recovery(std::string_view path, std::string_view reason);
    static std::string tooLarge(std::string_view path, std::int64_t bytes);

    // "Tab 2 of 5."
    static std::string position(std::int64_t position, std::int64_t count);
    static std::string colorName(TabColor color);
    // Whether running applications show in the tab, with the global option for `inherit`.
    static std::string runningState(RunningAppsChoice choice, bool general);
    // The messages of the question before a tab is removed.
    static std::string removeMessage(std::string_view name, std::int64_t entries);
    static std::string removePrimaryMessage(std::string_view name, std::string_view successor,
                                            std::int64_t entries);
    // A tab edit refused because the settings were replaced in the meantime.
    static std::string replacedArrangement();
    // The name of a tab-strip visibility choice.
    static std::string title(TabStripVisibility visibility);
};

} // namespace moorlane
