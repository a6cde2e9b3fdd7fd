// A whole platform record on virtual time over one simulated desktop, for tests: the clock, main
// loop and queues of the VirtualTime; the real files under the test's temporary folder, whose
// "home" folder is $HOME, watched by a SimulatedFileWatch (fileWatch) that hears what the
// record's files and a live desktop's files change (Desktop::useFiles), and what the test emits;
// simulated bookmarks, Trash (trash), processes, signals, plug-ins and login item; user defaults in
// memory and a bundle whose information and texts the test sets (sim::SimulatedUserDefaults,
// sim::SimulatedAppBundle); the desktop's seams, events, dialogs, notes and the application's
// windows (the last four on a live desktop only). A live desktop follows its description through
// the record's watch:
//
//     desktop->follow(*platform->fileWatch, desktop->sharedFiles(), file);
//     platform->files->replace(file, bytes, {});   // taken over on the next turn
//
//     sim::VirtualTime time;
//     auto desktop = sim::Desktop::live(sim::DesktopWorld::standard(), time.mainLoop(),
//     time.clock()); auto platform = sim::makePlatform(time, *desktop, temp.path()); ScopedPlatform
//     installed(*platform);
//
// The record refers to the VirtualTime and the desktop, which must outlive it. The desktop is
// one made by Desktop's factories (it is held through its shared pointer).
#pragma once

#include "foundation/Path.h"
#include "platform/Platform.h"

#include <memory>

namespace moorlane::platform::sim {

class Desktop;
class VirtualTime;
struct SimulatedApplication;

// This process's pid in the simulated process table.
inline constexpr std::int32_t simulatedProcessID = 400;

// The application itself as a live desktop runs it: "Moorlane", an accessory, resident (a
// rewritten description leaves it running), under `pid`.
//
//     desktop->launch(sim::ownApplication());
SimulatedApplication ownApplication(std::int32_t pid = simulatedProcessID);

std::unique_ptr<Platform> makePlatform(VirtualTime &time, Desktop &desktop, const Path &tempRoot);

// Other applications' Accessibility over the desktop, reading the system dock's domain through
// whatever dock the record holds at the time (the record must outlive the client: it holds it).
std::unique_ptr<AXClient> axOverDesktop(std::shared_ptr<Desktop> desktop, Queues &queues,
                                        Platform &record);

} // namespace moorlane::platform::sim
