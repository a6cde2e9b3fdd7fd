#include "Moorlane/stacks/StackSections.h"

namespace moorlane {

namespace {

int &stackSectionsAdded() {
    static int added = 0;
    return added;
}

} // namespace

void StackSections::registerSections() {
    if (stackSectionsAdded() == 0) {
        stackSectionsAdded() = 1;
    }
}

bool StackSections::isRegistered() { return stackSectionsAdded() > 0; }

int StackSections::registrations() { return stackSectionsAdded(); }

} // namespace moorlane
