// radozov undo and radozov history end to end: the kept states of real calls, written back byte
// for byte by real processes.
#include "tests/control/cli/RadozovCommand.h"

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::Outcome;
using testing::RadozovCommand;

// The "id" of every snapshot a history result lists, in its order.
std::vector<std::string> snapshotIDs(const JSONValue &result) {
    std::vector<std::string> ids;
    const JSONValue *snapshots = result["snapshots"];
    if (snapshots == nullptr || snapshots->arrayValue() == nullptr) {
        ADD_FAILURE() << result.serialized();
        return ids;
    }
    for (const JSONValue &snapshot : *snapshots->arrayValue()) {
        ids.push_back(*snapshot["id"]->stringValue());
    }
    return ids;
}

TEST_F(RadozovCommand, UndoGivesBackTheFileAsItWasAndUndoOnceMoreTheChange) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const std::string withDock = contentsOf(ownSettings());
    const Outcome added = run({"item", "add", "--dock", "main/top", "Atlas"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    const std::string withItem = contentsOf(ownSettings());
    ASSERT_NE(withItem, withDock);

    const Outcome undone = run({"undo"});
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(contentsOf(ownSettings()), withDock) << "byte for byte as before the last change";
    EXPECT_NE(undone.out.find("radozov item add"), std::string::npos) << undone.out;
    EXPECT_NE(undone.out.find("radozov undo once more takes this back"), std::string::npos)
        << undone.out;

    const Outcome redone = run({"undo", "--json"});
    ASSERT_EQ(redone.status, 0) << redone.out << redone.err;
    EXPECT_EQ(contentsOf(ownSettings()), withItem) << "the change is back";

    // Newest first: the states before the second undo, the first undo, the item and the dock.
    const Outcome listed = run({"history", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(snapshotIDs(json(listed)), (std::vector<std::string>{"h4", "h3", "h2", "h1"}))
        << listed.out;
    const std::string text = run({"history"}).out;
    EXPECT_LT(text.find("radozov undo"), text.find("radozov item add")) << text;
    EXPECT_LT(text.find("radozov item add"), text.find("radozov dock add")) << text;
}

// The settings text with the switch for changes by assistants set to `on`.
std::string withAssistantAccess(std::string text, bool on) {
    const std::size_t key = text.find("\"assistantAccess\"");
    const std::size_t value = text.find_first_of("tf", key + 17);
    if (key == std::string::npos || value == std::string::npos) {
        ADD_FAILURE() << text;
        return text;
    }
    text.replace(value, text[value] == 't' ? 4 : 5, on ? "true" : "false");
    return text;
}

TEST_F(RadozovCommand, UndoNeverChangesTheSwitchForAssistants) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    ASSERT_EQ(run({"item", "add", "--dock", "main/top", "Atlas"}).status, 0);
    const std::string current = contentsOf(ownSettings());

    // Switched off by the user: undo is refused and the file stays as it is.
    temp.write(ownSettings().lexically_relative(temp.path()), withAssistantAccess(current, false),
               0600);
    const Outcome refused = run({"undo"});
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_EQ(contentsOf(ownSettings()), withAssistantAccess(current, false));

    // A kept state with the switch off (an older file's) comes back with the switch as the
    // user has it now.
    temp.write(ownSettings().lexically_relative(temp.path()), current, 0600);
    const std::vector<std::string> kept = history(ownSettings());
    ASSERT_EQ(kept.size(), 2u);
    const Path folder = ownSettings().parent_path() / "history";
    std::string name = kept.back();
    const std::size_t number = std::string("settings.tabs-v4.").size();
    name.replace(number, 6, "000009");
    temp.write(folder.lexically_relative(temp.path()) / name,
               withAssistantAccess(contentsOf(folder / kept.front()), false), 0600);
    const Outcome undone = run({"undo", "--json"});
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(contentsOf(ownSettings()), withAssistantAccess(contentsOf(ownSettings()), true));
    EXPECT_NE(contentsOf(ownSettings()), current) << "the kept state was restored";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
