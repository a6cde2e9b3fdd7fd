// Admission of the catalogue's system calls: at most one call per source (the window list, or
// Accessibility) runs at a time, a source stays held by one owner (a read round, a switch
// request) for as long as that owner wants it, and new holdings of a source start at least one
// second apart.
//
//     auto lease = admission.reserve(CatalogSourceKind::ax, roundID, clock());
//     if (lease && admission.beginPhysicalCall(*lease)) {
//         ... the blocking call ...
//         admission.physicalCallReturned(*lease);
//     }
//     admission.callerEnded(*lease);        // whenever the owner is done, before or after
//
// A holding ends only when its owner ended it and no call started under it is running: a call
// that hangs past its owner's deadline keeps the source closed to everyone until it returns. A
// lease whose ticket no longer matches is ignored, so a late answer of an earlier holding cannot
// free or block a later one. Main thread only.
#pragma once

#include "foundation/Uuid.h"

#include <map>
#include <optional>

namespace moorlane {

enum class CatalogSourceKind { cg, ax };

// One holding of a source; two leases are the same holding exactly when their tickets are equal.
struct CatalogSourceLease {
    CatalogSourceKind kind{};
    Uuid owner{};
    Uuid ticket{};

    friend bool operator==(const CatalogSourceLease &, const CatalogSourceLease &) = default;
};

class CatalogSourceAdmission {
  public:
    static constexpr double spacing = 1.0;

    // The owner's existing lease, or a new one when the source is free and the last holding
    // began at least a second ago; nothing otherwise, or for a clock value that is not finite.
    std::optional<CatalogSourceLease> reserve(CatalogSourceKind kind, const Uuid &owner,
                                              double now);
    // When nobody holds the source but the last holding began less than a second ago: the
    // moment it may be reserved again; nothing while it is held, free now, or for a clock value
    // that is not finite.
    std::optional<double> spacedUntil(CatalogSourceKind kind, double now) const;
    // Whether the call may start now: the lease holds the source, is not ended and has no call
    // running.
    bool beginPhysicalCall(const CatalogSourceLease &lease);
    void physicalCallReturned(const CatalogSourceLease &lease);
    void callerEnded(const CatalogSourceLease &lease);

  private:
    struct Slot {
        CatalogSourceLease lease;
        bool physical = false;
        bool ended = false;
    };
    // The slot that holds the lease's ticket, or null.
    Slot *slotOf(const CatalogSourceLease &lease);

    std::map<CatalogSourceKind, Slot> slots_{};
    std::map<CatalogSourceKind, double> lastStart_{};
};

} // namespace moorlane
