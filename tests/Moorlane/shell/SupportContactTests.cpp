// Mail drafts to the maker per topic, the alert that offers the address when no draft opens, the
// help page per language and the product's display name. The addresses are the bundle's values:
// the fixture configures made-up ones, and a build without them offers nothing.
#include "Moorlane/support/SupportContact.h"

#include "platform/desktop/Dialogs.h"
#include "platform/input/Pasteboard.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Topic = QuilletContact::Topic;
using platform::Alert;

const std::string failureMessage = "Email Draft Could Not Be Opened";

// Made-up values of a build; the real ones are the maker's and not part of the sources.
void configure(SimulatedApplication &app) {
    // The cast is unchecked, so the record's bundle has to be the simulated one; the cast is what
    // makes setInfo reachable.
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    bundle.setInfo("MoorlaneSupportEmail", "support@maker.test");
    bundle.setInfo("MoorlaneBillingEmail", " billing@maker.test ");
    bundle.setInfo("MoorlaneGeneralEmail", "hello@maker.test");
    bundle.setInfo("MoorlaneWebSite", "https://maker.test/");
}

struct ContactFixture : ::testing::Test {
    // Members are initialised before the constructor body runs, so app already exists here
    // although it is declared further down.
    ContactFixture() { configure(app); }
    SimulatedApplication app;

    std::vector<std::string> opened() const { return app.openedURLs(); }
    // Keeps only the runModal calls of the "dialogs" log. The log is not reset within a test, so
    // the counts add up over all the alerts shown so far.
    std::vector<platform::sim::LoggedCall> alerts() const {
        std::vector<platform::sim::LoggedCall> shown;
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "runModal") {
                shown.push_back(call);
            }
        }
        return shown;
    }
    platform::Pasteboard &board() { return app.record->pasteboards->general(); }
    std::optional<std::string> copied() {
        return board().string(platform::PasteboardItem::textType);
    }
};

TEST(SupportContact, SubjectsNameTheProductOrTheApplication) {
    SimulatedApplication app;
    EXPECT_EQ(QuilletContact::subject(Topic::support), "Moorlane: Support");
    EXPECT_EQ(QuilletContact::subject(Topic::billing), "Moorlane: Billing");
    EXPECT_EQ(QuilletContact::subject(Topic::general), "Moorlane: General Enquiry");
    EXPECT_EQ(QuilletContact::subject(Topic::general, "Moorlane Pro"),
              "Moorlane Pro: General Enquiry");
    // The name is inserted as it stands: "%" and "@" are neither format characters nor escaped
    // here. Percent-encoding only shows up in the draft's URL.
    EXPECT_EQ(QuilletContact::subject(Topic::billing, "50%@ off"), "50%@ off: Billing");
}

