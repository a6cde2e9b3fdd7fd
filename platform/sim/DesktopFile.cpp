/*
 * Turns the JSON text of a simulated desktop into a DesktopWorld, or into one sentence saying why
 * it was refused. `read` loads the bytes and hands them to `parse`, which runs `readWorld`; that
 * calls one reader per kind of entry, and these take their values through Members. A reader that
 * meets a wrong value throws a Refusal, which unwinds to `parse` or `scriptedUpdater`, so a
 * half-filled world does not reach a caller. `scriptedUpdater` goes through the same reading but
 * keeps the updater alone.
 */
#include "platform/sim/DesktopFile.h"

#include "foundation/Base64.h"
#include "foundation/Coding.h"
#include "foundation/Unicode.h"
#include "foundation/Uuid.h"
#include "platform/sim/DesktopFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <stdexcept>

namespace moorlane::platform::sim {

namespace {

// Its message is shown as it stands, so it has to make sense without the code. Being a type of its
// own, it can be caught without also catching other runtime errors, which pass through `parse`
// unchanged.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One JSON object being read, with its place in the document for messages.
class Members {
  public:
    // Checks the names of all members up front, before a value is read. A member that a reader
    // newly asks for must be added to its list of known names too, or a document that uses it is
    // refused. The object keeps a reference to the JSON value, not a copy, so the document must
    // outlive it; the place is its own.
    Members(const nlohmann::json &value, std::string place,
            std::initializer_list<std::string_view> known)
        : value_(value), place_(std::move(place)) {
        // Must come before the loop: items() also walks a list, under the keys "0", "1" and so on,
        // so a list would be refused for an odd member name, and an empty list or a null would
        // pass as an object without members.
        if (!value.is_object()) {
            throw Refusal(place_ + " is not an object");
        }
        for (const auto &[key, member] : value.items()) {
            bool isKnown = false;
            for (const auto name : known) {
                isKnown = isKnown || key == name;
            }
            if (!isKnown) {
                throw Refusal(place_ + " has no member \"" + key + "\"");
            }
        }
    }

    // Null means that the member is left out. A member written as JSON null gives a pointer to
    // that null value, and callers that give null a meaning of its own (a display's UUID, the
    // system dock, its preferences, a window's role) depend on the difference.
    const nlohmann::json *find(std::string_view key) const {
        const auto found = value_.find(key);
        return found == value_.end() ? nullptr : &*found;
    }
    std::string at(std::string_view key) const { return place_ + "." + std::string(key); }

    // The fallback stands in for a left-out member only; a null, a 0 or a "true" in quotes is
    // refused.
    bool boolean(std::string_view key, bool fallback) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return fallback;
        }
        if (!member->is_boolean()) {
            throw Refusal(at(key) + " is not true or false");
        }
        return member->get<bool>();
    }

