/*
 * Compares the JSON of a settings file with the settings kept from it and lists the differences as
 * repairs, each with a key, the old and new value and a sentence. compare hands both to a
 * Comparison, whose run calls the checks in a fixed order, and they append to one shared list.
 * Whether the file has the tabs form or the legacy form is settled once and selects the known
 * names and the way lists are compared. The sets of known names are built at first use and then
 * kept. foreignKeys works apart from this and tells whether an object looks like something other
 * than a settings file.
 */
#include "control/store/SettingsAudit.h"

#include "control/foundation/ItemName.h"
#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "foundation/Coding.h"
#include "foundation/RawEnum.h"
#include "foundation/Unicode.h"
#include "core/settings/DockSettings.h"

#include <set>

namespace moorlane {

namespace {

// Member names that JSON of a value written by the core encoder carries.
template <class T> SettingsAudit::NameSet keysOf(const T &value) {
    // The names come from real encoder output, so a member that the encoder writes for the given
    // value is known without an entry here. One that it leaves out has to be added by hand through
    // withAndWithout.
    SettingsAudit::NameSet names;
    try {
        const JSONValue parsed = JSONValue::parse(encodeDocument(value).text());
        if (const JSONObject *object = parsed.objectValue()) {
            for (const auto &[name, member] : object->pairs()) {
                names.insert(name);
            }
        }
    } catch (const std::exception &) {
        // No names: an encoding or parsing failure leaves the set empty.
    }
    return names;
}

// Treats an empty object like an absent one, so callers go on with null and count its lists as 0.
const JSONObject *nonEmptyObject(const JSONValue *value) {
    const JSONObject *object = value ? value->objectValue() : nullptr;
    return object && !object->isEmpty() ? object : nullptr;
}

// SettingsAudit::isTabsDocument of an object, read in place: a document near the size limit
// costs as much to copy as to compare.
bool isTabsObject(const JSONObject &object) {
    // The presence of one of these names decides; their values are not looked at.
    return !object.isEmpty() && (object.contains("schema") || object.contains("schemaVersion") ||
                                 object.contains("sharedTabs"));
}

const JSONValue::Array *arrayOf(const JSONValue *value) {
    return value ? value->arrayValue() : nullptr;
}

// An absent list counts as 0, just like an empty one, so a file that leaves out a list which is
// also empty in the settings gives no repair.
std::int64_t countOf(const JSONValue::Array *array) {
    return array ? static_cast<std::int64_t>(array->size()) : 0;
}

// Signed, so that differences between two counts are ordinary subtraction and do not wrap around
// below zero.
std::int64_t countOf(std::size_t size) { return static_cast<std::int64_t>(size); }

// The number of elements of "items" of a layout value; 0 for anything else.
std::int64_t itemCount(const JSONValue *layout) {
    return countOf(arrayOf(layout ? (*layout)["items"] : nullptr));
}

// Names all the possible causes, because the callers compare only counts and cannot tell which
// cause applied.
std::string listReason() {
    return "no usable path, a kind this version does not know, or over the limit of " +
           std::to_string(DockSettings::maxItemsPerList);
}

// Prefers the remembered name, then the UUID itself. An empty UUID without a remembered name gives
// "an unnamed display", so the sentence never has a gap.
std::string displayName(const DockSettings &settings, const std::string &uuid) {
    if (const auto known = settings.knownDisplays.find(uuid);
        known != settings.knownDisplays.end() && !known->second.empty()) {
        return std::string(known->second);
    }
    return uuid.empty() ? "an unnamed display" : uuid;
}

// A stored "slot": an integer, or a finite whole floating-point number below 9e15.
std::optional<std::int64_t> slotOf(const JSONValue *value) {
    // An exactNumber yields no slot, although isNumber accepts that kind. Nothing never equals a
    // preset's slot, so such an element is not matched in presets().
    if (!value ||
        (value->kind() != JSONValue::Kind::integer && value->kind() != JSONValue::Kind::floating)) {
        return std::nullopt;
    }
    return value->intValue();
}

bool isNumber(const JSONValue &value) {
    const JSONValue::Kind kind = value.kind();
    return kind == JSONValue::Kind::integer || kind == JSONValue::Kind::floating ||
           kind == JSONValue::Kind::exactNumber;
}

// Holds references to the JSON and the settings, so both must outlive it. It is good for one run,
// because run moves the collected repairs out.
class Comparison {
  public:
    Comparison(const JSONObject &raw, const DockSettings &settings)
        : raw_(raw), settings_(settings), tabs_(isTabsObject(raw)) {}

