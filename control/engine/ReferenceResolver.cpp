/*
 * Matches the text or number given in a control call against docks, displays and list items, and
 * throws a ControlError with a hint and details when no single match comes out. A dock reference
 * is tried as a full id, then, without a slash, as a display or the start of a dock id, and with a
 * slash as display and edge. An item reference passes through an ordered series of matches, where
 * an earlier kind of match beats a later one and two hits of one kind are an error. Relative
 * positions reuse the item matching. Copies of a resolver share one settings object and one holder
 * of display data, which is filled on first need.
 */
#include "control/engine/ReferenceResolver.h"

#include "control/engine/internal/ReferenceText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/ItemName.h"
#include "control/foundation/JSONNumber.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "control/store/ControlEnvironment.h"
#include "foundation/RawEnum.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace moorlane {

namespace {

// Makes a comparison key, so both sides of a comparison must pass through it. An accented letter
// written as one code point and as letter plus combining mark gives the same key.
std::string lowerNFC(std::string_view text) { return unicode::nfc(unicode::lowercased(text)); }

// Knows lower-case digits only, so the caller lowercases the text first.
bool isHexOrHyphen(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; }

// What an item call says about its list: each item's shown name and label, the hint that lists
// them, and the details every error carries.
class ItemList {
  public:
    // Keeps a reference to the layout, which must outlive this object. The names and labels run
    // parallel to the layout's items, so one index fits all three.
    ItemList(const DockLayout &layout, std::string_view listName, std::string_view parameter)
        : layout(layout), listName(listName), parameter(parameter) {
        for (std::size_t i = 0; i < layout.items.size(); ++i) {
            // The label carries the one-based number that a caller can pass back: an item "Safari"
            // at index 0 is listed as "1: Safari".
            names.push_back(ReferenceResolver::name(layout.items[i]));
            labels.push_back(std::to_string(i + 1) + ": " + names.back());
        }
        // The member is named through this because the parameter of the same name is a
        // string_view, which does not join to a literal with + before C++26.
        hint = labels.empty() ? "The " + this->listName + " is empty."
                              : "Items in the " + this->listName + ": " +
                                    internal::joinedWords(labels, ", ") + ".";
    }

    std::size_t count() const { return layout.items.size(); }

    // The candidates are the caller's choice: error() passes the labels of the whole list, while
    // the ambiguity errors pass the matching ones.
    JSONObject details(const std::vector<std::string> &candidates) const {
        return JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(candidates)}};
    }
    ControlError error(ControlErrorCode code, std::string message) const {
        return ControlError(code, std::move(message), hint, details(labels));
    }
    // Every index must be below count(), since the labels are read without a range check. The
    // order of the indices is kept.
    std::vector<std::string> labelsOf(const std::vector<std::size_t> &indices) const {
        std::vector<std::string> chosen;
        for (const std::size_t i : indices) {
            chosen.push_back(labels[i]);
        }
        return chosen;
    }

    // The index for a number, or item_not_found naming the number as written.
    std::size_t numbered(std::optional<std::int64_t> n, const std::string &written) const {
        // The test for 1 must stay: 0 would pass the upper bound and then wrap to a huge index.
        // With three items, 3 gives index 2, while 0, 4 and an absent number throw.
        if (n && *n >= 1 && static_cast<std::uint64_t>(*n) <= count()) {
            return static_cast<std::size_t>(*n - 1);
        }
        throw error(ControlErrorCode::itemNotFound, "There is no item number " + written +
                                                        "; the " + listName + " has " +
                                                        std::to_string(count()) + " items.");
    }

    // Nothing for no index, the one index, or ambiguous_item for more.
    std::optional<std::size_t> unique(const std::vector<std::size_t> &indices,
                                      const std::string &shown) const {
        // An empty result lets the caller go on to its next kind of match. Throwing for several
        // ends the search, so a later kind never settles an earlier ambiguity.
        if (indices.empty()) {
            return std::nullopt;
        }
        if (indices.size() == 1) {
            return indices.front();
        }
        const std::vector<std::string> chosen = labelsOf(indices);
        throw ControlError(ControlErrorCode::ambiguousItem,
                           "\"" + shown + "\" matches " + std::to_string(indices.size()) +
                               " items in the " + listName + ": " +
                               internal::joinedWords(chosen, ", ") + ".",
                           "Use the number in front of the item you mean.", details(chosen));
    }

    // Returns indices in ascending list order. The predicate also gets the index, so that it can
    // look at names[i], which the item itself does not hold.
    template <class Predicate> std::vector<std::size_t> where(Predicate &&predicate) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < count(); ++i) {
            if (predicate(layout.items[i], i)) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Borrowed from the caller of itemIndex, whose layout stays alive for the whole call.
    const DockLayout &layout;
    std::string listName;
    std::string parameter;
    std::vector<std::string> names;
    std::vector<std::string> labels;
    std::string hint;
};

