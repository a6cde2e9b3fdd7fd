#include "platform/ui/Viewer.h"

#include "foundation/Base64.h"
#include "platform/desktop/AlertWindow.h"
#include "platform/desktop/FilePanel.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/DesktopViewer.h"
#include "platform/ui/Host.h"
#include "platform/ui/Node.h"
#include "platform/ui/ViewerHttp.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;

int connectTo(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A generous bound: a reply that never comes fails the test instead of hanging it.
    const timeval limit{120, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

void sendAll(int socket, const std::string &bytes) {
    ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

struct Response {
    int status = 0;
    std::string head;
    std::string body;
};

// One request on its own connection, read to the end the server closes.
Response exchange(std::uint16_t port, const std::string &raw) {
    const int socket = connectTo(port);
    Response response;
    if (socket < 0) {
        return response;
    }
    sendAll(socket, raw);
    std::string all;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::recv(socket, chunk, sizeof chunk, 0)) > 0) {
        all.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(socket);
    const std::size_t end = all.find("\r\n\r\n");
    if (all.size() > 12 && end != std::string::npos) {
        response.status = std::stoi(all.substr(9, 3));
        response.head = all.substr(0, end);
        response.body = all.substr(end + 4);
    }
    return response;
}

// A desktop of one display drawn as a black pixel, to which tests add what it hears.
DesktopViewer::Services oneDisplay() {
    return {
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &) -> Result<Bytes> { return Bytes{1}; },
    };
}

// The status of a post of inputs as the page makes it, with the head lines given.
int postInputs(const DesktopViewer &viewer, const std::string &text,
               const std::string &headLines = "") {
    const std::string port = std::to_string(viewer.port());
    return exchange(viewer.port(),
                    "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                        "\r\nOrigin: http://127.0.0.1:" + port +
                        "\r\nX-Moorlane-Token: " + viewer.token() + "\r\n" + headLines +
                        "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text)
        .status;
}

// The event stream as a browser reads it.
class EventStream {
  public:
    // `query` goes after the token ("&patches=1").
    EventStream(std::uint16_t port, const std::string &token, const std::string &query = "")
        : socket_(connectTo(port)) {
        sendAll(socket_, "GET /events?t=" + token + query +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    }
    ~EventStream() { close(); }
    void close() {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
    }
    int status() {
        fill("\r\n\r\n");
        return buffer_.size() > 12 ? std::stoi(buffer_.substr(9, 3)) : 0;
    }
    // The next event's name and data, skipping the response's head.
    std::pair<std::string, std::string> next() {
        if (!started_) {
            const std::size_t head = fill("\r\n\r\n");
            if (head == std::string::npos) {
                return {};
            }
            buffer_.erase(0, head + 4);
            started_ = true;
        }
        const std::size_t end = fill("\n\n");
        if (end == std::string::npos) {
            return {};
        }
        const std::string block = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        const std::size_t data = block.find("\ndata: ");
        return {block.substr(7, data - 7), block.substr(data + 7)};
    }
    // The next event of that name.
    std::string nextData(const std::string &name) {
        for (;;) {
            auto [event, data] = next();
            if (event.empty() || event == name) {
                return data;
            }
        }
    }

  private:
    std::size_t fill(const std::string &until) {
        std::size_t at = 0;
        char chunk[4096];
        while ((at = buffer_.find(until)) == std::string::npos) {
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return std::string::npos;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        return at;
    }

    int socket_;
    std::string buffer_;
    bool started_ = false;
};

// The value of a number field in an event's JSON, such as "generation".
std::uint64_t numberIn(const std::string &json, const std::string &key) {
    const std::size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? 0 : std::stoull(json.substr(at + key.size() + 3));
}

// The data-node of the element with that anchor (data-node is written first).
std::string nodeWithAnchor(const std::string &html, const std::string &anchor) {
    const std::size_t at = html.find("data-anchor=\\\"" + anchor + "\\\"");
    const std::size_t node = html.rfind("data-node=\\\"", at);
    if (at == std::string::npos || node == std::string::npos) {
        return {};
    }
    const std::size_t start = node + 12;
    return html.substr(start, html.find("\\\"", start) - start);
}

std::size_t entries(const char *folder) {
    std::size_t n = 0;
    if (DIR *dir = ::opendir(folder)) {
        while (::readdir(dir)) {
            ++n;
        }
        ::closedir(dir);
    }
    return n;
}

struct ViewerFixture : ::testing::Test {
    platform::LinuxMainLoop loop;
    SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    std::unique_ptr<Viewer> viewer;
    std::thread::id mainThread = std::this_thread::get_id();

    // Handler calls, each noted with whether it ran on the main thread.
    std::vector<std::string> calls;
    std::atomic<bool> offMain{false};

    void note(const std::string &call) {
        offMain = offMain || std::this_thread::get_id() != mainThread;
        calls.push_back(call);
    }

    // A counter, a toggle, a text field and a window key handler.
    void startPage() {
        Node root = component("page", [this](Context &ctx) {
            State<int> count = ctx.state<int>("count", 0);
            State<bool> on = ctx.state<bool>("on", false);
            State<std::string> name = ctx.state<std::string>("name", "");
            return vstack(
                {.align = Alignment::leading, .spacing = 4},
                text("Count " + std::to_string(count.get())),
                button("Add",
                       [this, count]() mutable {
                           note("add");
                           count.set(count.get() + 1);
                       })
                    .anchor("add"),
                toggle("On", Binding<bool>{[on] { return on.get(); },
                                           [this, on](bool value) mutable {
                                               note(value ? "on" : "off");
                                               on.set(value);
                                           }})
                    .anchor("switch"),
                textField("Name", Binding<std::string>{[name] { return name.get(); },
                                                       [this, name](std::string value) mutable {
                                                           note("name " + value);
                                                           name.set(value);
                                                       }})
                    .anchor("name"));
        });
        viewer = Viewer::start(std::move(root), {300, 200}, loop, fonts, symbols);
        ASSERT_NE(viewer, nullptr);
        viewer->host().setWindowKeyHandler([this](std::uint16_t code, platform::ModifierFlags) {
            note("key " + std::to_string(code));
            return true;
        });
    }

    std::string hostLine() const { return "Host: 127.0.0.1:" + std::to_string(viewer->port()); }
    std::string originLine() const {
        return "Origin: http://127.0.0.1:" + std::to_string(viewer->port());
    }
    Response get(const std::string &target) {
        return exchange(viewer->port(),
                        "GET " + target + " HTTP/1.1\r\n" + hostLine() + "\r\n\r\n");
    }
    Response act(const std::string &body) {
        return exchange(viewer->port(),
                        "POST /act HTTP/1.1\r\n" + hostLine() + "\r\n" + originLine() +
                            "\r\nX-Moorlane-Token: " + viewer->token() + "\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    static std::string action(std::uint64_t generation, const std::string &node,
                              const std::string &op, const std::string &value) {
        return "{\"generation\":" + std::to_string(generation) + ",\"node\":\"" + node +
               "\",\"op\":\"" + op + "\"" + (value.empty() ? "" : ",\"value\":" + value) + "}";
    }

    // Runs the client's work on its own thread while this thread runs the main loop.
    void whileServing(const std::function<void()> &client) {
        std::thread worker([this, &client] {
            client();
            loop.post([this] { loop.quit(0); });
        });
        loop.run();
        worker.join();
    }
};

TEST(ViewerToken, ComparesWholeTexts) {
    const struct {
        const char *given;
        bool equal;
    } cases[] = {{"0123456789abcdef", true},
                 {"0123456789abcdeF", false},
                 {"0123456789abcde", false},
                 {"0123456789abcdef0", false},
                 {"", false},
                 {"1123456789abcdef", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(constantTimeEqual(c.given, "0123456789abcdef"), c.equal) << c.given;
    }
}

// A head trickled byte by byte is scanned once: each decision scans only the bytes that came
// since the last one, and decides as a whole head read at once would.
TEST(ViewerHead, EachDecisionScansOnlyTheBytesThatCameSinceTheLast) {
    const std::atomic<std::uint16_t> port{8000};
    const std::string token = "0123456789abcdef";
    const auto admission = viewerhttp::admission(port, token, 10);
    using Kind = platform::LoopbackServer::Verdict::Kind;
    const std::string allowed =
        "GET /?t=" + token +
        " HTTP/1.1\r\nHost: 127.0.0.1:8000\r\nX-Pad: " + std::string(2000, 'x') + "\r\n\r\n";
    const std::string loneReturn = "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n";
    const struct {
        const char *what;
        const std::string &head;
        Kind last;
        std::size_t decidedAt; // the bytes it takes to decide
    } cases[] = {{"an allowed head", allowed, Kind::admit, allowed.size()},
                 {"a lone CR", loneReturn, Kind::answer, loneReturn.find("\rb") + 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t n = 1;
        for (; n <= c.head.size(); ++n) {
            const auto verdict = admission.decide(std::string_view(c.head).substr(0, n), n - 1);
            if (verdict.kind != Kind::wait) {
                EXPECT_EQ(verdict.kind, c.last);
                break;
            }
        }
        EXPECT_EQ(n, c.decidedAt);
    }
    // Bytes already decided on are not scanned again: a whole head given as decided waits for
    // more, and the same head's last byte alone ends it.
    EXPECT_EQ(admission.decide(allowed, allowed.size()).kind, Kind::wait);
    EXPECT_EQ(admission.decide(allowed, allowed.size() - 1).kind, Kind::admit);
}

TEST_F(ViewerFixture, RefusesWhatLacksTheTokenHostOrOriginAndAnswersOnlyItsRoutes) {
    startPage();
    const std::string port = std::to_string(viewer->port());
    const std::string token = viewer->token();
    const std::string wrong = std::string(token.size(), '0');
    const std::string click = action(1, "/0.component", "click", "");
    const auto post = [&](const std::string &extra, const std::string &body) {
        return "POST /act HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string origin = "Origin: http://127.0.0.1:" + port + "\r\n";
    const std::string tokenLine = "X-Moorlane-Token: " + token + "\r\n";
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    const struct {
        const char *what;
        std::string raw;
        int status;
    } cases[] = {
        {"no token", "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n", 403},
        {"wrong token", "GET /?t=" + wrong + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n",
         403},
        {"token prefix",
         "GET /?t=" + token.substr(1) + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n", 403},
        {"another host name",
         "GET /?t=" + token + " HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n", 403},
        {"no host", "GET /?t=" + token + " HTTP/1.1\r\n\r\n", 403},
        {"a post without token", post(origin, click), 403},
        {"a post from another site", post("Origin: http://example.com\r\n" + tokenLine, click),
         403},
        {"a post without origin", post(tokenLine, click), 403},
        {"dot segments",
         "GET /../etc/passwd?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n",
         404},
        {"a route's dot segment",
         "GET /app.js/..?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n", 404},
        {"percent-encoded dots",
         "GET /%2e%2e/%2e%2e/etc/passwd?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
             "\r\n\r\n",
         404},
        {"another method",
         "PUT /act?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n", 404},
        {"a body over the limit",
         post(origin + tokenLine, "{\"pad\":\"" + std::string(Viewer::maxBodyBytes, 'x') + "\"}"),
         413},
        {"not an object", post(origin + tokenLine, "[1]"), 400},
        {"nesting too deep", post(origin + tokenLine, deep), 400},
        {"an infinite number", post(origin + tokenLine, action(1, "/0.component", "set", "1e999")),
         400},
        {"an unknown op", post(origin + tokenLine, action(1, "/0.component", "launch", "")), 400},
        {"a click count that is no count",
         post(origin + tokenLine, action(1, "/0.component", "click", "\"x\"")), 400},
        {"a composition that is no flag",
         post(origin + tokenLine, action(1, "/0.component", "composition", "1")), 400},
        {"a head over the limit",
         "GET / HTTP/1.1\r\nX-Pad: " + std::string(Viewer::maxHeaderBytes + 10, 'x') + "\r\n\r\n",
         431},
        // Refused at once, not held until the head's time is up.
        {"a head of lone CRs", std::string(16000, '\r'), 400},
        {"a head of lone LFs", std::string(16000, '\n'), 400},
        {"a lone CR in a line", "GET /?t=" + token + " HTTP/1.1\rHost: 127.0.0.1:" + port, 400},
        {"LFs for line ends", "GET /?t=" + token + " HTTP/1.1\nHost: 127.0.0.1:" + port + "\n\n",
         400},
    };
    whileServing([&] {
        for (const auto &c : cases) {
            EXPECT_EQ(exchange(viewer->port(), c.raw).status, c.status) << c.what;
        }
    });
    EXPECT_TRUE(calls.empty());
}

TEST_F(ViewerFixture, ServesItsAssetsUnderItsPolicy) {
    startPage();
    whileServing([&] {
        const Response page = get("/?t=" + viewer->token());
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.head.find(std::string("\r\nContent-Security-Policy: ") +
                                 Viewer::contentSecurityPolicy + "\r\n"),
                  std::string::npos);
        EXPECT_NE(page.body.find("src=\"/app.js?t=" + viewer->token() + "\""), std::string::npos);
        EXPECT_NE(page.body.find("href=\"/app.css?t=" + viewer->token() + "\""), std::string::npos);
        for (const char *asset : {"/app.js", "/app.css"}) {
            const Response r = get(std::string(asset) + "?t=" + viewer->token());
            EXPECT_EQ(r.status, 200) << asset;
            EXPECT_NE(r.head.find("Content-Security-Policy: "), std::string::npos) << asset;
            EXPECT_FALSE(r.body.empty()) << asset;
        }
    });
}

// The render's JSON carries the page's markup whole, whatever its texts hold: quotes, a
// backslash, control characters, text that is not valid UTF-8 (replaced).
TEST_F(ViewerFixture, ARenderEventCarriesTheWholePageWhateverItsTextsHold) {
    const struct {
        std::string label;
        std::string shown;
    } cases[] = {
        {"back\\slash \"quoted\" tab\there\nline \x01\x1f end \xE2\x82\xAC",
         "back\\slash &quot;quoted&quot; tab\there\nline \x01\x1f end \xE2\x82\xAC"},
        {"Caf\xC3 x", "Caf\xEF\xBF\xBD x"},
    };
    for (const auto &c : cases) {
        viewer =
            Viewer::start(text("x").accessibilityLabel(c.label), {300, 200}, loop, fonts, symbols);
        ASSERT_NE(viewer, nullptr);
        whileServing([&] {
            EventStream events(viewer->port(), viewer->token());
            const std::string data = events.nextData("render");
            EXPECT_EQ(data.find('\n'), std::string::npos) << "one line of data";
            const nlohmann::json render = nlohmann::json::parse(data, nullptr, false);
            ASSERT_TRUE(render.is_object()) << data;
            EXPECT_EQ(render.at("generation"), 1);
            const std::string html = render.at("html").get<std::string>();
            EXPECT_NE(html.find("aria-label=\"" + c.shown + "\""), std::string::npos) << html;
            EXPECT_EQ(html.rfind("</div>"), html.size() - 6) << html;
        });
        viewer.reset();
    }
}

// A stream that asks for patches is sent the page whole first, then the boxes that changed,
// each render naming the one it was made from; a page that cannot draw them asks for the page
// whole, and gets it.
TEST_F(ViewerFixture, AStreamThatAsksForPatchesIsSentTheBoxesThatChanged) {
    startPage();
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token(), "&patches=1");
        const std::string data = events.nextData("render");
        const nlohmann::json page = nlohmann::json::parse(data);
        ASSERT_TRUE(page.contains("html")) << data;
        const std::uint64_t first = page.at("generation");
        EXPECT_EQ(act(action(first, nodeWithAnchor(data, "add"), "click", "1")).status, 200);
        const nlohmann::json patch = nlohmann::json::parse(events.nextData("render"));
        EXPECT_FALSE(patch.contains("html"));
        EXPECT_EQ(patch.at("base"), first);
        EXPECT_EQ(patch.at("generation"), first + 1);
        ASSERT_TRUE(patch.at("patches").is_array());
        ASSERT_FALSE(patch.at("patches").empty());
        std::size_t sent = 0;
        bool counted = false;
        for (const auto &box : patch.at("patches")) {
            const std::string html = box.get<std::string>();
            sent += html.size();
            counted = counted || html.find("Count 1") != std::string::npos;
        }
        EXPECT_TRUE(counted) << patch.dump();
        EXPECT_LT(sent, page.at("html").get<std::string>().size());

        EXPECT_EQ(act(action(first + 1, "", "resend", "")).status, 200);
        const nlohmann::json whole = nlohmann::json::parse(events.nextData("render"));
        EXPECT_EQ(whole.at("generation"), first + 1);
        EXPECT_NE(whole.at("html").get<std::string>().find("Count 1"), std::string::npos);
    });
}

TEST_F(ViewerFixture, ActionsRunOnTheMainLoopAndARenderFollows) {
    startPage();
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        std::string render = events.nextData("render");
        ASSERT_NE(render.find("Count 0"), std::string::npos);
        const std::uint64_t first = numberIn(render, "generation");
        const std::string add = nodeWithAnchor(render, "add");
        ASSERT_FALSE(add.empty());

        // One client: a second stream is refused while the first is open.
        EventStream second(viewer->port(), viewer->token());
        EXPECT_EQ(second.status(), 409);

        EXPECT_EQ(act(action(first, add, "click", "1")).status, 200);
        render = events.nextData("render");
        EXPECT_NE(render.find("Count 1"), std::string::npos);
        std::uint64_t now = numberIn(render, "generation");
        EXPECT_EQ(now, first + 1);

        // Made on the old page, on the same button there now: it runs on the page as it is.
        EXPECT_EQ(act(action(first, add, "click", "1")).status, 200);
        render = events.nextData("render");
        EXPECT_NE(render.find("Count 2"), std::string::npos);
        now = numberIn(render, "generation");
        // A node that is not there, or a page never sent: refused, nothing runs, and the
        // current page is sent again.
        EXPECT_EQ(act(action(now, "/0.component/9.text", "click", "1")).status, 409);
        EXPECT_EQ(numberIn(events.nextData("render"), "generation"), now);
        EXPECT_EQ(act(action(now + 5, add, "click", "1")).status, 409);
        events.nextData("render");
        // A key acts on the window's focus, wherever the page thought it was.
        EXPECT_EQ(act(action(now, "/0.component/9.text", "key",
                             "{\"code\":" + std::to_string(platform::KeyCode::escape) + "}"))
                      .status,
                  200);

        EXPECT_EQ(act(action(now, nodeWithAnchor(render, "switch"), "set", "true")).status, 200);
        render = events.nextData("render");
        EXPECT_NE(render.find(" checked"), std::string::npos);
        // The whole text replaces the field's value each time.
        std::uint64_t generation = numberIn(render, "generation");
        const std::string name = nodeWithAnchor(render, "name");
        EXPECT_EQ(act(action(generation, name, "type", "\"Ad\"")).status, 200);
        render = events.nextData("render");
        generation = numberIn(render, "generation");
        EXPECT_EQ(act(action(generation, name, "type", "\"Ada\"")).status, 200);
        render = events.nextData("render");
        EXPECT_NE(render.find("value=\\\"Ada\\\""), std::string::npos);
        generation = numberIn(render, "generation");
        // An input method's composition is told to the host; it runs no handler.
        EXPECT_EQ(act(action(generation, name, "composition", "true")).status, 200);
        EXPECT_EQ(act(action(generation, add, "key",
                             "{\"code\":" + std::to_string(platform::KeyCode::k) +
                                 ",\"modifiers\":[\"command\"]}"))
                      .status,
                  200);
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"add", "add", "key 53", "on", "name Ad", "name Ada",
                                               "key 40"}));
    EXPECT_FALSE(offMain.load());
}

// Buttons, links, disclosures and switches keep no focus of the host's: the control Tab
// reached is pressed by Space, and a button by Return where the window's default button does
// not take it; modified keys, disabled controls and other nodes are left to the window.
TEST_F(ViewerFixture, SpaceAndReturnPressTheControlTheKeysActOn) {
    for (const bool withDefault : {false, true}) {
        SCOPED_TRACE(withDefault ? "with a default button" : "without");
        calls.clear();
        // Every press and every key the window hears is counted on the page, so that each act
        // is followed by a render.
        const auto heard = std::make_shared<int>(0);
        Node root = component("keys", [this, withDefault, heard](Context &ctx) {
            State<bool> on = ctx.state<bool>("on", false);
            State<bool> open = ctx.state<bool>("open", false);
            const auto saves = [this, heard] {
                note("save");
                ++*heard;
                viewer->host().invalidate();
            };
            Node save = withDefault
                            ? button("Save", saves).keyboardShortcut(ShortcutRole::defaultAction)
                            : button("Save", saves);
            return vstack({.align = Alignment::leading, .spacing = 4},
                          text("Heard " + std::to_string(*heard)),
                          button("Clear",
                                 [this, heard] {
                                     note("clear");
                                     ++*heard;
                                     viewer->host().invalidate();
                                 })
                              .anchor("clear"),
                          std::move(save), link("Help", "https://example.com/help").anchor("help"),
                          toggle("On", Binding<bool>{[on] { return on.get(); },
                                                     [this, on](bool value) mutable {
                                                         note(value ? "on" : "off");
                                                         on.set(value);
                                                     }})
                              .anchor("switch"),
                          disclosure("More",
                                     Binding<bool>{[open] { return open.get(); },
                                                   [this, open](bool value) mutable {
                                                       note(value ? "open" : "shut");
                                                       open.set(value);
                                                   }},
                                     text("Inside"))
                              .anchor("more"),
                          button("Off", [this] { note("off button"); }).disabled().anchor("off"),
                          textField("Name", Binding<std::string>{[] { return std::string(); },
                                                                 [](std::string) {}})
                              .anchor("name"));
        });
        viewer = Viewer::start(std::move(root), {300, 300}, loop, fonts, symbols);
        ASSERT_NE(viewer, nullptr);
        viewer->host().setOpenURL([this, heard](const std::string &url) {
            note("open " + url);
            ++*heard;
            viewer->host().invalidate();
        });
        viewer->host().setWindowKeyHandler(
            [this, heard](std::uint16_t code, platform::ModifierFlags) {
                note("window " + std::to_string(code));
                ++*heard;
                viewer->host().invalidate();
                return false;
            });
        struct Case {
            const char *anchor;
            const char *key;
            std::vector<std::string> calls;
        };
        const std::vector<Case> cases = {
            {"clear", R"({"code":49})", {"clear"}},
            {"clear", R"({"code":36})",
             withDefault ? std::vector<std::string>{"save"}
                         : std::vector<std::string>{"window 36", "clear"}},
            {"clear", R"({"code":49,"modifiers":["command"]})", {"window 49"}},
            {"clear", R"({"code":49,"modifiers":["shift"]})", {"clear"}},
            {"help", R"({"code":49})", {"open https://example.com/help"}},
            {"switch", R"({"code":49})", {"on"}},
            {"switch", R"({"code":49})", {"off"}},
            {"switch", R"({"code":36})",
             withDefault ? std::vector<std::string>{"save"}
                         : std::vector<std::string>{"window 36"}},
            {"more", R"({"code":49})", {"open"}},
            {"off", R"({"code":49})", {"window 49"}},
            {"name", R"({"code":49})", {"window 49"}},
        };
        whileServing([&] {
            EventStream events(viewer->port(), viewer->token());
            std::string render = events.nextData("render");
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.anchor) + " " + c.key);
                const std::string node = nodeWithAnchor(render, c.anchor);
                ASSERT_FALSE(node.empty());
                calls.clear();
                EXPECT_EQ(act(action(numberIn(render, "generation"), node, "key", c.key)).status,
                          200);
                render = events.nextData("render");
                EXPECT_EQ(calls, c.calls);
            }
        });
        EXPECT_FALSE(offMain.load());
        viewer.reset();
    }
}

