// The texts and the refusal of tab and settings commands that more than one part of the
// application shows: why the settings file cannot be used, where migrated settings now live, and
// the refusal of a change while the manager is read-only.
//
//     throw TabCommandRefusal::readOnly(reason);
//     std::string why = TabCopy::laterSchema("/home/a/.config/Moorlane/settings.tabs-v4.json", 7);
//
// Every text is looked up in the text bundle before it is filled in.
#pragma once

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
};

} // namespace moorlane
