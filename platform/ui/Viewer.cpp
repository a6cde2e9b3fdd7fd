#include "platform/ui/Viewer.h"

#include "foundation/EncodedDocument.h"
#include "foundation/JSONParser.h"
#include "foundation/Unicode.h"
#include "platform/desktop/FilePanel.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Menus.h"
#include "platform/net/LoopbackServer.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/DialogOverlay.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "platform/ui/Node.h"
#include "platform/ui/PageControls.h"
#include "platform/ui/PagePatch.h"
#include "platform/ui/ViewerHttp.h"
#include "platform/ui/ViewerPage.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace moorlane::ui {

bool constantTimeEqual(std::string_view given, std::string_view expected) {
    // Every byte of the expected text is compared whatever the given one holds, so the time
    // tells nothing of where they differ.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char g =
            i < given.size() ? static_cast<unsigned char>(given[i]) : static_cast<unsigned char>(0);
        difference |= g ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

namespace viewerhttp {

const char *reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

bool writeAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string commonHeaders() {
    return std::string("Cache-Control: no-store\r\nContent-Security-Policy: ") +
           Viewer::contentSecurityPolicy +
           "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
           "X-Frame-Options: DENY\r\n";
}

void send(int socket, const Reply &reply) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                      "\r\nContent-Type: " + reply.type +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                      commonHeaders() + "Connection: close\r\n\r\n" + reply.body;
    writeAll(socket, out);
}

Reply error(int status) { return {status, "text/plain; charset=utf-8", reason(status)}; }

std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool readableBefore(int socket, Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd ready{socket, POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 0) {
            return got > 0;
        }
    }
}

// Where the head's blank line starts (npos while it has not come), scanning from `from` on: the
// bytes before were scanned by an earlier call and held neither the end nor a lone line end,
// and each byte is judged by the bytes before it only, so a trickled head is scanned once.
// False when a CR or LF stands alone.
bool findHeadEnd(std::string_view buffer, std::size_t from, std::size_t &end) {
    end = std::string_view::npos;
    for (std::size_t i = from; i < buffer.size(); ++i) {
        const bool afterReturn = i > 0 && buffer[i - 1] == '\r';
        if (buffer[i] != '\n') {
            if (afterReturn) {
                return false;
            }
            continue;
        }
        if (!afterReturn) {
            return false;
        }
        // The LF two back was itself checked to follow a CR.
        if (i >= 3 && buffer[i - 2] == '\n') {
            end = i - 3;
            return true;
        }
    }
    return true;
}

int parseHead(std::string_view buffer, Request &request, std::size_t scanned) {
    std::size_t end = std::string_view::npos;
    if (!findHeadEnd(buffer, std::min(scanned, buffer.size()), end)) {
        return 400;
    }
    if (end == std::string_view::npos) {
        return buffer.size() > Viewer::maxHeaderBytes ? 431 : -1;
    }
    if (end > Viewer::maxHeaderBytes) {
        return 431;
    }
    request.rest = std::string(buffer.substr(end + 4));
    const std::string_view head = buffer.substr(0, end);
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace =
        firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos ||
        line.find(' ', secondSpace + 1) != std::string_view::npos ||
        !line.substr(secondSpace + 1).starts_with("HTTP/1.")) {
        return 400;
    }
    request.method = std::string(line.substr(0, firstSpace));
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) {
        request.query = std::string(target.substr(question + 1));
    }
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view field = head.substr(start, lineEnd - start);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return 400;
        }
        const std::string name = lower(field.substr(0, colon));
        if (!request.headers.emplace(name, std::string(trimmed(field.substr(colon + 1)))).second) {
            return 400;
        }
    }
    return 0;
}

platform::LoopbackServer::Admission admission(const std::atomic<std::uint16_t> &port,
                                              std::string token, double seconds) {
    using Verdict = platform::LoopbackServer::Verdict;
    const auto refused = [](int status) {
        const Reply reply = error(status);
        return Verdict{Verdict::Kind::answer,
                       "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                           "\r\nContent-Type: " + reply.type +
                           "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                           commonHeaders() + "Connection: close\r\n\r\n" + reply.body};
    };
    return {
        .decide =
            [&port, token = std::move(token), refused](std::string_view received,
                                                       std::size_t decided) {
                Request request;
                const int status = parseHead(received, request, decided);
                if (status < 0) {
                    return Verdict{};
                }
                if (status > 0) {
                    return refused(status);
                }
                return allowed(request, port.load(), token) ? Verdict{Verdict::Kind::admit, {}}
                                                            : refused(403);
            },
        .waitSeconds = seconds,
        .maxBytes = Viewer::maxHeaderBytes + 4 * 1024,
    };
}

const std::string *header(const Request &request, std::string_view name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? nullptr : &found->second;
}

// The value of the query's parameter, as written (the token is hex: nothing to decode).
std::optional<std::string_view> parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::string event(std::string_view name, const nlohmann::json &data) {
    return "event: " + std::string(name) +
           "\ndata: " + data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "\n\n";
}

bool allowed(const Request &request, std::uint16_t port, std::string_view token) {
    const std::string origin = "127.0.0.1:" + std::to_string(port);
    const std::string *hostHeader = header(request, "host");
    const std::string *originHeader = header(request, "origin");
    // Another name for this address (DNS rebinding) or a post from another site is refused.
    if (port == 0 || !hostHeader || *hostHeader != origin ||
        (request.method == "POST" && (!originHeader || *originHeader != "http://" + origin))) {
        return false;
    }
    const std::string *tokenHeader = header(request, "x-moorlane-token");
    const std::optional<std::string_view> tokenQuery = parameter(request.query, "t");
    const std::string_view given = tokenHeader  ? std::string_view(*tokenHeader)
                                   : tokenQuery ? *tokenQuery
                                                : std::string_view();
    return constantTimeEqual(given, token);
}

int readBody(int socket, Request &request, std::size_t maxBytes, std::string &body,
             Deadline deadline) {
    if (header(request, "transfer-encoding")) {
        return 411;
    }
    const std::string *lengthHeader = header(request, "content-length");
    if (!lengthHeader || lengthHeader->empty() || lengthHeader->size() > 9 ||
        lengthHeader->find_first_not_of("0123456789") != std::string::npos) {
        return lengthHeader ? 400 : 411;
    }
    const std::size_t length = std::stoul(*lengthHeader);
    if (length > maxBytes) {
        return 413;
    }
    body = std::move(request.rest);
    char chunk[4096];
    while (body.size() < length) {
        if (!readableBefore(socket, deadline)) {
            return 408;
        }
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return 400;
        }
        body.append(chunk, static_cast<std::size_t>(got));
    }
    body.resize(length);
    return 0;
}

