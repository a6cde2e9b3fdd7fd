/*
 * Reads the stored tab structures from the outside in: own tabs hold a set, a set holds tabs, and
 * a tab holds a layout. Each level decodes the next through its strict Stored type and unwraps the
 * value. A failure at any level is thrown through all of them, so no partly read structure is
 * returned.
 */
#include "core/model/StoredTabs.h"

#include "foundation/TextHygiene.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"

namespace moorlane {

namespace {

// Colour texts are quoted into read reports, so they are cleaned and kept short.
constexpr std::int64_t maxQuotedColorBytes = 40;

// A missing colour gives no colour without a report; only a text that names no known colour is
// recorded.
std::optional<TabColor> storedColor(const Decoder &decoder) {
    const auto member = decoder.ifPresent("color");
    if (!member) {
        return std::nullopt;
    }
    const std::string &text = member->as<std::string>();
    if (auto color = fromRaw<TabColor>(text)) {
        return color;
    }
    // Without a ledger the unknown colour still reads as none, just unreported.
    if (DecodeLedger *ledger = DecodeLedger::of(decoder)) {
        ledger->record({renderCodingPath(decoder.codingPath("color")),
                        "unknown colour \"" +
                            TextHygiene::clipped(TextHygiene::clean(text), maxQuotedColorBytes) +
                            "\" is shown as no colour",
                        0});
    }
    return std::nullopt;
}

} // namespace

StoredLayout StoredLayout::decode(const Decoder &decoder) {
    // Checked before the layout's own decoder runs, so a missing list is refused here with its
    // place.
    if (!decoder.ifPresent("items")) {
        throw CanonicalStructureError(renderCodingPath(decoder.codingPath("items")),
                                      "a stored tab needs its entry list");
    }
    return {decoder.as<DockLayout>()};
}

StoredTab StoredTab::decode(const Decoder &decoder) {
    DockTab tab;
    tab.color = storedColor(decoder);
    tab.id = decoder.decode<Uuid>("id");
    tab.name = decoder.decode<std::string>("name");
    tab.runningApps = decoder.decode<RunningAppsChoice>("runningApps");
    tab.contentRevision = decoder.decode<std::uint64_t>("contentRevision");
    // Goes through StoredLayout rather than DockLayout, or the check for "items" would be
    // bypassed.
    tab.layout = decoder.decode<StoredLayout>("layout").value;
    return {std::move(tab)};
}

StoredTabSet StoredTabSet::decode(const Decoder &decoder) {
    DockTabSet set;
    set.id = decoder.decode<Uuid>("id");
    set.primaryTabID = decoder.decode<Uuid>("primaryTabID");
    const Decoder tabs = decoder["tabs"];
    const std::size_t count = tabs.size();
    set.tabs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Tabs keep their document order, and one unreadable tab fails the whole set.
        set.tabs.push_back(tabs[i].as<StoredTab>().value);
    }
    return {std::move(set)};
}

StoredOwnTabs StoredOwnTabs::decode(const Decoder &decoder) {
    const std::string &state = decoder.decode<std::string>("state");
    if (state == "initialized") {
        return {OwnTabs::initialized(decoder.decode<StoredTabSet>("set").value)};
    }
    if (state != "uninitialized") {
        throw decoder["state"].dataCorrupted("Cannot initialize state from invalid String value " +
                                             state);
    }
    // A set beside "uninitialized" is a contradiction; refusing it keeps the set's content from
    // being dropped silently.
    if (decoder.contains("set")) {
        throw decoder.dataCorrupted("set", "uninitialized has no set");
    }
    return {OwnTabs::uninitialized()};
}

} // namespace moorlane
