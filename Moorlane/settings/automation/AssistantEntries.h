// The lines that register the control command with an assistant, built from the command's
// path and escaped for where they are pasted: a JSON configuration file or a shell line.
//
//     AssistantEntries::jsonEntry("/opt/M/radozov");   // "\"moorlane\": {\n  \"command\": …"
//     AssistantEntries::codexCommand(path);            // codex mcp add moorlane -- "…" mcp
//     AssistantEntries::showsEntries(path);            // false for a translocated path
//
// Blocks join their lines with a line feed and never end with one. Main thread (the chat
// message and the warning are looked up).
#pragma once

#include <string>
#include <string_view>

namespace moorlane::AssistantEntries {

inline constexpr std::string_view serverName = "moorlane";

// A JSON string's content: backslash and double quote escaped, and every control character
// below U+0020 written as an escape, so that the block stays valid JSON.
std::string jsonEscaped(std::string_view text);

std::string jsonEntry(std::string_view path);
std::string jsonFile(std::string_view path);
std::string claudeCodeCommand(std::string_view path);
std::string chatGPTCommand(std::string_view path);
std::string codexCommand(std::string_view path);
std::string chatMessage(std::string_view path);

// Whether lines built from the path keep working when pasted and after the next start: not a
// temporary translocated place, valid UTF-8 (JSON cannot name another file), no "!" (history
// expansion in an interactive shell), no line break (the shell would run the text before it),
// and not an executable replaced since it started.
bool showsEntries(std::string_view path);

// Clears the general pasteboard and puts the text on it as one plain string.
void copyToPasteboard(const std::string &text);

} // namespace moorlane::AssistantEntries
