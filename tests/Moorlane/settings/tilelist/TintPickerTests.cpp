// The swatch row through a view host: its choices in order, the selected one marked for the eye
// and for assistive clients, a press on any swatch (the selected one too) reporting its tint, the
// slashed circle that stands for no tint, and the labelled row it stands in.
#include "Moorlane/settings/tilelist/TintPicker.h"

#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Tests a node before its children and goes depth first, so the outermost match wins. The result
// points into the given tree and lives only as long as that tree does.
const ui::Node *findNode(const ui::Node &node, const std::function<bool(const ui::Node &)> &test) {
    if (test(node)) {
        return &node;
    }
    for (const ui::Node &child : node.children) {
        if (const ui::Node *found = findNode(child, test)) {
            return found;
        }
    }
    return nullptr;
}

// The first element of the label; with `container`, the first one that holds others.
const ui::AccessibleNode *findElement(const std::vector<ui::AccessibleNode> &elements,
                                      const std::string &label, bool container = false) {
    // The title text and the row of swatches can share a label, and `container` skips a match
    // without children to reach the row. The result points into `elements`, so the caller has to
    // keep that vector alive.
    for (const ui::AccessibleNode &element : elements) {
        if (element.label == label && (!container || !element.children.empty())) {
            return &element;
        }
        if (const ui::AccessibleNode *found = findElement(element.children, label, container)) {
            return found;
        }
    }
    return nullptr;
}

// Empty when there is no help modifier or it has no text, so comparing with a swatch's name fails
// for a missing tooltip.
std::string tooltip(const ui::Node &node) {
    const ui::Modifier *help = node.modifier(ui::ModifierKind::help);
    if (!help) {
        return {};
    }
    const auto text = help->props.find("text");
    return text == help->props.end() ? std::string() : std::get<std::string>(text->second);
}

bool isSelected(const ui::AccessibleNode &element) {
    for (const ui::AccessibilityTrait trait : element.traits) {
        if (trait == ui::AccessibilityTrait::selected) {
            return true;
        }
    }
    return false;
}

