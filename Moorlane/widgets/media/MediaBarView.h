// The transport bar of a music player's window previews: previous, play or pause and next as
// borderless symbol buttons, and one line naming what is playing. It knows no player: it shows
// a MediaNowPlaying and reports a pressed button as a MediaCommand.
//
//     auto bar = MediaBarView::make({{0, 0}, {200, 36}});
//     bar->onCommand = [weak](MediaCommand command) { ... bridge->send(command, …); };
//     bar->configure("Music");                       // "Playback in Music"
//     bar->update(now);                               // symbols, labels and the line
//
// It starts in the unknown state and afterwards shows exactly what it was last given; a press
// changes nothing of its own. Main thread only.
#pragma once

#include "core/widgets/MediaNowPlaying.h"
#include "core/widgets/MediaPlayer.h"
#include "platform/windows/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace moorlane {

namespace platform {
class Label;
class PushButton;
} // namespace platform

class MediaBarView final : public platform::View {
    struct Made {};

  public:
    static std::shared_ptr<MediaBarView> make(Rect frame);
    MediaBarView(Made, Rect frame);
    ~MediaBarView() override;

    std::function<void(MediaCommand)> onCommand;

    void configure(const std::string &appName);
    void update(const MediaNowPlaying &nowPlaying);
    void layout() override;
    bool acceptsFirstMouse(const platform::Event &) const override { return true; }
    platform::AccessibleElement *accessibilityElement() override;

    // "Pause" while playing, "Play" while paused or stopped, "Play or Pause" when unknown.
    static std::string playPauseLabel(MediaPlaybackState state);

    // As a click on the button of that tag (its command's place): calls onCommand.
    void pressed(int tag);

    const std::map<MediaCommand, std::shared_ptr<platform::PushButton>> &buttons() const {
        return buttons_;
    }
    const std::shared_ptr<platform::Label> &label() const { return label_; }
    const std::string &appName() const { return appName_; }
    const MediaNowPlaying &nowPlaying() const { return nowPlaying_; }
    // What each button is called, as VoiceOver reads it.
    std::string buttonLabel(MediaCommand command) const;

  private:
    class Element;

    void build();

    std::map<MediaCommand, std::shared_ptr<platform::PushButton>> buttons_;
    std::shared_ptr<platform::Label> label_;
    std::string appName_;
    MediaNowPlaying nowPlaying_ = MediaNowPlaying::unknown();
    std::string accessibilityLabel_;
    std::map<MediaCommand, std::string> buttonLabels_;
    std::unique_ptr<Element> element_;
};

} // namespace moorlane
