/*
 * Builds an ordered, numbered list of the displays the machine reports and those the settings
 * remember, gives each a short unique alias, and turns a typed reference back into one entry.
 * Construction runs in a fixed order: collect the entries, sort them, name them through aliasesOf,
 * then number them. Connected displays are named before remembered ones, so a remembered display
 * cannot change a connected one's alias. resolve tries the readings of a reference in a fixed
 * order, partial matches last, and throws a ControlError when none or several fit. Pointers and
 * references handed out lead into the directory's own entries.
 */
#include "control/engine/DisplayDirectory.h"

#include "control/engine/internal/ReferenceText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/JSONNumber.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "control/store/ControlEnvironment.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "foundation/Uuid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace moorlane {

namespace {

// Tests fixed ranges instead of calling isalnum, whose answer depends on the C locale and which
// must not be given a negative char.
bool asciiLetterOrNumber(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first `most` runs of letters and numbers of the text, in order. Plain ASCII, which most
// names are, is split byte by byte: its only letters and numbers are A-Z, a-z and 0-9.
std::vector<std::string> lettersAndNumbers(std::string_view text,
                                           std::size_t most = std::string::npos) {
    std::vector<std::string> runs;
    // Both branches must split alike: the ASCII one is only a shortcut, so a change to what counts
    // as part of a run belongs in both.
    if (unicode::isAscii(text)) {
        std::size_t at = 0;
        while (runs.size() < most) {
            while (at < text.size() && !asciiLetterOrNumber(text[at])) {
                ++at;
            }
            // Trailing separators end here, before a run is started, so no empty run is ever
            // stored: "Dell--" gives one run, not two.
            if (at == text.size()) {
                break;
            }
            const std::size_t start = at;
            while (at < text.size() && asciiLetterOrNumber(text[at])) {
                ++at;
            }
            runs.emplace_back(text.substr(start, at - start));
        }
        return runs;
    }
    std::string run;
    std::size_t at = 0;
    char32_t scalar = 0;
    while (runs.size() < most && unicode::decodeScalar(text, at, scalar)) {
        // A run is stored only once a separator follows it, so the text's last run is still in
        // `run` when the loop ends and is added below.
        if (unicode::isLetter(scalar) || unicode::isNumber(scalar)) {
            unicode::appendUtf8(run, scalar);
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            // A moved-from string holds an unspecified value; clearing it makes the next run start
            // empty.
            run.clear();
        }
    }
    // When the loop stopped because `most` was reached, nothing more may be added; the size check
    // keeps that limit.
    if (!run.empty() && runs.size() < most) {
        runs.push_back(std::move(run));
    }
    return runs;
}

// Only the letters and numbers of the lower-cased text: "U 2720-Q" gives "u2720q".
std::string squash(std::string_view text) {
    std::string squashed;
    // The runs are copies, so they outlive the temporary lower-cased string they were cut from.
    for (const std::string &run : lettersAndNumbers(unicode::lowercased(text))) {
        squashed += run;
    }
    return squashed;
}

// True for the empty text, since no scalar speaks against it; usable relies on that to give an
// empty word the "display-" prefix.
bool onlyNumbers(std::string_view text) {
    std::size_t at = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(text, at, scalar)) {
        if (!unicode::isNumber(scalar)) {
            return false;
        }
    }
    return true;
}

// The word itself, unless it is reserved or only numbers (the empty word included).
std::string usable(const std::string &word) {
    const bool reserved = std::find(DisplayDirectory::reservedAliases.begin(),
                                    DisplayDirectory::reservedAliases.end(),
                                    word) != DisplayDirectory::reservedAliases.end();
    // The prefix keeps number references working: resolve looks at aliases before numbers, so an
    // alias "2" would hide the second display. The word "2" becomes "display-2" instead.
    return reserved || onlyNumbers(word) ? "display-" + word : word;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Lower-cased in composed form, so that canonically equal texts compare equal.
std::string foldedDisplayText(std::string_view text) {
    return unicode::nfc(unicode::lowercased(text));
}

// Names and references compared "the same way": without the invisible characters, trimmed and
// lower-cased.
std::string comparable(std::string_view text) {
    // Cleaning comes before trimming, so that blanks which stood behind an invisible character at
    // either end are trimmed too.
    return foldedDisplayText(internal::trimmed(TextFold::clean(std::string(text))));
}

// The aliases handed out so far; each base remembers where its numbering stands, since a suffix
// once taken stays taken.
class AliasClaims {
  public:
    // Gives `slot` the first free alias built on `base`. The claims view the slots, so each
    // must stay where it is while claims are made.
    void claim(const std::string &base, std::string &slot) {
        // Example: with "dell" taken, the next claim on "dell" gets "dell-2" and the one after it
        // "dell-3". A suffixed alias can itself be a later base: if "a-1" is taken, a claim on
        // "a-1" gives "a-1-2".
        if (!taken_.contains(base)) {
            slot = base;
        } else {
            // try_emplace leaves an existing count alone, so a repeated base goes on from its last
            // number instead of probing from 2 again. Many equal names would otherwise cost
            // quadratic time.
            std::int64_t &next = next_.try_emplace(base, 2).first->second;
            for (;; ++next) {
                std::string candidate = base + "-" + std::to_string(next);
                if (!taken_.contains(candidate)) {
                    ++next;
                    slot = std::move(candidate);
                    break;
                }
            }
        }
        // Inserted only after the slot has its final text: the set keeps a view, and assigning to
        // the slot later would leave that view wrong.
        taken_.insert(slot);
    }

  private:
    // Views into the callers' slots, hence aliasesOf sizes its result before the first claim. The
    // keys of next_ are owned strings because a base may be a temporary.
    std::unordered_set<std::string_view> taken_;
    std::unordered_map<std::string, std::int64_t> next_;
};

} // namespace

namespace {

// The first `most` words of a name.
std::vector<std::string> leadingWords(std::string_view name, std::size_t most) {
    return lettersAndNumbers(unicode::lowercased(unicode::foldForSearch(name)), most);
}

// Expects words already lower-cased and folded by leadingWords. Two words are enough to decide, so
// callers read no more: "Built-in Retina Display" arrives as "built", "in".
bool looksBuiltIn(const std::vector<std::string> &list) {
    return (list.size() >= 2 && list[0] == "built" && list[1] == "in") ||
           (!list.empty() && list[0] == "integriertes");
}

// What a display's alias is made of: usable(first word) and usable(first two words).
struct AliasBase {
    std::string first;
    std::string two;
};

// Each form passes through usable on its own. "2 4K" gives first "display-2", as "2" is only a
// number, and two "2-4k", which needs no prefix. A one-word name has the same text in both.
AliasBase aliasBase(std::vector<std::string> list) {
    // A name without a single letter or number, such as "--", still needs a base.
    if (list.empty()) {
        list.emplace_back("display");
    }
    AliasBase base{usable(list[0]), usable(list.size() > 1 ? list[0] + "-" + list[1] : list[0])};
    return base;
}

// Declared ahead because DisplayDirectory::aliases calls it before its definition. Entry i of each
// list describes the same display, and the result keeps that order.
std::vector<std::string> aliasesOf(const std::vector<AliasBase> &bases,
                                   const std::vector<bool> &builtInFlags,
                                   const std::vector<bool> &connectedFlags);

} // namespace

std::vector<std::string> DisplayDirectory::words(std::string_view name) {
    return leadingWords(name, std::string::npos);
}

bool DisplayDirectory::nameLooksBuiltIn(std::string_view name) {
    return looksBuiltIn(leadingWords(name, 2));
}

// Numbers twins in the order given, without sorting, and takes the built-in flag from the caller
// rather than from the name. The constructor sorts before it asks for aliases, so equal results
// need equally ordered input.
std::vector<std::string>
DisplayDirectory::aliases(const std::vector<std::pair<std::string, bool>> &displays,
                          const std::vector<bool> &connectedFlags) {
    std::vector<AliasBase> bases;
    std::vector<bool> builtIn;
    bases.reserve(displays.size());
    for (const auto &[name, isBuiltIn] : displays) {
        bases.push_back(aliasBase(leadingWords(name, 2)));
        builtIn.push_back(isBuiltIn);
    }
    return aliasesOf(bases, builtIn, connectedFlags);
}

namespace {

std::vector<std::string> aliasesOf(const std::vector<AliasBase> &bases,
                                   const std::vector<bool> &builtInFlags,
                                   const std::vector<bool> &connectedFlags) {
    const std::size_t count = bases.size();
    // A flag missing from a short or empty list counts as connected, so a caller without
    // connection data may pass an empty list.
    auto connected = [&](std::size_t i) { return i >= connectedFlags.size() || connectedFlags[i]; };

    // The rivals of a display are counted by first word, and by first word and first two words
    // together, and each member's place among its twins is noted as the pool is made, so that a
    // directory of many displays of one model is named in n log n and not n².
    struct Twins {
        std::size_t size = 0;
        // Exactly 1 in the second pass marks the case where an unplugged twin borrows the
        // connected one's alias.
        std::size_t connected = 0;
        // The first member, which is connected when any member is.
        std::size_t front = 0;
    };
    struct Pool {
        // The keys view strings inside `bases`, which must stay unchanged while a pool is in use.
        std::map<std::string_view, std::size_t> byFirst;
        // The first word is part of the key because two different names can share the second form:
        // "2" gives "display-2" twice, while "Display 2" gives "display" and "display-2". They are
        // not twins.
        std::map<std::pair<std::string_view, std::string_view>, Twins> twins;
        // A member's place among its twins: connected ones in list order, then the others in
        // list order.
        std::vector<std::size_t> place;
    };
    auto makePool = [&](bool firstPass) {
        Pool pool;
        pool.place.resize(count);
        // Connected members go in first. That makes `front` a connected one whenever there is one,
        // and gives unplugged twins the places after all connected ones.
        for (const bool wantConnected : {true, false}) {
            for (std::size_t i = 0; i < count; ++i) {
                // The first pool leaves out displays that are not connected, so plugging history
                // has no effect on the names given in the first pass. Built-in displays are in
                // neither pool, as they do not compete for words.
                const bool member = !builtInFlags[i] && (!firstPass || connected(i));
                if (member && connected(i) == wantConnected) {
                    ++pool.byFirst[bases[i].first];
                    Twins &twins = pool.twins[{bases[i].first, bases[i].two}];
                    if (twins.size == 0) {
                        twins.front = i;
                    }
                    pool.place[i] = twins.size++;
                    twins.connected += wantConnected ? 1 : 0;
                }
            }
        }
        return pool;
    };

    std::vector<std::string> result(count);
    AliasClaims claims;
    // The first pass names the connected displays, the second the rest against a pool of both.
    // With a connected "Dell U2720Q" and a remembered "Dell P2419H", the first is "dell", having
    // no rival in its pool, and the second "dell-p2419h".
    for (const bool firstPass : {true, false}) {
        const Pool pool = makePool(firstPass);
        for (std::size_t d = 0; d < count; ++d) {
            if (connected(d) != firstPass) {
                continue;
            }
            // Further built-in displays become "built-in-2" and so on through the claims. This
            // must come before the pool lookups, which have no entry made for built-in displays.
            if (builtInFlags[d]) {
                claims.claim("built-in", result[d]);
                continue;
            }
            // `at` cannot throw here: whatever gets this far in a pass is a member of that pass's
            // pool.
            if (pool.byFirst.at(bases[d].first) == 1) {
                claims.claim(bases[d].first, result[d]);
                continue;
            }
            const Twins &twins = pool.twins.at({bases[d].first, bases[d].two});
            // The first word is shared but the first two are not, so two words tell the display
            // apart.
            if (twins.size == 1) {
                claims.claim(bases[d].two, result[d]);
                continue;
            }
            // The front twin got its alias in the first pass, so the slot read here is filled.
            // With one "Dell U2720Q" connected as "dell", an unplugged twin becomes "dell-2".
            if (!firstPass && twins.connected == 1) {
                // An unplugged twin of one connected display: that display's alias, numbered.
                claims.claim(result[twins.front], result[d]);
                continue;
            }
            // Places count from 0. Two connected twins become "dell-u2720q-1" and "dell-u2720q-2";
            // an unplugged third has place 2 and becomes "dell-u2720q-3". Twins that are all
            // unplugged are numbered from 1.
            claims.claim(bases[d].two + "-" + std::to_string(pool.place[d] + 1), result[d]);
        }
    }
    return result;
}

} // namespace

// A lone entry counts even when it is not connected. Among several, the only connected one wins;
// null means the list is empty or that none or at least two of its entries are connected.
const DisplayEntry *DisplayDirectory::single(const std::vector<const DisplayEntry *> &entries) {
    if (entries.size() == 1) {
        return entries.front();
    }
    const DisplayEntry *only = nullptr;
    for (const DisplayEntry *entry : entries) {
        if (entry->isConnected) {
            if (only != nullptr) {
                return nullptr;
            }
            only = entry;
        }
    }
    return only;
}

DisplayDirectory::DisplayDirectory(ControlEnvironment &environment, const DockSettings &settings,
                                   CallStyle style)
    : DisplayDirectory(environment.displays(), settings, style, true) {}

DisplayDirectory::DisplayDirectory(const std::vector<ControlDisplay> &listed,
                                   const DockSettings &settings, CallStyle style)
    : DisplayDirectory(listed, settings, style, true) {}

// Yields UUID and alias pairs, equal to those the full directory gives the same displays, because
// the first naming pass sees connected displays only. The settings still matter: they supply the
// name of a display listed without one.
std::vector<std::pair<std::string, std::string>>
DisplayDirectory::connectedAliases(const std::vector<ControlDisplay> &listed,
                                   const DockSettings &settings) {
    DisplayDirectory connected(listed, settings, CallStyle::tool, false);
    std::vector<std::pair<std::string, std::string>> aliases;
    aliases.reserve(connected.entries_.size());
    // The strings are moved out of a local directory that is not used again.
    for (DisplayEntry &entry : connected.entries_) {
        aliases.emplace_back(std::move(entry.uuid), std::move(entry.alias));
    }
    return aliases;
}

DisplayDirectory::DisplayDirectory(const std::vector<ControlDisplay> &listed,
                                   const DockSettings &settings, CallStyle style,
                                   bool withRemembered)
    : style_(style) {
    // Remembered names come from the settings file: they are held to the rules of names seen
    // on a connected display, so no control character or megabyte of text reaches a message.
    auto rememberedName = [](std::string_view stored) -> std::optional<std::string> {
        // The limited text can be empty; no name is then reported, so the caller's fallback
        // applies.
        std::string name = TextHygiene::limited(std::string(stored));
        return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
    };
    auto remembered = [&](const std::string &uuid) -> std::optional<std::string> {
        const auto found = settings.knownDisplays.find(uuid);
        return found == settings.knownDisplays.end() ? std::nullopt : rememberedName(found->second);
    };

    // Each entry's first two words are read once: they tell a built-in name and make its alias.
    std::vector<DisplayEntry> list;
    std::vector<AliasBase> leading;
    // Views of UUIDs that outlive the directory's making: the environment's list and the
    // settings' own keys and docks.
    std::unordered_set<std::string_view> seen;
    for (const ControlDisplay &display : listed) {
        // A UUID listed twice keeps its first occurrence. Unique UUIDs also let the sort below end
        // every tie.
        if (!seen.insert(display.uuid).second) {
            continue;
        }
        std::string name = TextHygiene::limited(display.name);
        if (name.empty()) {
            name = remembered(display.uuid).value_or("Display");
        }
        // Has to read the name before the next statement moves it away. `leading` and `list` grow
        // together, so one index serves both until the sort.
        leading.push_back(aliasBase(leadingWords(name, 2)));
        list.push_back(DisplayEntry{.uuid = display.uuid,
                                    .name = std::move(name),
                                    .frame = display.frame,
                                    .isMain = display.isMain,
                                    .isBuiltIn = display.isBuiltIn,
                                    .isConnected = true,
                                    .isAsleep = display.isAsleep,
                                    .systemDockEdge = display.systemDockEdge});
    }
    // Set before remembered displays join the list: it tells whether the environment reported any
    // display at all. When it did not, messages avoid calling a display "not connected", since
    // that cannot be known.
    visibilityKnown_ = !list.empty();

    auto addRemembered = [&](std::string_view uuid, std::optional<std::string> name) {
        if (!seen.insert(uuid).second) {
            return;
        }
        std::string shown = std::move(name).value_or("Unknown display");
        std::vector<std::string> words = leadingWords(shown, 2);
        // A remembered display has no flag from the machine, so its name alone decides whether it
        // is built in.
        const bool builtIn = looksBuiltIn(words);
        leading.push_back(aliasBase(std::move(words)));
        list.push_back(DisplayEntry{
            .uuid = std::string(uuid), .name = std::move(shown), .isBuiltIn = builtIn});
    };
    if (withRemembered) {
        for (const auto &[uuid, name] : settings.knownDisplays) {
            // Checked ahead of addRemembered, which checks again, so that the stored name of an
            // already listed display is not cleaned for nothing.
            if (!seen.contains(uuid)) {
                addRemembered(uuid, rememberedName(name));
            }
        }
        for (const DockConfig &dock : settings.docks) {
            if (!seen.contains(dock.displayUUID)) {
                // All known displays are in `seen` by now, so a dock's display that gets here has
                // no stored entry and shows as "Unknown display". Several docks on one display add
                // it once.
                addRemembered(dock.displayUUID, remembered(dock.displayUUID));
            }
        }
    }

    // Built-in first, then by lower-cased name in scalar order (the byte order of UTF-8), then
    // by UUID: no locale takes part, so the order is the same everywhere. A plain ASCII name is
    // lowered as it is compared; only the others are lowered ahead (lowering leaves no capital
    // A to Z, so lowering the bytes again keeps them).
    const std::size_t count = list.size();
    std::vector<std::string> lowered(count);
    std::vector<bool> plain(count);
    for (std::size_t i = 0; i < count; ++i) {
        plain[i] = unicode::isAscii(list[i].name);
        if (!plain[i]) {
            lowered[i] = unicode::lowercased(list[i].name);
        }
    }
    // Compares as unsigned bytes: with a signed char, bytes from 0x80 up would sort before ASCII
    // and break the UTF-8 order.
    auto lowerByte = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    };
    auto compareLowered = [&](std::size_t a, std::size_t b) {
        const std::string_view x = plain[a] ? std::string_view(list[a].name) : lowered[a];
        const std::string_view y = plain[b] ? std::string_view(list[b].name) : lowered[b];
        const std::size_t common = std::min(x.size(), y.size());
        for (std::size_t k = 0; k < common; ++k) {
            if (lowerByte(x[k]) != lowerByte(y[k])) {
                return lowerByte(x[k]) < lowerByte(y[k]) ? -1 : 1;
            }
        }
        // When one name is the start of the other, the shorter comes first: "dell" before "dell
        // u2720q".
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    };
    // Holds positions in `list`: order[n] is where the entry that belongs at place n stands now.
    // Sorting these moves no entry.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (list[a].isBuiltIn != list[b].isBuiltIn) {
            return list[a].isBuiltIn;
        }
        if (const int lowerFirst = compareLowered(a, b); lowerFirst != 0) {
            return lowerFirst < 0;
        }
        return list[a].uuid < list[b].uuid;
    });
    // Frees the memory early. compareLowered must not be called from here on, as it reads this
    // vector.
    lowered = {};

    // Filled in sorted order while `list` still stands in its old one, since `i` is an old
    // position; this has to come before the entries are moved.
    std::vector<AliasBase> bases;
    std::vector<bool> builtIn;
    std::vector<bool> connected;
    bases.reserve(count);
    for (const std::size_t i : order) {
        bases.push_back(std::move(leading[i]));
        builtIn.push_back(list[i].isBuiltIn);
        connected.push_back(list[i].isConnected);
    }
    leading = {};
    // The entries are put in order where they stand, one cycle of the order at a time: a
    // directory of many remembered displays is much of a call's memory, and a second list of
    // them would be as much again.
    std::vector<bool> placed(count);
    // With order {2, 0, 1}, start 0 holds old entry 0, puts old 2 at place 0 and old 1 at place 2,
    // then the held one at place 1. Starts 1 and 2 are already placed and skipped.
    for (std::size_t start = 0; start < count; ++start) {
        if (placed[start]) {
            continue;
        }
        DisplayEntry held = std::move(list[start]);
        for (std::size_t at = start;;) {
            placed[at] = true;
            const std::size_t from = order[at];
            // The source is the entry held since the start of the cycle; its slot has been
            // overwritten or emptied, so the held copy closes the cycle. An entry already in place
            // ends here at once.
            if (from == start) {
                list[at] = std::move(held);
                break;
            }
            list[at] = std::move(list[from]);
            at = from;
        }
    }
    entries_ = std::move(list);
    order = {};
    std::vector<std::string> aliasOf = aliasesOf(bases, builtIn, connected);
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        // Counts from 1, matching resolve, which subtracts 1 from a typed number.
        entries_[n].index = static_cast<std::int64_t>(n) + 1;
        entries_[n].alias = std::move(aliasOf[n]);
    }
}