// The details name no candidates, as the fault lies in the form of the position. Trouble with the
// item inside "before:" or "after:" is reported through itemIndex's own errors.
ControlError invalidPosition(std::string message) {
    return ControlError(ControlErrorCode::invalidPosition, std::move(message),
                        "Use a number from 1, \"start\", \"end\", \"before:<item>\" or "
                        "\"after:<item>\".",
                        JSONObject{{"parameter", "position"}});
}

} // namespace

// Takes zero, negative and very large numbers as they are. Text too large for 64 bits does not
// come this way, because its written form would be lost.
ReferenceResolver::Position ReferenceResolver::Position::at(std::int64_t n) {
    return Position{.kind = Kind::number, .number = n, .written = std::to_string(n)};
}

// Held through a shared_ptr, so copies of a resolver reuse what one of them has made; a once_flag
// can be neither copied nor moved. The two flags are separate so that looking up a connected
// display's alias need not build the whole directory.
struct ReferenceResolver::Displays {
    // Given made: `directory` is set and `listed` empty. Else made from `listed` and `settings`
    // on first need.
    std::shared_ptr<const DockSettings> settings;
    // Taken when the resolver is made and used later to build the aliases or the directory.
    std::vector<ControlDisplay> listed;
    CallStyle style = CallStyle::tool;
    std::once_flag allMade;
    std::optional<DisplayDirectory> directory;
    std::once_flag connectedMade;
    std::vector<std::pair<std::string, std::string>> connected;

    // With a given directory the step below does nothing. If building throws, call_once does not
    // count it as done and the next call tries again. The returned reference lives as long as this
    // object.
    const DisplayDirectory &all() {
        std::call_once(allMade, [&] {
            if (!directory) {
                directory.emplace(listed, *settings, style);
            }
        });
        return *directory;
    }

    // The alias the directory gives the display, if it lists it. A connected display's is known
    // without listing the remembered ones, which a file may hold by the ten thousand.
    std::optional<std::string> alias(std::string_view uuid) {
        std::call_once(connectedMade, [&] {
            // When a directory is already there, the connected list stays empty and every lookup
            // falls through to the directory below.
            if (!directory) {
                connected = DisplayDirectory::connectedAliases(listed, *settings);
            }
        });
        for (const auto &[connectedUUID, connectedAlias] : connected) {
            if (connectedUUID == uuid) {
                return connectedAlias;
            }
        }
        // Reached for a display that is not among the connected aliases; this is the point where
        // the full directory gets built. A display unknown there gives nothing, and reference()
        // then writes its UUID.
        const DisplayEntry *entry = all().entry(uuid);
        return entry ? std::optional<std::string>(entry->alias) : std::nullopt;
    }
};

ReferenceResolver::ReferenceResolver(DockSettings settings, DisplayDirectory displays,
                                     std::string home)
    : ReferenceResolver(std::make_shared<const DockSettings>(std::move(settings)),
                        std::make_shared<Displays>(), std::move(home)) {
    // The style has to be read before the next line moves the directory away.
    displays_->style = displays.style();
    displays_->directory.emplace(std::move(displays));
}

// The other ways of making a resolver end here, so this is the one place that gives the display
// holder its settings. That must happen before an alias or the directory is asked for, because
// both read through that pointer.
ReferenceResolver::ReferenceResolver(std::shared_ptr<const DockSettings> settings,
                                     std::shared_ptr<Displays> displays, std::string home)
    : settings_(std::move(settings)), displays_(std::move(displays)), home_(std::move(home)) {
    // Uses the members, since the parameters of similar name were moved from in the initialiser
    // list and are null by now.
    displays_->settings = settings_;
}

