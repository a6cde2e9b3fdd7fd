// The rectangle form that guard zones and helper messages share: [[x, y], [width, height]].
//
//     encodeRect(encoder, "frame", window.frame);
//     Rect frame = decodeRect(decoder["frame"]);   // anything but two pairs of numbers throws
#pragma once

#include "foundation/Geometry.h"

#include <string_view>

namespace moorlane {

class Encoder;
class Decoder;

void encodeRect(Encoder &encoder, std::string_view key, const Rect &rect);
// Throws a DecodingError unless the value is an array of two arrays of two numbers.
Rect decodeRect(const Decoder &decoder);

} // namespace moorlane