    // The order of these calls is the order of the repairs in the result.
    std::vector<SettingsRepair> run() {
        options();
        unknownMembers();
        sharedList();
        presets();
        docks();
        oldDisplays();
        return std::move(repairs_);
    }

  private:
    void add(std::string key, JSONValue from, JSONValue to, std::string text) {
        repairs_.push_back({std::move(key), std::move(from), std::move(to), std::move(text)});
    }

    // Reports number options first, then choices, then shortcuts, each group in the order of the
    // option table.
    void options() {
        const std::vector<ControlOption> &all = OptionTable::all();
        for (const ControlOption &option : all) {
            if (option.kind.which() != ControlOption::Kind::Case::number) {
                continue;
            }
            const JSONValue *stored = raw_[option.storedKey];
            // An absent value or one of another type, such as a text, is passed over without a
            // repair.
            if (!stored || !isNumber(*stored)) {
                continue;
            }
            const std::optional<double> x = stored->doubleValue();
            if (!x) {
                continue;
            }
            // Rebuilt from the double, so the value and not the notation in the file is compared
            // and shown. If the file holds 500 and the settings kept 128, the text reads "500 →
            // 128" after the option's key.
            const JSONValue from = JSONValue::number(*x);
            JSONValue kept = option.read(settings_);
            if (from != kept) {
                add(option.key, from, kept,
                    option.key + " " + from.serialized() + " → " + kept.serialized());
            }
        }
        // The kinds form the outer loop, so all choices come before the first shortcut wherever
        // they stand in the table.
        for (const auto which :
             {ControlOption::Kind::Case::choice, ControlOption::Kind::Case::shortcut}) {
            for (const ControlOption &option : all) {
                if (option.kind.which() != which) {
                    continue;
                }
                const JSONValue *stored = raw_[option.storedKey];
                // An absent member and an explicit null both count as not set, so falling back to
                // a default is not reported.
                if (!stored || stored->isNull()) {
                    continue;
                }
                JSONValue kept = option.read(settings_);
                // Compares the full stored value; shown may replace a long or nested one by its
                // type name, which would no longer be comparable.
                if (*stored == kept) {
                    continue;
                }
                JSONValue from = SettingsAudit::shown(*stored);
                // A choice quotes the written value, cut to 60. A shortcut's sentence leaves it
                // out, so there only the repair's old value carries it.
                std::string text =
                    which == ControlOption::Kind::Case::choice
                        ? option.key + " " + TextFold::shown(from.serialized(), 60) + " → " +
                              kept.serialized() + " (a value the app does not know)"
                        : option.key + " → " + kept.serialized() +
                              " (the settings reader did not retain the written value)";
                // from and kept may be moved only here, after the text has been built from them.
                add(option.key, std::move(from), std::move(kept), std::move(text));
            }
        }
    }

    void unknownMembers() {
        const SettingsAudit::NameSet &known =
            tabs_ ? SettingsAudit::settingsKeys() : SettingsAudit::legacySettingsKeys();
        // Only a legacy file without "docks" may also carry the names in legacyKeys. Once "docks"
        // is present, those names get no such exemption.
        const bool oldest = !tabs_ && !raw_.contains("docks");
        for (const auto &[name, value] : raw_.pairs()) {
            if (known.contains(name) || (oldest && SettingsAudit::legacyKeys().contains(name))) {
                continue;
            }
            add(name, SettingsAudit::shown(value), nullptr,
                "the key \"" + TextFold::shown(name, 40) +
                    "\", which the app does not know, dropped");
        }
    }

