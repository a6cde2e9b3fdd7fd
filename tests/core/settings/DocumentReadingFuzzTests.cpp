// Damaged documents fed to the settings reader: each must be read, repaired or refused with one
// of the reader's errors, never crash, hang or come back in a form that cannot be written; and
// read from the flat tree the store parses into, each gives what the library's value gives.
#include "core/icons/AppIconAssets.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsDocumentReader.h"
#include "core/settings/SettingsReadError.h"
#include "foundation/JSONParser.h"

#include "tests/core/settings/DocumentMutator.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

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

// The settings decoded from the flat tree of a text and from nlohmann's value of it: the same
// document, entries dropped and read issues, or the same error; empty when they agree.
std::string treeDisagreement(const std::string &text) {
    const std::optional<json> value = parseJSON(text, maxDocumentDepth);
    const std::optional<JsonTree> tree = parseTree(text, maxDocumentDepth);
    if (value.has_value() != tree.has_value()) {
        return "one parses, the other refuses";
    }
    if (!value) {
        return {};
    }
    using Decoded = std::variant<SettingsDocumentReader::DecodedDocument, std::string>;
    const auto decoded = [&](const auto &document) -> Decoded {
        try {
            return SettingsDocumentReader::decodeParsedDocument(
                document, Url::fileURL("/tmp/fuzz/settings.json"), "Dock");
        } catch (const DecodingError &error) {
            return renderCodingPath(error.codingPath()) + ": " + error.description();
        } catch (const std::exception &error) {
            return std::string(error.what());
        }
    };
    const Decoded fromTree = decoded(*tree);
    const Decoded fromValue = decoded(*value);
    if (fromTree.index() != fromValue.index()) {
        return "one decodes, the other fails";
    }
    if (const auto *failure = std::get_if<std::string>(&fromValue)) {
        const std::string &other = std::get<std::string>(fromTree);
        return *failure == other ? "" : "the errors differ: " + *failure + " / " + other;
    }
    const auto &a = std::get<0>(fromValue);
    const auto &b = std::get<0>(fromTree);
    const auto sameIssue = [](const SettingsReadIssue &x, const SettingsReadIssue &y) {
        return x.path == y.path && x.reason == y.reason && x.droppedItems == y.droppedItems;
    };
    const bool agree = a.settings == b.settings && a.dropped == b.dropped &&
                       std::ranges::equal(a.audit, b.audit, sameIssue) &&
                       std::ranges::equal(a.capacity, b.capacity, sameIssue);
    return agree ? "" : "the documents read differ";
}

TEST(DocumentReadingFuzz, DamagedDocumentsAreReadRepairedOrRefused) {
    const std::vector<json> seeds = seedDocuments();
    Mutator mutator(0x5eed0f5e77195ULL);
    constexpr int cases = 2000;
    int read = 0;
    for (int n = 0; n < cases; ++n) {
        const std::string text = mutator.damagedText(seeds);

        DecodeLedger ledger;
        LegacyIdentityContext context(Url::fileURL("/tmp/fuzz/settings.json"), "Dock");
        const std::size_t mode = mutator.below(4);
        const DecodeContext decodeContext{mode & 1 ? &ledger : nullptr,
                                          mode & 2 ? &context : nullptr};
        std::string failure;
        if (readOnce(text, decodeContext, n % 4 == 0, failure) == Outcome::read) {
            ++read;
        }
        // Every other case, as the sanitizer build is slow.
        if (failure.empty() && n % 2 == 1) {
            failure = treeDisagreement(text);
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

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