TEST_F(ContactFixture, DraftAddressesCheckTheSubject) {
    // The dereference relies on the fixture having configured a support address; an empty optional
    // here would be undefined behaviour.
    const std::string address = *QuilletContact::address(Topic::support);
    const std::string twoHundred(200, 'a');
    struct Case {
        std::string subject;
        std::optional<std::string> url;
    };
    // A subject may take up to 200 bytes, counted before encoding: 198 letters plus the two-byte
    // "é" pass although the encoded text is 204 characters long. "&", "=" and "#" are escaped so
    // that they can't start another mail field or a fragment. Empty and blank subjects, control
    // and invisible characters, line separators and invalid UTF-8 yield no URL. The "\xFF" literal
    // is split because a following "b" would be read as another hex digit.
    const std::vector<Case> cases = {
        {"Moorlane: Support", "mailto:" + address + "?subject=Moorlane%3A%20Support"},
        {"  padded  ", "mailto:" + address + "?subject=%20%20padded%20%20"},
        {"a&subject=b#c", "mailto:" + address + "?subject=a%26subject%3Db%23c"},
        {twoHundred, "mailto:" + address + "?subject=" + twoHundred},
        {twoHundred + "a", std::nullopt},
        // "é" is two bytes: 200 characters of 201 bytes are too long, 199 of 200 are not.
        {std::string(199, 'a') + "\u00e9", std::nullopt},
        {std::string(198, 'a') + "\u00e9",
         "mailto:" + address + "?subject=" + std::string(198, 'a') + "%C3%A9"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"a\nb", std::nullopt},
        {"a\tb", std::nullopt},
        {"a\u200Db", std::nullopt},
        {"a\u2028b", std::nullopt},
        {"a\u200Fb", std::nullopt},
        {"a\xFF"
         "b",
         std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Url> url = QuilletContact::draftURL(Topic::support, c.subject);
        // The URL is turned into an optional string so that a refused subject compares as nullopt
        // instead of being dereferenced.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url)
            << ::testing::Message() << "subject \"" << c.subject << "\"";
    }
}

TEST_F(ContactFixture, ComposeOpensADraftPerTopicAndShowsNoAlert) {
    QuilletContact::compose(Topic::billing);
    // With nullopt the subject is built from the topic and the given product name. A subject
    // passed explicitly, as in the next call, replaces it whole: no product prefix, and its outer
    // spaces are kept.
    QuilletContact::compose(Topic::general, std::nullopt, "Moorlane Pro");
    QuilletContact::compose(Topic::support, " keep spaces ");
    EXPECT_EQ(opened(), (std::vector<std::string>{
                            "mailto:billing@maker.test?subject=Moorlane%3A%20Billing",
                            "mailto:hello@maker.test?subject=Moorlane%20Pro%3A%20General%20Enquiry",
                            "mailto:support@maker.test?subject=%20keep%20spaces%20"}));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ContactFixture, ARefusedSubjectOffersTheAddressWithoutOpeningAnything) {
    // Puts known text on the pasteboard first, so that finding the address there later proves the
    // alert's copy replaced it.
    board().write({platform::PasteboardItem::text("before")});
    // The answer has to be queued before compose, which runs the alert within the call. The first
    // button is "Copy Email Address", as the logged arguments show.
    app.desktop->queueAlert({.answer = {.response = Alert::firstButton}});
    QuilletContact::compose(Topic::support, "two\nlines");
    EXPECT_TRUE(opened().empty());
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arguments,
              (std::vector<std::string>{failureMessage,
                                        "Write to support@maker.test in your email app or "
                                        "webmail. You can copy the address below. Nothing has "
                                        "been sent.",
                                        "Copy Email Address", "Cancel"}));
    EXPECT_EQ(copied(), "support@maker.test");

    // Cancel (and a closed alert) leave the pasteboard as it was.
    board().clear();
    board().write({platform::PasteboardItem::text("mine")});
    // One past the first button is the second one, "Cancel".
    app.desktop->queueAlert({.answer = {.response = Alert::firstButton + 1}});
    QuilletContact::compose(Topic::billing, "   ");
    // An empty subject is not the same as none: it is refused and leads to the alert, where
    // nullopt would have given the default subject.
    QuilletContact::compose(Topic::billing, "");
    // One alert from the first half of the test plus the two just shown.
    EXPECT_EQ(alerts().size(), 3u);
    EXPECT_EQ(copied(), "mine");
    EXPECT_TRUE(opened().empty());
}

TEST_F(ContactFixture, ADraftTheSystemRefusesOffersTheAddress) {
    std::vector<std::string> tried;
    // Swaps in a workspace whose handler notes each URL and reports failure. The handler refers to
    // the local vector, which is gone before app is, so nothing may open a URL after the test body
    // ends.
    app.record->workspace = std::make_unique<platform::sim::DesktopWorkspace>(
        app.desktop, nullptr, std::vector<Path>{}, [&](const Url &url) {
            tried.push_back(url.absoluteString());
            return false;
        });
    app.desktop->queueAlert({.answer = {.response = Alert::firstButton}});
    QuilletContact::compose(Topic::general);
    // Unlike a refused subject, a valid one does reach the workspace, exactly once, before the
    // alert takes over.
    EXPECT_EQ(tried, std::vector<std::string>{
                         "mailto:hello@maker.test?subject=Moorlane%3A%20General%20Enquiry"});
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(copied(), "hello@maker.test");
}