    // One legacy list object ("sharedLayout", a dock's "items") against the items kept.
    void legacyList(const JSONValue *stored, const std::vector<DockItem> &kept,
                    const std::string &countKey, const std::string &membersKey,
                    const std::string &place) {
        // The two keys differ because memberRepairs appends ".items[...]" itself. For the shared
        // list the count goes under "sharedLayout.items" and the group at index 2 under
        // "sharedLayout.items[2].members".
        const std::int64_t n = itemCount(stored);
        const std::int64_t keptCount = countOf(kept.size());
        if (n != keptCount) {
            add(countKey, n, keptCount,
                SettingsAudit::plural(n - keptCount, "item") + " of " + place + " dropped (" +
                    listReason() + ")");
        }
        // Called even after a count repair; memberRepairs returns by itself when the items cannot
        // be paired.
        memberRepairs(stored, kept, membersKey, place);
    }

    // A legacy file has one list where the settings have a set of tabs, so that list is compared
    // with the primary tab. The static empty list keeps the returned reference valid when no tab
    // has the primary id.
    static const std::vector<DockItem> &primaryItems(const DockTabSet &set) {
        static const std::vector<DockItem> none;
        for (const DockTab &tab : set.tabs) {
            if (tab.id == set.primaryTabID) {
                return tab.layout.items;
            }
        }
        return none;
    }

    void sharedList() {
        if (tabs_) {
            setRepairs(raw_["sharedTabs"], settings_.sharedTabs, "sharedTabs", "the shared list");
        } else {
            legacyList(raw_["sharedLayout"], primaryItems(settings_.sharedTabs),
                       "sharedLayout.items", "sharedLayout", "the shared list");
        }
    }

    void presets() {
        const JSONValue::Array *stored = arrayOf(raw_["presets"]);
        if (!stored) {
            return;
        }
        const std::int64_t storedCount = countOf(stored);
        const std::int64_t keptCount = countOf(settings_.presets.size());
        // A changed count does not end the check, as it does for docks, because presets are paired
        // by slot and not by position.
        if (storedCount != keptCount) {
            add("presets", storedCount, keptCount,
                SettingsAudit::plural(storedCount - keptCount, "preset") +
                    " dropped (not readable, no slot from 1 to 3, or a slot named twice)");
        }
        for (const DockPreset &preset : settings_.presets) {
            const JSONObject *element = nullptr;
            // The first element that names the slot is taken, so a later one with the same slot is
            // not compared.
            for (const JSONValue &candidate : *stored) {
                const JSONObject *object = nonEmptyObject(&candidate);
                if (object && slotOf((*object)["slot"]) == preset.slot) {
                    element = object;
                    break;
                }
            }
            const JSONValue *content = element ? (*element)["content"] : nullptr;
            // Without stored content the preset is skipped altogether, including the check of its
            // display sets below.
            if (!content) {
                continue;
            }
            const std::string slot = std::to_string(preset.slot);
            const std::string prefix = "presets[slot " + slot + "].content";
            const std::string presetPlace = "the preset in slot " + slot;

            // The docks inside a preset are compared by count alone; dock() looks only at the
            // docks of the settings themselves.
            const std::int64_t d = countOf(arrayOf((*content)["docks"]));
            const std::int64_t keptDocks = countOf(preset.content.docks.size());
            if (d != keptDocks) {
                add(prefix + ".docks", d, keptDocks,
                    SettingsAudit::plural(d - keptDocks, "dock") + " of " + presetPlace +
                        " dropped (a second dock at the same edge, or over the limit of " +
                        std::to_string(DockSettings::maxDocks) + ")");
            }

            const std::string listPlace = "the shared list of " + presetPlace;
            if (tabs_) {
                setRepairs((*content)["sharedTabs"], preset.content.sharedTabs,
                           prefix + ".sharedTabs", listPlace);
            } else {
                legacyList((*content)["sharedLayout"], primaryItems(preset.content.sharedTabs),
                           prefix + ".sharedLayout.items", prefix + ".sharedLayout", listPlace);
            }

            // The display sets stand beside "content" in the preset's element, not inside it.
            const std::int64_t s = countOf(arrayOf((*element)["displaySets"]));
            const std::int64_t keptSets = countOf(preset.displaySets.size());
            if (s != keptSets) {
                add("presets[slot " + slot + "].displaySets", s, keptSets,
                    SettingsAudit::plural(s - keptSets, "set") + " of displays of " + presetPlace +
                        " dropped (empty, bound to another preset too, or over " + "the limit of " +
                        std::to_string(DockSettings::maxDisplaySetsPerPreset) + ")");
            }
        }
    }