// Builds a complete resolver through made() and moves it into this one, because the display holder
// has to be filled before the private constructor takes it.
ReferenceResolver::ReferenceResolver(DockSettings settings, ControlEnvironment &environment,
                                     CallStyle style, std::string home)
    : ReferenceResolver(made(std::make_shared<const DockSettings>(std::move(settings)), environment,
                             style, std::move(home))) {}

ReferenceResolver ReferenceResolver::made(std::shared_ptr<const DockSettings> settings,
                                          ControlEnvironment &environment, CallStyle style,
                                          std::string home) {
    auto displays = std::make_shared<Displays>();
    // The environment is read here and not kept, so it need not outlive the resolver. A display
    // connected afterwards is not seen until a new resolver is made.
    displays->listed = environment.displays();
    displays->style = style;
    return ReferenceResolver(std::move(settings), std::move(displays), std::move(home));
}

namespace {

// Shares no ownership: the caller keeps the settings alive.
std::shared_ptr<const DockSettings> lent(const DockSettings &settings) {
    // An empty owner is paired with the address of the settings: the pointer is not null and can
    // be read through, but it counts nothing and deletes nothing.
    return std::shared_ptr<const DockSettings>(std::shared_ptr<void>(), &settings);
}

} // namespace

// Works like the constructor that takes a directory, except that the settings are lent instead of
// moved into shared ownership.
ReferenceResolver ReferenceResolver::over(const DockSettings &settings, DisplayDirectory displays,
                                          std::string home) {
    ReferenceResolver resolver(lent(settings), std::make_shared<Displays>(), std::move(home));
    resolver.displays_->style = displays.style();
    resolver.displays_->directory.emplace(std::move(displays));
    return resolver;
}

ReferenceResolver ReferenceResolver::over(const DockSettings &settings,
                                          ControlEnvironment &environment, CallStyle style,
                                          std::string home) {
    return made(lent(settings), environment, style, std::move(home));
}

// The first call may build the full directory, so code that needs one alias goes through
// Displays::alias instead. The reference holds while this resolver or a copy of it lives.
const DisplayDirectory &ReferenceResolver::displays() const { return displays_->all(); }

// Read from the holder and not from the directory, so that wording a hint does not force the
// directory to be built.
CallStyle ReferenceResolver::style() const { return displays_->style; }

// ---- Names and paths ----

std::string ReferenceResolver::name(const DockItem &item) { return ItemName::of(item); }

std::optional<std::string> ReferenceResolver::normalizedPath(std::string_view path,
                                                             std::string_view home) {
    // The order matters: "~" and "~/..." are handled first, so that the test for a bare "~" prefix
    // further down catches only forms such as "~name".
    if (path == "~") {
        return absoluteStandardizedPath(home);
    }
    if (path.starts_with("~/")) {
        // Skipping two characters drops "~/", so "~/Apps/X.app" joins "Apps/X.app" to the home
        // folder.
        return absoluteStandardizedPath(appendingPathComponent(home, path.substr(2)));
    }
    if (path.starts_with("~")) {
        return std::nullopt;
    }
    return absoluteStandardizedPath(path);
}

// ---- Docks and lists ----

std::string ReferenceResolver::reference(const DockConfig &dock) const {
    // A dock with a zone is named by its id alone, as it is not addressed by display and edge.
    if (dock.zone) {
        return dock.id.text();
    }
    // Falls back to the display's UUID when the directory does not list the display, so the text
    // before the slash is still filled. A known one reads like "dell/bottom".
    return displays_->alias(dock.displayUUID).value_or(dock.displayUUID) + "/" +
           std::string(rawValue(dock.edge));
}

std::vector<std::string> ReferenceResolver::allDockReferences() const {
    std::vector<std::string> references;
    for (const DockConfig &dock : settings_->docks) {
        references.push_back(reference(dock));
    }
    return references;
}

