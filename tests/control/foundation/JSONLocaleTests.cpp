// The control layer's JSON and coercion must not follow the process locale: a decimal comma in the
// C locale (printf, strtod) or the C++ global locale (streams) must not change a single byte.
#include "control/foundation/Coerce.h"
#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// With this facet a stream writes 0.5 as 0,5 and 1234567 as 1.234.567, so a number that passed
// through a stream would no longer match the expected text.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Group sizes are given as char values, not as digits: the escape is the number 3, while the
    // character '3' would ask for groups of 51.
    std::string do_grouping() const override { return "\3"; }
};

// Asks printf itself instead of relying on a locale's name.
bool numericLocaleHasDecimalComma() {
    char text[16];
    std::snprintf(text, sizeof text, "%g", 0.5);
    return std::string(text) == "0,5";
}

// A C locale with a decimal comma: one of the system's, or a minimal one made for the test
// when the system has none (only its numeric category matters).
class CommaLocale {
  public:
    // A null argument only queries the current setting. The answer is copied into a string because
    // later setlocale calls may overwrite the buffer it points to.
    CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8"}) {
            // setlocale returns null for a locale that is not installed, and the loop then tries
            // the next name.
            if (std::setlocale(LC_NUMERIC, name) && numericLocaleHasDecimalComma()) {
                active_ = true;
                return;
            }
        }
        // The process id keeps test processes running at the same time out of each other's folder.
        const auto folder = std::filesystem::temp_directory_path() /
                            ("moorlane-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        folder_ = folder;
        const auto definition = folder / "comma.def";
        if (FILE *file = std::fopen(definition.c_str(), "w")) {
            std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                       "END LC_NUMERIC\n",
                       file);
            std::fclose(file);
        }
        const std::string command = "localedef -c -i '" + definition.string() + "' -f UTF-8 '" +
                                    (folder / "xx_XX.UTF-8").string() + "' >/dev/null 2>&1";
        // Only a failure to start the command ends the attempt here. Its exit status is not
        // judged, since the check of the finished locale below decides whether it is usable.
        if (std::system(command.c_str()) == -1) {
            return;
        }
        savedLocPath_ = std::getenv("LOCPATH") ? std::optional<std::string>(std::getenv("LOCPATH"))
                                               : std::nullopt;
        ::setenv("LOCPATH", folder.c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") && numericLocaleHasDecimalComma();
    }

    ~CommaLocale() {
        std::setlocale(LC_ALL, saved_.c_str());
        if (savedLocPath_) {
            ::setenv("LOCPATH", savedLocPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
        if (folder_) {
            // With an error code remove_all reports a file system failure instead of throwing it,
            // and an exception leaving a destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(*folder_, ignored);
        }
    }

    bool active() const { return active_; }

  private:
    std::string saved_;
    std::optional<std::string> savedLocPath_;
    // Set only when a locale had to be made, so nothing is removed after a system locale was
    // found.
    std::optional<std::filesystem::path> folder_;
    bool active_ = false;
};

// The members are not in sorted order and "whole" is a double that is written without a fraction.
// Reading sampleText back therefore gives sorted keys and the integer 1234567, and the comparison
// with this value has to hold all the same.
const JSONValue sample(JSONObject{
    {"half", 0.5},
    {"large", 1234567.25},
    {"small", 2.5e-05},
    {"huge", 1.5e300},
    {"negative", -0.125},
    {"whole", 1234567.0},
    {"int", 1234567},
    {"list", JSONValue::Array{0.1, 2.0, -3.75}},
});
const std::string sampleText =
    R"({"half":0.5,"large":1234567.25,"small":2.5e-05,"huge":1.5e+300,"negative":-0.125,)"
    R"("whole":1234567,"int":1234567,"list":[0.1,2,-3.75]})";
// The last number exceeds 64 bits and is read as a double; 1e-400 underflows to 0.
const std::string readText = R"([0.5, 1e3, -2.5e-05, 1234567.25, 1e-400, 12345678901234567890])";

// Has to be called while the changed locale is in force, as it neither sets nor checks one.
void expectUnchangedBytes() {
    EXPECT_EQ(sample.serialized(), sampleText);
    EXPECT_EQ(JSONValue::parse(sampleText), sample);
    const JSONValue read = JSONValue::parse(readText);
    EXPECT_EQ(read, JSONValue(JSONValue::Array{0.5, 1000.0, -2.5e-05, 1234567.25, 0.0,
                                               12345678901234567890.0}));
    EXPECT_EQ(read.serialized(true),
              "[0.5, 1000, -2.5e-05, 1234567.25, 0, 1.2345678901234567e+19]");
    EXPECT_EQ(JSONValue::exactNumber("0.25").doubleValue(), 0.25);
    EXPECT_EQ(Coerce::number(JSONValue("1.5")), 1.5);
    EXPECT_EQ(Coerce::number(JSONValue("0,5")), 0.5);
    EXPECT_EQ(Coerce::number(JSONValue("1.234,5")), std::nullopt);
}

TEST(JSONLocale, StreamsWithADecimalCommaChangeNothing) {
    // The new locale owns the facet and deletes it, so no delete is needed. The call returns the
    // previous global locale, which is put back at the end.
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    expectUnchangedBytes();
    std::locale::global(saved);
}

TEST(JSONLocale, CLocaleWithADecimalCommaChangesNothing) {
    // Lives to the end of the test, so the C locale is restored after a skip as well.
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "No C locale with a decimal comma is installed and localedef could not "
                        "make one; the stream locale test still runs.";
    }
    expectUnchangedBytes();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
