/*
 * Compares, copies, cleans and serialises tabs, tab sets and the set a dock may own. Encoding
 * nests: a dock's own tabs write a state and perhaps a set, the set writes its tabs, and a tab
 * writes its layout. Decoding follows the same path back, and nothing here catches an error, so a
 * failure at any depth ends the whole read.
 */
#include "core/model/DockTab.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

namespace moorlane {

bool operator==(const DockTab &a, const DockTab &b) {
    // The revision counts too: two tabs with the same content but revisions 3 and 4 are unequal.
    return a.id == b.id && unicode::textEquals(a.name, b.name) && a.color == b.color &&
           a.runningApps == b.runningApps && a.contentRevision == b.contentRevision &&
           a.layout == b.layout;
}

void DockTab::encode(Encoder &encoder) const {
    encoder.encode("id", id);
    encoder.encode("name", name);
    encoder.encodeIfPresent("color", color);
    encoder.encode("runningApps", runningApps);
    encoder.encode("contentRevision", contentRevision);
    encoder.encode("layout", layout);
}

DockTab DockTab::decode(const Decoder &decoder) {
    DockTab tab;
    tab.id = decoder.decode<Uuid>("id");
    tab.name = decoder.decode<std::string>("name");
    tab.color = decoder.decodeIfPresent<TabColor>("color");
    tab.runningApps = decoder.decode<RunningAppsChoice>("runningApps");
    tab.contentRevision = decoder.decode<std::uint64_t>("contentRevision");
    tab.layout = decoder.decode<DockLayout>("layout");
    return tab;
}

// The temporary copy is an rvalue, so this reaches the overload below instead of calling itself.
DockTabSet DockTabSet::withCleanValues() const & { return DockTabSet(*this).withCleanValues(); }

DockTabSet DockTabSet::withCleanValues() && {
    for (DockTab &tab : tabs) {
        tab.name = TextHygiene::limited(std::move(tab.name));
        for (DockItem &item : tab.layout.items) {
            item = std::move(item).withCleanValues(false);
        }
    }
    // `*this` is an lvalue even here; without the move the whole set would be copied on return.
    return std::move(*this);
}

DockTabSet DockTabSet::withFreshIDs() const {
    DockTabSet copy;
    // Stands only if no tab carries the primary ID; otherwise the loop replaces it.
    copy.primaryTabID = Uuid::random();
    copy.tabs.reserve(tabs.size());
    for (const DockTab &tab : tabs) {
        DockTab fresh = tab;
        fresh.id = Uuid::random();
        fresh.contentRevision = 0;
        fresh.layout = tab.layout.withFreshIDs();
        // Compares the source tab's ID, because `fresh` already has its new one. If several tabs
        // carry the primary ID, the last of them becomes primary.
        if (tab.id == primaryTabID) {
            copy.primaryTabID = fresh.id;
        }
        copy.tabs.push_back(std::move(fresh));
    }
    copy.id = Uuid::random();
    return copy;
}

void DockTabSet::encode(Encoder &encoder) const {
    encoder.encode("id", id);
    encoder.encode("primaryTabID", primaryTabID);
    encoder.encode("tabs", tabs);
}

DockTabSet DockTabSet::decode(const Decoder &decoder) {
    // The values follow the member order. The first two are both Uuids, so swapping them would
    // still compile.
    return {decoder.decode<Uuid>("id"), decoder.decode<Uuid>("primaryTabID"),
            decoder.decode<std::vector<DockTab>>("tabs")};
}

namespace {

enum class OwnTabsState { uninitialized, initialized };

} // namespace

// A specialisation must stand in a namespace that encloses its primary template, so it cannot join
// its enum in the unnamed one.
template <> struct RawEnumTable<OwnTabsState> {
    static constexpr RawEnumEntry<OwnTabsState> entries[] = {
        MOORLANE_RAW_CASE(OwnTabsState, uninitialized),
        MOORLANE_RAW_CASE(OwnTabsState, initialized)};
};

void OwnTabs::encode(Encoder &encoder) const {
    // The state is derived from the optional, so the two written keys cannot contradict each
    // other.
    encoder.encode("state", set_ ? OwnTabsState::initialized : OwnTabsState::uninitialized);
    encoder.encodeIfPresent("set", set_);
}

OwnTabs OwnTabs::decode(const Decoder &decoder) {
    if (decoder.decode<OwnTabsState>("state") == OwnTabsState::initialized) {
        return initialized(decoder.decode<DockTabSet>("set"));
    }
    // A set beside this state is a contradiction; it is reported, not silently dropped.
    if (decoder.contains("set")) {
        throw decoder.dataCorrupted("set", "uninitialized has no set");
    }
    return uninitialized();
}

} // namespace moorlane
