// Where two settings values differ, part by part: each top-level field of the document by its
// key, and the docks one by one by their IDs. For questions that whole-document equality cannot
// answer, such as whether a fault that normalisation repairs was brought in by a change or was
// in the document already.
//
//     DockSettings repaired = settings;
//     repaired.normalize();
//     differingParts(settings, repaired);   // {"iconSize", "docks/6F9619FF-8B86-D011-..."}
//
// A dock is matched with the dock of the same ID (the n-th of an ID with the n-th, should IDs
// repeat); "docks/<ID>" names one whose value differs or that one side lacks, and "docks" itself
// stands for the order of the IDs. Every other part is named by its field's key. The parts come
// in the order of the fields, each once; equal values give none.
#pragma once

#include "core/settings/DockSettings.h"

#include <string>
#include <vector>

namespace moorlane {

std::vector<std::string> differingParts(const DockSettings &a, const DockSettings &b);

} // namespace moorlane
