#include "platform/sim/DesktopScreens.h"

namespace moorlane::platform::sim {

std::vector<ScreenRecord> DesktopScreens::screens() const {
    const auto world = desktop_->world();
    std::vector<ScreenRecord> records;
    double firstHeight = 0;
    for (const auto &display : world->displays) {
        if (!display.screen) {
            continue;
        }
        if (records.empty()) {
            firstHeight = display.frame.height();
        }
        records.push_back({.displayID = display.id,
                           .localizedName = display.name,
                           .frame = toListSpace(display.frame, firstHeight),
                           .visibleFrame = toListSpace(world->visibleFrame(display), firstHeight)});
    }
    return records;
}

std::optional<std::vector<std::uint32_t>> DesktopScreens::onlineDisplayIDs() const {
    std::vector<std::uint32_t> online;
    const auto world = desktop_->world();
    for (const auto &display : world->displays) {
        if (display.online) {
            online.push_back(display.id);
        }
    }
    return online;
}

std::optional<DisplayFacts> DesktopScreens::display(std::uint32_t displayID) const {
    const auto world = desktop_->world();
    const SimulatedDisplay *display = world->display(displayID);
    if (display == nullptr) {
        return std::nullopt;
    }
    return DisplayFacts{.uuid = display->uuid,
                        .isMain = display->main,
                        .builtIn = display->builtIn,
                        .asleep = display->asleep,
                        .mirrorOf = display->mirrorOf};
}

bool DesktopScreens::displaysHaveSeparateSpaces() const {
    return desktop_->world()->separateSpaces;
}

std::optional<std::string> DesktopScreens::unavailableReason() const {
    return desktop_->world()->refusal;
}

} // namespace moorlane::platform::sim
