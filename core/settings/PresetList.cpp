/*
 * Gives a copy its own list before a change and carries positions over to it as indices.
 */
#include "core/settings/PresetList.h"

#include "foundation/CopyOnWrite.h"

namespace moorlane {

const PresetList::List &PresetList::none() {
    // Static, so the reference that list() returns for a null list_ stays valid.
    static const List none;
    return none;
}

PresetList::List &PresetList::edit() {
    handedOut_ = true;
    return ownedForChange(list_);
}

PresetList::iterator PresetList::erase(const_iterator position) {
    // cbegin() rather than begin(), which would call edit() first and could leave position
    // pointing into another list.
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
    // cend() gives an index equal to size(), which appends.
    const auto at = position - cbegin();
    List &list = edit();
    return list.insert(list.begin() + at, std::move(preset));
}

} // namespace moorlane
