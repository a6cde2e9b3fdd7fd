// Converting a legal document near the 512 KiB cap to styled text, against a bare libxml2 parse
// of the same bytes: the refusal checks, the copy of the body and the renderer's own work are
// what the ratio ("xBareParse") shows.

#include "Moorlane/legal/LegalDocument.h"
#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/html/LibxmlHtml.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <stdexcept>
#include <string>

namespace {
namespace MOORLANE_UNITY_ID {

using moorlane::LegalDocumentContent;

// Numbered sections of headings, paragraphs with inline markup and links, and lists, repeated
// until the document is just under the cap.
const std::string &document() {
    static const std::string html = [] {
        const std::string head = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                 "<title>Privacy Policy</title></head><body><main>";
        const std::string tail = "</main></body></html>";
        std::string body;
        for (int section = 1;; ++section) {
            const std::string number = std::to_string(section);
            std::string next =
                "<section id=\"s" + number + "\"><h2><span class=\"legal-section-number\">" +
                number + ".</span>What we keep, part " + number +
                "</h2>\n<p>Your settings stay on your computer. We do <em>not</em> send them "
                "anywhere; <strong>you</strong> decide what leaves it. See the "
                "<a href=\"quillet-legal:terms\">terms</a>, section <a href=\"#s1\">one</a>, or "
                "<a href=\"https://maker.example/privacy#s" +
                number +
                "\">the web page</a>.</p>\n<ul><li>Settings and backups.</li>"
                "<li>Answers you gave once.</li><li>Local diagnostics.</li></ul>\n"
                "<ol><li>First</li><li>Second</li></ol></section>\n";
            if (head.size() + body.size() + next.size() + tail.size() >
                LegalDocumentContent::maxBytes) {
                break;
            }
            body += next;
        }
        return head + body + tail;
    }();
    return html;
}

void BM_BareLibxml2Parse512K(benchmark::State &state) {
    const std::string &html = document();
    for (auto _ : state) {
        xmlDoc *parsed =
            htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                           HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        if (!parsed) {
            throw std::runtime_error("bare parse failed");
        }
        xmlFreeDoc(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}
BENCHMARK(BM_BareLibxml2Parse512K)->Unit(benchmark::kMillisecond);

void BM_RenderLegalDocument512K(benchmark::State &state) {
    moorlane::LegalHtmlParser::install(&moorlane::parseLegalHtmlBody);
    const std::string &html = document();
    moorlane::bench::TimedApart times;
    std::size_t characters = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                const auto rendered = LegalDocumentContent::render(html);
                if (!rendered) {
                    throw std::runtime_error("render failed");
                }
                characters = rendered->text.length();
            },
            [&] {
                xmlDoc *parsed =
                    htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                   HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
                xmlFreeDoc(parsed);
            });
    }
    moorlane::LegalHtmlParser::install(nullptr);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
    state.counters["documentBytes"] = double(html.size());
    state.counters["characters"] = double(characters);
    // How many bare libxml2 parses of the same bytes one conversion costs.
    state.counters["xBareParse"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_RenderLegalDocument512K)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
