/*
 * Builds the sheet that shows a legal document: a header with the language picker, the text as
 * scrollable paragraphs, and a footer with the buttons. The styled text is first cut into
 * paragraphs that remember their UTF-16 offsets, which lets a click on an anchor link be turned
 * into the paragraph to scroll to. The sheet object holds the state; the controls change it and
 * then call the `changed` callback.
 */
#include "Moorlane/legal/LegalDocumentSheetView.h"

#include "Moorlane/legal/LegalDocumentViews.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace {

// A document's paragraph (the text between line feeds), with the UTF-16 offset it begins at, the
// attributes of its first run and the links of its runs.
struct Paragraph {
    std::size_t offset = 0;
    std::string text;
    LegalTextAttributes attributes;
    std::vector<std::pair<std::string, Url>> links;
};

// Expects valid UTF-8. Continuation bytes add nothing, so "é" (two bytes) counts 1 and an emoji of
// four bytes counts 2, its surrogate pair.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte starts a character; four-byte characters take two units.
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

// Paragraphs and runs do not coincide: a paragraph may join several runs and a run may hold
// several line feeds. Only a line feed opens a new paragraph; the next run otherwise goes on
// filling the last one.
std::vector<Paragraph> paragraphsOf(const StyledText &text) {
    // Begins with one empty paragraph, so back() is valid from the first piece on.
    std::vector<Paragraph> found(1);
    bool started = false;
    for (const StyledText::Run &run : text.runs()) {
        std::string_view rest = text.text(run);
        std::size_t offset = run.location;
        for (;;) {
            const std::size_t feed = rest.find('\n');
            const std::string_view piece = rest.substr(0, feed);
            if (!piece.empty()) {
                Paragraph &paragraph = found.back();
                // `started` is cleared at each line feed, so the first non-empty piece decides the
                // style of the whole paragraph.
                if (!started) {
                    paragraph.attributes = run.attributes;
                    started = true;
                }
                paragraph.text += piece;
                // One entry per piece: a link that runs across a line feed appears under both
                // paragraphs, each time with its own part of the title.
                if (run.attributes.link) {
                    paragraph.links.emplace_back(std::string(piece), *run.attributes.link);
                }
            }
            if (feed == std::string_view::npos) {
                break;
            }
            // The 1 is the line feed itself. For a run at 10 with "ab\ncd" the second paragraph
            // begins at 10 + 2 + 1 = 13.
            offset += utf16Length(piece) + 1;
            Paragraph next;
            next.offset = offset;
            found.push_back(std::move(next));
            started = false;
            rest.remove_prefix(feed + 1);
        }
    }
    // Removed only now, when the offsets are fixed: those left still count from the start of the
    // full text. Indexes, and so paragraph IDs, count only the paragraphs that remain.
    std::erase_if(found, [](const Paragraph &paragraph) { return paragraph.text.empty(); });
    return found;
}

std::string paragraphID(std::size_t index) { return "paragraph " + std::to_string(index); }

} // namespace

