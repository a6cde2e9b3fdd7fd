/*
 * Turns the content, mode, alignment, icon size and autohide arguments of a dock call into model
 * values, and words the notes that tell a caller what else a change means. A word is read through
 * Arguments::choice with a list of allowed words and then mapped to an enum, while a value that
 * does not fit ends in a ControlError that names the parameter. An argument that was not given
 * stays distinct from every real value, as an empty optional or Autohide::notGiven, so that a
 * caller can leave the setting alone. Only contentChoice depends on the call style; the other
 * functions work from their parameters alone.
 */
#include "control/engine/DockArguments.h"
#include "control/foundation/internal/Words.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/Capability.h"
#include "foundation/Unicode.h"

#include <cmath>

namespace moorlane {
namespace {

// Maps the words of both content and mode to one enum, which lets contentChoice compare the two. A
// word added to either operation table needs a branch here too: without one the result is empty
// and looks like an argument that was not given.
std::optional<DockContentSource> contentOf(std::string_view word) {
    if (word == "macos_dock") {
        return DockContentSource::macOSDock;
    }
    if (word == "shared" || word == "mirrored") {
        return DockContentSource::shared;
    }
    if (word == "own" || word == "individual") {
        return DockContentSource::own;
    }
    return std::nullopt;
}

} // namespace

// Content decides when it is given, and mode counts alone only without it. Empty when neither was
// passed.
std::optional<DockContentSource> DockArguments::contentChoice(const Arguments &arguments) const {
    const std::optional<std::string> content =
        arguments.choice("content", OperationTable::contents());
    const std::optional<std::string> mode = arguments.choice("mode", OperationTable::modes());
    if (!content) {
        return mode ? contentOf(*mode) : std::nullopt;
    }
    // Compares meanings, not spellings: mode "mirrored" with content "shared" passes, mode
    // "individual" with content "shared" throws.
    if (mode && contentOf(*mode) != contentOf(*content)) {
        throw ControlError(ControlErrorCode::invalidArgument,
                           "mode " + *mode + " and content " + *content + " say different things.",
                           style_.value() == CallStyle::tool
                               ? "Pass content alone; mode is its older name (mirrored = shared, "
                                 "individual = own)."
                               : "Give --content alone; --mode is its older name (mirrored = "
                                 "shared, individual = own).",
                           JSONObject{{"parameter", "mode"},
                                      {"allowed", JSONValue::strings(OperationTable::contents())}});
    }
    return contentOf(*content);
}

// Accepts side words as well as the general ones, judged by the edge the dock is on. At the bottom
// edge " Left " becomes start; at the left edge "top" becomes start and "left" throws.
std::optional<DockAlignment> DockArguments::alignment(const Arguments &arguments, DockEdge edge) {
    // The raw value is examined first because the meaning of a side word depends on the edge,
    // which the table lookup further down is not given.
    if (const std::optional<JSONValue> raw = arguments.value("alignment")) {
        if (const std::string *text = raw->stringValue()) {
            const std::string word = unicode::lowercased(unicode::trimSpacesAndTabs(*text));
            const bool horizontal = edge == DockEdge::bottom || edge == DockEdge::top;
            const std::string_view towardsStart = horizontal ? "left" : "top";
            const std::string_view towardsEnd = horizontal ? "right" : "bottom";
            if (word == towardsStart) {
                return DockAlignment::start;
            }
            if (word == towardsEnd) {
                return DockAlignment::end;
            }
            // The two side words that fit this edge have returned by now, so a match here belongs
            // to the other axis.
            if (word == "left" || word == "right" || word == "top" || word == "bottom") {
                throw ControlError(
                    ControlErrorCode::invalidArgument,
                    "alignment \"" + word + "\" does not fit a dock at the " +
                        std::string(rawValue(edge)) + " edge: that bar runs " +
                        (horizontal ? "from left to right" : "from top to bottom") + ".",
                    "Use start, center or end (for this dock also: " +
                        (horizontal ? std::string("left or right") : std::string("top or bottom")) +
                        ").",
                    JSONObject{{"parameter", "alignment"},
                               {"allowed", JSONValue::strings(OperationTable::alignments())}});
            }
        }
    }
    // Reached by a missing argument, a value that is not text and every word that names no side.
    const std::optional<std::string> word =
        arguments.choice("alignment", OperationTable::alignments());
    return word ? fromRaw<DockAlignment>(*word) : std::nullopt;
}

void DockArguments::checkIconSize(double size) {
    // Both limits are allowed. NaN fails both comparisons and so ends in the out-of-range error.
    const bool inRange = size >= minIconSize && size <= maxIconSize;
    if (inRange && size == std::round(size)) {
        return;
    }
    // In range but fractional: 48.5 would be answered with 48 or 49. Both suggestions stay in
    // range as long as the limits are whole numbers.
    if (inRange) {
        throw ControlError(ControlErrorCode::invalidArgument,
                           "icon_size must be a whole number of points, not " +
                               internal::numberText(size) + ".",
                           "Pass " + internal::numberText(std::floor(size)) + " or " +
                               internal::numberText(std::ceil(size)) + ". Nothing was changed.",
                           JSONObject{{"parameter", "icon_size"}});
    }
    throw ControlError(
        ControlErrorCode::outOfRange,
        "icon_size " + internal::numberText(size) + " is outside the allowed range " +
            internal::numberText(minIconSize) + " to " + internal::numberText(maxIconSize) +
            " points.",
        "Pass a number from " + internal::numberText(minIconSize) + " to " +
            internal::numberText(maxIconSize) + ". Nothing was changed.",
        JSONObject{{"parameter", "icon_size"},
                   {"allowed", JSONObject{{"min", JSONValue::number(minIconSize)},
                                          {"max", JSONValue::number(maxIconSize)}}}});
}

// An empty dock.autohide means the dock follows the global setting, so followGlobal clears the
// field while notGiven leaves it untouched.
void DockArguments::applyAutohide(Autohide autohide, DockConfig &dock) {
    switch (autohide) {
    case Autohide::notGiven:
        break;
    case Autohide::followGlobal:
        dock.autohide = std::nullopt;
        break;
    case Autohide::on:
    case Autohide::off:
        dock.autohide = autohide == Autohide::on;
        break;
    }
}

// The reverse of contentOf for the current words; the older mode words are never returned.
std::string_view DockArguments::contentWord(DockContentSource content) {
    switch (content) {
    case DockContentSource::macOSDock:
        return "macos_dock";
    case DockContentSource::own:
        return "own";
    case DockContentSource::shared:
        break;
    }
    return "shared";
}

DockArguments::Autohide DockArguments::autohideChoice(const Arguments &arguments) {
    const std::optional<std::string> word = arguments.choice("autohide", {"default", "on", "off"});
    if (!word) {
        return Autohide::notGiven;
    }
    if (*word == "default") {
        return Autohide::followGlobal;
    }
    // Every word but "default" and "on" counts as off, so a word added to the list above needs its
    // own branch before this line.
    return *word == "on" ? Autohide::on : Autohide::off;
}

std::optional<std::string> DockArguments::mirrorNote(const DockConfig &dock,
                                                     const ReferenceResolver &resolver,
                                                     ControlEnvironment &environment) {
    // The environment is asked only for a dock that mirrors the macOS Dock. There is no note when
    // the app can already read it.
    if (dock.mirrorsSystemDock != true ||
        environment.runtime().availability(Capability::systemDockRead).isAvailable()) {
        return std::nullopt;
    }
    return resolver.reference(dock) +
           " is set to show the macOS Dock. In this edition the app reads the macOS Dock only "
           "after the user has connected it once in the settings window (Docks, \"What does this "
           "dock show?\"); until then the dock shows the shared list.";
}

std::pair<std::string, std::optional<JSONValue>>
DockArguments::sideEffects(const DockSettings &from, const DockSettings &to,
                           std::optional<std::string_view> except) {
    const std::vector<OptionTable::Difference> differences =
        OptionTable::differences(from, to, except);
    // With no differences the JSON is absent rather than an empty array.
    if (differences.empty()) {
        return {std::string(), std::nullopt};
    }
    std::string text;
    JSONValue::Array json;
    for (const OptionTable::Difference &difference : differences) {
        const std::string &key = difference.option.key;
        // Each sentence starts with a space, so the text can be appended straight to a finished
        // message.
        text += " " + key + " went from " + difference.from.serialized() + " to " +
                difference.to.serialized();
        // This size can move along with an icon size, so its sentence gives the reason; both
        // branches supply the closing full stop.
        text += key == "magnifiedSize" ? " because it is never below the default icon size or "
                                         "any legacy own dock icon size."
                                       : ".";
        // The JSON keeps the values themselves, where the text holds their serialized form.
        json.emplace_back(
            JSONObject{{"key", key}, {"from", difference.from}, {"to", difference.to}});
    }
    return {std::move(text), JSONValue(std::move(json))};
}

} // namespace moorlane
