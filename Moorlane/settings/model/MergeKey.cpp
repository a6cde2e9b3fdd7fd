/*
 * Encodes each key as one tagged string, so comparing and hashing keys is comparing and hashing
 * strings, and a list simply nests its members' encodings.
 */
#include "Moorlane/settings/model/MergeKey.h"

#include <utility>

namespace moorlane {

namespace {

// The byte count lets content hold colons or tags: text "ab" becomes t2:ab.
std::string sized(char tag, std::string_view content) {
    std::string out(1, tag);
    out += std::to_string(content.size());
    out += ':';
    out += content;
    return out;
}

} // namespace

MergeKey MergeKey::text(std::string_view text) { return MergeKey(sized('t', text)); }

MergeKey MergeKey::integer(std::int64_t value) {
    std::string out(1, 'i');
    out += std::to_string(value);
    out += ';';
    return MergeKey(std::move(out));
}

MergeKey MergeKey::boolean(bool value) { return MergeKey(value ? "b1" : "b0"); }

MergeKey MergeKey::uuid(const Uuid &value) {
    std::string out(1, 'u');
    out += value.text();
    return MergeKey(std::move(out));
}

// A list of integer 5 and true becomes l5:i5;b12: five bytes of members, then their count, 2.
MergeKey MergeKey::list(const std::vector<MergeKey> &members) {
    std::string content;
    for (const MergeKey &member : members) {
        content += member.encoded_;
    }
    std::string out = sized('l', content);
    out += std::to_string(members.size());
    return MergeKey(std::move(out));
}

bool MergeKey::beginsWith(const MergeKey &key) const {
    if (encoded_.empty() || encoded_[0] != 'l') {
        return false;
    }
    // The first colon ends the list's own length, so the first member starts right after it.
    const std::size_t colon = encoded_.find(':');
    return colon != std::string::npos &&
           encoded_.compare(colon + 1, key.encoded_.size(), key.encoded_) == 0;
}

} // namespace moorlane
