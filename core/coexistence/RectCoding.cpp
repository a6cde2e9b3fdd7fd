#include "core/coexistence/RectCoding.h"

#include "foundation/Coding.h"

#include <utility>

namespace moorlane {

namespace {

std::pair<double, double> decodeNumberPair(const Decoder &decoder) {
    if (decoder.size() != 2) {
        throw decoder.dataCorrupted("Expected two numbers");
    }
    return {decoder[std::size_t{0}].as<double>(), decoder[std::size_t{1}].as<double>()};
}

} // namespace

void encodeRect(Encoder &encoder, std::string_view key, const Rect &rect) {
    const std::vector<std::vector<double>> pairs{{rect.origin.x, rect.origin.y},
                                                 {rect.size.width, rect.size.height}};
    encoder.encode(key, pairs);
}

Rect decodeRect(const Decoder &decoder) {
    if (decoder.size() != 2) {
        throw decoder.dataCorrupted("Expected an origin and a size");
    }
    const auto [x, y] = decodeNumberPair(decoder[std::size_t{0}]);
    const auto [width, height] = decodeNumberPair(decoder[std::size_t{1}]);
    return Rect{{x, y}, {width, height}};
}

} // namespace moorlane