// Compares the UUID byte for byte, letter case included, unlike resolve. Null means no such entry.
const DisplayEntry *DisplayDirectory::entry(std::string_view uuid) const {
    for (const DisplayEntry &candidate : entries_) {
        if (candidate.uuid == uuid) {
            return &candidate;
        }
    }
    return nullptr;
}

JSONValue DisplayDirectory::candidateList() const {
    std::vector<std::string> aliases;
    for (const DisplayEntry &entry : entries_) {
        aliases.push_back(entry.alias);
    }
    return JSONValue::strings(aliases);
}

std::string DisplayDirectory::aliasList() const {
    std::vector<std::string> aliases;
    for (const DisplayEntry &entry : entries_) {
        aliases.push_back(entry.alias);
    }
    return internal::joinedWords(aliases, ", ");
}

std::string DisplayDirectory::noDisplayHint() const {
    return std::string("No display is visible to this process and none is known from the "
                       "settings file. Make sure a display is attached and that this runs in the "
                       "logged-in desktop session, or start Moorlane once; then ") +
           (style_ == CallStyle::tool ? "call list_displays" : "run radozov displays") + " again.";
}

// An empty directory has no aliases to suggest, so the hint turns to how displays become visible.
std::string DisplayDirectory::generalHint() const {
    if (entries_.empty()) {
        return noDisplayHint();
    }
    return internal::nextCall(style_, "list_displays") +
           " and use one of the aliases: " + aliasList() + ".";
}

