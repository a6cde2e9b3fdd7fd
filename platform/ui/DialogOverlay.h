// The dialogs a page draws over what it shows, for a person to answer there: an open or save
// panel (FilePanel) and an alert (AlertWindow), as HTML in the viewer's style, and the page's
// acts on them, checked and applied. The settings views' page and the live desktop's both draw
// them so.
//
//     html += dialogs::panelHtml(panel, number, {980, 720});
//     if (dialogs::panelActValid(value)) dialogs::actOnPanel(panel, value);
//
// A panel's acts are {panel, listing, act: select | open | up | confirm | cancel | name, entry,
// extend, name}; an alert's {alert, act: press | return | escape | field | check, button,
// field, text, which: "checkbox" | "accessory", on}. Each names the dialog it was made on by its
// number (and a panel's entries by their listing), which the caller compares first.
#pragma once

#include "foundation/Geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace moorlane::platform {
class AlertWindow;
class FilePanel;
} // namespace moorlane::platform

namespace moorlane::ui::dialogs {

// Over a page of that size: its title and message, the name field of a save panel, the folder
// shown with its entries, the reason the button does nothing, and Cancel beside the button.
std::string panelHtml(const platform::FilePanel &panel, std::uint64_t number, Size size);
bool panelActValid(const nlohmann::json &value);
// The act on the panel, made on the listing it names: whether it did something.
bool actOnPanel(platform::FilePanel &panel, const nlohmann::json &value);

// Its message and informative text, the accessory text, fields and check boxes, and its
// buttons, the first one the default; a modal alert dims what lies under it.
std::string alertHtml(const platform::AlertWindow &alert, std::uint64_t number, bool modal,
                      Size size);
bool alertActValid(const nlohmann::json &value);
bool actOnAlert(platform::AlertWindow &alert, const nlohmann::json &value);

} // namespace moorlane::ui::dialogs
