// The strict stored forms of tab structures in a settings document of the current schema.
// A member that is missing or of the wrong type fails the whole document with a message that
// names the place, so that a damaged canonical document is refused (and can be recovered)
// instead of being silently repaired into something else and written back. Only a tab colour
// that names no colour is repaired: it reads as no colour and is reported through the ledger.
//
// The forms are only read; documents are written by the model types' own encoders, whose JSON
// uses the same keys.
#pragma once

#include "foundation/Coding.h"
#include "core/model/DockTab.h"

namespace moorlane {

struct StoredLayout {
    DockLayout value;
    // "items" must be present and not null (a CanonicalStructureError "a stored tab needs its
    // entry list"); the items are read by the layout's own decoder.
    static StoredLayout decode(const Decoder &decoder);
};

struct StoredTab {
    DockTab value;
    static StoredTab decode(const Decoder &decoder);
};

struct StoredTabSet {
    DockTabSet value;
    static StoredTabSet decode(const Decoder &decoder);
};

struct StoredOwnTabs {
    OwnTabs value = OwnTabs::uninitialized();
    static StoredOwnTabs decode(const Decoder &decoder);
};

} // namespace moorlane
