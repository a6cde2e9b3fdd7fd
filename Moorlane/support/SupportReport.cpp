/*
 * Collects a few facts about the running program and system into one JSON text, which is then
 * saved or mailed as it stands. makeCurrent gathers the live values and hands them to make, while
 * systemVersion parses text it is given and touches no system, so both can be run with fixed
 * input. Facts that cannot be read become empty strings instead of stopping the report.
 */
#include "Moorlane/support/SupportReport.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <sys/utsname.h>

namespace moorlane {

namespace {

// Unlike the contact code's reader, this one does not trim and gives an empty string for a missing
// value, so the report keeps its member.
std::string infoText(const char *key) {
    const auto &bundle = platform::Platform::current().bundle;
    if (!bundle) {
        return {};
    }
    const auto value = bundle->info(key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A value of the os-release file: quotes taken off, a backslash before a character keeps it.
std::string osReleaseValue(std::string_view raw) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
        const char quote = raw.front();
        raw = raw.substr(1, raw.size() - 2);
        // Shell rules, which os-release follows: between single quotes a backslash is an ordinary
        // character.
        if (quote == '\'') {
            return std::string(raw);
        }
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Skips the backslash and keeps what follows, so \" becomes a plain quote. A backslash
            // at the very end has nothing to protect and stays.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                ++i;
            }
            out += raw[i];
        }
        return out;
    }
    return std::string(raw);
}

} // namespace

Bytes SupportReport::data() const { return Bytes(text.begin(), text.end()); }

SupportReport SupportReport::make(std::string_view version, std::string_view build,
                                  std::string_view systemVersion, const Uuid &errorReference) {
    const nlohmann::json object = {{"version", std::string(version)},
                                   {"build", std::string(build)},
                                   {"macOS", std::string(systemVersion)},
                                   {"errorReference", errorReference.text()}};
    // nlohmann's objects keep their keys sorted and never escape "/".
    SupportReport report;
    report.text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return report;
}

// Each call draws a new reference, so one report object must be kept for showing, saving and
// mailing if all are to carry the same one.
SupportReport SupportReport::makeCurrent() {
    return make(infoText("CFBundleShortVersionString"), infoText("CFBundleVersion"),
                currentSystemVersion(), Uuid::random());
}

std::string SupportReport::systemVersion(std::string_view osRelease,
                                         std::string_view kernelRelease) {
    std::string name;
    std::size_t start = 0;
    while (start < osRelease.size()) {
        std::size_t end = osRelease.find('\n', start);
        // A last line without a line feed still counts; start then lands past the end and the loop
        // stops.
        if (end == std::string_view::npos) {
            end = osRelease.size();
        }
        const std::string_view line = osRelease.substr(start, end - start);
        start = end + 1;
        // The prefix has 12 characters. A later PRETTY_NAME line overwrites an earlier one, as it
        // would when a shell reads the file.
        if (line.starts_with("PRETTY_NAME=")) {
            name = osReleaseValue(line.substr(12));
        }
    }
    if (kernelRelease.empty()) {
        return name;
    }
    if (name.empty()) {
        return std::string(kernelRelease);
    }
    return name + " (" + std::string(kernelRelease) + ")";
}

std::string SupportReport::currentSystemVersion() {
    std::string osRelease;
    if (const auto &files = platform::Platform::current().files) {
        // An unreadable file leaves the text empty, and the kernel release then stands alone.
        if (const auto bytes = files->read(Path("/etc/os-release"), osReleaseLimit); bytes.ok()) {
            osRelease.assign(bytes->begin(), bytes->end());
        }
    }
    struct utsname names {};
    const std::string kernel = uname(&names) == 0 ? std::string(names.release) : std::string();
    return systemVersion(osRelease, kernel);
}

// Encoding carries the JSON through the URL unchanged: its line feeds travel as %0A and its quotes
// as %22.
std::optional<Url> SupportReport::emailDraftURL(const SupportReport &report,
                                                std::string_view address) {
    if (address.empty()) {
        return std::nullopt;
    }
    // The address is the build's checked one (QuilletContact::address), written as it is.
    return Url::parse("mailto:" + std::string(address) +
                      "?subject=" + encodedQueryValue(StringTables::lookup("Moorlane: Support")) +
                      "&body=" + encodedQueryValue(report.text));
}

} // namespace moorlane
