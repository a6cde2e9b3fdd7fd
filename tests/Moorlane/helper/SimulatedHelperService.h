// What the simulated helper does with a request, for the tests and the test-only executable
// moorlane-sim-helper: requests are read with the protocol's own decoder; a window list names one
// window per process, the Trash is empty, the macOS Dock shows, and every other request is done.
// A request that cannot be read is answered failed(invalidRequest).
#pragma once

#include "core/coexistence/HelperProtocol.h"

#include <string>

namespace moorlane::testing {

inline Bytes simulatedHelperService(const Bytes &bytes) {
    HelperReply reply = HelperReply::done();
    try {
        const HelperRequest request = HelperProtocol::decodeRequest(bytes);
        if (const auto *windows = request.as<HelperRequest::Windows>()) {
            reply = HelperReply::windows({{1,
                                           "Window of " + std::to_string(windows->pid),
                                           {{100, 100}, {800, 600}},
                                           false,
                                           true,
                                           4000}});
        } else if (request.kind() == HelperRequest::Kind::trashFull) {
            reply = HelperReply::trashFull(false);
        } else if (request.kind() == HelperRequest::Kind::systemDockState) {
            reply = HelperReply::systemDock({false, false, false, false, "bottom"});
        }
    } catch (const HelperProtocol::CodingError &) {
        reply = HelperReply::failed(HelperFailure::invalidRequest);
    }
    return HelperProtocol::encode(reply);
}

} // namespace moorlane::testing
