// The local event journal of the docks, as the application reaches it: the recorder of
// core/transfer. The manager holds one only while the journal is open, and records nothing while
// it has none.
//
//     if (diagnostics) diagnostics->record(DockDiagnostics::Kind::panelCreated,
//                                          DockDiagnostics::State::absent,
//                                          DockDiagnostics::State::hidden,
//                                          DockDiagnostics::Reason::configuration,
//                                          dockID.text(), displayUUID);
#pragma once

#include "core/transfer/DockDiagnostics.h"
