// The symbols as our own vector drawings, the same on every platform. One image object per
// name, size and weight, so that callers that keep images by object find them again. It
// remembers which names were asked for and which of them it does not draw, so that a test sees
// a symbol left out. Safe on any thread.
//
//     DrawnSymbols symbols;
//     symbols.image("tray.full", 18);
//     symbols.image("no.such.symbol", 18);        // nullptr
//     symbols.skipped();                          // {"no.such.symbol"}
#pragma once

#include "platform/graphics/Symbols.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace moorlane::platform {

class DrawnSymbols final : public Symbols {
  public:
    std::shared_ptr<const Image> image(std::string_view name, double pointSize,
                                       FontWeight weight = FontWeight::regular) const override;

    // Every name drawn, in the order of their groups: weather, power, tiles and widgets,
    // controls and media, editing, actions.
    static std::vector<std::string_view> names();

    // The names asked for, and of them those not drawn.
    std::set<std::string> asked() const;
    std::set<std::string> skipped() const;

  private:
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<std::string, double, FontWeight>, std::shared_ptr<const Image>>
        made_;                              // guarded by mutex_
    mutable std::set<std::string> asked_;   // guarded by mutex_
    mutable std::set<std::string> skipped_; // guarded by mutex_
};

} // namespace moorlane::platform
