// Test support: the shipped-document folders of a simulated bundle written with small documents
// (an English privacy policy with anchors and links of every kind, English and German terms), and
// the HTML parser installed for the fixture's life.
#pragma once

#include "Moorlane/legal/LegalDocumentViews.h"
#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/html/LibxmlHtml.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace moorlane::testing {

struct LegalSheetTest : ::testing::Test {
    LegalSheetTest() {
        LegalHtmlParser::install(&parseLegalHtmlBody);
        bundle().setBundlePath(app.temp.path() / "Moorlane.app");
        write("en", "privacy",
              "<h1 id=\"top\">Privacy EN</h1><p><a href=\"#end\">to end</a> "
              "<a href=\"#gone\">gone</a> <a href=\"#last\">last</a> "
              "<a href=\"quillet-legal:terms\">terms</a> "
              "<a href=\"https://maker.example/more\">more</a> "
              "<a href=\"mailto:help@maker.example\">mail</a></p>"
              "<p id=\"end\">End</p><span id=\"last\"></span>");
        write("en", "terms", "<h1>Terms EN</h1><p><a href=\"quillet-legal:privacy\">back</a></p>");
        write("de", "terms", "<h1>Bedingungen</h1>");
    }
    ~LegalSheetTest() override { LegalHtmlParser::install(nullptr); }

    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    void write(const char *language, const char *name, const std::string &body) {
        const Path folder = bundle().resourcesPath() / "Legal" / language;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (std::string(name) + ".html"))
            << "<!DOCTYPE html><html><head></head><body>" << body << "</body></html>";
    }
    static std::string shown(const LegalDocumentSheet &sheet) {
        return sheet.content() ? sheet.content()->text.string() : sheet.missingText();
    }

    SimulatedApplication app;
};

} // namespace moorlane::testing
