// Thousands of mutated HTML documents through the converter: each gives a well-formed styled text
// or nothing, never a crash, a hang or a link the document may not follow.
#include "Moorlane/legal/LegalDocument.h"
#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/html/LibxmlHtml.h"

#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The starting document puts next to each other the things the converter treats in its own way:
// ids, marker classes, nested lists, entities, a line break, kept and refused links, a script and
// a table. Even a small edit is therefore likely to hit one of them.
const std::string seed =
    "<!DOCTYPE html><html lang=\"en\"><head><title>T</title></head><body><main><header>"
    "<h1 id=\"top\">Policy</h1><p class=\"legal-draft\"><strong>Draft</strong>text</p></header>"
    "<nav><ol><li><a href=\"#a\">A</a></li><li><a href=\"quillet-legal:terms\">T</a></li></ol>"
    "</nav><section id=\"a\"><h2><span class=\"legal-section-number\">1.</span>Sec</h2>"
    "<p>Words &amp; <em>more</em> <b>bold</b><br>next <a href=\"https://maker.example/x#y\">w</a> "
    "<a href=\"mailto:a@maker.example\">m</a> <a href=\"http://x.example\">h</a></p>"
    "<ul><li>one</li><li>two<ol><li>n</li></ol></li></ul><div><time>2024</time><i>i</i></div>"
    "<script>alert(1)</script><table><tr><td>x</td></tr></table></section></main></body></html>";

// The order matters: the repeated-tag edit in mutated() draws from the first six entries alone, so
// those must stay plain block and list tags. The size is written out, and a size larger than the
// list would leave empty views at its end.
const std::array<std::string_view, 24> fragments = {"<div>",
                                                    "</div>",
                                                    "<p>",
                                                    "</p>",
                                                    "<li>",
                                                    "<ol>",
                                                    "</ul>",
                                                    "<a href=\"",
                                                    "\">",
                                                    "<!--",
                                                    "-->",
                                                    "&#",
                                                    "&#x1F600;",
                                                    "&nbsp;",
                                                    "<![CDATA[",
                                                    "]]>",
                                                    "<br>",
                                                    "<h1 id=\"top\">",
                                                    "<span class=\"legal-section-number\">",
                                                    "<strong>",
                                                    "<body>",
                                                    "</html>",
                                                    "\xC3\xA9",
                                                    "<?xml version=\"1.0\"?>"};

// Applies one to eight edits, each to the result of the one before, so damage piles up. The
// generator is taken by reference; a copy would give the same document on each call.
std::string mutated(std::mt19937 &random) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int edit = 0; edit < edits; ++edit) {
        // Earlier removals can empty the text, and a remainder by zero is undefined. Position 0
        // stays valid for the insert, erase and substr calls below even then.
        const std::size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 5) {
        case 0: // a byte flipped
            // An empty string has no byte to overwrite; index 0 would be its terminator.
            if (!text.empty()) {
                text[at] = static_cast<char>(random() % 256);
            }
            break;
        case 1: // a piece of markup inserted
            text.insert(at, fragments[random() % fragments.size()]);
            break;
        case 2: // a range removed
            // Asks for 0 to 63 bytes; erase stops at the end of the text, so a range reaching past
            // it is cut short.
            text.erase(at, random() % 64);
            break;
        case 3: { // a range repeated
            // The piece is copied out first and then put in front of itself: in "abcd" at 1 with
            // length 2, "bc" gives "abcbcd".
            const std::string piece = text.substr(at, random() % 128);
            text.insert(at, piece);
            break;
        }
        default: // a tag opened many times
            // The count, 0 to 199, is drawn once, but the tag is drawn anew in each round. Two of
            // the six are closing tags, so the nesting comes out deep but uneven.
            for (std::size_t i = random() % 200; i > 0; --i) {
                text.insert(at, fragments[random() % 6]);
            }
        }
    }
    // Half stay as they are (often refused as not UTF-8), half reach the parser.
    return random() % 2 ? text : unicode::repairUtf8(text);
}

// Walks the runs in order and checks that they cover the text without gap or overlap, in both of
// its measures. A failed ASSERT leaves this helper only, so the caller has to ask for fatal
// failures itself.
void expectWellFormed(const NativeLegalDocument &document, const std::string &html) {
    const StyledText &text = document.text;
    ASSERT_TRUE(unicode::isValidUtf8(text.string())) << html;
    // Two running sums: UTF-16 units and UTF-8 bytes. An "é" moves them by 1 and 2, an emoji by 2
    // and 4.
    std::size_t location = 0;
    std::size_t byte = 0;
    for (const auto &run : text.runs()) {
        ASSERT_EQ(run.location, location) << html;
        ASSERT_EQ(run.byteOffset, byte) << html;
        ASSERT_EQ(unicode::utf16Length(text.text(run)), run.length) << html;
        location += run.length;
        byte += run.byteLength;
        if (run.attributes.link) {
            const std::string &link = run.attributes.link->absoluteString();
            EXPECT_TRUE(link.starts_with('#') || LegalDocumentContent::internalLink(link) ||
                        LegalDocumentContent::externalURL(*run.attributes.link, true))
                << link;
        }
    }
    // Without these totals, text after the last run would go unnoticed.
    ASSERT_EQ(location, text.length()) << html;
    ASSERT_EQ(byte, text.string().size()) << html;
    EXPECT_FALSE(text.string().starts_with('\n')) << html;
    EXPECT_EQ(text.string().find("\n\n"), std::string::npos) << html;
    // An offset equal to the length is allowed, since an id may sit behind the last character.
    for (const auto &[id, offset] : document.anchors) {
        EXPECT_LE(offset, text.length()) << id;
    }
}

TEST(LegalHtmlFuzz, MutatedDocumentsGiveTextOrNothing) {
    LegalHtmlParser::install(&parseLegalHtmlBody);
    // A fixed seed, and plain remainders instead of library distributions, give the same documents
    // on each run, so a failure can be repeated.
    std::mt19937 random(20261217);
    int rendered = 0;
    constexpr int documents = 2000;
    for (int i = 0; i < documents; ++i) {
        const std::string html = mutated(random);
        // A refusal is a valid outcome and is merely not counted.
        if (const auto document = LegalDocumentContent::render(html)) {
            ++rendered;
            expectWellFormed(*document, html);
        }
        // Stops at the first badly formed document rather than reporting hundreds. It breaks
        // instead of returning, so the parser is still uninstalled below.
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    LegalHtmlParser::install(nullptr);
    // Most mutations still leave a document to show: the run reaches the renderer, not only
    // the refusals in front of it.
    EXPECT_GT(rendered, documents / 4);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
