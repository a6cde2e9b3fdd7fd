// The answer for one capability: available, unavailable for a reason, or available once a
// permission is granted.
//
//     Availability a = Availability::unavailable(Unavailability::sandbox);
//     a.isAvailable()   // false
//     a.code()          // "unavailable:sandbox"
#pragma once

#include "core/environment/Permission.h"
#include "foundation/RawEnum.h"

#include <optional>
#include <string>

namespace moorlane {

enum class Unavailability { sandbox, strippedBuild, systemRefused, notVerifiedInSandbox };

template <> struct RawEnumTable<Unavailability> {
    static constexpr RawEnumEntry<Unavailability> entries[] = {
        MOORLANE_RAW_CASE(Unavailability, sandbox),
        MOORLANE_RAW_CASE(Unavailability, strippedBuild),
        MOORLANE_RAW_CASE(Unavailability, systemRefused),
        MOORLANE_RAW_CASE(Unavailability, notVerifiedInSandbox)};
};

class Availability {
  public:
    enum class Kind { needsPermission, unavailable, available };

    static Availability available() { return Availability(Kind::available, {}, {}); }
    static Availability needsPermission(Permission permission) {
        return Availability(Kind::needsPermission, permission, {});
    }
    static Availability unavailable(Unavailability reason) {
        return Availability(Kind::unavailable, {}, reason);
    }

    Kind kind() const { return kind_; }
    // The permission of `needsPermission`, else nothing.
    std::optional<Permission> permission() const { return permission_; }
    // The reason of `unavailable`, else nothing.
    std::optional<Unavailability> reason() const { return reason_; }

    bool isAvailable() const { return kind_ == Kind::available; }
    // "available", "needs:<permission>" or "unavailable:<reason>", for reports.
    std::string code() const;

    bool operator==(const Availability &) const = default;

  private:
    Availability(Kind kind, std::optional<Permission> permission,
                 std::optional<Unavailability> reason)
        : kind_(kind), permission_(permission), reason_(reason) {}

    Kind kind_;
    std::optional<Permission> permission_;
    std::optional<Unavailability> reason_;
};

} // namespace moorlane