std::optional<std::string> randomToken() {
    unsigned char random[16];
    std::size_t filled = 0;
    while (filled < sizeof random) {
        const ssize_t got = ::getrandom(random + filled, sizeof random - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : random) {
        token += hex[byte >> 4];
        token += hex[byte & 15];
    }
    return token;
}

void drain(int socket, std::size_t limit, Deadline deadline) {
    ::shutdown(socket, SHUT_WR);
    char chunk[4096];
    std::size_t drained = 0;
    ssize_t got = 0;
    while (drained < limit && readableBefore(socket, deadline) &&
           (got = ::recv(socket, chunk, sizeof chunk, 0)) > 0) {
        drained += static_cast<std::size_t>(got);
    }
}

void pumpStream(int socket, int wake, std::mutex &mutex, std::deque<std::string> &pending,
                const bool &stopping) {
    bool open = true;
    while (open) {
        pollfd watched[2] = {{socket, POLLIN | POLLRDHUP, 0}, {wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            open = errno == EINTR;
            continue;
        }
        if (watched[0].revents != 0) {
            char junk[512];
            open = ::recv(socket, junk, sizeof junk, MSG_DONTWAIT) > 0;
        }
        if (open && watched[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
            std::deque<std::string> out;
            {
                const std::lock_guard lock(mutex);
                out.swap(pending);
                open = !stopping;
            }
            for (const std::string &text : out) {
                open = open && writeAll(socket, text);
            }
        }
    }
}

// A render's event, written out here: its page is long, and the JSON library would copy it into
// a value and escape it a character at a time. A page that is not valid UTF-8 goes through the
// library, which replaces what is not.
std::string renderEvent(std::uint64_t generation, const std::string &html) {
    if (!unicode::isValidUtf8(html)) {
        return event("render", {{"generation", generation}, {"html", html}});
    }
    std::string out;
    out.reserve(html.size() + html.size() / 8 + 64);
    out += "event: render\ndata: {\"generation\":";
    out += std::to_string(generation);
    out += ",\"html\":\"";
    appendJsonEscaped(out, html);
    out += "\"}\n\n";
    return out;
}

// A render as the boxes that changed since the render `base`, for a page that drew that one: the
// same event, so that whoever times renders sees both.
std::string patchEvent(std::uint64_t generation, std::uint64_t base,
                       const std::vector<std::string_view> &patches) {
    std::string out;
    std::size_t size = 64;
    for (const std::string_view patch : patches) {
        size += patch.size() + patch.size() / 8 + 3;
    }
    out.reserve(size);
    out += "event: render\ndata: {\"generation\":";
    out += std::to_string(generation);
    out += ",\"base\":";
    out += std::to_string(base);
    out += ",\"patches\":[";
    for (std::size_t i = 0; i < patches.size(); ++i) {
        out += i == 0 ? "\"" : ",\"";
        appendJsonEscaped(out, patches[i]);
        out += '"';
    }
    out += "]}\n\n";
    return out;
}

// An action as the browser sent it, checked on the server's thread.
struct Action {
    std::uint64_t generation = 0;
    std::string node;
    std::string op;
    nlohmann::json value;
};

std::optional<Action> readAction(std::string_view body) {
    std::optional<nlohmann::json> parsed = parseJSON(body, 128);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const nlohmann::json &json = *parsed;
    const auto generation = json.find("generation");
    const auto node = json.find("node");
    const auto op = json.find("op");
    if (generation == json.end() || !generation->is_number_integer() || *generation < 0 ||
        node == json.end() || !node->is_string() || op == json.end() || !op->is_string()) {
        return std::nullopt;
    }
    Action action;
    action.generation = generation->get<std::uint64_t>();
    action.node = node->get<std::string>();
    action.op = op->get<std::string>();
    const auto value = json.find("value");
    if (value != json.end()) {
        action.value = *value;
    }
    const nlohmann::json &v = action.value;
    const auto near = [](const nlohmann::json &n) {
        return n.is_number() && n.get<double>() >= -1e6 && n.get<double>() <= 1e6;
    };
    // [{node, x, y}]: how far the page has scrolled each scroll area, by its node.
    const auto scrollsValid = [&near](const nlohmann::json &object) {
        const auto scrolls = object.find("scrolls");
        if (scrolls == object.end()) {
            return true;
        }
        if (!scrolls->is_array() || scrolls->size() > 64) {
            return false;
        }
        for (const auto &area : *scrolls) {
            const auto node = area.is_object() ? area.find("node") : area.end();
            const auto x = area.is_object() ? area.find("x") : area.end();
            const auto y = area.is_object() ? area.find("y") : area.end();
            if (!area.is_object() || node == area.end() || !node->is_string() ||
                node->get_ref<const std::string &>().size() > 1024 || x == area.end() ||
                y == area.end() || !near(*x) || !near(*y)) {
                return false;
            }
        }
        return true;
    };
    if (action.op == "click") {
        // The count, or {count, x, y, scrolls}: where it was made too, in window coordinates.
        const auto count = v.is_object() ? v.find("count") : v.end();
        const nlohmann::json &clicks = v.is_object() && count != v.end() ? *count : v;
        const bool placed =
            !v.is_object() || (v.contains("x") && v.contains("y") && near(v.at("x")) &&
                               near(v.at("y")) && scrollsValid(v));
        return placed && (clicks.is_null() ||
                          (clicks.is_number_integer() && clicks >= 1 && clicks <= 100))
                   ? std::optional<Action>(std::move(action))
                   : std::nullopt;
    }
    if (action.op == "set") {
        return v.is_boolean() || v.is_number() || v.is_string()
                   ? std::optional<Action>(std::move(action))
                   : std::nullopt;
    }
    if (action.op == "type") {
        return v.is_string() ? std::optional<Action>(std::move(action)) : std::nullopt;
    }
    if (action.op == "hover") {
        return v.is_boolean() ? std::optional<Action>(std::move(action)) : std::nullopt;
    }
    if (action.op == "focus") {
        return std::optional<Action>(std::move(action));
    }
    if (action.op == "composition") {
        // An input method's composition opened (true) or closed in the focused field.
        return v.is_boolean() ? std::optional<Action>(std::move(action)) : std::nullopt;
    }
    if (action.op == "action") {
        // A named accessibility action, or the default one without a name.
        return v.is_null() || v.is_string() ? std::optional<Action>(std::move(action))
                                            : std::nullopt;
    }
    if (action.op == "panel") {
        // An act on the panel drawn over the page.
        return dialogs::panelActValid(v) ? std::optional<Action>(std::move(action)) : std::nullopt;
    }
    if (action.op == "menu") {
        // The titles of an entry, from the top menu down.
        if (!v.is_array() || v.empty() || v.size() > 16) {
            return std::nullopt;
        }
        for (const auto &title : v) {
            if (!title.is_string() || title.get_ref<const std::string &>().size() > 1024) {
                return std::nullopt;
            }
        }
        return std::optional<Action>(std::move(action));
    }
    const auto modifiersValid = [](const nlohmann::json &object) {
        const auto modifiers = object.find("modifiers");
        if (modifiers == object.end()) {
            return true;
        }
        if (!modifiers->is_array()) {
            return false;
        }
        for (const auto &name : *modifiers) {
            if (!name.is_string() ||
                (name != "shift" && name != "control" && name != "option" && name != "command")) {
                return false;
            }
        }
        return true;
    };
    if (action.op == "key") {
        if (!v.is_object()) {
            return std::nullopt;
        }
        const auto code = v.find("code");
        if (code == v.end() || !code->is_number_integer() || *code < 0 || *code > 127) {
            return std::nullopt;
        }
        return modifiersValid(v) ? std::optional<Action>(std::move(action)) : std::nullopt;
    }
    if (action.op == "secondaryClick") {
        // {x, y, scrolls}: where the context menu opens, in window coordinates within a
        // generous bound.
        const auto x = v.is_object() ? v.find("x") : v.end();
        const auto y = v.is_object() ? v.find("y") : v.end();
        return v.is_object() && x != v.end() && y != v.end() && near(*x) && near(*y) &&
                       scrollsValid(v)
                   ? std::optional<Action>(std::move(action))
                   : std::nullopt;
    }
    if (action.op == "pointer") {
        // {phase, x, y, modifiers, scrolls}: window coordinates within a generous bound.
        if (!v.is_object()) {
            return std::nullopt;
        }
        const auto phase = v.find("phase");
        const auto x = v.find("x");
        const auto y = v.find("y");
        if (phase == v.end() || !phase->is_string() ||
            (*phase != "press" && *phase != "move" && *phase != "release") || x == v.end() ||
            y == v.end() || !near(*x) || !near(*y)) {
            return std::nullopt;
        }
        return modifiersValid(v) && scrollsValid(v) ? std::optional<Action>(std::move(action))
                                                    : std::nullopt;
    }
    if (action.op == "resend") {
        // The page could not apply a patch to what it shows: it asks for the page whole.
        return action;
    }
    return std::nullopt;
}

platform::ModifierFlags modifiersIn(const nlohmann::json &value) {
    platform::ModifierFlags modifiers;
    for (const auto &name : value.value("modifiers", nlohmann::json::array())) {
        modifiers |= name == "shift"     ? platform::Modifier::shift
                     : name == "control" ? platform::Modifier::control
                     : name == "option"  ? platform::Modifier::option
                                         : platform::Modifier::command;
    }
    return modifiers;
}

std::vector<Host::ScrollOffset> scrollOffsetsIn(const nlohmann::json &value) {
    std::vector<Host::ScrollOffset> offsets;
    for (const auto &area : value.value("scrolls", nlohmann::json::array())) {
        offsets.push_back({area.at("node").get<std::string>(),
                           {area.at("x").get<double>(), area.at("y").get<double>()}});
    }
    return offsets;
}

void overlayEntries(const std::vector<MenuItem> &items, const std::vector<std::string> &path,
                    std::string &out) {
    for (const MenuItem &item : items) {
        if (item.separator) {
            out += "<hr>";
            continue;
        }
        if (item.section) {
            out += "<hr>";
            if (!item.title.empty()) {
                out += "<div role=\"presentation\" class=\"ml-menu-header\">" +
                       HtmlRenderer::escape(item.title) + "</div>";
            }
            overlayEntries(item.submenu, path, out);
            out += "<hr>";
            continue;
        }
        std::vector<std::string> titles = path;
        titles.push_back(item.title);
        const std::string json =
            nlohmann::json(titles).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += "<div role=\"menuitem\" data-menu-path=\"" + HtmlRenderer::escape(json) + "\"";
        out += item.enabled ? "" : " aria-disabled=\"true\"";
        out += item.submenu.empty() ? "" : " aria-haspopup=\"menu\"";
        out += ">";
        out += item.checked ? "\xE2\x9C\x93 " : "";
        out += HtmlRenderer::escape(item.title);
        out += item.submenu.empty() ? "" : " \xE2\x96\xB8";
        if (!item.subtitle.empty()) {
            out +=
                "<div class=\"ml-menu-subtitle\">" + HtmlRenderer::escape(item.subtitle) + "</div>";
        }
        out += "</div>";
    }
}

// The menu open in the tree, drawn over the page under its node (or where the pointer opened
// it): the entries of its innermost open level, each naming its path from the top.
std::string menuOverlay(const Node &node, const std::vector<std::string> &path,
                        std::optional<Point> at) {
    const std::vector<MenuItem> items = node.handlers->menu();
    const MenuItem *level = path.empty() ? nullptr : menuEntry(items, path);
    const std::vector<MenuItem> &shown = level ? level->submenu : items;
    const auto px = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2fpx", std::isfinite(v) ? v : 0.0);
        return std::string(buffer);
    };
    std::string out =
        "<div class=\"ml-menu\" role=\"menu\" data-menu-node=\"" +
        HtmlRenderer::escape(node.identity) + (at ? "\" data-pointer-menu=\"true" : "") +
        "\" style=\"position:absolute;left:" + px(at ? at->x : node.placedFrame.minX()) +
        ";top:" + px(at ? at->y : node.placedFrame.maxY()) + ";\">";
    overlayEntries(shown, level ? path : std::vector<std::string>{}, out);
    return out + "</div>";
}

// A menu of the application's, as the tree's menus are drawn: its titles, flags and submenus.
std::vector<MenuItem> entriesOf(const platform::Menu &menu) {
    std::vector<MenuItem> entries;
    for (const auto &item : menu.items) {
        if (!item) {
            continue;
        }
        MenuItem entry{.title = item->title,
                       .enabled = item->enabled,
                       .separator = item->separator,
                       .checked = item->state == platform::MenuItemState::on,
                       .subtitle = item->subtitle.value_or(std::string())};
        if (item->submenu) {
            entry.submenu = entriesOf(*item->submenu);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The item a path of titles leads to from the top of the menu, with the menus opened on the
// way (the top one first); none when it leads nowhere.
std::shared_ptr<platform::MenuItem> itemAt(const std::shared_ptr<platform::Menu> &top,
                                           const std::vector<std::string> &path,
                                           std::vector<std::shared_ptr<platform::Menu>> &opened) {
    opened = {top};
    std::shared_ptr<platform::MenuItem> found;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            if (!found || !found->submenu) {
                return nullptr;
            }
            opened.push_back(found->submenu);
        }
        const auto &items = opened.back()->items;
        const auto it = std::find_if(items.begin(), items.end(), [&](const auto &item) {
            return item && !item->separator && item->title == path[i];
        });
        found = it == items.end() ? nullptr : *it;
    }
    return found;
}

bool pathTo(const Node &node, const std::string &identity, std::vector<const Node *> &path) {
    path.push_back(&node);
    if (node.identity == identity) {
        return true;
    }
    for (const Node &child : node.children) {
        if (pathTo(child, identity, path)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

} // namespace viewerhttp

namespace {

// Space and Return without Command, Option or Control.
bool pressesControls(std::uint16_t code, platform::ModifierFlags modifiers) {
    return (code == platform::KeyCode::space || code == platform::KeyCode::returnKey) &&
           !modifiers.contains(platform::Modifier::command) &&
           !modifiers.contains(platform::Modifier::option) &&
           !modifiers.contains(platform::Modifier::control);
}

// The control a key acted on presses: the node or the nearest around it that is a button, a
// link, a disclosure or a switch, unless a node that takes the focus (and so the keys) comes
// first.
const Node *pressable(const std::vector<const Node *> &path) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Node &node = **it;
        switch (node.kind) {
        case Kind::button:
        case Kind::link:
        case Kind::disclosure:
        case Kind::toggle:
            return node.enabled ? &node : nullptr;
        default:
            break;
        }
        if (node.handlers && node.handlers->takeFocus) {
            return nullptr;
        }
    }
    return nullptr;
}

// The node the page's focus act gives the focus to: the nearest on the path that takes it,
// unless a control that keeps none of its own (a button in a list's row) comes first; the
// focus then goes nowhere, so that a list around that button does not hold it beside the
// control the page focused.
const Node *focusTaker(const std::vector<const Node *> &path) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Node &node = **it;
        if (node.handlers && node.handlers->takeFocus) {
            return &node;
        }
        if (isControl(node.kind)) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

using viewerhttp::Action;
using viewerhttp::Reply;
using viewerhttp::Request;

struct Viewer::Core : std::enable_shared_from_this<Core> {
    Core(platform::MainLoop &l, const platform::Symbols &s, Size z)
        : loop(l), renderer(s), size(z) {}

    platform::MainLoop &loop;
    HtmlRenderer renderer;
    const Size size;
    std::string token;
    std::atomic<std::uint16_t> port{0};
    ViewerLimits limits;

    // Main thread only.
    std::unique_ptr<Host> host;
    std::function<void(const std::string &)> log;
    std::uint64_t generation = 0;
    bool rendered = false;
    std::string lastHtml;
    // Its event, written when a stream needs the page whole (renders are sent as patches).
    std::string lastRender;
    bool lastRenderWritten = false;
    std::vector<HtmlRenderer::Box> lastBoxes;
    bool renderPosted = false;
    // The tree's rebuild the last render laid out, and the markup it gave (without the menu
    // overlay).
    bool laidOut = false;
    std::uint64_t renderedRebuild = 0;
    std::string treeHtml;
    std::vector<HtmlRenderer::Box> treeBoxes;
    // The controls of the tree laid out last, and those of each page sent lately by its
    // generation: the page sends its acts one after another, so an act can come made on a page
    // that renders have replaced since; it still reaches its node when every control on the way
    // there is the same one now.
    std::shared_ptr<const PageControls> controls;
    std::deque<std::pair<std::uint64_t, std::shared_ptr<const PageControls>>> sentControls;
    static constexpr std::size_t keptPages = 64;
    std::size_t scrollsSent = 0;
    std::string hovered;
    // A menu of the application's that one of the page's actions popped up (popUpInPage): drawn
    // where that action was made, with its submenus open along the path, until it closes.
    struct PageMenu {
        std::shared_ptr<platform::Menu> menu;
        Point at;
        std::vector<std::string> path;
    };
    std::optional<PageMenu> pageMenu;
    // Where the page's action that runs now was made; nothing between actions.
    std::optional<Point> acting;
    // The answer the server's thread waits for, of the action that runs now.
    std::shared_ptr<std::optional<Reply>> running;
    // The panel shown over the page (runPanel), and its number, which the page's acts name.
    platform::FilePanel *panel = nullptr;
    std::uint64_t panelNumber = 0;
    // Read by the server's threads: the page's acts must reach the panel's modal loop.
    std::atomic<bool> panelOpen{false};

    // Shared with the server's threads, under the mutex.
    std::mutex mutex;
    std::condition_variable replied;
    bool stopping = false;
    bool streamOpen = false;
    // Set on the main thread once the stream has been sent the current page, so that a render
    // made in between is not sent twice.
    bool streamReady = false;
    // Whether the stream asked for renders as patches (`patches=1`).
    bool streamPatches = false;
    int streamWake = -1;
    std::deque<std::string> pending;

    // ---- Main thread ----

    void scheduleRender() {
        if (renderPosted) {
            return;
        }
        renderPosted = true;
        loop.post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->render();
            }
        });
    }

    void render() {
        renderPosted = false;
        // A tree that was not rebuilt since it was last laid out at this size gives the same
        // frames and the same markup again: an action that changed nothing (a hover without a
        // handler, a click beside every control) costs no layout. What lies outside the tree,
        // the menu overlay and the scroll requests, is looked at on every render.
        if (!laidOut || host->rebuildCount() != renderedRebuild) {
            host->layout(size);
            laidOut = true;
            renderedRebuild = host->rebuildCount();
            HtmlRenderer::Result page = renderer.render(host->tree());
            treeHtml = std::move(page.html);
            treeBoxes = std::move(page.boxes);
            controls = std::make_shared<const PageControls>(PageControls::of(host->tree()));
            if (log) {
                for (const std::string &left : page.leftOut) {
                    log("viewer: left out a number that is not finite: " + left);
                }
            }
        }
        std::string html = treeHtml;
        if (const Node *open = host->openMenuNode()) {
            html += viewerhttp::menuOverlay(*open, *host->openedMenu(), host->openedMenuLocation());
        }
        if (pageMenu) {
            html += pageMenuOverlay();
        }
        if (panel) {
            html += dialogs::panelHtml(*panel, panelNumber, size);
        }
        if (!rendered || html != lastHtml) {
            // A page that drew the last render is sent only the boxes that changed since: the
            // browser then parses, compares and styles those alone.
            std::optional<std::string> patch;
            if (rendered && wantsPatches() && unicode::isValidUtf8(html)) {
                if (const auto patches =
                        pagePatches({lastHtml, lastBoxes}, {html, treeBoxes}, html.size() / 2)) {
                    patch = viewerhttp::patchEvent(generation + 1, generation, *patches);
                }
            }
            rendered = true;
            ++generation;
            sentControls.emplace_back(generation, controls);
            if (sentControls.size() > keptPages) {
                sentControls.pop_front();
            }
            lastHtml = std::move(html);
            lastBoxes = treeBoxes;
            lastRenderWritten = false;
            if (patch) {
                enqueue(std::move(*patch));
            } else {
                enqueue(currentRender());
            }
        }
        const std::vector<ScrollRequest> &scrolls = host->scrollRequests();
        for (; scrollsSent < scrolls.size(); ++scrollsSent) {
            const ScrollRequest &request = scrolls[scrollsSent];
            enqueue(viewerhttp::event("scroll", {{"id", request.id},
                                                 {"x", request.anchor.x},
                                                 {"y", request.anchor.y},
                                                 {"animation", request.animation}}));
        }
    }

    // The page's menu drawn as the tree's context menus are; its choices name the root node,
    // which every render has.
    std::string pageMenuOverlay() {
        std::vector<std::shared_ptr<platform::Menu>> opened;
        const auto level = pageMenu->path.empty()
                               ? nullptr
                               : viewerhttp::itemAt(pageMenu->menu, pageMenu->path, opened);
        const platform::Menu &shown = level && level->submenu ? *level->submenu : *pageMenu->menu;
        char at[64];
        std::snprintf(at, sizeof at, "left:%.2fpx;top:%.2fpx;",
                      std::isfinite(pageMenu->at.x) ? pageMenu->at.x : 0.0,
                      std::isfinite(pageMenu->at.y) ? pageMenu->at.y : 0.0);
        std::string out = "<div class=\"ml-menu\" role=\"menu\" data-menu-node=\"" +
                          HtmlRenderer::escape(host->tree().identity) +
                          "\" data-pointer-menu=\"true\" style=\"position:absolute;" + at + "\">";
        viewerhttp::overlayEntries(viewerhttp::entriesOf(shown),
                                   level ? pageMenu->path : std::vector<std::string>{}, out);
        return out + "</div>";
    }

    // Answers the action that runs now, before it has returned: its panel waits for acts that
    // the page sends only once that answer came.
    void answerRunning() {
        if (!running) {
            return;
        }
        const std::lock_guard lock(mutex);
        if (!running->has_value()) {
            *running = Reply{200, "application/json",
                             nlohmann::json{{"handled", true}, {"generation", generation}}.dump()};
        }
        replied.notify_all();
    }

    bool pageOpen() {
        const std::lock_guard lock(mutex);
        return streamOpen && !stopping;
    }

    bool runPanel(platform::FilePanel &shown) {
        if (panel || !pageOpen()) {
            return false;
        }
        // The core is held while the loop turns: nothing the panel's acts run may end it first.
        const auto self = shared_from_this();
        closePageMenu();
        host->closeMenu();
        panel = &shown;
        ++panelNumber;
        panelOpen = true;
        render();
        answerRunning();
        loop.runNested(platform::RunLoopModes::modalPanel,
                       [this, &shown] { return shown.finished() || !pageOpen(); });
        // A page that went, or a quit, leaves no one to answer.
        shown.cancel();
        panel = nullptr;
        panelOpen = false;
        render();
        return true;
    }

    // An act of the page on the panel, made on the panel and listing it names.
    bool actOnPanel(const nlohmann::json &value) {
        if (!panel || value.at("panel").get<std::uint64_t>() != panelNumber) {
            return false;
        }
        const bool handled = dialogs::actOnPanel(*panel, value);
        render();
        return handled;
    }

    static void opening(platform::Menu &menu) {
        if (const auto delegate = menu.delegate) {
            delegate->menuNeedsUpdate(menu);
            delegate->menuWillOpen(menu);
        }
    }

    // Closes the page's menu, every opened menu hearing it innermost first; then runs the
    // chosen item's handler, when one was chosen.
    void closePageMenu(const std::shared_ptr<platform::MenuItem> &chosen = nullptr) {
        if (!pageMenu) {
            return;
        }
        std::vector<std::shared_ptr<platform::Menu>> opened{pageMenu->menu};
        if (!pageMenu->path.empty()) {
            // The menus on the way, and the submenu the path ends on.
            if (const auto last = viewerhttp::itemAt(pageMenu->menu, pageMenu->path, opened);
                last && last->submenu) {
                opened.push_back(last->submenu);
            }
        }
        pageMenu.reset();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            if (const auto delegate = (*it)->delegate) {
                delegate->menuDidClose(**it);
            }
        }
        if (chosen && chosen->handler) {
            const std::function<void()> handler = chosen->handler;
            handler();
        }
        scheduleRender();
    }

    // A choice in the page's menu: a submenu opens in its place, an entry closes the menu and
    // runs; a disabled or missing one does nothing.
    bool choosePageMenu(const std::vector<std::string> &titles) {
        std::vector<std::shared_ptr<platform::Menu>> opened;
        const auto item = viewerhttp::itemAt(pageMenu->menu, titles, opened);
        if (!item || !item->enabled) {
            return false;
        }
        if (item->submenu) {
            opening(*item->submenu);
            pageMenu->path = titles;
            scheduleRender();
            return true;
        }
        closePageMenu(item);
        return true;
    }

    bool popUpInPage(std::shared_ptr<platform::Menu> menu) {
        if (!acting || !menu) {
            return false;
        }
        closePageMenu();
        host->closeMenu();
        opening(*menu);
        pageMenu = PageMenu{std::move(menu), *acting, {}};
        scheduleRender();
        return true;
    }

    // Whether an act made on that page, on the node of the identity, meets the same controls on
    // the way to it in the tree now (`path`). A page not kept (or never sent) meets none.
    bool sameControls(std::uint64_t made, const std::string &identity,
                      const std::vector<const Node *> &path) const {
        if (made == generation) {
            return true;
        }
        const auto then = std::find_if(sentControls.begin(), sentControls.end(),
                                       [made](const auto &sent) { return sent.first == made; });
        return then != sentControls.end() && then->second->sameOnTheWay(identity, path);
    }

    // The current render again, for a new stream or after a refused action.
    void sendCurrent() {
        if (!rendered) {
            render();
        } else {
            enqueue(currentRender());
        }
    }

    const std::string &currentRender() {
        if (!lastRenderWritten) {
            lastRender = viewerhttp::renderEvent(generation, lastHtml);
            lastRenderWritten = true;
        }
        return lastRender;
    }

    // Whether the stream open now takes renders as patches (the page's script does).
    bool wantsPatches() {
        const std::lock_guard lock(mutex);
        return streamOpen && streamReady && streamPatches;
    }

    void enqueue(std::string text) {
        const std::lock_guard lock(mutex);
        if (!streamOpen || !streamReady || streamWake < 0) {
            return;
        }
        pending.push_back(std::move(text));
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(streamWake, &one, sizeof one);
    }

    Reply act(const Action &action) {
        if (action.op == "resend") {
            sendCurrent();
            return {200, "application/json", nlohmann::json{{"generation", generation}}.dump()};
        }
        if (action.op == "panel" || panel) {
            // While a panel is open the page under it takes nothing, as under a modal window.
            const bool handled = action.op == "panel" && actOnPanel(action.value);
            return {200, "application/json",
                    nlohmann::json{{"handled", handled}, {"generation", generation}}.dump()};
        }
        // A rebuild whose render has not run yet: drawn first, so that the action is checked
        // against the page of the tree it would act on (its identities may name other nodes).
        if (rendered && host->rebuildCount() != renderedRebuild) {
            render();
        }
        std::vector<const Node *> path;
        // A pointer sequence belongs to the node that took its press, across the renders the
        // drag causes: only the press is checked against the page.
        const bool continuing =
            action.op == "pointer" && action.value.at("phase") != nlohmann::json("press");
        if (!continuing && !(viewerhttp::pathTo(host->tree(), action.node, path) &&
                             sameControls(action.generation, action.node, path))) {
            if (action.op != "key") {
                // What it was made on is gone: the page is told, and sent the page as it is.
                sendCurrent();
                return {409, "application/json", nlohmann::json{{"generation", generation}}.dump()};
            }
            // A key goes to the window as it is now, to whatever holds its focus.
            path.assign(1, &host->tree());
        }
        const auto nearest = [&path](const auto &takes) -> const Node * {
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                if ((*it)->handlers && takes(**it)) {
                    return *it;
                }
            }
            return nullptr;
        };
        bool handled = false;
        const nlohmann::json &value = action.value;
        // A menu popped up while the action runs opens where it was made: at the pointer, else
        // under the node.
        struct Acting {
            std::optional<Point> &at;
            ~Acting() { at.reset(); }
        } const actingNow{acting};
        // A click's own point says only where it was made: its pull-down opens under its node.
        if (value.is_object() && value.contains("x") && value.contains("y") &&
            action.op != "click") {
            acting = Point{value.at("x").get<double>(), value.at("y").get<double>()};
        } else if (!path.empty()) {
            acting = Point{path.back()->placedFrame.minX(), path.back()->placedFrame.maxY()};
        }
        const bool pressing =
            action.op == "click" || action.op == "secondaryClick" ||
            (action.op == "pointer" && value.at("phase") == nlohmann::json("press"));
        if (pressing && host->openedMenuLocation()) {
            // A press while a context menu tracks only closes it, as a click beside a menu
            // does; the next press acts.
            host->closeMenu();
            handled = true;
        } else if (pageMenu && (pressing || (action.op == "key" &&
                                             value.at("code") == platform::KeyCode::escape))) {
            // The same for the page's menu, which Escape closes too.
            closePageMenu();
            handled = true;
        } else if (pageMenu && action.op == "menu" && action.node == host->tree().identity) {
            // A menu its entry pops up opens where this one stood.
            acting = pageMenu->at;
            handled = choosePageMenu(value.get<std::vector<std::string>>());
        } else if (action.op == "secondaryClick") {
            host->setScrollOffsets(viewerhttp::scrollOffsetsIn(value));
            handled = host->openMenuAt({value.at("x").get<double>(), value.at("y").get<double>()});
        } else if (action.op == "click") {
            const nlohmann::json &clicks = value.is_object() ? value.at("count") : value;
            const int count = clicks.is_null() ? 1 : clicks.get<int>();
            // A focusable node's click takes the focus.
            const Node *target = nearest([count](const Node &n) {
                return n.hasTap(count) || n.handlers->action || n.kind == Kind::link;
            });
            if (target) {
                handled = host->click(*target, count);
            } else if (value.is_object()) {
                // Beside every control: the window still hears the press (a field being edited
                // ends its editing), and the focus stays where it was.
                host->setScrollOffsets(viewerhttp::scrollOffsetsIn(value));
                handled = host->clickBeside(
                    *path.back(), {value.at("x").get<double>(), value.at("y").get<double>()},
                    count);
            }
        } else if (action.op == "set" || action.op == "type") {
            const Node *target = nearest([](const Node &n) { return bool(n.handlers->set); });
            if (target && target->enabled) {
                Value converted = value.is_boolean()  ? Value(value.get<bool>())
                                  : value.is_number() ? Value(value.get<double>())
                                                      : Value(value.get<std::string>());
                // A text field's whole text replaces its value: a lost change leaves the last
                // full text in force. Through the host, so that the field's undo keeps the step.
                handled = host->set(*target, std::move(converted));
            }
        } else if (action.op == "key") {
            const auto code = value.at("code").get<std::uint16_t>();
            const platform::ModifierFlags modifiers = viewerhttp::modifiersIn(value);
            // A button, a link, a disclosure or a switch that Tab reached keeps no focus of the
            // host's: Space presses it first, as full keyboard access does, and Return presses
            // all but a switch when nothing else (the default button) takes it. Each is pressed
            // as a click presses it; a switch's own action flips it.
            const Node *control = pressesControls(code, modifiers) ? pressable(path) : nullptr;
            if (control && code == platform::KeyCode::space) {
                handled = host->click(*control, 1);
            } else {
                handled = host->key(code, modifiers);
                if (!handled && control && control->kind != Kind::toggle) {
                    handled = host->click(*control, 1);
                }
            }
        } else if (action.op == "pointer") {
            const std::string phase = value.at("phase").get<std::string>();
            host->setScrollOffsets(viewerhttp::scrollOffsetsIn(value));
            handled = host->pointer(phase == "press"  ? Host::PointerPhase::press
                                    : phase == "move" ? Host::PointerPhase::move
                                                      : Host::PointerPhase::release,
                                    {value.at("x").get<double>(), value.at("y").get<double>()},
                                    viewerhttp::modifiersIn(value));
        } else if (action.op == "hover") {
            const Node *target = nearest([](const Node &n) { return bool(n.handlers->hover); });
            const std::string now = value.get<bool>() && target ? target->identity : std::string();
            if (now != hovered) {
                // The node left gets its exit before the one entered gets its entry.
                std::vector<const Node *> leftPath;
                if (!hovered.empty() && viewerhttp::pathTo(host->tree(), hovered, leftPath) &&
                    leftPath.back()->handlers && leftPath.back()->handlers->hover) {
                    const auto handlers = leftPath.back()->handlers;
                    handlers->hover(false);
                }
                hovered = now;
                if (!now.empty()) {
                    const auto handlers = target->handlers;
                    handlers->hover(true);
                }
            }
            handled = target != nullptr;
        } else if (action.op == "action") {
            const std::string name = value.is_string() ? value.get<std::string>() : std::string();
            const Node *target = nearest([&name](const Node &n) {
                return n.handlers->accessibilityActions.count(name) != 0;
            });
            if (target) {
                const auto handlers = target->handlers;
                handled = handlers->accessibilityActions.find(name)->second();
            } else if (name.empty()) {
                // Without a default action of its own, a node's default action is its click.
                const Node *clicked = nearest([](const Node &n) {
                    return n.handlers->taps.count(1) || n.handlers->action || n.kind == Kind::link;
                });
                handled = clicked && host->click(*clicked, 1);
            }
        } else if (action.op == "menu") {
            const std::vector<std::string> titles = value.get<std::vector<std::string>>();
            // The menu open in the tree takes the choice (a submenu opens in its place); else
            // the node's own menu does.
            if (host->openedMenu()) {
                handled = host->openSubmenu(titles) || host->chooseInOpenMenu(titles);
            } else {
                const Node *target = nearest([](const Node &n) { return bool(n.handlers->menu); });
                handled = target && host->chooseMenuPath(*target, titles);
            }
        } else if (action.op == "composition") {
            host->setComposing(value.get<bool>());
            handled = true;
        } else if (action.op == "focus") {
            const Node *target = focusTaker(path);
            if (!path.empty() && host->behindSheet(*path.back())) {
                // The page moved its focus before it drew the sheet or alert that came since:
                // the keys stay in the sheet, as they do once it is drawn.
                handled = true;
            } else if (target && target->enabled) {
                const auto handlers = target->handlers;
                handlers->takeFocus();
                handled = true;
            } else if (!target) {
                // A control that keeps no focus of its own (a button Tab reached): the node
                // that held the focus hears the keys no more.
                host->resignFocus();
            }
        }
        // A scroll request made by the handler goes out even when nothing is rebuilt.
        scheduleRender();
        return {200, "application/json",
                nlohmann::json{{"handled", handled}, {"generation", generation}}.dump()};
    }

    // ---- The server's threads ----

    void serve(platform::LoopbackServer::Admitted admitted) {
        const int socket = admitted.socket;
        // Each write waits at most this long; the request as a whole, and what comes after a
        // reply, are bounded on their own.
        const timeval limit{10, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Request request;
        // Admitted: its head is whole and carries the token.
        if (viewerhttp::parseHead(admitted.received, request) != 0) {
            return;
        }
        if (request.method == "GET" && request.path == "/events" && allowed(request)) {
            stream(socket, viewerhttp::parameter(request.query, "patches") == "1");
            return;
        }
        viewerhttp::send(socket, answer(socket, request, deadline(admitted.accepted)));
        viewerhttp::drain(socket, 4 * maxBodyBytes, deadline(std::chrono::steady_clock::now()));
    }

    viewerhttp::Deadline deadline(std::chrono::steady_clock::time_point from) const {
        return from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(limits.headSeconds));
    }

    bool allowed(const Request &request) const {
        return viewerhttp::allowed(request, port.load(), token);
    }

    Reply answer(int socket, Request &request, viewerhttp::Deadline deadline) {
        if (!allowed(request)) {
            return viewerhttp::error(403);
        }
        if (request.method == "GET" && request.path == "/") {
            return {200, "text/html; charset=utf-8", viewerDocument(token, size)};
        }
        if (request.method == "GET" && request.path == "/app.js") {
            return {200, "text/javascript; charset=utf-8", viewerScript()};
        }
        if (request.method == "GET" && request.path == "/app.css") {
            return {200, "text/css; charset=utf-8", viewerStyle()};
        }
        if (request.method == "POST" && request.path == "/act") {
            return post(socket, request, deadline);
        }
        return viewerhttp::error(404);
    }

    // Acts whose answer names the render that shows what they did: after a key, a click, an
    // action or a menu's choice the application may put the focus elsewhere (Command-K in the
    // search field), and the page holds the keys pressed meanwhile until it drew that render;
    // a field keeps the text typed into it until it drew a render of that text.
    static bool answersShown(const std::string &op) {
        return op == "key" || op == "click" || op == "action" || op == "menu" || op == "type";
    }
    // Turns of the main loop an answer waits at most for the rebuilds and renders it caused.
    static constexpr int settleTurns = 16;

    platform::RunLoopModes actModes() const {
        return panelOpen ? platform::RunLoopModes::defaultMode | platform::RunLoopModes::modalPanel
                         : platform::RunLoopModes::defaultMode;
    }

    void answer(std::optional<Reply> &reply, Reply given) {
        const std::lock_guard lock(mutex);
        if (!reply.has_value()) {
            reply = std::move(given);
        }
        replied.notify_all();
    }

    // Answered once the rebuilds and the renders the act caused have run, with the generation
    // they reached: each waits for a turn of the loop, and what a rebuild starts (a task that
    // moves the focus, say) runs on a turn after it and may ask for another.
    void answerSettled(std::shared_ptr<std::optional<Reply>> reply, Reply given, int turns,
                       std::optional<std::uint64_t> seen = std::nullopt) {
        const std::uint64_t rebuilds = host->rebuildCount();
        if (turns > 0 && (host->rebuildPending() || renderPosted || seen != rebuilds)) {
            loop.post(
                [weak = weak_from_this(), reply, given = std::move(given), turns,
                 rebuilds]() mutable {
                    if (const auto self = weak.lock()) {
                        self->answerSettled(reply, std::move(given), turns - 1, rebuilds);
                    }
                },
                actModes());
            return;
        }
        nlohmann::json body = nlohmann::json::parse(given.body, nullptr, false);
        if (body.is_object()) {
            body["generation"] = generation;
            given.body = body.dump();
        }
        answer(*reply, std::move(given));
    }

    Reply post(int socket, Request &request, viewerhttp::Deadline deadline) {
        std::string body;
        if (const int refused =
                viewerhttp::readBody(socket, request, maxBodyBytes, body, deadline)) {
            return viewerhttp::error(refused);
        }
        std::optional<Action> action = viewerhttp::readAction(body);
        if (!action) {
            return viewerhttp::error(400);
        }
        // The handler runs on the main loop; the reply waits for it.
        auto reply = std::make_shared<std::optional<Reply>>();
        // While a panel is open its modal loop takes the page's acts.
        loop.post(
            [weak = weak_from_this(), reply, action = std::move(*action)] {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                const auto outer = std::exchange(self->running, reply);
                Reply answer = self->act(action);
                self->running = outer;
                if (answersShown(action.op) && answer.status == 200) {
                    self->answerSettled(reply, std::move(answer), settleTurns);
                    return;
                }
                self->answer(*reply, std::move(answer));
            },
            actModes());
        std::unique_lock lock(mutex);
        replied.wait_for(lock, std::chrono::seconds(30),
                         [this, &reply] { return reply->has_value() || stopping; });
        return reply->has_value() ? std::move(**reply) : viewerhttp::error(503);
    }

    void stream(int socket, bool patches) {
        int wake = -1;
        {
            const std::lock_guard lock(mutex);
            if (stopping) {
                viewerhttp::send(socket, viewerhttp::error(503));
                return;
            }
            if (streamOpen) {
                viewerhttp::send(socket, viewerhttp::error(409));
                return;
            }
            wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wake < 0) {
                viewerhttp::send(socket, viewerhttp::error(503));
                return;
            }
            streamOpen = true;
            streamPatches = patches;
            streamWake = wake;
            pending.clear();
        }
        const bool open = viewerhttp::writeAll(
            socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n" +
                        viewerhttp::commonHeaders() + "Connection: close\r\n\r\n");
        loop.post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                {
                    const std::lock_guard lock(self->mutex);
                    self->streamReady = self->streamOpen;
                }
                self->sendCurrent();
            }
        });
        if (open) {
            viewerhttp::pumpStream(socket, wake, mutex, pending, stopping);
        }
        {
            const std::lock_guard lock(mutex);
            streamOpen = false;
            streamReady = false;
            streamWake = -1;
            pending.clear();
            ::close(wake);
        }
        // A panel open for the page that went is cancelled: its loop looks again.
        loop.post([] {}, platform::RunLoopModes::common);
    }
};

