#include "core/settings/PresetList.h"

#include <atomic>

namespace moorlane {

const PresetList::List &PresetList::none() {
    static const List none;
    return none;
}

PresetList::List &PresetList::edit() {
    handedOut_ = true;
    if (!list_) {
        list_ = std::make_shared<List>();
    } else if (list_.use_count() > 1) {
        list_ = std::make_shared<List>(*list_);
    } else {
        // The count is read relaxed: what a copy on another thread read before it let go of
        // the list happens before this one changes it.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *list_;
}

PresetList::iterator PresetList::erase(const_iterator position) {
    const auto at = position - cbegin();
    List &list = edit();
    return list.erase(list.begin() + at);
}

PresetList::iterator PresetList::erase(const_iterator first, const_iterator last) {
    const auto from = first - cbegin();
    const auto to = last - cbegin();
    List &list = edit();
    return list.erase(list.begin() + from, list.begin() + to);
}

PresetList::iterator PresetList::insert(const_iterator position, DockPreset preset) {
    const auto at = position - cbegin();
    List &list = edit();
    return list.insert(list.begin() + at, std::move(preset));
}

} // namespace moorlane
