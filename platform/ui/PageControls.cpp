/*
 * Records hashed signatures of a tree's controls, then compares those along one identity's path
 * with a later tree. `of` walks the tree once and fills a map from identity hash to signature.
 * `sameOnTheWay` looks up the identity's prefixes there and matches them against signatures
 * computed from the current path, so both sides must hash alike.
 */
#include "platform/ui/PageControls.h"

#include "foundation/Fnv1a.h"
#include "platform/ui/Node.h"

#include <string_view>
#include <utility>
#include <variant>

namespace moorlane::ui {

namespace {

// The view points into `props`, and is empty for an absent or non-string value.
std::string_view propText(const Props &props, std::string_view key) {
    const Value *value = findProp(props, key);
    const auto *shown = value ? std::get_if<std::string>(value) : nullptr;
    return shown ? std::string_view(*shown) : std::string_view();
}

void collect(const Node &node, std::unordered_map<std::uint64_t, std::uint64_t> &into) {
    if (takesActs(node)) {
        // The first of an identity, as an act finds it.
        into.emplace(fnv1a64(node.identity), controlSignature(node));
    }
    for (const Node &child : node.children) {
        collect(child, into);
    }
}

} // namespace

bool takesActs(const Node &node) { return node.handlers || node.kind == Kind::link; }

std::uint64_t controlSignature(const Node &node) {
    std::uint64_t state = fnv1a64OffsetBasis;
    // Each part ends in a zero byte, so that two parts cannot run into one another.
    const auto add = [&state](std::string_view part) {
        // The explicit length 1 keeps the zero byte, which a view of the bare literal would drop.
        state = fnv1a64(std::string_view("\0", 1), fnv1a64(part, state));
    };
    add(kindName(node.kind));
    const Modifier *anchor = node.modifier(ModifierKind::anchor);
    add(anchor ? propText(anchor->props, "name") : std::string_view());
    add(node.accessibility("label").value_or(std::string()));
    add(propText(node.props, "title"));
    add(propText(node.props, "placeholder"));
    if (node.kind == Kind::text) {
        add(propText(node.props, "text"));
    }
    // A button's title is the text inside it.
    for (const Node &child : node.children) {
        if (child.kind == Kind::text) {
            add(propText(child.props, "text"));
        }
    }
    return state;
}

PageControls PageControls::of(const Node &root) {
    PageControls controls;
    collect(root, controls.signatures_);
    return controls;
}

bool PageControls::sameOnTheWay(const std::string &identity,
                                const std::vector<const Node *> &path) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> then;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
    for (const Node *node : path) {
        if (takesActs(*node)) {
            now.emplace_back(fnv1a64(node->identity), controlSignature(*node));
        }
    }
    // A node's identity extends those of the nodes around it.
    const std::string_view whole = identity;
    // Shortest prefix first, to match the root-to-node order of `now`: "a/b/c" is looked up as
    // "a", "a/b", "a/b/c". A prefix with no recorded control adds nothing.
    for (std::size_t end = 0; end <= whole.size(); ++end) {
        if (end == whole.size() || (end > 0 && whole[end] == '/')) {
            if (const auto found = signatures_.find(fnv1a64(whole.substr(0, end)));
                found != signatures_.end()) {
                then.push_back(*found);
            }
        }
    }
    // Count, order, identity and signature must all agree, so a control added, gone or retitled on
    // the way gives false.
    return then == now;
}

} // namespace moorlane::ui
