// Tabs and tab sets: a dock shows its items in tabs, and a tab set is an ordered list of at most
// 12 tabs with one primary tab. The document holds one shared set; each dock may hold its own
// (OwnTabs); presets hold copies of both.
//
// The decoders here are strict and are used where these values are read on their own. A settings
// document reads its tab structures through the stored forms (core/model/StoredTabs.h), which
// report what they find differently.
#pragma once

#include "foundation/Coding.h"
#include "foundation/RawEnum.h"
#include "foundation/Uuid.h"
#include "core/model/DockLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

enum class TabColor {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray
};

template <> struct RawEnumTable<TabColor> {
    static constexpr RawEnumEntry<TabColor> entries[] = {
        MOORLANE_RAW_CASE(TabColor, red),    MOORLANE_RAW_CASE(TabColor, orange),
        MOORLANE_RAW_CASE(TabColor, yellow), MOORLANE_RAW_CASE(TabColor, green),
        MOORLANE_RAW_CASE(TabColor, mint),   MOORLANE_RAW_CASE(TabColor, teal),
        MOORLANE_RAW_CASE(TabColor, cyan),   MOORLANE_RAW_CASE(TabColor, blue),
        MOORLANE_RAW_CASE(TabColor, indigo), MOORLANE_RAW_CASE(TabColor, purple),
        MOORLANE_RAW_CASE(TabColor, pink),   MOORLANE_RAW_CASE(TabColor, brown),
        MOORLANE_RAW_CASE(TabColor, gray)};
};

// Whether a tab shows running applications: as its dock decides, or always on or off.
enum class RunningAppsChoice { inherit, on, off };

template <> struct RawEnumTable<RunningAppsChoice> {
    static constexpr RawEnumEntry<RunningAppsChoice> entries[] = {
        MOORLANE_RAW_CASE(RunningAppsChoice, inherit), MOORLANE_RAW_CASE(RunningAppsChoice, on),
        MOORLANE_RAW_CASE(RunningAppsChoice, off)};
};

struct DockTab {
    Uuid id;
    std::string name;
    std::optional<TabColor> color;
    RunningAppsChoice runningApps = RunningAppsChoice::inherit;
    // Raised by one by every guarded edit; at 2^64 − 1 it can no longer be raised.
    std::uint64_t contentRevision = 0;
    DockLayout layout;

    // Names compare by canonical equivalence.
    friend bool operator==(const DockTab &a, const DockTab &b);

    // "color" is written only when set.
    void encode(Encoder &encoder) const;
    // Every key but "color" is required; a colour or choice that names no case fails.
    static DockTab decode(const Decoder &decoder);
};

struct DockTabSet {
    Uuid id;
    Uuid primaryTabID;
    std::vector<DockTab> tabs;

    friend bool operator==(const DockTabSet &, const DockTabSet &) = default;

    // A copy that shares no identity with this set: new set, tab and item IDs, every content
    // revision 0, the copy of the primary tab primary again. When no tab is primary, the
    // copy's primary ID is a fresh one that names no tab.
    DockTabSet withFreshIDs() const;
    // A copy with every tab name in its limited form and every item's values cleaned
    // (DockItem::withCleanValues); IDs, colours, choices, revisions and the order stay. A set
    // given up is cleaned where it lies: a copy of a near-limit document's sets costs more than
    // cleaning them.
    DockTabSet withCleanValues() const &;
    DockTabSet withCleanValues() &&;

    void encode(Encoder &encoder) const;
    static DockTabSet decode(const Decoder &decoder);
};

// A dock's own tab set, which it may not have yet.
class OwnTabs {
  public:
    static OwnTabs initialized(DockTabSet set) { return OwnTabs(std::move(set)); }
    static OwnTabs uninitialized() { return OwnTabs(); }

    bool isInitialized() const { return set_.has_value(); }
    const DockTabSet *set() const { return set_ ? &*set_ : nullptr; }
    DockTabSet *set() { return set_ ? &*set_ : nullptr; }

    friend bool operator==(const OwnTabs &, const OwnTabs &) = default;

    // {"state": "uninitialized"} or {"state": "initialized", "set": {...}}.
    void encode(Encoder &encoder) const;
    static OwnTabs decode(const Decoder &decoder);

  private:
    OwnTabs() = default;
    explicit OwnTabs(DockTabSet set) : set_(std::move(set)) {}

    std::optional<DockTabSet> set_;
};

} // namespace moorlane
