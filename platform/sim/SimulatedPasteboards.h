// The pasteboard of the simulated desktop: kept in memory, shared by nobody else. Logged under
// "pasteboard": "clear", and "write" with the types of each item written.
//
//     sim::SimulatedPasteboards boards(desktop->log());
//     boards.general().write({PasteboardItem::text("x")});
//     boards.general().string(PasteboardItem::textType);   // "x"
#pragma once

#include "platform/input/Pasteboard.h"

namespace moorlane::platform::sim {

class CallLog;

class SimulatedPasteboards final : public Pasteboards {
  public:
    // The log must outlive the pasteboards.
    explicit SimulatedPasteboards(CallLog &log) : general_(log) {}

    Pasteboard &general() override { return general_; }

  private:
    class Board final : public Pasteboard {
      public:
        explicit Board(CallLog &log) : log_(log) {}
        void clear() override;
        void write(std::vector<PasteboardItem> items) override;
        std::optional<std::string> string(std::string_view type) const override;

      private:
        CallLog &log_;
        std::vector<PasteboardItem> items_;
    };

    Board general_;
};

} // namespace moorlane::platform::sim
