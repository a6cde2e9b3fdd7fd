/*
 * Picks the text for an item by trying sources in order: the cleaned name where the kind uses one,
 * then text derived from the path, link, widget or action, then a fixed word or the kind's raw
 * value.
 */
#include "control/foundation/ItemName.h"

#include "control/foundation/TextFold.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"
#include "core/model/DockLink.h"

namespace moorlane::ItemName {

namespace {

// "bluetoothBattery" gives "Bluetoothbattery": each word's first letter upper, the rest lower.
std::string capitalized(std::string_view text) {
    std::string out(text);
    bool wordStart = true;
    for (char &c : out) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // Only ASCII letters change. A digit or other byte still ends the word start, so "2go"
        // stays "2go".
        if (wordStart && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!wordStart && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        wordStart = false;
    }
    return out;
}

} // namespace

std::string baseName(std::string_view path) {
    // The folder part goes first, so a dot in a folder name does not matter: "/My.Apps/Tool" gives
    // "Tool".
    return deletingPathExtension(lastPathComponent(path));
}

std::string of(const DockItem &item) {
    // A missing name becomes empty text, so it takes the same fallbacks as a name that cleaning
    // leaves empty.
    const std::string cleaned = TextFold::clean(item.name.value_or(""));
    switch (item.kind) {
    case DockItemKind::app:
    case DockItemKind::folder:
    case DockItemKind::file:
        if (!cleaned.empty()) {
            return cleaned;
        }
        if (item.path) {
            if (std::string base = baseName(*item.path); !base.empty()) {
                return base;
            }
        }
        return std::string(rawValue(item.kind));
    // Separators, the trash, spacers and widgets ignore the item's own name, even when it is set.
    case DockItemKind::separator:
        return "separator";
    case DockItemKind::trash:
        return "Trash";
    case DockItemKind::group:
        return cleaned.empty() ? "Group" : cleaned;
    case DockItemKind::spacer:
        return "spacer";
    case DockItemKind::widget:
        return item.widget ? capitalized(rawValue(*item.widget)) + " widget" : "Unknown widget";
    case DockItemKind::link:
        if (!cleaned.empty()) {
            return cleaned;
        }
        if (const std::optional<Url> url = item.linkURL()) {
            if (std::string shown = DockLink::displayName(*url); !shown.empty()) {
                return shown;
            }
        }
        return "link";
    case DockItemKind::action:
        if (!cleaned.empty()) {
            return cleaned;
        }
        return item.action ? std::string(rawValue(item.action->kind)) + " action"
                           : "unknown action";
    }
    // Reached only when the kind matches none of the cases above.
    return std::string(rawValue(item.kind));
}

} // namespace moorlane::ItemName
