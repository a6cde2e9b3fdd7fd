/*
 * Turns a file panel or an alert into markup for the page, and carries the page's JSON acts back
 * to the same object. The markup writes the dialog's number, the panel's listing and the positions
 * of entries, fields and buttons into data attributes, and the acts name these again. The
 * validators must pass a value before the matching actOn function gets it, because those read it
 * with calls that throw on a missing act or a wrong type. No state is kept here: each build reads
 * the panel or window as it stands.
 */
#include "platform/ui/DialogOverlay.h"

#include "foundation/TextHygiene.h"
#include "platform/desktop/AlertWindow.h"
#include "platform/desktop/FilePanel.h"
#include "platform/ui/HtmlRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace moorlane::ui::dialogs {

namespace {

// Both icons go into the markup unescaped, which holds only because they are constants. They are
// hidden from assistive software, since the entry's name follows in the same row.
constexpr const char *folderIcon =
    "<svg viewBox=\"0 0 16 16\" width=\"16\" height=\"16\" aria-hidden=\"true\"><path "
    "d=\"M1.5 3.5h4.2l1.5 1.5h7.3v8h-13z\" fill=\"#6fb3f2\" stroke=\"#3d8fd9\"/></svg>";
constexpr const char *fileIcon =
    "<svg viewBox=\"0 0 16 16\" width=\"16\" height=\"16\" aria-hidden=\"true\"><path "
    "d=\"M3.5 1.5h6l3 3v10h-9z\" fill=\"#fff\" stroke=\"#8e8e93\"/><path d=\"M9.5 1.5v3h3\" "
    "fill=\"none\" stroke=\"#8e8e93\"/></svg>";

// Rounds to whole pixels and never goes below zero, so a view narrower than the margin gives "0"
// and not a negative width, which CSS would drop: a width of 10 - 24 = -14 becomes 0.
std::string px(double v) { return std::to_string(std::lround(std::max(0.0, v))); }

// The results stand in element text and also inside double-quoted attributes, so the builders
// depend on the escape covering quotes as well as angle brackets.
std::string escaped(const std::string &text) { return HtmlRenderer::escape(text); }

// A whole number within a generous bound, when the key is there; `needed`: it must be.
bool count(const nlohmann::json &v, const char *key, bool needed) {
    // A negative number, a fraction or a null fails the unsigned test even when the key is
    // optional; only leaving the key out is accepted then. The type test comes first, so the bound
    // is compared with a number.
    const auto found = v.find(key);
    return found == v.end() ? !needed : found->is_number_unsigned() && *found <= 1'000'000'000'000;
}

} // namespace

