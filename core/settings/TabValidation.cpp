// The structural rules of one tab set and everything in it. The order of the checks is part of
// the contract: a document with several faults always reports the same first one.
#include "core/model/DockLink.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory_resource>
#include <unordered_set>

namespace moorlane {

namespace {

std::int64_t byteCount(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

std::string indexed(const std::string &path, std::string_view key, std::size_t index) {
    std::string result = path;
    result += key;
    result += '[';
    result += std::to_string(index);
    result += ']';
    return result;
}

// The same into a text kept across a loop's turns, which then allocates once for all of them.
void indexInto(std::string &into, const std::string &path, std::string_view key,
               std::size_t index) {
    into.assign(path);
    into += key;
    into += '[';
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), index);
    into.append(digits, written.ptr);
    into += ']';
}

bool isBlank(std::string_view text) { return unicode::trimWhitespaceAndNewlines(text).empty(); }

bool hasMembers(const DockItem &item) { return item.members && !item.members->empty(); }

bool isValidSymbol(std::string_view symbol) {
    if (symbol.empty() || byteCount(symbol) > DockSettings::maxSymbolLength)
        return false;
    for (char c : symbol) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return true;
}

bool isAudio(DockActionKind kind) {
    return kind == DockActionKind::audioOutput || kind == DockActionKind::audioInput;
}

// Kinds a sequence never runs as a step: a nested sequence, and the actions that leave the
// sequence's control (ejecting volumes, opening the launcher). Construction and decoding
// already remove them, so only a hand-built value can hold one.
bool isForbiddenStep(DockActionKind kind) {
    return kind == DockActionKind::sequence || kind == DockActionKind::ejectVolumes ||
           kind == DockActionKind::launcher;
}

void checkDeviceUID(const std::optional<std::string> &deviceUID, const std::string &path) {
    if (!deviceUID || isBlank(*deviceUID))
        throw TabError::invalidStructure(path);
    DockSettings::checkText(*deviceUID, path);
}

void checkAction(const DockAction &action, const std::string &itemPath) {
    if (isAudio(action.kind)) {
        checkDeviceUID(action.deviceUID, itemPath + ".action.deviceUID");
        return;
    }
    if (action.kind != DockActionKind::sequence)
        return;
    const std::vector<DockActionStep> empty;
    const std::vector<DockActionStep> &steps = action.steps ? *action.steps : empty;
    if (static_cast<std::int64_t>(steps.size()) > DockAction::maximumSteps)
        throw TabError::capacityExceeded(itemPath + ".action.steps", DockAction::maximumSteps,
                                         static_cast<std::int64_t>(steps.size()));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const DockActionStep &step = steps[s];
        const std::string stepPath = indexed(itemPath, ".action.steps", s);
        if (isForbiddenStep(step.action.kind))
            throw TabError::invalidStructure(stepPath);
        // Written so that NaN falls outside.
        if (step.pause && !(*step.pause >= 0.1 && *step.pause <= 10))
            throw TabError::invalidStructure(stepPath);
        if (isAudio(step.action.kind))
            checkDeviceUID(step.action.deviceUID, stepPath + ".action.deviceUID");
    }
}

void checkLink(const DockItem &item, const std::string &itemPath) {
    if (!item.url)
        throw TabError::invalidStructure(itemPath + ".url");
    // A stored link is the exact text the link rule makes of itself; anything else was not
    // made by that rule and may not open what it shows.
    if (!DockLink::isValid(item.url))
        throw TabError::invalidStructure(itemPath + ".url");
}

void checkLeafKind(const DockItem &item, const std::string &itemPath) {
    if (hasMembers(item))
        throw TabError::invalidStructure(itemPath + ".members");
    switch (item.kind) {
    case DockItemKind::app:
    case DockItemKind::folder:
    case DockItemKind::file:
        DockSettings::checkTarget(item, itemPath);
        break;
    case DockItemKind::widget:
        if (!item.widget)
            throw TabError::invalidStructure(itemPath + ".widget");
        break;
    case DockItemKind::link:
        checkLink(item, itemPath);
        break;
    case DockItemKind::action:
        if (!item.action)
            throw TabError::invalidStructure(itemPath + ".action");
        checkAction(*item.action, itemPath);
        break;
    case DockItemKind::separator:
    case DockItemKind::trash:
    case DockItemKind::spacer:
    case DockItemKind::group:
        break;
    }
}

// Returns the number of members, for the set's total.
std::int64_t checkGroup(const DockItem &group, const std::string &itemPath,
                        std::pmr::unordered_set<Uuid> &seenItemIDs) {
    if (group.symbol && !isValidSymbol(*group.symbol))
        throw TabError::invalidStructure(itemPath + ".symbol");
    const std::vector<DockItem> &members = group.groupMembers();
    const auto count = static_cast<std::int64_t>(members.size());
    if (count > DockSettings::maxGroupMembers)
        throw TabError::capacityExceeded(itemPath + ".members", DockSettings::maxGroupMembers,
                                         count);
    std::string memberPath;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const DockItem &member = members[k];
        indexInto(memberPath, itemPath, ".members", k);
        if (!seenItemIDs.insert(member.id).second)
            throw TabError::invalidStructure(memberPath + ".id");
        if (member.kind != DockItemKind::app && member.kind != DockItemKind::file &&
            member.kind != DockItemKind::folder)
            throw TabError::invalidStructure(memberPath + ".kind");
        if (member.members)
            throw TabError::invalidStructure(memberPath + ".members");
        DockSettings::validateItemCommon(member, memberPath);
        DockSettings::checkTarget(member, memberPath);
    }
    return count;
}

} // namespace