TEST_F(ViewerFixture, ScrollRequestsHoverAndSpokenTextReachThePage) {
    Node root = scrollReader([this](ScrollProxy proxy) {
        return vstack({},
                      button("Go", [proxy] { proxy.scrollTo("row", UnitPoint::top(), "easeOut"); })
                          .anchor("go"),
                      text("Row").id("row").anchor("row").onHover(
                          [this](bool inside) { note(inside ? "enter" : "leave"); }));
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        const std::string render = events.nextData("render");
        const std::uint64_t generation = numberIn(render, "generation");
        EXPECT_EQ(act(action(generation, nodeWithAnchor(render, "go"), "click", "")).status, 200);
        EXPECT_EQ(events.nextData("scroll"),
                  "{\"animation\":\"easeOut\",\"id\":\"row\",\"x\":0.5,\"y\":0.0}");
        const std::string row = nodeWithAnchor(render, "row");
        EXPECT_EQ(act(action(generation, row, "hover", "true")).status, 200);
        // Moving within the same node is no new entry.
        EXPECT_EQ(act(action(generation, row, "hover", "true")).status, 200);
        EXPECT_EQ(act(action(generation, row, "hover", "false")).status, 200);
        loop.post([this] { viewer->announce("Docks hidden"); });
        EXPECT_EQ(events.nextData("announce"), "{\"text\":\"Docks hidden\"}");
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "leave"}));
}