    std::optional<std::string> text(std::string_view key) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return std::nullopt;
        }
        if (!member->is_string()) {
            throw Refusal(at(key) + " is not text");
        }
        return member->get<std::string>();
    }

    // Whole numbers are accepted as well and converted. The kind is tested first because
    // get<double>() on a text would raise the JSON library's type error instead of this message.
    std::optional<double> number(std::string_view key) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return std::nullopt;
        }
        if (!member->is_number() || !std::isfinite(member->get<double>())) {
            throw Refusal(at(key) + " is not a finite number");
        }
        return member->get<double>();
    }

    // Both bounds are included. The kind counts, not just the value: 3 is accepted but 3.0, which
    // the JSON library holds as a real, is refused.
    std::optional<std::int64_t> integer(std::string_view key, std::int64_t lowest,
                                        std::int64_t highest) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return std::nullopt;
        }
        std::optional<std::int64_t> value;
        // The library also counts unsigned numbers as integers, so this case has to be asked
        // first. The comparison comes before the cast because 2^63 would otherwise turn into a
        // negative number; here it leaves `value` empty and gets the same refusal as a number out
        // of range.
        if (member->is_number_unsigned()) {
            if (member->get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                value = static_cast<std::int64_t>(member->get<std::uint64_t>());
            }
        } else if (member->is_number_integer()) {
            value = member->get<std::int64_t>();
        }
        if (!value || *value < lowest || *value > highest) {
            throw Refusal(at(key) + " is not a whole number from " + std::to_string(lowest) +
                          " to " + std::to_string(highest));
        }
        return value;
    }

    // The range was checked by `integer`, so the narrowing cast loses nothing. 0 is refused, which
    // leaves it free to mean "none" or "every" in the members read with `integer` from 0.
    std::optional<std::uint32_t> identifier(std::string_view key) const {
        const auto value = integer(key, 1, std::numeric_limits<std::uint32_t>::max());
        return value ? std::optional(static_cast<std::uint32_t>(*value)) : std::nullopt;
    }

    // The system dock passes 0 as the lowest, since there 0 has a meaning; elsewhere a process ID
    // starts at 1.
    std::optional<std::int32_t> processID(std::string_view key, std::int64_t lowest = 1) const {
        const auto value = integer(key, lowest, std::numeric_limits<std::int32_t>::max());
        return value ? std::optional(static_cast<std::int32_t>(*value)) : std::nullopt;
    }

    // A rectangle may be left out as a whole but not in part: once it is given, all four sides are
    // required. The nested Members extends the place, so a message reads like "the
    // desktop.displays[0].frame.width is missing".
    std::optional<Rect> rect(std::string_view key) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return std::nullopt;
        }
        const Members sides(*member, at(key), {"x", "y", "width", "height"});
        const auto side = [&](std::string_view name) {
            const auto value = sides.number(name);
            if (!value) {
                throw Refusal(sides.at(name) + " is missing");
            }
            return *value;
        };
        // Braced values are evaluated from left to right, so when several sides are missing the
        // message names the first of x, y, width and height. A size of 0 passes here; readDisplay
        // is stricter for frames.
        const Rect rect{{side("x"), side("y")}, {side("width"), side("height")}};
        // A negative size would be read as the same rectangle turned over.
        if (rect.size.width < 0 || rect.size.height < 0) {
            throw Refusal(sides.at(rect.size.width < 0 ? "width" : "height") + " is negative");
        }
        return rect;
    }

    // Calls `read` with each element and its place, such as "the desktop.windows[2]", in the order
    // of the list. A left-out list and an empty one both make no call, so a caller that must tell
    // them apart asks `find` first.
    template <typename Read> void eachOf(std::string_view key, Read read) const {
        const auto *member = find(key);
        if (member == nullptr) {
            return;
        }
        if (!member->is_array()) {
            throw Refusal(at(key) + " is not a list");
        }
        for (std::size_t index = 0; index < member->size(); ++index) {
            read((*member)[index], at(key) + "[" + std::to_string(index) + "]");
        }
    }

  private:
    const nlohmann::json &value_;
    std::string place_;
};

// Only the ID is required. It is read first because the default UUID is made from it.
SimulatedDisplay readDisplay(const nlohmann::json &value, const std::string &place) {
    const Members members(value, place,
                          {"id", "uuid", "name", "frame", "visibleFrame", "bounds", "main",
                           "builtIn", "asleep", "mirrorOf", "online", "screen", "vendor", "model",
                           "serial", "scale", "space"});
    SimulatedDisplay display;
    const auto id = members.identifier("id");
    if (!id) {
        throw Refusal(members.at("id") + " is missing");
    }
    display.id = *id;
    // Null has to be caught before `text`, which would refuse it. The three cases are no UUID at
    // all, the listed one stored in the form Uuid writes, and one made from the ID, so that a
    // display keeps its UUID between readings as long as its ID stays the same.
    if (const auto *uuid = members.find("uuid"); uuid != nullptr && uuid->is_null()) {
        display.uuid.reset();
    } else if (const auto text = members.text("uuid")) {
        const auto parsed = Uuid::parse(*text);
        if (!parsed) {
            throw Refusal(members.at("uuid") + " is not a UUID");
        }
        display.uuid = parsed->text();
    } else {
        display.uuid = Uuid::nameBased("moorlane.simulated-display", {std::to_string(*id)}).text();
    }
    display.name = members.text("name").value_or("");
    // A display shows something: without a frame it has the standard display's.
    display.frame = members.rect("frame").value_or(Rect{{0, 0}, DesktopWorld::standardDisplaySize});
    // Catches a frame given with a width or height of 0, which `rect` lets through because other
    // rectangles may be empty.
    if (!(display.frame.size.width > 0 && display.frame.size.height > 0)) {
        throw Refusal(members.at("frame") + " has no area (its width and height must be above 0)");
    }
    display.visibleFrame = members.rect("visibleFrame");
    display.bounds = members.rect("bounds");
    display.main = members.boolean("main", false);
    display.builtIn = members.boolean("builtIn", false);
    display.asleep = members.boolean("asleep", false);
    display.mirrorOf = members.identifier("mirrorOf");
    display.online = members.boolean("online", true);
    // The default depends on `mirrorOf`, so that has to be read before this line: with "mirrorOf":
    // 2 and no "screen" the display has no screen, while a display that mirrors nothing has one.
    display.screen = members.boolean("screen", !display.mirrorOf);
    // 0 is allowed here, unlike in an identifier, and is also the value when the member is left
    // out.
    const auto code = [&](std::string_view key) {
        return static_cast<std::uint32_t>(
            members.integer(key, 0, std::numeric_limits<std::uint32_t>::max()).value_or(0));
    };
    display.vendor = code("vendor");
    display.model = code("model");
    display.serial = code("serial");
    display.space = members.identifier("space");
    // The scale counts twice in the pixel total of readWorld, once for each side, so its upper
    // bound matters there as well.
    display.scale = members.number("scale").value_or(2);
    if (!(display.scale > 0 && display.scale <= 16)) {
        throw Refusal(members.at("scale") + " is not a scale from above 0 to 16");
    }
    return display;
}

