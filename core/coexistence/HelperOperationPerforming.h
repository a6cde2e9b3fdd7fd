// The one-operation seam through which features reach the privileged helper: the window placer
// and the window previews hold one of these, never the link itself.
//
//     performer.perform(HelperRequest::windows(pid), [](HelperReply reply) { ... });
#pragma once

#include "core/coexistence/HelperReply.h"
#include "core/coexistence/HelperRequest.h"

#include <functional>

namespace moorlane {

class HelperOperationPerforming {
  public:
    virtual ~HelperOperationPerforming() = default;

    // Sends one request; `reply` is called exactly once, on the main thread.
    virtual void perform(const HelperRequest &request, std::function<void(HelperReply)> reply) = 0;
};

} // namespace moorlane
