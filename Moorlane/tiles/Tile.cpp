#include "Moorlane/tiles/Tile.h"

namespace moorlane {

std::string Tile::identity() const {
    switch (source.kind) {
    case Source::Kind::item:
        return source.itemID ? source.itemID->text() : std::string();
    case Source::Kind::running:
        return "pid:" + std::to_string(source.pid);
    case Source::Kind::window:
        return "window:" + std::to_string(source.windowID);
    case Source::Kind::tabSelection:
        return "tab-selection";
    }
    return {};
}

} // namespace moorlane