// Preference values keep the kinds a property list has: whole numbers are integers, others
// reals; {"$data": Base64} is bytes and {"$date": seconds since 2001-01-01} a date.
RawValue preferenceValue(const nlohmann::json &value, const std::string &place) {
    // The stored kind follows the way the number is written: 5 becomes an unsigned integer, -5 a
    // signed one and 5.0 a real.
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::array: {
        RawValue::Array items;
        for (std::size_t index = 0; index < value.size(); ++index) {
            items.push_back(
                preferenceValue(value[index], place + "[" + std::to_string(index) + "]"));
        }
        return items;
    }
    case nlohmann::json::value_t::object: {
        // Only an object with this single member stands for bytes. With a second member beside it,
        // "$data" is an ordinary key of a dictionary. The same holds for "$date" below.
        if (value.size() == 1 && value.contains("$data")) {
            const auto &text = value["$data"];
            auto bytes = text.is_string() ? Base64::decode(text.get<std::string>()) : std::nullopt;
            if (!bytes) {
                throw Refusal(place + ".$data is not Base64");
            }
            return std::move(*bytes);
        }
        if (value.size() == 1 && value.contains("$date")) {
            const auto &seconds = value["$date"];
            if (!seconds.is_number() || !std::isfinite(seconds.get<double>())) {
                throw Refusal(place + ".$date is not a number of seconds");
            }
            // Seconds may be negative or have a fraction: 86400 is 2 January 2001, -86400 is 31
            // December 2000.
            return RawValue::Date{seconds.get<double>()};
        }
        RawValue::Dictionary members;
        for (const auto &[key, member] : value.items()) {
            members.emplace(key, preferenceValue(member, place + "." + key));
        }
        return members;
    }
    // A null inside a list or dictionary ends here and becomes an empty value instead of a
    // refusal. Null as the whole preferences does not get this far, since readSystemDock handles
    // it.
    default:
        return RawValue();
    }
}

// Each member has a default, so an empty object still describes a dock: process 200, with a window
// and the default preferences.
SimulatedSystemDock readSystemDock(const nlohmann::json &value, const std::string &place) {
    const Members members(
        value, place, {"pid", "display", "window", "preferences", "ignoresHide", "statusLabels"});
    SimulatedSystemDock dock;
    dock.pid = members.processID("pid", 0).value_or(200);
    dock.display = members.identifier("display");
    dock.window = members.boolean("window", true);
    dock.ignoresHide = members.boolean("ignoresHide", false);
    if (const auto *labels = members.find("statusLabels")) {
        if (!labels->is_object()) {
            throw Refusal(members.at("statusLabels") + " is not an object");
        }
        // The keys are free paths, not a fixed set of names, so this object is walked by hand
        // instead of through Members, and the place is put together here.
        for (const auto &[path, label] : labels->items()) {
            if (!label.is_string()) {
                throw Refusal(members.at("statusLabels") + "." + path + " is not a text");
            }
            dock.statusLabels.emplace(path, label.get<std::string>());
        }
    }
    if (const auto *preferences = members.find("preferences")) {
        if (preferences->is_null()) {
            dock.preferences.reset();
        } else if (!preferences->is_object()) {
            throw Refusal(members.at("preferences") + " is not an object");
        } else {
            // The given object replaces the default preferences as a whole and is not merged into
            // them: {"orientation": "left"} leaves a domain with that one key.
            dock.preferences = preferenceValue(*preferences, members.at("preferences"));
        }
    } else {
        dock.preferences = SimulatedSystemDock::defaultPreferences();
    }
    return dock;
}

