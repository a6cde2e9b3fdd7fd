#include "foundation/Url.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace std::string_view_literals;

TEST(Url, AcceptedTextsKeepTheirTextAndGiveTheirComponents) {
    struct Case {
        std::string_view text, scheme;
        std::optional<std::string> host;
        std::optional<int> port;
        bool userInfo;
        std::string_view path;
    };
    const Case cases[] = {
        {"https://example.com", "https", "example.com", {}, false, ""},
        {"HTTPS://Example.com", "HTTPS", "Example.com", {}, false, ""},
        {"http://example.com:8080/path/to?q=1#frag", "http", "example.com", 8080, false,
         "/path/to"},
        {"http://example.com:/", "http", "example.com", {}, false, "/"},
        {"http://a.b:65535", "http", "a.b", 65535, false, ""},
        {"https://\u00E9lan.fr", "https", "\u00E9lan.fr", {}, false, ""},
        {"https://\u00E9lan.fr/caf\u00E9?x=\u00E9",
         "https",
         "\u00E9lan.fr",
         {},
         false,
         "/caf\u00E9"},
        {"https://%C3%A9lan.fr/", "https", "\u00E9lan.fr", {}, false, "/"},
        {"https://%FF.example/", "https", "%FF.example", {}, false, "/"}, // not UTF-8: as typed
        {"https://\u0645\u062B\u0627\u0644.\u0625\u062E\u062A\u0628\u0627\u0631:81/\u00E9", "https",
         "\u0645\u062B\u0627\u0644.\u0625\u062E\u062A\u0628\u0627\u0631", 81, false, "/\u00E9"},
        {"http://[::1]:3000/", "http", "::1", 3000, false, "/"},
        {"http://[2001:db8::7]/x", "http", "2001:db8::7", {}, false, "/x"},
        {"https://user:pass@example.com/", "https", "example.com", {}, true, "/"},
        {"https://user@example.com", "https", "example.com", {}, true, ""},
        {"https://@example.com", "https", "example.com", {}, true, ""},
        {"file:///tmp/a%20b", "file", "", {}, false, "/tmp/a%20b"},
        {"mailto:someone@example.com", "mailto", {}, {}, false, "someone@example.com"},
        {"localhost:3000", "localhost", {}, {}, false, "3000"},
        {"relative/path", "", {}, {}, false, "relative/path"},
        {"/absolute?x#y", "", {}, {}, false, "/absolute"},
        {"//host.example/p", "", "host.example", {}, false, "/p"},
        {"#fragment", "", {}, {}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->hasUserInfo(), c.userInfo);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->isFileURL(), c.scheme == "file");
    }
}

TEST(Url, RefusedTexts) {
    const std::string_view refused[] = {
        ""sv,
        "https://exa mple.com"sv,
        " https://example.com"sv,
        "https://exa\x01mple.com"sv,
        "http://[::1"sv,
        "http://[zzz]/"sv,
        "http://a:65536"sv,
        "http://a:99999999999999999999"sv,
        "http://a:8o"sv,
        "http://%zz.example"sv,
        "1http://x"sv,
        "https://example.com/<tag>"sv,
        "https://\xC3.fr"sv, // not UTF-8
        "a\0b"sv,
    };
    for (std::string_view text : refused) {
        EXPECT_FALSE(Url::parse(text).has_value()) << text;
    }
}

TEST(Url, SchemeComparisonIgnoresCaseOnly) {
    const auto url = Url::parse("HtTpS://example.com");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->hasScheme("https"));
    EXPECT_TRUE(url->hasScheme("HTTPS"));
    EXPECT_FALSE(url->hasScheme("http"));
    EXPECT_FALSE(url->hasScheme("httpsx"));
    EXPECT_EQ(*url, *Url::parse("HtTpS://example.com"));
    EXPECT_FALSE(*url == *Url::parse("https://example.com")); // equality is by text as typed
}