class TintPickerTest : public ::testing::Test {
  protected:
    // The selection is fixed for the life of the view: a press is only appended to `chosen` and
    // never fed back. Opening again replaces the host, which ends the earlier reference and its
    // nodes.
    ui::Host &open(std::optional<StackTint> selection, std::optional<std::string> note) {
        TintPicker picker{"Color", std::move(note), selection,
                          [this](std::optional<StackTint> tint) { chosen.push_back(tint); }};
        host = std::make_unique<ui::Host>(ui::Node(picker).frame(360, 80), app.time.mainLoop(),
                                          *app.record->fonts);
        // Pending work runs first, then the layout is made at the same size as the frame above.
        app.time.runUntilIdle();
        host->layout({360, 80});
        return *host;
    }
    // Null also when the first node with that label is not a button, so a plain text of the same
    // name does not pass for a swatch.
    const ui::Node *swatch(const std::string &name) {
        const ui::Node *button = host->find(ui::Query::label(name));
        return button && button->kind == ui::Kind::button ? button : nullptr;
    }
    // The shapes under a swatch: its fill (a tint), then its ring.
    std::vector<const ui::Node *> shapes(const ui::Node &root) {
        std::vector<const ui::Node *> out;
        // The lambda calls itself, so it needs a named std::function captured by reference. A node
        // is added before its children and siblings keep their order, which is what puts the fill
        // ahead of the ring.
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (node.kind == ui::Kind::shape) {
                out.push_back(&node);
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(root);
        return out;
    }
    static double number(const ui::Node &node, const char *key) {
        const ui::Value *value = node.prop(key);
        // A missing property gives -1, so an absent stroke width cannot pass for the 0 of an
        // unselected ring.
        return value ? std::get<double>(*value) : -1;
    }

    // Declared before the host, which is built on its main loop and fonts, so that the host is
    // destroyed first.
    SimulatedApplication app;
    std::unique_ptr<ui::Host> host;
    // Presses in order. An empty entry is a press on No Color, while no press at all leaves no
    // entry.
    std::vector<std::optional<StackTint>> chosen;
};

TEST_F(TintPickerTest, TheChoicesAreNoColourThenEveryTintInOrder) {
    const std::vector<TintPicker::Choice> expected{
        {std::nullopt, "No Color"},    {StackTint::red, "Red"},       {StackTint::orange, "Orange"},
        {StackTint::yellow, "Yellow"}, {StackTint::green, "Green"},   {StackTint::teal, "Teal"},
        {StackTint::blue, "Blue"},     {StackTint::purple, "Purple"}, {StackTint::pink, "Pink"}};
    EXPECT_EQ(TintPicker::choices(), expected);
}

TEST_F(TintPickerTest, TheSelectedSwatchIsRingedAndSaidToBeSelected) {
    open(StackTint::blue, std::nullopt);
    const std::vector<ui::AccessibleNode> elements = host->accessibilityElements();
    // Asks for the container, since the children of the row are the swatches checked below.
    const ui::AccessibleNode *row = findElement(elements, "Color", true);
    ASSERT_NE(row, nullptr);
    std::vector<std::string> names;
    for (const ui::AccessibleNode &child : row->children) {
        names.push_back(child.label);
        // Checks both directions: Blue must be selected and the other eight must not be.
        EXPECT_EQ(isSelected(child), child.label == "Blue") << child.label;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"No Color", "Red", "Orange", "Yellow", "Green",
                                               "Teal", "Blue", "Purple", "Pink"}));

    for (const TintPicker::Choice &choice : TintPicker::choices()) {
        const ui::Node *button = swatch(choice.name);
        ASSERT_NE(button, nullptr) << choice.name;
        EXPECT_EQ(tooltip(*button), choice.name);
        const std::vector<const ui::Node *> painted = shapes(*button);
        // A tint is a filled circle under its ring; no tint is a picture under the ring alone.
        ASSERT_EQ(painted.size(), choice.tint ? 2u : 1u) << choice.name;
        const ui::Node &ring = *painted.back();
        // The ring is present on every swatch and only its width tells the selection: 2 for Blue,
        // 0 for the others. An empty tint does not equal blue, so No Color expects 0 as well.
        EXPECT_EQ(number(ring, "strokeWidth"), choice.tint == StackTint::blue ? 2 : 0)
            << choice.name;
        if (choice.tint) {
            // The expected colour comes from the same mapping of tint to system colour, in the
            // light appearance, so no colour numbers are repeated here.
            const platform::Color fill = platform::systemColor(moorlane::systemColor(*choice.tint),
                                                               platform::Appearance::light);
            EXPECT_EQ(number(*painted.front(), "fillRed"), fill.red) << choice.name;
            EXPECT_EQ(number(*painted.front(), "fillBlue"), fill.blue) << choice.name;
        } else {
            // The slashed circle is an image node, and its picture must be set; an empty image
            // would not count.
            EXPECT_TRUE(findNode(*button, [](const ui::Node &node) {
                return node.kind == ui::Kind::image && node.picture != nullptr;
            }));
        }
    }
}

TEST_F(TintPickerTest, APressReportsItsTintEvenWhenItIsAlreadySelected) {
    open(std::nullopt, std::nullopt);
    const std::vector<ui::AccessibleNode> elements = host->accessibilityElements();
    const ui::AccessibleNode *none = findElement(elements, "No Color");
    ASSERT_NE(none, nullptr);
    // With no tint given, No Color is the selected swatch, so the first press below lands on the
    // current choice.
    EXPECT_TRUE(isSelected(*none));
    ASSERT_TRUE(host->click(ui::Query::label("No Color")));
    ASSERT_TRUE(host->click(ui::Query::label("Teal")));
    app.time.runUntilIdle();
    // Two presses give two entries, the first one empty: the picker reports the press on the
    // selected swatch and leaves it to the receiver to see that nothing changes.
    EXPECT_EQ(chosen, (std::vector<std::optional<StackTint>>{std::nullopt, StackTint::teal}));
}

TEST_F(TintPickerTest, TheNoteStandsUnderTheRowOnlyWhenGiven) {
    open(std::nullopt, "A light tint.");
    EXPECT_TRUE(host->find(ui::Query::text("A light tint.")));
    // The row is the search's jump target under its title.
    EXPECT_TRUE(host->find(ui::Query::anchor("Color")));
    // Opened afresh without a note: the note must be gone while the row's title stays.
    open(std::nullopt, std::nullopt);
    EXPECT_FALSE(host->find(ui::Query::text("A light tint.")));
    EXPECT_TRUE(host->find(ui::Query::text("Color")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
