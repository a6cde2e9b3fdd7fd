// Pasteboards of the simulated desktop: kept in memory, shared by nobody else. Logged under
// "pasteboard": "clear", and "write" with the types of each item written.
//
//     sim::SimulatedPasteboards boards(desktop->log(), ownPID);
//     boards.general().write({PasteboardItem::text("x")});
//     boards.general().string(PasteboardItem::textType);   // "x"
//
//     sim::SimulatedPasteboard drag(log, ownPID);           // what a drag carries
//     drag.writeAs(812, {PasteboardItem::url(*Url::parse("https://example.com"))});
#pragma once

#include "platform/input/Pasteboard.h"

namespace moorlane::platform::sim {

class CallLog;

class SimulatedPasteboard final : public Pasteboard {
  public:
    // What this process writes carries ownPID. The log must outlive the pasteboard.
    SimulatedPasteboard(CallLog &log, std::int32_t ownPID) : log_(log), ownPID_(ownPID) {}

    std::int64_t changeCount() const override { return changeCount_; }
    void clear() override;
    void write(std::vector<PasteboardItem> items) override;
    std::optional<Bytes> data(std::string_view type) const override;
    std::optional<std::string> string(std::string_view type) const override;
    std::vector<Url> urls(bool fileURLsOnly) const override;
    std::optional<std::int32_t> writerPID() const override;

    // Another process replaces the content with its items.
    void writeAs(std::int32_t pid, std::vector<PasteboardItem> items);

  private:
    CallLog &log_;
    std::int32_t ownPID_;
    std::optional<std::int32_t> writer_;
    std::int64_t changeCount_ = 0;
    std::vector<PasteboardItem> items_;
};

class SimulatedPasteboards final : public Pasteboards {
  public:
    // The log must outlive the pasteboards.
    SimulatedPasteboards(CallLog &log, std::int32_t ownPID) : general_(log, ownPID) {}

    Pasteboard &general() override { return general_; }
    SimulatedPasteboard &simulatedGeneral() { return general_; }

  private:
    SimulatedPasteboard general_;
};

} // namespace moorlane::platform::sim
