/*
 * Answers questions about screens, displays and the pointer by reading the desktop's current
 * world, and changes nothing in it. Each method takes the world afresh, so two calls may see
 * different states, while the values within one answer come from a single world. Frames and the
 * pointer are converted with the first screen's height; window and display matching is done in the
 * world's own coordinates.
 */
#include "platform/sim/DesktopScreens.h"

#include <cmath>
#include <limits>

namespace moorlane::platform::sim {

namespace {

// Pixels of a length in points, held within an int.
int pixels(double points, double scale) {
    const double value = std::round(points * scale);
    // Written as a negation so that NaN, which fails every comparison, gives 0 along with zero and
    // negative lengths.
    if (!(value > 0)) {
        return 0;
    }
    // Converting a double beyond int's range is undefined, so large values stop at the maximum
    // first. An ordinary length of 1470 points at scale 2 gives 2940.
    return value >= static_cast<double>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(value);
}

} // namespace

std::vector<ScreenRecord> DesktopScreens::screens() const {
    const auto world = desktop_->world();
    const double height = world->firstScreenHeight();
    std::vector<ScreenRecord> records;
    for (const auto &display : world->displays) {
        // A display without a screen is left out here, though onlineDisplayIDs() still reports it
        // if it is online.
        if (!display.screen) {
            continue;
        }
        records.push_back({.displayID = display.id,
                           .localizedName = display.name,
                           .frame = toListSpace(display.frame, height),
                           .visibleFrame = toListSpace(world->visibleFrame(display), height),
                           .displayUUID = display.uuid.value_or(""),
                           .vendor = display.vendor,
                           .model = display.model,
                           .serial = display.serial,
                           .backingScale = display.scale,
                           .pixelWidth = pixels(display.frame.width(), display.scale),
                           .pixelHeight = pixels(display.frame.height(), display.scale),
                           .builtIn = display.builtIn,
                           .asleep = display.asleep,
                           .mirrorOf = display.mirrorOf});
    }
    return records;
}

// The main screen is the one holding the centre of the key window. A window from x 1300 to 1700
// has its centre at 1500, so beside a first screen 1440 wide it belongs to the next. There is no
// answer without a key window, when its number is not among the windows, or when the centre is on
// no screen.
std::optional<std::uint32_t> DesktopScreens::mainScreenID() const {
    const auto world = desktop_->world();
    if (!world->input.keyWindow) {
        return std::nullopt;
    }
    for (const SimulatedWindow &window : world->windows) {
        if (window.number != *world->input.keyWindow) {
            continue;
        }
        const Point centre{window.bounds.midX(), window.bounds.midY()};
        for (const auto &display : world->displays) {
            // The first match in the world's order wins where frames overlap.
            if (display.screen && display.frame.contains(centre)) {
                return display.id;
            }
        }
    }
    return std::nullopt;
}

Point DesktopScreens::pointerLocation() const {
    const auto world = desktop_->world();
    // The pointer travels as the origin of a rectangle without size, so it gets the same
    // conversion as the frames.
    return toListSpace(Rect{world->input.pointer, {0, 0}}, world->firstScreenHeight()).origin;
}

std::uint32_t DesktopScreens::pressedMouseButtons() const {
    return desktop_->world()->input.pressedButtons;
}

std::optional<std::vector<std::uint32_t>> DesktopScreens::onlineDisplayIDs() const {
    const auto world = desktop_->world();
    std::vector<std::uint32_t> online;
    for (const auto &display : world->displays) {
        if (display.online) {
            online.push_back(display.id);
        }
    }
    // With no display online this is an empty list, not nullopt.
    return online;
}

std::optional<DisplayFacts> DesktopScreens::display(std::uint32_t displayID) const {
    const auto world = desktop_->world();
    const SimulatedDisplay *display = world->display(displayID);
    if (display == nullptr) {
        return std::nullopt;
    }
    // The uuid stays optional here, whereas screens() turns a missing one into an empty string.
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
    // The other methods do not look at this refusal and go on answering from the world, so a
    // caller has to ask for it.
    return desktop_->world()->refusal;
}

} // namespace moorlane::platform::sim
