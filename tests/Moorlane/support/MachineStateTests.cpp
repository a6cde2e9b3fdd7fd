// Per-machine state: every key with its type, values of the wrong type read as absent, bytes as
// Base64 in the defaults, and the memory of a process that does not persist.
#include "Moorlane/support/MachineState.h"

#include "platform/files/Files.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "platform/system/UserDefaults.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Key = MachineState::Key;

// Leaves the process-wide state as it found it: not persisting, nothing in memory.
struct MachineStateScope {
    // Memory is cleared first, so values left by earlier code in this process cannot answer a read
    // in the new mode.
    explicit MachineStateScope(bool persists) {
        MachineState::forgetMemory();
        MachineState::setPersists(persists);
    }
    ~MachineStateScope() {
        MachineState::setPersists(false);
        MachineState::forgetMemory();
    }
};

// Decides which value write() stores and which reader is expected to answer: a truth value, one
// string, a list of strings or raw bytes.
enum class Type { flag, text, texts, data };

// Pairs a key with its name in the defaults and the one type it is stored as.
struct KeyCase {
    Key key;
    const char *raw;
    Type type;
};

// The order must match the enum's, since the entries are compared index by index. A new key needs
// a row at the same position, with the type its callers store.
constexpr KeyCase everyKey[] = {
    {Key::hideSystemDockConfirmed, "hideSystemDockConfirmed", Type::flag},
    {Key::pinSystemDockConfirmed, "pinSystemDockConfirmed", Type::flag},
    {Key::screenCaptureDeclined, "screenCaptureDeclined", Type::flag},
    {Key::lastEvaluatedDisplaySet, "lastEvaluatedDisplaySet", Type::texts},
    {Key::lastSystemDockEdge, "lastSystemDockEdge", Type::text},
    {Key::explainedSystemDockArrival, "explainedSystemDockArrival", Type::flag},
    {Key::systemDockFileBookmark, "systemDockFileBookmark", Type::data},
    {Key::reviewFirstUseDay, "reviewFirstUseDay", Type::text},
    {Key::reviewLastActiveDay, "reviewLastActiveDay", Type::text},
    {Key::reviewActiveDays, "reviewActiveDays", Type::text},
    {Key::reviewAskedVersion, "reviewAskedVersion", Type::text},
    {Key::lastLaunchedVersion, "lastLaunchedVersion", Type::text},
    {Key::weatherTransferConsent, "weatherTransferConsent", Type::flag},
    {Key::localDiagnosticsEnabled, "localDiagnosticsEnabled", Type::flag},
    {Key::declinedMoveToApplicationsPath, "declinedMoveToApplicationsPath", Type::text},
};

// Holds a zero byte and bytes above 0x7f, so handling them as a C string or as UTF-8 text would
// not bring them back unchanged.
const Bytes someBytes{0x00, 0xff, 0x10, 0x80};

// Stores one fixed value per type. expectReadsBackOnlyAsItsType repeats the same values, so the
// two must be changed together.
void write(const KeyCase &c) {
    switch (c.type) {
    case Type::flag:
        MachineState::set(true, c.key);
        break;
    case Type::text:
        MachineState::set("2024-03-09", c.key);
        break;
    case Type::texts:
        // The setters for lists and bytes are called with an optional, whose empty state means
        // removal; naming the type also selects the overload.
        MachineState::set(std::optional<std::vector<std::string>>({"A", "B"}), c.key);
        break;
    case Type::data:
        MachineState::set(std::optional<Bytes>(someBytes), c.key);
        break;
    }
}