std::string panelHtml(const platform::FilePanel &panel, std::uint64_t number, Size size) {
    using platform::FilePanel;
    // Leaves 24 pixels beside the panel on a narrow display: a width of 400 gives 376, one of 800
    // gives the full 520.
    const double width = std::min(520.0, size.width - 24);
    // The 260 taken off leaves height for what stands around the list. A height of 500 gives a
    // list of 240; 300 would give 40 and is raised to 80; 700 would give 440 and is cut to 280.
    const double listHeight = std::clamp(size.height - 260, 80.0, 280.0);
    std::string out = "<div class=\"ml-panel-backdrop\" data-panel=\"" + std::to_string(number) +
                      "\" data-panel-listing=\"" + std::to_string(panel.listing()) +
                      "\"><div class=\"ml-panel\" role=\"dialog\" aria-modal=\"true\" "
                      "aria-label=\"" +
                      escaped(panel.title()) + "\" style=\"width:" + px(width) +
                      "px\"><div class=\"ml-panel-title\">" + escaped(panel.title()) + "</div>";
    if (!panel.message().empty()) {
        out += "<div class=\"ml-panel-message\">" + escaped(panel.message()) + "</div>";
    }
    if (panel.kind() == FilePanel::Kind::save) {
        out += "<label class=\"ml-panel-field\">Save As: <input type=\"text\" "
               "data-panel-name=\"true\" aria-label=\"Save As\" spellcheck=\"false\" "
               "value=\"" +
               escaped(panel.name()) + "\"></label>";
    }
    // The path is made displayable first and escaped last, so that the escape covers whatever the
    // first step puts out. The one result serves as tooltip, visible text and the list's label.
    const std::string where = escaped(TextHygiene::display(panel.folder().native()));
    // The root folder has nothing above it, so its button is disabled. The arrow is written as
    // UTF-8 bytes in hex escapes, which take in any hex digits that follow: text placed right
    // after one must not start with 0-9 or a-f.
    out += "<div class=\"ml-panel-where\"><button type=\"button\" data-panel-act=\"up\" "
           "aria-label=\"Enclosing Folder\"" +
           std::string(panel.folder() == panel.folder().root_path() ? " disabled" : "") +
           ">\xE2\x80\xB9</button><span class=\"ml-panel-folder\" title=\"" + where +
           "\"><bdi dir=\"ltr\">" + where +
           "</bdi></span></div><div class=\"ml-panel-list\" role=\"listbox\" tabindex=\"0\" "
           "data-panel-list=\"true\" aria-label=\"" +
           where + "\"" + (panel.allowsMultiple() ? " aria-multiselectable=\"true\"" : "") +
           " style=\"height:" + px(listHeight) + "px\">";
    const auto &entries = panel.entries();
    const auto &selection = panel.selection();
    // The position in entries() is the entry's only identity in the page. It means something only
    // together with the listing number written on the backdrop, which actOnPanel compares before
    // it uses the position.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FilePanel::Entry &entry = entries[i];
        const bool folder = entry.kind == FilePanel::EntryKind::folder;
        const bool chosen = std::find(selection.begin(), selection.end(), i) != selection.end();
        // An open panel dims what it may not choose; its folders are still entered.
        const bool dimmed = panel.kind() == FilePanel::Kind::open && !entry.choosable && !folder;
        out += "<div role=\"option\" data-panel-entry=\"" + std::to_string(i) +
               "\" data-entry-kind=\"" +
               (folder                                        ? "folder"
                : entry.kind == FilePanel::EntryKind::package ? "package"
                                                              : "file") +
               "\" aria-selected=\"" + (chosen ? "true" : "false") + "\"" +
               (dimmed ? " aria-disabled=\"true\"" : "") + ">" + (folder ? folderIcon : fileIcon) +
               "<span>" + escaped(entry.shown) + "</span>" +
               (folder ? "<span class=\"ml-panel-more\">\xE2\x80\xBA</span>" : "") + "</div>";
    }
    // A folder that could not be read is not called empty.
    if (entries.empty() && !panel.unreadable()) {
        out += "<div class=\"ml-panel-empty\">This folder is empty.</div>";
    }
    out += "</div>";
    if (const std::optional<std::string> problem = panel.problem()) {
        out += "<div class=\"ml-panel-problem\" role=\"status\">" + escaped(*problem) + "</div>";
    }
    // The disabled state is only what the page shows: actOnPanel hands a confirm to the panel
    // without asking canConfirm, and the panel's own answer decides.
    out += "<div class=\"ml-panel-buttons\"><button type=\"button\" data-panel-act=\"cancel\" "
           "data-bezel=\"light\">Cancel</button><button type=\"button\" "
           "data-panel-act=\"confirm\" class=\"ml-panel-default\"" +
           std::string(panel.canConfirm() ? "" : " disabled") + ">" + escaped(panel.buttonTitle()) +
           "</button></div></div></div>";
    return out;
}

// Accepts the shapes actOnPanel can read without a throw; unknown keys are ignored. The panel
// number is required, but actOnPanel never looks at it, so matching it to the panel shown is the
// caller's part.
bool panelActValid(const nlohmann::json &v) {
    static const std::set<std::string> acts{"select", "open", "up", "confirm",
                                            "cancel", "name", "key"};
    if (!v.is_object()) {
        return false;
    }
    const auto act = v.find("act");
    const auto name = v.find("name");
    const auto extend = v.find("extend");
    const auto code = v.find("code");
    const auto at = v.find("at");
    // Each type test stands before the read that depends on it, since get_ref and get throw on
    // another type. The limits count UTF-8 bytes, not characters.
    return (code == v.end() ||
            (code->is_string() && code->get_ref<const std::string &>().size() <= 64)) &&
           (at == v.end() || at->is_number()) && act != v.end() && act->is_string() &&
           acts.count(act->get<std::string>()) && count(v, "panel", true) &&
           count(v, "listing", false) && count(v, "entry", false) &&
           (extend == v.end() || extend->is_boolean()) &&
           (name == v.end() ||
            (name->is_string() && name->get_ref<const std::string &>().size() <= 4096));
}