std::string ReferenceResolver::dockHint() const {
    // With no docks there are no references to offer, so the hint shows how to create one, as a
    // tool call or as a command line.
    if (settings_->docks.empty()) {
        return std::string("There is no dock yet. Create one with ") +
               (style() == CallStyle::tool ? "add_dock (display, edge)"
                                           : "radozov dock add <display> <edge>") +
               ".";
    }
    return internal::nextCall(style(), "list_docks") +
           " and use one of: " + internal::joinedWords(allDockReferences(), ", ") + ".";
}

JSONObject ReferenceResolver::dockDetails(std::string_view parameter) const {
    return JSONObject{{"parameter", parameter},
                      {"candidates", JSONValue::strings(allDockReferences())}};
}

ListTarget ReferenceResolver::list(std::string_view text, std::string_view parameter) const {
    // Checked before dock(), which refuses this word. Case and surrounding space do not matter: "
    // Shared " means the shared list.
    if (unicode::lowercased(internal::trimmed(text)) == "shared") {
        return ListTarget::shared();
    }
    try {
        return ListTarget::dock(dock(text, parameter).id);
    } catch (ControlError &error) {
        // Caught by non-const reference, so the longer hint goes into the very exception that is
        // rethrown below. Other codes pass unchanged, for example the one for a bad edge.
        if (error.code == ControlErrorCode::dockNotFound ||
            error.code == ControlErrorCode::ambiguousDock) {
            error.hint += " Use \"shared\" for the list that all mirrored docks show.";
        }
        throw;
    }
}

// Returns a copy of the dock. The tests run from the most exact form to the loosest, and their
// order decides what a text means when it would fit several.
DockConfig ReferenceResolver::dock(std::string_view text, std::string_view parameter) const {
    const std::string_view trimmed = internal::trimmed(text);
    if (trimmed.empty()) {
        throw ControlError(ControlErrorCode::invalidArgument, "The dock reference is empty.",
                           dockHint(), dockDetails(parameter));
    }
    if (unicode::lowercased(trimmed) == "shared") {
        throw ControlError(ControlErrorCode::invalidArgument,
                           "\"shared\" is the shared item list, not a dock.",
                           "This operation needs one dock. " + dockHint(), dockDetails(parameter));
    }
    // A well-formed UUID that belongs to no dock is no error yet; it goes on to the display lookup
    // below.
    if (const std::optional<Uuid> id = Uuid::parse(trimmed)) {
        if (std::optional<DockConfig> found = settings_->dock(*id)) {
            return *found;
        }
    }

    const CallStyle style = this->style();
    // Splits at the last slash, so a display part may contain slashes itself: "a/b/top" gives
    // "a/b" and "top".
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) {
        const DisplayEntry *entry = nullptr;
        try {
            entry = &displays().resolve(trimmed, parameter);
        } catch (const ControlError &error) {
            // Only "display not found" is swallowed, since the text may still be the start of a
            // dock id. Other errors, such as one about an ambiguous display, reach the caller.
            if (error.code != ControlErrorCode::displayNotFound) {
                throw;
            }
        }
        // The id prefix comes second, so a display whose name looks like hexadecimal digits wins
        // over a dock id that starts the same way.
        if (entry == nullptr) {
            return dockByIDPrefix(trimmed, parameter);
        }
        const std::vector<DockConfig> docks = settings_->docksOn(entry->uuid);
        // A display alone is enough when it holds exactly one dock. None leads to a hint for
        // creating one, and two or more to a request for the edge.
        if (docks.size() == 1) {
            return docks.front();
        }
        if (docks.empty()) {
            const std::string call =
                style == CallStyle::tool
                    ? "add_dock (display \"" + entry->alias + "\", edge bottom, top, left, right)"
                    : "radozov dock add " + CallStyle::shellWord(entry->alias) +
                          " <bottom|top|left|right>";
            throw ControlError(ControlErrorCode::dockNotFound, entry->name + " has no dock.",
                               "Create one with " + call + ".", dockDetails(parameter));
        }
        std::vector<std::string> references;
        for (const DockConfig &dock : docks) {
            references.push_back(reference(dock));
        }
        throw ControlError(
            ControlErrorCode::ambiguousDock,
            entry->name + " has " + std::to_string(docks.size()) +
                " docks: " + internal::joinedWords(references, ", ") + ".",
            "Name the edge too: " + internal::joinedWords(references, " or ") + ".",
            JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(references)}});
    }

    // Space around the edge and its case are ignored, so "dell/ Bottom" asks for "bottom".
    const std::string edgeWord =
        unicode::lowercased(unicode::trimSpacesAndTabs(trimmed.substr(slash + 1)));
    const std::optional<DockEdge> edge = fromRaw<DockEdge>(edgeWord);
    // The edge is checked before the display is resolved, so a text with both parts wrong is
    // reported for its edge.
    if (!edge) {
        const std::string example =
            settings_->docks.empty() ? "main/bottom" : reference(settings_->docks.front());
        throw ControlError(
            ControlErrorCode::invalidArgument,
            "\"" + internal::shown(edgeWord) + "\" is not an edge.",
            "Write the dock as \"<display>/<edge>\" with edge = bottom, top, left, right, e.g. \"" +
                example + "\".",
            JSONObject{{"parameter", parameter},
                       {"allowed", JSONValue::strings({"bottom", "top", "left", "right"})}});
    }
    // Here an unknown display is final and its error goes to the caller: a text with a slash
    // cannot be the start of a dock id.
    const DisplayEntry &entry = displays().resolve(trimmed.substr(0, slash), parameter);
    if (std::optional<DockConfig> found = settings_->dock(entry.uuid, *edge)) {
        return *found;
    }

    // The display and the edge are both valid but no dock is there, so the error offers the other
    // docks of that display.
    const std::vector<DockConfig> onDisplay = settings_->docksOn(entry.uuid);
    std::vector<std::string> references;
    for (const DockConfig &dock : onDisplay) {
        references.push_back(reference(dock));
    }
    const std::string edgeName(rawValue(*edge));
    std::string message = "There is no dock at the " + edgeName + " edge of " + entry.name + ".";
    // The hint is left without its full stop, because the branches below either close it or add
    // the other references.
    std::string hint =
        "Create it with " + style.call("add_dock", {{"display", entry.alias}, {"edge", edgeName}});
    if (references.empty()) {
        message += " That display has no dock.";
        hint += ".";
    } else {
        message += " Docks on that display: " + internal::joinedWords(references, ", ") + ".";
        hint += ", or use " + internal::joinedWords(references, " or ") + ".";
    }
    throw ControlError(
        ControlErrorCode::dockNotFound, message, hint,
        references.empty()
            ? dockDetails(parameter)
            : JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(references)}});
}