// A drag spans many renders: its press is checked against the page, its moves and release
// belong to the node that took the press, even when made on an older page or outside the node.
TEST_F(ViewerFixture, APointerSequenceKeepsItsNodeAcrossRenders) {
    Node root = component("canvas", [this](Context &ctx) {
        State<double> x = ctx.state<double>("x", 40);
        return zstack({shape({})
                           .frame(20, 20)
                           .position(x.get(), 50)
                           .gesture({.space = CoordinateSpace::global(),
                                     .changed =
                                         [this, x](const DragValue &v) mutable {
                                             note("changed " + std::to_string(int(v.location.x)));
                                             x.set(v.location.x);
                                         },
                                     .ended =
                                         [this](const DragValue &v) {
                                             note("ended " + std::to_string(int(v.location.x)) +
                                                  "," + std::to_string(int(v.location.y)));
                                         }})
                           .accessibilityAction("Nudge",
                                                [this] {
                                                    note("nudge");
                                                    return false;
                                                })
                           .anchor("bar")})
            .frame(200, 100);
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    const auto pointer = [](const char *phase, int x, int y) {
        return std::string("{\"phase\":\"") + phase + "\",\"x\":" + std::to_string(x) +
               ",\"y\":" + std::to_string(y) + "}";
    };
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        std::string render = events.nextData("render");
        EXPECT_NE(render.find("data-gesture=\\\"drag\\\""), std::string::npos);
        const std::uint64_t first = numberIn(render, "generation");
        const std::string bar = nodeWithAnchor(render, "bar");
        ASSERT_FALSE(bar.empty());
        // A press on a page never sent is refused like any other action.
        EXPECT_EQ(act(action(first + 7, bar, "pointer", pointer("press", 40, 50))).status, 409);
        render = events.nextData("render");
        EXPECT_EQ(act(action(first, bar, "pointer", pointer("press", 40, 50))).status, 200);
        EXPECT_EQ(act(action(first, bar, "pointer", pointer("move", 90, 50))).status, 200);
        render = events.nextData("render");
        EXPECT_GT(numberIn(render, "generation"), first);
        // Still made on the first page, and then released far outside the canvas.
        EXPECT_EQ(act(action(first, bar, "pointer", pointer("move", 150, 50))).status, 200);
        EXPECT_EQ(act(action(first, "", "pointer", pointer("release", 500, 400))).status, 200);
        EXPECT_EQ(act(action(first, bar, "pointer", "{\"phase\":\"drag\",\"x\":1,\"y\":1}")).status,
                  400);
        EXPECT_EQ(act(action(first, bar, "action", "3")).status, 400);

        // A named accessibility action answers with its handler's result, made on the first
        // page still: the bar the drag moved is the same control.
        const Response nudged = act(action(first, bar, "action", "\"Nudge\""));
        EXPECT_EQ(nudged.status, 200);
        EXPECT_NE(nudged.body.find("\"handled\":false"), std::string::npos) << nudged.body;
    });
    EXPECT_EQ(calls,
              (std::vector<std::string>{"changed 90", "changed 150", "ended 500,400", "nudge"}));
    EXPECT_FALSE(offMain.load());
}

// The page tells with each pointer op how far it scrolled each scroll area: a press in the
// scrolled area reaches the content the browser shows there, not what lies there unscrolled.
TEST_F(ViewerFixture, APointerOpReachesTheContentOfTheScrollAreasItNames) {
    Node root = component("scrolled", [this](Context &) {
        const auto panel = [this](std::string name) {
            return shape({})
                .frame(200, 100)
                .gesture({.tap = [this, name] { note(name); }})
                .anchor(name);
        };
        return scroll(vstack({.spacing = 0}, {panel("upper"), panel("lower")}))
            .frame(200, 100)
            .anchor("area");
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        const std::string render = events.nextData("render");
        const std::uint64_t generation = numberIn(render, "generation");
        const std::string area = nodeWithAnchor(render, "area");
        const std::string lower = nodeWithAnchor(render, "lower");
        ASSERT_FALSE(area.empty());
        const auto tap = [&](const std::string &scrolls) {
            const std::string rest = scrolls.empty() ? "}" : ",\"scrolls\":" + scrolls + "}";
            for (const char *phase : {"press", "release"}) {
                EXPECT_EQ(act(action(generation, lower, "pointer",
                                     std::string("{\"phase\":\"") + phase + "\",\"x\":50,\"y\":50" +
                                         rest))
                              .status,
                          200)
                    << scrolls;
            }
        };
        tap("");
        tap("[{\"node\":\"" + area + "\",\"x\":0,\"y\":100}]");
        tap("[]");
        // Malformed offsets are refused whole.
        std::string many = "[";
        for (int i = 0; i < 65; ++i) {
            many += std::string(i ? "," : "") + "{\"node\":\"" + area + "\",\"x\":0,\"y\":1}";
        }
        many += "]";
        for (const std::string &bad :
             {std::string("{}"), std::string("[1]"), std::string("[{\"x\":0,\"y\":100}]"),
              "[{\"node\":\"" + area + "\",\"x\":0,\"y\":\"100\"}]",
              "[{\"node\":\"" + area + "\",\"x\":0,\"y\":1e9}]", many}) {
            EXPECT_EQ(act(action(generation, lower, "pointer",
                                 "{\"phase\":\"press\",\"x\":50,\"y\":50,\"scrolls\":" + bad + "}"))
                          .status,
                      400)
                << bad;
            EXPECT_EQ(act(action(generation, lower, "secondaryClick",
                                 "{\"x\":50,\"y\":50,\"scrolls\":" + bad + "}"))
                          .status,
                      400)
                << bad;
        }
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"upper", "lower", "upper"}));
}

TEST_F(ViewerFixture, AMenuOpChoosesAnEntryByItsPathInTheNodesMenuOrTheOpenOne) {
    Node root = component("menus", [this](Context &) {
        const auto run = [this](std::string what) { return [this, what] { note(what); }; };
        return vstack(
            {},
            menu("Actions", {MenuItem{.title = "Open", .action = run("open")},
                             submenu("More", {MenuItem{.title = "Zoom", .action = run("zoom")}})})
                .anchor("menu"));
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        const std::string render = events.nextData("render");
        // The page learns each entry's path from its option.
        EXPECT_NE(render.find("data-path=\\\"[&quot;More&quot;,&quot;Zoom&quot;]\\\""),
                  std::string::npos)
            << render;
        const std::uint64_t first = numberIn(render, "generation");
        const std::string menuNode = nodeWithAnchor(render, "menu");
        const struct {
            const char *path;
            int status;
            const char *handled;
        } cases[] = {
            {"[\"More\",\"Zoom\"]", 200, "true"},
            {"[\"More\"]", 200, "false"},
            {"[\"Missing\"]", 200, "false"},
            {"[]", 400, ""},
            {"\"Open\"", 400, ""},
            {"[\"Open\",3]", 400, ""},
        };
        for (const auto &c : cases) {
            const Response reply = act(action(first, menuNode, "menu", c.path));
            EXPECT_EQ(reply.status, c.status) << c.path;
            if (c.status == 200) {
                EXPECT_NE(reply.body.find(std::string("\"handled\":") + c.handled),
                          std::string::npos)
                    << c.path << " " << reply.body;
            }
        }
        // With a menu open in the tree, it takes the path from its top, whatever node the
        // page names; without one, a node without a menu takes nothing.
        EXPECT_NE(
            act(action(first, "/0.component", "menu", "[\"Open\"]")).body.find("\"handled\":false"),
            std::string::npos);
        loop.post([this] {
            viewer->host().openMenu(Query::anchor("menu"));
            viewer->host().invalidate();
        });
        // The open menu is drawn over the page, each entry naming its path.
        std::string overlay;
        for (int i = 0; i < 20 && overlay.find("data-menu-node") == std::string::npos; ++i) {
            overlay = events.nextData("render");
        }
        EXPECT_NE(overlay.find("data-menu-path=\\\"[&quot;More&quot;]\\\" aria-haspopup"),
                  std::string::npos)
            << overlay;
        std::uint64_t now = numberIn(overlay, "generation");
        // A submenu's entry opens it in its place; the page then shows its entries.
        EXPECT_NE(
            act(action(now, "/0.component", "menu", "[\"More\"]")).body.find("\"handled\":true"),
            std::string::npos);
        overlay = events.nextData("render");
        EXPECT_NE(overlay.find("data-menu-path=\\\"[&quot;More&quot;,&quot;Zoom&quot;]"),
                  std::string::npos)
            << overlay;
        now = numberIn(overlay, "generation");
        EXPECT_NE(
            act(action(now, "/0.component", "menu", "[\"Open\"]")).body.find("\"handled\":true"),
            std::string::npos);
        overlay = events.nextData("render");
        EXPECT_EQ(overlay.find("data-menu-node"), std::string::npos) << "chosen, it closed";
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"zoom", "open"}));
    EXPECT_FALSE(offMain.load());
}

// A secondary click opens the node's context menu where it landed; it is drawn there while it
// tracks, the menu op chooses in it, and a press beside it only closes it.
TEST_F(ViewerFixture, ASecondaryClickTracksAContextMenuThatTheMenuOpChoosesIn) {
    Node root = component("context", [this](Context &) {
        const auto run = [this](std::string what) { return [this, what] { note(what); }; };
        return vstack(
            {}, text("Plain").anchor("plain"),
            text("Row")
                .frame(200, 40)
                .contextMenu([run] {
                    return std::vector<MenuItem>{
                        MenuItem{.title = "Rename", .action = run("rename")},
                        submenu("Move", {MenuItem{.title = "To Top", .action = run("top")}})};
                })
                .anchor("row"));
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        std::string render = events.nextData("render");
        const std::string row = nodeWithAnchor(render, "row");
        const auto handled = [](const Response &reply) {
            return reply.body.find("\"handled\":true") != std::string::npos;
        };
        // Refused values; a point without a menu opens none.
        for (const char *bad :
             {"null", "{\"x\":5}", "{\"x\":\"5\",\"y\":1}", "{\"x\":1e9,\"y\":1}"}) {
            EXPECT_EQ(
                act(action(numberIn(render, "generation"), row, "secondaryClick", bad)).status, 400)
                << bad;
        }
        EXPECT_FALSE(handled(act(action(numberIn(render, "generation"), row, "secondaryClick",
                                        "{\"x\":150,\"y\":95}"))));

        // Opened at the point, over the page; a submenu opens in its place.
        ASSERT_TRUE(handled(act(
            action(numberIn(render, "generation"), row, "secondaryClick", "{\"x\":30,\"y\":60}"))));
        render = events.nextData("render");
        EXPECT_NE(
            render.find("data-pointer-menu=\\\"true\\\" style=\\\"position:absolute;left:30.00px;"
                        "top:60.00px;"),
            std::string::npos)
            << render;
        EXPECT_NE(render.find("data-menu-path=\\\"[&quot;Move&quot;]\\\" aria-haspopup"),
                  std::string::npos);
        ASSERT_TRUE(
            handled(act(action(numberIn(render, "generation"), row, "menu", "[\"Move\"]"))));
        render = events.nextData("render");
        EXPECT_NE(render.find("data-menu-path=\\\"[&quot;Move&quot;,&quot;To Top&quot;]"),
                  std::string::npos);
        ASSERT_TRUE(handled(
            act(action(numberIn(render, "generation"), row, "menu", "[\"Move\",\"To Top\"]"))));
        render = events.nextData("render");
        EXPECT_EQ(render.find("data-menu-node"), std::string::npos) << "chosen, it closed";

        // A click beside a tracking menu closes it and does nothing else.
        ASSERT_TRUE(handled(act(
            action(numberIn(render, "generation"), row, "secondaryClick", "{\"x\":10,\"y\":60}"))));
        render = events.nextData("render");
        ASSERT_NE(render.find("data-pointer-menu"), std::string::npos);
        const std::string plain = nodeWithAnchor(render, "plain");
        EXPECT_TRUE(handled(act(action(numberIn(render, "generation"), plain, "click", ""))));
        render = events.nextData("render");
        EXPECT_EQ(render.find("data-menu-node"), std::string::npos);
        // Escape closes it too.
        ASSERT_TRUE(handled(act(
            action(numberIn(render, "generation"), row, "secondaryClick", "{\"x\":10,\"y\":60}"))));
        render = events.nextData("render");
        ASSERT_NE(render.find("data-pointer-menu"), std::string::npos);
        EXPECT_TRUE(
            handled(act(action(numberIn(render, "generation"), row, "key", "{\"code\":53}"))));
        render = events.nextData("render");
        EXPECT_EQ(render.find("data-menu-node"), std::string::npos);
    });
    EXPECT_EQ(calls, std::vector<std::string>{"top"});
    EXPECT_FALSE(offMain.load());
}