namespace {
// Printable ASCII is clean as it is: only other text is copied to be cleaned.
bool isCleanText(std::string_view text) {
    return TextHygiene::isPrintableAscii(text) || TextHygiene::clean(std::string(text)) == text;
}
} // namespace

bool DockSettings::isAcceptedText(std::string_view text) {
    return isCleanText(text) && byteCount(text) <= maxNameLength;
}

void DockSettings::checkText(std::string_view text, const std::string &path) {
    if (!isCleanText(text))
        throw TabError::invalidStructure(path);
    if (byteCount(text) > maxNameLength)
        throw TabError::capacityExceeded(path, maxNameLength, byteCount(text));
}

void DockSettings::checkTarget(const DockItem &item, const std::string &path) {
    // The member's path is made only for the error: most items of a document have a target.
    if (!item.path || !item.path->starts_with('/'))
        throw TabError::invalidStructure(path + ".path");
    if (byteCount(*item.path) > maxPathLength)
        throw TabError::capacityExceeded(path + ".path", maxPathLength, byteCount(*item.path));
    // A path that is not UTF-8 is refused here, at its item, rather than by the encoding of
    // the whole document, where it would make every later write fail.
    if (!DockItem::hasStorablePathText(*item.path))
        throw TabError::invalidStructure(path + ".path");
}

void DockSettings::validateItemCommon(const DockItem &item, const std::string &path) {
    // The paths of the texts are made only for a text that fails.
    if (item.name && !isAcceptedText(*item.name))
        checkText(*item.name, path + ".name");
    if (item.weatherLocation) {
        // The place name may be empty or blank: the weather location owns that value and keeps
        // any text, so refusing it here would make such a tile unsavable.
        const DockWeatherLocation &location = *item.weatherLocation;
        const bool acceptable = std::isfinite(location.latitude) &&
                                std::isfinite(location.longitude) && location.latitude >= -90 &&
                                location.latitude <= 90 && location.longitude >= -180 &&
                                location.longitude <= 180;
        if (!acceptable)
            throw TabError::invalidStructure(path + ".weatherLocation");
        if (!isAcceptedText(location.name))
            checkText(location.name, path + ".weatherLocation.name");
    }
    if (item.bundleID) {
        if (item.bundleID->empty())
            throw TabError::invalidStructure(path + ".bundleID");
        if (!isAcceptedText(*item.bundleID))
            checkText(*item.bundleID, path + ".bundleID");
    }
    if (item.bookmark) {
        const auto size = static_cast<std::int64_t>(item.bookmark->size());
        if (size > maxBookmarkSize)
            throw TabError::capacityExceeded(path + ".bookmark", maxBookmarkSize, size);
    }
}

void DockSettings::validateSet(const DockTabSet &set, const std::string &path) {
    const std::string tabsPath = path + ".tabs";
    const auto tabCount = static_cast<std::int64_t>(set.tabs.size());
    if (tabCount == 0)
        throw TabError::invalidStructure(tabsPath);
    if (tabCount > maxTabsPerSet)
        throw TabError::capacityExceeded(tabsPath, maxTabsPerSet, tabCount);

    // The totals are per set, not per tab: all tabs of one set share one budget.
    std::int64_t itemTotal = 0;
    std::int64_t memberTotal = 0;
    std::vector<Uuid> seenTabIDs;
    seenTabIDs.reserve(set.tabs.size());
    // The tabs' IDs in nodes kept from tab to tab: a near-limit document's sets hold thousands.
    std::pmr::unsynchronized_pool_resource nodes;
    std::pmr::unordered_set<Uuid> seenItemIDs(&nodes);
    std::string itemPath;
    for (std::size_t i = 0; i < set.tabs.size(); ++i) {
        const DockTab &tab = set.tabs[i];
        const std::string tabPath = indexed(path, ".tabs", i);
        if (std::find(seenTabIDs.begin(), seenTabIDs.end(), tab.id) != seenTabIDs.end())
            throw TabError::invalidStructure(tabPath + ".id");
        seenTabIDs.push_back(tab.id);
        checkText(tab.name, tabPath + ".name");

        // Item IDs are unique within one tab, members included; other tabs may repeat them.
        seenItemIDs.clear();
        const std::vector<DockItem> &items = tab.layout.items;
        for (std::size_t j = 0; j < items.size(); ++j) {
            const DockItem &item = items[j];
            indexInto(itemPath, tabPath, ".layout.items", j);
            if (!seenItemIDs.insert(item.id).second)
                throw TabError::invalidStructure(itemPath + ".id");
            validateItemCommon(item, itemPath);
            if (item.kind == DockItemKind::group)
                memberTotal += checkGroup(item, itemPath, seenItemIDs);
            else
                checkLeafKind(item, itemPath);
        }
        itemTotal += static_cast<std::int64_t>(items.size());
    }

    if (std::find(seenTabIDs.begin(), seenTabIDs.end(), set.primaryTabID) == seenTabIDs.end())
        throw TabError::invalidStructure(path + ".primaryTabID");
    if (itemTotal > maxItemsPerList)
        throw TabError::capacityExceeded(path + ".items", maxItemsPerList, itemTotal);
    if (memberTotal > maxGroupMembersPerList)
        throw TabError::capacityExceeded(path + ".members", maxGroupMembersPerList, memberTotal);
}

} // namespace moorlane
