#include "Moorlane/legal/html/LibxmlHtml.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <memory>

namespace moorlane {

namespace {

struct FreeDocument {
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};
struct FreeXPathContext {
    void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct FreeXPathObject {
    void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};

const char *text(const xmlChar *value) { return reinterpret_cast<const char *>(value); }

// Appends a node below `parent` (after `previous`, its last child so far); its index.
std::int32_t appendNode(HtmlTree &tree, const xmlNode *node, std::int32_t parent,
                        std::int32_t previous) {
    HtmlNode copy;
    if (node->type == XML_ELEMENT_NODE) {
        copy.kind = HtmlNode::Kind::element;
        copy.name = text(node->name);
        for (const xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
            xmlChar *value = xmlNodeListGetString(node->doc, attribute->children, 1);
            copy.attributes.emplace_back(text(attribute->name), value ? text(value) : "");
            xmlFree(value);
        }
    } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        copy.kind = HtmlNode::Kind::text;
        if (node->content) {
            copy.text = text(node->content);
        }
    }
    copy.parent = parent;
    const auto index = static_cast<std::int32_t>(tree.nodes.size());
    tree.nodes.push_back(std::move(copy));
    if (previous >= 0) {
        tree.nodes[static_cast<std::size_t>(previous)].nextSibling = index;
    } else if (parent >= 0) {
        tree.nodes[static_cast<std::size_t>(parent)].firstChild = index;
    }
    return index;
}

// Copies the body's subtree without recursion: a hostile document cannot exhaust the stack.
bool copyBody(const xmlNode *body, HtmlTree &tree) {
    if (tree.nodes.size() >= static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    appendNode(tree, body, -1, -1);
    struct Open {
        const xmlNode *next;    // the next child to copy
        std::int32_t index;     // the copy of the open node
        std::int32_t lastChild; // its last child copied so far
    };
    std::vector<Open> open{{body->children, 0, -1}};
    while (!open.empty()) {
        Open &top = open.back();
        const xmlNode *node = top.next;
        if (!node) {
            open.pop_back();
            continue;
        }
        top.next = node->next;
        if (tree.nodes.size() >= static_cast<std::size_t>(INT32_MAX)) {
            return false;
        }
        const std::int32_t index = appendNode(tree, node, top.index, top.lastChild);
        top.lastChild = index;
        if (node->type == XML_ELEMENT_NODE && node->children) {
            if (open.size() >= static_cast<std::size_t>(HtmlTree::maxDepth)) {
                return false;
            }
            open.push_back({node->children, index, -1});
        }
    }
    return true;
}

} // namespace

bool parseLegalHtmlBody(const char *html, std::size_t size, HtmlTree *out) {
    if (!html || !out || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    try {
        // Nothing from outside the bytes: no network, no entity or document type loaded, and
        // no message to standard error for the repairs the lenient mode makes.
        const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
        const std::unique_ptr<xmlDoc, FreeDocument> document(
            htmlReadMemory(html, static_cast<int>(size), nullptr, "UTF-8", options));
        if (!document) {
            return false;
        }
        const std::unique_ptr<xmlXPathContext, FreeXPathContext> context(
            xmlXPathNewContext(document.get()));
        if (!context) {
            return false;
        }
        const std::unique_ptr<xmlXPathObject, FreeXPathObject> found(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>("/html/body"), context.get()));
        if (!found || found->type != XPATH_NODESET || !found->nodesetval ||
            found->nodesetval->nodeNr < 1 || !found->nodesetval->nodeTab[0]) {
            return false;
        }
        HtmlTree tree;
        if (!copyBody(found->nodesetval->nodeTab[0], tree)) {
            return false;
        }
        *out = std::move(tree);
        return true;
    } catch (...) {
        // Nothing thrown may leave the module: the executable has its own runtime.
        return false;
    }
}

} // namespace moorlane