// The process ID is the one required member; the texts stay empty optionals when left out, so an
// application without a bundle ID can be described.
SimulatedApplication readApplication(const nlohmann::json &value, const std::string &place) {
    const Members members(
        value, place, {"pid", "bundleID", "name", "bundlePath", "policy", "hidden", "launchDate"});
    const auto pid = members.processID("pid");
    if (!pid) {
        throw Refusal(members.at("pid") + " is missing");
    }
    SimulatedApplication application{*pid, members.text("bundleID"), members.text("name"),
                                     members.text("bundlePath")};
    // "regular" and a left-out policy both keep the value a new SimulatedApplication starts with,
    // so this branch depends on that value being the regular one.
    if (const auto policy = members.text("policy")) {
        if (*policy == "accessory") {
            application.policy = ActivationPolicy::accessory;
        } else if (*policy == "prohibited") {
            application.policy = ActivationPolicy::prohibited;
        } else if (*policy != "regular") {
            throw Refusal(members.at("policy") + " is not \"regular\", \"accessory\" or "
                                                 "\"prohibited\"");
        }
    }
    application.hidden = members.boolean("hidden", false);
    application.launchDate = members.number("launchDate");
    return application;
}

// Either a name or a path is enough, because each can be made from the other. When both are given
// they are taken as they are and need not agree.
InstalledApplication readInstalled(const nlohmann::json &value, const std::string &place) {
    const Members members(value, place, {"bundlePath", "bundleID", "name", "icon"});
    InstalledApplication application;
    application.bundleID = members.text("bundleID");
    application.icon = members.text("icon");
    const auto name = members.text("name");
    const auto path = members.text("bundlePath");
    if (!name && !path) {
        throw Refusal(place + " needs a name or a bundlePath");
    }
    if (path) {
        if (!DesktopFiles::isBundleInFolders(*path)) {
            throw Refusal(members.at("bundlePath") +
                          " is no \"<name>.app\" in /Applications or /System, written without "
                          "\".\", \"..\" or \"//\"");
        }
        application.bundlePath = *path;
    } else {
        application.bundlePath = "/Applications/" + *name + ".app";
        // The slash is tested separately because a name such as "Tools/Atlas" would put the bundle
        // in a folder below /Applications instead of directly in it.
        if (name->find('/') != std::string::npos ||
            !DesktopFiles::isBundleInFolders(application.bundlePath)) {
            throw Refusal(members.at("name") + " cannot name a bundle in /Applications");
        }
    }
    if (name) {
        application.name = *name;
    } else {
        // For "/Applications/Atlas.app" the last slash is at 13, so the text from 14 is
        // "Atlas.app", and dropping the 4 bytes of ".app" leaves "Atlas". Cutting without a test
        // relies on the path having passed isBundleInFolders above.
        const std::string &bundle = application.bundlePath;
        application.name = bundle.substr(bundle.rfind('/') + 1);
        application.name.resize(application.name.size() - 4);
    }
    return application;
}

