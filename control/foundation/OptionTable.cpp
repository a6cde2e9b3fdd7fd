/*
 * Builds the option rows once, on first use, and answers every question about them by walking that
 * one list in order. Names typed by a caller are folded before they are compared, while percent
 * conversion and the skipped key in a comparison take exact keys. Two documents are compared
 * through each row's own reader, so a new row is covered without a change here.
 */
#include "control/foundation/OptionTable.h"

#include "control/foundation/Coerce.h"
#include "control/foundation/internal/OptionRows.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Unicode.h"

namespace moorlane {

const std::vector<ControlOption> &OptionTable::all() {
    // A static local is initialized once, even when threads race to the first call. The vector is
    // never changed afterwards, so the pointers that find() returns stay valid.
    static const std::vector<ControlOption> rows = internal::optionRows();
    return rows;
}

const std::vector<std::string> &OptionTable::keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (const auto &option : all()) {
            list.push_back(option.key);
        }
        return list;
    }();
    return keys;
}

// The transparent comparator lets fromPercent look up a string_view without building a string.
const std::map<std::string, double, std::less<>> &OptionTable::percentDivisor() {
    // The settings window shows roundness 0 to 0.5 as 0 to 100 %.
    static const std::map<std::string, double, std::less<>> divisors{
        {"roundness", 200}, {"spacing", 100}, {"backgroundOpacity", 100}};
    return divisors;
}

std::vector<ControlOption> OptionTable::available(const RuntimeEnvironment &runtime) {
    std::vector<ControlOption> options;
    for (const auto &option : all()) {
        if (option.isAvailable(runtime)) {
            options.push_back(option);
        }
    }
    return options;
}

std::vector<std::string> OptionTable::availableKeys(const RuntimeEnvironment &runtime) {
    std::vector<std::string> keys;
    for (const auto &option : all()) {
        if (option.isAvailable(runtime)) {
            keys.push_back(option.key);
        }
    }
    return keys;
}

std::string OptionTable::fold(std::string_view name) {
    std::string folded = unicode::lowercased(name);
    std::erase_if(folded, [](char c) { return c == '_' || c == '-' || c == ' '; });
    return folded;
}

const ControlOption *OptionTable::find(std::string_view name) {
    const std::string folded = fold(name);
    // Both sides are folded, since the keys themselves contain capitals: "Icon Size" and
    // "iconSize" meet at "iconsize".
    for (const auto &option : all()) {
        if (fold(option.key) == folded) {
            return &option;
        }
    }
    return nullptr;
}

std::optional<double> OptionTable::fromPercent(const JSONValue &value, std::string_view key) {
    const auto divisor = percentDivisor().find(key);
    const std::string *text = value.stringValue();
    if (divisor == percentDivisor().end() || text == nullptr) {
        return std::nullopt;
    }
    const std::string_view trimmed = unicode::trimSpacesAndTabs(*text);
    if (!trimmed.ends_with('%')) {
        return std::nullopt;
    }
    // Only the last character is cut off. "8%" for spacing leaves "8", and 8 / 100 gives 0.08. The
    // result is not checked against the option's range.
    const auto number = Coerce::number(JSONValue(trimmed.substr(0, trimmed.size() - 1)));
    if (!number) {
        return std::nullopt;
    }
    return *number / divisor->second;
}

std::vector<OptionTable::Difference>
OptionTable::differences(const DockSettings &from, const DockSettings &to,
                         std::optional<std::string_view> except) {
    std::vector<Difference> changed;
    for (const auto &option : all()) {
        // Compared exactly, so "icon-size" would not skip iconSize.
        if (except && option.key == *except) {
            continue;
        }
        JSONValue before = option.read(from);
        JSONValue after = option.read(to);
        if (!(before == after)) {
            changed.push_back({option, std::move(before), std::move(after)});
        }
    }
    return changed;
}

} // namespace moorlane
