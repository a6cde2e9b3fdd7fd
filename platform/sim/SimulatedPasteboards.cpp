#include "platform/sim/SimulatedPasteboards.h"

#include "core/foundation/Unicode.h"
#include "platform/sim/CallLog.h"

namespace moorlane::platform::sim {

void SimulatedPasteboards::Board::clear() {
    items_.clear();
    log_.record({"pasteboard", "clear"});
}

void SimulatedPasteboards::Board::write(std::vector<PasteboardItem> items) {
    std::vector<std::string> types;
    for (const PasteboardItem &item : items) {
        for (const auto &entry : item.data) {
            types.push_back(entry.first);
        }
    }
    items_.insert(items_.end(), std::make_move_iterator(items.begin()),
                  std::make_move_iterator(items.end()));
    log_.record({"pasteboard", "write", std::move(types)});
}

std::optional<std::string> SimulatedPasteboards::Board::string(std::string_view type) const {
    for (const PasteboardItem &item : items_) {
        if (const auto found = item.data.find(type); found != item.data.end()) {
            return unicode::repairUtf8(textOf(found->second));
        }
    }
    return std::nullopt;
}

} // namespace moorlane::platform::sim