// A menu the application pops up while one of the page's actions runs is drawn in the page
// under the node that was clicked: its submenu opens in place, an entry closes it and runs, and
// a press beside it or Escape closes it choosing nothing. Outside an action it is not taken.
TEST_F(ViewerFixture, AMenuPoppedUpByThePagesActionOpensInThePage) {
    struct Heard final : platform::MenuDelegate {
        std::vector<std::string> *calls;
        explicit Heard(std::vector<std::string> *c) : calls(c) {}
        void menuWillOpen(platform::Menu &menu) override { calls->push_back("open " + menu.title); }
        void menuDidClose(platform::Menu &menu) override {
            calls->push_back("close " + menu.title);
        }
    };
    const auto menu = std::make_shared<platform::Menu>();
    menu->title = "Offer";
    menu->delegate = std::make_shared<Heard>(&calls);
    const auto more = std::make_shared<platform::Menu>();
    more->title = "More";
    more->delegate = std::make_shared<Heard>(&calls);
    more->insert(std::make_shared<platform::MenuItem>(
                     platform::MenuItem{.title = "Two", .handler = [this] { note("two"); }}),
                 0);
    menu->insert(std::make_shared<platform::MenuItem>(
                     platform::MenuItem{.title = "One", .handler = [this] { note("one"); }}),
                 0);
    menu->insert(std::make_shared<platform::MenuItem>(platform::MenuItem{
                     .title = "Off", .enabled = false, .handler = [this] { note("off"); }}),
                 1);
    menu->insert(
        std::make_shared<platform::MenuItem>(platform::MenuItem{.title = "More", .submenu = more}),
        2);
    bool shown = false;
    std::string placed;
    Node root = component("offering", [&](Context &) {
        return vstack({}, text("Plain").anchor("plain"),
                      button("Offer", [&] { shown = viewer->popUpInPage(menu); })
                          .frame(100, 30)
                          .anchor("offer"));
    });
    viewer = Viewer::start(std::move(root), {200, 100}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->popUpInPage(menu)) << "no action of the page runs";
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        std::string render = events.nextData("render");
        const std::string offer = nodeWithAnchor(render, "offer");
        const std::string plain = nodeWithAnchor(render, "plain");
        const auto menuNode = [](const std::string &html) {
            const std::size_t at = html.find("data-menu-node=\\\"");
            return at == std::string::npos
                       ? std::string()
                       : html.substr(at + 17, html.find("\\\"", at + 17) - at - 17);
        };
        const auto say = [&](const std::string &node, const std::string &op,
                             const std::string &value) {
            return act(action(numberIn(render, "generation"), node, op, value)).status;
        };
        ASSERT_EQ(say(offer, "click", ""), 200);
        render = events.nextData("render");
        ASSERT_TRUE(shown);
        const std::size_t overlay =
            render.find("position:absolute;left:", render.find("data-pointer-menu"));
        ASSERT_NE(overlay, std::string::npos) << render;
        placed = render.substr(overlay + 18, render.find(";\\\"", overlay) - overlay - 17);
        EXPECT_NE(render.find("aria-disabled=\\\"true\\\">Off", overlay), std::string::npos);
        const std::string node = menuNode(render);
        ASSERT_FALSE(node.empty());
        // A disabled entry does nothing; the submenu opens in its place; its entry runs.
        EXPECT_EQ(say(node, "menu", "[\"Off\"]"), 200);
        EXPECT_EQ(say(node, "menu", "[\"More\"]"), 200);
        render = events.nextData("render");
        EXPECT_NE(render.find("data-menu-path=\\\"[&quot;More&quot;,&quot;Two&quot;]"),
                  std::string::npos)
            << render;
        EXPECT_EQ(say(node, "menu", "[\"More\",\"Two\"]"), 200);
        render = events.nextData("render");
        EXPECT_EQ(render.find("data-menu-node"), std::string::npos) << "chosen, it closed";
        // A press beside it, and Escape, close it with no choice.
        for (const auto &[op, value] :
             {std::pair{"click", ""}, std::pair{"key", "{\"code\":53}"}}) {
            ASSERT_EQ(say(offer, "click", ""), 200);
            render = events.nextData("render");
            ASSERT_NE(render.find("data-menu-node"), std::string::npos);
            EXPECT_EQ(say(plain, op, value), 200);
            render = events.nextData("render");
            EXPECT_EQ(render.find("data-menu-node"), std::string::npos) << op;
        }
    });
    // Under the button, where the click was made.
    const Rect button = viewer->host().find(Query::anchor("offer"))->placedFrame;
    char expected[64];
    std::snprintf(expected, sizeof expected, "left:%.2fpx;top:%.2fpx;", button.minX(),
                  button.maxY());
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(calls, (std::vector<std::string>{"open Offer", "open More", "close More",
                                               "close Offer", "two", "open Offer", "close Offer",
                                               "open Offer", "close Offer"}));
    EXPECT_FALSE(offMain.load());
}

// The number in an attribute of the render's markup, as `data-panel=\"3\"` is written there.
std::optional<std::uint64_t> attributeIn(const std::string &render, const std::string &name) {
    const std::string start = name + "=\\\"";
    const std::size_t at = render.find(start);
    return at == std::string::npos ? std::nullopt
                                   : std::optional(std::stoull(render.substr(at + start.size())));
}

TEST_F(ViewerFixture, APanelThePagesActionRunsIsAnsweredInThePageWhileThePageWaits) {
    platform::TemporaryFolder temp;
    temp.write("old.txt", "x");
    platform::LinuxFiles files;
    std::vector<std::optional<std::vector<Path>>> answers;
    std::promise<void> second;
    Node root = component("saving", [&](Context &) {
        return vstack({},
                      button("Save…",
                             [&] {
                                 platform::FilePanel panel = platform::FilePanel::saving(
                                     {.suggestedName = "new.txt", .directory = temp.path()}, files,
                                     temp.path());
                                 EXPECT_TRUE(viewer->runPanel(panel));
                                 answers.push_back(panel.answer());
                                 if (answers.size() == 2) {
                                     second.set_value();
                                 }
                             })
                          .anchor("save"),
                      button("Add", [this] { note("add"); }).anchor("add"));
    });
    viewer = Viewer::start(std::move(root), {400, 400}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    platform::FilePanel unseen = platform::FilePanel::opening({}, files, temp.path());
    EXPECT_FALSE(viewer->runPanel(unseen)) << "no page to show it in";
    whileServing([&] {
        auto events = std::make_unique<EventStream>(viewer->port(), viewer->token());
        std::string render = events->nextData("render");
        const std::string save = nodeWithAnchor(render, "save");
        const std::string add = nodeWithAnchor(render, "add");
        const auto handled = [&](const std::string &node, const std::string &op,
                                 const std::string &value) {
            const Response answer = act(action(numberIn(render, "generation"), node, op, value));
            EXPECT_EQ(answer.status, 200) << op << " " << value;
            return nlohmann::json::parse(answer.body).value("handled", false);
        };
        // The click that opens the panel is answered while the panel waits for the person.
        ASSERT_TRUE(handled(save, "click", ""));
        render = events->nextData("render");
        const auto number = attributeIn(render, "data-panel");
        ASSERT_TRUE(number) << render;
        const std::uint64_t listing = *attributeIn(render, "data-panel-listing");
        EXPECT_NE(render.find("value=\\\"new.txt\\\""), std::string::npos);
        EXPECT_NE(render.find(">old.txt<"), std::string::npos);
        const auto onPanel = [&](const std::string &fields, std::uint64_t panel) {
            return handled(save, "panel",
                           "{\"panel\":" + std::to_string(panel) + "," + fields + "}");
        };
        // The page under the panel takes nothing; an act for another panel or an older listing
        // does nothing.
        EXPECT_FALSE(handled(add, "click", ""));
        EXPECT_FALSE(onPanel("\"act\":\"cancel\"", *number + 1));
        EXPECT_FALSE(onPanel(
            "\"act\":\"select\",\"entry\":0,\"listing\":" + std::to_string(listing + 1), *number));
        EXPECT_TRUE(onPanel("\"act\":\"name\",\"name\":\"../x.txt\"", *number));
        render = events->nextData("render");
        EXPECT_NE(render.find("ml-panel-problem"), std::string::npos) << render;
        EXPECT_FALSE(
            onPanel("\"act\":\"confirm\",\"listing\":" + std::to_string(listing), *number));
        EXPECT_TRUE(onPanel("\"act\":\"name\",\"name\":\"kept.txt\"", *number));
        EXPECT_TRUE(onPanel("\"act\":\"confirm\",\"listing\":" + std::to_string(listing), *number));
        for (render = events->nextData("render"); render.find("data-panel=") != std::string::npos;
             render = events->nextData("render")) {
        }
        // Once answered the page acts again.
        EXPECT_TRUE(handled(add, "click", ""));

        // A page that goes while its panel is open leaves it cancelled.
        ASSERT_TRUE(handled(save, "click", ""));
        events->nextData("render");
        events.reset();
        EXPECT_EQ(second.get_future().wait_for(std::chrono::seconds(60)),
                  std::future_status::ready);
    });
    EXPECT_EQ(answers, (std::vector<std::optional<std::vector<Path>>>{
                           std::vector<Path>{temp.path() / "kept.txt"}, std::nullopt}));
    EXPECT_EQ(calls, std::vector<std::string>{"add"});
}

// The real loop, telling a waiting test when work is posted from another thread (a request
// the viewer queued).
class WatchedLoop final : public platform::MainLoop {
  public:
    explicit WatchedLoop(platform::MainLoop &inner) : inner_(inner) {}
    void post(std::function<void()> work, platform::RunLoopModes modes) override {
        inner_.post(std::move(work), modes);
        if (!inner_.isMainThread()) {
            const std::lock_guard lock(mutex_);
            ++foreign_;
            posted_.notify_all();
        }
    }
    platform::WorkItem postAfter(double seconds, std::function<void()> work,
                                 platform::RunLoopModes modes) override {
        return inner_.postAfter(seconds, std::move(work), modes);
    }
    platform::WorkItem postAt(double deadline, std::function<void()> work) override {
        return inner_.postAt(deadline, std::move(work));
    }
    platform::Timer startRepeating(double interval, double tolerance,
                                   std::function<void()> fire) override {
        return inner_.startRepeating(interval, tolerance, std::move(fire));
    }
    platform::Subscription watchReadable(int fd, std::function<void()> readable) override {
        return inner_.watchReadable(fd, std::move(readable));
    }
    void runNested(platform::RunLoopModes mode, const std::function<bool()> &finished) override {
        inner_.runNested(mode, finished);
    }
    bool isMainThread() const override { return inner_.isMainThread(); }
    int run() override { return inner_.run(); }
    void quit(int status) override { inner_.quit(status); }

    // Waits until that many posts came from other threads.
    void awaitForeign(int count) {
        std::unique_lock lock(mutex_);
        posted_.wait(lock, [&] { return foreign_ >= count; });
    }
    int foreign() {
        const std::lock_guard lock(mutex_);
        return foreign_;
    }

  private:
    platform::MainLoop &inner_;
    std::mutex mutex_;
    std::condition_variable posted_;
    int foreign_ = 0;
};

// The page's own focus moves are sent after the clicks made before them: one made on the page
// under a sheet that came since moves no focus out of the sheet, which holds the keys.
TEST_F(ViewerFixture, AFocusMadeBeforeASheetCameLeavesTheFocusInTheSheet) {
    Node root = component("form", [](Context &ctx) {
        State<bool> asking = ctx.state<bool>("asking", false);
        FocusState<int> focus = ctx.focusState<int>("focus");
        const auto field = [focus](const std::string &label, int tag) {
            return textField(label,
                             Binding<std::string>{[] { return std::string(); }, [](std::string) {}})
                .focused(focus, tag);
        };
        std::vector<Node> page;
        page.push_back(field("Outer", 1).anchor("outer"));
        // The sheet takes the focus into its field as it comes.
        page.push_back(button("Ask", [asking, focus]() mutable {
                           asking.set(true);
                           focus.set(2);
                       }).anchor("ask"));
        if (asking.get()) {
            page.push_back(sheet(field("Inner", 2).anchor("inner")));
        }
        return vstack({}, std::move(page));
    });
    viewer = Viewer::start(std::move(root), {300, 200}, loop, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    // Whether the element of the node is drawn holding the focus.
    const auto focusedIn = [](const std::string &html, const std::string &node) {
        const std::size_t at = html.find("data-node=\\\"" + node + "\\\"");
        if (node.empty() || at == std::string::npos) {
            return false;
        }
        const std::size_t start = html.rfind('<', at);
        return html.substr(start, html.find('>', at) - start).find("data-focused") !=
               std::string::npos;
    };
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        std::string render = events.nextData("render");
        const std::uint64_t underneath = numberIn(render, "generation");
        const std::string outer = nodeWithAnchor(render, "outer");
        ASSERT_EQ(act(action(underneath, nodeWithAnchor(render, "ask"), "click", "1")).status, 200);
        render = events.nextData("render");
        const std::string inner = nodeWithAnchor(render, "inner");
        ASSERT_FALSE(inner.empty());
        ASSERT_TRUE(focusedIn(render, inner));

        EXPECT_EQ(act(action(underneath, outer, "focus", "")).status, 200);
        // An act on a node that is not there has the page as it is now sent again.
        EXPECT_EQ(act(action(underneath, "/0.component/9.text", "click", "1")).status, 409);
        render = events.nextData("render");
        EXPECT_TRUE(focusedIn(render, inner));
        EXPECT_FALSE(focusedIn(render, outer));
    });
}

