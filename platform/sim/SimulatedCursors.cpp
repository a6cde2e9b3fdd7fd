#include "platform/sim/SimulatedCursors.h"

#include "platform/sim/CallLog.h"

#include <string>

namespace moorlane::platform::sim {

void SimulatedCursors::set(CursorKind kind) {
    log_.record({"cursors", "set", {std::string(rawValue(kind))}});
    stack_.back() = kind;
}

void SimulatedCursors::push(CursorKind kind) {
    log_.record({"cursors", "push", {std::string(rawValue(kind))}});
    stack_.push_back(kind);
}

void SimulatedCursors::pop() {
    // The shape at the bottom is the one shown when nothing is pushed: it stays.
    if (stack_.size() == 1) {
        log_.record({"cursors", "pop", {}, "empty"});
        return;
    }
    log_.record({"cursors", "pop"});
    stack_.pop_back();
}

} // namespace moorlane::platform::sim
