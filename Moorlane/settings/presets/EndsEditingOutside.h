// Ends the editing of a text field when the user clicks elsewhere or presses Escape, through a
// local event monitor installed only while the field is edited: a mouse down outside the field
// commits the field's text and ends the editing, the click still going where it was aimed; Escape
// puts the stored text back, ends the editing and is swallowed, unless an input method's
// composition is open in the field.
//
//     auto guard = std::make_shared<EndsEditingOutside>(discard, commit);
//     guard->start(*platform.monitors);      // when editing begins
//     guard->stop();                          // when it ends, or the field goes
//
// The field is the one the event's tree edits (ui::Host::fieldEditor): the tree whose own click
// or key the monitors are handed, or the one hosted by the view that is first responder of the
// event's window. Main thread only.
#pragma once

#include "platform/input/Event.h"
#include "platform/input/EventMonitors.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class EndsEditingOutside {
  public:
    // `discard` puts the stored text back in the field; `commit` stores the field's text.
    EndsEditingOutside(std::function<void()> discard,
                       std::function<void(const std::string &)> commit);
    ~EndsEditingOutside();
    EndsEditingOutside(const EndsEditingOutside &) = delete;
    EndsEditingOutside &operator=(const EndsEditingOutside &) = delete;

    // Installs the monitor for left and right mouse down and key down; one at most.
    void start(platform::EventMonitors &monitors);
    void stop();
    bool isMonitoring() const { return monitor_.has_value(); }

    // What the monitor does with one event: the event to pass on, or nothing when swallowed.
    std::optional<platform::Event> handle(const platform::Event &event);

  private:
    std::function<void()> discard_;
    std::function<void(const std::string &)> commit_;
    std::optional<platform::Monitor> monitor_;
    std::shared_ptr<EndsEditingOutside *> self_ = std::make_shared<EndsEditingOutside *>(this);
};

} // namespace moorlane
