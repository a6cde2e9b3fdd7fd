// Converting legal documents' HTML to styled text through libxml2: what is refused before
// parsing, white space, elements shown and dropped, lists, marker classes, anchors, which links
// survive, nesting beyond the limit, and the shipped documents themselves.
#include "Moorlane/legal/LegalDocument.h"
#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/html/LibxmlHtml.h"

#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/BuiltBeside.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Ties the parser to a scope: the destructor clears it even when a failed ASSERT leaves the test
// early, so it doesn't carry over into the next test.
struct ParserInstalled {
    ParserInstalled() { LegalHtmlParser::install(&parseLegalHtmlBody); }
    ~ParserInstalled() { LegalHtmlParser::install(nullptr); }
};

// Adds no doctype, so the cases about declarations can put their own in front.
std::string page(std::string_view body) {
    return "<html><head><title>t</title></head><body>" + std::string(body) + "</body></html>";
}

// Keeps a refused document (nullopt) apart from one that renders to an empty string.
std::optional<std::string> plain(std::string_view html) {
    const auto document = LegalDocumentContent::render(html);
    return document ? std::optional<std::string>(document->text.string()) : std::nullopt;
}

// The link of the first character of `text` in the document.
std::optional<std::string> linkAt(const NativeLegalDocument &document, std::string_view text) {
    // This is a byte offset, so it is compared with the runs' byte ranges and not with their
    // UTF-16 locations. Text that isn't found gives npos, which lies in no run and ends at the
    // failure below.
    const std::size_t byte = document.text.string().find(text);
    for (const auto &run : document.text.runs()) {
        // The range is half open: a byte at the very end of a run belongs to the next one.
        if (byte >= run.byteOffset && byte < run.byteOffset + run.byteLength) {
            return run.attributes.link ? std::optional(run.attributes.link->absoluteString())
                                       : std::nullopt;
        }
    }
    // A missing text and a run without a link both return nullopt; the recorded failure tells them
    // apart, so an expectation of "no link" can't pass on a misspelt word.
    ADD_FAILURE() << "no run holds " << text;
    return std::nullopt;
}

// A plain HTML doctype passes in any letter case, with extra white space or repeated. A public
// identifier, a missing space after the keyword or an internal subset refuses the whole document,
// and so does an entity declaration that merely stands in a comment.
TEST(LegalRender, RefusesDeclarationsAndOversizedText) {
    const ParserInstalled parser;
    const struct {
        std::string html;
        std::optional<std::string> text;
    } cases[] = {
        {page("<p>Hello</p>"), "Hello\n"},
        {"<!DOCTYPE html>" + page("<p>a</p>"), "a\n"},
        {"<!doctype   HTML\n >" + page("<p>a</p>"), "a\n"},
        {"<!DOCTYPE html>\n<!DoCtYpE html>" + page("<p>a</p>"), "a\n"},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">" + page("<p>a</p>"), std::nullopt},
        {"<!DOCTYPEhtml>" + page("<p>a</p>"), std::nullopt},
        {"<!DOCTYPE html [<!ENTITY x \"y\">]>" + page("<p>&x;</p>"), std::nullopt},
        {page("<p>a</p><!-- <!entity x SYSTEM \"file:///etc/passwd\"> -->"), std::nullopt},
        {page("<p>\xC3\x28</p>"), std::nullopt}, // not UTF-8
        {"", std::nullopt},                      // no body
    };
    for (const auto &row : cases) {
        EXPECT_EQ(plain(row.html), row.text) << row.html;
    }
    // The cap counts bytes of UTF-8: exactly the cap renders, one more does not.
    std::string exact = page("<p>");
    // The 4 is the length of the closing tag. The wrapped "<p>" takes 58 bytes, so the filler is
    // the cap less 62. It lands behind the closing html tag, which is fine here because only the
    // size counts.
    exact += std::string(LegalDocumentContent::maxBytes - exact.size() - 4, 'x') + "</p>";
    // Makes sure the two checks below really stand on either side of the limit, should page()
    // change.
    ASSERT_EQ(exact.size(), LegalDocumentContent::maxBytes);
    EXPECT_TRUE(LegalDocumentContent::render(exact));
    EXPECT_FALSE(LegalDocumentContent::render(exact + " "));
}

