// An HTML document's body as a plain tree of elements and text, which the HTML parser (a module of
// its own, so that only the application maps the parser's library) hands to the legal document
// renderer. Only standard types, so that it crosses the module's boundary as it is.
//
//     HtmlTree tree;
//     if (parse(html.data(), html.size(), &tree))   // tree.nodes[0] is <body>
//         for (auto child = tree.nodes[0].firstChild; child >= 0; child =
//         tree.nodes[child].nextSibling) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

struct HtmlNode {
    // Comments, processing instructions and the like are `other`, kept only as placeholders.
    enum class Kind : std::uint8_t { element, text, other };

    Kind kind = Kind::other;
    // Lower case, for an element.
    std::string name;
    // The text of a text node, UTF-8, with entities and character references resolved.
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;

    // The value of the first attribute of that (lower-case) name, or nullptr.
    const std::string *attribute(std::string_view key) const {
        for (const auto &[name, value] : attributes) {
            if (name == key) {
                return &value;
            }
        }
        return nullptr;
    }
};

struct HtmlTree {
    // Elements nested deeper than this below the body refuse the document: the renderer walks
    // the tree recursively, and no legal document needs a tenth of it.
    static constexpr int maxDepth = 128;

    // nodes[0] is the body; children come after their parent.
    std::vector<HtmlNode> nodes;
};

// The parser's entry points, as the module beside the executable returns them from its one C
// function, "moorlane_legal_html_entry".
struct LegalHtmlEntryPoints {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    // Parses UTF-8 HTML leniently, without any network or external entity, and gives the body of
    // "/html/body"; false for a parse failure, no body, or nesting beyond maxDepth. Never throws.
    bool (*parseBody)(const char *html, std::size_t size, HtmlTree *out) = nullptr;
};

} // namespace moorlane