// Returns whether the act was taken, as the panel answers it. Cancel and name come before the
// listing comparison because they refer to no entry: if the page drew listing 7 and the panel is
// at 8, a typed name still counts, while opening entry 3 is refused.
bool actOnPanel(platform::FilePanel &panel, const nlohmann::json &value) {
    const std::string what = value.at("act").get<std::string>();
    if (what == "cancel") {
        panel.cancel();
        return true;
    }
    if (what == "name") {
        panel.setName(value.value("name", std::string()));
        return true;
    }
    // An act without a listing is read as listing 0.
    if (value.value("listing", std::uint64_t{0}) != panel.listing()) {
        // Made on a folder the panel no longer shows: its entries are others now.
        return false;
    }
    if (what == "up") {
        return panel.goUp();
    }
    if (what == "confirm") {
        return panel.confirm();
    }
    // A key in the list: Up and Down move the chosen entry, a name's first letters choose it.
    if (what == "key") {
        // The arrows are told by the key's code and win over any text sent with it; other keys
        // count only by their text, and one without text is refused.
        const std::string code = value.value("code", std::string());
        if (code == "ArrowUp" || code == "ArrowDown") {
            return panel.moveSelection(code == "ArrowUp" ? -1 : 1);
        }
        const std::string typed = value.value("name", std::string());
        const double at = value.value("at", 0.0);
        return !typed.empty() && std::isfinite(at) && panel.typeInList(typed, at);
    }
    // A missing entry becomes the largest number, so that it cannot pass for entry 0. The
    // validator lets positions up to a million million through, and none is compared with
    // entries() here, so open and select receive it as sent.
    const auto entry =
        static_cast<std::size_t>(value.value("entry", std::numeric_limits<std::uint64_t>::max()));
    return what == "open" ? panel.open(entry) : panel.select(entry, value.value("extend", false));
}

