/*
 * Builds the viewer's page: the document is put together anew on each call, while the script and
 * the style are built once, on first use, and handed out by reference from then on.
 */
#include "platform/ui/ViewerPage.h"

#include "platform/ui/HtmlRenderer.h"
#include "platform/ui/PageFiles.h"

#include <cmath>

namespace moorlane::ui {

namespace {

std::string viewerPixels(double value) {
    // NaN and the infinities give "0" before lround, whose result for them is unspecified; 799.6
    // gives "800".
    return std::isfinite(value) && value > 0 ? std::to_string(std::lround(value)) : "0";
}

} // namespace

std::string viewerDocument(std::string_view token, Size size) {
    const std::string t = HtmlRenderer::escape(token);
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<title>Moorlane</title>"
           "<link rel=\"stylesheet\" href=\"/app.css?t=" +
           t + "\"><script src=\"/app.js?t=" + t +
           "\" defer></script></head><body><div id=\"ml-root\" style=\"width:" +
           viewerPixels(size.width) + "px;height:" + viewerPixels(size.height) +
           "px\"></div><div id=\"ml-announce\" aria-live=\"polite\"></div></body></html>\n";
}

const std::string &viewerScript() {
    // The newline keeps a line comment that ends the first script from swallowing the start of the
    // second.
    static const std::string text(std::string(pagefiles::viewerScript()) + '\n' +
                                  std::string(pagefiles::panelKeysScript()));
    return text;
}

const std::string &viewerStyle() {
    static const std::string text(pagefiles::viewerStyle());
    return text;
}

} // namespace moorlane::ui