TEST_F(ContactFixture, HelpPagePerLanguage) {
    const std::string site = "https://maker.test";
    struct Case {
        std::string code;
        std::string path;
    };
    // Case and region don't matter, so "DE-at" gives the German page, and the three-letter "deu"
    // does as well. Other languages and an empty code fall back to English.
    for (const Case &c : std::vector<Case>{{"de", "/de/moorlane-help.html"},
                                           {"DE-at", "/de/moorlane-help.html"},
                                           {"deu", "/de/moorlane-help.html"},
                                           {"en-GB", "/en/moorlane-help.html"},
                                           {"fr", "/en/moorlane-help.html"},
                                           {"", "/en/moorlane-help.html"}}) {
        EXPECT_EQ(QuilletContact::helpURL(c.code)->absoluteString(), site + c.path)
            << ::testing::Message() << "code \"" << c.code << "\"";
    }
}

TEST(SupportContact, WithoutTheBuildsValuesNothingIsOffered) {
    SimulatedApplication app;
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    // Missing, blank, or values that would change what is opened.
    bundle.setInfo("MoorlaneSupportEmail", "   ");
    // Placed unescaped after "mailto:", the "?cc=" would add a recipient to every draft, so the
    // whole value is refused and not cut at the "?". The general address is left unset and covers
    // the missing case.
    bundle.setInfo("MoorlaneBillingEmail", "billing@maker.test?cc=someone@else.test");
    bundle.setInfo("MoorlaneWebSite", "http://maker.test");
    for (const Topic topic : {Topic::support, Topic::billing, Topic::general}) {
        EXPECT_FALSE(QuilletContact::address(topic));
        EXPECT_FALSE(QuilletContact::draftURL(topic, "Hello"));
        // Without an address there is nothing an alert could offer, so compose just returns false
        // and shows none.
        EXPECT_FALSE(QuilletContact::compose(topic));
    }
    EXPECT_FALSE(QuilletContact::helpURL("de"));
    // Refused in turn for a query, for user information before the host and for a scheme other
    // than https.
    for (const char *site : {"https://maker.test/help?x=1", "https://user@maker.test", "ftp://x"}) {
        bundle.setInfo("MoorlaneWebSite", site);
        EXPECT_FALSE(QuilletContact::helpURL("en")) << ::testing::Message() << site;
    }
    // Checks the complete logs, which is stricter than alerts(): not even a call other than
    // runModal may appear.
    EXPECT_TRUE(app.desktop->log().calls("workspace").empty());
    EXPECT_TRUE(app.desktop->log().calls("dialogs").empty());
}

TEST(SupportContact, ProductNameFromTheInfoDictionaryElseTheProcess) {
    // The expected fallback is the name of the running test binary, read at run time so that
    // renaming the target breaks nothing. It needs Linux's /proc; elsewhere read_symlink throws.
    const std::string process = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    struct Case {
        nlohmann::json info;
        std::string name;
    };
    // The display name wins, trimmed. If it is blank or not a string, CFBundleName is next, and
    // after that the process name. The brace depth counts: a list of pairs whose first part is a
    // string becomes a JSON object, while one level less would make an array.
    const std::vector<Case> cases = {
        {{{"CFBundleDisplayName", " Moorlane Pro \n"}, {"CFBundleName", "Moorlane"}},
         "Moorlane Pro"},
        {{{"CFBundleDisplayName", "   "}, {"CFBundleName", "Moorlane"}}, "Moorlane"},
        {{{"CFBundleDisplayName", 7}, {"CFBundleName", "Moorlane"}}, "Moorlane"},
        {{{"CFBundleName", " "}}, process},
        {nlohmann::json::object(), process},
        {nlohmann::json::array(), process},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bundleProductName(&c.info), c.name) << ::testing::Message() << c.info.dump();
    }
    // A null dictionary is allowed and acts like an empty one.
    EXPECT_EQ(bundleProductName(nullptr), process);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
