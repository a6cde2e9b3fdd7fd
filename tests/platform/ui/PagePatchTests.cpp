/*
 * Compares an old and a new page of HTML and checks which boxes pagePatches would send, or that it
 * gives up and leaves the page to go whole. Pages come from two sources: strings written by hand,
 * whose boxes boxesOf finds, and a tree rendered before and after clicks, whose boxes the renderer
 * reports. Either way the patches are put into the old page by applied, and the result must equal
 * the new page byte for byte. Boxes refer to their page by offsets, so a box list is of use only
 * with the string it was made from.
 */
#include "platform/ui/PagePatch.h"

#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using Box = HtmlRenderer::Box;
using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// The boxes of a page written by hand of divs, each with its data-node first.
std::vector<Box> boxesOf(const std::string &html) {
    // Boxes are appended as they open, so a parent comes before its descendants. In the row page
    // used below, "r" is 0, "r/a" is 1 and "r/b" is 2.
    std::vector<Box> boxes;
    // Indexes of the boxes still open, innermost last. Pointers would not do, since the vector of
    // boxes may move its elements as it grows.
    std::vector<std::size_t> open;
    const std::string opening = "<div data-node=\"";
    for (std::size_t at = 0; at < html.size(); ++at) {
        if (html.compare(at, opening.size(), opening) == 0) {
            open.push_back(boxes.size());
            const std::size_t identity = at + opening.size();
            // The end and the number of descendants are not known until the closing tag. For a
            // lone "r/a" box holding "x", the start is 0, the identity starts at 16 with length 3,
            // and the end becomes 28, one past the closing tag.
            boxes.push_back({at, 0, identity, html.find('"', identity) - identity, 0});
        } else if (html.compare(at, 6, "</div>") == 0 && !open.empty()) {
            // A closing tag belongs to the innermost open box. This holds as long as divs inside a
            // box have a data-node of their own; a plain div is allowed outside the boxes, like
            // the menu case below, where its closing tag finds nothing open and is passed over.
            Box &box = boxes[open.back()];
            box.end = at + 6;
            // Boxes added since this one opened are its descendants at any depth. When "r" closes
            // there are three boxes, and 3 - 0 - 1 = 2.
            box.descendants = boxes.size() - open.back() - 1;
            open.pop_back();
        }
    }
    return boxes;
}

// The old page with each patch put where the box of its identity was, as the page's script
// does; each must find exactly one.
std::string applied(const std::string &html, const std::vector<Box> &boxes,
                    const std::vector<std::string_view> &patches) {
    std::vector<std::pair<const Box *, std::string_view>> places;
    for (const std::string_view patch : patches) {
        // The 11 skips data-node=" itself. The first one in a patch belongs to the patch's
        // outermost element, which is the box to replace.
        const std::size_t from = patch.find("data-node=\"") + 11;
        const std::string_view identity = patch.substr(from, patch.find('"', from) - from);
        const Box *found = nullptr;
        // The search does not stop at a match, so that a second box of the same identity is
        // noticed.
        for (const Box &box : boxes) {
            if (std::string_view(html).substr(box.identityStart, box.identityLength) == identity) {
                EXPECT_EQ(found, nullptr) << "two boxes of " << identity;
                found = &box;
            }
        }
        EXPECT_NE(found, nullptr) << "no box of " << identity;
        // An ASSERT cannot be used in a function that returns a value, so a missing box is
        // reported above and then left out here.
        if (found) {
            places.emplace_back(found, patch);
        }
    }
    // Replacing from the end of the page backwards keeps the offsets of the earlier boxes right
    // even when a patch is longer or shorter than what it replaces. It relies on no patch lying
    // inside another's box.
    std::sort(places.begin(), places.end(),
              [](const auto &a, const auto &b) { return a.first->start > b.first->start; });
    std::string out = html;
    for (const auto &[box, patch] : places) {
        out.replace(box->start, box->end - box->start, patch);
    }
    return out;
}

// An empty list and no list mean different things here: with an empty list nothing has to be sent,
// with none the whole page does.
struct Change {
    const char *what;
    std::string old;
    std::string now;
    // The boxes sent, or nothing: the page goes whole.
    std::optional<std::vector<std::string>> patches;
};

