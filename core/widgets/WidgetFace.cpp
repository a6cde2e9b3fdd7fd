/*
 * Absent captions and an absent symbol are written as empty text, so they give the same key as
 * empty ones.
 */
#include "core/widgets/WidgetFace.h"

namespace moorlane {

std::string WidgetFace::key() const {
    std::string key = "widget:";
    key += rawValue(widget);
    key += ':';
    key += top.value_or("");
    key += '|';
    key += value;
    key += '|';
    key += bottom.value_or("");
    key += '|';
    key += symbol.value_or("");
    if (meter) {
        key += '|';
        key += std::to_string(*meter);
    }
    return key;
}

} // namespace moorlane
