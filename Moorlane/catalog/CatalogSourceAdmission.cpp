/*
 * Decides who may use each source and when, with one slot per held source and the start time of
 * its last holding. A slot is freed by whichever comes last, the owner's end or the return of a
 * running call. Later steps find the slot by ticket, so a lease from an earlier holding changes
 * nothing.
 */
#include "Moorlane/catalog/CatalogSourceAdmission.h"

#include <cmath>

namespace moorlane {

std::optional<CatalogSourceLease> CatalogSourceAdmission::reserve(CatalogSourceKind kind,
                                                                  const Uuid &owner, double now) {
    if (!std::isfinite(now)) {
        return std::nullopt;
    }
    if (const auto held = slots_.find(kind); held != slots_.end()) {
        // An ended slot is still here because its call is running; even its own owner cannot take
        // it up again.
        if (held->second.ended || held->second.lease.owner != owner) {
            return std::nullopt;
        }
        return held->second.lease;
    }
    // Counted from the start of the last holding, not from its end.
    if (const auto last = lastStart_.find(kind);
        last != lastStart_.end() && now - last->second < spacing) {
        return std::nullopt;
    }
    const CatalogSourceLease lease{.kind = kind, .owner = owner, .ticket = Uuid::random()};
    slots_.insert_or_assign(kind, Slot{.lease = lease});
    lastStart_.insert_or_assign(kind, now);
    return lease;
}

std::optional<double> CatalogSourceAdmission::spacedUntil(CatalogSourceKind kind,
                                                          double now) const {
    if (!std::isfinite(now) || slots_.contains(kind)) {
        return std::nullopt;
    }
    if (const auto last = lastStart_.find(kind);
        last != lastStart_.end() && now - last->second < spacing) {
        // For that start at 10.0, asking at 10.4 gives 11.0.
        return last->second + spacing;
    }
    return std::nullopt;
}

CatalogSourceAdmission::Slot *CatalogSourceAdmission::slotOf(const CatalogSourceLease &lease) {
    const auto found = slots_.find(lease.kind);
    if (found == slots_.end() || found->second.lease.ticket != lease.ticket) {
        return nullptr;
    }
    return &found->second;
}

bool CatalogSourceAdmission::beginPhysicalCall(const CatalogSourceLease &lease) {
    Slot *slot = slotOf(lease);
    if (slot == nullptr || slot->ended || slot->physical) {
        return false;
    }
    slot->physical = true;
    return true;
}

void CatalogSourceAdmission::physicalCallReturned(const CatalogSourceLease &lease) {
    Slot *slot = slotOf(lease);
    if (slot == nullptr) {
        return;
    }
    slot->physical = false;
    // The owner left while the call was running, so freeing the source falls to this return.
    if (slot->ended) {
        slots_.erase(lease.kind);
    }
}

void CatalogSourceAdmission::callerEnded(const CatalogSourceLease &lease) {
    Slot *slot = slotOf(lease);
    if (slot == nullptr) {
        return;
    }
    slot->ended = true;
    // With a call still running the slot stays, marked as ended, until physicalCallReturned erases
    // it.
    if (!slot->physical) {
        slots_.erase(lease.kind);
    }
}

} // namespace moorlane
