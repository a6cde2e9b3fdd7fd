/*
 * Recognises the reserved words a caller can write in place of an application or a path, and
 * answers with nothing for text that is none of them. The three functions are independent and
 * stateless, so a caller can try them in turn. They differ on a bad remainder after a known
 * prefix: an unknown spacer size is simply no special item, while an unknown widget name throws
 * with the list of allowed names.
 */
#include "control/engine/ItemWords.h"

#include "control/engine/internal/ReferenceText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "foundation/Unicode.h"

namespace moorlane {

namespace {

std::string folded(std::string_view word) {
    return unicode::lowercased(unicode::trimWhitespaceAndNewlines(word));
}

// The text after an ASCII prefix that `text` starts with in any ASCII case: the prefix has the
// same length in the caller's text.
std::optional<std::string_view> afterPrefix(std::string_view text, std::string_view prefix) {
    if (!internal::startsWithWord(text, prefix)) {
        return std::nullopt;
    }
    return text.substr(prefix.size());
}

} // namespace

// A bare spacer word leaves the size unset instead of choosing one, so the caller can tell
// "spacer" from "spacer:flexible".
std::optional<SpecialItem> ItemWords::specialItem(std::string_view word) {
    const std::string lowered = folded(word);
    if (lowered == "trash" || lowered == "papierkorb") {
        return SpecialItem{DockItemKind::trash, std::nullopt};
    }
    if (lowered == "separator" || lowered == "trennstrich") {
        return SpecialItem{DockItemKind::separator, std::nullopt};
    }
    if (lowered == "spacer" || lowered == "abstand") {
        return SpecialItem{DockItemKind::spacer, std::nullopt};
    }
    for (const std::string_view prefix : {"spacer:", "abstand:"}) {
        if (const auto rest = afterPrefix(lowered, prefix)) {
            // An unknown size falls out of the loop to the empty answer, so the word is still free
            // to be taken as something else.
            if (const auto size = fromRaw<SpacerSize>(*rest)) {
                return SpecialItem{DockItemKind::spacer, size};
            }
        }
    }
    return std::nullopt;
}

std::optional<DockWidget> ItemWords::widgetReference(std::string_view word) {
    // afterPrefix returns a view into this string, so it must be a named local that lives as long
    // as the view.
    const std::string lowered = folded(word);
    const auto rest = afterPrefix(lowered, "widget:");
    if (!rest) {
        return std::nullopt;
    }
    const std::string name(unicode::trimWhitespaceAndNewlines(*rest));
    for (const auto &entry : rawEnumEntries<DockWidget>()) {
        // The raw name is lowered as well, because the caller's text already is; a raw name with
        // capitals would otherwise never match.
        if (unicode::lowercased(entry.raw) == name) {
            return entry.value;
        }
    }
    std::string hint = "Widgets: ";
    const std::vector<std::string> &widgets = OperationTable::widgets();
    // Each name is given with its prefix so that it can be used as it stands: for widgets a and b
    // the hint is "Widgets: widget:a, widget:b."
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        hint += (i > 0 ? ", widget:" : "widget:") + widgets[i];
    }
    hint += ".";
    throw ControlError(
        ControlErrorCode::invalidArgument,
        "There is no widget called \"" + TextFold::shown(name, 80) + "\".", std::move(hint),
        JSONObject{{"parameter", "widget"}, {"allowed", JSONValue::strings(widgets)}});
}

std::optional<std::string> ItemWords::groupReference(std::string_view word) {
    // Only trimmed, not folded, to keep the caller's capitals: "Gruppe: Office " loses its end
    // space, then the seven bytes of the prefix, then the inner space, which leaves "Office".
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(word);
    for (const std::string_view prefix : {"group:", "gruppe:"}) {
        if (const auto rest = afterPrefix(trimmed, prefix)) {
            // "group:" alone gives an empty string, which is a group reference without a name and
            // differs from no reference at all.
            return std::string(unicode::trimWhitespaceAndNewlines(*rest));
        }
    }
    return std::nullopt;
}

} // namespace moorlane
