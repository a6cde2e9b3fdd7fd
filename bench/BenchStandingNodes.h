// A resolved tree as it stands: components keep what they expanded to and build nothing more,
// so hosting the copy measures hosting alone against building the page.
#pragma once

#include "platform/ui/Node.h"

#include <memory>
#include <utility>

namespace moorlane {

inline ui::Node standingNodes(const ui::Node &node) {
    ui::Node copy = node;
    if (copy.handlers && (copy.handlers->body || copy.handlers->task)) {
        auto handlers = std::make_shared<ui::Handlers>(*copy.handlers);
        handlers->body = nullptr;
        handlers->task = nullptr;
        copy.handlers = std::move(handlers);
    }
    for (ui::Node &child : copy.children) {
        child = standingNodes(child);
    }
    return copy;
}

} // namespace moorlane