// A rebuild that has run but not yet been drawn: an action made on the page before it names the
// node at the same place in the new tree, which another handler now holds.
TEST_F(ViewerFixture, AnActionAfterAnUndrawnRebuildIsCheckedAgainstItsPage) {
    WatchedLoop watched(loop);
    std::optional<State<bool>> swapped;
    Node root = component("swap", [this, &swapped](Context &ctx) {
        swapped = ctx.state<bool>("swapped", false);
        return swapped->get() ? button("Delete", [this] { note("delete"); }).anchor("shown")
                              : button("Keep", [this] { note("keep"); }).anchor("shown");
    });
    viewer = Viewer::start(std::move(root), {200, 100}, watched, fonts, symbols);
    ASSERT_NE(viewer, nullptr);
    whileServing([&] {
        EventStream events(viewer->port(), viewer->token());
        const std::string render = events.nextData("render");
        ASSERT_NE(render.find("Keep"), std::string::npos);
        const int before = watched.foreign();
        // On the main loop: the swap is rebuilt on the next turn, and the click, sent once the
        // swap was made and queued behind its rebuild, runs before the rebuild's own render.
        std::promise<void> swappedNow;
        loop.post([&] {
            swapped->set(true);
            swappedNow.set_value();
            watched.awaitForeign(before + 1);
        });
        swappedNow.get_future().wait();
        const Response reply = act(
            action(numberIn(render, "generation"), nodeWithAnchor(render, "shown"), "click", ""));
        EXPECT_EQ(reply.status, 409);
        EXPECT_NE(events.nextData("render").find("Delete"), std::string::npos);
    });
    EXPECT_TRUE(calls.empty());
    // The viewer's threads post through the watched loop until it stops: it ends first.
    viewer.reset();
}

// Another local user's client, without the token, sending no byte: it connects as fast as it
// can, either holding every connection it gets (up to what the system lets it open) or closing
// its oldest for each new one beyond a few hundred, as a client that reconnects at once does.
class HostileClient {
  public:
    HostileClient(std::uint16_t port, bool reconnects) {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        // Leaves room for the server's own and the test's descriptors.
        const std::size_t room =
            files.rlim_cur > 1200 ? std::min<std::size_t>(files.rlim_cur - 600, 4000) : 500;
        const std::size_t hold = reconnects ? 300 : room;
        thread_ = std::thread([this, port, hold, reconnects] {
            std::deque<int> open;
            while (!stop_) {
                if (open.size() >= hold) {
                    if (!reconnects) {
                        std::this_thread::yield();
                        continue;
                    }
                    ::close(open.front());
                    open.pop_front();
                }
                const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(port);
                if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr *>(&address),
                                             sizeof address) == 0) {
                    open.push_back(socket);
                    ++connections_;
                } else if (socket >= 0) {
                    ::close(socket);
                }
            }
            for (const int socket : open) {
                ::close(socket);
            }
        });
    }
    ~HostileClient() {
        stop_ = true;
        thread_.join();
    }
    std::size_t connections() const { return connections_.load(); }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

// While such a client runs, the page with its token loads within 2 s each time it is asked, and
// an open page's inputs are all answered, on the settings views and the live desktop alike.
TEST_F(ViewerFixture, AClientWithoutTheTokenLocksNoOneOut) {
    std::atomic<int> moves{0};
    const auto startDesktop = [&] {
        return DesktopViewer::start(
            {
                .displays =
                    [] {
                        return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {80, 60}}, 1}};
                    },
                .render = [](std::uint32_t) -> Result<platform::Bitmap> {
                    return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
                },
                .encodePng = [](const platform::Bitmap &) -> Result<Bytes> { return Bytes{1}; },
                .move = [&moves](Point) { ++moves; },
                .press = [](int, bool, platform::ModifierFlags) {},
                .wheel = [](double, double, bool) {},
                .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
            },
            loop);
    };
    for (const bool desktop : {false, true}) {
        for (const bool reconnects : {true, false}) {
            SCOPED_TRACE(std::string(desktop ? "the live desktop" : "a settings view") +
                         (reconnects ? ", a client reconnecting" : ", a client holding"));
            std::unique_ptr<DesktopViewer> desktopViewer;
            if (desktop) {
                desktopViewer = startDesktop();
                ASSERT_NE(desktopViewer, nullptr);
            } else {
                startPage();
            }
            const std::uint16_t port = desktop ? desktopViewer->port() : viewer->port();
            const std::string token = desktop ? desktopViewer->token() : viewer->token();
            const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
            const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n";
            moves = 0;
            calls.clear();
            whileServing([&] {
                EventStream events(port, token);
                const std::string first = events.nextData(desktop ? "displays" : "render");
                ASSERT_FALSE(first.empty());
                const std::string body =
                    desktop ? R"({"op":"move","x":5,"y":5})"
                            : action(numberIn(first, "generation"), nodeWithAnchor(first, "add"),
                                     "key", "{\"code\":0}");
                const std::string input =
                    std::string(desktop ? "POST /input" : "POST /act") + " HTTP/1.1\r\n" + host +
                    origin + "X-Moorlane-Token: " + token +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                HostileClient hostile(port, reconnects);
                // More than the server keeps waiting at once.
                while (hostile.connections() < 300) {
                    std::this_thread::yield();
                }
                double slowest = 0;
                int answered = 0;
                constexpr int asked = 8;
                for (int i = 0; i < asked; ++i) {
                    const auto started = std::chrono::steady_clock::now();
                    const Response page = exchange(
                        std::uint16_t{port}, "GET /?t=" + token + " HTTP/1.1\r\n" + host + "\r\n");
                    slowest = std::max(slowest, std::chrono::duration<double>(
                                                    std::chrono::steady_clock::now() - started)
                                                    .count());
                    EXPECT_EQ(page.status, 200);
                    answered += exchange(std::uint16_t{port}, input).status == 200 ? 1 : 0;
                }
                EXPECT_LT(slowest, 2.0);
                EXPECT_EQ(answered, asked);
            });
            if (desktop) {
                EXPECT_EQ(moves.load(), 8);
                desktopViewer.reset();
            } else {
                EXPECT_EQ(calls.size(), 8U);
                viewer.reset();
            }
        }
    }
}