// Reads the key with every reader: only the one of its type answers.
void expectReadsBackOnlyAsItsType(const KeyCase &c) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(MachineState::optionalBool(c.key),
              c.type == Type::flag ? std::optional<bool>(true) : std::nullopt);
    // This reader has no absent state: a missing value or one of another type reads as false. As
    // flags are written as true, the result equals "is a flag".
    EXPECT_EQ(MachineState::boolean(c.key), c.type == Type::flag);
    EXPECT_EQ(MachineState::string(c.key),
              c.type == Type::text ? std::optional<std::string>("2024-03-09") : std::nullopt);
    EXPECT_EQ(MachineState::strings(c.key),
              c.type == Type::texts ? std::optional<std::vector<std::string>>({"A", "B"})
                                    : std::nullopt);
    EXPECT_EQ(MachineState::data(c.key),
              c.type == Type::data ? std::optional<Bytes>(someBytes) : std::nullopt);
}

TEST(MachineState, KeysAreTheDefaultsKeysInOrder) {
    // Must stop the test on a mismatch, because the loop below indexes the enum's entries with the
    // table's length.
    ASSERT_EQ(rawEnumEntries<Key>().size(), std::size(everyKey));
    for (std::size_t i = 0; i < std::size(everyKey); ++i) {
        EXPECT_EQ(rawEnumEntries<Key>()[i].value, everyKey[i].key);
        EXPECT_EQ(rawValue(everyKey[i].key), everyKey[i].raw);
    }
    // A name that is no key gives an empty result instead of some default key.
    EXPECT_FALSE(fromRaw<Key>("screenCaptureRequested"));
}

TEST(MachineState, EveryKeyRoundTripsThroughTheDefaults) {
    SimulatedApplication app;
    // Declared after the application, so it is destroyed first and resets the shared state while
    // the application still exists.
    const MachineStateScope scope(true);
    for (const KeyCase &c : everyKey) {
        write(c);
        expectReadsBackOnlyAsItsType(c);
    }
    // What the defaults hold: a flag as a flag, bytes as Base64.
    platform::UserDefaults &defaults = *app.record->defaults;
    EXPECT_EQ(defaults.value("weatherTransferConsent"), nlohmann::json(true));
    // Bytes are wrapped in an object with the member "$data", which tells them from plain text. 00
    // ff 10 becomes "AP8Q" and the remaining 80 becomes "gA==". The nested braces build an object,
    // while the flat ones in the next check build an array.
    EXPECT_EQ(defaults.value("systemDockFileBookmark"), nlohmann::json({{"$data", "AP8QgA=="}}));
    EXPECT_EQ(defaults.value("lastEvaluatedDisplaySet"), nlohmann::json({"A", "B"}));
}

TEST(MachineState, MissingAndWrongTypesReadAsAbsent) {
    SimulatedApplication app;
    const MachineStateScope scope(true);
    platform::UserDefaults &defaults = *app.record->defaults;

    EXPECT_EQ(MachineState::optionalBool(Key::localDiagnosticsEnabled), std::nullopt);
    EXPECT_FALSE(MachineState::boolean(Key::localDiagnosticsEnabled));

    // Each value is close to the right type but not of it: a 1 is no flag, one number spoils a
    // whole list, and Base64 text without the "$data" wrapper is text, not bytes. A false is not
    // turned into text, though numbers are.
    defaults.set("hideSystemDockConfirmed", 1);
    defaults.set("lastEvaluatedDisplaySet", nlohmann::json({"A", 2}));
    defaults.set("systemDockFileBookmark", "AP8QgA==");
    defaults.set("reviewActiveDays", 12);
    defaults.set("reviewAskedVersion", 1.5);
    defaults.set("lastSystemDockEdge", false);
    EXPECT_EQ(MachineState::optionalBool(Key::hideSystemDockConfirmed), std::nullopt);
    EXPECT_FALSE(MachineState::boolean(Key::hideSystemDockConfirmed));
    EXPECT_EQ(MachineState::strings(Key::lastEvaluatedDisplaySet), std::nullopt);
    EXPECT_EQ(MachineState::data(Key::systemDockFileBookmark), std::nullopt);
    // Stored numbers read as their text.
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "12");
    EXPECT_EQ(MachineState::string(Key::reviewAskedVersion), "1.5");
    EXPECT_EQ(MachineState::string(Key::lastSystemDockEdge), std::nullopt);
}

