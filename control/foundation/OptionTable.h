// The 44 settable options of the control layer in their fixed order, and the functions over
// them: folding caller-typed names, looking options up, turning a user's percentage into a
// value, listing what the runtime allows, and comparing two documents option by option.
//
//     OptionTable::keys()                        // "iconSize", "magnification", ... (44)
//     OptionTable::find("Icon Size")->key        // "iconSize": names are matched folded
//     OptionTable::find("windowPlacementDisplayUUID")   // nullptr: only keys match
//     OptionTable::fromPercent(JSONValue("60%"), "roundness")   // 0.3
//     for (const auto &d : OptionTable::differences(before, after, "iconSize")) ...
//
// The order is part of the contract: listings, "allowed" lists, schemas and differences follow
// it. No two keys are equal after folding, so a folded name finds at most one option.
#pragma once

#include "control/foundation/ControlOption.h"
#include "control/foundation/JSONValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockSettings;
class RuntimeEnvironment;

class OptionTable {
  public:
    OptionTable() = delete;

    // An option that reads differently in two documents.
    struct Difference {
        ControlOption option;
        JSONValue from;
        JSONValue to;
    };

    // Every option, in table order; built once, never changed.
    static const std::vector<ControlOption> &all();
    // Their keys, in the same order.
    static const std::vector<std::string> &keys();
    // What a user's percentage is divided by for the options shown as percentages:
    // roundness 200, spacing 100, backgroundOpacity 100.
    static const std::map<std::string, double, std::less<>> &percentDivisor();

    // The options that are available in the runtime (needing a permission counts), in order.
    static std::vector<ControlOption> available(const RuntimeEnvironment &runtime);
    static std::vector<std::string> availableKeys(const RuntimeEnvironment &runtime);

    // Lower-cased (each character on its own, without a locale) with every "_", "-" and " "
    // removed: "Icon_Size", "icon-size" and "icon size" all give "iconsize".
    static std::string fold(std::string_view name);
    // The option whose folded key equals the folded name; a null pointer for none.
    static const ControlOption *find(std::string_view name);
    // For an option with a percent divisor and a JSON string that, trimmed of spaces and tabs,
    // ends in "%": the number before it (as Coerce::number reads it) divided by the divisor.
    // Nothing otherwise.
    static std::optional<double> fromPercent(const JSONValue &value, std::string_view key);
    // The options, in table order, that read differently in the two documents; the one whose
    // key equals `except` is skipped. Settings outside the table are not compared.
    static std::vector<Difference> differences(const DockSettings &from, const DockSettings &to,
                                               std::optional<std::string_view> except);
};

} // namespace moorlane