std::unique_ptr<Viewer> Viewer::start(Node root, Size size, platform::MainLoop &loop,
                                      const platform::Fonts &fonts,
                                      const platform::Symbols &symbols, Environment environment,
                                      ViewerLimits limits) {
    std::optional<std::string> token = viewerhttp::randomToken();
    if (!token) {
        return nullptr;
    }
    auto core = std::make_shared<Core>(loop, symbols, size);
    core->token = std::move(*token);
    core->limits = limits;
    // Each rebuild of the tree runs this body, so a render follows every coalesced rebuild (on
    // the next turn, after the rebuild has settled).
    core->host = std::make_unique<Host>(
        component("viewer",
                  [weak = std::weak_ptr<Core>(core), root = std::move(root)](Context &) {
                      if (const auto self = weak.lock()) {
                          self->scheduleRender();
                      }
                      return root;
                  }),
        loop, fonts, environment);
    auto server = platform::LoopbackServer::start(
        [core](platform::LoopbackServer::Admitted admitted) { core->serve(std::move(admitted)); },
        viewerhttp::admission(core->port, core->token, limits.headSeconds),
        {.maxOpen = maxConnections});
    if (!server) {
        return nullptr;
    }
    core->port = server->port();
    auto viewer = std::unique_ptr<Viewer>(new Viewer(core));
    viewer->server_ = std::move(server);
    core->scheduleRender();
    return viewer;
}

