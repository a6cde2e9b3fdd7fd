#include "core/model/DecodeLedger.h"



namespace moorlane {

const char *DecodeLedger::TooManyDropped::what() const noexcept {
    return "more than 1000 entries cannot be read";
}

void DecodeLedger::drop(const CodingPath &path) {
    ++dropped_;
    if (dropped_ > cap) {
        throw TooManyDropped();
    }
    // Drops are bounded by the cap itself, so each one is always kept.
    issues_.push_back(
        {renderCodingPath(path), "an entry this version cannot read is left out", 1});
}

void DecodeLedger::record(SettingsReadIssue issue) {
    if (recorded_ >= maxRecordedIssues) {
        ++unrecorded_;
        return;
    }
    ++recorded_;
    issues_.push_back(std::move(issue));
}

namespace internal {

void absorbLossyFailure(const Decoder &element) {
    try {
        throw;
    } catch (const DecodeLedger::TooManyDropped &) {
        throw DecodeLedger::TooManyDropped();
    } catch (const DecodingError &) {
        // Only an entry this version cannot read is left out; anything else (a structure
        // error, a failing system call) still ends the read.
        DecodeLedger *ledger = DecodeLedger::of(element);
        if (ledger == nullptr) {
            throw;
        }
        ledger->drop(element.codingPath());
    }
}

} // namespace internal
} // namespace moorlane
