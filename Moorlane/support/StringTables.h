// The lookup of every user-visible text of the application by its English source text: the text
// bundle's tables are searched in a fixed order, the first that knows the text gives it, and a
// text no table knows is shown as written.
//
//     StringTables::lookup("Remove Dock", *QuilletText::bundle());
//     formatText("Preset “%@” loaded.", {name});          // looked up, then filled in
//     StringTables::decimal(0.5, 1, 2, "de");              // "0,5"
//
// Lookup never formats: a caller that fills in values formats the looked-up text afterwards
// (formatText), so a translation's placeholders are those of its English key. Keys are compared
// byte for byte, typographic quotes included. Lookup may run on any thread: each thread keeps
// the texts it found while the bundle's texts revision holds (AppBundle::textsRevision), and
// asks the tables each time of a bundle that gives none.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace moorlane::platform {
class AppBundle;
}

namespace moorlane {

class StringTables {
  public:
    StringTables() = delete;

    // Searched in this order.
    static constexpr std::array<std::string_view, 8> all = {
        "Localizable", "Pin",          "Windows",  "Stacks",
        "Presets",     "ExportImport", "Keyboard", "AppShortcuts"};

    // The text of the first table that has the key (an empty translation stays empty), else the
    // key unchanged.
    static std::string lookup(std::string_view key, const platform::AppBundle &bundle);
    // lookup() in QuilletText's bundle; the key itself while there is none.
    static std::string lookup(std::string_view key);

    // The language the text bundle shows: the name of a language folder ("fr" for "fr.lproj"),
    // else the bundle's first preferred localisation, else "en".
    static std::string language();
    static std::string language(const platform::AppBundle &bundle);

    // The number with at least `minFractionDigits` and at most `maxFractionDigits` digits after
    // the decimal separator of the language ("de": a comma, "en": a point), its whole part
    // grouped by thousands as the language groups them.
    static std::string decimal(double value, int minFractionDigits, int maxFractionDigits,
                               std::string_view language);
};

// One value to fill into a looked-up text: text, or a whole number.
class TextArgument {
  public:
    TextArgument(std::string text) : value_(std::move(text)) {}
    TextArgument(std::string_view text) : value_(std::string(text)) {}
    TextArgument(const char *text) : value_(std::string(text)) {}
    TextArgument(int number) : value_(std::int64_t{number}) {}
    TextArgument(long number) : value_(std::int64_t{number}) {}
    TextArgument(long long number) : value_(std::int64_t{number}) {}
    TextArgument(unsigned number) : value_(std::int64_t{number}) {}
    TextArgument(unsigned long number);
    TextArgument(unsigned long long number);

    // As it is shown: the text, or the number in decimal digits.
    std::string text() const;

  private:
    std::variant<std::string, std::int64_t> value_;
};

// Fills the arguments into a text's placeholders: "%@", "%d", "%i", "%ld", "%lld", "%u", "%lu",
// "%llu" take the next argument, "%1$@", "%2$d" (and the like) the numbered one, "%%" is a
// percent sign. The text is data, never a format string of the C library: a placeholder without
// its argument, or one this does not know, stays as written.
std::string fillText(std::string_view text, std::initializer_list<TextArgument> arguments);
// The key looked up (StringTables::lookup), then filled in.
std::string formatText(std::string_view key, std::initializer_list<TextArgument> arguments);

} // namespace moorlane