SimulatedWindow readWindow(const nlohmann::json &value, const std::string &place) {
    const Members members(value, place,
                          {"number", "pid", "layer", "bounds", "onScreen", "alpha", "ownerName",
                           "space", "helperID", "title", "minimized", "role", "subrole", "main",
                           "focused", "closeButton", "fullScreen", "windowedBounds"});
    SimulatedWindow window;
    const auto number = members.identifier("number");
    const auto pid = members.processID("pid");
    // Both were already checked for kind and range, so only leaving one out leads here, and one
    // message covers either.
    if (!number || !pid) {
        throw Refusal(place + " needs a number and a pid");
    }
    window.number = *number;
    window.pid = *pid;
    // Layers may be negative, so the whole signed 32-bit range is accepted.
    window.layer = members
                       .integer("layer", std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max())
                       .value_or(0);
    window.bounds = members.rect("bounds").value_or(Rect{});
    window.onScreen = members.boolean("onScreen", true);
    window.alpha = members.number("alpha").value_or(1);
    window.ownerName = members.text("ownerName");
    // Read with `integer` and not `identifier` because 0 is a valid value, meaning every Space.
    // The helper ID below is read the same way, as its 0 asks for the derived number.
    window.space = static_cast<std::uint32_t>(
        members.integer("space", 0, std::numeric_limits<std::uint32_t>::max()).value_or(0));
    window.helperID = static_cast<std::uint32_t>(
        members.integer("helperID", 0, std::numeric_limits<std::uint32_t>::max()).value_or(0));
    window.title = members.text("title");
    window.minimized = members.boolean("minimized", false);
    // Three cases: left out keeps the role a new SimulatedWindow has, null removes it, and a text
    // sets it. `text` alone would refuse the null. The subrole works alike.
    if (const auto *role = members.find("role")) {
        window.role = role->is_null() ? std::nullopt : members.text("role");
    }
    if (const auto *subrole = members.find("subrole")) {
        window.subrole = subrole->is_null() ? std::nullopt : members.text("subrole");
    }
    window.main = members.boolean("main", false);
    window.focused = members.boolean("focused", false);
    window.closeButton = members.boolean("closeButton", true);
    window.fullScreen = members.boolean("fullScreen", false);
    window.windowedBounds = members.rect("windowedBounds");
    return window;
}

// Nothing comes back only when "updater" is left out; a null or incomplete one is refused. Version
// and build have no defaults, the installer does.
std::optional<DesktopFile::ScriptedUpdater> readUpdater(const Members &desktop) {
    const nlohmann::json *member = desktop.find("updater");
    if (member == nullptr) {
        return std::nullopt;
    }
    const Members updater(*member, desktop.at("updater"), {"version", "build", "installer"});
    DesktopFile::ScriptedUpdater scripted;
    scripted.version = updater.text("version").value_or("");
    // A left-out version was turned into an empty one above, so it is refused by the same test.
    // The limit counts bytes, so a version with characters outside ASCII reaches it sooner.
    if (scripted.version.empty() || scripted.version.size() > 40) {
        throw Refusal(updater.at("version") + " is not a version of 1 to 40 bytes");
    }
    const auto build = updater.integer("build", 1, 999999999);
    if (!build) {
        throw Refusal(updater.at("build") + " is missing");
    }
    scripted.build = *build;
    scripted.installer = updater.boolean("installer", false);
    return scripted;
}

// Shared by readWorld and scriptedUpdater so that both accept the same top-level names. The result
// refers to the document, so it must not be used after the document is gone.
Members desktopMembers(const nlohmann::json &document) {
    return Members(document, "the desktop",
                   {"displays", "mainDisplayID", "separateSpaces", "systemDock", "applications",
                    "installedApplications", "windows", "permissions", "input", "activeSpace",
                    "updater"});
}