TEST(Url, FileURLsRoundTripPathBytes) {
    struct Case {
        std::string_view path, text;
    };
    const Case cases[] = {
        {"/", "file:///"},
        {"/tmp/a b", "file:///tmp/a%20b"},
        {"/\u00FC/x?#%", "file:///%C3%BC/x%3F%23%25"},
        {"/raw\xFF\x01", "file:///raw%FF%01"},
        {"/keep/(a);b=c,d@e:f~g!", "file:///keep/(a);b=c,d@e:f~g!"},
        {"/a/../b/./c", "file:///a/../b/./c"}, // not standardised here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Url url = Url::fileURL(c.path);
        EXPECT_EQ(url.absoluteString(), c.text);
        EXPECT_TRUE(url.isFileURL());
        EXPECT_EQ(url.host(), std::optional<std::string>(""));
        EXPECT_EQ(url.filePath(), c.path);
        // What fileURL builds reads back alike.
        const auto parsed = Url::parse(url.absoluteString());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, url);
        EXPECT_EQ(parsed->filePath(), c.path);
        EXPECT_EQ(parsed->path(), url.path());
        EXPECT_EQ(parsed->host(), url.host());
    }
    EXPECT_EQ(Url::fileURL("relative").filePath(), "/relative");
}

TEST(Url, StandardizedPaths) {
    struct Case {
        std::string_view path, workingDirectory, standardized;
    };
    const Case cases[] = {
        {"/a/b/../c/./d", "/wd", "/a/c/d"},
        {"../x", "/a/b", "/a/x"},
        {"/../../x", "/wd", "/x"},
        {"..", "/", "/"},
        {"//a///b//", "/wd", "/a/b"},
        {"/", "/wd", "/"},
        {"", "/wd/", "/wd"},
        {"x/..", "/wd", "/wd"},
        {".", "/", "/"},
        {"a/b/", "/w d/\u00E9", "/w d/\u00E9/a/b"},
        {"/a/\xFF/../b\xFE", "/", "/a/b\xFE"},
        {".../..a/a..", "/", "/.../..a/a.."}, // only "." and ".." are special
        {"a", "", "/a"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(standardizedPath(c.path, c.workingDirectory), c.standardized)
            << c.path << " in " << c.workingDirectory;
    }
}

TEST(Url, PathComponents) {
    struct Case {
        std::string_view path, parent, last;
    };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"/a/b/", "/a", "b"},
        {"/a", "/", "a"},
        {"/", "/", "/"},
        {"//", "/", "/"},
        {"//a", "/", "a"},
        {"a", "", "a"},
        {"a/b", "a", "b"},
        {"", "", ""},
        {"/x/caf\u00E9\xFF", "/x", "caf\u00E9\xFF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(deletingLastPathComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
    }
}

TEST(Url, AppendedComponentsAndExtensions) {
    EXPECT_EQ(appendingPathComponent("/Users/u", "Downloads"), "/Users/u/Downloads");
    EXPECT_EQ(appendingPathComponent("/Users/u//", "Downloads"), "/Users/u/Downloads");
    EXPECT_EQ(appendingPathComponent("/", "Downloads"), "/Downloads");
    EXPECT_EQ(appendingPathComponent("", "Downloads"), "Downloads");

    struct Case {
        std::string_view path, withoutExtension;
    };
    const Case cases[] = {
        {"/Applications/Mail.app", "/Applications/Mail"},
        {"/a/b.tar.gz", "/a/b.tar"},
        {"Report.pdf", "Report"},
        {"/a.b/c", "/a.b/c"}, // the dot of a folder is no extension of the file
        {"/a/.profile", "/a/.profile"},
        {"/a/notes.", "/a/notes."},
        {"/a/b.app/", "/a/b"},
        {"", ""},
        {"/", "/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(deletingPathExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(Url, InsideAFolderIsTheFolderFollowedByASlash) {
    EXPECT_TRUE(isInsideFolder("/Users/u/Downloads/a.zip", "/Users/u/Downloads"));
    EXPECT_TRUE(isInsideFolder("/Users/u/Downloads/", "/Users/u/Downloads"));
    EXPECT_FALSE(isInsideFolder("/Users/u/Downloads", "/Users/u/Downloads"));
    EXPECT_FALSE(isInsideFolder("/Users/u/Downloadsx/a", "/Users/u/Downloads"));
    EXPECT_FALSE(isInsideFolder("/Users/u", "/Users/u/Downloads"));
    // Lexical only: nothing is standardised.
    EXPECT_TRUE(isInsideFolder("/Users/u/Downloads/../.ssh", "/Users/u/Downloads"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
