// Damaged documents fed to the settings reader: each must be read, repaired or refused with one
// of the reader's errors, never crash, hang or come back in a form that cannot be written.
#include "core/icons/AppIconAssets.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsReadError.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <random>

namespace moorlane {
namespace {

using namespace moorlane::testing;
using nlohmann::json;

// Documents of every form the reader knows, with enough inside (tab sets, groups, presets,
// older lists) for mutations to reach every reader.
std::vector<json> seedDocuments() {
    DockSettings current = everythingSet();
    current.version = current.schemaVersion = DockSettings::currentVersion;
    current.schema = DockSettings::schemaName;
    DockItem group = DockItem::group("Tools", {DockItem::app("/Applications/Mail.app"),
                                               DockItem::app("/Applications/Notes.app")});
    current.sharedTabs.tabs[0].layout.items.push_back(group);
    current.sharedTabs.tabs[0].layout.items.push_back(DockItem::trash());
    DockSettings inner;
    inner.docks = current.docks;
    current.presets[0].content = PresetContent::capturing(inner);
    current.docks[0].selectedSharedTabID = current.sharedTabs.tabs[0].id;
    const json tabs = encodeValue(current);

    json schemaFour = tabs;
    schemaFour["schemaVersion"] = 4;

    const json item = {{"kind", "app"}, {"path", "/Applications/Mail.app"}, {"name", "Mail"}};
    const json groupItem = {
        {"kind", "group"}, {"name", "G"}, {"members", json::array({item, {{"kind", "trash"}}})}};
    const json displays = {
        {"displays",
         {{"one", {{"uuid", "U1"}, {"name", "Main"}}},
          {"two", {{"uuid", "U2"}, {"edge", "left"}, {"enabled", false}}}}},
        {"mode", "individual"},
        {"displayLayouts", {{"one", {{"items", json::array({item, groupItem})}}}}},
        {"sharedLayout", {{"items", json::array({item, item})}}},
        {"hideInFullScreen", true},
        {"iconSize", 300},
        {"presets", json::array({{{"slot", 1}, {"name", "A"}, {"content", {{"iconSize", 40}}}},
                                 {{"slot", 1}, {"name", "a"}, {"content", json::object()}},
                                 {{"slot", 7}, {"content", json::object()}}})},
    };

    json olderDock = encodeValue(current.docks[0]);
    olderDock.erase("ownTabs");
    olderDock.erase("id");
    olderDock["items"] = {{"items", json::array({item, groupItem})}};
    const json docks = {{"docks", json::array({olderDock, olderDock})},
                        {"knownDisplays", {{"DISPLAY-1", "Studio"}}},
                        {"sharedLayout", {{"items", json::array({groupItem})}}}};
    return {tabs, schemaFour, displays, docks};
}

// Every value in the document, found by walking it; pointers into `document`.
void collect(json &value, std::vector<json *> &all) {
    all.push_back(&value);
    if (value.is_object() || value.is_array()) {
        for (auto &child : value) {
            collect(child, all);
        }
    }
}

void collectIDs(json &value, std::vector<json *> &ids) {
    if (value.is_object()) {
        for (auto &[key, child] : value.items()) {
            if ((key == "id" || key == "primaryTabID") && child.is_string()) {
                ids.push_back(&child);
            } else {
                collectIDs(child, ids);
            }
        }
    } else if (value.is_array()) {
        for (auto &child : value) {
            collectIDs(child, ids);
        }
    }
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

    json oddValue() {
        switch (below(16)) {
        case 0:
            return nullptr;
        case 1:
            return true;
        case 2:
            return 0;
        case 3:
            return -1;
        case 4:
            return 1e308;
        case 5:
            return -1e308;
        case 6:
            return std::numeric_limits<std::int64_t>::max();
        case 7:
            return std::numeric_limits<std::int64_t>::min();
        case 8:
            return std::numeric_limits<std::uint64_t>::max();
        case 9:
            return 3.5;
        case 10:
            return "";
        case 11:
            return "top";
        case 12:
            return json::array();
        case 13:
            return json::object();
        case 14: {
            // Nested near and past the depth a reader accepts.
            json nested = "x";
            const std::size_t depth = 100 + below(60);
            for (std::size_t i = 0; i < depth; ++i) {
                nested = i % 2 ? json::array({nested}) : json{{"items", nested}};
            }
            return nested;
        }
        default:
            return std::string(below(300), 'a');
        }
    }

    // One structural change to the parsed document.
    void mutate(json &document) {
        std::vector<json *> all;
        collect(document, all);
        json &target = *all[below(all.size())];
        switch (below(6)) {
        case 0:
            target = oddValue();
            break;
        case 1:
            if (target.is_object() && !target.empty()) {
                auto member = target.begin();
                std::advance(member, static_cast<std::ptrdiff_t>(below(target.size())));
                target.erase(member);
            }
            break;
        case 2: {
            std::vector<json *> ids;
            collectIDs(document, ids);
            if (ids.size() >= 2) {
                *ids[below(ids.size())] = *ids[below(ids.size())];
            }
            break;
        }
        case 3:
            // Repeated entries: repeated IDs, and lists past their limits.
            if (target.is_array() && !target.empty()) {
                const json copy = target[below(target.size())];
                const std::size_t times = 1 + below(below(8) == 0 ? 70 : 3);
                for (std::size_t i = 0; i < times; ++i) {
                    target.push_back(copy);
                }
            }
            break;
        case 4:
            if (target.is_object()) {
                target[std::string(1, static_cast<char>('a' + below(26)))] = oddValue();
            }
            break;
        default:
            if (target.is_string()) {
                target = target.get<std::string>() + "\u200b";
            } else if (target.is_number()) {
                target = -target.get<double>() * 1e10;
            }
        }
    }

    // One change to the bytes.
    void mutateText(std::string &text) {
        if (text.empty()) {
            return;
        }
        switch (below(4)) {
        case 0:
            text.resize(below(text.size()));
            break;
        case 1:
            text[below(text.size())] = static_cast<char>(random_() & 0xff);
            break;
        case 2:
            text.insert(below(text.size()), "1e400");
            break;
        default: {
            // A member repeated; the parser keeps the last.
            const std::size_t at = text.find("\"docks\"");
            if (at != std::string::npos) {
                text.insert(at, "\"docks\": 5, ");
            }
        }
        }
    }

  private:
    std::mt19937_64 random_;
};

enum class Outcome { read, refused };

// Reads with the given context; the errors the reader is documented to throw are refusals. A
// document read is written, and with `readBack` read again: written once more it must not change
// (the sanitizer build is slow, so not every case pays for the second read).
Outcome readOnce(const std::string &text, DecodeContext context, bool readBack,
                 std::string &failure) {
    try {
        const DockSettings settings = decodeValue<DockSettings>(parseDocument(text), context);
        if (settings.version != 5 || settings.schemaVersion != 5 ||
            settings.schema != DockSettings::schemaName) {
            failure = "the version fields are not the current ones";
        }
        const std::string once = writeDocument(encodeValue(settings));
        if (encodeDocument(settings).text() != once) {
            failure = "the document writer and the JSON writer differ";
        }
        if (readBack) {
            const std::string twice =
                writeDocument(encodeValue(decodeValue<DockSettings>(parseDocument(once))));
            if (once != twice) {
                failure = "a read document changes when read back:\n" + once + "\n---\n" + twice;
            }
        }
        return Outcome::read;
    } catch (const DecodingError &) {
    } catch (const CanonicalStructureError &) {
    } catch (const SettingsReadError &) {
    } catch (const AppIconAssetError &) {
    } catch (const DecodeLedger::TooManyDropped &) {
    } catch (const std::exception &error) {
        failure = std::string("unexpected error: ") + error.what();
    }
    return Outcome::refused;
}

TEST(DocumentReadingFuzz, DamagedDocumentsAreReadRepairedOrRefused) {
    const std::vector<json> seeds = seedDocuments();
    Mutator mutator(0x5eed0f5e77195ULL);
    constexpr int cases = 2000;
    int read = 0;
    for (int n = 0; n < cases; ++n) {
        json document = seeds[mutator.below(seeds.size())];
        const std::size_t changes = 1 + mutator.below(3);
        for (std::size_t i = 0; i < changes; ++i) {
            mutator.mutate(document);
        }
        std::string text = writeCompact(document);
        if (mutator.below(4) == 0) {
            mutator.mutateText(text);
        }

        DecodeLedger ledger;
        LegacyIdentityContext context(Url::fileURL("/tmp/fuzz/settings.json"), "Dock");
        const std::size_t mode = mutator.below(4);
        const DecodeContext decodeContext{mode & 1 ? &ledger : nullptr,
                                          mode & 2 ? &context : nullptr};
        std::string failure;
        if (readOnce(text, decodeContext, n % 4 == 0, failure) == Outcome::read) {
            ++read;
        }
        if (!failure.empty()) {
            ADD_FAILURE() << "case " << n << ": " << failure << "\ndocument: " << text;
            break;
        }
    }
    // The mutations must leave a good share readable, or the readers behind the header go
    // untested.
    EXPECT_GT(read, cases / 10);
}

} // namespace
} // namespace moorlane