    void docks() {
        const JSONValue::Array *stored = arrayOf(raw_["docks"]);
        if (!stored) {
            return;
        }
        // Holds the stored docks expected to have survived, in file order, so that they can be
        // paired with settings_.docks. For a legacy file this leaves out repeated places and then
        // what exceeds the limit; for a tabs file it is the whole list.
        std::vector<const JSONValue *> kept;
        std::vector<std::string> descriptions;
        std::set<std::string> places;
        for (const JSONValue &element : *stored) {
            if (tabs_) {
                kept.push_back(&element);
                continue;
            }
            const JSONValue *uuidValue = element["displayUUID"];
            const JSONValue *edgeValue = element["edge"];
            // A dock without a readable display or edge is placed at the empty UUID and "bottom",
            // so two such docks count as the same place.
            const std::string uuid =
                uuidValue && uuidValue->stringValue() ? *uuidValue->stringValue() : "";
            const std::string edge =
                edgeValue && edgeValue->stringValue() ? *edgeValue->stringValue() : "bottom";
            // insert reports false for a place already seen. With docks at A bottom, A bottom and
            // A left, the first and third are kept and the second is described as dropped.
            if (places.insert(uuid + "|" + edge).second) {
                kept.push_back(&element);
                continue;
            }
            std::string description =
                "a second dock at the " + edge + " edge of " + displayName(settings_, uuid);
            const JSONValue *own = element["items"];
            if (own && own->objectValue()) {
                // Says how many items were lost along with the dropped dock, since that dock is
                // never passed to dock() and its list is not compared.
                if (const std::int64_t count = countOf(arrayOf((*own)["items"])); count > 0) {
                    description +=
                        " (with its own list of " + SettingsAudit::plural(count, "item") + ")";
                }
            }
            descriptions.push_back(std::move(description));
        }
        const auto maxDocks = static_cast<std::size_t>(DockSettings::maxDocks);
        // Applied after the repeated places are gone, so these do not use up the limit. With two
        // docks too many, the last two are cut and "2 docks over the limit" is added.
        if (!tabs_ && kept.size() > maxDocks) {
            descriptions.push_back(SettingsAudit::plural(countOf(kept.size() - maxDocks), "dock") +
                                   " over the limit of " + std::to_string(maxDocks));
            kept.resize(maxDocks);
        }

        const std::int64_t storedCount = countOf(stored);
        const std::int64_t keptCount = countOf(settings_.docks.size());
        // The actual counts decide whether there is a repair; the descriptions only word it. A
        // tabs file collects no descriptions and gets the plain count.
        if (storedCount != keptCount) {
            std::string text;
            if (descriptions.empty()) {
                text = SettingsAudit::plural(storedCount - keptCount, "dock") + " dropped";
            } else {
                for (std::size_t i = 0; i < descriptions.size(); ++i) {
                    text += (i > 0 ? "; " : "") + descriptions[i];
                }
                text += " dropped";
            }
            add("docks", storedCount, keptCount, std::move(text));
        }
        // Entries can be paired by position only when the counts match.
        if (kept.size() != settings_.docks.size()) {
            return;
        }
        // Shared by all calls of dock(), which is how an id that occurred earlier in the list is
        // recognised.
        std::set<Uuid> ids;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The index is the position in the settings. If the file's second dock was dropped,
            // its third is reported as "docks[1]".
            dock(*kept[i], settings_.docks[i], i, ids);
        }
    }