DesktopWorld readWorld(const nlohmann::json &document) {
    const Members members = desktopMembers(document);
    // Called for its refusals alone, with the result dropped: a wrong "updater" refuses the
    // desktop even though the world holds nothing of it.
    readUpdater(members);
    const DesktopWorld standard = DesktopWorld::standard();
    DesktopWorld world;
    std::set<std::uint32_t> ids;
    // Counted before a display is read, so an overlong list costs no work. A value that is not a
    // list skips this test and is refused by eachOf below.
    if (const auto *displays = members.find("displays");
        displays != nullptr && displays->is_array() &&
        displays->size() > DesktopFile::maxDisplays) {
        throw Refusal(members.at("displays") + " lists " + std::to_string(displays->size()) +
                      " displays, more than the " + std::to_string(DesktopFile::maxDisplays) +
                      " a desktop may have");
    }
    // Running total over the displays read so far. A display of 2000 by 1000 points at scale 2
    // adds 8,000,000 pixels; the limit of 2^34 is 17,179,869,184, so 2147 of them fit and the next
    // one is refused.
    double pixels = 0;
    members.eachOf("displays", [&](const nlohmann::json &value, const std::string &place) {
        world.displays.push_back(readDisplay(value, place));
        const SimulatedDisplay &display = world.displays.back();
        // insert reports whether the ID was new, so the message points at the later of two
        // displays with one ID.
        if (!ids.insert(display.id).second) {
            throw Refusal(place + " repeats the display ID " + std::to_string(display.id));
        }
        // In doubles, which cannot overflow here: a sum past the limit stops the reading.
        pixels +=
            display.frame.size.width * display.scale * display.frame.size.height * display.scale;
        if (pixels > static_cast<double>(DesktopFile::maxPixels)) {
            throw Refusal(members.at("displays") + " hold more than the " +
                          std::to_string(DesktopFile::maxPixels) +
                          " pixels a desktop may have (at " + place + ")");
        }
    });
    world.mainDisplayID = members.identifier("mainDisplayID");
    world.separateSpaces = members.boolean("separateSpaces", true);
    // Null leaves the world's dock as a new DesktopWorld has it. A left-out member takes the dock
    // of DesktopWorld::standard(), not of DesktopFile::standard(), so the move to the left edge
    // applies only when there is no file.
    if (const auto *dock = members.find("systemDock")) {
        if (!dock->is_null()) {
            world.systemDock = readSystemDock(*dock, members.at("systemDock"));
        }
    } else {
        world.systemDock = standard.systemDock;
    }
    // An empty list means that no application runs, while a left-out one brings in the standard
    // ones. eachOf treats both alike, hence the test.
    if (members.find("applications") != nullptr) {
        members.eachOf("applications", [&](const nlohmann::json &value, const std::string &place) {
            world.applications.push_back(readApplication(value, place));
        });
    } else {
        world.applications = standard.applications;
    }
    // The standard applications are always installed; one listed at the same path takes the
    // place of the standard one.
    world.installed = DesktopFile::standardApplications();
    members.eachOf(
        "installedApplications", [&](const nlohmann::json &value, const std::string &place) {
            InstalledApplication listed = readInstalled(value, place);
            // The search also covers entries added earlier in this loop, so of two listed at one
            // path the later wins. The whole entry is replaced: listing Safari's path without an
            // icon leaves it without one, not with the standard "globe".
            const auto same = std::find_if(world.installed.begin(), world.installed.end(),
                                           [&](const InstalledApplication &standing) {
                                               return standing.bundlePath == listed.bundlePath;
                                           });
            if (same != world.installed.end()) {
                *same = std::move(listed);
            } else {
                world.installed.push_back(std::move(listed));
            }
        });
    members.eachOf("windows", [&](const nlohmann::json &value, const std::string &place) {
        world.windows.push_back(readWindow(value, place));
    });
    if (const auto *permissions = members.find("permissions")) {
        // Permissions not named in the object are set to false here, and a null in place of the
        // object is refused.
        const Members granted(*permissions, members.at("permissions"),
                              {"accessibility", "screenCapture", "automation"});
        world.accessibilityTrusted = granted.boolean("accessibility", false);
        world.screenCaptureGranted = granted.boolean("screenCapture", false);
        granted.eachOf("automation", [&](const nlohmann::json &target, const std::string &at) {
            if (!target.is_string()) {
                throw Refusal(at + " is not a bundle identifier");
            }
            world.automationGranted.insert(target.get<std::string>());
        });
    }
    if (const auto *input = members.find("input")) {
        const Members state(*input, members.at("input"),
                            {"pointer", "pressedButtons", "keyWindow", "activeApplication"});
        // Unlike in a rectangle, a left-out coordinate is 0, so {"x": 10} puts the pointer at (10,
        // 0).
        if (const auto *pointer = state.find("pointer")) {
            const Members point(*pointer, state.at("pointer"), {"x", "y"});
            world.input.pointer = {point.number("x").value_or(0), point.number("y").value_or(0)};
        }
        world.input.pressedButtons = static_cast<std::uint32_t>(
            state.integer("pressedButtons", 0, std::numeric_limits<std::uint32_t>::max())
                .value_or(0));
        world.input.keyWindow = state.identifier("keyWindow");
        world.input.activeApplication = state.processID("activeApplication");
    }
    world.activeSpace = members.identifier("activeSpace").value_or(1);
    return world;
}

} // namespace

