// The displays of one control call, numbered and given short aliases, and the one way a caller's
// display reference becomes a display.
//
// The directory lists the displays this process sees now, then those only the settings still
// know (unplugged displays that docks refer to or whose names are remembered). Each entry has a
// 1-based index and a lower-case alias made from its name ("dell", "built-in",
// "lg-ultrafine-2"), the same for the same displays and names on every call.
//
//     DisplayDirectory displays(environment, settings, CallStyle::tool);
//     const DisplayEntry &entry = displays.resolve("dell", "display");  // or throws ControlError
//     displays.position(entry);         // "left of main"
//     displays.candidateList();         // ["built-in","dell"]
//
// A reference is tried as a display UUID, "main", an alias, a word for the built-in display, a
// number, an exact name and finally a part of a name or alias; the first that matches wins.
// Failures are ControlError values (invalid_argument, display_not_found, ambiguous_display) with
// a hint worded for the call style and the candidates to choose from.
//
// The directory is built afresh for each call and holds no state between calls. Names reach
// messages and aliases only cleaned and clipped to 200 bytes, remembered ones included, and only
// text shaped like a UUID is matched against display UUIDs: the settings file cannot make a
// remembered display answer to "main", an alias or a number.
#pragma once

#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONValue.h"
#include "control/store/ControlDisplay.h"
#include "core/model/DockOptions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class ControlEnvironment;
class DockSettings;

struct DisplayEntry {
    // Position in the directory, from 1.
    std::int64_t index = 0;
    std::string uuid{};
    std::string name{};
    // Lower-case, unique within the directory.
    std::string alias{};
    // Global points, origin top left, y downwards; absent for a display not connected.
    std::optional<ControlDisplay::Frame> frame{};
    bool isMain = false;
    bool isBuiltIn = false;
    // Listed by the environment in this call.
    bool isConnected = false;
    bool isAsleep = false;
    std::optional<DockEdge> systemDockEdge{};

    bool operator==(const DisplayEntry &) const = default;
};

class DisplayDirectory {
  public:
    // Words a name-derived alias never is (it becomes "display-" + the word instead).
    static constexpr std::array<std::string_view, 11> reservedAliases = {
        "main",   "shared", "all",   "built-in", "builtin", "top",
        "bottom", "left",   "right", "none",     "null"};
    // References that ask for the built-in display.
    static constexpr std::array<std::string_view, 6> builtInWords = {
        "built-in", "builtin", "built in", "internal", "laptop", "macbook"};

    // Never fails; asks the environment for its displays once.
    DisplayDirectory(ControlEnvironment &environment, const DockSettings &settings,
                     CallStyle style);
    // The same from the displays the environment listed, for a caller that asked it already.
    DisplayDirectory(const std::vector<ControlDisplay> &listed, const DockSettings &settings,
                     CallStyle style);
    // The UUID and alias of each listed display as the directory of the same displays and
    // settings gives them, without listing the remembered ones: a connected display is named
    // before any remembered one and among the connected alone, so no remembered display changes
    // its alias (its index it does).
    static std::vector<std::pair<std::string, std::string>>
    connectedAliases(const std::vector<ControlDisplay> &listed, const DockSettings &settings);

    // In index order: the n-th entry has index n.
    const std::vector<DisplayEntry> &entries() const { return entries_; }
    // False when the environment listed no display at all, so that whether a display is
    // connected cannot be told.
    bool visibilityKnown() const { return visibilityKnown_; }
    CallStyle style() const { return style_; }

    // The entry the reference names (one of entries(), so it lives as long as the directory);
    // `parameter` is the call parameter it came from.
    // Throws ControlError: invalid_argument, display_not_found, ambiguous_display.
    const DisplayEntry &resolve(std::string_view reference, std::string_view parameter) const;
    // The first entry whose UUID equals the text exactly (case-sensitive).
    const DisplayEntry *entry(std::string_view uuid) const;
    // Where the entry lies relative to the main display: "main", "left of main", "above main",
    // "below and right of main", "connected" (no main frame to compare with), "not connected"
    // or, when no display is visible at all, "unknown".
    std::string position(const DisplayEntry &entry) const;
    // The aliases of all entries in index order.
    JSONValue candidateList() const;
    // The hint when the directory has no entry at all.
    std::string noDisplayHint() const;

    // The name folded without regard to case and diacritics, split at every character that is
    // neither a letter nor a number: "DELL U2720Q" gives dell, u2720q.
    static std::vector<std::string> words(std::string_view name);
    // The first two words are built, in; or the first word is integriertes.
    static bool nameLooksBuiltIn(std::string_view name);
    // The alias of each (name, isBuiltIn) in a list already in directory order; `connected`
    // gives each display's flag (all connected when empty).
    static std::vector<std::string>
    aliases(const std::vector<std::pair<std::string, bool>> &displays,
            const std::vector<bool> &connected = {});
    // The only entry; else the only connected one; else nothing.
    static const DisplayEntry *single(const std::vector<const DisplayEntry *> &entries);

  private:
    DisplayDirectory(const std::vector<ControlDisplay> &listed, const DockSettings &settings,
                     CallStyle style, bool withRemembered);

    std::string aliasList() const;
    std::string generalHint() const;
    JSONObject details(std::string_view parameter) const;

    std::vector<DisplayEntry> entries_;
    bool visibilityKnown_ = false;
    CallStyle style_;
};

} // namespace moorlane
