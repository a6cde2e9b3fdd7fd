// Conversions between the time scales the system writes: Unix seconds (since
// 1970-01-01T00:00:00Z), reference seconds (since 2001-01-01T00:00:00Z) and
// ISO 8601 internet date-times in UTC. Pure arithmetic on the proleptic
// Gregorian calendar; no time zone or locale is consulted and no clock is read.
//
//     iso8601UTC(1797394442.75)                 // "2026-12-16T04:14:02Z"
//     parseISO8601UTC("2026-12-16T05:14:02+01:00") // 1797394442
//     wholeUnixSecondsText(1797394442.75)       // "1797394442"
//     compactISO8601UTC(1797394442.75)          // "20261216T041402Z" (for file names)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

// Unix seconds of 2001-01-01T00:00:00Z.
inline constexpr double referenceDateOffset = 978307200;

constexpr double unixToReference(double unixSeconds) { return unixSeconds - referenceDateOffset; }
constexpr double referenceToUnix(double referenceSeconds) {
    return referenceSeconds + referenceDateOffset;
}

// The whole seconds, the fraction cut off toward zero, in decimal without
// leading zeros ("-12" for -12.9, "0" for -0.5). Throws std::out_of_range for
// NaN, infinities and values whose whole part does not fit in 64 bits.
std::string wholeUnixSecondsText(double unixSeconds);

// "YYYY-MM-DDThh:mm:ssZ" in UTC. A fraction is dropped by rounding down to the
// second in which the instant lies (-0.5 is 1969-12-31T23:59:59Z), as a clock
// shows it. Throws std::out_of_range for NaN, infinities and instants outside
// the four-digit years 0000 to 9999.
std::string iso8601UTC(double unixSeconds);

// Reads "YYYY-MM-DDThh:mm:ss", optionally "." and one or more fraction digits,
// then "Z" or an offset "+hh:mm" / "-hh:mm"; gives Unix seconds. Letters are
// upper-case. Gives nothing for any other shape, for fields out of range
// (month 13, 30 February, hour 24, a leap second 60, offset hour 24) and for
// instants that iso8601UTC could not write back.
std::optional<double> parseISO8601UTC(std::string_view text);

// The internet date-time without a fraction: exactly what parseISO8601UTC reads, less the
// ".digits" (so "2024-06-01T12:00:00.000Z" gives nothing). The forecast service's step times.
std::optional<double> parseInternetDateTimeUTC(std::string_view text);

// An HTTP date as servers write it in "Expires": "Sun, 06 Nov 1994 08:49:37 GMT", English day
// and month abbreviations (as written, capitalised), two-digit day, four-digit year, and the
// zone "GMT" or "UTC" only; gives Unix seconds, or nothing for any other text. The day name is
// read but not checked against the date.
std::optional<double> parseHTTPDate(std::string_view text);

// The same instant without separators, "YYYYMMDDThhmmssZ", for file names. Throws as
// iso8601UTC does.
std::string compactISO8601UTC(double unixSeconds);

// Reads exactly the form compactISO8601UTC writes (16 characters, upper-case "T" and "Z", no
// fraction or offset) and gives whole Unix seconds; nothing for any other text or a field out
// of range.
std::optional<double> parseCompactISO8601UTC(std::string_view text);

} // namespace moorlane