// Only the boxes that changed go, each the outermost whose own markup or children changed; the
// page goes whole when what lies around the top changed or a box's identity is not its own.
TEST(PagePatch, SendsTheOutermostBoxesThatChangedOrNothingWhenThePageMustGoWhole) {
    const std::string row = "<div data-node=\"r\"><div data-node=\"r/a\">x</div>"
                            "<div data-node=\"r/b\">y</div></div>";
    // The first case spells out its empty vector because bare braces would make an empty optional,
    // which expects the whole page. In "two boxes apart" the box "r/a" keeps its own markup and
    // its children's identities, so the patch is the inner "r/a/1" and not "r/a". Where the
    // parent's attribute, its text between children or its list of children changes, the parent
    // goes with everything in it.
    const std::vector<Change> changes = {
        {"the same page", row, row, std::vector<std::string>{}},
        {"a text inside a box", row,
         "<div data-node=\"r\"><div data-node=\"r/a\">x</div><div data-node=\"r/b\">z</div></div>",
         std::vector<std::string>{"<div data-node=\"r/b\">z</div>"}},
        {"two boxes apart",
         "<div data-node=\"r\"><div data-node=\"r/a\"><div data-node=\"r/a/1\">1</div></div>"
         "<div data-node=\"r/b\">y</div><div data-node=\"r/c\">3</div></div>",
         "<div data-node=\"r\"><div data-node=\"r/a\"><div data-node=\"r/a/1\">2</div></div>"
         "<div data-node=\"r/b\">y</div><div data-node=\"r/c\">4</div></div>",
         std::vector<std::string>{"<div data-node=\"r/a/1\">2</div>",
                                  "<div data-node=\"r/c\">4</div>"}},
        {"the parent's own attribute", row,
         "<div data-node=\"r\" style=\"left:1px\"><div data-node=\"r/a\">x</div>"
         "<div data-node=\"r/b\">y</div></div>",
         std::vector<std::string>{"<div data-node=\"r\" style=\"left:1px\"><div data-node=\"r/a\">"
                                  "x</div><div data-node=\"r/b\">y</div></div>"}},
        {"the text between children", row,
         "<div data-node=\"r\"><div data-node=\"r/a\">x</div>-<div data-node=\"r/b\">y</div></div>",
         std::vector<std::string>{
             "<div data-node=\"r\"><div data-node=\"r/a\">x</div>-<div data-node=\"r/b\">y</div>"
             "</div>"}},
        {"a child added", row,
         "<div data-node=\"r\"><div data-node=\"r/a\">x</div><div data-node=\"r/b\">y</div>"
         "<div data-node=\"r/c\">z</div></div>",
         std::vector<std::string>{"<div data-node=\"r\"><div data-node=\"r/a\">x</div>"
                                  "<div data-node=\"r/b\">y</div><div data-node=\"r/c\">z</div>"
                                  "</div>"}},
        {"children in another order", row,
         "<div data-node=\"r\"><div data-node=\"r/b\">y</div><div data-node=\"r/a\">x</div></div>",
         std::vector<std::string>{"<div data-node=\"r\"><div data-node=\"r/b\">y</div>"
                                  "<div data-node=\"r/a\">x</div></div>"}},
        {"a sheet over the page", row, row + "<div data-node=\"s\">sheet</div>", std::nullopt},
        {"a menu after the boxes", row, row + "<div class=\"ml-menu\">Open</div>", std::nullopt},
        {"another page", row, "<div data-node=\"q\"><div data-node=\"q/a\">x</div></div>",
         std::nullopt},
        {"a changed box whose identity is there twice",
         "<div data-node=\"r\"><div data-node=\"r/a\">x</div><div data-node=\"r/a\">y</div></div>",
         "<div data-node=\"r\"><div data-node=\"r/a\">z</div><div data-node=\"r/a\">y</div></div>",
         std::nullopt},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<Box> oldBoxes = boxesOf(change.old);
        const std::vector<Box> newBoxes = boxesOf(change.now);
        // The budget is the size of the new page, so size is not what decides these cases.
        const auto patches =
            pagePatches({change.old, oldBoxes}, {change.now, newBoxes}, change.now.size());
        // Stops the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(patches.has_value(), change.patches.has_value());
        if (!patches) {
            continue;
        }
        EXPECT_EQ(std::vector<std::string>(patches->begin(), patches->end()), *change.patches);
        // Checks more than the list above: the patches must also be enough to rebuild the new
        // page.
        EXPECT_EQ(applied(change.old, oldBoxes, *patches), change.now);
    }
}

