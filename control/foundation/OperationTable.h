// The one table of the control layer's 27 operations, in their fixed order, with the parameters
// and word lists several of them share and the example export document. Its texts are what an
// assistant reads as tool descriptions and a user reads in the command-line help.
//
//     for (const OperationSpec &spec : OperationTable::all()) ...   // get_state ... describe
//     const OperationSpec *spec = OperationTable::find("add_dock");
//     OperationTable::find("Add_Dock")     // nullptr: names match exactly
//     OperationTable::find("dock add")     // nullptr: command words are the parser's business
//
// Everything here is built once, on first use, and never changes; any thread may read it.
#pragma once

#include "control/foundation/JSONObject.h"
#include "control/foundation/OperationSpec.h"
#include "control/foundation/ParameterSpec.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class OperationTable {
  public:
    OperationTable() = delete;

    // The 27 operations in table order.
    static const std::vector<OperationSpec> &all();
    // Their names in the same order.
    static const std::vector<std::string> &names();
    // The operation of exactly this name (case counts, nothing is trimmed), or a null pointer.
    static const OperationSpec *find(std::string_view name);

    // "dry_run": the last parameter of every operation that writes.
    static const ParameterSpec &dryRun();
    // "tab": which tab of the list named, in the item operations.
    static const ParameterSpec &tabParameter();

    // Word lists of choices, in the order their enumerations list their cases.
    static const std::vector<std::string> &edges();             // bottom, top, left, right
    static const std::vector<std::string> &modes();             // mirrored, individual
    static const std::vector<std::string> &contents();          // macos_dock, shared, own
    static const std::vector<std::string> &alignments();        // start, center, end
    static const std::vector<std::string> &fullScreenChoices(); // default, then the behaviours
    static const std::vector<std::string> &widgets();           // clock ... shelf
    static const std::vector<std::string> &stackStyles();       // automatic, fan, grid, list, menu
    static const std::vector<std::string> &sortKeys();          // name, date_added, ... kind
    static const std::vector<std::string> &tileIcons();         // folder, stack
    static const std::vector<std::string> &colors();            // none, then the tints
    static const std::vector<std::string> &spacerSizes();       // small, large, flexible

    // An export document for examples (the import example and the self-description).
    static const JSONObject &exampleDocument();
};

} // namespace moorlane
