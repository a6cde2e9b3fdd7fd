// What a page sent to the browser showed of its controls, kept so that an act made on that page
// can be checked against the tree as it is when the act arrives: every node that takes acts, by
// identity, with a signature of what makes it the control a person saw (its kind, anchor,
// spoken name and titles; not a field's text or a switch's state, which change under it as it
// is used).
//
//     const PageControls sent = PageControls::of(host.tree());
//     ... the tree is rebuilt, and an act made on the page sent comes ...
//     if (sent.sameOnTheWay(identity, pathNow)) { /* the same control: it acts */ }
//
// Identities are structural where no explicit one is given, so after a rebuild one may name
// another node; the signatures of the controls on the way to it tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace moorlane::ui {

class Node;

// The nodes an act can run: those with handlers, and links.
bool takesActs(const Node &node);
std::uint64_t controlSignature(const Node &node);

class PageControls {
  public:
    static PageControls of(const Node &root);

    // Whether an act made on this page on the node of the identity meets the same controls on
    // the way to it in the tree now: `path` runs from the root to the node of that identity
    // there, and holds the same nodes that take acts, each the same control.
    bool sameOnTheWay(const std::string &identity, const std::vector<const Node *> &path) const;
    std::size_t size() const { return signatures_.size(); }

  private:
    // By a hash of the identity: a page of thousands of controls is kept for each of the last
    // renders, and its identities are long.
    std::unordered_map<std::uint64_t, std::uint64_t> signatures_;
};

} // namespace moorlane::ui