// Reads the fixed wording from the alert, but field texts, checkbox states and buttons from the
// window, which is what actOnAlert changes, so markup built again keeps what the person has
// entered.
std::string alertHtml(const platform::AlertWindow &window, std::uint64_t number, bool modal,
                      Size size) {
    const platform::Alert &alert = window.alert();
    const double width = std::min(420.0, size.width - 24);
    std::string out = std::string("<div class=\"ml-panel-backdrop") +
                      (modal ? "" : " ml-alert-floating") + "\" data-alert=\"" +
                      std::to_string(number) + "\"><div class=\"ml-panel ml-alert\" " +
                      "role=\"alertdialog\"" + (modal ? " aria-modal=\"true\"" : "") +
                      " aria-label=\"" + escaped(alert.message) + "\" data-alert-style=\"" +
                      (alert.style == platform::AlertStyle::critical  ? "critical"
                       : alert.style == platform::AlertStyle::warning ? "warning"
                                                                      : "informational") +
                      "\" style=\"width:" + px(width) + "px\">";
    out += "<div class=\"ml-panel-title\">" + escaped(alert.message) + "</div>";
    if (!alert.informative.empty()) {
        out += "<div class=\"ml-panel-message\">" + escaped(alert.informative) + "</div>";
    }
    if (alert.accessoryText) {
        out += "<div class=\"ml-alert-accessory" +
               std::string(alert.accessoryText->monospaced ? " ml-alert-mono" : "") + "\"" +
               (alert.accessoryText->accessibilityLabel.empty()
                    ? std::string()
                    : " aria-label=\"" + escaped(alert.accessoryText->accessibilityLabel) + "\"") +
               ">" + escaped(alert.accessoryText->text) + "</div>";
    }
    // Marks one field as the first: the named one, else field 0. A position past the last field
    // marks none.
    const std::size_t focused = alert.initialFirstResponder.value_or(0);
    // The window must hold a text for each of the alert's fields, as both are read at the same
    // position. A field without a placeholder is labelled with the alert's message, so that it
    // still has a name.
    for (std::size_t i = 0; i < alert.fields.size(); ++i) {
        out += "<label class=\"ml-panel-field\"><input type=\"text\" data-alert-field=\"" +
               std::to_string(i) + "\" spellcheck=\"false\"" +
               (i == focused ? " data-alert-first=\"true\"" : "") + " placeholder=\"" +
               escaped(alert.fields[i].placeholder) + "\" aria-label=\"" +
               escaped(alert.fields[i].placeholder.empty() ? alert.message
                                                           : alert.fields[i].placeholder) +
               "\" value=\"" + escaped(window.fieldTexts()[i]) + "\"></label>";
    }
    // The word passed as `which` comes back in a "check" act, so it must be one that alertActValid
    // admits and actOnAlert tells apart.
    const auto checkbox = [&out](const platform::Checkbox &box, const char *which, bool on) {
        out += std::string("<label class=\"ml-alert-check\"><input type=\"checkbox\" "
                           "data-alert-check=\"") +
               which + "\"" + (on ? " checked" : "") + "> " + escaped(box.title) + "</label>";
    };
    if (alert.accessoryCheckbox) {
        checkbox(*alert.accessoryCheckbox, "accessory", window.accessoryCheckboxOn());
    }
    if (alert.checkbox) {
        checkbox(*alert.checkbox, "checkbox", window.checkboxOn());
    }
    // The first button stands rightmost, as the default.
    out += "<div class=\"ml-panel-buttons ml-alert-buttons\">";
    // May name no button, and then all are drawn light. With buttons OK and Cancel and a value of
    // 0, OK gets the default look and Cancel the light one.
    const std::optional<std::size_t> byReturn = window.returnButton();
    for (std::size_t i = 0; i < window.buttons().size(); ++i) {
        const platform::AlertButton &button = window.buttons()[i];
        out +=
            "<button type=\"button\" data-alert-button=\"" + std::to_string(i) + "\"" +
            (byReturn && *byReturn == i ? " class=\"ml-panel-default\"" : " data-bezel=\"light\"") +
            (button.destructive ? " data-destructive=\"true\"" : "") +
            (button.accessibilityLabel.empty()
                 ? std::string()
                 : " aria-label=\"" + escaped(button.accessibilityLabel) + "\"") +
            ">" + escaped(button.title) + "</button>";
    }
    return out + "</div></div></div>";
}

// As for panels, the alert's number must be there but is not matched to a window here.
bool alertActValid(const nlohmann::json &v) {
    static const std::set<std::string> acts{"press", "return", "escape", "field", "check"};
    if (!v.is_object() || !count(v, "alert", true) || !count(v, "button", false) ||
        !count(v, "field", false)) {
        return false;
    }
    const auto act = v.find("act");
    const auto text = v.find("text");
    const auto which = v.find("which");
    const auto on = v.find("on");
    // `which` needs no type test: a JSON value that is not a string simply compares unequal to
    // both words and is refused.
    return act != v.end() && act->is_string() && acts.count(act->get<std::string>()) &&
           (text == v.end() ||
            (text->is_string() && text->get_ref<const std::string &>().size() <= 2048)) &&
           (which == v.end() || *which == "checkbox" || *which == "accessory") &&
           (on == v.end() || on->is_boolean());
}

bool actOnAlert(platform::AlertWindow &window, const nlohmann::json &value) {
    const std::string what = value.at("act").get<std::string>();
    // A missing position turns into the largest number, not 0, so a "press" without a button does
    // not press the first one.
    const auto index = [&value](const char *key) {
        return static_cast<std::size_t>(
            value.value(key, std::numeric_limits<std::uint64_t>::max()));
    };
    if (what == "press") {
        return window.press(index("button"));
    }
    if (what == "return") {
        return window.pressReturn();
    }
    if (what == "escape") {
        return window.pressEscape();
    }
    if (what == "field") {
        return window.setFieldText(index("field"), value.value("text", std::string()));
    }
    // Only "check" is left here once the value was validated. Without `on` the box is cleared, and
    // without `which` the act goes to the alert's own checkbox, not the accessory one.
    const bool on = value.value("on", false);
    return value.value("which", std::string()) == "accessory" ? window.setAccessoryCheckbox(on)
                                                              : window.setCheckbox(on);
}

} // namespace moorlane::ui::dialogs
