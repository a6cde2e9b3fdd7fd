/*
 * Checks how SettingsReader::describe words an exception in one line: the path first where the
 * error has one, then what went wrong. Each case keeps its exception in an exception_ptr, which
 * preserves its real type. The loop rethrows it inside describeThrown, which passes it on to
 * describe as a plain std::exception.
 */
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Catching by reference keeps the thrown object whole, so describe can still tell the kinds apart.
// A copy caught by value would be cut down to std::exception.
std::string describeThrown(const std::function<void()> &raise) {
    try {
        raise();
    } catch (const std::exception &error) {
        return SettingsReader::describe(error);
    }
    return "nothing thrown";
}

TEST(SettingsReaderDescribe, WordsEachKindOfReadProblem) {
    // The expected text keeps the 198 letters and one two-byte character, 200 bytes in all. The
    // cut falls between characters, so no half of the second one is left.
    const std::string longReason = std::string(198, 'a') + "\xC3\xA9\xC3\xA9"; // 202 bytes
    // In the last case the escape byte is dropped and the printable "[31m" stays, so a terminal
    // would show it as text and not switch colour.
    const struct {
        std::exception_ptr error;
        std::string text;
    } cases[] = {
        {std::make_exception_ptr(CanonicalStructureError("docks[0].ownTabs", "x")),
         "docks[0].ownTabs: x"},
        {std::make_exception_ptr(TabError::capacityExceeded("sharedTabs.tabs", 12, 13)),
         "sharedTabs.tabs: 13 where at most 12 fit"},
        {std::make_exception_ptr(TabError::invalidStructure("docks[1].edge")),
         "docks[1].edge: invalid structure"},
        {std::make_exception_ptr(TabError::of(TabError::Kind::missingDock)), "missingDock"},
        {std::make_exception_ptr(DecodeLedger::TooManyDropped()),
         "more than 1000 entries cannot be read"},
        {std::make_exception_ptr(SettingsStore::StoreError::notReadable()),
         "not a regular file, or larger than 4194304 bytes"},
        {std::make_exception_ptr(SettingsReadError::unsupportedSchema(7)),
         "it is tabs schema 7, written by a later version"},
        {std::make_exception_ptr(SettingsReadError::recoveryRequired(longReason)),
         std::string(198, 'a') + "\xC3\xA9"},
        {std::make_exception_ptr(DecodingError(DecodingError::Kind::keyNotFound, {},
                                               "No value associated with key \"docks\".", "docks")),
         "No value associated with key \"docks\". (missing docks)"},
        {std::make_exception_ptr(
             DecodingError(DecodingError::Kind::dataCorrupted,
                           {CodingKey::key("docks"), CodingKey::at(2), CodingKey::key("x")},
                           "bad\x1b[31m value")),
         "docks[2].x: bad[31m value"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(describeThrown([&] { std::rethrow_exception(c.error); }), c.text);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