Viewer::Viewer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

Viewer::~Viewer() {
    {
        const std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        if (core_->streamWake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(core_->streamWake, &one, sizeof one);
        }
        core_->replied.notify_all();
    }
    // Shuts every connection down and joins its thread; the handler holds the core until then.
    server_.reset();
}

std::uint16_t Viewer::port() const { return core_->port.load(); }
const std::string &Viewer::token() const { return core_->token; }
std::string Viewer::url() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?t=" + core_->token;
}
Host &Viewer::host() { return *core_->host; }
std::uint64_t Viewer::generation() const { return core_->generation; }
void Viewer::announce(const std::string &text) {
    core_->enqueue(viewerhttp::event("announce", {{"text", text}}));
}
void Viewer::setLog(std::function<void(const std::string &)> log) { core_->log = std::move(log); }
void Viewer::setFileIcon(
    std::function<std::shared_ptr<const platform::Image>(const std::string &)> icon) {
    core_->renderer.setFileIcon(std::move(icon));
    // What was drawn without the icons is drawn again with them.
    core_->laidOut = false;
    core_->scheduleRender();
}
bool Viewer::popUpInPage(std::shared_ptr<platform::Menu> menu) {
    return core_->popUpInPage(std::move(menu));
}
bool Viewer::runPanel(platform::FilePanel &panel) { return core_->runPanel(panel); }

} // namespace moorlane::ui