TEST(MachineState, WritingNothingRemovesTheKey) {
    SimulatedApplication app;
    const MachineStateScope scope(true);
    MachineState::set("/Users/me/Downloads/Moorlane.app", Key::declinedMoveToApplicationsPath);
    // Shows that the value really reached the defaults; without it, the absence checked below
    // would prove nothing.
    ASSERT_TRUE(app.record->defaults->value("declinedMoveToApplicationsPath"));
    // An empty optional deletes the entry, so the defaults hold no null or empty string in its
    // place.
    MachineState::set(std::optional<std::string>(), Key::declinedMoveToApplicationsPath);
    EXPECT_EQ(app.record->defaults->value("declinedMoveToApplicationsPath"), std::nullopt);
    EXPECT_EQ(MachineState::string(Key::declinedMoveToApplicationsPath), std::nullopt);
}

TEST(MachineState, WithoutPersistingValuesStayInThisProcessesMemory) {
    SimulatedApplication app;
    const MachineStateScope scope(false);
    for (const KeyCase &c : everyKey) {
        write(c);
        expectReadsBackOnlyAsItsType(c);
        // The value was just read back, so with nothing in the defaults it must have come from
        // memory.
        EXPECT_EQ(app.record->defaults->value(c.raw), std::nullopt) << c.raw;
    }
    // Removal works on the memory as it does on the defaults.
    MachineState::set(std::optional<std::vector<std::string>>(), Key::lastEvaluatedDisplaySet);
    EXPECT_EQ(MachineState::strings(Key::lastEvaluatedDisplaySet), std::nullopt);
    // Switching persistence on reads the defaults, where nothing was written.
    MachineState::setPersists(true);
    // This flag was set to true in memory by the loop, so an empty result shows that memory is no
    // longer consulted and was not copied over.
    EXPECT_EQ(MachineState::optionalBool(Key::weatherTransferConsent), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(MachineState, TheRealDefaultsFileIsReadAgainAfterAnotherWriterChangedIt) {
    SimulatedApplication app;
    const Path folder = app.temp.path() / "home/.config/Moorlane";
    // The real defaults are built over the record's own files, so the replacement made below
    // through the same files reaches the very file they read.
    app.record->defaults = std::make_unique<platform::LinuxUserDefaults>(
        *app.record->files, *app.record->clock, *app.record->queues, folder);
    const MachineStateScope scope(true);

    MachineState::set("left", Key::lastSystemDockEdge);
    MachineState::set(std::optional<Bytes>(someBytes), Key::systemDockFileBookmark);
    // Reading before the outside change matters: the defaults have already served "left" once, so
    // "top" below cannot come from a kept value.
    EXPECT_EQ(MachineState::string(Key::lastSystemDockEdge), "left");

    // Another process rewrites the file as the defaults write it: a new file moved into place.
    const nlohmann::json written = {{"lastSystemDockEdge", "top"},
                                    {"reviewActiveDays", "3"},
                                    {"systemDockFileBookmark", {{"$data", "AQI="}}}};
    const std::string text = written.dump();
    // The file service takes bytes, so the JSON text is viewed as such without a copy; text must
    // live until the call returns.
    ASSERT_TRUE(app.record->files->replace(
        folder / "defaults.json",
        std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), {}));
    EXPECT_EQ(MachineState::string(Key::lastSystemDockEdge), "top");
    // This key was never written through MachineState here, so it shows that new entries are
    // picked up as well as changed ones.
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "3");
    // "AQI=" decodes to the two bytes 01 02, replacing the four written earlier.
    EXPECT_EQ(MachineState::data(Key::systemDockFileBookmark), (Bytes{0x01, 0x02}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