// A request's body trickled byte by byte does not keep its connection: the request as a whole,
// head and body, has the head's time from its accept.
TEST_F(ViewerFixture, ARequestTrickledPastItsTimeIsRefused) {
    constexpr double headSeconds = 1;
    viewer = Viewer::start(text("page"), {200, 100}, loop, fonts, symbols, {},
                           {.headSeconds = headSeconds});
    ASSERT_NE(viewer, nullptr);
    const int socket = connectTo(viewer->port());
    sendAll(socket, "POST /act HTTP/1.1\r\n" + hostLine() + "\r\n" + originLine() +
                        "\r\nX-Moorlane-Token: " + viewer->token() +
                        "\r\nContent-Length: 4000\r\n\r\n");
    const auto started = std::chrono::steady_clock::now();
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            static_cast<void>(::send(socket, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    char head[13] = {};
    const ssize_t got = ::recv(socket, head, 12, MSG_WAITALL);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    done = true;
    trickle.join();
    ::close(socket);
    ASSERT_EQ(got, 12);
    EXPECT_EQ(std::string(head), "HTTP/1.1 408");
    EXPECT_LT(waited.count(), headSeconds + 2);
}

// Slow clients cannot hold the connections: eight that trickle their heads, or trickle on after
// their reply, are dropped once the head's time from their accept is up, and the page's own
// request is answered then.
TEST_F(ViewerFixture, TricklingClientsAreDroppedSoThatThePageIsAnsweredWithinTheHeadsTime) {
    constexpr double headSeconds = 1;
    const struct {
        const char *what;
        bool wholeHead;
    } cases[] = {{"a head byte by byte", false}, {"bytes after a refused head", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        viewer = Viewer::start(text("page"), {200, 100}, loop, fonts, symbols, {},
                               {.headSeconds = headSeconds});
        ASSERT_NE(viewer, nullptr);
        const std::uint16_t port = viewer->port();
        const std::string hostLine = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
        std::vector<int> tricklers;
        for (std::size_t i = 0; i < Viewer::maxConnections; ++i) {
            tricklers.push_back(connectTo(port));
            sendAll(tricklers.back(), c.wholeHead ? "GET / HTTP/1.1\r\n" + hostLine + "\r\n" : "G");
        }
        const auto started = std::chrono::steady_clock::now();
        std::atomic<bool> done{false};
        std::thread trickle([&] {
            while (!done) {
                for (const int socket : tricklers) {
                    static_cast<void>(::send(socket, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // The page asks as a browser retrying would; a connection beyond the limit is closed at
        // once, so a refused try may also fail to send.
        const std::string request =
            "GET /?t=" + viewer->token() + " HTTP/1.1\r\n" + hostLine + "\r\n";
        int status = 0;
        int tries = 0;
        while (status != 200 &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
            ++tries;
            const int socket = connectTo(port);
            static_cast<void>(::send(socket, request.data(), request.size(), MSG_NOSIGNAL));
            // "HTTP/1.1 200", and the end of the text.
            char head[13] = {};
            if (::recv(socket, head, 12, MSG_WAITALL) == 12) {
                status = std::atoi(head + 9);
            }
            ::close(socket);
            if (status != 200) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
        done = true;
        trickle.join();
        EXPECT_EQ(status, 200);
        EXPECT_LT(waited.count(), headSeconds + 2);
        for (const int socket : tricklers) {
            ::close(socket);
        }
        viewer.reset();
    }
}

TEST_F(ViewerFixture, StoppingLeavesNoThreadOrSocket) {
    const std::size_t threads = entries("/proc/self/task");
    const std::size_t descriptors = entries("/proc/self/fd");
    startPage();
    const std::uint16_t port = viewer->port();
    std::unique_ptr<EventStream> events;
    whileServing([&] {
        events = std::make_unique<EventStream>(port, viewer->token());
        EXPECT_FALSE(events->nextData("render").empty());
    });
    // Stopped with its stream open: the stream ends, every thread is joined.
    viewer.reset();
    EXPECT_TRUE(events->next().first.empty());
    events.reset();
    // Every thread was joined; the kernel drops a joined thread's entry a moment after the join
    // returns, so the count is awaited (a thread left running would never leave it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (entries("/proc/self/task") != threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(entries("/proc/self/task"), threads);
    EXPECT_EQ(entries("/proc/self/fd"), descriptors);
    const int socket = connectTo(port);
    EXPECT_EQ(socket, -1);
}

// The live desktop's pictures: encoding one holds neither the main loop nor the drawing. While
// the first picture's encoding waits, work posted to the loop runs and later pictures are drawn;
// the frames then reach the page in order, the pictures a newer one replaced before their turn
// skipped, and the last one drawn is the last one sent.
TEST(DesktopViewerPictures, EncodingAPictureHoldsNeitherTheMainLoopNorTheLaterPictures) {
    platform::LinuxMainLoop loop;
    // The pictures differ in their one pixel's red, 1 to `changes`, then stay.
    static constexpr int changes = 6;
    std::atomic<int> drawn{0};
    std::promise<void> posted;
    std::future<void> postedRan = posted.get_future();
    std::atomic<bool> heldFirst{false};
    std::atomic<bool> loopTurned{false};
    std::atomic<int> drawnMeanwhile{0};
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [&drawn](std::uint32_t) -> Result<platform::Bitmap> {
            const int red = std::min<int>(++drawn, changes);
            return platform::Bitmap{1, 1, 1, {static_cast<std::uint8_t>(red), 0, 0, 255}};
        },
        .encodePng = [&](const platform::Bitmap &bitmap) -> Result<Bytes> {
            if (!heldFirst.exchange(true)) {
                // The first encoding waits for work posted to the main loop meanwhile.
                loop.post([&posted] { posted.set_value(); });
                loopTurned =
                    postedRan.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
                // Drawn while the encoding waited (the posted work ran after a pass or two).
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (drawn.load() < changes && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                drawnMeanwhile = drawn.load();
            }
            return Bytes{bitmap.rgbaPremultiplied[0]};
        },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    std::vector<std::uint64_t> generations;
    std::vector<int> reds;
    std::thread client([&] {
        EventStream events(viewer->port(), viewer->token());
        while (reds.empty() || reds.back() != changes) {
            const std::string data = events.nextData("frame");
            if (data.empty()) {
                break;
            }
            const auto frame = nlohmann::json::parse(data);
            generations.push_back(frame.at("generation").get<std::uint64_t>());
            const auto png = Base64::decode(frame.at("sheets").at(0).get<std::string>());
            reds.push_back(png && png->size() == 1 ? (*png)[0] : -1);
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_TRUE(loopTurned) << "the main loop waited for the encoding";
    EXPECT_EQ(drawnMeanwhile.load(), changes) << "the drawing waited for the encoding";
    ASSERT_FALSE(reds.empty());
    EXPECT_EQ(reds.front(), 1);
    EXPECT_EQ(reds.back(), changes);
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()) &&
                std::adjacent_find(reds.begin(), reds.end()) == reds.end())
        << ::testing::PrintToString(reds);
    // The pictures drawn while the first one was encoded wait as one, the newest.
    EXPECT_LT(reds.size(), static_cast<std::size_t>(changes)) << ::testing::PrintToString(reds);
    EXPECT_TRUE(std::is_sorted(generations.begin(), generations.end()) &&
                std::adjacent_find(generations.begin(), generations.end()) == generations.end())
        << ::testing::PrintToString(generations);
    // Stopped with nothing left to encode: the encoder's thread is joined.
    viewer.reset();
}

// What a pass draws again for the areas that changed: the display's pixels under them (y down
// from the top, at the display's scale), widened to whole squares, cut to the picture, and
// joined where they overlap.
TEST(DesktopViewerPictures, DrawsAgainTheSquaresOfPixelsUnderWhatChanged) {
    const DesktopViewer::Display main{1, {{0, 0}, {1600, 1000}}, 2};
    const DesktopViewer::Display side{2, {{1600, 0}, {1920, 1080}}, 1};
    const struct {
        const char *what;
        DesktopViewer::Display display;
        std::vector<Rect> areas;
        std::vector<platform::PixelBox> boxes;
    } cases[] = {
        {"a corner", main, {{{0, 0}, {10, 10}}}, {{0, 1952, 32, 48}}},
        {"off the display", main, {{{2000, 0}, {10, 10}}}, {}},
        {"two that overlap",
         main,
         {{{100, 100}, {50, 50}}, {{120, 100}, {50, 50}}},
         {{192, 1696, 160, 128}}},
        {"apart",
         main,
         {{{0, 0}, {10, 10}}, {{800, 500}, {1, 1}}},
         {{0, 1952, 32, 48}, {1600, 992, 32, 32}}},
        // Two options of a row of buttons, two squares between them: drawn as one.
        {"close beside each other",
         main,
         {{{100, 100}, {40, 30}}, {{188, 100}, {40, 30}}},
         {{192, 1728, 288, 96}}},
        {"too far apart to be joined",
         main,
         {{{100, 100}, {40, 30}}, {{420, 100}, {40, 30}}},
         {{192, 1728, 96, 96}, {832, 1728, 96, 96}}},
        {"the top of a display beside", side, {{{1600, 1070}, {5, 10}}}, {{0, 0, 32, 32}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int width = static_cast<int>(c.display.frame.width() * c.display.scale);
        const int height = static_cast<int>(c.display.frame.height() * c.display.scale);
        EXPECT_EQ(DesktopViewer::pixelsUnder(c.display, c.areas, width, height), c.boxes);
    }
}

// The parts of a frame lie on the sheets the page decodes without overlapping, each whole on its
// sheet, the sheets within their side (or the largest part's) and with little empty room.
TEST(DesktopViewerPictures, AFramesPartsArePackedOntoFewSheetsWithoutOverlapping) {
    using Sizes = std::vector<std::pair<int, int>>;
    Sizes squares(300, {32, 32});
    Sizes tall(10, {1000, 3000});
    const struct {
        const char *what;
        Sizes parts;
        // The sheets' pixels at most this many times the parts'.
        double room;
    } cases[] = {
        {"one", {{640, 160}}, 1},
        {"a click's",
         {{640, 160}, {160, 640}, {160, 192}, {256, 64}, {160, 64}, {352, 64}, {192, 64}},
         2.1},
        {"squares", squares, 1.25},
        {"a display larger than a sheet and a few small parts",
         {{32, 32}, {5000, 3000}, {64, 32}},
         1.02},
        {"more than a sheet holds", tall, 1.5},
        {"empty parts beside others", {{0, 0}, {64, 64}, {0, 10}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DesktopViewer::Sheets sheets = DesktopViewer::sheetsFor(c.parts);
        ASSERT_EQ(sheets.parts.size(), c.parts.size());
        int widest = 0, tallest = 0;
        double area = 0;
        for (const auto &[width, height] : c.parts) {
            widest = std::max(widest, width);
            tallest = std::max(tallest, height);
            area += double(width) * height;
        }
        double sheetArea = 0;
        for (const auto &[width, height] : sheets.sizes) {
            EXPECT_LE(width, std::max(DesktopViewer::sheetSide, widest));
            EXPECT_LE(height, std::max(DesktopViewer::sheetSide, tallest));
            sheetArea += double(width) * height;
        }
        EXPECT_LE(sheetArea, c.room * area + 1);
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const DesktopViewer::OnSheet &at = sheets.parts[i];
            ASSERT_LT(at.sheet, sheets.sizes.size());
            EXPECT_GE(at.x, 0);
            EXPECT_GE(at.y, 0);
            EXPECT_LE(at.x + c.parts[i].first, sheets.sizes[at.sheet].first) << i;
            EXPECT_LE(at.y + c.parts[i].second, sheets.sizes[at.sheet].second) << i;
            for (std::size_t j = 0; j < i; ++j) {
                const DesktopViewer::OnSheet &other = sheets.parts[j];
                const bool apart = other.sheet != at.sheet || other.x + c.parts[j].first <= at.x ||
                                   at.x + c.parts[i].first <= other.x ||
                                   other.y + c.parts[j].second <= at.y ||
                                   at.y + c.parts[i].second <= other.y;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

// The live desktop follows what changes by itself once the desktop tells of it, long before the
// idle check: told while the picture still looks the same (a panel shown at alpha 0, its fade to
// come), it keeps looking at the frame pace, and the picture that changes a moment later without
// another word reaches the page at once.
TEST(DesktopViewerPictures, AChangeTheDesktopTellsOfIsDrawnBeforeTheIdleCheck) {
    platform::LinuxMainLoop loop;
    std::atomic<int> shade{0};
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [&shade](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {static_cast<std::uint8_t>(shade.load()), 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &bitmap) -> Result<Bytes> {
            return Bytes{bitmap.rgbaPremultiplied[0]};
        },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    std::vector<int> reds;
    std::optional<double> waited;
    std::thread client([&] {
        EventStream events(viewer->port(), viewer->token());
        const auto nextRed = [&events] {
            const std::string data = events.nextData("frame");
            if (data.empty()) {
                return -1;
            }
            const auto png =
                Base64::decode(nlohmann::json::parse(data).at("sheets").at(0).get<std::string>());
            return png && png->size() == 1 ? int((*png)[0]) : -1;
        };
        reds.push_back(nextRed());
        // Past the frame pace the first picture set off: the page is idle.
        std::this_thread::sleep_for(std::chrono::duration<double>(DesktopViewer::settleAfter * 2));
        const auto told = std::chrono::steady_clock::now();
        loop.post([&] {
            viewer->desktopChanged();
            loop.postAfter(0.1, [&shade] { shade = 1; });
        });
        reds.push_back(nextRed());
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - told).count();
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_EQ(reds, (std::vector<int>{0, 1}));
    ASSERT_TRUE(waited);
    EXPECT_LT(*waited, DesktopViewer::idleCheck / 2) << "the change waited for the idle check";
    viewer.reset();
}

// While the drawing keeps the frame pace, a frame the display links step is drawn by the pass
// right after their tick, not by the viewer's own timer, which could fall just before the tick
// and show that frame a pass late (the first frame of a bar's magnification came 50 ms and more
// after the move that started it).
TEST(DesktopViewerPictures, AFrameTheDisplayLinksStepIsDrawnRightAfterTheirTick) {
    platform::LinuxMainLoop loop;
    std::atomic<int> shade{0};
    std::vector<int> rendered; // main thread
    std::atomic<bool> arm{false};
    std::promise<int> drawnAfterTick;
    std::function<void()> tickAfterThisPass;
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [&](std::uint32_t) -> Result<platform::Bitmap> {
            rendered.push_back(shade.load());
            if (arm.exchange(false)) {
                tickAfterThisPass();
            }
            return platform::Bitmap{1, 1, 1, {static_cast<std::uint8_t>(shade.load()), 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &bitmap) -> Result<Bytes> {
            return Bytes{bitmap.rgbaPremultiplied[0]};
        },
        // A link ticks throughout.
        .moving = [] { return true; },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    // The link's tick comes more than half a frame after a pass and before the pace's next one:
    // its frame is drawn by a pass of its own at once. Tried again after a pass of the pace that
    // came between (a slow turn of the loop).
    tickAfterThisPass = [&] {
        const std::size_t passes = rendered.size();
        loop.postAfter(DesktopViewer::framePace * 0.6, [&, passes] {
            if (rendered.size() != passes) {
                arm = true;
                return;
            }
            shade = 5;
            viewer->frameTicked();
            // Behind the pass the tick asked for, if it asked for one.
            loop.postAfter(0, [&] { drawnAfterTick.set_value(rendered.back()); });
        });
    };
    std::vector<int> reds;
    std::thread client([&] {
        EventStream events(viewer->port(), viewer->token());
        const auto nextRed = [&events] {
            const std::string data = events.nextData("frame");
            if (data.empty()) {
                return -1;
            }
            const auto png =
                Base64::decode(nlohmann::json::parse(data).at("sheets").at(0).get<std::string>());
            return png && png->size() == 1 ? int((*png)[0]) : -1;
        };
        reds.push_back(nextRed());
        arm = true;
        // A person moves: the drawing keeps the frame pace.
        EXPECT_EQ(postInputs(*viewer, R"({"op":"move","x":10,"y":10})"), 200);
        reds.push_back(nextRed());
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_EQ(drawnAfterTick.get_future().get(), 5) << "the tick's frame waited for a later pass";
    EXPECT_EQ(reds, (std::vector<int>{0, 5}));
    viewer.reset();
}

// A page that reads slowly while the pictures keep changing (a browser starved of processor
// time) still gets the menu that opened meanwhile: the pictures waiting for it give way to the
// newest one, and the menus event, sent only when the menus change, is never dropped for them.
TEST(DesktopViewerPictures, APageThatReadsSlowlyStillGetsTheMenuThatOpenedMeanwhile) {
    platform::LinuxMainLoop loop;
    // Pictures large enough that a page that does not read fills its socket within a few dozen
    // (and small enough to be encoded quickly under every sanitizer).
    static constexpr std::size_t pictureBytes = 256 << 10;
    std::atomic<int> drawn{0};
    std::atomic<int> encoded{0};
    std::atomic<bool> menuOpen{false};
    std::atomic<int> encodedWhenMenuOpened{-1};
    auto menu = std::make_shared<platform::Menu>();
    menu->title = "Trash";
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [&drawn](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {static_cast<std::uint8_t>(++drawn), 0, 0, 255}};
        },
        .menus = [&]() -> std::vector<platform::MenuLayout> {
            if (!menuOpen) {
                return {};
            }
            int unset = -1;
            encodedWhenMenuOpened.compare_exchange_strong(unset, encoded.load());
            return {platform::MenuLayout{.menu = menu, .frame = {{100, 100}, {120, 40}}}};
        },
        .encodePng = [&encoded](const platform::Bitmap &bitmap) -> Result<Bytes> {
            ++encoded;
            return Bytes(pictureBytes, bitmap.rgbaPremultiplied[0]);
        },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    bool stalled = false;
    std::string menus;
    std::thread client([&] {
        EventStream events(viewer->port(), viewer->token());
        if (!events.nextData("frame").empty()) {
            // The page stops reading, long enough for its socket to fill; then the menu opens,
            // and many pictures are encoded after it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            const int before = encoded;
            while (encoded < before + 48 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            menuOpen = true;
            while ((encodedWhenMenuOpened < 0 || encoded < encodedWhenMenuOpened + 24) &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            stalled = encodedWhenMenuOpened >= 0 && encoded >= encodedWhenMenuOpened + 24;
            // Read again: the menu comes within the few events that wait, not never.
            for (int read = 0; read < 40 && menus.find("Trash") == std::string::npos; ++read) {
                auto [event, data] = events.next();
                if (event.empty()) {
                    break;
                }
                if (event == "menus") {
                    menus = data;
                }
            }
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_TRUE(stalled) << "the pictures were not encoded while the page did not read";
    EXPECT_NE(menus.find("Trash"), std::string::npos) << "the menus the page got: " << menus;
    viewer.reset();
}

// A wheel in the page reaches the desktop as it turned: lines of a notched wheel as lines, as a
// render's --scroll gives them, pixels of a trackpad as points; a wheel of no known kind is
// refused.
TEST(DesktopViewerInput, TheWheelsLinesAndPointsReachTheDesktopAsSuch) {
    platform::LinuxMainLoop loop;
    std::vector<std::string> wheels;
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &) -> Result<Bytes> { return Bytes{1}; },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel =
            [&wheels](double dx, double dy, bool precise) {
                wheels.push_back(std::to_string(static_cast<int>(dx)) + " " +
                                 std::to_string(static_cast<int>(dy)) +
                                 (precise ? " points" : " lines"));
            },
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    std::vector<int> statuses;
    std::thread client([&] {
        const std::string port = std::to_string(viewer->port());
        for (const char *body : {R"({"op":"wheel","dx":0,"dy":-3,"lines":true})",
                                 R"({"op":"wheel","dx":2,"dy":-100,"lines":false})",
                                 R"({"op":"wheel","dx":0,"dy":40})",
                                 R"({"op":"wheel","dx":0,"dy":1,"lines":"yes"})"}) {
            const std::string text(body);
            statuses.push_back(
                exchange(viewer->port(), "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                             "\r\nOrigin: http://127.0.0.1:" + port +
                                             "\r\nX-Moorlane-Token: " + viewer->token() +
                                             "\r\nContent-Length: " + std::to_string(text.size()) +
                                             "\r\n\r\n" + text)
                    .status);
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 400}));
    EXPECT_EQ(wheels, (std::vector<std::string>{"0 -3 lines", "2 -100 points", "0 40 points"}));
}

// The inputs the page had waiting come in one post and are taken in the order made, each on a
// turn of its own: a press that tracks a menu in a nested run hears the release posted with it.
// A post with any input that is not one, none or too many is refused whole.
TEST(DesktopViewerInput, InputsPostedTogetherAreTakenInOrderEachOnItsOwnTurn) {
    platform::LinuxMainLoop loop;
    std::vector<std::string> heard;
    bool down = false;
    std::atomic<bool> tracked{false};
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &) -> Result<Bytes> { return Bytes{1}; },
        .move = [&heard](Point at) { heard.push_back("move " + std::to_string(int(at.x))); },
        .press =
            [&](int, bool pressed, platform::ModifierFlags) {
                heard.push_back(pressed ? "down" : "up");
                down = pressed;
                if (pressed) {
                    // As a menu tracks the pointer until the button comes up.
                    loop.runNested(platform::RunLoopModes::common, [&down] { return !down; });
                    heard.push_back("tracked");
                    tracked = true;
                }
            },
        .wheel = [&heard](double, double dy,
                          bool) { heard.push_back("wheel " + std::to_string(int(dy))); },
        .key = [&heard](std::uint16_t code, platform::ModifierFlags,
                        std::string) { heard.push_back("key " + std::to_string(code)); },
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    std::string many = "[";
    for (std::size_t i = 0; i <= DesktopViewer::mostInputsAPost; ++i) {
        many += std::string(i == 0 ? "" : ",") + R"({"op":"wheel","dx":0,"dy":1})";
    }
    many += "]";
    std::vector<int> statuses;
    std::thread client([&] {
        const std::string port = std::to_string(viewer->port());
        for (const std::string &text :
             {std::string(R"([{"op":"wheel","dx":0,"dy":-3},{"op":"key","code":"KeyA"},)"
                          R"({"op":"move","x":12,"y":40},)"
                          R"({"op":"down","x":12,"y":40,"button":0},)"
                          R"({"op":"up","x":12,"y":40,"button":0}])"),
              std::string(R"([{"op":"wheel","dx":0,"dy":5},{"op":"spin"}])"), std::string("[]"),
              many, std::string(R"({"op":"wheel","dx":0,"dy":7})")}) {
            statuses.push_back(
                exchange(viewer->port(), "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                             "\r\nOrigin: http://127.0.0.1:" + port +
                                             "\r\nX-Moorlane-Token: " + viewer->token() +
                                             "\r\nContent-Length: " + std::to_string(text.size()) +
                                             "\r\n\r\n" + text)
                    .status);
            // The next post once the press has tracked, so that it is not taken in the
            // press's nested run.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!tracked && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_EQ(statuses, (std::vector<int>{200, 400, 400, 400, 200}));
    // A press and a release move the pointer to where they are made first.
    EXPECT_EQ(heard, (std::vector<std::string>{"wheel -3", "key 0", "move 12", "move 12", "down",
                                               "move 12", "up", "tracked", "wheel 7"}));
}

// A desktop on virtual time whose inputs are heard as "move X", "down", "up" and "wheel DY", and
// posts of numbered inputs as the page makes them, each on its own connection.
class NumberedPosts : public ::testing::Test {
  protected:
    NumberedPosts() {
        DesktopViewer::Services services = oneDisplay();
        services.move = [this](Point at) { heard.push_back("move " + std::to_string(int(at.x))); };
        services.press = [this](int, bool pressed, platform::ModifierFlags) {
            heard.push_back(pressed ? "down" : "up");
        };
        services.wheel = [this](double, double dy, bool) {
            heard.push_back("wheel " + std::to_string(int(dy)));
        };
        viewer = DesktopViewer::start(std::move(services), time.mainLoop(), &time.clock());
    }
    // The answer's status; the post's inputs are on the main loop's way (or held) by then.
    int post(const std::string &sequence, const std::string &text) {
        return postInputs(*viewer, text, "X-Moorlane-Sequence: " + sequence + "\r\n");
    }
    int wheel(const std::string &sequence, int dy) {
        return post(sequence, R"({"op":"wheel","dx":0,"dy":)" + std::to_string(dy) + "}");
    }
    // What the desktop heard since the last call, once the main loop took what is due now.
    std::vector<std::string> taken() {
        time.runUntilIdle();
        return std::exchange(heard, {});
    }

    platform::sim::VirtualTime time;
    std::vector<std::string> heard;
    std::unique_ptr<DesktopViewer> viewer;
};

// The page posts an input without waiting for the answer to the one before, so a later post may
// reach the application first on its own connection: it is answered at once, and its inputs wait
// in the viewer until the ones before them come, or the wait for a lost one ends. A number that
// is not one is refused.
TEST_F(NumberedPosts, AnEarlyPostIsAnsweredAtOnceAndItsInputsWaitForTheirTurn) {
    ASSERT_NE(viewer, nullptr);
    // The release first, then the press made before it.
    EXPECT_EQ(post("page-1:2", R"({"op":"up","x":5,"y":6,"button":0})"), 200);
    EXPECT_EQ(taken(), std::vector<std::string>{}) << "taken before the post made before it";
    EXPECT_EQ(
        post("page-1:1", R"([{"op":"move","x":5,"y":6},{"op":"down","x":5,"y":6,"button":0}])"),
        200);
    EXPECT_EQ(taken(), (std::vector<std::string>{"move 5", "move 5", "down", "move 5", "up"}));

    // Another page's post 1 is lost: its second and fourth wait, the third fills the gap between
    // them, and all go in order once the first one's wait is over; the lost one, coming after
    // all, is taken too.
    EXPECT_EQ(wheel("page-2:2", 2), 200);
    time.advance(DesktopViewer::orderWait / 2);
    EXPECT_EQ(wheel("page-2:4", 4), 200);
    EXPECT_EQ(wheel("page-2:3", 3), 200);
    time.advance(DesktopViewer::orderWait / 2 - 0.001);
    EXPECT_EQ(taken(), std::vector<std::string>{});
    time.advance(0.001);
    EXPECT_EQ(taken(), (std::vector<std::string>{"wheel 2", "wheel 3", "wheel 4"}));
    EXPECT_EQ(wheel("page-2:5", 5), 200);
    EXPECT_EQ(wheel("page-2:1", 1), 200);
    EXPECT_EQ(taken(), (std::vector<std::string>{"wheel 5", "wheel 1"}));

    // After a gap given up on, each later post waits no more than its own wait.
    EXPECT_EQ(wheel("page-2:7", 7), 200);
    time.advance(DesktopViewer::orderWait / 2);
    EXPECT_EQ(wheel("page-2:9", 9), 200);
    time.advance(DesktopViewer::orderWait / 2);
    EXPECT_EQ(taken(), std::vector<std::string>{"wheel 7"});
    time.advance(DesktopViewer::orderWait / 2);
    EXPECT_EQ(taken(), std::vector<std::string>{"wheel 9"});

    for (const char *sequence : {"page-2:0", "page 3:1", "page-4:", ":1", "page-5:x"}) {
        EXPECT_EQ(wheel(sequence, 6), 400) << sequence;
    }
    EXPECT_EQ(taken(), std::vector<std::string>{});
}

// A page's posts in the reverse of their order, none waiting for an answer: every one is
// answered, however many more than the connections there are, and they are taken in order once
// the first comes.
TEST_F(NumberedPosts, ManyPostsOutOfOrderAreAllAnsweredAndTakenInOrder) {
    ASSERT_NE(viewer, nullptr);
    constexpr int posts = 3 * DesktopViewer::maxConnections;
    std::vector<std::string> expected;
    for (int number = posts; number >= 1; --number) {
        EXPECT_EQ(wheel("page:" + std::to_string(number), number), 200) << number;
        if (number > 1) {
            EXPECT_EQ(taken(), std::vector<std::string>{}) << number;
        }
        expected.insert(expected.begin(), "wheel " + std::to_string(number));
    }
    EXPECT_EQ(taken(), expected);
}

// Many other pages posting (reloads, other windows) between two of the person's posts never
// make the person's page one the viewer forgot, whose next post would wait for the posts
// before it.
TEST_F(NumberedPosts, OtherPagesPostingDoNotHoldThePersonsPage) {
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(wheel("person:1", 1), 200);
    EXPECT_EQ(taken(), std::vector<std::string>{"wheel 1"});
    for (int churn = 0; churn < 3; ++churn) {
        for (int page = 0; page < 100; ++page) {
            EXPECT_EQ(
                wheel("other-" + std::to_string(churn) + "-" + std::to_string(page) + ":1", 0),
                200);
        }
        time.advance(10);
        taken();
    }
    // The third comes first.
    EXPECT_EQ(wheel("person:3", 3), 200);
    EXPECT_EQ(wheel("person:2", 2), 200);
    EXPECT_EQ(taken(), (std::vector<std::string>{"wheel 2", "wheel 3"}));
}

// An alert chosen from a menu is sent to the page after the picture of the desktop without that
// menu: never drawn over the menu it came from, even while the picture takes long to encode.
TEST(DesktopViewerDialogs, AnAlertFollowsThePictureItLiesOver) {
    platform::LinuxMainLoop loop;
    platform::LinuxClock clock;
    auto desktop =
        platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(), loop, clock);
    platform::sim::DesktopDialogs dialogs(desktop);
    // The open menu is the picture's red: 1 while it is open, 0 once closed.
    std::atomic<int> menuOpen{1};
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [&menuOpen](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{
                1, 1, 1, {static_cast<std::uint8_t>(menuOpen.load()), 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &bitmap) -> Result<Bytes> {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return Bytes{bitmap.rgbaPremultiplied[0]};
        },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    dialogs.answerAlertsWith([&viewer](const std::shared_ptr<platform::AlertWindow> &window,
                                       bool modal) { return viewer->showAlert(window, modal); });
    std::shared_ptr<platform::PresentedAlert> shown;
    // What the page heard, in order: "menu" and "no menu" for the pictures, "alert".
    std::vector<std::string> heard;
    std::thread client([&] {
        EventStream events(viewer->port(), viewer->token());
        EXPECT_NE(events.nextData("frame").find("\"sheets\":[\"AQ==\"]"), std::string::npos)
            << "the first picture is not the one with the menu";
        heard.push_back("menu");
        // The menu closes and the item chosen from it shows its alert at once.
        loop.post([&] {
            menuOpen = 0;
            shown = dialogs.present(
                {.message = "This dock shows your macOS Dock.", .buttons = {{"OK"}}},
                [](const platform::AlertAnswer &) {});
        });
        while (heard.size() < 3) {
            const auto [event, data] = events.next();
            if (event.empty()) {
                break;
            }
            if (event == "frame") {
                heard.push_back(data.find("\"sheets\":[\"AA==\"]") != std::string::npos ? "no menu"
                                                                                        : "menu");
            } else if (event == "dialogs" && data.find("data-alert=") != std::string::npos) {
                heard.push_back("alert");
            }
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    EXPECT_EQ(heard, (std::vector<std::string>{"menu", "no menu", "alert"}));
    ASSERT_NE(shown, nullptr);
    shown->dismiss();
    dialogs.answerAlertsWith(nullptr);
}

// The live desktop's page: an alert the application runs with no answer queued is drawn there
// and waits, modal, for the person; the button they click is what runModal returns, with the
// text they typed, and the desktop under it takes nothing meanwhile. A presented alert is
// answered later by Return, and a save panel by the name typed and its button. Every act
// carries the token.
TEST(DesktopViewerDialogs, AnAlertIsShownInThePageAndAnsweredByThePersonsClick) {
    platform::TemporaryFolder temp;
    platform::LinuxFiles files;
    platform::LinuxMainLoop loop;
    platform::LinuxClock clock;
    auto desktop =
        platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(), loop, clock);
    platform::sim::DesktopDialogs dialogs(desktop);
    std::vector<std::string> presses;
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &) -> Result<Bytes> {
            return Bytes{1, 2, 3};
        },
        .move = [](Point) {},
        .press =
            [&presses](int button, bool down, platform::ModifierFlags) {
                presses.push_back(std::to_string(button) + (down ? " down" : " up"));
            },
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    dialogs.answerAlertsWith([&viewer](const std::shared_ptr<platform::AlertWindow> &window,
                                       bool modal) { return viewer->showAlert(window, modal); });
    const platform::Alert alert{.message = "This dock shows your macOS Dock.",
                                .informative = "Change it there.",
                                .buttons = {{"OK"}, {"Make Own List"}},
                                .fields = {{.initialText = "Mine"}}};
    // Without a page nothing waits: closed, as no one answered.
    EXPECT_EQ(dialogs.runModal(alert).response, platform::Alert::closed);

    std::optional<platform::AlertAnswer> modalAnswer;
    std::promise<platform::AlertAnswer> presented;
    std::shared_ptr<platform::PresentedAlert> held;
    std::optional<Path> saved;
    dialogs.answerPanelsWith(files, temp.path(), [&viewer](platform::FilePanel &panel) {
        return viewer->runPanel(panel);
    });
    std::thread client([&] {
        const std::string port = std::to_string(viewer->port());
        const auto input = [&](const std::string &body, bool token = true) {
            return exchange(viewer->port(),
                            "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                "\r\nOrigin: http://127.0.0.1:" + port + "\r\n" +
                                (token ? "X-Moorlane-Token: " + viewer->token() + "\r\n" : "") +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body)
                .status;
        };
        EventStream events(viewer->port(), viewer->token());
        EXPECT_FALSE(events.nextData("displays").empty());
        // The dialogs event whose page shows an alert (or none).
        const auto dialogsShowing = [&events](bool alert) {
            for (;;) {
                const std::string data = events.nextData("dialogs");
                if (data.empty() || (data.find("data-alert=") != std::string::npos) == alert) {
                    return data;
                }
            }
        };
        loop.post([&] { modalAnswer = dialogs.runModal(alert); });
        const std::string shown = dialogsShowing(true);
        for (const char *text : {">This dock shows your macOS Dock.<", ">Change it there.<",
                                 ">Make Own List<", "value=\\\"Mine\\\""}) {
            EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
        }
        const auto number = attributeIn(shown, "data-alert");
        ASSERT_TRUE(number) << shown;
        const std::string alertAct =
            "{\"op\":\"alert\",\"value\":{\"alert\":" + std::to_string(*number) + ",";
        EXPECT_EQ(input(R"({"op":"down","button":0,"x":10,"y":10})"), 200);
        EXPECT_EQ(input(alertAct + R"("act":"field","field":0,"text":"Typed"}})"), 200);
        EXPECT_EQ(input(alertAct + R"("act":"press","button":0}})", false), 403);
        EXPECT_EQ(input("{\"op\":\"alert\",\"value\":{\"alert\":" + std::to_string(*number + 1) +
                        R"(,"act":"press","button":0}})"),
                  200);
        EXPECT_EQ(input(alertAct + R"("act":"press","button":1}})"), 200);
        EXPECT_FALSE(dialogsShowing(false).empty());
        // Once answered the desktop takes the person's presses again.
        EXPECT_EQ(input(R"({"op":"up","button":0,"x":10,"y":10})"), 200);

        loop.post([&] {
            held = dialogs.present(alert, [&presented](const platform::AlertAnswer &answer) {
                presented.set_value(answer);
            });
        });
        const auto later = attributeIn(dialogsShowing(true), "data-alert");
        ASSERT_TRUE(later);
        EXPECT_EQ(input("{\"op\":\"alert\",\"value\":{\"alert\":" + std::to_string(*later) +
                        R"(,"act":"return"}})"),
                  200);
        auto answer = presented.get_future();
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(answer.get().response, platform::Alert::firstButton);
        EXPECT_FALSE(dialogsShowing(false).empty());

        loop.post([&] { saved = dialogs.chooseSaveLocation({.suggestedName = "a.json"}); });
        std::string panel;
        do {
            panel = events.nextData("dialogs");
        } while (!panel.empty() && panel.find("data-panel=") == std::string::npos);
        EXPECT_NE(panel.find("value=\\\"a.json\\\""), std::string::npos) << panel;
        const std::string onPanel =
            "{\"op\":\"panel\",\"value\":{\"panel\":" +
            std::to_string(attributeIn(panel, "data-panel").value_or(0)) +
            ",\"listing\":" + std::to_string(attributeIn(panel, "data-panel-listing").value_or(0)) +
            ",";
        EXPECT_EQ(input(onPanel + R"("act":"name","name":"b.json"}})"), 200);
        EXPECT_EQ(input(onPanel + R"("act":"confirm"}})"), 200);
        for (std::string data = events.nextData("dialogs");
             !data.empty() && data.find("data-panel=") != std::string::npos;
             data = events.nextData("dialogs")) {
        }
        loop.post([&loop] { loop.quit(0); });
    });
    loop.run();
    client.join();
    ASSERT_TRUE(modalAnswer);
    EXPECT_EQ(modalAnswer->response, platform::Alert::firstButton + 1);
    EXPECT_EQ(modalAnswer->fieldTexts, std::vector<std::string>{"Typed"});
    EXPECT_EQ(presses, std::vector<std::string>{"0 up"});
    EXPECT_FALSE(held->isOpen());
    EXPECT_EQ(saved, temp.path() / "b.json");
    dialogs.answerAlertsWith(nullptr);
    dialogs.answerPanelsWith(files, Path(), nullptr);
}

// Alerts shown together come one at a time, the modal one first (the application waits for it),
// and the next once it is answered; a modal alert waits for its answer across a reload of the
// page, instead of ending unanswered when the page goes.
TEST(DesktopViewerDialogs, AlertsComeOneAtATimeAndAModalOneWaitsAcrossAReload) {
    platform::LinuxMainLoop loop;
    platform::LinuxClock clock;
    auto desktop =
        platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(), loop, clock);
    platform::sim::DesktopDialogs dialogs(desktop);
    DesktopViewer::Services services{
        .displays =
            [] {
                return std::vector<DesktopViewer::Display>{{1, {{0, 0}, {800, 600}}, 1}};
            },
        .render = [](std::uint32_t) -> Result<platform::Bitmap> {
            return platform::Bitmap{1, 1, 1, {0, 0, 0, 255}};
        },
        .encodePng = [](const platform::Bitmap &) -> Result<Bytes> {
            return Bytes{1, 2, 3};
        },
        .move = [](Point) {},
        .press = [](int, bool, platform::ModifierFlags) {},
        .wheel = [](double, double, bool) {},
        .key = [](std::uint16_t, platform::ModifierFlags, std::string) {},
    };
    auto viewer = DesktopViewer::start(std::move(services), loop);
    ASSERT_NE(viewer, nullptr);
    dialogs.answerAlertsWith([&viewer](const std::shared_ptr<platform::AlertWindow> &window,
                                       bool modal) { return viewer->showAlert(window, modal); });
    std::optional<platform::AlertAnswer> modalAnswer;
    std::promise<platform::AlertAnswer> presented;
    std::shared_ptr<platform::PresentedAlert> held;
    std::thread client([&] {
        const std::string port = std::to_string(viewer->port());
        const auto input = [&](const std::string &body) {
            return exchange(viewer->port(), "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                                "\r\nOrigin: http://127.0.0.1:" + port +
                                                "\r\nX-Moorlane-Token: " + viewer->token() +
                                                "\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body)
                .status;
        };
        // However the checks end, the loop does.
        struct Quit {
            platform::LinuxMainLoop &loop;
            ~Quit() {
                loop.post([&loop = loop] { loop.quit(0); });
            }
        } const quit{loop};
        // The next dialogs event that shows an alert (or nothing, when `any`): the messages of
        // the alerts shown, and the number of the first one.
        struct Shown {
            std::vector<std::string> messages;
            std::optional<std::uint64_t> number;
        };
        const auto next = [](EventStream &events, bool any = false) {
            for (;;) {
                const std::string data = events.nextData("dialogs");
                Shown shown{{}, attributeIn(data, "data-alert")};
                const std::string title = "ml-panel-title\\\">";
                for (std::size_t at = data.find(title); at != std::string::npos;
                     at = data.find(title, at + 1)) {
                    const std::size_t from = at + title.size();
                    shown.messages.push_back(data.substr(from, data.find('<', from) - from));
                }
                if (data.empty() || any || !shown.messages.empty()) {
                    return shown;
                }
            }
        };
        using Messages = std::vector<std::string>;
        auto events = std::make_unique<EventStream>(viewer->port(), viewer->token());
        loop.post([&] {
            held = dialogs.present(
                {.message = "Welcome", .buttons = {{"Use"}}},
                [&presented](const platform::AlertAnswer &answer) { presented.set_value(answer); });
        });
        ASSERT_EQ(next(*events).messages, Messages{"Welcome"});
        loop.post([&] {
            modalAnswer = dialogs.runModal({.message = "Empty Trash?", .buttons = {{"Empty"}}});
        });
        const Shown modal = next(*events);
        ASSERT_EQ(modal.messages, Messages{"Empty Trash?"});
        // The page goes and comes again: the modal alert is still there, unanswered.
        events.reset();
        for (int attempt = 0; attempt < 5000; ++attempt) {
            events = std::make_unique<EventStream>(viewer->port(), viewer->token());
            if (events->status() == 200) {
                break;
            }
            // The old stream is not closed yet: one page at a time.
            std::this_thread::yield();
        }
        const Shown again = next(*events);
        ASSERT_EQ(again.messages, Messages{"Empty Trash?"});
        ASSERT_EQ(again.number, modal.number);
        EXPECT_EQ(input("{\"op\":\"alert\",\"value\":{\"alert\":" +
                        std::to_string(again.number.value_or(0)) +
                        R"(,"act":"press","button":0}})"),
                  200);
        // Then the welcome, still waiting.
        const Shown welcome = next(*events);
        ASSERT_EQ(welcome.messages, Messages{"Welcome"});
        EXPECT_EQ(input("{\"op\":\"alert\",\"value\":{\"alert\":" +
                        std::to_string(welcome.number.value_or(0)) + R"(,"act":"return"}})"),
                  200);
        auto answer = presented.get_future();
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(answer.get().response, platform::Alert::firstButton);
        EXPECT_EQ(next(*events, true).messages, Messages{});
    });
    loop.run();
    client.join();
    ASSERT_TRUE(modalAnswer);
    EXPECT_EQ(modalAnswer->response, platform::Alert::firstButton);
    EXPECT_FALSE(held->isOpen());
    dialogs.answerAlertsWith(nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
