// Which dropped URLs name files here: file URLs without a host or with "localhost", and none
// whose encoded bytes would make the decoded path another file than the one shown.
#include "Moorlane/docks/DockBarView.h"

#include "foundation/Url.h"
#include "platform/input/Pasteboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class UrlsPasteboard final : public platform::Pasteboard {
  public:
    explicit UrlsPasteboard(std::vector<Url> urls) : urls_(std::move(urls)) {}
    std::int64_t changeCount() const override { return 1; }
    void clear() override {}
    void write(std::vector<platform::PasteboardItem>) override {}
    std::optional<Bytes> data(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> string(std::string_view) const override { return std::nullopt; }
    std::vector<Url> urls(bool fileURLsOnly) const override {
        std::vector<Url> shown;
        for (const Url &url : urls_) {
            if (!fileURLsOnly || url.isFileURL()) {
                shown.push_back(url);
            }
        }
        return shown;
    }
    std::optional<std::int32_t> writerPID() const override { return 7; }

  private:
    std::vector<Url> urls_;
};

TEST(DroppedFileURLs, OnlyLocalFileURLsWhoseSegmentsStayWholeNameFiles) {
    const struct {
        const char *url;
        std::optional<std::string> file;
    } cases[] = {
        {"file:///tmp/a%20b.txt", "/tmp/a b.txt"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file://LocalHost/tmp/x", "/tmp/x"},
        {"file:///tmp/%C3%A9t%C3%A9", "/tmp/\xc3\xa9t\xc3\xa9"},
        {"file:///tmp/%FF", "/tmp/\xff"},
        // A folder's URL, dots and doubled slashes name the file as its plain path does.
        {"file:///home/u/src/dir/", "/home/u/src/dir"},
        {"file:///home/u/src/../src/c.txt", "/home/u/src/c.txt"},
        {"file:///home/u/./src//c.txt", "/home/u/src/c.txt"},
        {"file:///home/u/src/dir/%2E%2E/c.txt", "/home/u/src/c.txt"},
        {"file://example.com/tmp/x", std::nullopt},
        {"file://user@localhost/tmp/x", std::nullopt},
        {"file://localhost:8080/tmp/x", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},
        {"file:///tmp/a%2Fb", std::nullopt},
        {"file:///tmp/a%2fb", std::nullopt},
        {"https://example.com/a", std::nullopt},
    };
    for (const auto &row : cases) {
        const auto url = Url::parse(row.url);
        ASSERT_TRUE(url) << row.url;
        const std::vector<Path> files = DockBarView::fileURLs(UrlsPasteboard({*url}));
        if (row.file) {
            ASSERT_EQ(files.size(), 1U) << row.url;
            EXPECT_EQ(files.front().native(), *row.file) << row.url;
        } else {
            EXPECT_TRUE(files.empty()) << row.url;
        }
    }
    // One refused URL leaves the others of the drag alone.
    const std::vector<Path> files = DockBarView::fileURLs(
        UrlsPasteboard({*Url::parse("file:///tmp/one"), *Url::parse("file://far.example/two"),
                        *Url::parse("file:///tmp/three")}));
    EXPECT_EQ(files, (std::vector<Path>{"/tmp/one", "/tmp/three"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