// Called after the display lookup has failed, so its "not found" error covers both readings of the
// text.
DockConfig ReferenceResolver::dockByIDPrefix(std::string_view trimmed,
                                             std::string_view parameter) const {
    const std::string prefix = unicode::lowercased(trimmed);
    // One error serves both failing exits: a text that cannot be the start of an id and one that
    // fits no dock.
    const ControlError notFound(ControlErrorCode::dockNotFound,
                                "No dock matches \"" + internal::shown(trimmed) + "\".", dockHint(),
                                dockDetails(parameter));
    // Four characters are the minimum, hyphens included. "abc" is too short, "dell" fails at its
    // "l", and "dead" goes on to be compared.
    if (prefix.size() < 4 || !std::all_of(prefix.begin(), prefix.end(), isHexOrHyphen)) {
        throw notFound;
    }
    // The pointers lead into the resolver's settings, which do not change while this runs; only
    // the dock that is returned gets copied.
    std::vector<const DockConfig *> found;
    for (const DockConfig &dock : settings_->docks) {
        // Id text is upper case, so it is lowercased to meet the lowercased prefix.
        if (unicode::lowercased(dock.id.text()).starts_with(prefix)) {
            found.push_back(&dock);
        }
    }
    if (found.empty()) {
        throw notFound;
    }
    if (found.size() == 1) {
        return *found.front();
    }
    std::vector<std::string> references;
    for (const DockConfig *dock : found) {
        references.push_back(reference(*dock));
    }
    throw ControlError(
        ControlErrorCode::ambiguousDock,
        std::to_string(found.size()) + " dock ids start with \"" + internal::shown(trimmed) + "\".",
        "Use the full id or the reference: " + internal::joinedWords(references, ", ") + ".",
        JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(references)}});
}