// Builds a new list on each call, so readWorld can change its copy freely. The paths are also the
// keys by which a listed application finds the one it replaces, compared byte for byte.
std::vector<InstalledApplication> DesktopFile::standardApplications() {
    const auto app = [](std::string path, std::string bundleID, std::string name,
                        std::string icon) {
        return InstalledApplication{.bundlePath = std::move(path),
                                    .bundleID = std::move(bundleID),
                                    .name = std::move(name),
                                    .icon = std::move(icon)};
    };
    return {
        app("/System/Library/CoreServices/Finder.app", "com.apple.finder", "Finder", "folder.fill"),
        app("/Applications/Safari.app", "com.apple.Safari", "Safari", "globe"),
        app("/Applications/Slack.app", "com.tinyspeck.slackmacgap", "Slack", "message.fill"),
        app("/System/Applications/Mail.app", "com.apple.mail", "Mail", "envelope.fill"),
        app("/System/Applications/Calendar.app", "com.apple.iCal", "Calendar", "calendar"),
        app("/System/Applications/Notes.app", "com.apple.Notes", "Notes", "pencil"),
        app("/System/Applications/Music.app", "com.apple.Music", "Music", "music.note"),
        app("/System/Applications/Clock.app", "com.apple.clock", "Clock", "clock"),
        app("/System/Applications/System Settings.app", "com.apple.systempreferences",
            "System Settings", "gearshape.fill"),
        app("/System/Applications/Utilities/Terminal.app", "com.apple.Terminal", "Terminal",
            "terminal.fill"),
        app("/System/Applications/Utilities/Activity Monitor.app", "com.apple.ActivityMonitor",
            "Activity Monitor", "cpu"),
    };
}

// Relies on DesktopWorld::standard() having a system dock whose preferences are a dictionary,
// since the orientation is written into it without a test.
DesktopWorld DesktopFile::standard() {
    DesktopWorld world = DesktopWorld::standard();
    world.installed = standardApplications();
    (*world.systemDock->preferences->dictionary())["orientation"] = "left";
    return world;
}

// Needs no file, so a description can be checked before it is saved. The result owns its texts and
// does not refer to `text` afterwards.
std::variant<DesktopWorld, std::string> DesktopFile::parse(std::string_view text) {
    try {
        return readWorld(parseDocument(text));
    } catch (const DecodingError &error) {
        return std::string(error.what());
    } catch (const Refusal &refusal) {
        return std::string(refusal.what());
    }
}

std::optional<DesktopFile::ScriptedUpdater> DesktopFile::scriptedUpdater(Files &files,
                                                                         const Path &file) {
    // Asking for one byte more than allowed shows whether the file is too long without loading all
    // of it: 1,048,576 bytes are accepted, 1,048,577 are not.
    auto bytes = files.read(file, maxBytes + 1);
    if (!bytes || bytes->size() > maxBytes) {
        return std::nullopt;
    }
    try {
        const nlohmann::json document = parseDocument(
            std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
        // The world is dropped; this call makes sure that an error anywhere else, such as a
        // repeated display ID, also leaves the updater out. Without it, the updater could be used
        // beside a desktop that `read` refuses.
        readWorld(document);
        return readUpdater(desktopMembers(document));
    } catch (const DecodingError &) {
        return std::nullopt;
    } catch (const Refusal &) {
        return std::nullopt;
    }
}

// Does not report failure through its type: a refusal is a world without a desktop whose `refusal`
// is set, so callers have to look there to tell it from a file that lists no displays.
DesktopWorld DesktopFile::read(Files &files, const Path &file) {
    // The reason names the file, since whoever reads it (a warning of the control command, the
    // application's log) would otherwise not know which description to mend.
    const auto refused = [&file](const std::string &reason) {
        DesktopWorld world = DesktopWorld::none();
        // A file name is a string of bytes that need not be valid UTF-8, so it is repaired before
        // it becomes part of a message.
        world.refusal = "the simulated desktop " + unicode::repairUtf8(file.native()) +
                        " is refused: " + reason;
        return world;
    };
    auto bytes = files.read(file, maxBytes + 1);
    if (!bytes) {
        // Only a file that does not exist gives the standard desktop. Other errors, such as a
        // denied permission, are refusals, so that an existing description is not silently
        // replaced by the standard one.
        if (bytes.error().code == ENOENT) {
            return standard();
        }
        return refused("it cannot be read (" + bytes.error().text + ")");
    }
    if (bytes->size() > maxBytes) {
        return refused("it is larger than " + std::to_string(maxBytes) + " bytes");
    }
    // The view points into `bytes`, which therefore has to stay alive until `parse` returns.
    auto parsed =
        parse(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
    if (auto *world = std::get_if<DesktopWorld>(&parsed)) {
        return std::move(*world);
    }
    // The variant has two alternatives and the world was ruled out above, so this get cannot
    // throw.
    return refused(std::get<std::string>(parsed));
}

} // namespace moorlane::platform::sim
