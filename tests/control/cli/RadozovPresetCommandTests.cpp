// Presets through the built program: saved into a slot, loaded back over a changed screen, with
// the targets the preset opens handed to the simulated desktop.
#include "tests/control/cli/RadozovCommand.h"

#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::docksIn;
using testing::Outcome;

class RadozovPresetCommand : public testing::RadozovCommand {
  protected:
    // Gives the stored preset named `name` the targets (their JSON objects, joined by commas), as
    // the settings window does: no control call sets them.
    void setTargets(const std::string &name, const std::string &targets) const {
        std::string document = contentsOf(ownSettings());
        const std::string key = "\"name\": \"" + name + "\"";
        const std::size_t at = document.find(key);
        ASSERT_NE(at, std::string::npos) << document;
        document.insert(at + key.size(), ", \"openOnLoad\": [" + targets + "]");
        std::ofstream(ownSettings(), std::ios::binary | std::ios::trunc) << document;
    }

    static std::string text(const JSONValue &value) {
        return value.stringValue() ? *value.stringValue() : value.serialized();
    }
};

TEST_F(RadozovPresetCommand, SaveAPresetThenLoadItBackWithItsTargets) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const Outcome saved = run({"preset", "save", "1", "Office"});
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("as preset Office in slot 1. radozov undo brings the previous slot "
                             "content back."),
              std::string::npos)
        << saved.out;
    const std::size_t stored = docksIn(json(run({"docks", "--json"})));

    const Outcome listed = run({"preset", "list", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const JSONValue first = *(*json(listed)["presets"])[0];
    EXPECT_EQ(text(*first["name"]), "Office");
    EXPECT_EQ(first["loaded"]->boolValue(), true);

    // The screen moves on: another dock.
    ASSERT_EQ(run({"dock", "add", "side", "top"}).status, 0);
    EXPECT_EQ(docksIn(json(run({"docks", "--json"}))), stored + 1);
    temp.write("home/Documents/run.sh", "echo hello\n");
    setTargets("Office",
               R"({"id": "A0000000-0000-4000-8000-000000000001", "kind": "app", "path": ")" +
                   (home() / "Applications/Atlas.app").native() +
                   R"("}, {"id": "A0000000-0000-4000-8000-000000000002", "kind": "app",
                   "path": "/nowhere/Gone.app"}, {"id": "A0000000-0000-4000-8000-000000000003",
                   "kind": "file", "path": ")" +
                   (home() / "Documents/run.sh").native() + R"("})");

    const Outcome loaded = run({"preset", "load", "1", "--json"});
    ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    const JSONValue result = json(loaded);
    EXPECT_EQ(result["changed"]->boolValue(), true);
    const std::string summary = text(*result["summary"]);
    EXPECT_TRUE(summary.starts_with("Loaded preset Office from slot 1: ")) << summary;
    EXPECT_NE(summary.find("dock side/top removed"), std::string::npos) << summary;
    EXPECT_NE(summary.find("radozov undo takes this back. Opened 1 item set to open with this "
                           "preset."),
              std::string::npos)
        << summary;
    const JSONValue &payload = result;
    EXPECT_EQ(payload["opened"]->serialized(), "1") << loaded.out;
    EXPECT_EQ(payload["not_found"]->serialized(), R"(["Gone"])");
    EXPECT_EQ(payload["not_opened"]->serialized(), R"(["run"])");
    EXPECT_EQ(docksIn(json(run({"docks", "--json"}))), stored);

    // A dry run names the same targets but opens nothing.
    const Outcome dry = run({"preset", "load", "1", "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(json(dry)["opened"], nullptr) << dry.out;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