// ---- Items and positions ----

std::size_t ReferenceResolver::itemIndex(const JSONValue &reference, const DockLayout &layout,
                                         std::string_view listName,
                                         std::string_view parameter) const {
    // Made for each call, so its labels and its hint match the layout passed in.
    const ItemList list(layout, listName, parameter);

    switch (reference.kind()) {
    // A JSON integer is always a position, even if an item carries that number as its name. Only
    // text can mean either.
    case JSONValue::Kind::integer: {
        const std::int64_t n = *reference.intValue();
        return list.numbered(n, std::to_string(n));
    }
    case JSONValue::Kind::floating:
    case JSONValue::Kind::exactNumber: {
        const std::optional<double> value = reference.doubleValue();
        if (!value) {
            break; // an exact number that reads as no number
        }
        const std::string written = internal::shown(reference.serialized());
        // Infinity equals its own truncation, so the test for a finite value is needed beside the
        // other. 2.0 goes on as item 2, while 2.5 is refused.
        if (!std::isfinite(*value) || std::trunc(*value) != *value) {
            throw list.error(ControlErrorCode::invalidArgument,
                             "The item number must be a whole number, not " + written + ".");
        }
        // Whole numbers beyond 9e15 name no item; they are echoed as written.
        const std::optional<std::int64_t> n = JSONNumber::wholeInteger(*value);
        return list.numbered(n, n ? std::to_string(*n) : written);
    }
    case JSONValue::Kind::string:
        break;
    default:
        throw list.error(ControlErrorCode::invalidArgument,
                         "The item reference must be a name, bundle id, path or number, not " +
                             std::string(reference.typeName()) + ".");
    }
    // Stops a value that left the switch without being text, because the next step dereferences
    // the string.
    if (!reference.stringValue()) {
        throw list.error(ControlErrorCode::invalidArgument,
                         "The item reference must be a name, bundle id, path or number, not "
                         "number.");
    }

    const std::string_view trimmed = internal::trimmed(*reference.stringValue());
    if (trimmed.empty()) {
        throw list.error(ControlErrorCode::invalidArgument, "The item reference is empty.");
    }
    // Two forms of the text go on from here: this one is for messages, and the key below is for
    // comparing.
    const std::string shown = internal::shown(trimmed);
    // Keep this as one expression: the outer trim returns a view into the temporary that clean()
    // gives, and that temporary ends with the statement.
    const std::string key = lowerNFC(internal::trimmed(TextFold::clean(std::string(trimmed))));
    // The key is already in lower case, so "Safari.APP" loses its last four characters as well and
    // becomes "safari". A text of just ".app" leaves nothing, which the partial search below has
    // to guard against.
    const std::string appKey = key.ends_with(".app") ? key.substr(0, key.size() - 4) : key;

    // Both match lists are made up front because a text of digits needs them at once, while other
    // text uses them only at later steps.
    const std::vector<std::size_t> nameMatches =
        list.where([&](const DockItem &, std::size_t i) { return lowerNFC(list.names[i]) == key; });
    const std::vector<std::size_t> fileMatches = list.where([&](const DockItem &item, std::size_t) {
        return item.path && lowerNFC(ItemName::baseName(*item.path)) == appKey;
    });

    // A text of digits may be a position or the name of an item. Names count first, then file
    // names, and only when neither fits is the text simply a position.
    if (JSONNumber::isDecimalInteger(trimmed)) {
        const std::optional<std::int64_t> n = JSONNumber::readInteger(trimmed);
        const std::vector<std::size_t> &named = nameMatches.empty() ? fileMatches : nameMatches;
        if (named.empty()) {
            return list.numbered(n, internal::writtenNumber(trimmed));
        }
        const bool inRange = n && *n >= 1 && static_cast<std::uint64_t>(*n) <= list.count();
        // Name and position may agree only on one and the same item. In a list of five, "3"
        // returns index 2 if the third item alone is called "3"; if the fifth is called that
        // instead, the text is ambiguous between the two.
        if (inRange && !(named.size() == 1 && named.front() == static_cast<std::size_t>(*n - 1))) {
            std::vector<std::size_t> both = {static_cast<std::size_t>(*n - 1)};
            // The item at the position comes first, and it is skipped here so that it does not
            // appear twice.
            for (const std::size_t i : named) {
                if (i != both.front()) {
                    both.push_back(i);
                }
            }
            const std::vector<std::string> chosen = list.labelsOf(both);
            const std::string hint =
                style() == CallStyle::tool
                    ? "For the position pass a JSON number (item: " + std::to_string(*n) +
                          "); for the item called \"" + shown +
                          "\" pass its bundle id, its path or its id (list_items shows it; a "
                          "group has only the id)."
                    : "Name the item you mean by its bundle id, its path or its id instead "
                      "(radozov item list --json shows the id; a group has only the id).";
            throw ControlError(ControlErrorCode::ambiguousItem,
                               "\"" + shown +
                                   "\" is the position of one item and the name of "
                                   "another in the " +
                                   list.listName + ": " + internal::joinedWords(chosen, ", ") + ".",
                               hint, list.details(chosen));
        }
        // At least one item is named here, so unique() returns an index or throws and the
        // dereference holds. An item called "2048" in a list of five is found this way.
        return *list.unique(named, shown);
    }

    // From here on the text is no plain number. An id that is not in this layout is not refused
    // yet but falls through to the other matches.
    if (const std::optional<Uuid> id = Uuid::parse(trimmed)) {
        if (const std::optional<std::size_t> index = layout.index(*id)) {
            return *index;
        }
    }
    // Bundle ids are compared without regard to case, and before names, so an item whose name
    // equals another item's bundle id does not take its place.
    if (auto found = list.unique(list.where([&](const DockItem &item, std::size_t) {
            return item.bundleID && lowerNFC(*item.bundleID) == key;
        }),
                                 shown)) {
        return *found;
    }
    // Other text is not tried as a path. A "~name" text gets no path from normalizedPath and goes
    // on to the name matches.
    if (trimmed.starts_with("/") || trimmed.starts_with("~")) {
        if (const std::optional<std::string> path = normalizedPath(trimmed, home_)) {
            if (auto found = list.unique(list.where([&](const DockItem &item, std::size_t) {
                    // The stored path may equal either the expanded form or the text as typed, so
                    // a path stored unstandardised can still be given exactly. Unlike names, paths
                    // are compared with their case.
                    return item.path && (*item.path == *path || *item.path == trimmed);
                }),
                                         shown)) {
                return *found;
            }
        }
    }
    // A shown name comes before the words for kinds below, so an item that is called "spacer" is
    // chosen over the actual spacers.
    if (auto found = list.unique(nameMatches, shown)) {
        return *found;
    }
    // These words pick an item by its kind, whatever name it is shown under. They work only while
    // the list holds one of that kind: with two separators, "separator" is ambiguous.
    for (const auto &[word, kind] :
         {std::pair{"trash", DockItemKind::trash}, std::pair{"separator", DockItemKind::separator},
          std::pair{"spacer", DockItemKind::spacer}}) {
        if (key == word) {
            // A copy, not the binding itself: clang before version 16 cannot capture a
            // structured binding.
            const DockItemKind wanted = kind;
            if (auto found = list.unique(list.where([&](const DockItem &item, std::size_t) {
                    return item.kind == wanted;
                }),
                                         shown)) {
                return *found;
            }
        }
    }
    const std::string loweredText = unicode::lowercased(trimmed);
    if (loweredText.starts_with("widget:")) {
        // Seven characters are the length of "widget:", so "Widget:Clock" leaves "clock". The view
        // points into loweredText, which has to stay alive through the loop.
        const std::string_view rest = std::string_view(loweredText).substr(7);
        // Goes through the enum's own entries, so a widget added there can be named here without a
        // change.
        for (const auto &entry : rawEnumEntries<DockWidget>()) {
            if (unicode::lowercased(entry.raw) != rest) {
                continue;
            }
            if (auto found = list.unique(list.where([&](const DockItem &item, std::size_t) {
                    return item.kind == DockItemKind::widget && item.widget == entry.value;
                }),
                                         shown)) {
                return *found;
            }
        }
    }
    // The last match that can select an item: the file name applies when no shown name, kind or
    // widget did.
    if (auto found = list.unique(fileMatches, shown)) {
        return *found;
    }

    std::vector<std::size_t> partial;
    // Searching for an empty string would succeed in every name, so without this test ".app" alone
    // would suggest nearly the whole list.
    if (!appKey.empty()) {
        partial = list.where([&](const DockItem &item, std::size_t i) {
            // Separators and spacers are left out of the suggestions.
            return item.kind != DockItemKind::separator && item.kind != DockItemKind::spacer &&
                   lowerNFC(list.names[i]).find(appKey) != std::string::npos;
        });
    }
    if (partial.empty()) {
        throw list.error(ControlErrorCode::itemNotFound,
                         "No item in the " + list.listName + " matches \"" + shown + "\".");
    }
    std::vector<std::string> partialNames;
    for (const std::size_t i : partial) {
        partialNames.push_back(list.names[i]);
    }
    // Even a single partial match is refused, with the same code as no match. "saf" in a list with
    // "Safari" only yields a suggestion and its label as candidate.
    const std::vector<std::string> chosen = list.labelsOf(partial);
    throw ControlError(ControlErrorCode::itemNotFound,
                       "No item in the " + list.listName + " is called \"" + shown + "\".",
                       "Did you mean " + TextFold::alternatives(partialNames, 5) +
                           "? A name must match completely; a part of it selects nothing. Use "
                           "the full name, the bundle id, the path or the number.",
                       list.details(chosen));
}

