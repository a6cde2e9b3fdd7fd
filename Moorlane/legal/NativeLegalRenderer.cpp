/*
 * Walks the tree depth first and writes into text_ as it goes, handing each child its parent's
 * attributes. What has been written so far steers the next step: white space and line breaks are
 * added only where the text doesn't already end in one. The text, anchors and list counters pile
 * up in the members and render() doesn't reset them, so a renderer serves a single document.
 */
#include "Moorlane/legal/NativeLegalRenderer.h"

#include "Moorlane/legal/LegalDocument.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace moorlane {

namespace {

constexpr std::array<std::string_view, 23> allowed = {
    "body", "main", "div", "header", "article", "section", "nav", "p",  "h1", "h2",   "h3", "h4",
    "ol",   "ul",   "li",  "a",      "span",    "strong",  "b",   "em", "i",  "time", "br"};
// Elements that start and end on a line of their own. A name added here must also be in `allowed`,
// which is checked first.
constexpr std::array<std::string_view, 14> blocks = {"main", "div", "header", "article", "section",
                                                     "nav",  "p",   "h1",     "h2",      "h3",
                                                     "h4",   "ol",  "ul",     "li"};

bool contains(const auto &names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Compares the whole attribute, so class="legal-draft wide" doesn't match "legal-draft".
bool hasClass(const HtmlNode &node, std::string_view value) {
    const std::string *found = node.attribute("class");
    return found && *found == value;
}

// Every run of white space as one space.
std::string collapsedWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    char32_t scalar = 0;
    bool inSpace = false;
    std::size_t start = 0;
    // `start` marks where the scalar just decoded begins and `pos` where it ends, so its bytes are
    // copied unchanged. "a \n b" becomes "a b".
    while (start < text.size() && unicode::decodeScalar(text, pos, scalar)) {
        if (unicode::isWhiteSpace(scalar)) {
            if (!inSpace) {
                out += ' ';
            }
            inSpace = true;
        } else {
            out.append(text.substr(start, pos - start));
            inSpace = false;
        }
        start = pos;
    }
    return out;
}

LegalTextAttributes baseAttributes() {
    LegalTextAttributes attributes;
    attributes.font = platform::Font::system(15);
    attributes.color = platform::SystemColor::label;
    attributes.paragraph = {.lineSpacing = 4, .paragraphSpacing = 10};
    return attributes;
}

} // namespace

std::optional<NativeLegalDocument> NativeLegalRenderer::render(const HtmlTree &tree) {
    // An empty tree gives an empty document, not a missing one.
    if (!tree.nodes.empty()) {
        append(tree, 0, baseAttributes(), 0);
    }
    // The text written up to that point is incomplete and is dropped as a whole.
    if (tooDeep_) {
        return std::nullopt;
    }
    return NativeLegalDocument{text_, anchors_};
}

void NativeLegalRenderer::lineBreak() {
    // Nothing is added at the start or after another newline, so a paragraph opening inside a div
    // causes one break, not two.
    if (!text_.empty() && text_.lastByte() != '\n') {
        text_.append("\n", LegalTextAttributes{});
    }
}

void NativeLegalRenderer::append(const HtmlTree &tree, std::int32_t index,
                                 const LegalTextAttributes &attributes, int depth) {
    if (depth > HtmlTree::maxDepth) {
        tooDeep_ = true;
        return;
    }
    const HtmlNode &node = tree.nodes[static_cast<std::size_t>(index)];
    if (node.kind == HtmlNode::Kind::text) {
        std::string collapsed = collapsedWhiteSpace(node.text);
        // White space is also collapsed across nodes: "one " followed by " two" in another element
        // gives "one two".
        if ((text_.empty() || text_.lastByte() == '\n' || text_.lastByte() == ' ') &&
            collapsed.starts_with(' ')) {
            collapsed.erase(0, 1);
        }
        if (!collapsed.empty()) {
            text_.append(collapsed, attributes);
        }
        return;
    }
    if (node.kind != HtmlNode::Kind::element) {
        return;
    }
    std::string name = node.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (!contains(allowed, name)) {
        return;
    }
    const bool block = contains(blocks, name);
    if (block) {
        lineBreak();
    }
    // Taken after the line break, so the offset is that of the element's own first character, and
    // before a list marker, which therefore belongs to the item. If an id occurs twice, the later
    // element wins.
    if (const std::string *id = node.attribute("id")) {
        anchors_[*id] = text_.length();
    }
    if (name == "br") {
        lineBreak();
        return;
    }

    // A copy, so changes reach the children but not the siblings that follow.
    LegalTextAttributes own = attributes;
    // Headings replace font and paragraph style and clear italics, but keep an inherited colour
    // and link.
    if (name == "h1" || name == "h2" || name == "h3" || name == "h4") {
        const double size = name == "h1" ? 28 : name == "h2" ? 21 : 17;
        own.font = platform::Font::system(size, platform::FontWeight::semibold);
        own.italic = false;
        own.paragraph = {.paragraphSpacing = 10, .paragraphSpacingBefore = 16};
    } else if (name == "strong" || name == "b") {
        // Changes the weight alone, so bold text inside an h2 stays at 21 points.
        own.font.weight = platform::FontWeight::bold;
    } else if (name == "em" || name == "i") {
        own.italic = true;
    } else if (name == "a") {
        const std::string *href = node.attribute("href");
        if (const auto url = href ? Url::parse(*href) : std::nullopt) {
            // An address that fails all three tests sets no link, yet the element's text is still
            // written.
            if (href->starts_with('#') ||
                LegalDocumentContent::internalLink(url->absoluteString()) ||
                LegalDocumentContent::externalURL(*url, true)) {
                own.link = url;
            }
        }
    }

    // Each list has its own entry, so a nested ordered list starts at 1 and the outer one then
    // goes on from its own count.
    if (name == "ol") {
        listCounters_.emplace_back(std::int64_t{0});
    } else if (name == "ul") {
        listCounters_.emplace_back(std::nullopt);
    } else if (name == "li") {
        // The bullet also serves an item outside any list. Either marker ends in a space, so white
        // space at the start of the item's text is dropped.
        std::string marker = "\u2022 ";
        if (!listCounters_.empty() && listCounters_.back()) {
            std::int64_t &counter = *listCounters_.back();
            counter += 1;
            marker = std::to_string(counter) + ". ";
        }
        text_.append(marker, own);
    }

    for (std::int32_t child = node.firstChild; child >= 0 && !tooDeep_;
         child = tree.nodes[static_cast<std::size_t>(child)].nextSibling) {
        append(tree, child, own, depth + 1);
    }

    // Keeps the number apart from the heading text that follows; a space already leading that text
    // is then dropped.
    if (name == "span" && hasClass(node, "legal-section-number")) {
        text_.append(" ", own);
    }
    // A bold element directly inside the draft notice stands on its own line.
    if (name == "strong" && node.parent >= 0) {
        const HtmlNode &parent = tree.nodes[static_cast<std::size_t>(node.parent)];
        if (parent.kind == HtmlNode::Kind::element && hasClass(parent, "legal-draft")) {
            lineBreak();
        }
    }
    // Comes after the children, which need the counter. The early returns above all come before
    // the push, so pushes and pops stay paired.
    if ((name == "ol" || name == "ul") && !listCounters_.empty()) {
        listCounters_.pop_back();
    }
    if (block) {
        lineBreak();
    }
}

} // namespace moorlane
