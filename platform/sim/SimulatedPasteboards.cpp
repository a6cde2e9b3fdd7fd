/*
 * Keeps a pasteboard's items in a vector and answers reads by scanning them in the order written.
 * Each write or clear raises changeCount_ and goes to the log, while reads leave both alone.
 * writer_ remembers whose pid the content carries, and both writes and clears update it along with
 * the items.
 */
#include "platform/sim/SimulatedPasteboards.h"

#include "foundation/Unicode.h"
#include "platform/sim/CallLog.h"

namespace moorlane::platform::sim {

void SimulatedPasteboard::clear() {
    items_.clear();
    writer_.reset();
    ++changeCount_;
    log_.record({"pasteboard", "clear"});
}

// Appends to what is already there, so a caller that wants to replace the content calls clear
// first. The type names are copied out before the items are moved from.
void SimulatedPasteboard::write(std::vector<PasteboardItem> items) {
    std::vector<std::string> types;
    for (const PasteboardItem &item : items) {
        for (const auto &entry : item.data) {
            types.push_back(entry.first);
        }
    }
    items_.insert(items_.end(), std::make_move_iterator(items.begin()),
                  std::make_move_iterator(items.end()));
    writer_ = ownPID_;
    ++changeCount_;
    log_.record({"pasteboard", "write", std::move(types)});
}

// write stamps ownPID_, so the foreign pid has to be set after it. One call raises the change
// count by two and logs a clear, then a write.
void SimulatedPasteboard::writeAs(std::int32_t pid, std::vector<PasteboardItem> items) {
    clear();
    write(std::move(items));
    writer_ = pid;
}

std::optional<Bytes> SimulatedPasteboard::data(std::string_view type) const {
    for (const PasteboardItem &item : items_) {
        if (const auto found = item.data.find(type); found != item.data.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SimulatedPasteboard::string(std::string_view type) const {
    if (auto bytes = data(type)) {
        return unicode::repairUtf8(textOf(*bytes));
    }
    return std::nullopt;
}

// Gives at most one URL per item, trying the file type first. With fileURLsOnly, an item holding
// only a web address adds nothing.
std::vector<Url> SimulatedPasteboard::urls(bool fileURLsOnly) const {
    std::vector<Url> found;
    for (const PasteboardItem &item : items_) {
        for (const std::string_view type : {PasteboardItem::fileURLType, PasteboardItem::urlType}) {
            const auto entry = item.data.find(type);
            if (entry == item.data.end()) {
                continue;
            }
            auto url = Url::parse(textOf(entry->second));
            // A file URL is one by its scheme, whatever type carried it.
            if (url && (!fileURLsOnly || url->isFileURL())) {
                found.push_back(std::move(*url));
                break;
            }
        }
    }
    return found;
}

// After a write of no items to an empty pasteboard, writer_ is set but the answer is still
// nullopt.
std::optional<std::int32_t> SimulatedPasteboard::writerPID() const {
    return items_.empty() ? std::nullopt : writer_;
}

} // namespace moorlane::platform::sim
