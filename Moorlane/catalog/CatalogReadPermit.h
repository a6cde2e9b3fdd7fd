// The revocable permission a background reader checks before each Accessibility call, so that
// the main thread can stop a reader that timed out or whose session ended. Made and revoked on
// the main thread, read on the reader's queue; once revoked it stays revoked. One permit serves
// one read or one action session.
//
//     auto permit = std::make_shared<CatalogReadPermit>();
//     queue->async([permit] { while (permit->isAllowed()) ... });
//     permit->revoke();
#pragma once

#include <mutex>

namespace moorlane {

class CatalogReadPermit {
  public:
    bool isAllowed() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return allowed_;
    }
    void revoke() {
        const std::lock_guard<std::mutex> hold(lock_);
        allowed_ = false;
    }

  private:
    mutable std::mutex lock_;
    bool allowed_ = true;
};

} // namespace moorlane