JSONObject DisplayDirectory::details(std::string_view parameter) const {
    return JSONObject{{"parameter", parameter}, {"candidates", candidateList()}};
}

// The first reading that fits wins: UUID, "main", alias, built-in word, number, whole name, then
// part of a name or alias. Moving a step changes what existing references mean. `parameter` only
// goes into the error details, to name the argument at fault.
const DisplayEntry &DisplayDirectory::resolve(std::string_view reference,
                                              std::string_view parameter) const {
    const std::string_view trimmed = internal::trimmed(reference);
    const std::string lowered = foldedDisplayText(trimmed);

    if (lowered.empty()) {
        throw ControlError(ControlErrorCode::invalidArgument, "The display reference is empty.",
                           generalHint(), details(parameter));
    }

    // Only a text shaped like a UUID is compared with display UUIDs: the keys of a settings file
    // are free text, and one named "main" or "2" must not take over those words.
    if (Uuid::parse(lowered)) {
        for (const DisplayEntry &entry : entries_) {
            if (unicode::lowercased(entry.uuid) == lowered) {
                return entry;
            }
        }
    }

    // "main" is settled here either way. Falling through would let a display named "Main Hall"
    // match by part when no main display is connected.
    if (lowered == "main") {
        for (const DisplayEntry &entry : entries_) {
            if (entry.isMain) {
                return entry;
            }
        }
        const std::string message =
            visibilityKnown_ ? "No main display is connected right now."
                             : "No display is visible to this process right now, so \"main\" "
                               "cannot be resolved.";
        const std::string hint = entries_.empty()
                                     ? noDisplayHint()
                                     : "Name the display by alias: " + aliasList() +
                                           ". \"main\" works again once this runs in the logged-in "
                                           "desktop session with a display attached.";
        throw ControlError(ControlErrorCode::displayNotFound, message, hint, details(parameter));
    }

    // Aliases are unique, so the first hit is the only one. Coming before the partial match,
    // "dell" means the display with that alias even when other names contain the word.
    for (const DisplayEntry &entry : entries_) {
        if (entry.alias == lowered) {
            return entry;
        }
    }

    if (std::find(builtInWords.begin(), builtInWords.end(), lowered) != builtInWords.end()) {
        std::vector<const DisplayEntry *> builtIn;
        for (const DisplayEntry &entry : entries_) {
            if (entry.isBuiltIn) {
                builtIn.push_back(&entry);
            }
        }
        // Without a clear single built-in display the search goes on, as the word may still fit a
        // name.
        if (const DisplayEntry *found = single(builtIn)) {
            return *found;
        }
    }

    // A whole number is only ever a place in the list. Out of range it fails instead of being
    // searched in names, so "27" does not pick a "U2720Q".
    if (JSONNumber::isDecimalInteger(lowered)) {
        const auto count = static_cast<std::int64_t>(entries_.size());
        const std::optional<std::int64_t> n = JSONNumber::readInteger(lowered);
        // The value is optional, so it is tested before use; 0 and numbers above the count are
        // refused.
        if (n && *n >= 1 && *n <= count) {
            return entries_[static_cast<std::size_t>(*n - 1)];
        }
        const std::string hint = entries_.empty()
                                     ? noDisplayHint()
                                     : "Use a number from 1 to " + std::to_string(count) +
                                           ", or an alias: " + aliasList() + ".";
        throw ControlError(ControlErrorCode::displayNotFound,
                           "There is no display number " + internal::writtenNumber(trimmed) +
                               "; there are " + std::to_string(count) + " displays.",
                           hint, details(parameter));
    }

    // Both sides go through comparable, so a stray invisible character or a difference in case
    // does not spoil a whole-name match.
    const std::string wanted = comparable(lowered);
    std::vector<const DisplayEntry *> exact;
    for (const DisplayEntry &entry : entries_) {
        if (comparable(entry.name) == wanted) {
            exact.push_back(&entry);
        }
    }
    if (const DisplayEntry *found = single(exact)) {
        return *found;
    }

    std::vector<const DisplayEntry *> matches;
    // Several displays carry exactly this name, so they alone are the candidates; a wider search
    // would add displays the caller did not name.
    if (exact.size() >= 2) {
        matches = std::move(exact);
    } else {
        const std::string squashed = squash(lowered);
        for (const DisplayEntry &entry : entries_) {
            if (contains(foldedDisplayText(entry.name), lowered) ||
                contains(entry.alias, lowered) ||
                (!squashed.empty() && (contains(squash(entry.name), squashed) ||
                                       contains(squash(entry.alias), squashed)))) {
                matches.push_back(&entry);
            }
        }
    }
    if (const DisplayEntry *found = single(matches)) {
        return *found;
    }

    const std::string shown = internal::shown(trimmed);
    // A single match has already been returned, so fewer than two means none.
    if (matches.size() < 2) {
        throw ControlError(ControlErrorCode::displayNotFound,
                           "No display matches \"" + shown + "\".", generalHint(),
                           details(parameter));
    }

    std::vector<std::string> labels;
    std::vector<std::string> aliases;
    JSONValue::Array candidates;
    // Either at least two of the matches are connected or none is, since a sole connected one was
    // returned above. The connection state in the label helps the caller choose.
    for (const DisplayEntry *match : matches) {
        std::string label = match->alias + " (" + match->name;
        if (visibilityKnown_) {
            label += match->isConnected ? ", connected" : ", not connected";
        }
        labels.push_back(label + ")");
        aliases.push_back(match->alias);
        candidates.push_back(JSONObject{
            {"alias", match->alias},
            {"name", match->name},
            {"uuid", match->uuid},
            {"connected", visibilityKnown_ ? JSONValue(match->isConnected) : JSONValue()}});
    }
    throw ControlError(ControlErrorCode::ambiguousDisplay,
                       "\"" + shown + "\" matches " + std::to_string(matches.size()) +
                           " displays: " + internal::joinedWords(labels, ", ") + ".",
                       "Use one of the aliases: " + internal::joinedWords(aliases, ", ") + ".",
                       JSONObject{{"parameter", parameter},
                                  {"candidates", JSONValue::strings(aliases)},
                                  {"candidate_displays", JSONValue(std::move(candidates))}});
}

