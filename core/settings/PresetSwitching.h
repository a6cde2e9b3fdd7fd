// What the document does when the connected displays come to match a preset's display set, and
// the decision the application acts on.
//
//     settings.presetSwitching = PresetSwitching::ask;
//     PresetDecision decision = PresetDecision::ask(2);
//     if (decision.kind() == PresetDecision::Kind::ask) offer(*decision.slot());
//
// Read on its own, a PresetSwitching text that names no case fails; the settings document's
// reader is the one that falls back to manual.
#pragma once

#include "foundation/RawEnum.h"

#include <cstdint>
#include <optional>

namespace moorlane {

enum class PresetSwitching {
    manual,   // presets change only when one is loaded explicitly
    ask,      // the user is offered the preset bound to the new display set
    automatic // the bound preset is loaded without asking, unless the arrangement is unsaved
};

template <> struct RawEnumTable<PresetSwitching> {
    static constexpr RawEnumEntry<PresetSwitching> entries[] = {
        MOORLANE_RAW_CASE(PresetSwitching, manual), MOORLANE_RAW_CASE(PresetSwitching, ask),
        MOORLANE_RAW_CASE(PresetSwitching, automatic)};
};

// Load the preset of a slot now, offer it, or change nothing.
class PresetDecision {
  public:
    enum class Kind { load, ask, stay };

    static PresetDecision load(std::int64_t slot) { return {Kind::load, slot}; }
    static PresetDecision ask(std::int64_t slot) { return {Kind::ask, slot}; }
    static PresetDecision stay() { return {Kind::stay, std::nullopt}; }

    Kind kind() const { return kind_; }
    // The slot, for load and ask.
    std::optional<std::int64_t> slot() const { return slot_; }

    bool operator==(const PresetDecision &) const = default;

  private:
    PresetDecision(Kind kind, std::optional<std::int64_t> slot) : kind_(kind), slot_(slot) {}

    Kind kind_;
    std::optional<std::int64_t> slot_;
};

} // namespace moorlane
