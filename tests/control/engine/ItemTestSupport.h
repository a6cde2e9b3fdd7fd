// A fake machine for the item tests: a home folder with a few folders and files, and some
// installed applications.
//
//     auto machine = testing::itemMachine();
//     ItemConstruction make(*machine, CallStyle::tool);
//     ControlError error = testing::controlErrorOf([&] { make.makeItem("Nope", {}, "target"); });
#pragma once

#include "control/foundation/ControlError.h"
#include "tests/control/foundation/ControlErrorTesting.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace moorlane::testing {

inline std::shared_ptr<FakeControlEnvironment> itemMachine() {
    auto machine = std::make_shared<FakeControlEnvironment>();
    machine->applications = {
        {"/Applications/Safari.app", "com.apple.Safari", "Safari"},
        {"/Applications/Mail.app", "com.apple.mail", "Mail"},
        {"/Applications/Pages.app", "com.apple.iWork.Pages", "Pages"},
        {"/Applications/Numbers.app", "com.apple.iWork.Numbers", "Numbers"},
        {"/home/tester/Downloads/Tool.app", "org.example.tool", "Tool"},
    };
    machine->items = {
        {"/home/tester", {DockItemKind::folder, "tester", {}}},
        {"/home/tester/Downloads", {DockItemKind::folder, "Downloads", {}}},
        {"/home/tester/Documents", {DockItemKind::folder, "Documents", {}}},
        {"/home/tester/Projects", {DockItemKind::folder, "Projects", {}}},
        {"/home/tester/build.sh", {DockItemKind::file, "build.sh", {}}},
        {"/home/tester/notes.txt", {DockItemKind::file, "notes.txt", {}}},
        // An application bundle the application lookup does not know.
        {"/opt/Odd.app", {DockItemKind::app, "Odd", std::string("org.example.odd")}},
    };
    return machine;
}

inline void sandbox(FakeControlEnvironment &machine) {
    machine.facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
}

} // namespace moorlane::testing
