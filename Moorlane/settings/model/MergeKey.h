// What an edit of the settings names as the thing it changes, so that quick changes of the same
// thing become one undo step: a text, an integer, a Boolean, a UUID, none, or a list of those.
// Equal keys are the same value of the same kind; a list equals only a list of equal members in
// the same order.
//
//     MergeKey::list({MergeKey::text("zone-"), MergeKey::uuid(dockID)});
#pragma once

#include "foundation/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class MergeKey {
  public:
    MergeKey() = default; // none
    static MergeKey none() { return {}; }
    static MergeKey text(std::string_view text);
    static MergeKey integer(std::int64_t value);
    static MergeKey boolean(bool value);
    static MergeKey uuid(const Uuid &value);
    static MergeKey list(const std::vector<MergeKey> &members);

    bool operator==(const MergeKey &) const = default;
    std::size_t hash() const { return std::hash<std::string>{}(encoded_); }
    // Whether this is a list whose first member is `key` (a qualified or learned key's bare key).
    bool beginsWith(const MergeKey &key) const;

  private:
    explicit MergeKey(std::string encoded) : encoded_(std::move(encoded)) {}
    // A tag, then for texts and lists the length before the content: no two values of any kinds
    // share an encoding.
    std::string encoded_ = "n";
};

// The keys of the document fields that the pages' bindings and the funnel share.
namespace SettingsFieldKeys {
inline constexpr std::string_view magnifiedSize = "magnifiedSize";
inline constexpr std::string_view iconSize = "iconSize";
} // namespace SettingsFieldKeys

} // namespace moorlane

template <> struct std::hash<moorlane::MergeKey> {
    std::size_t operator()(const moorlane::MergeKey &key) const noexcept { return key.hash(); }
};