// Does not check a number against the list, so the caller must handle 0, negative numbers and
// numbers past the end.
ReferenceResolver::Position ReferenceResolver::position(const JSONValue &value,
                                                        const DockLayout &layout,
                                                        std::string_view listName) const {
    switch (value.kind()) {
    case JSONValue::Kind::integer:
        return Position::at(*value.intValue());
    case JSONValue::Kind::floating:
        // A floating number with a whole value is accepted, so 2.0 becomes position 2.
        if (const auto n = JSONNumber::wholeInteger(*value.doubleValue())) {
            return Position::at(*n);
        }
        throw invalidPosition("The position must be a number or a text, not number.");
    case JSONValue::Kind::string:
        break;
    default:
        throw invalidPosition("The position must be a number or a text, not " +
                              std::string(value.typeName()) + ".");
    }

    const std::string_view trimmed = internal::trimmed(*value.stringValue());
    // Digits here are a position at once, with no look at item names. That differs from "after:3",
    // where itemIndex gets "3" as text and weighs it against names.
    if (JSONNumber::isDecimalInteger(trimmed)) {
        if (const auto n = JSONNumber::readInteger(trimmed)) {
            return Position::at(*n);
        }
        // Beyond every list: held at the nearest 64-bit value and echoed as written.
        return Position{.kind = Position::Kind::number,
                        .number = trimmed.starts_with("-")
                                      ? std::numeric_limits<std::int64_t>::min()
                                      : std::numeric_limits<std::int64_t>::max(),
                        .written = internal::shown(trimmed)};
    }
    const std::string lowered = unicode::lowercased(trimmed);
    if (lowered == "start" || lowered == "first" || lowered == "beginning") {
        return Position::start();
    }
    if (lowered == "end" || lowered == "last") {
        return Position::end();
    }
    // Tries "before:" and then "after:"; the loop variable doubles as the flag stored in the
    // position.
    for (const bool after : {false, true}) {
        const std::string_view prefix = after ? "after:" : "before:";
        if (!internal::startsWithWord(trimmed, prefix)) {
            continue;
        }
        try {
            // What follows the prefix is passed on as text with its case and spaces kept, since
            // itemIndex trims it itself. The index refers to this layout and holds only while the
            // layout is unchanged.
            return Position::relative(
                itemIndex(JSONValue(trimmed.substr(prefix.size())), layout, listName, "position"),
                after);
        } catch (ControlError &error) {
            // Changes the message in the caught exception and rethrows that one, so the code, hint
            // and candidates from itemIndex are kept.
            error.message = "Position \"" + internal::shown(trimmed) + "\": " + error.message;
            throw;
        }
    }
    throw invalidPosition("\"" + internal::shown(trimmed) + "\" is not a position.");
}

} // namespace moorlane