    void dock(const JSONValue &element, const DockConfig &dock, std::size_t i,
              std::set<Uuid> &ids) {
        const std::string key = "docks[" + std::to_string(i) + "]";
        const std::string place = "the dock at the " + std::string(rawValue(dock.edge)) +
                                  " edge of " + displayName(settings_, dock.displayUUID);
        const JSONObject *object = element.objectValue();

        const JSONValue *idValue = element["id"];
        if (const std::string *text = idValue ? idValue->stringValue() : nullptr) {
            // The first dock to carry an id enters it in the set; a later one with the same id is
            // reported with the id it has now. A text that does not parse as a UUID is passed
            // over.
            if (const std::optional<Uuid> id = Uuid::parse(*text); id && !ids.insert(*id).second) {
                add(key + ".id", id->text(), dock.id.text(),
                    place + " carried the id of another dock and gets an id of its own");
            }
        }

        if (object) {
            const SettingsAudit::NameSet &known =
                tabs_ ? SettingsAudit::dockKeys() : SettingsAudit::legacyDockKeys();
            for (const auto &[name, value] : object->pairs()) {
                if (!known.contains(name)) {
                    add(key + "." + name, SettingsAudit::shown(value), nullptr,
                        "the key \"" + TextFold::shown(name, 40) + "\" of " + place +
                            ", which the app does not know, dropped");
                }
            }
        }

        // An icon size that is absent or not a number gives no repair; only a number that differs
        // from the size in use does.
        if (const JSONValue *size = element["iconSize"]) {
            if (const std::optional<double> stored = size->doubleValue()) {
                // NaN on either side counts as a difference, as != says.
                if (*stored != dock.iconSize()) {
                    const JSONValue from = JSONValue::number(*stored);
                    const JSONValue to = JSONValue::number(dock.iconSize());
                    add(key + ".iconSize", from, to,
                        "icon size of " + place + " " + from.serialized() + " → " +
                            to.serialized());
                }
            }
        }

        const std::string ownPlace = "the own list of " + place;
        if (tabs_) {
            // Without a set of its own in the settings, the dock has nothing to compare here. An
            // absent stored set counts as having no tabs.
            if (const DockTabSet *set = dock.ownTabs.set()) {
                const JSONObject *own = nonEmptyObject(element["ownTabs"]);
                setRepairs(own ? (*own)["set"] : nullptr, *set, key + ".ownTabs.set", ownPlace);
            }
        } else {
            // A legacy dock's "items" is a layout object with an "items" list of its own, so a
            // group in it is reported under a key such as "docks[0].items.items[1].members".
            legacyList(element["items"], dock.items().items, key + ".items", key + ".items",
                       ownPlace);
        }
    }

    void oldDisplays() {
        // With a "docks" list the old "displays" object is not weighed against the docks.
        if (arrayOf(raw_["docks"])) {
            return;
        }
        const JSONValue *displays = raw_["displays"];
        const JSONObject *object = displays ? displays->objectValue() : nullptr;
        if (!object) {
            return;
        }
        const std::int64_t v = countOf(object->count());
        const std::int64_t w = countOf(settings_.docks.size());
        // Expects one dock per entry: 3 entries and 2 docks give the repair 3 → 2 with "1 entry".
        // An equal or larger number of docks is not reported.
        if (w < v) {
            const std::int64_t d = v - w;
            add("displays", v, w,
                std::to_string(d) + (d == 1 ? " entry" : " entries") +
                    " of the old list \"displays\" dropped (the same display named twice)");
        }
    }

    void setRepairs(const JSONValue *stored, const DockTabSet &set, const std::string &key,
                    const std::string &place) {
        const JSONObject *object = nonEmptyObject(stored);
        const JSONValue::Array *tabs = object ? arrayOf((*object)["tabs"]) : nullptr;
        // A set whose tab count changed is not reported tab by tab.
        if (countOf(tabs) != countOf(set.tabs.size())) {
            return;
        }
        for (std::size_t l = 0; l < set.tabs.size(); ++l) {
            const DockTab &tab = set.tabs[l];
            // A single tab is not named, since to the reader it is the list itself.
            const std::string tabPlace =
                set.tabs.size() == 1 ? place
                                     : "the tab " + TextFold::shown(tab.name, 60) + " of " + place;
            const JSONObject *storedTab = nonEmptyObject(&(*tabs)[l]);
            const JSONValue *layout = storedTab ? (*storedTab)["layout"] : nullptr;
            const std::string tabKey = key + ".tabs[" + std::to_string(l) + "].layout";
            const std::int64_t storedCount = itemCount(layout);
            const std::int64_t keptCount = countOf(tab.layout.items.size());
            if (storedCount != keptCount) {
                add(tabKey + ".items", storedCount, keptCount,
                    SettingsAudit::plural(storedCount - keptCount, "item") + " of " + tabPlace +
                        " dropped (" + listReason() + ")");
            }
            // Runs for each tab and does nothing when the item counts above differed.
            memberRepairs(layout, tab.layout.items, tabKey, tabPlace);
        }
    }

