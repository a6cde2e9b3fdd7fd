// Ends the editing of a text field when the user clicks elsewhere or presses Escape, through a
// local event monitor installed only while the field is edited: a mouse down outside the field
// commits the field's text and ends the editing, the click still going where it was aimed; Escape
// puts back what `discard` gives, ends the editing and is swallowed, unless an input-method
// composition is open.
//
//     auto guard = std::make_shared<EndsEditingOutside>(field, discard, commit);
//     guard->start(*platform.monitors);      // when editing begins
//     guard->stop();                          // when it ends, or the field goes
//
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/Event.h"
#include "platform/input/EventMonitors.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class EndsEditingOutside {
  public:
    // The edited field as the handler sees it.
    struct Field {
        // The text the field shows now, and putting another there.
        std::function<std::string()> text;
        std::function<void(std::string)> setText;
        // Ends the editing: the field loses the keyboard focus.
        std::function<void()> end;
        // The field's frame in its tree (top-left origin), as last laid out.
        std::function<std::optional<Rect>()> frame;
    };

    EndsEditingOutside(Field field, std::function<std::string()> discard,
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

    // Whether an input-method composition is open in the edited field. The tree's text fields
    // have no input method of their own, so none is unless a caller says otherwise.
    static std::function<bool()> &compositionOpen();

  private:
    Field field_;
    std::function<std::string()> discard_;
    std::function<void(const std::string &)> commit_;
    std::optional<platform::Monitor> monitor_;
    std::shared_ptr<EndsEditingOutside *> self_ = std::make_shared<EndsEditingOutside *>(this);
};

} // namespace moorlane
