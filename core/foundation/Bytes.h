// Raw bytes: file contents, digests' inputs, the decoded form of Base64 texts.
//
//     Bytes payload = readAll(file);
//     Sha256::hash(payload);
#pragma once

#include <cstdint>
#include <vector>

namespace moorlane {

using Bytes = std::vector<std::uint8_t>;

} // namespace moorlane
