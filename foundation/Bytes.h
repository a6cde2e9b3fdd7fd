// Raw bytes: file contents, digests' inputs, the decoded form of Base64 texts.
//
//     Bytes payload = readAll(file);
//     Sha256::hash(payload);
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace moorlane {

using Bytes = std::vector<std::uint8_t>;

// The bytes seen as text, without a copy or a check.
inline std::string_view textOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// Whether two byte ranges hold the same bytes.
inline bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Whether two byte ranges are the very same range of memory (not only equal bytes): work done
// for one buffer is taken only for that buffer.
inline bool sameBuffer(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.data() == b.data() && a.size() == b.size();
}

} // namespace moorlane
