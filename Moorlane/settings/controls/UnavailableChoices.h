// The block under a picker that names the choices this environment withholds, one line per
// reason: "Minimize its windows · Show its next window: <why>".
//
//     UnavailableChoices::Builder groups;
//     groups.add("Show its next window", availability, Capability::windowPlacement);
//     UnavailableChoices{std::nullopt, std::nullopt, groups.groups()}   // a ui::Node
//
// Owners build it anew on each render from the current environment. Main thread.
#pragma once

#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

struct UnavailableChoices {
    struct Group {
        // The withheld choices' titles, in their setting's order.
        std::vector<std::string> titles;
        Availability availability = Availability::available();
        // Whether the free helper would make these choices available.
        bool helper = false;

        bool operator==(const Group &) const = default;
    };

    // Groups choices by availability and helper flag, in the order of each group's first choice.
    class Builder {
      public:
        // The helper facts; by default the application's link and the operations it uses.
        Builder();
        Builder(bool helperLinkActive, std::set<HelperOperation> usedOperations);

        // A choice that needs `capability`; `helperMayServe` false keeps its helper flag off.
        void add(std::string title, const Availability &availability,
                 std::optional<Capability> capability, bool helperMayServe = true);
        const std::vector<Group> &groups() const { return groups_; }

        // Whether the helper serves the capability: the link is active and every helper
        // operation the capability needs is one this application uses.
        static bool helperServes(Capability capability, bool linkActive,
                                 const std::set<HelperOperation> &used);

      private:
        bool linkActive_ = false;
        std::set<HelperOperation> used_;
        std::vector<Group> groups_;
    };

    std::optional<std::string> title{};
    std::optional<std::string> subtitle{};
    std::vector<Group> groups{};
    // Opens the helper's support page; by default through the application's helper link.
    std::function<void()> learnMore{};

    // "titles: reason"; the reason is empty when the availability gives no text.
    static std::string line(const Group &group);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