// White space shrinks to single spaces and vanishes at the start of a paragraph, while one space
// before its end stays. Line breaks never add up to an empty line. Unknown elements go with all
// they contain, and the outer list counts on to 3 after the nested one. The draft class breaks the
// line after its strong text, and a section number gains a space.
TEST(LegalRender, WhiteSpaceElementsAndLists) {
    const ParserInstalled parser;
    const struct {
        const char *body;
        const char *text;
    } cases[] = {
        {"<p>  \n  First   word\n\tand\u00a0more </p>", "First word and more \n"},
        {"<p><strong>bold</strong> <em>it</em></p>", "bold it\n"},
        {"<p>a<br><br>b</p>", "a\nb\n"},
        {"<br><p>a</p>", "a\n"},
        {"<p>kept</p><script>var x = 1;</script><style>p{}</style><table><tr><td>cell</td></tr>"
         "</table><img src=x alt=pic><p>too</p>",
         "kept\ntoo\n"},
        {"<div><unknown>hidden <b>all</b></unknown>shown</div>", "shown\n"},
        {"<ol><li>a</li><li>b<ul><li>x</li><li>y</li></ul></li><li>c</li></ol>",
         "1. a\n2. b\n\u2022 x\n\u2022 y\n3. c\n"},
        {"<li>loose</li>", "\u2022 loose\n"},
        {"<h2><span class=\"legal-section-number\">4.</span>Title</h2>", "4. Title\n"},
        {"<p class=\"legal-draft\"><strong>Draft</strong>text</p>", "Draft\ntext\n"},
        {"<p class=\"other\"><strong>Not</strong>draft</p>", "Notdraft\n"},
        {"<p>&amp; &lt;tag&gt; &#x263A;</p>", "& <tag> \u263A\n"},
        {"<p>unclosed <b>bold<p>next", "unclosed bold\nnext\n"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(plain(page(row.body)), row.text) << row.body;
    }
}

TEST(LegalRender, FontsParagraphsAndAnchors) {
    const ParserInstalled parser;
    const auto document = LegalDocumentContent::render(
        page("<h1 id=\"top\">Head</h1><p id=\"p\">x\u00e9<strong>B</strong><em>I</em></p>"
             "<p id=\"p\">\U0001F600<span id=\"end\"></span></p>"));
    ASSERT_TRUE(document);
    const StyledText &text = document->text;
    // The offsets used below count UTF-16 units in this string: "Head" and its newline take 0 to
    // 4, x is 5, é 6, B 7, I 8, a newline 9, the emoji 10 and 11, and the last newline 12.
    EXPECT_EQ(text.string(), "Head\nx\u00e9BI\n\U0001F600\n");
    const LegalTextAttributes *heading = text.attributesAt(0);
    // Fatal, because the pointer is dereferenced next.
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font, platform::Font::system(28, platform::FontWeight::semibold));
    EXPECT_EQ(heading->paragraph, (LegalParagraphStyle{0, 10, 16}));
    const LegalTextAttributes *body = text.attributesAt(5);
    EXPECT_EQ(body->font, platform::Font::system(15));
    EXPECT_EQ(body->paragraph, (LegalParagraphStyle{4, 10, 0}));
    EXPECT_EQ(body->color, platform::SystemColor::label);
    // Strong text changes the font's weight, while emphasis is a flag of its own beside the font.
    EXPECT_EQ(text.attributesAt(7)->font.weight, platform::FontWeight::bold);
    EXPECT_TRUE(text.attributesAt(8)->italic);
    EXPECT_FALSE(text.attributesAt(7)->italic);
    // UTF-16 offsets: the emoji is two units; a later id replaces an earlier one.
    EXPECT_EQ(document->anchors.at("top"), 0U);
    // The first paragraph with this id starts at 5; the second, at 10, wins.
    EXPECT_EQ(document->anchors.at("p"), 10U);
    // The empty span yields no text but still marks its place, right behind the emoji.
    EXPECT_EQ(document->anchors.at("end"), 12U);
    EXPECT_EQ(text.length(), 13U);
    // The length itself is one past the last unit, so no run answers for it.
    EXPECT_EQ(text.attributesAt(13), nullptr);
}

