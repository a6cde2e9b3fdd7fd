// Thumbnails on virtual time: per path, the test scripts the pictures (or errno values) of each
// type and how long they take; an unscripted path has no picture of either type (ENOTSUP).
//
//     SimulatedThumbnails thumbnails(time.mainLoop());
//     thumbnails.script("/Docs/a.png", {.icon = iconImage, .thumbnail = picture, .delay = 0.5});
//     thumbnails.script("/Docs/b.txt", {.thumbnailError = EIO});
//
// Representations are told on the main loop `delay` seconds after generate(), the icon first;
// a cancelled generation tells nothing more. generated() and cancelled() count the calls.
// Safe on any thread.
#pragma once

#include "foundation/Path.h"
#include "platform/graphics/Thumbnails.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class SimulatedThumbnails final : public Thumbnails {
  public:
    struct Script {
        std::shared_ptr<const Image> icon{};
        std::shared_ptr<const Image> thumbnail{};
        // Used when the image of that type is missing.
        int iconError = ENOTSUP;
        int thumbnailError = ENOTSUP;
        double delay = 0;
    };

    // Tells on `loop`, which must outlive this.
    explicit SimulatedThumbnails(MainLoop &loop);
    ~SimulatedThumbnails() override;

    void script(const Path &file, Script script);
    std::shared_ptr<Generation> generate(const Request &request, Handler handler) override;

    int generated() const;
    int cancelled() const;

    struct State;

  private:
    MainLoop &loop_;
    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform::sim