    void memberRepairs(const JSONValue *layout, const std::vector<DockItem> &items,
                       const std::string &key, const std::string &place) {
        const JSONObject *object = nonEmptyObject(layout);
        const JSONValue::Array *stored = object ? arrayOf((*object)["items"]) : nullptr;
        // Items are paired by position, which holds only while none was dropped. After a count
        // change, a group could be compared with its neighbour.
        if (!stored || stored->size() != items.size()) {
            return;
        }
        for (std::size_t j = 0; j < items.size(); ++j) {
            const DockItem &item = items[j];
            if (item.kind != DockItemKind::group) {
                continue;
            }
            // An empty element or one without a "members" list counts as 0 members.
            const JSONObject *element = nonEmptyObject(&(*stored)[j]);
            const std::int64_t storedCount =
                countOf(element ? arrayOf((*element)["members"]) : nullptr);
            const std::int64_t keptCount = countOf(item.groupMembers().size());
            if (storedCount == keptCount) {
                continue;
            }
            const std::int64_t d = storedCount - keptCount;
            // The index is the item's place in the list. A group stored with 5 members and kept
            // with 3 gives 5 → 3 and "2 members".
            add(key + ".items[" + std::to_string(j) + "].members", storedCount, keptCount,
                std::to_string(d) + (d == 1 ? " member" : " members") + " of the group " +
                    TextFold::shown(ItemName::of(item), 60) + " in " + place +
                    " dropped (no usable path, not an app, file or folder, twice in the group, "
                    "or over the limit of " +
                    std::to_string(DockSettings::maxGroupMembers) + " per group and " +
                    std::to_string(DockSettings::maxGroupMembersPerList) + " per list)");
        }
    }

    const JSONObject &raw_;
    const DockSettings &settings_;
    // Taken from the raw file when the object is made, so all the checks treat it as the same
    // form.
    const bool tabs_;
    std::vector<SettingsRepair> repairs_;
};

// Works on its own copy, so the shared set it starts from stays unchanged. Adding comes after
// removing, so a name in both lists ends up in the set.
SettingsAudit::NameSet withAndWithout(SettingsAudit::NameSet names,
                                      std::initializer_list<const char *> removed,
                                      std::initializer_list<const char *> added) {
    for (const char *name : removed) {
        names.erase(name);
    }
    names.insert(added.begin(), added.end());
    return names;
}

} // namespace

SettingsAudit::Outcome SettingsAudit::compare(const JSONValue &raw, const DockSettings &settings) {
    const JSONObject *object = raw.objectValue();
    // A document that is not an object, such as an array, gives an outcome without repairs.
    if (!object) {
        return {};
    }
    return {Comparison(*object, settings).run()};
}

bool SettingsAudit::isTabsDocument(const JSONValue &raw) {
    const JSONObject *object = raw.objectValue();
    return object && isTabsObject(*object);
}

