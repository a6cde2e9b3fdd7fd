/*
 * Forwards the page's English keys to the shared string tables.
 */
#include "Moorlane/settings/presets/PresetTexts.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string presetsText(std::string_view key) { return StringTables::lookup(key); }

} // namespace moorlane