// Describes where a display lies relative to the main one. Frames are read with y growing
// downwards, so a smaller y is higher up.
std::string DisplayDirectory::position(const DisplayEntry &entry) const {
    if (!entry.isConnected || !entry.frame) {
        return visibilityKnown_ ? "not connected" : "unknown";
    }
    if (entry.isMain) {
        return "main";
    }
    const auto mainEntry = std::find_if(entries_.begin(), entries_.end(),
                                        [](const DisplayEntry &e) { return e.isMain; });
    // Without a main frame there is nothing to measure against.
    if (mainEntry == entries_.end() || !mainEntry->frame) {
        return "connected";
    }
    const ControlDisplay::Frame &m = *mainEntry->frame;
    const ControlDisplay::Frame &e = *entry.frame;
    std::string_view vertical;
    std::string_view horizontal;
    // Touching edges count as clear of each other. With main at 0,0 sized 1920 by 1080, a display
    // starting at x 1920 is "right", as 1920 >= 0 + 1920.
    if (m.y >= e.y + e.height) {
        vertical = "above";
    } else if (e.y >= m.y + m.height) {
        vertical = "below";
    }
    if (m.x >= e.x + e.width) {
        horizontal = "left";
    } else if (e.x >= m.x + m.width) {
        horizontal = "right";
    }
    const double cx = m.x + m.width / 2;
    const double cy = m.y + m.height / 2;
    // Clear on one axis only: the other word is added just when the display lies wholly past
    // main's centre. Right of a 1080 high main, one from y 540 down is "below and right of main";
    // one from y 0 to 1080 stays "right of main".
    if (!vertical.empty() && horizontal.empty()) {
        if (e.x + e.width <= cx) {
            horizontal = "left";
        } else if (e.x >= cx) {
            horizontal = "right";
        }
    } else if (vertical.empty() && !horizontal.empty()) {
        if (e.y + e.height <= cy) {
            vertical = "above";
        } else if (e.y >= cy) {
            vertical = "below";
        }
    } else if (vertical.empty() && horizontal.empty()) {
        // Overlapping frames: the larger offset between the centres decides.
        const double dx = e.x + e.width / 2 - cx;
        const double dy = e.y + e.height / 2 - cy;
        // A tie goes to the horizontal axis. Just one word is set here, so overlapping displays
        // never get a combined position.
        if (std::fabs(dx) >= std::fabs(dy)) {
            horizontal = dx < 0 ? "left" : "right";
        } else {
            vertical = dy < 0 ? "above" : "below";
        }
    }
    // At least one word is set by now, since the overlap branch always sets one; the three returns
    // cover one or both.
    if (vertical.empty()) {
        return std::string(horizontal) + " of main";
    }
    if (horizontal.empty()) {
        return std::string(vertical) + " main";
    }
    return std::string(vertical) + " and " + std::string(horizontal) + " of main";
}

} // namespace moorlane
