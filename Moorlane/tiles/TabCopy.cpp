#include "Moorlane/tiles/TabCopy.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

namespace {

std::string exportWord() { return StringTables::lookup("Export…"); }

} // namespace

const char *TabCommandRefusal::what() const noexcept {
    return kind_ == Kind::readOnly ? reason_.c_str() : "The dock shows the macOS Dock's items.";
}

std::string TabCopy::laterSchema(std::string_view path, std::int64_t version) {
    return formatText("The settings in “%1$@” were written by a newer version of Moorlane (tabs "
                      "schema %2$d). This version changes nothing in them. To keep a copy of the "
                      "file exactly as it is, choose “%3$@” in the settings window.",
                      {path, static_cast<long long>(version), exportWord()});
}

std::string TabCopy::migrated(std::string_view to, std::string_view from) {
    return formatText("Your settings now live in “%1$@”. The older file “%2$@” stays exactly as "
                      "it was; changes an older version of Moorlane makes there are not taken "
                      "over.",
                      {to, from});
}

std::string TabCopy::recovery(std::string_view path, std::string_view reason) {
    return formatText("The settings in “%1$@” cannot be used, so Moorlane changes nothing and only "
                      "shows what it can read. Reason: %2$@ To keep a copy of the file exactly as "
                      "it is, choose “%3$@” in the settings window.",
                      {path, reason, exportWord()});
}

std::string TabCopy::tooLarge(std::string_view path, std::int64_t bytes) {
    return formatText(
        "Your settings would become larger than Moorlane can store (%1$d bytes) when "
        "they move to “%2$@”. Nothing was moved and nothing is changed; the older "
        "file stays as it is. To keep a copy of it exactly as it is, choose “%3$@” in "
        "the settings window.",
        {static_cast<long long>(bytes), path, exportWord()});
}

} // namespace moorlane
