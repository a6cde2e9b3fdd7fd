/*
 * Turns the command's path into text that can be pasted into an assistant's configuration, a shell
 * or a chat. The JSON builders share entryLines and escape the path with jsonEscaped, while the
 * shell lines quote it through AIIntegration. The builders do not check the path, so callers ask
 * showsEntries first.
 */
#include "Moorlane/settings/automation/AssistantEntries.h"

#include "Moorlane/support/AIIntegration.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/input/Pasteboard.h"

#include <cstdio>

namespace moorlane::AssistantEntries {

std::string jsonEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Made unsigned so that bytes of 0x80 and above, which are negative where char is signed,
        // are not taken for control characters; UTF-8 passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (byte < 0x20) {
            char code[7];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(byte));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

namespace {

// The indent goes before every line, so the same entry can stand alone or sit nested four spaces
// deep in jsonFile.
std::string entryLines(std::string_view path, std::string_view indent) {
    std::string lines;
    lines += indent;
    lines += "\"moorlane\": {\n";
    lines += indent;
    lines += "  \"command\": \"" + jsonEscaped(path) + "\",\n";
    lines += indent;
    lines += "  \"args\": [\"mcp\"]\n";
    lines += indent;
    lines += "}";
    return lines;
}

} // namespace

std::string jsonEntry(std::string_view path) { return entryLines(path, ""); }

std::string jsonFile(std::string_view path) {
    return "{\n  \"mcpServers\": {\n" + entryLines(path, "    ") + "\n  }\n}";
}

std::string claudeCodeCommand(std::string_view path) {
    return "claude mcp add --transport stdio --scope user moorlane -- " +
           AIIntegration::shellQuoted(path) + " mcp";
}

std::string chatGPTCommand(std::string_view path) {
    return AIIntegration::shellQuoted(path) + " mcp";
}

std::string codexCommand(std::string_view path) {
    return "codex mcp add moorlane -- " + AIIntegration::shellQuoted(path) + " mcp";
}

std::string chatMessage(std::string_view path) { return AIIntegration::assistantPrompt(path); }

bool showsEntries(std::string_view path) {
    constexpr std::string_view deleted = " (deleted)";
    // The length is compared before the subtraction, which would wrap around for a path shorter
    // than the suffix. Only the end counts: "/opt/m (deleted)" is refused, "/opt/m (deleted)/m" is
    // not.
    return path.find("/AppTranslocation/") == std::string_view::npos &&
           unicode::isValidUtf8(path) && path.find_first_of("!\n\r") == std::string_view::npos &&
           !(path.size() >= deleted.size() && path.substr(path.size() - deleted.size()) == deleted);
}

void copyToPasteboard(const std::string &text) {
    // Without pasteboards on the platform, nothing is copied and nothing is reported.
    if (platform::Pasteboards *boards = platform::Platform::current().pasteboards.get()) {
        boards->general().clear();
        boards->general().write({platform::PasteboardItem::text(text)});
    }
}

} // namespace moorlane::AssistantEntries
