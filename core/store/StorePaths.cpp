#include "core/store/StorePaths.h"

#include "foundation/Sha256.h"

#include <algorithm>

namespace moorlane::storepaths {

namespace {

// "~" and the 12 hexadecimal digits that begin the SHA-256 digest of the name.
std::string digestTag(std::string_view name) {
    const std::string hex = Sha256::hex(Sha256::hash(name));
    std::string tag(digestTagLength, '~');
    hex.copy(tag.data() + 1, digestTagLength - 1);
    return tag;
}

} // namespace

std::string derivedBase(std::string_view name, std::size_t suffixLength) {
    if (name.size() + suffixLength <= longestName) {
        return std::string(name);
    }
    const std::size_t room = longestName > suffixLength + digestTagLength
                                 ? longestName - suffixLength - digestTagLength
                                 : 0;
    std::size_t kept = std::min(room, name.size());
    // The first byte left out may continue a sequence that began before it: that whole
    // sequence is left out too (at most three bytes back).
    for (int step = 0; step < 3 && kept > 0 && kept < name.size() &&
                       (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80;
         ++step) {
        --kept;
    }
    std::string base(name.substr(0, kept));
    base += digestTag(name);
    return base;
}

std::string derivedName(std::string_view name, std::string_view suffix) {
    std::string derived = derivedBase(name, suffix.size());
    derived += suffix;
    return derived;
}

Url derivedBeside(const Url &file, std::string_view suffix) {
    return beside(file, derivedName(lastPathComponent(file.filePath()), suffix));
}

std::optional<std::string_view> derivedSuffix(std::string_view entry, std::string_view name) {
    if (entry.starts_with(name) && entry.size() <= longestName) {
        return entry.substr(name.size());
    }
    const std::string tag = digestTag(name);
    for (std::size_t at = entry.find(tag); at != std::string_view::npos;
         at = entry.find(tag, at + 1)) {
        if (at >= name.size() || entry.substr(0, at) != name.substr(0, at)) {
            continue;
        }
        const std::string_view suffix = entry.substr(at + tag.size());
        // Exactly the cut the rule makes for a suffix of that length.
        if (derivedBase(name, suffix.size()).size() == at + tag.size()) {
            return suffix;
        }
    }
    return std::nullopt;
}

} // namespace moorlane::storepaths