ui::Node LegalDocumentSheetView::body() const {
    // The callbacks below hold this pointer and copies, never the view itself, so they may outlive
    // the view but not the sheet.
    LegalDocumentSheet *shown = &sheet;
    const std::function<void()> told = changed;
    const auto after = [told] {
        // Calling an empty std::function throws, so a view without a callback needs this test.
        if (told) {
            told();
        }
    };

    const auto choices = LegalDocumentSheet::languageChoices();
    std::vector<ui::PickerOption> options;
    for (const auto &[title, code] : choices) {
        // The pair is turned round: the option's value is the code, which is what the picker's
        // binding reads and writes.
        options.push_back({code, title});
    }
    ui::Node header =
        ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                   ui::text(shown->title())
                       .font(ui::TextStyle::title2)
                       .fontWeight(platform::FontWeight::bold),
                   ui::spacer(),
                   ui::picker(LegalDocumentSheet::languageAccessibilityLabel(),
                              ui::Binding<std::string>{[shown] { return shown->language(); },
                                                       [shown, after](std::string code) {
                                                           // The language changes first, so that whoever is
                                                           // told already finds the new state.
                                                           shown->setLanguage(code);
                                                           after();
                                                       }},
                              std::move(options))
                       .frame({.width = 160})
                       .accessibilityLabel(LegalDocumentSheet::languageAccessibilityLabel()))
            .padding(20);

    ui::Node content = ui::empty();
    if (const NativeLegalDocument *document = shown->content()) {
        // One list serves both the blocks and the link handlers, which keeps the index used for
        // scrolling equal to the one in the block's ID.
        const std::vector<Paragraph> paragraphs = paragraphsOf(document->text);
        content =
            ui::scrollReader([paragraphs, shown, after](ui::ScrollProxy proxy) {
                std::vector<ui::Node> blocks;
                for (std::size_t i = 0; i < paragraphs.size(); ++i) {
                    const Paragraph &paragraph = paragraphs[i];
                    std::vector<ui::Node> parts;
                    // The paragraph is shown as one text in one style: a font size of 20 or more
                    // gives the title style, anything below the body style.
                    parts.push_back(
                        ui::text(paragraph.text)
                            .font(paragraph.attributes.font.size >= 20 ? ui::TextStyle::title2
                                                                       : ui::TextStyle::body)
                            .fontWeight(paragraph.attributes.font.weight)
                            .fixedSize(false, true)
                            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
                    // Links are not clickable inside the text; each becomes a button in a row
                    // below its paragraph.
                    std::vector<ui::Node> links;
                    for (const auto &[title, url] : paragraph.links) {
                        const std::string address = url.absoluteString();
                        links.push_back(
                            ui::button(title, [shown, after, address, proxy, paragraphs] {
                                // Scrolling needs both the anchor outcome and an offset; with any
                                // other outcome the view stays where it is.
                                if (shown->clickLink(address) ==
                                        LegalDocumentSheet::LinkOutcome::selectedAnchor &&
                                    shown->selectedOffset()) {
                                    // The paragraph the anchor lies in comes into view.
                                    std::size_t at = 0;
                                    // Offsets ascend, so the last one not beyond the target wins:
                                    // with 0, 13 and 40 a target of 20 gives index 1. An anchor on
                                    // a removed empty paragraph leads to the one before it, or to
                                    // the first if there is none.
                                    for (std::size_t j = 0; j < paragraphs.size(); ++j) {
                                        if (paragraphs[j].offset <= *shown->selectedOffset()) {
                                            at = j;
                                        }
                                    }
                                    proxy.scrollTo(paragraphID(at), {0.5, 0});
                                }
                                // Runs for every outcome, not only after scrolling.
                                after();
                            }).buttonStyle(ui::ButtonStyle::borderless));
                    }
                    if (!links.empty()) {
                        parts.push_back(ui::hstack({.align = ui::Alignment::center, .spacing = 12},
                                                   std::move(links)));
                    }
                    // The ID must be formed as in the link handler, or scrollTo would name no
                    // block.
                    blocks.push_back(ui::vstack({.align = ui::Alignment::leading, .spacing = 4},
                                                std::move(parts))
                                         .id(paragraphID(i)));
                }
                return ui::scroll(
                    ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(blocks))
                        .padding(20));
            }).id(shown->contentIdentity());
    } else {
        content = ui::text(LegalDocumentSheet::missingText())
                      .fixedSize(false, true)
                      .padding(30)
                      .frame({.maxWidth = ui::infinity,
                              .maxHeight = ui::infinity,
                              .align = ui::Alignment::center});
    }

    std::vector<ui::Node> footer;
    if (const std::optional<std::string> website = shown->websiteButtonTitle()) {
        footer.push_back(ui::button(*website, [shown] {
                             shown->openWebsite();
                         }).buttonStyle(ui::ButtonStyle::borderless));
    }
    // Added even without a website button, so that the close button keeps its place at the far
    // end.
    footer.push_back(ui::spacer());
    footer.push_back(ui::button(LegalDocumentSheet::closeButtonTitle(), [shown, after] {
                         // Closes before telling, so that the callback finds the sheet already
                         // closed.
                         shown->close();
                         after();
                     }).keyboardShortcut(ui::ShortcutRole::cancelAction));

    // The outer frame takes the sheet's own size, so a long document scrolls inside it and does
    // not enlarge it.
    const Size size = shown->size();
    return ui::vstack({.align = ui::Alignment::center, .spacing = 0}, std::move(header),
                      ui::divider(), std::move(content), ui::divider(),
                      ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(footer))
                          .padding(16))
        .frame({.width = size.width, .height = size.height});
}

} // namespace moorlane
