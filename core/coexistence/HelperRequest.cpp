/*
 * Holds the rules a helper request must meet: which operation it counts as, which permission it
 * needs and whether its values are in range. The permission is derived from the operation, except
 * for requests that end something. The checks in problem are pure, return the first fault found as
 * a short text, and give nothing for a valid request.
 */
#include "core/coexistence/HelperRequest.h"

#include "foundation/Unicode.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace moorlane {

namespace {

// Bounds each coordinate and each size on its own, not their sum: a frame at x 100000 with width
// 100000 passes although its right edge lies at 200000.
constexpr double helperCoordinateLimit = 100000;

// Accepts negative origins down to the limit, but sizes only from 1 up, so an empty or
// half-point-wide frame fails.
bool fitsHelperFrame(const Rect &frame) {
    const double values[] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return std::abs(frame.origin.x) <= helperCoordinateLimit &&
           std::abs(frame.origin.y) <= helperCoordinateLimit && frame.size.width >= 1 &&
           frame.size.width <= helperCoordinateLimit && frame.size.height >= 1 &&
           frame.size.height <= helperCoordinateLimit;
}

// Checks everything in a zone that has a range. The lift coordinate may be negative, like an
// origin.
bool fitsHelperZone(const PinGuardZone &zone) {
    // Counted as people see characters: one cluster may hold many code points.
    if (unicode::graphemeCount(zone.displayUUID) > 64) {
        return false;
    }
    if (!fitsHelperFrame(zone.rect) || !std::isfinite(zone.liftCoordinate) ||
        std::abs(zone.liftCoordinate) > helperCoordinateLimit) {
        return false;
    }
    // A missing corner is fine; one that is present must pass the same frame check as the zone
    // itself.
    return (!zone.startCorner || fitsHelperFrame(*zone.startCorner)) &&
           (!zone.endCorner || fitsHelperFrame(*zone.endCorner));
}

// Shared by the three requests that carry a frame. The order decides the text: with pid 0 and
// window 0 the answer is "invalid process".
std::optional<std::string> placementProblem(std::int32_t pid, std::uint32_t window,
                                            const Rect &frame) {
    if (pid <= 0) {
        return "invalid process";
    }
    if (window == 0) {
        return "invalid window";
    }
    if (!fitsHelperFrame(frame)) {
        return "invalid frame";
    }
    return std::nullopt;
}

std::optional<std::string> processProblem(std::int32_t pid) {
    if (pid <= 0) {
        return "invalid process";
    }
    return std::nullopt;
}

} // namespace

HelperRequest::HelperRequest() = default;
HelperRequest::HelperRequest(Value value) : value(std::move(value)) {}
HelperRequest::HelperRequest(const HelperRequest &) = default;
HelperRequest::HelperRequest(HelperRequest &&) noexcept = default;
HelperRequest &HelperRequest::operator=(const HelperRequest &) = default;
HelperRequest &HelperRequest::operator=(HelperRequest &&) noexcept = default;
HelperRequest::~HelperRequest() = default;

bool HelperRequest::operator==(const HelperRequest &other) const { return value == other.value; }

// Maps each kind to the operation it is judged by; several kinds may share one, such as starting
// and ending a window watch. A new kind needs its own line here, or it would be taken for a read
// of the Dock state.
HelperOperation HelperRequest::operation() const {
    using Op = HelperOperation;
    switch (kind()) {
    case Kind::systemDockState:
        return Op::systemDockRead;
    case Kind::setSystemDockHidden:
        // as cannot return null here, because kind() has just named this alternative.
        return as<SetSystemDockHidden>()->hidden ? Op::systemDockHide : Op::systemDockRestore;
    case Kind::finishSystemDockHide:
    case Kind::restartIgnoredSystemDockHide:
        return Op::systemDockHide;
    case Kind::edgeClamp:
        return Op::systemDockEdgeClamp;
    case Kind::windows:
        return Op::windowList;
    case Kind::windowAction:
        return Op::windowAction;
    case Kind::placeWindow:
        return Op::windowPlace;
    case Kind::avoid:
        return Op::windowAvoid;
    case Kind::makeRoom:
        return Op::fullScreenMakeRoom;
    case Kind::windowPicture:
        return Op::windowPicture;
    case Kind::media:
        return Op::mediaControl;
    case Kind::badges:
        return Op::badges;
    case Kind::quit:
        return Op::quitApp;
    case Kind::trashFull:
    case Kind::openTrash:
        return Op::trashShow;
    case Kind::emptyTrash:
        return Op::trashEmpty;
    case Kind::key:
        return Op::keyCommand;
    case Kind::brightness:
        return Op::displayBrightness;
    case Kind::watchWindows:
    case Kind::unwatchWindows:
        return Op::windowEvents;
    }
    return Op::systemDockRead; // unreachable: every kind is listed
}

std::optional<HelperPermission> HelperRequest::requiredPermission() const {
    // Ending a clamp or a watch must always be possible, even after the helper lost the
    // permission that starting it needed.
    if (const auto *clamp = as<EdgeClamp>(); clamp && clamp->zones.empty()) {
        return std::nullopt;
    }
    if (kind() == Kind::unwatchWindows) {
        return std::nullopt;
    }
    // The qualifier is needed: inside the class the unqualified name finds this member function,
    // which takes no argument.
    return moorlane::requiredPermission(operation());
}

// Picks the rules by the type of the active alternative. The branches use if constexpr because
// each is compiled only for types that have the members it reads; a plain if would not compile for
// the rest.
std::optional<std::string> HelperRequest::problem() const {
    return std::visit(
        [](const auto &request) -> std::optional<std::string> {
            using T = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<T, Windows> || std::is_same_v<T, WatchWindows> ||
                          std::is_same_v<T, UnwatchWindows> || std::is_same_v<T, Quit> ||
                          std::is_same_v<T, Key>) {
                return processProblem(request.pid);
            } else if constexpr (std::is_same_v<T, WindowAction>) {
                if (auto problem = processProblem(request.pid)) {
                    return problem;
                }
                if (request.window == 0) {
                    return "invalid window";
                }
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, PlaceWindow> || std::is_same_v<T, Avoid> ||
                                 std::is_same_v<T, MakeRoom>) {
                return placementProblem(request.pid, request.window, request.frame);
            } else if constexpr (std::is_same_v<T, WindowPicture>) {
                if (request.window == 0) {
                    return "invalid window";
                }
                // Both bounds are allowed: 16 and 4096 pass, 15 and 4097 do not.
                if (request.maxPixels < 16 || request.maxPixels > 4096) {
                    return "invalid picture size";
                }
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, Brightness>) {
                const float delta = request.delta;
                // A step runs from -1 to 1 with both ends allowed. Zero is refused, as it would
                // change nothing, and the finite test is what catches NaN, for which the other two
                // comparisons are false.
                if (!std::isfinite(delta) || delta == 0 || std::abs(delta) > 1) {
                    return "invalid brightness step";
                }
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, EdgeClamp>) {
                // An empty list passes, which keeps the request that ends a clamp valid.
                if (request.zones.size() > maxZones) {
                    return "too many zones";
                }
                for (const PinGuardZone &zone : request.zones) {
                    if (!fitsHelperZone(zone)) {
                        return "invalid zone";
                    }
                }
                return std::nullopt;
            } else {
                // The types not named above have no value with a range to check, so they are valid
                // as they are. A new request type with values lands here unchecked until it gets a
                // branch.
                return std::nullopt;
            }
        },
        value);
}

} // namespace moorlane
