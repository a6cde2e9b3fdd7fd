/*
 * Answers thumbnail requests from scripts stored by path, using a delayed task on the main loop.
 * generate() copies the script, schedules the answer and returns a generation; the answer and
 * cancel() then compete for that generation's single finish(), and whichever comes first wins.
 * Scripts and counters sit in a shared state that generations reference weakly.
 */
#include "platform/sim/SimulatedThumbnails.h"

#include "platform/runtime/MainLoop.h"

#include <utility>

namespace moorlane::platform::sim {

struct SimulatedThumbnails::State {
    mutable std::mutex mutex;
    std::map<std::string, Script> scripts;
    int generated = 0;
    int cancelled = 0;
};

namespace {

// Decides once between answering and cancelling. It has its own mutex, which finish() releases
// before cancel() takes the one of the shared state, so the two are never held together.
class ScriptedGeneration final : public Thumbnails::Generation {
  public:
    explicit ScriptedGeneration(std::weak_ptr<SimulatedThumbnails::State> state)
        : state_(std::move(state)) {}
    void cancel() override {
        // A second cancel, or one after the answer has begun, is not counted.
        if (!finish()) {
            return;
        }
        // The generation may outlive the simulator; cancelling then still stops the answer, but
        // there is no counter left to raise.
        if (const auto state = state_.lock()) {
            std::lock_guard counted(state->mutex);
            ++state->cancelled;
        }
    }
    // True once: the answer may be told, or the generation was cancelled now.
    bool finish() {
        std::lock_guard guard(mutex_);
        // The exchange returns the old value, so the first caller gets true and later ones false.
        return !std::exchange(done_, true);
    }

  private:
    std::weak_ptr<SimulatedThumbnails::State> state_;
    std::mutex mutex_;
    bool done_ = false;
};

} // namespace

SimulatedThumbnails::SimulatedThumbnails(MainLoop &loop)
    : loop_(loop), state_(std::make_shared<State>()) {}

SimulatedThumbnails::~SimulatedThumbnails() = default;

void SimulatedThumbnails::script(const Path &file, Script script) {
    std::lock_guard guard(state_->mutex);
    state_->scripts[file.native()] = std::move(script);
}

std::shared_ptr<Thumbnails::Generation> SimulatedThumbnails::generate(const Request &request,
                                                                      Handler handler) {
    Script script;
    {
        std::lock_guard guard(state_->mutex);
        // Requests for unscripted paths count too; they go on with the default script.
        ++state_->generated;
        if (const auto found = state_->scripts.find(request.file.native());
            found != state_->scripts.end()) {
            // A copy, so a later script() for this path leaves pending answers as they were.
            script = found->second;
        }
    }
    auto generation = std::make_shared<ScriptedGeneration>(state_);
    // The pending answer keeps its generation, as a generator keeps its requests; the
    // generation holds nothing of the answer, so that nothing keeps itself alive.
    loop_.postAfter(script.delay, [generation, request, script, handler] {
        // Finishing comes first, so even without a handler the generation is over once the delay
        // has passed.
        if (!generation->finish() || !handler) {
            return;
        }
        if (request.icon) {
            handler({.type = Type::icon,
                     .image = script.icon,
                     .error = script.icon ? 0 : script.iconError});
        }
        // With only thumbnailError = EIO scripted and both types requested, the handler hears a
        // null icon with ENOTSUP, then a null thumbnail with EIO.
        if (request.thumbnail) {
            handler({.type = Type::thumbnail,
                     .image = script.thumbnail,
                     .error = script.thumbnail ? 0 : script.thumbnailError});
        }
    });
    return generation;
}

int SimulatedThumbnails::generated() const {
    std::lock_guard guard(state_->mutex);
    return state_->generated;
}

int SimulatedThumbnails::cancelled() const {
    std::lock_guard guard(state_->mutex);
    return state_->cancelled;
}

} // namespace moorlane::platform::sim