// Refusal works on the link and not on its words: plain http, a mail address with a query, a
// script, a missing target and a malformed one lose their link, but their text stays.
TEST(LegalRender, KeepsOnlyLinksADocumentMayFollow) {
    const ParserInstalled parser;
    const auto document = LegalDocumentContent::render(page(
        "<p><a href=\"#sec\">anchor</a> <a href=\"quillet-legal:terms\">terms</a> "
        "<a href=\"https://maker.example/p#x\">web</a> <a href=\"http://maker.example/\">plain</a> "
        "<a href=\"mailto:help@maker.example\">mail</a> "
        "<a href=\"mailto:help@maker.example?subject=x\">mailq</a> "
        "<a href=\"javascript:alert(1)\">script</a> <a>none</a> <a href=\"a b\">bad</a></p>"));
    ASSERT_TRUE(document);
    EXPECT_EQ(linkAt(*document, "anchor"), "#sec");
    EXPECT_EQ(linkAt(*document, "terms"), "quillet-legal:terms");
    EXPECT_EQ(linkAt(*document, "web"), "https://maker.example/p#x");
    EXPECT_EQ(linkAt(*document, "plain"), std::nullopt);
    EXPECT_EQ(linkAt(*document, "mail "), "mailto:help@maker.example");
    EXPECT_EQ(linkAt(*document, "mailq"), std::nullopt);
    EXPECT_EQ(linkAt(*document, "script"), std::nullopt);
    EXPECT_EQ(linkAt(*document, "none"), std::nullopt);
    EXPECT_EQ(linkAt(*document, "bad"), std::nullopt);
    EXPECT_EQ(document->text.string(), "anchor terms web plain mail mailq script none bad\n");
}

TEST(LegalRender, RefusesNestingBeyondTheLimitAndWithoutAParser) {
    // Builds that many nested div elements around one word; nested(2) wraps it in two.
    const auto nested = [](int depth) {
        std::string body;
        for (int i = 0; i < depth; ++i) {
            body += "<div>";
        }
        body += "deep";
        for (int i = 0; i < depth; ++i) {
            body += "</div>";
        }
        return page(body);
    };
    {
        // The parser lives in this block only, so the last case below runs with none installed.
        const ParserInstalled parser;
        EXPECT_EQ(plain(nested(100)), "deep\n");
        // The div elements alone exceed the limit, so the result doesn't depend on whether html
        // and body are counted too.
        EXPECT_EQ(plain(nested(HtmlTree::maxDepth + 1)), std::nullopt);
        // Far beyond it: refused without exhausting the stack.
        EXPECT_EQ(plain(nested(20000)), std::nullopt);
    }
    // A process without the parser's module shows no document rather than failing.
    SimulatedApplication app;
    EXPECT_EQ(plain(page("<p>a</p>")), std::nullopt);
}

TEST(LegalRender, TheModuleBesideTheProgramParses) {
    // The application's way: the module loaded from beside the executable.
    SimulatedApplication app;
    // The real loader and process services replace the simulated ones before the parser is first
    // asked for, because that request is what loads the module.
    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    // Clears any directly installed parser, so a non-null result from current() must come from the
    // module.
    LegalHtmlParser::install(nullptr);
    ASSERT_NE(LegalHtmlParser::current(), nullptr);
    EXPECT_EQ(plain(page("<p>from the module</p>")), "from the module\n");
    // Drops the module's parser again, so later tests in this process start without it.
    LegalHtmlParser::install(nullptr);
}

TEST(LegalRender, TheShippedDocumentsRenderWithTheirAnchorsAndLinks) {
    const ParserInstalled parser;
    SimulatedApplication app;
    const Path resources = testing::builtBeside("Moorlane.app/Contents/Resources");
    for (const char *language : {"de", "en"}) {
        for (const LegalDocument which : {LegalDocument::privacy, LegalDocument::terms}) {
            // Reads the files from the built bundle, so that bundle must exist beside the test
            // program.
            const auto html = LegalDocumentContent::load(which, language, resources);
            ASSERT_TRUE(html) << language << rawValue(which);
            const auto document = LegalDocumentContent::render(*html);
            ASSERT_TRUE(document) << language << rawValue(which);
            EXPECT_TRUE(document->anchors.contains("top"));
            EXPECT_EQ(document->anchors.at("top"), 0U);
            // Each links to the other document and back to its top.
            const std::string other =
                which == LegalDocument::privacy ? "quillet-legal:terms" : "quillet-legal:privacy";
            // The flags gather over the runs of one document and are set afresh for the next, so
            // each document has to hold both links itself.
            bool linksOther = false;
            bool linksTop = false;
            for (const auto &run : document->text.runs()) {
                if (run.attributes.link) {
                    linksOther |= run.attributes.link->absoluteString() == other;
                    linksTop |= run.attributes.link->absoluteString() == "#top";
                }
            }
            EXPECT_TRUE(linksOther && linksTop) << language << rawValue(which);
            // The section numbers are followed by their space.
            EXPECT_NE(document->text.string().find("1. "), std::string::npos);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