// Returns the names the app does not know if the object shows no sign of being a settings file.
// Nothing means that it is not an object, is empty, has such a sign or holds only known names.
std::optional<std::vector<std::string>> SettingsAudit::foreignKeys(const JSONValue &raw) {
    const JSONObject *object = nonEmptyObject(&raw);
    if (!object) {
        return std::nullopt;
    }
    // The type counts as well as the name, so a "docks" that holds a text is no sign of a settings
    // file.
    const auto is = [&](std::string_view name, JSONValue::Kind kind) {
        const JSONValue *member = (*object)[name];
        return member && member->kind() == kind;
    };
    // "displays" counts only without "docks", the same condition under which unknownMembers
    // accepts the old names.
    if (is("docks", JSONValue::Kind::array) || is("sharedLayout", JSONValue::Kind::object) ||
        is("sharedTabs", JSONValue::Kind::object) ||
        (!object->contains("docks") && is("displays", JSONValue::Kind::object))) {
        return std::nullopt;
    }
    std::vector<std::string> unknown;
    // A name known to one of the three forms is left out, whichever form the rest resembles. An
    // object whose only member is an unknown "x" gives a list with just "x".
    for (const auto &[name, value] : object->pairs()) {
        if (!settingsKeys().contains(name) && !legacySettingsKeys().contains(name) &&
            !legacyKeys().contains(name)) {
            unknown.push_back(name);
        }
    }
    if (unknown.empty()) {
        return std::nullopt;
    }
    return unknown;
}

// The names added here join those that default settings encode to, and a duplicate changes
// nothing. A member found in neither source would be reported by unknownMembers as dropped.
const SettingsAudit::NameSet &SettingsAudit::settingsKeys() {
    static const NameSet names = withAndWithout(
        keysOf(DockSettings()), {},
        {"appIconAssets", "displayIdentities", "backgroundTint", "displayArrangements",
         "offerLoginAtFirstSetup", "windowSwitcherShortcut", "launcherShortcut",
         "windowPlacementDisplayUUID", "pinSystemDockDisplayUUID", "systemDockEdgeChoice"});
    return names;
}

// The random id only satisfies the initializer, since keysOf uses the names and not the values.
// Names added here keep dock() from reporting them as unknown.
const SettingsAudit::NameSet &SettingsAudit::dockKeys() {
    static const NameSet names =
        withAndWithout(keysOf(DockConfig(DockConfig::Init{.id = Uuid::random()})), {},
                       {"fullScreenBehavior", "autohide", "selectedOwnTabID", "selectedSharedTabID",
                        "tabSelectionStyle", "tabStripVisibility", "tabSwitcher",
                        "mirrorsSystemDock", "floating", "rows", "zone", "magnification", "columns",
                        "captions", "viewMode", "windowGrouping", "actionPad"});
    return names;
}

// Derived from settingsKeys, so a name added there is known in both forms. "documentID" is removed
// as well, so a legacy file that carries it gets a repair for it.
const SettingsAudit::NameSet &SettingsAudit::legacySettingsKeys() {
    static const NameSet names = withAndWithout(
        settingsKeys(), {"schema", "schemaVersion", "documentID", "sharedTabs"}, {"sharedLayout"});
    return names;
}

// A legacy dock has its list under "items" and no tabs, so the tab names found in it are reported
// as unknown.
const SettingsAudit::NameSet &SettingsAudit::legacyDockKeys() {
    static const NameSet names = withAndWithout(
        dockKeys(), {"ownTabs", "selectedOwnTabID", "selectedSharedTabID"}, {"items"});
    return names;
}

// foreignKeys accepts these names in whatever object it is given, unlike unknownMembers.
const SettingsAudit::NameSet &SettingsAudit::legacyKeys() {
    static const NameSet names{"displays", "mode", "displayLayouts", "hideInFullScreen"};
    return names;
}

JSONValue SettingsAudit::shown(const JSONValue &value) {
    // The limit applies to the JSON text, including quotes: a string of 78 plain letters
    // serializes to 80 and is kept, while one of 79 is replaced by its type name.
    if (value.isScalar() && unicode::graphemeCount(value.serialized()) <= 80) {
        return value;
    }
    std::string shownType = "(";
    shownType.append(value.typeName()).append(")");
    return shownType;
}

// Adds a plain "s" for counts other than 1: "1 dock", "0 docks", "3 docks". A word like "entry"
// does not fit, so oldDisplays forms its own plural.
std::string SettingsAudit::plural(std::int64_t count, std::string_view word) {
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

} // namespace moorlane