// Patches larger than the budget send the page whole.
TEST(PagePatch, PatchesOverTheBudgetSendThePageWhole) {
    const std::string old = "<div data-node=\"r\"><div data-node=\"r/a\">x</div></div>";
    const std::string now = "<div data-node=\"r\"><div data-node=\"r/a\">yy</div></div>";
    const std::vector<Box> oldBoxes = boxesOf(old);
    const std::vector<Box> newBoxes = boxesOf(now);
    const std::string patch = "<div data-node=\"r/a\">yy</div>";
    // The patch is 29 bytes long. A budget of 29 lets it through and 28 does not, so the limit
    // itself is still allowed.
    EXPECT_TRUE(pagePatches({old, oldBoxes}, {now, newBoxes}, patch.size()).has_value());
    EXPECT_FALSE(pagePatches({old, oldBoxes}, {now, newBoxes}, patch.size() - 1).has_value());
}

// The renderer's boxes are its nodes' elements: a click that changes one row of a rendered
// page sends less than the page, and the old page with the patches in place is the new one.
TEST(PagePatch, ARenderedPageChangedByAClickIsTheOldOneWithItsPatches) {
    VirtualTime time;
    SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    const HtmlRenderer renderer{symbols};
    Host host(component("page",
                        [](Context &ctx) {
                            State<int> picked = ctx.state<int>("picked", 0);
                            State<bool> extra = ctx.state<bool>("extra", false);
                            std::vector<Node> rows;
                            for (int i = 0; i < 6; ++i) {
                                // The fixed frame keeps a row at 300 by 24 whether its button says
                                // "Pick" or "Picked", so a click does not move the rows below it
                                // and change their markup too.
                                rows.push_back(
                                    hstack({}, text("Row " + std::to_string(i)),
                                           button(picked.get() == i ? "Picked" : "Pick",
                                                  [picked, i]() mutable { picked.set(i); })
                                               .anchor("pick" + std::to_string(i)))
                                        .frame(300, 24));
                            }
                            // The extra text goes in before the last button, which gives the stack
                            // eight children in place of seven.
                            if (extra.get()) {
                                rows.push_back(text("More"));
                            }
                            rows.push_back(button("Extra", [extra]() mutable {
                                               extra.set(!extra.get());
                                           }).anchor("extra"));
                            return vstack({.align = Alignment::leading}, std::move(rows));
                        }),
              time.mainLoop(), fonts);
    const Size size{400, 300};
    host.layout(size);
    HtmlRenderer::Result before = renderer.render(host.tree());
    // Looser than boxesOf: a rendered element may have any tag, and other attributes may come
    // before its data-node.
    for (const Box &box : before.boxes) {
        const std::string_view text =
            std::string_view(before.html).substr(box.start, box.end - box.start);
        EXPECT_TRUE(text.starts_with("<")) << text;
        EXPECT_NE(text.find(" data-node=\""), std::string_view::npos) << text;
        EXPECT_TRUE(text.ends_with(">")) << text;
    }
    // A row added to the stack that holds the page changes that stack's children: the page
    // goes whole.
    const std::pair<const char *, bool> clicks[] = {
        {"pick3", true}, {"pick5", true}, {"extra", false}, {"pick0", true}};
    for (const auto &[anchor, patched] : clicks) {
        SCOPED_TRACE(anchor);
        ASSERT_TRUE(host.click(Query::anchor(anchor)));
        // The click changes state; the rebuild it asks for runs on the main loop. Loop, layout and
        // render have to come in this order, or the page drawn would still be the old one.
        time.runUntilIdle();
        host.layout(size);
        HtmlRenderer::Result after = renderer.render(host.tree());
        const auto patches = pagePatches({before.html, before.boxes}, {after.html, after.boxes},
                                         after.html.size() / 2);
        ASSERT_EQ(patches.has_value(), patched);
        if (patches) {
            ASSERT_FALSE(patches->empty());
            // The first click moves the pick from row 0 to row 3, the second from 3 to 5, and the
            // last from 5 back to 0, so two rows differ each time. Their patches must stay below
            // two sevenths of the page, which a patch of the whole stack would exceed.
            std::size_t sent = 0;
            for (const std::string_view patch : *patches) {
                sent += patch.size();
            }
            // The two rows whose buttons changed, of seven.
            EXPECT_LT(sent, after.html.size() * 2 / 7);
            EXPECT_EQ(applied(before.html, before.boxes, *patches), after.html);
        }
        // The next click is compared with this page, also after the one that went whole. The move
        // is harmless to the boxes because they are offsets into the string.
        before = std::move(after);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
