#include "core/widgets/AIUsage.h"

#include "core/widgets/Percent.h"
#include "foundation/Coding.h"
#include "foundation/JSONParser.h"
#include "foundation/Time.h"

#include <cmath>
#include <limits>

namespace moorlane {

AIUsageWindow::AIUsageWindow(double usedPercent, std::optional<double> resetsAt,
                             std::optional<std::int64_t> minutes)
    : usedPercent_(usedPercent > 0 ? usedPercent : 0), resetsAt_(resetsAt), minutes_(minutes) {}

namespace AIUsage {

namespace {

using nlohmann::json;

// A member of an object when it has the wanted type; another type counts as missing.
const json *memberOfType(const json &object, const char *key, json::value_t type) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return nullptr;
    }
    // Integers come in two kinds; both are numbers to the files' readers.
    if (type == json::value_t::number_float) {
        return found->is_number() ? &*found : nullptr;
    }
    return found->type() == type ? &*found : nullptr;
}

std::optional<double> finiteNumber(const json &object, const char *key) {
    const json *number = memberOfType(object, key, json::value_t::number_float);
    if (!number) {
        return std::nullopt;
    }
    const double value = number->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The integer part of a number, cut toward zero; nothing when it is not finite or does not fit
// in 64 bits (such a length is no window anyone keeps).
std::optional<std::int64_t> wholeMinutes(const json &object, const char *key) {
    const json *number = memberOfType(object, key, json::value_t::number_float);
    if (!number) {
        return std::nullopt;
    }
    if (number->is_number_integer() && !number->is_number_unsigned()) {
        return number->get<std::int64_t>();
    }
    if (number->is_number_unsigned()) {
        const std::uint64_t value = number->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    const double value = std::trunc(number->get<double>());
    // 2^63 is exactly representable; everything below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value < -limit || value >= limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<AIUsageWindow> codexWindow(const json &limits, const char *key) {
    const json *window = memberOfType(limits, key, json::value_t::object);
    if (!window) {
        return std::nullopt;
    }
    const auto used = finiteNumber(*window, "used_percent");
    if (!used) {
        return std::nullopt;
    }
    return AIUsageWindow(*used, finiteNumber(*window, "resets_at"),
                         wholeMinutes(*window, "window_minutes"));
}

std::optional<AIUsageReading> codexLine(std::string_view line) {
    const std::optional<json> parsed = parseJSON(line, maxDocumentDepth);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const json *timestamp = memberOfType(*parsed, "timestamp", json::value_t::string);
    const json *payload = memberOfType(*parsed, "payload", json::value_t::object);
    if (!timestamp || !payload) {
        return std::nullopt;
    }
    const json *type = memberOfType(*payload, "type", json::value_t::string);
    const json *limits = memberOfType(*payload, "rate_limits", json::value_t::object);
    if (!type || type->get_ref<const std::string &>() != "token_count" || !limits) {
        return std::nullopt;
    }
    if (const json *id = memberOfType(*limits, "limit_id", json::value_t::string);
        id && id->get_ref<const std::string &>() != "codex") {
        return std::nullopt;
    }
    // The reader takes the time with or without a fraction, with "Z" or an offset.
    const std::optional<double> observedAt =
        parseISO8601UTC(timestamp->get_ref<const std::string &>());
    if (!observedAt) {
        return std::nullopt;
    }
    AIUsageReading reading{.observedAt = *observedAt};
    for (const char *key : {"primary", "secondary"}) {
        if (auto window = codexWindow(*limits, key)) {
            reading.windows.push_back(*window);
        }
    }
    if (reading.windows.empty()) {
        return std::nullopt;
    }
    return reading;
}

// The log is split on bytes, not on decoded text: LF, VT, FF and CR, and the UTF-8 forms of
// NEL (C2 85), LINE SEPARATOR (E2 80 A8) and PARAGRAPH SEPARATOR (E2 80 A9). None of these
// patterns shares a byte with the start of another, so a separator reads the same whether it
// is found going forward or back.
std::size_t separatorEndingAt(std::string_view text, std::size_t end) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char last = byte(end - 1);
    if (last >= 0x0A && last <= 0x0D) {
        return 1;
    }
    if (last == 0x85 && end >= 2 && byte(end - 2) == 0xC2) {
        return 2;
    }
    if ((last == 0xA8 || last == 0xA9) && end >= 3 && byte(end - 2) == 0x80 &&
        byte(end - 3) == 0xE2) {
        return 3;
    }
    return 0;
}

std::size_t separatorStartingAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first >= 0x0A && first <= 0x0D) {
        return 1;
    }
    if (first == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0x85) {
        return 2;
    }
    if (first == 0xE2 && at + 2 < text.size() && byte(at + 1) == 0x80 &&
        (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

} // namespace

std::optional<AIUsageReading> codexReading(std::string_view log) {
    // Most lines of a log carry no rate limits: find the key first, and split out only the
    // lines around it, so a large log is scanned once and only a few of its lines are parsed.
    static constexpr std::string_view key = "\"rate_limits\"";
    std::optional<AIUsageReading> best;
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = log.find(key, from);
        if (hit == std::string_view::npos) {
            break;
        }
        std::size_t begin = hit;
        while (begin > 0 && separatorEndingAt(log, begin) == 0) {
            --begin;
        }
        std::size_t end = hit + key.size();
        while (end < log.size() && separatorStartingAt(log, end) == 0) {
            ++end;
        }
        if (auto candidate = codexLine(log.substr(begin, end - begin))) {
            // Of equally timed lines the later one wins.
            if (!best || candidate->observedAt >= best->observedAt) {
                best = std::move(candidate);
            }
        }
        from = end;
    }
    return best;
}

std::optional<AIUsageReading> claudeReading(std::string_view bytes, double observedAt) {
    const std::optional<json> parsed = parseJSON(bytes, maxDocumentDepth);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const json *limits = memberOfType(*parsed, "rate_limits", json::value_t::object);
    const json &source = limits ? *limits : *parsed;
    static constexpr struct {
        const char *key;
        std::optional<std::int64_t> minutes;
    } windowKeys[] = {{"five_hour", 300}, {"seven_day", 10080}, {"spend_limit", std::nullopt}};
    AIUsageReading reading{.observedAt = observedAt};
    for (const auto &windowKey : windowKeys) {
        const json *window = memberOfType(source, windowKey.key, json::value_t::object);
        if (!window) {
            continue;
        }
        if (const auto used = finiteNumber(*window, "used_percentage")) {
            reading.windows.emplace_back(*used, finiteNumber(*window, "resets_at"),
                                         windowKey.minutes);
        }
    }
    if (reading.windows.empty()) {
        return std::nullopt;
    }
    return reading;
}

std::optional<AIUsageWindow> decisiveWindow(const AIUsageReading &reading, double now) {
    std::optional<AIUsageWindow> decisive;
    for (const AIUsageWindow &window : reading.windows) {
        // A window whose reset time has come has started again from nothing.
        const AIUsageWindow current = window.resetsAt() && *window.resetsAt() <= now
                                          ? AIUsageWindow(0, std::nullopt, window.minutes())
                                          : window;
        if (!decisive || current.usedPercent() > decisive->usedPercent()) {
            decisive = current;
        }
    }
    return decisive;
}

std::optional<std::int64_t> shownPercent(const std::optional<AIUsageReading> &reading, double now) {
    if (!reading) {
        return std::nullopt;
    }
    const auto window = decisiveWindow(*reading, now);
    if (!window) {
        return std::nullopt;
    }
    return wholePercent(window->usedPercent());
}

} // namespace AIUsage

} // namespace moorlane
