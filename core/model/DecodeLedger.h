// Lenient reading of lists: one damaged or unknown entry is left out instead of failing the
// whole document, and the ledger of the run records what was left out.
//
//     DecodeLedger ledger;
//     DecodeContext context{&ledger};
//     auto items = decodeLossyList<DockItem>(Decoder(json, context)["items"]);
//     // ledger.dropped(), ledger.issues()
//
// Without a ledger in the decoder every fault fails the read.
#pragma once

#include "foundation/Coding.h"
#include "core/model/SettingsReadIssue.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace moorlane {

class DecodeLedger {
  public:
    // The most entries one run may leave out.
    static constexpr std::int64_t cap = 1000;
    // Repairs recorded beyond this many are counted, not kept, so that a crafted document
    // cannot make the read report grow without bound.
    static constexpr std::size_t maxRecordedIssues = 1000;

    // Ends a run that would leave out more than `cap` entries.
    class TooManyDropped : public std::exception {
      public:
        const char *what() const noexcept override;
    };

    std::int64_t dropped() const { return dropped_; }
    const std::vector<SettingsReadIssue> &issues() const { return issues_; }
    // Repairs that were met but not kept because too many were recorded.
    std::int64_t unrecordedIssues() const { return unrecorded_; }

    // Records one entry left out; throws TooManyDropped when the cap is passed.
    void drop(const CodingPath &path);
    // Records a value repaired in place (it leaves nothing out and is not bounded by the cap).
    void record(SettingsReadIssue issue);

    static DecodeLedger *of(const Decoder &decoder) { return decoder.ledger(); }

  private:
    std::int64_t dropped_ = 0;
    std::size_t recorded_ = 0;
    std::int64_t unrecorded_ = 0;
    std::vector<SettingsReadIssue> issues_;
};

// One list element read leniently: the element, or nothing after the ledger recorded it.
template <class T> struct Lossy {
    std::optional<T> value;

    static Lossy decode(const Decoder &decoder);
};

namespace internal {
// Decides what happens to an element whose reading threw: rethrows what must end the run,
// else records the drop. Called from inside a catch block.
void absorbLossyFailure(const Decoder &element);
} // namespace internal

template <class T> Lossy<T> Lossy<T>::decode(const Decoder &decoder) {
    try {
        return {decoder.as<T>()};
    } catch (...) {
        internal::absorbLossyFailure(decoder);
        return {std::nullopt};
    }
}

// Reads a list through Lossy and keeps the present values in order.
template <class T> std::vector<T> decodeLossyList(const Decoder &list) {
    const std::size_t count = list.size();
    std::vector<T> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (auto element = Lossy<T>::decode(list[i]).value) {
            values.push_back(std::move(*element));
        }
    }
    return values;
}

} // namespace moorlane
