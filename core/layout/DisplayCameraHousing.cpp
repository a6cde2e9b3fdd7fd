/*
 * Derives the housing from a screen's report and narrows a work frame around it. The factory is a
 * chain of tests that gives up at the first failure, later tests relying on earlier ones. The
 * narrowing needs only the stored frame: it lowers the height first, then picks the horizontal
 * span by mode.
 */
#include "core/layout/DisplayCameraHousing.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// The far edges are tested too, because a finite origin plus a finite size can overflow to
// infinity.
bool isUsableRect(const Rect &rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height) &&
           std::isfinite(rect.maxX()) && std::isfinite(rect.maxY()) && rect.size.width > 0 &&
           rect.size.height > 0;
}

} // namespace

std::optional<DisplayCameraHousing>
DisplayCameraHousing::of(Rect screenFrame, double safeAreaTop,
                         std::optional<Rect> auxiliaryTopLeftArea,
                         std::optional<Rect> auxiliaryTopRightArea) {
    if (!isUsableRect(screenFrame)) {
        return std::nullopt;
    }
    if (!(std::isfinite(safeAreaTop) && safeAreaTop > 0 && safeAreaTop < screenFrame.height())) {
        return std::nullopt;
    }
    if (!auxiliaryTopLeftArea || !auxiliaryTopRightArea) {
        return std::nullopt;
    }
    const Rect &left = *auxiliaryTopLeftArea;
    const Rect &right = *auxiliaryTopRightArea;
    if (!isUsableRect(left) || !isUsableRect(right) || !screenFrame.contains(left) ||
        !screenFrame.contains(right)) {
        return std::nullopt;
    }
    // Exact comparisons: the screen reports these areas from the same numbers as its frame, so
    // any difference means they describe something other than a housing in the top edge.
    if (left.minX() != screenFrame.minX() || right.maxX() != screenFrame.maxX() ||
        left.maxY() != screenFrame.maxY() || right.maxY() != screenFrame.maxY()) {
        return std::nullopt;
    }
    if (left.minY() != screenFrame.maxY() - safeAreaTop || right.minY() != left.minY()) {
        return std::nullopt;
    }
    // Areas that touch or overlap leave no gap, hence no housing.
    if (!(left.maxX() < right.minX())) {
        return std::nullopt;
    }
    // A 1000 by 600 screen at the origin, with an inset of 30 and areas that end at 400 and resume
    // at 600, gives {{400, 570}, {200, 30}}.
    return DisplayCameraHousing{{{left.maxX(), screenFrame.maxY() - safeAreaTop},
                                 {right.minX() - left.maxX(), safeAreaTop}}};
}

Rect DisplayCameraHousing::applying(Rect workFrame, CameraHousingMode mode,
                                    DockAlignment alignment) const {
    const Rect &housing = frame;
    Rect result = workFrame.standardized();
    // The top drops to the housing's lower side unless the work frame already ends below it; a
    // frame wholly above that side gets height 0.
    result.size.height =
        std::max(0.0, std::min(housing.minY(), workFrame.maxY()) - workFrame.minY());

    switch (mode) {
    case CameraHousingMode::show: {
        // The nearer end limits the span: with the housing's middle at 500 and a frame from 0 to
        // 900, half is 400 and the span runs from 100 to 900. With the middle outside the frame,
        // half is not positive and the width stays as it was.
        const double half =
            std::min(workFrame.maxX() - housing.midX(), housing.midX() - workFrame.minX());
        if (half > 0) {
            result.origin.x = housing.midX() - half;
            result.size.width = 2 * half;
        }
        break;
    }
    case CameraHousingMode::hide: {
        // Both parts are clamped to the work frame, so a housing entirely to one side of it leaves
        // one part empty and the other as wide as the frame.
        const double leftStart = workFrame.minX();
        const double leftWidth =
            std::min(std::max(workFrame.minX(), housing.minX()), workFrame.maxX()) - leftStart;
        const double rightStart =
            std::max(workFrame.minX(), std::min(housing.maxX(), workFrame.maxX()));
        const double rightWidth = workFrame.maxX() - rightStart;
        bool right = false;
        switch (alignment) {
        case DockAlignment::end:
            right = rightWidth > 0;
            break;
        case DockAlignment::center:
            // Equal parts go to the left.
            right = rightWidth > leftWidth && rightWidth > 0;
            break;
        case DockAlignment::start:
            break;
        }
        if (!right) {
            // Start, and an end or centre alignment whose side has no room, take the left part
            // when it has any.
            right = !(leftWidth > 0);
        }
        result.origin.x = right ? rightStart : leftStart;
        result.size.width = right ? rightWidth : leftWidth;
        break;
    }
    }
    return result;
}

} // namespace moorlane
