/*
 * Reads web links from a pasteboard and puts a single URL on the general one. File URLs and
 * addresses that DockLink::url does not accept are left out when reading.
 */
#include "Moorlane/tiles/LinkActions.h"

#include "Moorlane/tiles/LinkEditor.h"
#include "core/model/DockLink.h"
#include "platform/Platform.h"
#include "platform/input/Pasteboard.h"

namespace moorlane::LinkActions {

std::vector<WebLink> webLinks(const platform::Pasteboard &pasteboard) {
    std::vector<WebLink> links;
    for (const Url &url : pasteboard.urls(false)) {
        if (url.isFileURL()) {
            continue;
        }
        if (auto web = DockLink::url(url.absoluteString())) {
            links.push_back({*web, std::nullopt});
        }
    }
    // The name is one string for the whole pasteboard, so with two links there would be no telling
    // which one it belongs to; they stay untitled.
    if (links.size() == 1) {
        if (auto title = pasteboard.string(platform::PasteboardItem::urlNameType)) {
            links[0].title = LinkEditor::cleanedName(std::move(*title));
        }
    }
    return links;
}

void copy(const Url &url) {
    platform::Pasteboards *boards = platform::Platform::current().pasteboards.get();
    if (boards == nullptr) {
        return;
    }
    platform::Pasteboard &board = boards->general();
    board.clear();
    platform::PasteboardItem item = platform::PasteboardItem::url(url);
    const std::string &text = url.absoluteString();
    // The same item also carries the address as plain text, for targets that take text but no URL.
    item.data.emplace(std::string(platform::PasteboardItem::textType),
                      Bytes(text.begin(), text.end()));
    board.write({std::move(item)});
}

} // namespace moorlane::LinkActions
